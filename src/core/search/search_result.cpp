/*
 * Places a result page at the position its request asks for, and takes single rows off it later
 * while keeping the total count in step.
 */
#include "core/search/search_result.h"

#include "core/metadata/entity_definition.h"

#include <algorithm>

SearchResult::SearchResult(net::SearchRequest asked, QString address)
    : request(std::move(asked)), fullSearchUrl(std::move(address)), limit(request.pageSize)
{
    const bool local = request.definition && request.definition->entityType == EntityType::local;
    // Stands until a reply states its own offset: local page 2 gives 2, back-end row 50 gives 50,
    // and a negative position becomes 0.
    offset = std::max(local ? request.page : request.firstRow, 0);
}

std::optional<size_t> SearchResult::removeRow(const Value &row)
{
    if (!items)
        return std::nullopt;
    const auto found = std::find(items->begin(), items->end(), row);
    if (found == items->end())
        return std::nullopt;
    const auto index = static_cast<size_t>(found - items->begin());
    removeRowAt(index);
    return index;
}

bool SearchResult::removeRowAt(size_t index)
{
    if (!items || index >= items->size())
        return false;
    items->erase(items->begin() + static_cast<std::ptrdiff_t>(index));
    if (count && *count > 0)
        --*count;
    return true;
}
