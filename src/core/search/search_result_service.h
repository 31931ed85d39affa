#pragma once

#include "core/db/read_cancel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class MenuPath;
class SearchResult;
class SearchResultRepository;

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
// full address) or has the finder of the entity's back-end kind fetch it; paging answers a new
// service for the new page and leaves this one as it was. Local pages are read from the local
// database and never cached.
class SearchResultService {
public:
    [[nodiscard]] static std::shared_ptr<SearchResultService> create(std::optional<QString> searchUrl,
                                                                     std::optional<int> limit, int offset,
                                                                     std::shared_ptr<AppInstance> appInstance = {});

    // The page: from the cache unless fetchFromServer is true (no request then), else fetched and,
    // when the back end gave it, stored under its fullSearchUrl. A page that failed is answered with
    // its message and not stored, so the next call asks the server again. Throws std::logic_error
    // when the page has no entity definition (nothing is fetched then).
    QCoro::Task<std::shared_ptr<SearchResult>> getSearchResult(std::optional<bool> fetchFromServer = std::nullopt,
                                                               std::shared_ptr<MenuPath> menuPath = {});

    // The next page, or the previous one (a first page has no previous one: this service is answered
    // as it is, nothing is fetched). Positions are row offsets written with the kind's own paging
    // parameter. Throws std::logic_error when the page has no fullSearchUrl.
    QCoro::Task<std::shared_ptr<SearchResultService>> startSearchResultsForCloud(bool isPrevious);

    // The page of a saved Oracle Cloud query at the given position: the entity's address on the
    // Oracle Cloud session with its element values as the q= filter, and the limit and offset as
    // parameters. Throws std::runtime_error without an Oracle Cloud session, without the definition's
    // module or path, and when the fetch gives no rows list.
    QCoro::Task<std::shared_ptr<SearchResultService>> startCloudSearchResults(int limit, int offset);

    // The local page at page index `offset` (below 0 counts as 0); this service, whose page now
    // holds it. `cancel` stops the read of a large table once nobody waits for the page.
    QCoro::Task<std::shared_ptr<SearchResultService>> getLocalSearchResult(std::shared_ptr<EntityDefinition> entityDefinition,
                                                                           int queryLimit, int offset = 0,
                                                                           std::optional<ReadCancel> cancel = std::nullopt);

    [[nodiscard]] QString toString() const;

    std::shared_ptr<SearchResult> searchResult;
    std::shared_ptr<SearchResultRepository> searchResultRepository;
    std::shared_ptr<AppInstance> appInstance;

private:
    SearchResultService() = default;
    std::weak_ptr<SearchResultService> m_self;
};
