#include "core/search/search_result.h"

#include <algorithm>

namespace {

QString textOrNullForPage(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("null"));
}

template <class N>
QString numberOrNullForPage(const std::optional<N> &number)
{
    return number ? QString::number(*number) : QStringLiteral("null");
}

} // namespace

SearchResult::SearchResult(int offset, std::optional<QString> searchUrl, std::optional<int> limit)
    : searchUrl(searchUrl), fullSearchUrl(std::move(searchUrl)), limit(limit), offset(offset)
{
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
    return QStringLiteral("SearchResult{ fullSearchUrl : ") + textOrNullForPage(fullSearchUrl) +
           QStringLiteral(", searchUrl: ") + textOrNullForPage(searchUrl) + QStringLiteral(", items: ") + rows +
           QStringLiteral(", count: ") + numberOrNullForPage(count) + QStringLiteral(", hasMore: ") +
           (hasMore ? (*hasMore ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null")) +
           QStringLiteral(", limit: ") + numberOrNullForPage(limit) + QStringLiteral(", offset: ") +
           QString::number(offset) + QStringLiteral(", links: ") + (links ? value::dump(*links) : QStringLiteral("null")) +
           QStringLiteral(", _entityLink: null}");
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
