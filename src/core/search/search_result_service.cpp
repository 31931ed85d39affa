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

std::shared_ptr<SearchResultService> SearchResultService::create(std::optional<QString> searchUrl, std::optional<int> limit,
                                                                  int offset, std::shared_ptr<AppInstance> appInstance)
{
    std::shared_ptr<SearchResultService> service(new SearchResultService());
    service->m_self = service;
    service->searchResult = std::make_shared<SearchResult>(offset, std::move(searchUrl), limit);
    service->searchResultRepository = std::make_shared<SearchResultRepository>(service->searchResult);
    service->appInstance = std::move(appInstance);
    return service;
}

QCoro::Task<std::shared_ptr<SearchResult>> SearchResultService::getSearchResult(std::optional<bool> fetchFromServer,
                                                                                std::shared_ptr<MenuPath> menuPath)
{
    const std::shared_ptr<SearchResultService> self = m_self.lock();
    if (!searchResult || !searchResult->entityDefinition)
        throw std::logic_error("a search page needs the definition of its entity");
    if (!appInstance && menuPath) {
        for (const auto &instance : SessionState::instance().activeSessions) {
            if (instance && instance->applicationCode == menuPath->applicationCode)
                appInstance = instance;
        }
    }
    searchResultRepository->appInstance = appInstance;
    const QString key = searchResult->fullSearchUrl.value_or(QString());
    auto &cache = CacheState::instance().searchResultMap;
    if (!fetchFromServer.value_or(false)) {
        if (const auto cached = cache.constFind(key); cached != cache.constEnd() && *cached) {
            searchResult = *cached;
            searchResultRepository->searchResult = searchResult;
            const std::shared_ptr<SearchResult> page = searchResult;
            co_return page;
        }
    }
    const std::optional<EntityType> kind = searchResult->entityDefinition->entityType;
    const std::shared_ptr<SearchResultRepository> repository = searchResultRepository;
    const std::shared_ptr<SearchResult> page = co_await repository->findPageOfKind(kind, appInstance);
    searchResult = page;
    // A page the back end did not give is shown once with its message, never kept.
    if (page && !page->fetchFailed)
        CacheState::instance().searchResultMap.insert(page->fullSearchUrl.value_or(QString()), page);
    co_return page;
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchResultService::startSearchResultsForCloud(bool isPrevious)
{
    const std::shared_ptr<SearchResultService> self = m_self.lock();
    if (!searchResult || !searchResult->fullSearchUrl)
        throw std::logic_error("a search page without its address cannot be paged");
    const QString address = *searchResult->fullSearchUrl;
    const int limit = searchResult->limit.value_or(SearchPaging::defaultLimit);
    const std::optional<EntityType> kind =
        searchResult->entityDefinition ? searchResult->entityDefinition->entityType : std::nullopt;
    int offset = searchResult->offset;
    if (offset == 0)
        offset = SearchPaging::offsetInAddress(kind, address).value_or(0);
    if (isPrevious && offset <= 0)
        co_return self;
    // The next page starts after the rows really received: a server may answer fewer rows than
    // asked for (its own page cap) without the collection having ended.
    const int received = searchResult->hasRows() ? static_cast<int>(searchResult->items->size()) : limit;
    const int next = isPrevious ? qMax(offset - limit, 0) : offset + received;
    auto service = create(SearchPaging::pageAddress(kind, address, limit, next), limit, next, appInstance);
    service->searchResult->entityDefinition = searchResult->entityDefinition;
    co_await service->getSearchResult();
    co_return service;
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchResultService::startCloudSearchResults(int limit, int offset)
{
    const std::shared_ptr<SearchResultService> self = m_self.lock();
    offset = qMax(offset, 0);
    const std::shared_ptr<EntityDefinition> definition = searchResult ? searchResult->entityDefinition : nullptr;
    const QString address = net::savedQueryAddress(definition.get(), limit, offset);
    auto session = SessionState::instance().activeSessionsMap.find(EntityType::oracleCloud);
    std::shared_ptr<AppInstance> instance =
        session != SessionState::instance().activeSessionsMap.end() ? session->second.instance : nullptr;
    auto service = create(address, limit, offset, instance);
    service->searchResult->entityDefinition = definition;
    const std::shared_ptr<SearchResult> page = co_await service->getSearchResult();
    if (!page || !page->items)
        throw std::runtime_error(
            (page && page->message ? *page->message : QStringLiteral("The saved query gave no rows")).toStdString());
    co_return service;
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchResultService::getLocalSearchResult(
    std::shared_ptr<EntityDefinition> entityDefinition, int queryLimit, int offset, std::optional<ReadCancel> cancel)
{
    const std::shared_ptr<SearchResultService> self = m_self.lock();
    offset = qMax(offset, 0);
    std::optional<std::vector<SearchCriteria>> criteria = searchResult ? searchResult->searchCriteriaList : std::nullopt;
    const std::shared_ptr<SearchResultRepository> repository = searchResultRepository;
    auto finding = repository->findLocalSearchResults(std::move(entityDefinition), queryLimit, offset, Value::object(),
                                                      std::move(criteria), std::move(cancel));
    searchResult = co_await std::move(finding);
    co_return self;
}

CancelWhenGone::CancelWhenGone(QObject *owner, ReadCancel cancel)
    : m_cancel(std::move(cancel))
{
    if (owner)
        m_ownerGone = QObject::connect(owner, &QObject::destroyed, [hold = m_cancel] { hold.cancel(); });
}

CancelWhenGone::~CancelWhenGone()
{
    QObject::disconnect(m_ownerGone);
}

QString SearchResultService::toString() const
{
    return QStringLiteral("SearchResultService{searchResult: ") +
           (searchResult ? searchResult->toString() : QStringLiteral("null")) +
           QStringLiteral(", searchResultRepository: SearchResultRepository}");
}
