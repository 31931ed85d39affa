#pragma once

#include <QString>

#include <optional>

// Pure text helpers shared by every record, label and query builder. None of them changes its
// argument. "First character" means the first UTF-16 code unit; case mapping is Qt's full Unicode
// mapping.
namespace StringExtension {

[[nodiscard]] inline bool isAsciiLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }
[[nodiscard]] inline bool isAsciiUpper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
// A letter of an ASCII word as capitalizeFirstLetter writes it: the first raised, the rest lowered.
[[nodiscard]] inline QChar asciiWordLetter(QChar c, bool firstOfWord)
{
    if (firstOfWord && isAsciiLower(c))
        return QChar(c.unicode() - 0x20);
    if (!firstOfWord && isAsciiUpper(c))
        return QChar(c.unicode() + 0x20);
    return c;
}

// True unless the text is empty, "{}" or "null" in any letter case. Blanks and "0" are values.
[[nodiscard]] bool isNotNull(const QString &text);
// Removes every white-space character (Unicode spaces, tabs, line ends, the byte-order mark).
[[nodiscard]] QString removeAllSpaces(const QString &text);
// Clean-up of a value before it is placed between single quotes in an SQL tuple: backslashes and
// parentheses dropped, single quotes doubled, the double quotes that wrap a JSON list dropped.
// Empty for a text that fails isNotNull.
[[nodiscard]] QString prepareForInsertByRemovingCharacters(const QString &text);
// Drops "*", "+", "-" and "/"; absent for a text that fails isNotNull.
[[nodiscard]] std::optional<QString> replaceAllMathOperators(const QString &text);
[[nodiscard]] QString concat(const QString &text, const QString &other);

// First character upper-cased, the rest lower-cased ("hELLO" -> "Hello").
[[nodiscard]] QString capitalizeFirstLetter(const QString &text);
// "ITEM_NUMBER" -> "ItemNumber"; empty pieces are kept and vanish ("a__b" -> "AB").
[[nodiscard]] QString snakeToPascalCase(const QString &text);
// "ITEM_NUMBER" -> "itemNumber"; absent for a text that fails isNotNull.
[[nodiscard]] std::optional<QString> snakeToCamelCase(const QString &text);
// "ITEM_NUMBER" -> "Item Number".
[[nodiscard]] QString snakeToCapitalize(const QString &text);
// "itemNumber" -> "item_number": "_" only where an ASCII capital follows an ASCII lower-case letter.
[[nodiscard]] QString camelToSnake(const QString &text);
// "itemNumber" -> "Item Number"; characters outside the camel-case words are dropped.
[[nodiscard]] QString camelToCapitalize(const QString &text);

} // namespace StringExtension
