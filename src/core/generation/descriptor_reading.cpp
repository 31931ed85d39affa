#include "core/generation/descriptor_reading.h"

#include "core/foundation/string_extension.h"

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
    return text(descriptor, key).toUpper() == word;
}

} // namespace descriptor
