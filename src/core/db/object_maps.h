#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <optional>

// The object-map forms of the records whose JSON columns a form loads as objects: a dashboard
// tab's content descriptor, a chart definition's chart data, a report definition's fields and
// sources, and a saved search's menu-path entity definition. Objects are placed as their JSON
// maps. Absent for every other class: its row is its own object map.
namespace ObjectMaps {

[[nodiscard]] std::optional<Value> forClass(const QString &className, const Value &row);

} // namespace ObjectMaps
