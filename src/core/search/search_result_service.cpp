/*
 * Serves result pages from the process-wide cache or through the repository, and moves between
 * them. create settles the address and an empty page; getSearchResult swaps that page for the
 * cached or fetched one. turnPage and startCloudSearchResults build a second service with create
 * and await its page, so this one keeps its own. The coroutines lock m_self first, which keeps the
 * service alive while they are suspended.
 */
#include "core/search/search_result_service.h"

#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/net/search_address.h"
#include "core/net/search_paging.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "core/session/session_state.h"

#include <stdexcept>

std::shared_ptr<SearchResultService> SearchResultService::create(net::SearchRequest request)
{
    const bool local = request.definition && request.definition->entityType == EntityType::local;
    // An address already on the request is kept, so a turned page reuses the one written for the
    // first page.
    if (!local && !request.address)
        request.address = net::searchAddress(request);
    std::shared_ptr<SearchResultService> service(new SearchResultService());
    // A weak pointer, since a shared one would make the service own itself and never be freed.
    service->m_self = service;
    service->appInstance = request.instance;
    // Must be written before the next line moves the request away.
    const QString address = local ? QString() : net::pageAddress(request);
    service->searchResult = std::make_shared<SearchResult>(std::move(request), address);
    return service;
}

std::shared_ptr<SearchResultService> SearchResultService::refused(net::SearchRequest request, const QString &why)
{
    std::shared_ptr<SearchResultService> service(new SearchResultService());
    service->m_self = service;
    service->appInstance = request.instance;
    service->searchResult = std::make_shared<SearchResult>(std::move(request));
    service->searchResult->fetchFailed = true;
    service->searchResult->message = why;
    return service;
}

QCoro::Task<std::shared_ptr<SearchResult>> SearchResultService::getSearchResult(std::optional<bool> fetchFromServer,
                                                                                std::shared_ptr<MenuPath> menuPath,
                                                                                std::optional<ReadCancel> cancel)
{
    const std::shared_ptr<SearchResultService> self = m_self.lock();
    const std::shared_ptr<EntityDefinition> definition = searchResult ? searchResult->definition() : nullptr;
    if (!definition)
        throw std::logic_error("a search page needs the definition of its entity");
    if (!appInstance && menuPath) {
        for (const auto &instance : SessionState::instance().activeSessions) {
            // The loop does not stop at a match: with two sessions of the application the later
            // one wins, and it stays this service's instance for further calls.
            if (instance && instance->applicationCode == menuPath->applicationCode)
                appInstance = instance;
        }
    }
    const bool local = definition->entityType == EntityType::local;
    const QString key = searchResult->fullSearchUrl;
    auto &cache = CacheState::instance().searchResultMap;
    if (!local && !fetchFromServer.value_or(false)) {
        if (const auto cached = cache.constFind(key); cached != cache.constEnd() && *cached) {
            searchResult = *cached;
            const std::shared_ptr<SearchResult> page = searchResult;
            co_return page;
        }
    }
    // The request is copied, so the current page stays complete and in place while its successor
    // is fetched.
    auto finding = SearchResultRepository::find(searchResult->request, appInstance, std::move(cancel));
    const std::shared_ptr<SearchResult> page = co_await std::move(finding);
    searchResult = page;
    // A page the back end did not give is shown once with its message, never kept.
    if (page && !local && !page->fetchFailed)
        CacheState::instance().searchResultMap.insert(page->fullSearchUrl, page);
    co_return page;
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchResultService::turnPage(bool isPrevious, std::optional<ReadCancel> cancel)
{
    const std::shared_ptr<SearchResultService> self = m_self.lock();
    if (!searchResult)
        throw std::logic_error("there is no search page to turn");
    // This reference is used only before the await below, during which searchResult could be
    // replaced.
    const SearchResult &page = *searchResult;
    net::SearchRequest next = page.request;
    const bool local = page.definition() && page.definition()->entityType == EntityType::local;
    // "Previous" on a first page reads the first page again (page 0, row 0); a back end is asked
    // anew rather than answered from the cache, so the user sees its rows as they stand now.
    const bool readFirstPageAgain = isPrevious && page.offset <= 0 && !local;
    if (local) {
        // From index 2 the neighbours are 1 and 3; from index 0 previous stays at 0.
        next.page = std::max(page.offset + (isPrevious ? -1 : 1), 0);
    } else {
        // The next page starts after the rows really received: a server may answer fewer rows than
        // asked for (its own page cap) without the collection having ended.
        const int received = page.hasRows() ? static_cast<int>(page.items->size()) : next.pageSize;
        // With page size 25 at row 50 and 20 rows received, next starts at 70 and previous at 25.
        // A page without rows moves on by the page size; previous from row 10 stops at 0.
        next.firstRow = isPrevious ? std::max(page.offset - next.pageSize, 0) : page.offset + received;
    }
    auto service = create(std::move(next));
    // Set before the fetch: the session may have been chosen through a menu path and so be absent
    // from the request.
    service->appInstance = appInstance;
    auto fetching = service->getSearchResult(readFirstPageAgain ? std::optional(true) : std::nullopt, {}, std::move(cancel));
    co_await std::move(fetching);
    co_return service;
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchResultService::startCloudSearchResults(int limit, int offset)
{
    const std::shared_ptr<SearchResultService> self = m_self.lock();
    offset = qMax(offset, 0);
    const std::shared_ptr<EntityDefinition> definition = searchResult ? searchResult->definition() : nullptr;
    auto session = SessionState::instance().activeSessionsMap.find(EntityType::oracleCloud);
    std::shared_ptr<AppInstance> instance =
        session != SessionState::instance().activeSessionsMap.end() ? session->second.instance : nullptr;
    auto service = create({.definition = definition,
                           .instance = instance,
                           .pageSize = limit,
                           .firstRow = offset,
                           .address = net::savedQueryAddress(definition.get(), limit, offset)});
    const std::shared_ptr<SearchResult> page = co_await service->getSearchResult();
    // A missing list is an error, with the page's own message when it has one; an empty list is a
    // valid answer.
    if (!page || !page->items)
        throw std::runtime_error(
            (page && page->message ? *page->message : QStringLiteral("The saved query gave no rows")).toStdString());
    co_return service;
}

CancelWhenGone::CancelWhenGone(QObject *owner, ReadCancel cancel)
    : m_cancel(std::move(cancel))
{
    // The lambda owns a copy of the hold, so it does not depend on this object's address.
    if (owner)
        m_ownerGone = QObject::connect(owner, &QObject::destroyed, [hold = m_cancel] { hold.cancel(); });
}

CancelWhenGone::~CancelWhenGone()
{
    // Without an owner the handle is empty, and Qt then does nothing.
    QObject::disconnect(m_ownerGone);
}
