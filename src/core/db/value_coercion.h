#pragma once

#include "core/foundation/value.h"

#include <optional>
#include <string_view>

// The loose number and flag readings that rows and form maps go through: numbers arrive as
// numbers or numeric texts, flags as booleans, 1/0 or the texts "true"/"1".
namespace coercion {

// True for numbers and for texts that parse as a floating-point number ("NaN", "Infinity",
// "1e3" included); false for booleans, null and other texts.
[[nodiscard]] bool isNumeric(const Value &v);
// The value truncated toward zero; absent when it does not parse or is not finite.
[[nodiscard]] std::optional<qint64> getInt(const Value &v);
// True for true, 1, 1.0 and the texts "true" and "1" (exact letter case).
[[nodiscard]] bool isTrue(const Value &v);

} // namespace coercion
