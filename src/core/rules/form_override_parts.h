#pragma once

// Helpers shared by the override files of FormOverrideController; not for use elsewhere.

#include "core/foundation/value.h"

#include <QLoggingCategory>
#include <QString>

#include <initializer_list>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcOverride)

namespace FormOverrideParts {

// One key of a rename table: the source key and the line key it is written under (nullptr: the
// key is dropped).
using Rename = std::pair<const char *, const char *>;

// Copies every entry of a record into the line, renamed by the table; keys without an entry keep
// their name; a later key written under the same name wins. Throws when the record is no map.
void copyRenamed(Value &line, const Value &record, std::initializer_list<Rename> table);

// The text of a value; "null" for none.
[[nodiscard]] QString overrideText(const Value *v);

// Microseconds since the epoch, read anew at every call.
[[nodiscard]] qint64 microsecondsNow();

} // namespace FormOverrideParts
