#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Label helpers. Generated field labels, menu-path labels and document titles are stored exactly as
// getCapitalWords writes them (trailing blank included), so its output is part of the stored data.
namespace foundation {

// One match of the camel-case word pattern "(?:[A-Z]+|^)[a-z]*" (ASCII letters only): a run of
// capitals followed by lower-case letters, or, at the start of the text only, a possibly empty run
// of lower-case letters. Every text yields at least one match (the one at its start).
struct CamelWord {
    qsizetype start = 0;
    qsizetype length = 0;
};
// The matches left to right, without overlap; after an empty match the search moves on one character.
[[nodiscard]] QList<CamelWord> camelCaseWords(const QString &text);

// The label of a column name, JSON key or entity path:
// "Item Number" stays, "ITEM_NUMBER" -> "Item Number", "item-nUMBER" -> "Item NUMBER",
// "a/b" -> "A B", "itemNumber" -> "Item Number " (camel case leaves a trailing blank).
[[nodiscard]] QString getCapitalWords(const QString &text);
[[nodiscard]] std::optional<QString> getCapitalWords(const std::optional<QString> &text);
// First character upper-cased, the rest unchanged ("hELLO" -> "HELLO").
[[nodiscard]] QString capitalize(const QString &text);
// The texts of the camel-case words, leading empty match included.
[[nodiscard]] QStringList getCapitalWordsList(const QString &text);
// "item-number" -> "itemNumber", "Item-number-x" -> "ItemNumberX"; a text without "-" is unchanged.
[[nodiscard]] QString dashToCamel(const QString &text);

} // namespace foundation
