#pragma once

#include "core/db/database.h"
#include "core/foundation/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

// Keyset paging of local searches: the next page of a search starts right after the last row of
// the page before it (a seek in the search's order) instead of stepping over every row before it,
// so a deep page costs about what the first one does. The pages are in a total order: the search's
// order, then the table's integer row key in the same direction. A page's end holds only while
// the database is unchanged: a write anywhere moves rows between pages, and the page is then read
// by its offset again.
class KeysetPages
{
public:
    // The last row of a page in the search's order: its order column's value (null when the
    // search has no order of its own) and its integer row key.
    struct Boundary {
        Value orderValue;
        qint64 key = 0;
    };

    // The search a page belongs to: its quoted table, its conditions, its order and page size,
    // and the values bound so far. Pages of equal searches share their ends.
    [[nodiscard]] static std::string searchOf(const QString &quotedTable, const QStringList &conditions,
                                              const QStringList &order, int limit, const SqlParams &params);

    // Where page `page` of the search starts: after the end of the page before it, when that end
    // was seen since the database last changed (`changes` counts every write the connection made)
    // and can be sought. Nulls sort first when ascending: a page that starts among them is read by
    // its offset.
    [[nodiscard]] std::optional<Boundary> startOf(const std::string &search, int page, qint64 changes, bool ordered,
                                                  bool ascending) const;

    // The conditions of a page that starts after `after`.
    struct Seek {
        QStringList conditions;   // the search's own conditions and the start
        // Descending, nulls come last: after a row with a value, the rows with smaller values are
        // followed by the rows without one, read by a second query with these conditions when the
        // first leaves room. Empty when there is no such second read.
        QStringList nullTail;
    };
    // `quotedKey` and `quotedOrder` are the quoted key and order columns (no order: the key's order);
    // `bind` binds a value to the statement and answers its mark.
    [[nodiscard]] static Seek seekAfter(const Boundary &after, const QStringList &conditions, const QString &quotedKey,
                                        const std::optional<QString> &quotedOrder, bool ascending,
                                        const std::function<QString(const Value &)> &bind);

    // Keeps the last row of a full page as the end of page `page`. `keyColumn` and `orderColumn`
    // are spelled as the row's members; a row without an integer key (or without the order
    // column) is not kept.
    void rememberEnd(const std::string &search, int page, qint64 changes, const Value &lastRow, const QString &keyColumn,
                     const std::optional<QString> &orderColumn);

    void forget() { m_searches.clear(); }

private:
    [[nodiscard]] std::optional<Boundary> endOf(const std::string &search, int page, qint64 changes) const;
    void remember(const std::string &search, int page, qint64 changes, Boundary boundary);

    struct Search {
        qint64 changes = 0;
        std::unordered_map<int, Boundary> ends;
    };
    std::unordered_map<std::string, Search> m_searches;
};
