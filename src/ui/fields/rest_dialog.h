#pragma once

#include "core/lov/lov_picker_query.h"
#include "core/shell/dialog_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class EntityDefinition;
class MenuPath;
class QComboBox;
class QLineEdit;
class QScrollArea;

// The list-of-values picker: search boxes for the source's fields, Search and Cancel, a pager of
// 20 rows a page and the rows found, as a grid with a select button per row on wide windows or as
// clickable texts on narrow ones. Closes with the chosen row, or with Cancel.
class RestDialog : public QWidget {
    Q_OBJECT
public:
    explicit RestDialog(LovRequest request, QWidget *parent = nullptr);

    // Makes this the picker that the list-of-values dialogs show.
    static void registerAsLovPicker();

    // The Search button: the first page for what the boxes hold (tests await it).
    QCoro::Task<> search();
    // The pager: the page before or after, for the last search's conditions.
    QCoro::Task<> changePage(int step);

    [[nodiscard]] int pageIndex() const { return m_pageIndex; }
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] const std::vector<Value> &rows() const { return m_rows; }
    [[nodiscard]] QStringList searchFieldNames() const;
    // Adds a search box for one of the source's other fields.
    void addSearchField(const QString &name);

private:
    QCoro::Task<> runQuery(LovPickerQuery::Conditions conditions, int pageIndex);
    [[nodiscard]] LovPickerQuery::Conditions conditionsFromBoxes() const;
    void ensureControllers(const QString &name);
    void rebuildBody();
    [[nodiscard]] QWidget *searchWidgets();
    void choose(const LovChoice &choice);

    LovRequest m_request;
    std::optional<EntityType> m_kind;
    std::shared_ptr<MenuPath> m_lovMenuPath;
    std::shared_ptr<EntityDefinition> m_entityDefinition;
    QList<std::pair<QString, QString>> m_fieldLabels;
    QList<std::pair<QString, QString>> m_searchFields;
    QHash<QString, QString> m_values;     // field name -> typed value
    QHash<QString, QString> m_conditions; // field name -> condition key
    LovPickerQuery::Conditions m_lastConditions;
    std::vector<Value> m_rows;
    bool m_showSearchElements = true;
    bool m_wide = true;
    bool m_busy = false;
    int m_pageIndex = 0;
    QScrollArea *m_scroll;
};
