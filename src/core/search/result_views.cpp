/*
 * Turns result rows into the titles, field texts and regrouped tiles that the list and tile views
 * show, and keeps the indices of the chosen rows. The row functions hold no state: they read Value
 * objects through one text conversion, which shows an unset value as empty, and build new values.
 * RowSelection is the only part with state; its indices belong to one page and offset, so
 * pageShown() has to hear of each page change and rowRemoved() of each removal.
 */
#include "core/search/result_views.h"

#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"

#include <QHash>

#include <algorithm>

namespace ResultViews {
namespace {

QString viewValueText(const Value &v)
{
    return v.is_null() ? QString() : value::toQString(v);
}

bool endsInId(const QString &name)
{
    return name.right(2).toLower() == QLatin1String("id");
}

} // namespace

FieldTexts fieldTexts(const Value &row)
{
    FieldTexts texts;
    if (!row.is_object())
        return texts;
    for (const auto &[key, v] : row.items()) {
        if (v.is_array())
            continue;
        texts.emplace_back(QString::fromStdString(key), viewValueText(v));
    }
    return texts;
}

QString listCardTitle(const Value &row)
{
    QString title;
    int parts = 0;
    if (!row.is_object())
        return title;
    for (const auto &[key, v] : row.items()) {
        if (parts >= 2)
            break;
        // Passed-over fields do not count as parts, so the title takes the first two fields that
        // qualify, wherever they stand in the row.
        if (v.is_array())
            continue;
        const QString name = QString::fromStdString(key);
        const QString text = viewValueText(v);
        if (name.size() < 3 || endsInId(name) || name.startsWith(QLatin1Char('@')) || v.is_null() || text.isEmpty() ||
            text.size() >= 40)
            continue;
        title += foundation::getCapitalWords(name).trimmed() + QStringLiteral(" : ") + text +
                 (parts == 0 ? QStringLiteral(" | ") : QStringLiteral("  "));
        ++parts;
    }
    return title;
}

// For example, the rows {id: 7, name: "COLOR", value: "Red"} and {id: 7, name: "SIZE", value: "L"}
// form one group with the values COLOR, Red, SIZE, L, and become one tile with 7 under the key
// name, Color = Red and Size = L.
std::vector<Value> regroupTiles(const std::vector<Value> &rows)
{
    // One pass: each row finds its group through a hash of the first values, and each group
    // counts its rows, so that many rows stay linear.
    struct Group {
        QString key;
        std::vector<Value> values;
        int rows = 0;
    };
    std::vector<Group> groups;
    QHash<QString, size_t> groupOfKey;
    std::optional<QString> firstName;
    for (const Value &row : rows) {
        if (!row.is_object() || row.empty())
            continue;
        const QString key = viewValueText(row.begin().value());
        if (!firstName)
            firstName = QString::fromStdString(row.begin().key());
        auto at = groupOfKey.constFind(key);
        if (at == groupOfKey.constEnd()) {
            // The hash keeps an index, not a pointer, because push_back may move the groups. The
            // size is read before the push, so it is the new group's index.
            at = groupOfKey.insert(key, groups.size());
            groups.push_back({key, {}, 0});
        }
        Group &group = groups[*at];
        ++group.rows;
        for (const auto &[name, v] : row.items()) {
            if (viewValueText(v) == key || name == "ROW_NUMBER")
                continue;
            group.values.push_back(v);
        }
    }
    // Rows that share no first value are ordinary rows, not one row per attribute: shown as they are.
    const bool attributeRows = std::any_of(groups.begin(), groups.end(), [](const Group &g) { return g.rows > 1; });
    if (groups.empty() || !attributeRows)
        return rows;
    std::vector<Value> tiles;
    const std::string keyName = toStd(StringExtension::snakeToPascalCase(firstName.value_or(QString())));
    for (const auto &[key, values, count] : groups) {
        Value tile = Value::object();
        tile[keyName] = toStd(key);
        // Values are taken two at a time; a last one without a partner is left out.
        for (size_t i = 0; i + 1 < values.size(); i += 2) {
            QString name = viewValueText(values[i]);
            if (!name.isEmpty())
                name = name.left(1).toUpper() + name.mid(1).toLower();
            tile[toStd(name)] = values[i + 1];
        }
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

TileContent tileContent(const Value &tile)
{
    TileContent content;
    bool found = false;
    if (!tile.is_object())
        return content;
    for (const auto &[key, v] : tile.items()) {
        if (v.is_array())
            continue;
        const QString name = QString::fromStdString(key);
        const QString text = viewValueText(v);
        // Until a title is found, a name of three or more characters either becomes the title or
        // is dropped. Shorter names, and whatever follows the title, become field rows.
        if (!found && name.size() >= 3) {
            if (!endsInId(name) && !v.is_null() && text.size() < 40) {
                content.title = foundation::getCapitalWords(name).trimmed() + QStringLiteral(" : ") + text;
                found = true;
            }
            continue;
        }
        content.fields.emplace_back(name, text);
    }
    return content;
}

void RowSelection::select(int index)
{
    if (!contains(index))
        m_rows.push_back(index);
}

void RowSelection::unselect(int index)
{
    std::erase(m_rows, index);
}

void RowSelection::rowRemoved(int index)
{
    // Erase before shifting: with 3 and 4 chosen, removing row 3 must leave 3 (the old 4), which a
    // later erase would drop.
    std::erase(m_rows, index);
    for (int &row : m_rows)
        if (row > index)
            --row;
}

void RowSelection::selectAll(int count)
{
    m_rows.clear();
    for (int i = 0; i < count; ++i)
        m_rows.push_back(i);
}

bool RowSelection::contains(int index) const
{
    return std::find(m_rows.begin(), m_rows.end(), index) != m_rows.end();
}

void RowSelection::pageShown(const void *page, int offset)
{
    // The page pointer is only compared, never dereferenced.
    if (page != m_page || offset != m_offset)
        m_rows.clear();
    m_page = page;
    m_offset = offset;
}

} // namespace ResultViews
