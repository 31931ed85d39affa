#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

// How the configuration records read loosely typed map values: rows come from SQLite (integers,
// reals, texts, NULL), JSON maps from stored definitions and forms (numbers may arrive as texts).
namespace record_reads {

// A record field was handed a value of the wrong kind (a number where a text belongs). The
// record is not built; the reading repository step reports it.
struct RecordTypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True for numbers and for texts that parse as a number.
[[nodiscard]] bool isNumeric(const Value &v);
// The integer part (truncated toward zero) of a number or numeric text; absent otherwise.
[[nodiscard]] std::optional<qint64> getInt(const Value &v);
// true, 1, 1.0, "true" and "1" only; texts are compared exactly.
[[nodiscard]] bool isTrue(const Value &v);
// The text form of a value as the readers test it: null is "null".
[[nodiscard]] QString textForm(const Value &v);

// The value under key (nullptr when the map lacks it).
[[nodiscard]] const Value *at(const Value &map, std::string_view key);
// getInt of the value under key when it is numeric.
[[nodiscard]] std::optional<qint64> intAt(const Value &map, std::string_view key);
// A value that must be text or null; anything else throws RecordTypeError naming the key.
[[nodiscard]] std::optional<QString> textValue(const Value &v, std::string_view key);

// The first key present of: key, KEY, key lower-cased, its camelCase and PascalCase forms, and
// its dash-to-camel forms.
[[nodiscard]] const Value *caseInsensitiveKeyValue(const Value &map, const QString &key);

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
