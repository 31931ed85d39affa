#include "core/search/search_result.h"

#include "core/metadata/entity_definition.h"

#include <algorithm>

namespace {

template <class N>
QString numberOrNullForPage(const std::optional<N> &number)
{
    return number ? QString::number(*number) : QStringLiteral("null");
}

} // namespace

SearchResult::SearchResult(net::SearchRequest asked, QString address)
    : request(std::move(asked)), fullSearchUrl(std::move(address)), limit(request.pageSize)
{
    const bool local = request.definition && request.definition->entityType == EntityType::local;
    offset = std::max(local ? request.page : request.firstRow, 0);
}

QString SearchResult::toString() const
{
    QString rows = QStringLiteral("null");
    if (items) {
        Value list = Value::array();
        for (const Value &row : *items)
            list.push_back(row);
        rows = value::dump(list);
    }
    return QStringLiteral("SearchResult{ fullSearchUrl : ") + fullSearchUrl + QStringLiteral(", items: ") + rows +
           QStringLiteral(", count: ") + numberOrNullForPage(count) + QStringLiteral(", hasMore: ") +
           (hasMore ? (*hasMore ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null")) +
           QStringLiteral(", limit: ") + numberOrNullForPage(limit) + QStringLiteral(", offset: ") +
           QString::number(offset) + QStringLiteral(", links: ") + (links ? value::dump(*links) : QStringLiteral("null")) +
           QLatin1Char('}');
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
