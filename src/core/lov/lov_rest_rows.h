#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

#include <optional>

// Turning the decoded reply of a list entity into a list of values (stored value -> label).
namespace LovRestRows {

// The rows of the reply for a back-end kind: the Oracle kinds and an absent kind read "items",
// the SAP kinds "d"."results" (else "value"), ServiceNow "result", Dynamics "value"; any other
// kind, or a reply that is not an object, has no rows.
[[nodiscard]] Value rowsOf(const Value &reply, std::optional<EntityType> kind);

// The label of one row over the label columns, parts joined by " : ". A column the row holds
// gives its value's text; a column it lacks gives, on a small row (fewer than 4 keys), every value
// whose key is not "links" and does not end in "Id", and on a larger row the stored value.
// Absent when no column added anything.
[[nodiscard]] std::optional<QString> labelOf(const Value &row, const QStringList &labelColumns,
                                             const std::optional<QString> &storedValue);

// The list of values of a reply. labelText holds the label columns separated by "|"; without
// label columns a row is shown by its stored value. A later row with the same stored value
// replaces the earlier label; rows without the stored-value column are left out.
[[nodiscard]] Value lovValues(const std::optional<QString> &labelText, const QString &dbFieldName,
                              std::optional<EntityType> kind, const Value &reply);

} // namespace LovRestRows
