#pragma once

#include "core/foundation/value.h"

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

// The rows of a search result page: a header of the first record's field names, then one row per
// record with its values under those names (a missing or null value is a missing cell, written
// null), followed by any fields the first record did not have, so nothing of a record is lost.
// Items that are not records are left out; no record gives no rows (the file then says "No data
// found").
[[nodiscard]] std::vector<Row> resultRows(const std::vector<Value> &items);

// One cell as written. With `guardFormulas`, a cell a spreadsheet would run as a formula (starting
// with = + - @, a tab or a carriage return, and not a plain signed number) gets a leading ', and so
// does each part after a ";" that would start one: where ";" separates a spreadsheet's list items,
// "Acme;=cmd|..." opens as two cells. Then the cell goes between double quotes (inner quotes
// doubled) when it holds a comma, a quote or a line break.
[[nodiscard]] QString csvCell(QString cell, bool guardFormulas);
[[nodiscard]] QString csvText(const std::vector<Row> &rows, bool guardFormulas);

struct Written {
    std::optional<QString> path; // the file written
    QString error;               // why nothing was written
};
// Writes a search result page as "search_result_<path address>_<ms>.csv" into `folder`, whole or
// not at all, never over an existing file.
[[nodiscard]] Written writeResultPage(const std::vector<Value> &items, const QString &pathUrl, const QString &folder,
                                      qint64 epochMs, bool guardFormulas);

} // namespace ExportCsv
