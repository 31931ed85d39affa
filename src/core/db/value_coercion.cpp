#include "core/db/value_coercion.h"

#include <QString>

#include <cmath>
#include <limits>

namespace {

std::optional<double> parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (t == QLatin1String("Infinity") || t == QLatin1String("+Infinity"))
        return std::numeric_limits<double>::infinity();
    if (t == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    // Only the plain decimal form: no hexadecimal, no "inf"/"nan" spellings.
    for (const QChar c : t) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
              || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return std::nullopt;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

std::optional<double> asNumber(const Value &v)
{
    if (v.is_number_integer())
        return static_cast<double>(v.get<qint64>());
    if (v.is_number())
        return v.get<double>();
    if (v.is_null() || v.is_boolean())
        return std::nullopt;
    return parseNumber(value::toQString(v));
}

} // namespace

namespace coercion {

bool isNumeric(const Value &v)
{
    return asNumber(v).has_value();
}

std::optional<qint64> getInt(const Value &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    const std::optional<double> d = asNumber(v);
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    const double truncated = std::trunc(*d);
    if (truncated >= 9.2e18 || truncated <= -9.2e18)
        return std::nullopt;
    return static_cast<qint64>(truncated);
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

} // namespace coercion
