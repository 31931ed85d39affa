#pragma once

#include <QString>

#include <optional>

// The UI's view of the local database: opening it at start; for the login form, whether its
// schema matches the database definition file, and bringing it up to it.
namespace DatabaseStatus {

// Opens the database now, as the app starts; throws when it cannot be opened. The caller shows
// that failure on the error page, which writes the log file, so the connection writes none.
// Answers the notice for the user when the opening found the file unusable and started afresh
// (naming where the old file went).
[[nodiscard]] std::optional<QString> openAtStart();

// Throws when the stored schema version cannot be read.
[[nodiscard]] bool isUpToDate();
// Adds the missing tables and columns; answers the upgrade's own text ("error..." on failure).
[[nodiscard]] QString update();

} // namespace DatabaseStatus
