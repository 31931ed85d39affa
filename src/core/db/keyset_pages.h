#pragma once

#include "core/foundation/value.h"

#include <optional>
#include <string>
#include <unordered_map>

// Where the pages of recent local searches ended. The next page of a search then starts right
// after the last row of the page before it (a seek in the search's order) instead of stepping
// over every row before it, so a deep page costs about what the first one does. A boundary holds
// only while the database is unchanged: a write anywhere moves rows between pages, and the page
// is then read by its offset again.
class KeysetPages
{
public:
    // The last row of a page in the search's order: its order column's value (null when the
    // search has no order of its own) and its integer row key.
    struct Boundary {
        Value orderValue;
        qint64 key = 0;
    };

    // The end of page `page` of the search, when it was seen since the database last changed
    // (`changes` counts every write the connection made).
    [[nodiscard]] std::optional<Boundary> endOf(const std::string &search, int page, qint64 changes) const;
    void remember(const std::string &search, int page, qint64 changes, Boundary boundary);
    void forget() { m_searches.clear(); }

private:
    struct Search {
        qint64 changes = 0;
        std::unordered_map<int, Boundary> ends;
    };
    std::unordered_map<std::string, Search> m_searches;
};
