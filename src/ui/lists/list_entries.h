#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

// One row of a local list screen: what it reads, its icon and what a tap opens. The lists hold
// whole configuration tables, so rows are data painted by a delegate, never a widget each.
struct ListEntry {
    QString label;
    QString icon; // a Material icon name; empty: no icon
    // Runs with the view as the context (the page it stands on); null: the row opens nothing.
    std::function<void(QObject *context)> open;
};

class ListEntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IconNameRole = Qt::UserRole + 1 };

    explicit ListEntryModel(QObject *parent = nullptr);

    void setEntries(std::vector<ListEntry> entries);
    [[nodiscard]] const std::vector<ListEntry> &entries() const { return m_entries; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<ListEntry> m_entries;
};

// Paints a row as the list tile of the drawer and module screens (icon, caption, arrow, a thin
// line below), or, in the grid, as a rounded box with the icon above its caption.
class ListEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListEntryDelegate(QObject *parent = nullptr);

    void setGrid(bool grid) { m_grid = grid; }
    [[nodiscard]] static QSize gridCell();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    [[nodiscard]] QPixmap iconPixmap(const QString &name, int size, const QColor &color) const;

    bool m_grid = false;
    mutable QHash<QString, QPixmap> m_icons;
};

// The list of a local list screen: rows (or grid boxes) painted on demand; a click, Enter or
// Return on a row runs its open action.
class ListEntryView : public QListView {
    Q_OBJECT
public:
    explicit ListEntryView(QWidget *parent = nullptr);

    [[nodiscard]] ListEntryModel *entryModel() const { return m_model; }
    [[nodiscard]] bool isGrid() const { return viewMode() == QListView::IconMode; }
    void setGrid(bool grid);
    // Runs the open action of a row (tests and the keyboard reach rows this way too).
    void openRow(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ListEntryModel *m_model;
    ListEntryDelegate *m_delegate;
};
