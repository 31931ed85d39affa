#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class FormHeader;
class EntityDefinition;
class MenuFormField;

// Width of a grid column in logical pixels: in a `form` grid an editable field's input type
// decides (dates, times and selects 160; numbers and switches 100); otherwise the name does
// (ending in "date" or "time": 160, else 100). Without field and name, the default width.
[[nodiscard]] int gridColumnWidth(const MenuFormField *field, int defaultWidth, const std::optional<QString> &fieldName,
                                  ZanDataTableType type, bool readOnlyTable = false);

// Column name -> filter text, in column order.
using GridFilters = QList<std::pair<QString, QString>>;

// The filter step: of the rows shown (indexes into rows), those that are maps holding, for every
// filter, a non-null value whose text contains the filter text in any letter case.
[[nodiscard]] std::vector<int> filterGridRows(const std::vector<Value> &rows, const std::vector<int> &shown,
                                              const GridFilters &filters);

struct GridColumn {
    QString key;
    QString label; // shown through getCapitalWords
    std::optional<InputType> inputType;
    bool readOnly = false;
    int width = 100;
};

// The rows of a data grid. Column 0 is the frozen column of row actions (no data); columns 1..n
// are the keys of the first row, in its order. Each row shown keeps its index among the given
// rows, which pairs it with its line, its action view and its row action whatever the filter.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { GivenIndexRole = Qt::UserRole + 1, KeyRole };

    explicit DataGridModel(ZanDataTableType type, QObject *parent = nullptr);

    // Replaces the rows; every row is shown again. `formHeader` gives the columns' fields and the
    // lines (line i belongs to given row i).
    void setRows(std::vector<Value> rows, std::shared_ptr<FormHeader> formHeader = nullptr);
    // The same for rows that stay with their owner (a result page): they are read where they
    // are, not copied; an edit copies them first.
    void setSharedRows(std::shared_ptr<const std::vector<Value>> rows, std::shared_ptr<FormHeader> formHeader = nullptr);
    // Narrows the rows shown; with no filter shows every given row. Answers false (and changes
    // nothing) when no row would be left while there are given rows.
    bool applyFilter(const GridFilters &filters);

    [[nodiscard]] ZanDataTableType type() const { return m_type; }
    [[nodiscard]] const std::vector<Value> &givenRows() const { return *m_rows; }
    [[nodiscard]] const std::vector<int> &shownRows() const { return m_shown; }
    [[nodiscard]] int givenIndex(int shownRow) const { return m_shown.at(static_cast<size_t>(shownRow)); }
    [[nodiscard]] const QList<GridColumn> &columns() const { return m_columns; }
    // A given row that is not a map: the grid cannot be drawn.
    [[nodiscard]] bool hasInvalidRow() const { return m_invalid; }
    [[nodiscard]] std::shared_ptr<FormHeader> lineOf(int givenIndex) const;
    // The record an edit of a given row belongs to: its line, or the form header itself when the
    // grid shows that record as its only row; none for rows without a record.
    [[nodiscard]] std::shared_ptr<FormHeader> editedRecordOf(int givenIndex) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The text a cell shows for a value: null as the empty text, texts unquoted, others as JSON.
    [[nodiscard]] static QString cellText(const Value &v);

Q_SIGNALS:
    // A `form` cell was edited: the given row's index, the column and the new text.
    void cellEdited(int givenIndex, const QString &key, const QString &text);

private:
    void buildColumns();
    [[nodiscard]] std::shared_ptr<MenuFormField> columnField(const QString &key) const;

    // The text and icon of one cell. A view asks for several roles of a cell in a row when it
    // paints it; the last cell asked for is kept, so that a cell is read once per paint.
    struct CellShown {
        int given = -1;
        int column = -1;
        QString text;
        QVariant display;
        QVariant decoration;
        QVariant toolTip;
    };
    const CellShown &cellShown(int given, int column) const;
    void rowsReplaced();

    ZanDataTableType m_type;
    std::shared_ptr<const std::vector<Value>> m_rows = std::make_shared<const std::vector<Value>>();
    std::shared_ptr<std::vector<Value>> m_ownRows; // the rows when this model owns them (may edit)
    mutable CellShown m_lastCell;
    std::vector<int> m_shown;
    QList<GridColumn> m_columns;
    std::vector<std::string> m_columnKeys; // the columns' keys as the rows hold them
    std::shared_ptr<FormHeader> m_formHeader;
    bool m_invalid = false;
};
