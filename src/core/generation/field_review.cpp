/*
 * Finds the list of values that a stored field should pick from and writes it into the field. The
 * business rows are built once, from a list of names and a set of fuller rows laid over them, and
 * LovTable indexes a row list by exact name and by last character. reviewAndUpdateField first
 * rules out keys and very short names, then tries exact names in two rounds and name endings last,
 * and hands the chosen row to link. Across these searches the row standing earlier in the table
 * wins, so row order is part of the result.
 */
#include "core/generation/field_review.h"

#include "core/foundation/string_extension.h"
#include "core/generation/business_lov_table.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcFieldReview, "pontum.generation.review")

namespace {

using generation_tables::LovRow;

// Accepts null, so the result of a look-up can be passed in directly. A row without an entity path
// exists but cannot be linked.
bool usable(const LovRow *row) { return row && StringExtension::isNotNull(row->entityPath); }

QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// "Item?active=1" gives "Item"; a path without a query comes back whole.
QString beforeQuery(const QString &path)
{
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    return q < 0 ? path : path.left(q);
}

// A row known only by the field it serves: the stored value is the field's own (less a "vv"
// prefix), shown by itself, from the entity the name points at (less its Id, Code, Name or
// Number ending).
LovRow derivedRow(const QString &name)
{
    // "vvItemNumber" gives the base "itemNumber", then the entity "item", stored as the path
    // "Item". The bare name "vv" is kept as it is.
    QString base = name.startsWith(QLatin1String("vv")) && name.size() > 2 ? lowerFirst(name.mid(2)) : name;
    QString entity = base;
    for (const char *ending : {"Id", "Code", "Name", "Number"}) {
        const QLatin1String e(ending);
        // The size test keeps an ending from using up the whole name, and the break removes one
        // ending at most: "itemNameId" becomes "itemName".
        if (entity.size() > e.size() && entity.endsWith(e)) {
            entity.chop(e.size());
            break;
        }
    }
    return {name, base, base, {}, upperFirst(entity), {}};
}

std::vector<LovRow> buildBusinessRows()
{
    std::vector<LovRow> rows;
    const QStringList &names = generation_tables::businessLovNames();
    rows.reserve(static_cast<size_t>(names.size()));
    for (const QString &name : names)
        rows.push_back(derivedRow(name));
    // Places count from 1, so place 1 replaces rows[0]. The known row replaces the derived one
    // entirely, its form field name included, and a place outside the list is ignored.
    for (const auto &[place, row] : generation_tables::businessLovKnownRows()) {
        if (place >= 1 && place <= static_cast<int>(rows.size()))
            rows[static_cast<size_t>(place - 1)] = row;
    }
    return rows;
}

} // namespace

namespace generation_tables {

const std::vector<LovRow> &businessLovRows()
{
    static const std::vector<LovRow> rows = buildBusinessRows();
    return rows;
}

} // namespace generation_tables

// Keeps a reference to `rows`, not a copy: the vector must outlive the table and must not change,
// as the indexes and the returned pointers refer into it.
LovTable::LovTable(const std::vector<LovRow> &rows)
    : m_rows(rows)
{
    m_lower.reserve(rows.size());
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        // QHash::insert replaces an existing value, so without this test the last row of a
        // repeated name would win instead of the first.
        if (!m_first.contains(rows[static_cast<size_t>(i)].formFieldName))
            m_first.insert(rows[static_cast<size_t>(i)].formFieldName, i);
        m_lower.push_back(rows[static_cast<size_t>(i)].formFieldName.toLower());
        const QString &name = rows[static_cast<size_t>(i)].formFieldName;
        // An empty name has no last character to file it under, yet every name ends with it, so
        // these rows are kept apart and offered for each look-up.
        if (name.isEmpty()) {
            m_emptyNames.push_back(static_cast<size_t>(i));
        } else {
            m_byLastLower[m_lower.back().back()].push_back(static_cast<size_t>(i));
            m_byLast[name.back()].push_back(static_cast<size_t>(i));
        }
    }
}

// Merges two ascending index lists so that `test` sees the rows in table order: {2, 7} and {4} are
// offered as 2, 4, 7. The constructor fills both lists in rising order, which the merge depends
// on.
template <typename Test>
void LovTable::candidates(const QHash<QChar, std::vector<size_t>> &byLast, const std::vector<size_t> &empty,
                          const QString &name, Test test)
{
    static const std::vector<size_t> none;
    // back() must not be called on an empty string; for an empty name only the empty-named rows
    // are offered.
    const auto found = name.isEmpty() ? byLast.constEnd() : byLast.constFind(name.back());
    const std::vector<size_t> &same = found == byLast.constEnd() ? none : *found;
    auto a = same.cbegin();
    auto b = empty.cbegin();
    while (a != same.cend() || b != empty.cend()) {
        const bool fromSame = b == empty.cend() || (a != same.cend() && *a < *b);
        const size_t index = fromSame ? *a++ : *b++;
        if (test(index))
            return;
    }
}

// Null when no row has the name. The pointer leads into the row vector, so two results can be
// compared to see which row comes first.
const LovRow *LovTable::first(const QString &name) const
{
    const auto it = m_first.constFind(name);
    return it == m_first.constEnd() ? nullptr : &m_rows[static_cast<size_t>(*it)];
}

// A non-null result always has an entity path. Say row 3 is "itemId" without a path and row 8 is
// "ItemId" with one: for "shipItemId" the lower-case pass stops at row 3 and fails, then the pass
// with case skips row 3 and returns row 8.
const LovRow *LovTable::firstSuffixOf(const QString &fieldName) const
{
    const QString lower = fieldName.toLower();
    const LovRow *found = nullptr;
    bool decided = false;
    candidates(m_byLastLower, m_emptyNames, lower, [&](size_t i) {
        if (!lower.endsWith(m_lower[i]))
            return false;
        // The first lower-case match decides; when it is not usable, the names as written do.
        decided = usable(&m_rows[i]);
        found = decided ? &m_rows[i] : nullptr;
        return true;
    });
    if (decided)
        return found;
    found = nullptr;
    candidates(m_byLast, m_emptyNames, fieldName, [&](size_t i) {
        // Here too the first match ends the search; when it has no entity path the answer is null
        // and later rows are not tried.
        if (!fieldName.endsWith(m_rows[i].formFieldName))
            return false;
        found = usable(&m_rows[i]) ? &m_rows[i] : nullptr;
        return true;
    });
    return found;
}

const LovTable &LovTable::business()
{
    // The table refers to rows held by another function's static, which live as long as the
    // program needs them.
    static const LovTable table(generation_tables::businessLovRows());
    return table;
}

const LovTable &LovTable::local()
{
    static const LovTable table(generation_tables::localLovRows());
    return table;
}

namespace FieldReview {

// lovHrefPath keeps the query while selectPathCode loses it. The mappings are always replaced,
// with an empty object when the row has none, so nothing from an earlier link remains.
void link(MenuFormField &field, const LovRow &row)
{
    field.lovHrefPath = row.entityPath;
    field.selectPathCode = beforeQuery(row.entityPath);
    field.inputType = InputType::defferedSelect;
    field.selectPathCodeFieldName = row.dbFieldName;
    field.selectPathCodeFieldLabel = row.formFieldLabel;
    auto mappings = std::make_shared<Value>(Value::object());
    for (const auto &[formField, sourceField] : row.fieldMappings)
        (*mappings)[formField.toStdString()] = sourceField.toStdString();
    field.selectOtherFieldMappings = mappings;
    field.isReadonly = false;
    field.isPostedOnPatch = true;
}

// The steps run from strict to loose and the first that finds a name decides. A row found by exact
// name but without an entity path ends the review as unchanged, without trying the looser steps.
Outcome reviewAndUpdateField(MenuFormField &field, const QStringList &keyFieldNames, const LovTable &table,
                             const QString &pathUrl, bool copyApplicationCode)
{
    const auto bindTo = [&](const LovRow &row) {
        link(field, row);
        if (copyApplicationCode && StringExtension::isNotNull(row.applicationCode))
            field.applicationCode = row.applicationCode;
        return Outcome::linked;
    };
    if (field.isPrimaryKey.value_or(false))
        return Outcome::unchanged;
    const QString name = field.name.value_or(QString());
    if (name.size() < 2) {
        qCInfo(lcFieldReview) << "field" << name << "of" << pathUrl << "has too short a name for a list of values; left as it is";
        return Outcome::skippedShortName;
    }
    // For "vvItemId" the tail is "ItemId" and the alternative "itemId". A name without the prefix
    // gets a capital first letter as its alternative, so "itemId" gives "ItemId". The size check
    // above guarantees the two characters that are cut off.
    const QString tail = name.mid(2);
    const QString alternative = name.startsWith(QLatin1String("vv")) ? lowerFirst(tail) : upperFirst(name);
    if (keyFieldNames.contains(name) || keyFieldNames.contains(alternative) || keyFieldNames.contains(tail))
        return Outcome::unchanged;

    if (table.contains(alternative) || table.contains(tail)) {
        // The first row in table order that serves either name.
        const LovRow *a = table.first(alternative);
        const LovRow *t = table.first(tail);
        // Both pointers lead into the same vector, so the smaller one is the earlier row.
        const LovRow *row = !a ? t : !t ? a : (a < t ? a : t);
        if (!usable(row))
            return Outcome::unchanged;
        const QString selectPath = beforeQuery(row->entityPath);
        // Refuses the path's own entity, also under its name with "V" or "Ev" added: on the path
        // "Item" the lists "Item", "ItemV" and "ItemEv" are not bound.
        if (selectPath == pathUrl || selectPath == pathUrl + QLatin1Char('V') || selectPath == pathUrl + QStringLiteral("Ev"))
            return Outcome::unchanged;
        return bindTo(*row);
    }
    // Second round: the name as it stands, or a row listed under the same name with "vv" in front.
    // Again the earlier row wins.
    const QString vvName = QStringLiteral("vv") + name;
    if (table.contains(name) || table.contains(vvName)) {
        const LovRow *a = table.first(name);
        const LovRow *v = table.first(vvName);
        const LovRow *row = !a ? v : !v ? a : (a < v ? a : v);
        if (!usable(row))
            return Outcome::unchanged;
        return bindTo(*row);
    }
    // No usable() test is needed, since firstSuffixOf returns only rows with an entity path.
    if (const LovRow *row = table.firstSuffixOf(name)) {
        return bindTo(*row);
    }
    return Outcome::unchanged;
}

} // namespace FieldReview
