#include "core/foundation/capital_words.h"

#include "core/foundation/string_extension.h"

namespace foundation {

namespace {

using StringExtension::isAsciiLower;
using StringExtension::isAsciiUpper;

qsizetype skipWhile(const QString &text, qsizetype pos, bool (*accept)(QChar))
{
    while (pos < text.size() && accept(text.at(pos)))
        ++pos;
    return pos;
}

QString capitalizedPieces(const QString &text, QChar separator, bool lowerFirst)
{
    QStringList pieces = text.split(separator);
    for (QString &piece : pieces)
        piece = capitalize(lowerFirst ? piece.toLower() : piece);
    return pieces.join(QLatin1Char(' '));
}

} // namespace

QList<CamelWord> camelCaseWords(const QString &text)
{
    // Hand-written equivalent of the pattern "(?:[A-Z]+|^)[a-z]*": labels are computed for every
    // field of every generated entity, and this avoids a regular-expression engine per call.
    QList<CamelWord> words;
    qsizetype pos = 0;
    while (pos <= text.size()) {
        qsizetype start = pos;
        qsizetype end = -1;
        if (pos < text.size() && isAsciiUpper(text.at(pos))) {
            end = skipWhile(text, skipWhile(text, pos, isAsciiUpper), isAsciiLower);
        } else if (pos == 0) {
            end = skipWhile(text, pos, isAsciiLower);
        } else {
            // Only a capital can start a word after the first position: jump to the next one.
            while (pos < text.size() && !isAsciiUpper(text.at(pos)))
                ++pos;
            if (pos == text.size())
                break;
            continue;
        }
        words.append({start, end - start});
        pos = end > start ? end : end + 1;
    }
    return words;
}

QString getCapitalWords(const QString &text)
{
    if (text.contains(QLatin1Char(' ')))
        return text;
    const bool hasSlash = text.contains(QLatin1Char('/'));
    const bool hasUnderscore = text.contains(QLatin1Char('_'));
    if (!hasSlash && !hasUnderscore && !text.contains(QLatin1Char('-'))) {
        QString result;
        qsizetype lastEnd = 0;
        result.reserve(text.size() + 8);
        for (const auto &word : camelCaseWords(text)) {
            // A word holds ASCII letters only: its first is raised and the rest lowered in place
            // (what capitalizeFirstLetter does), without a text per word.
            for (qsizetype i = word.start; i < word.start + word.length; ++i)
                result += StringExtension::asciiWordLetter(text.at(i), i == word.start);
            result += QLatin1Char(' ');
            lastEnd = word.start + word.length;
        }
        if (lastEnd > 0)
            result += text.mid(lastEnd);
        return result;
    }
    if (hasSlash)
        return capitalizedPieces(text, QLatin1Char('/'), false);
    if (hasUnderscore)
        return capitalizedPieces(text, QLatin1Char('_'), true);
    return capitalizedPieces(text, QLatin1Char('-'), false);
}

std::optional<QString> getCapitalWords(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return getCapitalWords(*text);
}

QString capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QStringList getCapitalWordsList(const QString &text)
{
    QStringList words;
    for (const auto &word : camelCaseWords(text))
        words.append(text.mid(word.start, word.length));
    return words;
}

QString dashToCamel(const QString &text)
{
    if (!text.contains(QLatin1Char('-')))
        return text;
    const QStringList pieces = text.split(QLatin1Char('-'));
    QString result = pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        result += capitalize(pieces.at(i));
    return result;
}

} // namespace foundation
