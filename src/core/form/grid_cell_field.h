#pragma once

#include <QString>

#include <memory>

class FormHeader;
class MenuFormField;

// Which field a cell of a form grid edits. The grid's rows are the document's lines, row i the
// line i; a document without lines shows its own record as its one row.
namespace GridCellField {

// The field of the cell under `key` in row `row`: line i's own field of that name (the one its
// card edits, so both show and change one text); when line i lacks it, a copy of its
// definition's field of that name; without line i, a copy of the document's field of that name;
// otherwise (no such field, no document) a text field named by the key, blanks trimmed.
[[nodiscard]] std::shared_ptr<MenuFormField> fieldFor(const FormHeader *document, int row, const QString &key);

} // namespace GridCellField
