// The address helpers that fill a link's placeholders from a record: a value lands inside the
// literal of its query dialect and decodes back to itself, or it is refused; it never adds a
// segment, a parameter, a condition or a quote of its own.
#include "fuzz_support.h"

#include "core/net/path_params.h"
#include "core/net/url_encoding.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// Links in the forms the back ends use, each with one placeholder {{v}} for the value.
struct Dialect {
    const char *path;
    enum class Literal { soql, odataQuoted, odataKey, oracleQuery, serviceNowQuery, segment } literal;
};

const Dialect kDialects[] = {
    {"query?q=SELECT+Id+FROM+Account+WHERE+Name={{v}}", Dialect::Literal::soql},
    {"https://h/svc/Orders?Name='{{v}}'", Dialect::Literal::odataQuoted},
    {"https://h/svc/Orders(Id={{v}})", Dialect::Literal::odataKey},
    {"items?q=ItemNumber={{v}}", Dialect::Literal::oracleQuery},
    {"table/incident?sysparm_query=number={{v}}", Dialect::Literal::serviceNowQuery},
    {"lines/{{v}}/details", Dialect::Literal::segment},
};

// The characters that give an address its structure; a value's text never adds one.
const QString kStructure = QStringLiteral("/?&#=;,^()+ {}");

bool onlyEncoded(const QString &text)
{
    static const QRegularExpression encoded(QRegularExpression::anchoredPattern(QStringLiteral("([A-Za-z0-9._~-]|%[0-9A-F]{2})*")));
    return encoded.match(text).hasMatch();
}

QString decoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toLatin1());
}

std::optional<QString> filled(const QString &path, const QString &value, bool backEndQuery = true)
{
    Value record = {{"v", value.toStdString()}};
    try {
        return net::replacePathParamsWithValue(path, &record, backEndQuery);
    } catch (const net::UnsafeQueryValue &) {
        return std::nullopt;
    }
}

// The body of a literal closed by `quote`, where `escape` before a character keeps it in the
// body; absent when the text is not exactly one such literal.
std::optional<QString> literalBody(const QString &text, QChar quote, bool doubledQuotes)
{
    if (text.size() < 2 || text.front() != quote || text.back() != quote)
        return std::nullopt;
    QString body;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const QChar c = text.at(i);
        if (doubledQuotes) {
            if (c == quote) {
                if (i + 1 >= text.size() - 1 || text.at(i + 1) != quote)
                    return std::nullopt;  // a quote that ends the literal early
                ++i;
            }
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 >= text.size() - 1)
                return std::nullopt;
            body += text.at(++i);
            continue;
        } else if (c == quote) {
            return std::nullopt;
        }
        body += c;
    }
    return body;
}

void checkDialect(const Dialect &dialect, const QString &value)
{
    const QString path = QString::fromLatin1(dialect.path);
    const qsizetype at = path.indexOf(QStringLiteral("{{v}}"));
    const QString before = path.left(at);
    QString after = path.mid(at + 5);
    if (dialect.literal == Dialect::Literal::soql)
        after += QStringLiteral("+LIMIT 200");

    const std::optional<QString> result = filled(path, value);
    if (!result) {
        // Only the two query dialects without an escape refuse, and only for their special characters.
        const bool serviceNowSpecial = value.contains(QLatin1Char('^'));
        const bool oracleSpecial = std::any_of(value.cbegin(), value.cend(),
                                               [](QChar c) { return QStringLiteral(";,'\"\\").contains(c); });
        FUZZ_CHECK((dialect.literal == Dialect::Literal::serviceNowQuery && serviceNowSpecial)
                       || (dialect.literal == Dialect::Literal::oracleQuery && oracleSpecial),
                   path + QStringLiteral(" refused ") + value);
        return;
    }
    FUZZ_CHECK(result->startsWith(before) && result->endsWith(after) && result->size() >= before.size() + after.size(),
               *result);
    const QString written = result->mid(before.size(), result->size() - before.size() - after.size());
    switch (dialect.literal) {
    case Dialect::Literal::soql:
        FUZZ_CHECK(written.startsWith(QStringLiteral("%27")) && written.endsWith(QStringLiteral("%27")), written);
        FUZZ_CHECK(written.size() >= 6 && onlyEncoded(written.mid(3, written.size() - 6)), written);
        FUZZ_CHECK(literalBody(decoded(written), QLatin1Char('\''), false) == value, written);
        break;
    case Dialect::Literal::odataQuoted:
        FUZZ_CHECK(onlyEncoded(written), written);
        FUZZ_CHECK(literalBody(QLatin1Char('\'') + decoded(written) + QLatin1Char('\''), QLatin1Char('\''), true) == value,
                   written);
        break;
    case Dialect::Literal::odataKey:
        if (written.startsWith(QLatin1Char('\''))) {
            FUZZ_CHECK(written.endsWith(QLatin1Char('\'')) && onlyEncoded(written.mid(1, written.size() - 2)), written);
            FUZZ_CHECK(literalBody(decoded(written), QLatin1Char('\''), true) == value, written);
        } else {
            static const QRegularExpression bare(QRegularExpression::anchoredPattern(QStringLiteral(
                "-?[0-9]+(\\.[0-9]+)?|[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
            FUZZ_CHECK(bare.match(value).hasMatch() && written == value, written);
        }
        break;
    case Dialect::Literal::oracleQuery:
    case Dialect::Literal::serviceNowQuery:
    case Dialect::Literal::segment:
        FUZZ_CHECK(onlyEncoded(written) && decoded(written) == value, written);
        break;
    }
}

QMap<QChar, int> structureOf(const QString &address)
{
    QMap<QChar, int> counts;
    for (const QChar c : address) {
        if (kStructure.contains(c))
            ++counts[c];
    }
    return counts;
}

// Any link: filled with any value, it has the structure it has when filled with a plain word.
void checkAnyLink(const QString &path, const QString &value)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{([^{}]*)\\}\\}"));
    Value record = Value::object();
    Value plain = Value::object();
    for (auto it = placeholder.globalMatch(path); it.hasNext();) {
        const std::string name = it.next().captured(1).trimmed().toStdString();
        record[name] = value.toStdString();
        plain[name] = "x";
    }
    for (const bool backEndQuery : {true, false}) {
        std::optional<QString> withValue;
        try {
            withValue = net::replacePathParamsWithValue(path, &record, backEndQuery);
        } catch (const net::UnsafeQueryValue &) {
            continue;
        }
        const std::optional<QString> withWord = net::replacePathParamsWithValue(path, &plain, backEndQuery);
        FUZZ_CHECK(withValue.has_value() && withWord.has_value());
        FUZZ_CHECK(structureOf(*withValue) == structureOf(*withWord), path + QStringLiteral(" -> ") + *withValue);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::Input input(data, size);
    const std::uint8_t choice = input.byte();
    if (choice < 200) {
        const Dialect &dialect = kDialects[choice % std::size(kDialects)];
        checkDialect(dialect, input.text());
        return 0;
    }
    const QString path = input.text(512);
    checkAnyLink(path, input.text());
    return 0;
}
