#pragma once

#include "core/foundation/value.h"
#include "core/net/search_address.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One page of search results: the request it answers (a copy nobody changes) and the address it
// was fetched from, then its rows and what the back end said about them. Pages of back-end searches
// are positioned by a row offset, pages of local tables by a page index (0 = first page).
//
// A page is shared: the result cache keeps the very object a screen shows, so a row taken off it
// (a deleted record) stays off when a later cache read answers it.
class SearchResult {
public:
    explicit SearchResult(net::SearchRequest request = {}, QString address = {});

    // True when the page holds at least one row.
    [[nodiscard]] bool hasRows() const { return items && !items->empty(); }
    // The entity searched (the request's).
    [[nodiscard]] const std::shared_ptr<EntityDefinition> &definition() const { return request.definition; }
    // Takes a deleted record's row off the page (the first row equal to it) and out of the count;
    // answers where it stood, none when the page does not hold it. The cache holds this very
    // page, so the row does not come back with it.
    std::optional<size_t> removeRow(const Value &row);
    // Takes the row at that index off the page and out of the count; false for no such row.
    bool removeRowAt(size_t index);

    // The question.
    const net::SearchRequest request;
    const QString fullSearchUrl; // the address fetched (empty for a local table); the cache key

    // The answer.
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
};
