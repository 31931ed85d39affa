/*
 * Escapes outside text for the literal it sits in and percent-encodes it for an address. The two
 * literal-body functions return unencoded text, so encoding is left to their caller; odataKeyValue
 * does both.
 */
#include "core/net/url_encoding.h"

#include <QRegularExpression>
#include <QUrl>

namespace UrlEncoding {

QString encodeComponent(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString soqlLiteralBody(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size() + 4);
    // One pass over the input, so a backslash added before a quote is not itself escaped again.
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QString odataLiteralBody(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

QString odataKeyValue(const QString &value)
{
    // Anchored on the whole text: "$" alone would also match before a final line break, and
    // "5\n" would stand unquoted.
    static const QRegularExpression bare(QRegularExpression::anchoredPattern(QStringLiteral(
        "-?[0-9]+(\\.[0-9]+)?|[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (bare.match(value).hasMatch())
        return encodeComponent(value);
    // Quotes are doubled before encoding: O'Brien gives 'O%27%27Brien', with only the outer quotes
    // left bare.
    return QStringLiteral("'") + encodeComponent(odataLiteralBody(value)) + QStringLiteral("'");
}

} // namespace UrlEncoding
