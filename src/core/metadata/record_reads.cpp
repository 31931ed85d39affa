#include "core/metadata/record_reads.h"

#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"

#include <QStringList>

#include <cmath>

namespace record_reads {

namespace {

std::optional<double> parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = trimmed.toDouble(&ok);
    if (ok)
        return d;
    if (trimmed == QLatin1String("NaN"))
        return std::nan("");
    if (trimmed == QLatin1String("Infinity") || trimmed == QLatin1String("-Infinity"))
        return trimmed.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY;
    return std::nullopt;
}

} // namespace

bool isNumeric(const Value &v)
{
    if (v.is_number())
        return true;
    if (v.is_string())
        return parseNumber(value::toQString(v)).has_value();
    return false;
}

std::optional<qint64> getInt(const Value &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    double d = 0;
    if (v.is_number())
        d = v.get<double>();
    else if (v.is_string()) {
        const auto parsed = parseNumber(value::toQString(v));
        if (!parsed)
            return std::nullopt;
        d = *parsed;
    } else
        return std::nullopt;
    if (!std::isfinite(d))
        return std::nullopt;
    return static_cast<qint64>(std::trunc(d));
}

bool isTrue(const Value &v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() == 1.0;
    if (v.is_string()) {
        const std::string &s = v.get_ref<const std::string &>();
        return s == "true" || s == "1";
    }
    return false;
}

QString textForm(const Value &v) { return v.is_null() ? QStringLiteral("null") : value::toQString(v); }

const Value *at(const Value &map, std::string_view key) { return value::find(map, key); }

std::optional<qint64> intAt(const Value &map, std::string_view key)
{
    const Value *v = at(map, key);
    if (!v || !isNumeric(*v))
        return std::nullopt;
    return getInt(*v);
}

std::optional<QString> textValue(const Value &v, std::string_view key)
{
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        throw RecordTypeError("a text belongs under \"" + std::string(key) + "\", got " + v.type_name());
    return value::toQString(v);
}

const Value *caseInsensitiveKeyValue(const Value &map, const QString &key)
{
    const QString dashCamel = GlobalStates::dashToCamel(key);
    const QStringList candidates{key,
                                 key.toUpper(),
                                 key.toLower(),
                                 StringExtension::snakeToCamelCase(key).value_or(QString()),
                                 StringExtension::snakeToPascalCase(key),
                                 dashCamel,
                                 dashCamel.isEmpty() ? dashCamel : dashCamel.left(1).toLower() + dashCamel.mid(1)};
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty() && !key.isEmpty())
            continue;
        if (const Value *v = at(map, candidate.toStdString()))
            return v;
    }
    return nullptr;
}

} // namespace record_reads
