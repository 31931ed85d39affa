/*
 * Looks up saved queries in the local database, completes them with their menu path, definition
 * and form fields, and runs them through a search service. A run needs an entity definition, so
 * getAllSearchResults calls init before it creates the service. NotificationCounter builds on
 * this: its timer starts a run, the run awaits the count, and the outcome goes out as a signal.
 * Runs are detached coroutines that can outlive the counter, so they hold it by a guarded pointer.
 */
#include "core/dashboard/saved_queries.h"

#include "core/dashboard/dashboard_reads.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/task.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/net/search_paging.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/page_size.h"

#include <QPointer>

Q_LOGGING_CATEGORY(lcSavedQueries, "pontum.dashboard.savedqueries")

namespace SavedSearchResultIntegrator {

std::vector<SavedSearchResult> savedQueriesOf(const std::optional<QString> &moduleName,
                                              const std::optional<QString> &applicationCode)
{
    // One missing name is enough to drop the filter: a module without an application code gives
    // all saved queries. The filtered read joins menu_path, so it leaves out queries whose menu
    // path row is absent.
    if (!moduleName || !applicationCode)
        return LocalDataRepository::getAllRecordsAsObjects<SavedSearchResult>();
    return LocalDataRepository::getRecordsAsObjectsFromSQL<SavedSearchResult>(
        QStringLiteral("SELECT saved_search_result.* FROM saved_search_result JOIN menu_path "
                       "ON menu_path.id = saved_search_result.menu_path_id "
                       "WHERE menu_path.module_name = ?1 AND menu_path.application_code = ?2"),
        {toStd(*moduleName), toStd(*applicationCode)});
}

QString noResultsMessage(const std::optional<QString> &moduleName)
{
    QString message = QStringLiteral("No results found");
    if (moduleName)
        message += QStringLiteral(" for ") + *moduleName;
    return message + QStringLiteral(" .");
}

std::optional<SavedSearchResult> find(qint64 id)
{
    return LocalDataRepository::findEntityById<SavedSearchResult>(id);
}

// Completes as much as it can: without a menu path id, or when no row has that id, the query comes
// back unchanged, so callers must test entityDefinition before using it.
SavedSearchResult init(SavedSearchResult saved)
{
    if (!saved.menuPathId)
        return saved;
    std::optional<MenuPath> menuPath = LocalDataRepository::findEntityById<MenuPath>(*saved.menuPathId);
    if (!menuPath || !menuPath->id)
        return saved;
    saved.menuPath = std::make_shared<MenuPath>(std::move(*menuPath));
    saved.entityDefinition = saved.menuPath->entityDefinition;
    if (saved.entityDefinition) {
        auto fields = std::make_shared<EntityDefinition::FieldList>();
        if (auto read = LocalDataRepository::getMenuFields<MenuFormField>(saved.menuPath->id)) {
            for (auto &field : *read)
                fields->append(std::make_shared<MenuFormField>(std::move(field)));
        }
        // The query and its menu path share one definition object, so the fields set here show
        // through both. A read without a result still sets a list, an empty one.
        saved.entityDefinition->formFields = fields;
    }
    return saved;
}

QCoro::Task<std::shared_ptr<SearchResultService>> getAllSearchResults(std::optional<SavedSearchResult> saved)
{
    if (!saved)
        co_return std::shared_ptr<SearchResultService>();
    SavedSearchResult query = *saved;
    try {
        query = init(std::move(query));
    } catch (const std::exception &e) {
        qCWarning(lcSavedQueries) << "completing the saved query failed:" << e.what();
    }
    // The exception reaches whoever awaits this task; for the notification count, runOnce catches
    // it and reports no count.
    if (!query.entityDefinition)
        throw std::runtime_error("the saved query has no entity definition");
    // A stored limit counts within the bound of every page (the screen says when it was cut).
    const int limit = query.queryLimit ? PageSize::bounded(*query.queryLimit).value_or(SearchPaging::pageSize())
                                       : SearchPaging::pageSize();
    const std::optional<EntityType> kind = query.entityDefinition->entityType;
    // A local entity pages its own table; the stored address plays no part.
    const bool local = kind == EntityType::local;
    const QString stored = local ? QString() : query.searchUrl.value_or(QString());
    std::shared_ptr<SearchResultService> service =
        SearchResultService::create({.definition = query.entityDefinition,
                                     .pageSize = limit,
                                     .firstRow = SearchPaging::offsetInAddress(kind, stored).value_or(0),
                                     .address = local ? std::nullopt : std::optional<QString>(stored)});
    // The awaited value is dropped because the service itself holds the result;
    // countNotificationRows reads it from service->searchResult.
    auto fetch = service->getSearchResult(!local, query.menuPath);
    (void)co_await std::move(fetch);
    co_return service;
}

std::optional<SavedSearchResult> getNotificationSavedSearchResult()
{
    const auto rows = LocalDataRepository::getRecordsAsObjectsFromSQL<SavedSearchResult>(
        QStringLiteral("SELECT saved_search_result.* FROM saved_search_result JOIN menu_path "
                       "ON menu_path.id = saved_search_result.menu_path_id "
                       "WHERE saved_search_result.show_in_notification IN ('1', 'true', 1)"));
    if (rows.empty())
        return std::nullopt;
    return init(rows.front());
}

// A local entity gets a new service for each page, while other kinds continue from current, which
// must then be non-null. A negative offset is raised to 0, so stepping back from the first page
// stays there.
QCoro::Task<std::shared_ptr<SearchResultService>> page(std::shared_ptr<SearchResultService> current,
                                                       std::shared_ptr<EntityDefinition> definition, int offset)
{
    const int perPage = SearchPaging::pageSize();
    if (definition && definition->entityType == EntityType::local) {
        auto service = SearchResultService::create({.definition = definition, .pageSize = perPage, .page = std::max(0, offset)});
        auto local = service->getSearchResult();
        co_await std::move(local);
        co_return service;
    }
    auto cloud = current->startCloudSearchResults(perPage, std::max(0, offset));
    auto next = co_await std::move(cloud);
    co_return next;
}

} // namespace SavedSearchResultIntegrator

NotificationCounter::NotificationCounter(Runner runner, std::optional<std::chrono::milliseconds> interval,
                                         QObject *parent)
    : QObject(parent), m_runner(runner ? std::move(runner) : Runner(&NotificationCounter::countNotificationRows)),
      m_interval(interval.value_or(kDefaultInterval))
{
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, [this] { task::detach(runOnce(this, m_runner)); });
}

void NotificationCounter::start()
{
    // The timer first fires after a full interval, one hour by default, so the first run is
    // started separately. Calling start again restarts the wait and adds a run.
    m_timer.start();
    task::detach(runOnce(this, m_runner));
}

// Static, with the runner taken by value, so the coroutine frame owns what it needs even if the
// counter is destroyed during the await.
QCoro::Task<> NotificationCounter::runOnce(QPointer<NotificationCounter> self, Runner runner)
{
    std::optional<int> count;
    try {
        auto run = runner();
        count = co_await std::move(run);
    } catch (const std::exception &e) {
        qCWarning(lcSavedQueries) << "the notification count failed:" << e.what();
    }
    if (!self)
        co_return;
    // Failed runs count too, and the number rises before the signal, so a directly connected slot
    // reading runs() sees this run included.
    ++self->m_runs;
    Q_EMIT self->counted(count);
}

QCoro::Task<int> NotificationCounter::countNotificationRows()
{
    std::optional<SavedSearchResult> query = SavedSearchResultIntegrator::getNotificationSavedSearchResult();
    if (!query)
        co_return 0;
    auto run = SavedSearchResultIntegrator::getAllSearchResults(std::move(query));
    const std::shared_ptr<SearchResultService> service = co_await std::move(run);
    // A missing result counts as 0, unlike an exception, which ends in no count. If 25 rows match
    // but the loaded page holds 10, the answer is 10.
    if (!service || !service->searchResult || !service->searchResult->items)
        co_return 0;
    co_return int(service->searchResult->items->size());
}
