#include "core/connectors/server_paging.h"

#include "core/net/odata_reply.h"
#include "core/net/server_link.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ServerPaging {
namespace {

// One paging style: where a page keeps its rows, where the next page is, and how the merged
// answer stops saying that more follows.
struct Style {
    Value *(*rows)(Value &page);
    std::optional<QUrl> (*next)(const Value &page, const RestResponse &reply, const QUrl &current);
    void (*markWhole)(Value &merged, RestResponse &answer);
};

Value *arrayAt(Value &page, const char *key)
{
    if (!page.is_object())
        return nullptr;
    const auto found = page.find(key);
    return found != page.end() && found->is_array() ? &*found : nullptr;
}

bool isTrue(const Value &page, const char *key)
{
    const Value *found = value::find(page, key);
    return found && found->is_boolean() && found->get<bool>();
}

const Style odata{
    [](Value &page) { return const_cast<Value *>(ODataReply::rowsOf(page)); },
    [](const Value &page, const RestResponse &, const QUrl &current) { return ODataReply::nextLink(page, current); },
    [](Value &merged, RestResponse &) {
        merged.erase("@odata.nextLink");
        if (merged.contains("d") && merged["d"].is_object())
            merged["d"].erase("__next");
    },
};

const Style salesForce{
    [](Value &page) { return page.is_object() && page.contains("done") ? arrayAt(page, "records") : nullptr; },
    [](const Value &page, const RestResponse &, const QUrl &current) -> std::optional<QUrl> {
        const std::optional<QString> link = value::textAt(page, "nextRecordsUrl");
        if (isTrue(page, "done") || !link || link->trimmed().isEmpty())
            return std::nullopt;
        return current.resolved(QUrl(link->trimmed()));
    },
    [](Value &merged, RestResponse &) {
        merged["done"] = true;
        merged.erase("nextRecordsUrl");
    },
};

const Style linkHeader{
    [](Value &page) { return arrayAt(page, "result"); },
    [](const Value &, const RestResponse &reply, const QUrl &current) -> std::optional<QUrl> {
        static const QRegularExpression nextEntry(QStringLiteral(R"(<([^>]*)>[^,<]*;\s*rel\s*=\s*"?next"?)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = nextEntry.match(reply.headers.value(QStringLiteral("link")));
        if (!match.hasMatch() || match.captured(1).trimmed().isEmpty())
            return std::nullopt;
        return current.resolved(QUrl(match.captured(1).trimmed()));
    },
    [](Value &, RestResponse &answer) { answer.headers.remove(QStringLiteral("link")); },
};

// The query of `address` with its "offset" item set to `offset`, every other item kept byte for
// byte (a filter's encoding is the server's business, not ours to normalise).
QUrl withOffset(const QUrl &address, qint64 offset)
{
    QStringList items = address.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    const QString item = QStringLiteral("offset=") + QString::number(offset);
    bool replaced = false;
    for (QString &existing : items) {
        if (existing.startsWith(QLatin1String("offset="))) {
            existing = item;
            replaced = true;
        }
    }
    if (!replaced)
        items.append(item);
    QUrl next = address;
    next.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return next;
}

const Style offsetPages{
    [](Value &page) { return page.is_object() && page.contains("hasMore") ? arrayAt(page, "items") : nullptr; },
    [](const Value &page, const RestResponse &, const QUrl &current) -> std::optional<QUrl> {
        if (!isTrue(page, "hasMore"))
            return std::nullopt;
        const Value *offset = value::find(page, "offset");
        const qint64 from = offset && offset->is_number_integer() ? offset->get<qint64>() : 0;
        const qint64 read = static_cast<qint64>(page["items"].size());
        // A page that says "more" but brings nothing would be asked for again and again.
        if (read == 0)
            return std::nullopt;
        return withOffset(current, from + read);
    },
    [](Value &merged, RestResponse &) {
        merged["hasMore"] = false;
        merged["count"] = merged["items"].size();
    },
};

// The style of a first reply; null when it is no collection page of any.
const Style *styleOf(Value &page)
{
    for (const Style *style : {&salesForce, &odata, &offsetPages, &linkHeader})
        if (style->rows(page))
            return style;
    return nullptr;
}

QString mebibytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

QByteArray bytesOf(const RestResponse &reply) { return reply.bytes.isEmpty() ? reply.body.toUtf8() : reply.bytes; }

QString pagesText(int count) { return count == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(count); }

// The read of one page within what is left of the budget: a page that grows past its bytes, or
// holds more rows than are left, is cut off as it arrives, never read whole nor parsed. Answers
// nothing when it was cut off, and says by which.
struct PageRead {
    enum class Cut { none, bytes, records };
    std::optional<RestResponse> reply;
    Cut cut = Cut::none;
};

QCoro::Task<PageRead> readPage(std::shared_ptr<RestService> connector, RestAddress address, qint64 bytesLeft,
                               qint64 rowsLeft)
{
    PageRead read;
    try {
        // What is left of the read, within a page's time.
        const ReadBudget pageBudget{std::max<qint64>(bytesLeft, 0), ReadBudget::page().deadline,
                                    std::max<qint64>(rowsLeft, 0)};
        auto reading = connector->get(std::move(address), pageBudget);
        read.reply = co_await std::move(reading);
    } catch (const ReplyTooLargeError &) {
        read.cut = PageRead::Cut::bytes;
    } catch (const ReplyTooManyRecordsError &) {
        read.cut = PageRead::Cut::records;
    }
    co_return read;
}

// Why the server's link to the next page is not followed: it leads to another host, or on this
// host out of the service that was asked.
QString refusedLinkText(const QUrl &link, const QUrl &origin)
{
    if (!link.isValid() || link.isRelative() || link.host().isEmpty())
        return QStringLiteral("The server linked the next page to an address that is not one: %1")
            .arg(link.toString(QUrl::RemoveUserInfo));
    if (!ServerLink::sameOrigin(link, origin))
        return QStringLiteral("The server linked the next page to another host: %1").arg(link.host());
    return QStringLiteral("The server linked the next page to another service: %1 is not under %2")
        .arg(link.path(), ServerLink::serviceRootOf(origin).path());
}

} // namespace

QCoro::Task<std::optional<RestResponse>> getAllPages(std::shared_ptr<RestService> connector, RestAddress address,
                                                     std::optional<int> rowLimit, Budget budget)
{
    // The first page counts as every later one does: one past the budget is cut off as it
    // arrives and refused, nothing of it parsed.
    auto firstRead = readPage(connector, address, budget.maxBytes, budget.maxRecords);
    PageRead firstPage = co_await std::move(firstRead);
    if (firstPage.cut == PageRead::Cut::records)
        throw BudgetReached(QStringLiteral("The source holds more than the %1 records one read takes: its first page "
                                           "alone holds more")
                                .arg(budget.maxRecords));
    if (firstPage.cut == PageRead::Cut::bytes)
        throw BudgetReached(QStringLiteral("The source holds more than one read takes (%1 MiB): its first page alone is "
                                           "larger, and it was not read on")
                                .arg(mebibytes(budget.maxBytes)));
    std::optional<RestResponse> first = std::move(firstPage.reply);
    if (!first || !first->isSuccess())
        co_return first;
    std::optional<Value> merged = value::parse(first->body);
    const Style *style = merged ? styleOf(*merged) : nullptr;
    if (!style)
        co_return first;

    const qint64 firstRows = static_cast<qint64>(style->rows(*merged)->size());
    if (firstRows > budget.maxRecords)
        throw BudgetReached(QStringLiteral("The source holds more than the %1 records one read takes: its first page "
                                           "alone holds more")
                                .arg(budget.maxRecords));

    const QUrl origin = address.toUrl();
    QUrl current = origin;
    RestResponse lastReply = *first;
    Value page = *merged;
    QSet<QString> seen;
    int pages = 1; // read whole so far
    qint64 bytes = bytesOf(*first).size();
    const auto rowCount = [&merged, style] { return static_cast<qint64>(style->rows(*merged)->size()); };
    while (!rowLimit || rowCount() < *rowLimit) {
        const std::optional<QUrl> link = style->next(page, lastReply, current);
        if (!link)
            break;
        // The next page is read only where the rule lets a server's link go: on the instance's
        // origin (a gateway naming itself by another host is read from the address's host) and
        // under the service root of the first address.
        const std::optional<net::RequestAddress> nextAddress =
            link->isValid() && !link->isRelative()
                ? net::RequestAddress::ofServerLink(
                      link->toString(QUrl::FullyEncoded),
                      {QUrl(), ServerLink::serviceRootOf(origin), ServerLink::OtherHost::movedOntoInstance},
                      net::RequestAddress::Use::read)
                : std::nullopt;
        if (!nextAddress)
            throw ConnectorError(refusedLinkText(*link, origin));
        const QUrl next = nextAddress->url();
        const QString text = next.toString(QUrl::FullyEncoded);
        if (seen.contains(text) || pages + 1 > kMaxPages)
            throw ConnectorError(QStringLiteral("The server keeps linking more pages of %1").arg(origin.path()));
        seen.insert(text);
        auto nextRead = readPage(connector, *nextAddress, budget.maxBytes - bytes, budget.maxRecords - rowCount());
        PageRead nextPage = co_await std::move(nextRead);
        if (nextPage.cut == PageRead::Cut::records)
            throw BudgetReached(QStringLiteral("The source holds more than the %1 records one read takes: the read "
                                               "stopped after %2, the next one cut off as it arrived")
                                    .arg(budget.maxRecords)
                                    .arg(pagesText(pages)));
        if (nextPage.cut == PageRead::Cut::bytes)
            throw BudgetReached(QStringLiteral("The source holds more than one read takes (%1 MiB): the read stopped "
                                               "after %2, the next one cut off as it arrived")
                                    .arg(mebibytes(budget.maxBytes), pagesText(pages)));
        std::optional<RestResponse> &reply = nextPage.reply;
        if (!reply)
            throw ConnectorError(QStringLiteral("A later page of %1 could not be read").arg(origin.path()));
        ensureSuccess(*reply, next.host());
        const QByteArray pageBytes = bytesOf(*reply);
        bytes += pageBytes.size();
        ++pages;
        std::optional<Value> decoded = value::parse(reply->body);
        Value *more = decoded ? style->rows(*decoded) : nullptr;
        if (!more)
            throw HttpError(reply->statusCode, QStringLiteral("A later page holds no rows"), next.host());
        Value &rows = *style->rows(*merged);
        for (Value &row : *more)
            rows.push_back(std::move(row));
        if (rowCount() > budget.maxRecords)
            throw BudgetReached(QStringLiteral("The source holds more than the %1 records one read takes: the read "
                                               "stopped after %2")
                                    .arg(budget.maxRecords)
                                    .arg(pagesText(pages)));
        // A later page without a context of its own resolves its links as the first page did.
        if (!decoded->contains("@odata.context") && merged->contains("@odata.context"))
            (*decoded)["@odata.context"] = (*merged)["@odata.context"];
        page = std::move(*decoded);
        lastReply = std::move(*reply);
        current = next;
    }
    // Nothing followed: the first reply stands as the server wrote it (a page cut by the row limit
    // still says where it continues).
    if (pages == 1)
        co_return first;
    RestResponse answer = *first;
    style->markWhole(*merged, answer);
    answer.body = value::dump(*merged);
    co_return answer;
}

} // namespace ServerPaging
