#include "core/session/app_instance_source.h"

#include "core/foundation/service_slot.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/session/stored_settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "pontum.startup")

namespace session {
namespace {
ServiceSlot<AppInstanceSource *> g_source("source of the instances");

// A copy of the loaded list. Returned by value on purpose: GCC 12 moves from an lvalue member
// named in co_return, which would empty the state's own list.
std::optional<QList<std::shared_ptr<AppInstance>>> loadedList()
{
    return SessionState::instance().loadedAppInstanceList;
}
} // namespace

AppInstanceSource *setAppInstanceSource(AppInstanceSource *source)
{
    return g_source.set(source);
}

AppInstanceSource *appInstanceSource()
{
    return g_source.get();
}

QCoro::Task<void> reloadApplications()
{
    AppInstanceSource *source = g_source.get();
    if (!source)
        co_return;
    try {
        QList<std::shared_ptr<ZandoroApplication>> applications = co_await source->allApplications();
        SessionState::instance().allAplications = std::move(applications);
    } catch (const std::exception &e) {
        qCWarning(lcStartup) << "reading the applications failed:" << e.what();
    }
}

QCoro::Task<std::optional<QList<std::shared_ptr<AppInstance>>>> setAppAndInstances(std::optional<bool> reload)
{
    SessionState &s = SessionState::instance();
    if (reload != true && s.allAplications && !s.allAplications->isEmpty())
        co_return loadedList();
    AppInstanceSource *source = g_source.get();
    if (!source)
        co_return loadedList();

    const QList<std::shared_ptr<AppInstance>> instances = co_await source->findExistingAppInstanceRecords();
    // A failed read keeps the applications' previous value; the instances read above still count.
    co_await reloadApplications();

    SessionState &after = SessionState::instance(); // taken again: the wait may have let other tasks run
    if (!after.allAplications || after.allAplications->isEmpty()) {
        after.loadedAppInstanceList = instances;
        co_return loadedList();
    }
    // An instance appears once for every installed application of its code (twice for two).
    QList<std::shared_ptr<AppInstance>> loaded;
    for (const auto &instance : instances) {
        if (!instance)
            continue;
        const std::optional<QString> &code = instance->applicationCode;
        for (const auto &application : *after.allAplications) {
            if (application && application->code == code && application->isInstalled == 1)
                loaded.append(instance);
        }
    }
    after.loadedAppInstanceList = loaded;
    co_return loadedList();
}

QCoro::Task<bool> futureTasks()
{
    if (const auto prefs = SettingsState::instance().prefs)
        getSetPreferences(*prefs);
    co_await setAppAndInstances(true);
    const auto &list = SessionState::instance().loadedAppInstanceList;
    co_return list && !list->isEmpty();
}

} // namespace session
