#include "core/connectors/odata_paging.h"

#include "core/connectors/http_error.h"
#include "core/net/odata_reply.h"

#include <QSet>

namespace ODataPaging {

QCoro::Task<std::optional<RestResponse>> getAllPages(std::shared_ptr<RestService> connector, QString address,
                                                     std::optional<int> rowLimit)
{
    std::optional<RestResponse> first = co_await connector->get(RestAddress(address));
    if (!first || !first->isSuccess())
        co_return first;
    std::optional<Value> merged = value::parse(first->body);
    if (!merged || !ODataReply::rowsOf(*merged))
        co_return first;

    const QUrl origin = RestAddress(address).toUrl();
    QUrl current = origin;
    Value page = *merged;
    QSet<QString> seen;
    int pages = 1;
    const auto enough = [&merged, rowLimit] {
        return rowLimit && static_cast<qsizetype>(ODataReply::rowsOf(*merged)->size()) >= *rowLimit;
    };
    while (!enough()) {
        const std::optional<QUrl> link = ODataReply::nextLink(page, current);
        if (!link)
            break;
        const std::optional<QUrl> next = ODataReply::followable(*link, origin);
        if (!next)
            throw ConnectorError(QStringLiteral("The server linked the next page to another host: %1")
                                     .arg(link->host()));
        const QString text = next->toString(QUrl::FullyEncoded);
        if (seen.contains(text) || ++pages > kMaxPages)
            throw ConnectorError(QStringLiteral("The server keeps linking more pages of %1").arg(origin.path()));
        seen.insert(text);
        const std::optional<RestResponse> reply = co_await connector->get(RestAddress(*next));
        if (!reply)
            throw ConnectorError(QStringLiteral("A later page of %1 could not be read").arg(origin.path()));
        ensureSuccess(*reply, next->host());
        std::optional<Value> decoded = value::parse(reply->body);
        if (!decoded || !ODataReply::appendPage(*merged, *decoded))
            throw HttpError(reply->statusCode, QStringLiteral("A later page holds no rows"), next->host());
        // A later page without a context of its own resolves its links as the first page did.
        if (!decoded->contains("@odata.context") && merged->contains("@odata.context"))
            (*decoded)["@odata.context"] = (*merged)["@odata.context"];
        page = std::move(*decoded);
        current = *next;
    }
    RestResponse answer = *first;
    answer.body = value::dump(*merged);
    co_return answer;
}

} // namespace ODataPaging
