#pragma once

#include <QString>

// The login form's view of the local database: whether its schema matches the database
// definition file, and bringing it up to it.
namespace DatabaseStatus {

// Throws when the stored schema version cannot be read.
[[nodiscard]] bool isUpToDate();
// Adds the missing tables and columns; answers the upgrade's own text ("error..." on failure).
[[nodiscard]] QString update();

} // namespace DatabaseStatus
