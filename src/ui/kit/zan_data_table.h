#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/form_action.h"
#include "core/foundation/value.h"
#include "ui/kit/data_grid_model.h"

#include <QCoro/QCoroTask>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AppInstance;
class QAbstractItemDelegate;
class EntityDefinition;
class FormHeader;
class FormTabTitle;
class MenuPath;
class QLineEdit;
class QStackedLayout;

// What a row action hands on: the grid's callers pass these through to the row action handler,
// which opens, fetches, copies, deletes or updates the record.
using CloudCompleteAction =
    std::function<void(QObject *context, const QString &address, FormAction action, int position, const Value &row)>;
using CompleteAction = std::function<void(const QString &text)>;

struct RowActionRequest {
    FormAction action = FormAction::view;
    Value row;
    int position = 0; // the row's index among the rows the grid was given
    std::shared_ptr<AppInstance> instance;
    CloudCompleteAction cloudCompleteButtonAction;
    CompleteAction completeButtonAction;
    QWidget *context = nullptr;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::shared_ptr<MenuPath> menuPath; // its rights decide again what the action may do
    // Told the row of a record the action deleted, so that the page that shows it drops it.
    std::function<void(const Value &row)> rowDeleted;
};

// Carries out the action chosen in a result row's menu. The search screens install the real
// handler; until then the choice is only logged.
namespace RowActions {
using Handler = std::function<QCoro::Task<>(RowActionRequest)>;
Handler setHandler(Handler handler);
QCoro::Task<> run(RowActionRequest request);
} // namespace RowActions

// Makes the view of the frozen column for the row at a given index (its position among the rows
// the grid was given). Views are made only for rows that scroll into sight.
using ActionViewMaker = std::function<QWidget *(int givenIndex)>;

struct ZanDataTableOptions {
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<EntityDefinition> entityDefinition;
    ZanDataTableType type = ZanDataTableType::searchResult;
    ActionViewMaker actionWidgets;
    bool clearFilter = false;
    CloudCompleteAction cloudCompleteButtonAction;
    CompleteAction completeButtonAction;
    std::shared_ptr<FormHeader> formHeader;
    std::shared_ptr<FormTabTitle> formTabTitle; // accepted for the callers' sake; nothing is drawn from it
    std::shared_ptr<MenuPath> menuPath;
    // Told the row of a record deleted from its row menu (the result page drops it).
    std::function<void(const Value &row)> rowDeleted;
};

// The editors of a `form` grid's cells. The kit edits a cell in a plain text box; the field
// controls (select lists, date and time pickers, switches, look-ups) live above the kit, so the
// app installs the delegate that makes them here.
namespace GridCellEditors {
using Maker = std::function<QAbstractItemDelegate *(const ZanDataTableOptions &options, QTableView *body)>;
// Answers the maker it replaced; an empty maker restores the plain text box.
Maker setMaker(Maker maker);
[[nodiscard]] bool isInstalled();
} // namespace GridCellEditors

// The header of a grid view: the column label over a strip of filter boxes (one per data column
// when filters are on, an empty bordered cell otherwise).
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(bool withFilters, QWidget *parent = nullptr);
    void rebuildFilters(const QList<GridColumn> &columns);
    [[nodiscard]] QLineEdit *filterBox(const QString &key) const;
    [[nodiscard]] GridFilters filters() const;
    void clearFilters();
    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    // A filter box gained focus (or its text was confirmed with Enter).
    void filterRequested();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeFilters();

    bool m_withFilters;
    QList<std::pair<int, QLineEdit *>> m_boxes; // section -> box
};

// The generic table of record maps: a frozen first column of row actions, a header row, a row of
// column filters, and a body that scrolls together with the frozen column.
class ZanDataTable : public QWidget {
    Q_OBJECT
public:
    ZanDataTable(std::vector<Value> rows, ZanDataTableOptions options, QWidget *parent = nullptr);
    // Rows that stay with their owner (a result page) are shown where they are, not copied.
    ZanDataTable(std::shared_ptr<const std::vector<Value>> rows, ZanDataTableOptions options, QWidget *parent = nullptr);

    // A new row list from the caller replaces the rows shown and clears the filters.
    void setRows(std::vector<Value> rows);

    [[nodiscard]] DataGridModel *model() const { return m_model; }
    [[nodiscard]] QTableView *bodyView() const { return m_body; }
    [[nodiscard]] QTableView *frozenView() const { return m_frozen; }
    [[nodiscard]] QLineEdit *filterBox(const QString &key) const;
    [[nodiscard]] std::optional<EntityType> entityType() const { return m_entityType; }
    // Height of the table body: 3 font units a row, at least 200.
    [[nodiscard]] int bodyHeight() const;
    // The view in the frozen column of a shown row, made when needed.
    [[nodiscard]] QWidget *actionViewAt(int shownRow);

    // The filter step: narrows the rows shown by the filter boxes; a filter that matches nothing
    // says so, empties the boxes and keeps the rows.
    QCoro::Task<> runFilter();
    // Hands the action chosen in a shown row's menu to the row action handler.
    QCoro::Task<> chooseRowAction(int shownRow, FormAction action);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ZanDataTable(ZanDataTableOptions options, QWidget *parent);
    void rebuild();
    void placeFrozen();
    void ensureActionViews();
    [[nodiscard]] QWidget *makeRowMenu(int givenIndex);

    ZanDataTableOptions m_options;
    DataGridModel *m_model;
    QTableView *m_body;
    QTableView *m_frozen;
    GridHeader *m_bodyHeader;
    GridHeader *m_frozenHeader;
    QStackedLayout *m_stack;
    QWidget *m_empty;
    QWidget *m_error;
    std::optional<EntityType> m_entityType;
    bool m_filtering = false;
};
