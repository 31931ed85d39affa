#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <optional>

// The lists of values fixed in the application rather than fetched from a back end: code lists of
// a few Oracle Cloud and SAP fields, the display types of a search result and the access levels of
// the role-access entity. A list is a JSON object from stored value to label, in display order.
namespace StaticLovValues {

// Map from field name to list for that field and entity path: empty when the field has no fixed
// list (or the list does not apply to that entity), one entry, or several entries holding the
// same list for fields that share one.
[[nodiscard]] Value findLov(const QString &fieldName, const std::optional<QString> &entityPath);

// The field names whose fixed lists the look-up consults before asking a back end.
[[nodiscard]] bool isLookedUp(const QString &fieldName);

} // namespace StaticLovValues
