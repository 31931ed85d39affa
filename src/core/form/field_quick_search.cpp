/*
 * Runs the searches of a typing user one at a time and reports them as emitted states. A typed
 * text becomes a query, the query goes to the given or the installed service, and the results or
 * an error text come back through stateChanged. Overlapping searchTyped calls share the running
 * mark and a single pending text.
 */
#include "core/form/field_quick_search.h"

#include "core/foundation/service_slot.h"


namespace QuickSearchServices {
namespace {
ServiceSlot<QuickSearchService *> g_service("quick search of the fields");
}
QuickSearchService *set(QuickSearchService *service)
{
    return g_service.set(service);
}
QuickSearchService *get()
{
    return g_service.get();
}
} // namespace QuickSearchServices

DeferredSelectCubit::DeferredSelectCubit(QObject *context, QuickSearchService *service, QObject *parent)
    : QObject(parent), m_context(context), m_service(service)
{
}

void DeferredSelectCubit::setState(DeferredSelectState state)
{
    // The initial state is emitted every time: a new search always starts from it.
    if (state == m_state && state.status != DeferredSelectStatus::initial)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

QCoro::Task<> DeferredSelectCubit::searchTyped(QString typed)
{
    if (m_running) {
        // Typing "ab" and then "abc" while "a" is searched leaves only "abc" here; the loop of the
        // running call takes it up.
        m_pending = std::move(typed);
        co_return;
    }
    QPointer<DeferredSelectCubit> self(this);
    std::optional<QString> next = std::move(typed);
    while (next) {
        Value query = Value::object();
        query["quickSearchValue"] = toStd(*next);
        next.reset();
        m_running = true;
        auto search = getSearchResult(std::move(query));
        co_await std::move(search);
        // The object may be deleted during the search, so no member may be touched before this
        // test.
        if (!self)
            co_return;
        m_running = false;
        next = std::exchange(m_pending, std::nullopt);
    }
}

QCoro::Task<> DeferredSelectCubit::getSearchResult(Value query)
{
    QPointer<DeferredSelectCubit> self(this);
    setState({});
    // Resolved for each search, so a service installed after construction is still found.
    QuickSearchService *service = m_service ? m_service : QuickSearchServices::get();
    DeferredSelectState next;
    try {
        // Thrown inside the try block, so a missing service ends in the error state like a failed
        // search.
        if (!service)
            throw std::runtime_error("no quick search is installed");
        auto search = service->getSearchResult(m_context.data(), std::move(query));
        next.results = co_await std::move(search);
        next.status = DeferredSelectStatus::loaded;
    } catch (const std::exception &e) {
        next.status = DeferredSelectStatus::error;
        next.error = QStringLiteral("Error in search result : ") + QString::fromUtf8(e.what());
    }
    if (self)
        setState(std::move(next));
}
