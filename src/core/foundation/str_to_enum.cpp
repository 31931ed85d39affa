#include "core/foundation/str_to_enum.h"

namespace StrToEnum {

FormDisplayType getFormDisplayType(const std::optional<QString> &text)
{
    return parseEnum<FormDisplayType>(text).value_or(FormDisplayType::unKnown);
}

} // namespace StrToEnum
