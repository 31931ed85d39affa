#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <optional>

// Whether a value can be stored in a column of its declared type without SQLite keeping it as
// text: SQLite stores "abc12x" in an INTEGER column as it stands, and every later reader of the
// column then meets a text where it expects a number. The kind of column follows SQLite's own
// rules for a declared type (its "affinity").
namespace ColumnValueFit {

enum class Kind { integer, real, numeric, text, blob };

[[nodiscard]] Kind kindOf(const QString &declaredType);

// Absent when the value fits; otherwise what the column takes, to finish a sentence such as
// "Sequence takes ..." ("whole numbers", "numbers"). Null, empty texts and booleans fit every
// column; texts and blobs take anything.
[[nodiscard]] std::optional<QString> refusal(Kind kind, const Value &value);

} // namespace ColumnValueFit
