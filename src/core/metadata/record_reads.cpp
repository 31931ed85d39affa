#include "core/metadata/record_reads.h"

#include <QRegularExpression>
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

QString capitalizeFirstLetter(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString snakeToPascal(const QString &text)
{
    QString out;
    for (const QString &piece : text.split(QLatin1Char('_')))
        out += capitalizeFirstLetter(piece.toLower());
    return out;
}

QString dashToCamel(const QString &text)
{
    if (!text.contains(QLatin1Char('-')))
        return text;
    const QStringList pieces = text.split(QLatin1Char('-'));
    QString out = pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        out += capitalize(pieces.at(i));
    return out;
}

QString joinMapped(const QStringList &pieces, QString (*map)(const QString &))
{
    QStringList out;
    for (const QString &piece : pieces)
        out << map(piece);
    return out.join(QLatin1Char(' '));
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

bool isNotNull(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String("{}") && text.toLower() != QLatin1String("null");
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
    const QString camelFromDash = dashToCamel(key);
    const QString pascal = snakeToPascal(key);
    const QString camel = isNotNull(key) ? (pascal.isEmpty() ? pascal : pascal.left(1).toLower() + pascal.mid(1))
                                         : QString();
    const QStringList candidates{key,
                                 key.toUpper(),
                                 key.toLower(),
                                 camel,
                                 pascal,
                                 camelFromDash,
                                 camelFromDash.isEmpty() ? camelFromDash
                                                         : camelFromDash.left(1).toLower() + camelFromDash.mid(1)};
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty() && !key.isEmpty())
            continue;
        if (const Value *v = at(map, candidate.toStdString()))
            return v;
    }
    return nullptr;
}

std::optional<QString> capitalWords(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString &t = *text;
    if (t.contains(QLatin1Char(' ')))
        return t;
    if (!t.contains(QLatin1Char('_')) && !t.contains(QLatin1Char('-')) && !t.contains(QLatin1Char('/'))) {
        static const QRegularExpression words(QStringLiteral("(?:[A-Z]+|^)[a-z]*"));
        QString out;
        qsizetype end = 0;
        auto it = words.globalMatch(t);
        while (it.hasNext()) {
            const auto match = it.next();
            out += capitalizeFirstLetter(match.captured()) + QLatin1Char(' ');
            end = match.capturedEnd();
        }
        if (end > 0)
            out += t.mid(end);
        return out;
    }
    if (t.contains(QLatin1Char('/')))
        return joinMapped(t.split(QLatin1Char('/')), capitalize);
    if (t.contains(QLatin1Char('_')))
        return joinMapped(t.split(QLatin1Char('_')), [](const QString &p) { return capitalize(p.toLower()); });
    return joinMapped(t.split(QLatin1Char('-')), capitalize);
}

} // namespace record_reads
