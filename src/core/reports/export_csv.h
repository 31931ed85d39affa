#pragma once

#include <QString>

#include <optional>
#include <vector>

class FormHeader;

// A document's lines, or rows given by the caller, as CSV text: rows joined by CR LF with no line
// end after the last, cells joined by ",", a missing cell written as null, a cell holding a comma,
// a double quote or a line break written between double quotes with inner quotes doubled.
namespace ExportCsv {

using Row = std::vector<std::optional<QString>>;

// The header row (the first line's labels or data keys) and one row per line of the document's
// first child form with lines, by the same columns as the printed lines table. Without lines,
// a single empty header row.
[[nodiscard]] std::vector<Row> formRows(const FormHeader &document);
// The given rows when there are any; else, without a document, the single cell "No data found";
// else the document's rows.
[[nodiscard]] std::vector<Row> rowsFor(const FormHeader *document, const std::vector<Row> &given);
// The given name when there is one (even empty); else the document's name as printing works it
// out; "Document Header Missing" without a document.
[[nodiscard]] QString documentName(const std::optional<QString> &given, const FormHeader *document);

// `guardFormulas`: a cell that a spreadsheet would run as a formula gets a leading '.
[[nodiscard]] QString csvText(const std::vector<Row> &rows, bool guardFormulas);

} // namespace ExportCsv
