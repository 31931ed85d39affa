#include "core/foundation/string_extension.h"

#include "core/foundation/capital_words.h"

#include <QStringList>

namespace StringExtension {

namespace {

QString joinedPieces(const QString &text, QChar separator, const QString &glue)
{
    QStringList pieces = text.split(separator);
    for (QString &piece : pieces)
        piece = capitalizeFirstLetter(piece.toLower());
    return pieces.join(glue);
}

} // namespace

bool isNotNull(const QString &text)
{
    // A case-insensitive match folds unit by unit, so only a text of four units can match "null";
    // the length is asked first, since most texts asked about are longer or shorter.
    return !text.isEmpty() && text != QLatin1String("{}")
        && (text.size() != 4 || text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0);
}

QString removeAllSpaces(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // U+FEFF is white space for regular expressions but not a Unicode separator.
        if (!c.isSpace() && c != QChar(0xFEFF))
            result.append(c);
    }
    return result;
}

QString prepareForInsertByRemovingCharacters(const QString &text)
{
    if (!isNotNull(text))
        return {};
    QString result = text;
    result.remove(QLatin1Char('\\'));
    result.replace(QLatin1String("'"), QLatin1String("''"));
    result.replace(QLatin1String("\"["), QLatin1String("["));
    result.replace(QLatin1String("]\""), QLatin1String("]"));
    result.remove(QLatin1Char('('));
    result.remove(QLatin1Char(')'));
    return result;
}

std::optional<QString> replaceAllMathOperators(const QString &text)
{
    if (!isNotNull(text))
        return std::nullopt;
    QString result = text;
    for (const char op : {'*', '+', '-', '/'})
        result.remove(QLatin1Char(op));
    return result;
}

QString concat(const QString &text, const QString &other) { return text + other; }

QString capitalizeFirstLetter(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString snakeToPascalCase(const QString &text)
{
    // Every field of a generated entity passes here: ASCII names (nearly all) are done in one
    // pass, each piece's first letter raised and the rest lowered; other texts go through the
    // general piece by piece rule, whose case mappings may change a text's length.
    QString out;
    out.reserve(text.size());
    bool first = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return joinedPieces(text, QLatin1Char('_'), QString());
        if (c == QLatin1Char('_')) {
            first = true;
            continue;
        }
        out.append(asciiWordLetter(c, first));
        first = false;
    }
    return out;
}

std::optional<QString> snakeToCamelCase(const QString &text)
{
    if (!isNotNull(text))
        return std::nullopt;
    QString pascal = snakeToPascalCase(text);
    if (pascal.isEmpty())
        return QString();
    if (const QChar c = pascal.at(0); c.unicode() < 0x80) {
        if (isAsciiUpper(c))
            pascal[0] = QChar(c.unicode() + 0x20);
        return pascal;
    }
    return pascal.left(1).toLower() + pascal.mid(1);
}

QString snakeToCapitalize(const QString &text)
{
    if (!text.contains(QLatin1Char('_')))
        return capitalizeFirstLetter(text.toLower());
    return joinedPieces(text, QLatin1Char('_'), QStringLiteral(" "));
}

QString camelToSnake(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && isAsciiUpper(text.at(i)) && isAsciiLower(text.at(i - 1)))
            result.append(QLatin1Char('_'));
        result.append(text.at(i));
    }
    return result.toLower();
}

QString camelToCapitalize(const QString &text)
{
    QStringList words;
    for (const auto &word : foundation::camelCaseWords(text))
        words.append(capitalizeFirstLetter(text.mid(word.start, word.length)));
    return words.join(QLatin1Char(' '));
}

} // namespace StringExtension
