#pragma once

#include "core/db/generic_entity.h"
#include "core/foundation/value.h"

#include <QString>

#include <optional>
#include <string_view>

// Small reading and writing helpers of the metadata records on top of the shared coercions
// (CommonUtils) and the record error type (RecordTypeError).
namespace record_reads {

// The text form of a value as the readers test it: null is "null".
[[nodiscard]] QString textForm(const Value &v);
// The value under key (nullptr when the map lacks it).
[[nodiscard]] const Value *at(const Value &map, std::string_view key);
// getInt of the value when it is numeric.
[[nodiscard]] std::optional<qint64> numericInt(const Value *v);
using record::textOrNull;

[[nodiscard]] inline Value optionalText(const std::optional<QString> &text)
{
    return text ? value::fromQString(*text) : Value(nullptr);
}
template <typename N>
[[nodiscard]] Value optionalNumber(const std::optional<N> &number)
{
    return number ? Value(*number) : Value(nullptr);
}
[[nodiscard]] inline Value optionalBool(const std::optional<bool> &flag)
{
    return flag ? Value(*flag) : Value(nullptr);
}

} // namespace record_reads
