#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Text forms shared by every closed vocabulary: the short form is the value's name
// ("oracleCloud"), the full form is the type name, a dot and the value's name
// ("EntityType.oracleCloud"). Parsers accept either form, compared exactly.
template <typename E>
struct EnumTraits; // specialised by PONTUM_ENUM

namespace enum_text::detail {
// Splits the stringised enumerator list; a trailing '_' (used where a name is a C++ keyword,
// such as delete_) is not part of the stored name.
QStringList splitNames(const char *list);
} // namespace enum_text::detail

#define PONTUM_ENUM(Name, ...)                                                                      \
    enum class Name { __VA_ARGS__ };                                                                \
    template <>                                                                                     \
    struct EnumTraits<Name> {                                                                       \
        static QString typeName() { return QStringLiteral(#Name); }                                 \
        static const QStringList &names()                                                           \
        {                                                                                           \
            static const QStringList list = enum_text::detail::splitNames(#__VA_ARGS__);            \
            return list;                                                                            \
        }                                                                                           \
    };

// Short form of a value.
template <typename E>
QString toValue(E value)
{
    return EnumTraits<E>::names().at(static_cast<int>(value));
}

// Short form, or "null" for an absent value.
template <typename E>
QString toValue(const std::optional<E> &value)
{
    return value ? toValue(*value) : QStringLiteral("null");
}

// Full form: "Type.value".
template <typename E>
QString toFullText(E value)
{
    return EnumTraits<E>::typeName() + QLatin1Char('.') + toValue(value);
}

// Every value in declaration order.
template <typename E>
QList<E> allValues()
{
    QList<E> values;
    for (int i = 0; i < EnumTraits<E>::names().size(); ++i)
        values.append(static_cast<E>(i));
    return values;
}

// The value whose short or full form equals the text exactly; absent otherwise.
template <typename E>
std::optional<E> parseEnum(const QString &text)
{
    const QStringList &names = EnumTraits<E>::names();
    const QString prefix = EnumTraits<E>::typeName() + QLatin1Char('.');
    const QString bare = text.startsWith(prefix) ? text.mid(prefix.size()) : text;
    const qsizetype index = names.indexOf(bare);
    if (index < 0)
        return std::nullopt;
    return static_cast<E>(index);
}

template <typename E>
std::optional<E> parseEnum(const std::optional<QString> &text)
{
    return text ? parseEnum<E>(*text) : std::nullopt;
}
