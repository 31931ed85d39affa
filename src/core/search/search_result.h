#pragma once

#include "core/db/search_criteria.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class EntityDefinition;

// One page of search results: the address it was asked for and fetched from, its rows and what
// the back end said about them. Pages of back-end searches are positioned by a row offset, pages of
// local tables by a page index (0 = first page).
//
// A page is shared: the result cache keeps the very object a screen shows, so what a finder writes
// into it (rows, offset, message) is what a later cache read answers.
class SearchResult {
public:
    SearchResult(int offset, std::optional<QString> searchUrl, std::optional<int> limit = std::nullopt);

    // "SearchResult{ fullSearchUrl : ..., searchUrl: ..., items: ..., count: ..., hasMore: ...,
    // limit: ..., offset: ..., links: ..., _entityLink: ...}"; absent values print as "null".
    [[nodiscard]] QString toString() const;
    // True when the page holds at least one row.
    [[nodiscard]] bool hasRows() const { return items && !items->empty(); }
    // Takes a deleted record's row off the page (the first row equal to it) and out of the count;
    // answers where it stood, none when the page does not hold it. The cache holds this very
    // page, so the row does not come back with it.
    std::optional<size_t> removeRow(const Value &row);
    // Takes the row at that index off the page and out of the count; false for no such row.
    bool removeRowAt(size_t index);

    std::optional<QString> searchUrl;     // the address as the search was started
    std::optional<QString> fullSearchUrl; // the address fetched; the cache key
    std::optional<std::vector<Value>> items;
    std::optional<qint64> count;
    std::optional<bool> hasMore;
    std::optional<int> limit;
    int offset = 0;
    std::optional<Value> links;
    // The server's text of a refused request, or what went wrong when the fetch failed.
    std::optional<QString> message;
    // The last fetch did not get a page from the back end (no session, a connection error, a
    // refused or failed status, a reply that is no data). Such a page is shown with its message
    // and never kept in the result cache.
    bool fetchFailed = false;
    std::shared_ptr<EntityDefinition> entityDefinition;
    Value orderBy = Value::object(); // {"asc": field} and/or {"desc": field}
    std::optional<std::vector<SearchCriteria>> searchCriteriaList;
    SearchResultDisplayType searchResultDisplayType = SearchResultDisplayType::LIST;
};
