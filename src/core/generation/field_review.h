#pragma once

#include "core/generation/generation_tables.h"
#include "core/metadata/menu_form_field.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The lists of values a stored field may be bound to, searched the ways the review needs: by
// exact name (first row of the name) and by the end of a field's name.
class LovTable {
public:
    explicit LovTable(const std::vector<generation_tables::LovRow> &rows);

    [[nodiscard]] const generation_tables::LovRow *first(const QString &name) const;
    // The first row whose name ends the field's name, compared in lower case, else with case.
    [[nodiscard]] const generation_tables::LovRow *firstSuffixOf(const QString &fieldName) const;
    [[nodiscard]] bool contains(const QString &name) const { return m_first.contains(name); }

    // The business systems' table, with the columns of rows known only by name derived from it.
    [[nodiscard]] static const LovTable &business();
    // The local configuration tables' lists of values.
    [[nodiscard]] static const LovTable &local();

private:
    // Calls `test` with the indexes of the rows that may end `name` (those whose name ends in the
    // same character, and those with an empty name), in row order, until it answers true.
    template <typename Test>
    static void candidates(const QHash<QChar, std::vector<size_t>> &byLast, const std::vector<size_t> &empty,
                           const QString &name, Test test);

    const std::vector<generation_tables::LovRow> &m_rows;
    QHash<QString, int> m_first;
    std::vector<QString> m_lower;
    // Row indexes by the last character of the name, lower-cased and as written: a name can only
    // end with a row's name when their last characters agree, so a look-up tries a few rows.
    QHash<QChar, std::vector<size_t>> m_byLastLower;
    QHash<QChar, std::vector<size_t>> m_byLast;
    std::vector<size_t> m_emptyNames;
};

// Decides whether a stored field picks its value from another entity, and binds it to that list
// of values when so. Pure: the caller saves what it changed.
namespace FieldReview {

enum class Outcome {
    unchanged,
    linked,
    // A name of fewer than two characters has no tail to match: left as it is (and logged).
    skippedShortName,
};

// `keyFieldNames` are the entity's own keys on this path, never linked; `pathUrl` the address of
// the field's path (a list of the path's own entity is never bound). With `copyApplicationCode`
// (the local-schema generator) a linked field also takes the list's application code, when the
// list names one.
[[nodiscard]] Outcome reviewAndUpdateField(MenuFormField &field, const QStringList &keyFieldNames,
                                           const LovTable &table, const QString &pathUrl,
                                           bool copyApplicationCode = false);

// Sets the field's list-of-values members from the row (the row must have an entity path).
void link(MenuFormField &field, const generation_tables::LovRow &row);

} // namespace FieldReview
