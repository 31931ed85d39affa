#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

// How the generators read a column descriptor (one JSON object per column of a back-end table).
// A value counts as given only when its text is not empty, "{}" or "null" in any letter case; a
// flag is set only by the text "1" (the number 1 does not count).
namespace descriptor {

// The value's text: a string as it is, null or a missing key as "null", anything else as its
// compact text ("true", "12", JSON).
[[nodiscard]] QString text(const Value &descriptor, std::string_view key);
[[nodiscard]] bool given(const Value &descriptor, std::string_view key);
[[nodiscard]] std::optional<QString> givenText(const Value &descriptor, std::string_view key);
[[nodiscard]] bool flag(const Value &descriptor, std::string_view key);
// The value's text, upper-cased, equals the word.
[[nodiscard]] bool upperIs(const Value &descriptor, std::string_view key, const QString &word);

} // namespace descriptor

// A generation step that cannot go on: a descriptor it cannot read, a reply that holds no
// descriptors, a refused write. The text is the reason the administrator is shown.
class GenerationError : public std::runtime_error {
public:
    explicit GenerationError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
    [[nodiscard]] QString reason() const { return QString::fromStdString(what()); }
};
