#include "core/lov/local_schedule_program.h"

#include "core/foundation/task.h"
#include "core/lov/lov_cloud.h"
#include "core/lov/lov_gateway.h"
#include "core/lov/material_icons.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/menu_path.h"

#include <map>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLovPreload, "pontum.lov.preload")

namespace {

// Counts a preload as running until its frame ends, however it ends.
struct RunningPreload {
    std::shared_ptr<int> count;
    explicit RunningPreload(std::shared_ptr<int> running) : count(std::move(running)) { ++*count; }
    RunningPreload(const RunningPreload &) = delete;
    RunningPreload &operator=(const RunningPreload &) = delete;
    ~RunningPreload() { --*count; }
};

QCoro::Task<void> countedPreload(QCoro::Task<void> preload, std::shared_ptr<int> running)
{
    const RunningPreload counted(std::move(running));
    co_await std::move(preload);
}

const QString kIconKey = QStringLiteral("EntityType.local-icon");

} // namespace

Request Request::forInstance(std::shared_ptr<AppInstance> appInstance)
{
    const QString type = appInstance ? toValue(appInstance->type) : QStringLiteral("null");
    return Request{type, RequestStatus::scheduled, std::move(appInstance)};
}

LocalScheduleProgram &LocalScheduleProgram::instance()
{
    static LocalScheduleProgram program;
    return program;
}

void LocalScheduleProgram::reset()
{
    m_requests.clear();
    m_preloader = nullptr;
    m_indexing = false;
}

void LocalScheduleProgram::initPrograms()
{
    task::detach(indexListOfValues());
}

void LocalScheduleProgram::addRequest(Request request)
{
    m_requests.append(std::move(request));
    run();
}

void LocalScheduleProgram::run()
{
    // The walk itself never waits, so a request added while preloads are still running is picked
    // up by its own addRequest; a request is marked completed before its preload starts and is
    // therefore never run twice.
    for (Request &request : m_requests) {
        if (request.status != RequestStatus::scheduled)
            continue;
        request.status = RequestStatus::completed;
        if (!EntityDefinition::getEntityTypeFromString(request.type))
            continue;
        auto preload = m_preloader ? m_preloader(request.appInstance) : getCommonLovsForEntities(request.appInstance);
        task::detach(countedPreload(std::move(preload), m_running));
    }
}

QCoro::Task<void> LocalScheduleProgram::getCommonLovsForEntities(std::shared_ptr<AppInstance> appInstance)
{
    co_await getCommonLovs(std::move(appInstance));
}

QCoro::Task<void> LocalScheduleProgram::indexListOfValues()
{
    CacheState &states = CacheState::instance();
    if (!states.lovMapValues.contains(kIconKey))
        states.lovMapValues.insert(kIconKey, MaterialIcons::iconNameLov());
    // A second start-up while the first is still reading would append every row twice.
    if (!states.lovFieldNames.isEmpty() || m_indexing)
        co_return;
    m_indexing = true;
    try {
        const QList<std::shared_ptr<ListOfValue>> rows = LovGateway::allListOfValues();
        for (const std::shared_ptr<ListOfValue> &row : rows) {
            CacheState &current = CacheState::instance();
            current.lovFieldNames.append(row->formFieldName.value_or(QString()));
            current.lovList.append(row);
        }
    } catch (const std::exception &e) {
        qCWarning(lcLovPreload, "indexing the lists of values failed: %s", e.what());
    }
    m_indexing = false;
}

namespace {

// Starts the list fetch of every configured row of the instance's kind; one pending fetch per
// field name (a later row with the same name takes the wait, the earlier fetch runs to its end).
std::vector<QCoro::Task<std::optional<Value>>> startListFetches(const std::shared_ptr<AppInstance> &appInstance)
{
    const QString kindName = toValue(appInstance->type);
    std::map<QString, QCoro::Task<std::optional<Value>>> fetches;
    for (const std::shared_ptr<ListOfValue> &row : LovGateway::listOfValuesOfKind(kindName)) {
        if (!row->menuPathCode)
            continue;
        const QList<std::shared_ptr<MenuPath>> paths = LovGateway::menuPathsOfCode(*row->menuPathCode, row->type);
        if (paths.isEmpty() || !paths.first())
            continue;
        const std::shared_ptr<MenuPath> &menuPath = paths.first();
        const QString fieldName = row->formFieldName.value_or(QString());
        QCoro::Task<std::optional<Value>> fetch = LovCloud(appInstance, menuPath->entityDefinition, menuPath)
                                                      .findLOVValue(fieldName, menuPath->pathUrl,
                                                                    row->formFieldLabel, menuPath->type);
        const auto existing = fetches.find(fieldName);
        if (existing != fetches.end()) {
            task::detach(std::move(existing->second));
            existing->second = std::move(fetch);
        } else {
            fetches.emplace(fieldName, std::move(fetch));
        }
    }
    std::vector<QCoro::Task<std::optional<Value>>> pending;
    for (auto it = fetches.begin(); it != fetches.end(); ++it)
        pending.push_back(std::move(it->second));
    return pending;
}

} // namespace

QCoro::Task<void> LocalScheduleProgram::getCommonLovs(std::shared_ptr<AppInstance> appInstance)
{
    if (!appInstance)
        co_return;
    std::vector<QCoro::Task<std::optional<Value>>> pending = startListFetches(appInstance);
    // Every fetch is awaited even after one failed; the first failure is then passed on.
    std::exception_ptr firstFailure;
    for (size_t i = 0; i < pending.size(); ++i) {
        try {
            (void)co_await std::move(pending[i]);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}
