#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The fixed word lists and tables the metadata generators work from. Each table is data kept in
// a file of its own (<name>_table.cpp); the logic that reads them lives beside it. Every answer is
// built once and kept for the run; the order of every list is part of its meaning (first match
// wins) unless its comment says otherwise.
namespace generation_tables {

using TextPairs = std::vector<std::pair<QString, QString>>;

// Field derivation.
// Column names of audit and document-status fields, compared without regard to case; two names
// stand twice, and a name met twice moves its field twice as far back.
[[nodiscard]] const QStringList &auditColumnNames();
// Organisation fields that are foreign keys wherever they appear.
[[nodiscard]] const QStringList &foreignKeyNames();
// Field group -> words; a field joins the first group one of whose words its lower-cased name
// contains.
[[nodiscard]] const std::vector<std::pair<QString, QStringList>> &fieldGroupWords();
// Field group -> the lower-case column names of the configuration tables it holds (local-schema
// generation only).
[[nodiscard]] const std::vector<std::pair<QString, QStringList>> &columnFieldGroups();

// Menu-path derivation.
// Table-name prefix -> module code, looked up as given, upper-cased, then lower-cased.
[[nodiscard]] const TextPairs &moduleShortCodes();
// Keyword -> module code, walked in order.
[[nodiscard]] const TextPairs &moduleKeywords();
// Whole labels replaced by their long form (exact case).
[[nodiscard]] const TextPairs &labelAbbreviations();

// Parent and child paths.
// A child text and, for the generated journal links, the table and key they name.
struct DefinedChild {
    QString text;             // the child address with its filter; empty for a journal pair
    QString journalTable;     // snake_case table of a journal pair
    QString journalKey;       // camelCase key placed in the filter of a journal pair
};
// Parent address -> the children that always hang under it, in order. A journal pair stands for
// two children (posted and draft journal lines of the parent's document).
[[nodiscard]] const std::vector<std::pair<QString, std::vector<DefinedChild>>> &definedChildren();
// Key-field names that never link two entities (exact names; membership only).
[[nodiscard]] const QStringList &nonLinkingKeyNames();

// Post-generation rules.
// View-object address -> the stems of the child codes that stay attached below it.
[[nodiscard]] const std::vector<std::pair<QString, QStringList>> &viewObjectChildStems();
// Child entities never detached from a view object.
[[nodiscard]] const QStringList &neverDetachedChildren();
// Addresses whose records are never posted from the app.
[[nodiscard]] const QStringList &pathsNotPosted();

// List-of-values linking.
// Path address -> the entity's own key fields, never linked to a list on that path (exact case).
[[nodiscard]] const std::vector<std::pair<QString, QStringList>> &pathKeyFields();

// One list of values a generated field may be bound to.
struct LovRow {
    QString formFieldName;
    QString dbFieldName;
    QString formFieldLabel;   // shown source fields, "|"-separated, optionally ending in a directive
    TextPairs fieldMappings;  // other form field -> source field of the chosen row
    QString entityPath;       // source path, optionally with a query after "?"
    QString applicationCode;  // empty when the row names none
};
// Lists of values of the business systems' entities, in order (a name may stand twice).
[[nodiscard]] const std::vector<LovRow> &businessLovRows();
// Lists of values of the local configuration tables, in order.
[[nodiscard]] const std::vector<LovRow> &localLovRows();

// A fixed select list given to one field of one path.
struct SelectEntry {
    QString pathUrl;
    QString fieldName;
    TextPairs values;         // stored value -> shown text
};
[[nodiscard]] const std::vector<SelectEntry> &businessSelectEntries();
// The local configuration tables' "icon" fields, each given every icon name of the app's icon set.
[[nodiscard]] const std::vector<SelectEntry> &localSelectEntries();

} // namespace generation_tables
