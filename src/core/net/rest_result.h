#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

#include <optional>

namespace net {

// The rows of a decoded reply, as a new map with the single key "items". Each back-end kind keeps
// its rows in its own place ("d"/"results", "value", "result", "records", "QueryResponse", ...).
// A single row object found there becomes a one-element list; absent rows stay null.
// `quickBooksEntity` names the entity of a QuickBooks query ("Customer", "Item"); without it,
// or when the reply lacks it, the first list inside "QueryResponse" holds the rows.
[[nodiscard]] Value getDataFromRestResult(const Value &reply, std::optional<EntityType> type,
                                          const std::optional<QString> &quickBooksEntity = std::nullopt);
// The same, taking the rows out of a reply the caller no longer needs instead of copying them.
[[nodiscard]] Value getDataFromRestResult(Value &&reply, std::optional<EntityType> type,
                                          const std::optional<QString> &quickBooksEntity = std::nullopt);

// The row list of a decoded reply to a list read, where the kind keeps its rows: an array there
// (the reply itself for a bare array). Absent when the reply holds no list there, whatever else it
// holds (a status message, a single record): such a reply is not the list that was asked for.
[[nodiscard]] const Value *rowListOf(const Value &reply, std::optional<EntityType> type,
                                     const std::optional<QString> &quickBooksEntity = std::nullopt);

} // namespace net
