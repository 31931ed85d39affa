#pragma once

#include "core/foundation/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Writing a result page as a CSV file. The header is the union of the rows' field names (the first
// row's order first, then names as they are first met), and every row is written under that header,
// so a row whose back end ordered its fields differently still lands in the right columns. Cells
// that a spreadsheet would run as a formula (starting with = + - @, TAB or CR) get a leading '
// unless the setting turns that off.
namespace ResultExport {

inline const QString exportFolderKey = QStringLiteral("ExportFolder");
inline const QString formulaGuardKey = QStringLiteral("CsvFormulaGuard");

// The header followed by one line per row; items that are not maps are left out. No row: nothing.
[[nodiscard]] std::vector<QStringList> csvRows(const std::vector<Value> &items);
// One cell as written: a leading ' before a formula start when guarded, then between double
// quotes (inner quotes doubled) when it holds a comma, a quote or a line break.
[[nodiscard]] QString csvCell(QString cell, bool guardFormulas);
// The CSV text (CRLF line ends; cells with a comma, quote or line break quoted).
[[nodiscard]] QString csvText(const std::vector<QStringList> &rows, bool guardFormulas);
// The text reduced to letters, digits, "_", "." and "-" (anything else becomes "_"), at most 80
// characters.
[[nodiscard]] QString safeNamePart(const QString &text);
// "search_result_" + the safe path + "_" + the epoch milliseconds + ".csv".
[[nodiscard]] QString fileName(const QString &pathUrl, qint64 epochMs);

// The folder set in the settings, else the user's download folder (else the home folder).
[[nodiscard]] QString exportFolder();
// The stored setting; on when it is not set.
[[nodiscard]] bool formulaGuard();

struct Written {
    std::optional<QString> path; // the file written
    QString error;               // why nothing was written
};
// Writes the page into `folder` (made when missing) as a new file, whole or not at all. A file of
// the same name is never replaced: the stamp moves on to the next free name.
[[nodiscard]] Written writePage(const std::vector<Value> &items, const QString &pathUrl, const QString &folder,
                                qint64 epochMs, bool guardFormulas);

} // namespace ResultExport
