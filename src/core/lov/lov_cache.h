#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <optional>

// The run-long cache of lists of values (GlobalStates' lovMapValues). A key may be cached with no
// list (JSON null): the look-up found nothing, and later look-ups answer nothing without asking
// again.
namespace LovCache {

// Absent when the key is not cached; otherwise the list, or null when cached without one.
[[nodiscard]] std::optional<Value> find(const QString &key);
// True when the key holds a non-empty list.
[[nodiscard]] bool hasNonEmptyList(const QString &key);
// Stores a list, or null for "nothing"; replaces what the key held.
void store(const QString &key, const Value &listOrNull);

} // namespace LovCache
