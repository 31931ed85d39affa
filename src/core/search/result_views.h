#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <utility>
#include <vector>

// What the list and tile views of a result page show, worked out without widgets. The views never
// change a row: everything here reads the rows and answers new values.
namespace ResultViews {

// Name and value text of every field of a row that is not a list, in the row's order (an unset
// value shows as the empty text).
using FieldTexts = std::vector<std::pair<QString, QString>>;
[[nodiscard]] FieldTexts fieldTexts(const Value &row);

// The card title of a row: up to two "Name : value" parts of short, set fields whose names are at
// least 3 characters long, do not end in "id" and do not start with "@"; the first part ends in
// " | ", the second in two blanks.
[[nodiscard]] QString listCardTitle(const Value &row);

// Rows delivered as one row per attribute, regrouped into one tile per first value: the group key
// under the first row's first field name (in PascalCase), then the remaining values read as
// name/value pairs ("ROW_NUMBER" and the key itself skipped). Rows that are not maps, and rows
// without any field, are passed over. When no first value is shared (ordinary rows), the rows as
// they are.
[[nodiscard]] std::vector<Value> regroupTiles(const std::vector<Value> &rows);

// The title of a tile and its field rows (see the tile view).
struct TileContent {
    QString title;
    FieldTexts fields;
};
[[nodiscard]] TileContent tileContent(const Value &tile);

// The rows chosen for posting, by index on the current page. A new page clears it: indices of one
// page mean nothing on another.
class RowSelection {
public:
    void select(int index);
    void unselect(int index);
    void selectAll(int count);
    void clear() { m_rows.clear(); }
    [[nodiscard]] bool contains(int index) const;
    [[nodiscard]] const std::vector<int> &rows() const { return m_rows; }
    // The row at that index left the page: it is no longer chosen, the rows after it move up.
    void rowRemoved(int index);
    // The view now shows another page (another page object or another offset).
    void pageShown(const void *page, int offset);

private:
    std::vector<int> m_rows;
    const void *m_page = nullptr;
    int m_offset = 0;
};

} // namespace ResultViews
