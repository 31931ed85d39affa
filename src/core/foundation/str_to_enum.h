#pragma once

#include "core/foundation/enums.h"

#include <QString>

#include <optional>

namespace StrToEnum {

// How a form's lines are shown, from its stored text (short or full form, exact, not trimmed).
// Never absent: an absent or unknown text gives unKnown.
[[nodiscard]] FormDisplayType getFormDisplayType(const std::optional<QString> &text);

} // namespace StrToEnum
