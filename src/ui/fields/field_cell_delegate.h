#pragma once

#include "ui/kit/zan_data_table.h"

#include <QHash>
#include <QStyledItemDelegate>

#include <memory>

class AppInstance;
class FormHeader;

// Edits a cell of a form grid with the field control of its field's kind (select list, date and
// time pickers, switch, list-of-values look-up, text), bound to the row's own record as the
// record's card binds it: what the control writes marks the field and the record as changed, so
// every save road finds it. Closing the editor hands the record's text back to the grid.
class FieldCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    FieldCellDelegate(const ZanDataTableOptions &options, QObject *parent = nullptr);

    // Makes this the editor of every form grid the app shows.
    static void install();

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A coded column shows the text of each code, as its select list does.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // The choices of a column's select list (code -> shown text); empty for other columns.
    const QHash<QString, QString> &choicesOf(const QString &key, int givenRow) const;

    std::shared_ptr<FormHeader> m_formHeader;
    std::shared_ptr<AppInstance> m_instance;
    std::optional<EntityType> m_entityType;
    mutable QHash<QString, QHash<QString, QString>> m_choices; // by column key
};
