#include "core/generation/descriptor_reading.h"

#include "core/foundation/string_extension.h"

#include <algorithm>

namespace descriptor {

QString text(const Value &descriptor, std::string_view key)
{
    const Value *v = value::find(descriptor, key);
    if (!v || v->is_null())
        return QStringLiteral("null");
    return value::toQString(*v);
}

bool given(const Value &descriptor, std::string_view key)
{
    return StringExtension::isNotNull(text(descriptor, key));
}

std::optional<QString> givenText(const Value &descriptor, std::string_view key)
{
    QString t = text(descriptor, key);
    if (!StringExtension::isNotNull(t))
        return std::nullopt;
    return t;
}

bool flag(const Value &descriptor, std::string_view key)
{
    const Value *v = value::find(descriptor, key);
    return v && v->is_string() && v->get_ref<const std::string &>() == "1";
}

bool upperIs(const Value &descriptor, std::string_view key, const QString &word)
{
    // Every field asks this several times: an ASCII text is compared letter by letter, raised as
    // it goes, without a raised copy; any other value takes the general rule.
    const Value *v = value::find(descriptor, key);
    if (!v || v->is_null())
        return word == QLatin1String("NULL"); // the text of a missing value is "null"
    if (v->is_string()) {
        const std::string &s = v->get_ref<const std::string &>();
        if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            if (static_cast<qsizetype>(s.size()) != word.size())
                return false;
            for (size_t i = 0; i < s.size(); ++i) {
                const char c = s[i];
                const char raised = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
                if (word.at(static_cast<qsizetype>(i)).unicode() != static_cast<char16_t>(raised))
                    return false;
            }
            return true;
        }
    }
    return text(descriptor, key).toUpper() == word;
}

} // namespace descriptor
