#pragma once

#include "core/db/read_cancel.h"
#include "core/net/search_address.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class MenuPath;
class SearchResult;

// A read's hold (ReadCancel) that is cancelled when `owner` (the screen or form waiting for the
// read) is destroyed while this object lives; its end lets go of the owner, so that a form
// searching again and again gathers nothing on it. A null owner never cancels it.
class CancelWhenGone
{
public:
    explicit CancelWhenGone(QObject *owner, ReadCancel cancel = ReadCancel());
    ~CancelWhenGone();
    CancelWhenGone(const CancelWhenGone &) = delete;
    CancelWhenGone &operator=(const CancelWhenGone &) = delete;

    [[nodiscard]] const ReadCancel &cancel() const { return m_cancel; }

private:
    ReadCancel m_cancel;
    QMetaObject::Connection m_ownerGone;
};

// The owner of one result page. It answers a page from the process-wide result cache (keyed by the
// full address) or has the finder fetch it; paging answers a new service for the same request at
// another position and leaves this one as it was. Local pages are read from the local database and
// never cached.
class SearchResultService {
public:
    // The service of the page the request asks for (nothing is asked yet). The address is written
    // here once, so that later pages only move it: throws as net::searchBase when it cannot be.
    [[nodiscard]] static std::shared_ptr<SearchResultService> create(net::SearchRequest request);
    // A service whose page answers the request with a failure and its reason (a search that
    // cannot be sent as asked); nothing is ever fetched for it.
    [[nodiscard]] static std::shared_ptr<SearchResultService> refused(net::SearchRequest request, const QString &why);

    // The page: from the cache unless fetchFromServer is true (no request then), else fetched and,
    // when the back end gave it, stored under its fullSearchUrl; a local page is read. A page that
    // failed is answered with its message and not stored, so the next call asks the server again.
    // Without an instance of its own the service asks the later session of the menu path's
    // application. `cancel` stops the read of a large local table once nobody waits for the page.
    // Throws std::logic_error when the request has no entity definition (nothing is fetched then).
    QCoro::Task<std::shared_ptr<SearchResult>> getSearchResult(std::optional<bool> fetchFromServer = std::nullopt,
                                                               std::shared_ptr<MenuPath> menuPath = {},
                                                               std::optional<ReadCancel> cancel = std::nullopt);

    // The next page, or the previous one: the same request at another position, fetched (a back
    // end's first page has no previous one: this service is answered as it is, nothing is asked;
    // a local table's first page is read again). A back end's next page starts after the rows
    // really received; a local table's is the next page index.
    QCoro::Task<std::shared_ptr<SearchResultService>> turnPage(bool isPrevious, std::optional<ReadCancel> cancel = std::nullopt);

    // The page of a saved Oracle Cloud query at the given position: the entity's address on the
    // Oracle Cloud session with its element values as the q= filter, and the limit and offset as
    // parameters. Throws std::runtime_error without an Oracle Cloud session, without the definition's
    // module or path, and when the fetch gives no rows list.
    QCoro::Task<std::shared_ptr<SearchResultService>> startCloudSearchResults(int limit, int offset);

    std::shared_ptr<SearchResult> searchResult;
    std::shared_ptr<AppInstance> appInstance;

private:
    SearchResultService() = default;
    std::weak_ptr<SearchResultService> m_self;
};
