#pragma once

#include <QString>

// The settings of exported files: the folder they go to and whether CSV cells that a spreadsheet
// would run as formulas are guarded (the CSV itself is written by the document export's writer).
namespace ResultExport {

inline const QString exportFolderKey = QStringLiteral("ExportFolder");
inline const QString formulaGuardKey = QStringLiteral("CsvFormulaGuard");

// The text reduced to letters, digits, "_", "." and "-" (anything else becomes "_"), at most 80
// characters.
[[nodiscard]] QString safeNamePart(const QString &text);

// The folder set in the settings, else the user's download folder (else the home folder).
[[nodiscard]] QString exportFolder();
// The stored setting; on when it is not set.
[[nodiscard]] bool formulaGuard();

} // namespace ResultExport
