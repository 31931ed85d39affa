#include "core/db/generic_entity.h"

#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"

#include <algorithm>
#include <cstdio>

Value GenericEntity::toMapFromEntity() const
{
    std::puts("toMapFromEntity type 2 default");
    return Value::object();
}

namespace record {

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// snakeToCamelCase for a plain ASCII name, without a round trip through QString: record readers
// ask for the camelCase key of every column of every row.
std::optional<std::string> asciiCamelName(std::string_view snake)
{
    std::string camel;
    camel.reserve(snake.size());
    bool pieceStart = true;
    for (const char c : snake) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt;
        if (c == '_') {
            pieceStart = true;
            continue;
        }
        camel += pieceStart && !camel.empty() ? asciiUpper(c) : asciiLower(c);
        pieceStart = false;
    }
    return camel;
}

bool isNullText(std::string_view text)
{
    if (text.empty() || text == "{}" || text.size() != 4)
        return text.empty() || text == "{}";
    return asciiLower(text[0]) == 'n' && asciiLower(text[1]) == 'u' && asciiLower(text[2]) == 'l'
        && asciiLower(text[3]) == 'l';
}

} // namespace

std::string camelName(std::string_view snakeName)
{
    if (isNullText(snakeName))
        return {};
    if (std::optional<std::string> camel = asciiCamelName(snakeName))
        return std::move(*camel);
    const QString snake = QString::fromUtf8(snakeName.data(), qsizetype(snakeName.size()));
    return StringExtension::snakeToCamelCase(snake).value_or(QString()).toStdString();
}

namespace {

// The camelCase key of a column, in `buffer` when the name is short plain ASCII (no allocation
// per column and row), else in `spelled`.
std::string_view camelKey(std::string_view snakeName, char (&buffer)[64], std::string &spelled)
{
    if (isNullText(snakeName))
        return {};
    size_t length = 0;
    bool pieceStart = true;
    for (const char c : snakeName) {
        if (static_cast<unsigned char>(c) >= 0x80 || length == sizeof buffer) {
            spelled = camelName(snakeName);
            return spelled;
        }
        if (c == '_') {
            pieceStart = true;
            continue;
        }
        buffer[length] = pieceStart && length > 0 ? asciiUpper(c) : asciiLower(c);
        ++length;
        pieceStart = false;
    }
    return {buffer, length};
}

} // namespace

std::optional<qint64> readInteger(const Value &map, std::string_view snakeName)
{
    const auto numberAt = [&map](std::string_view key) -> std::optional<qint64> {
        const Value *v = value::find(map, key);
        return v ? CommonUtils::getInt(*v) : std::nullopt;
    };
    char buffer[64];
    std::string spelled;
    const std::string_view camel = camelKey(snakeName, buffer, spelled);
    if (std::optional<qint64> n = numberAt(camel))
        return n;
    return camel == snakeName ? std::nullopt : numberAt(snakeName);
}

std::optional<QString> textOrNull(const Value &value, std::string_view key)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    throw RecordTypeError("type error: the field " + std::string(key) + " holds " + value.type_name() + ", not text");
}

void readTexts(const Value &map, std::initializer_list<TextField> fields)
{
    if (!map.is_object())
        return;
    struct Named {
        std::string_view snake;
        std::string camel;
        std::optional<QString> *target;
    };
    std::vector<Named> named;
    named.reserve(fields.size());
    for (const TextField &f : fields)
        named.push_back({f.column, camelName(f.column), f.target});
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::string &key = it.key();
        for (const Named &n : named) {
            if (key != n.snake && key != n.camel)
                continue;
            *n.target = textOrNull(*it, key);
            break;
        }
    }
}

Value idValue(const std::optional<qint64> &id)
{
    return Value(id.value_or(-1));
}

Value optionalValue(const std::optional<QString> &text)
{
    return text ? value::fromQString(*text) : Value(nullptr);
}

Value optionalValue(const std::optional<qint64> &number)
{
    return number ? Value(*number) : Value(nullptr);
}

QString printed(const std::optional<QString> &text) { return text ? *text : QStringLiteral("null"); }

QString printed(const std::optional<QStringList> &list)
{
    return list ? QLatin1Char('[') + list->join(QStringLiteral(", ")) + QLatin1Char(']') : QStringLiteral("null");
}

} // namespace record
