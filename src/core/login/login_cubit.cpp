/*
 * Brings the configured instances into SessionState and then announces that the login form can be
 * used. findExistingRecords prefers the list the session already holds, and init stores what it
 * answers. The cubit may be destroyed while init is suspended, so a QPointer check comes before
 * its members are used again.
 */
#include "core/login/login_cubit.h"

#include "core/login/login_road.h"
#include "core/metadata/app_instance.h"
#include "core/session/app_instance_source.h"
#include "core/session/session_state.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

LoginCubit::LoginCubit(QObject *parent) : QObject(parent) {}

QCoro::Task<std::optional<QList<std::shared_ptr<AppInstance>>>> LoginCubit::findExistingRecords()
{
    // A copy: naming the state's own list in co_return would move out of it.
    const std::optional<QList<std::shared_ptr<AppInstance>>> loaded = SessionState::instance().loadedAppInstanceList;
    if (loaded)
        co_return loaded;
    co_return co_await session::setAppAndInstances(std::nullopt);
}

QCoro::Task<void> LoginCubit::init()
{
    if (m_loading)
        co_return;
    m_loading = true;
    QPointer<LoginCubit> self(this);
    std::optional<QList<std::shared_ptr<AppInstance>>> instances;
    bool read = false;
    try {
        instances = co_await findExistingRecords();
        read = true;
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "reading the instances failed:" << e.what();
    }
    if (!self)
        co_return;
    // Lowered before the failure exit below, so a failed read can be tried again.
    m_loading = false;
    if (!read)
        co_return;
    SessionState::instance().loadedAppInstanceList = std::move(instances);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Two calls can wait in the yield together, as m_loading is already false; the state check
    // lets only the first emit.
    if (!self || m_state == State::LoginLoaded)
        co_return;
    m_state = State::LoginLoaded;
    Q_EMIT stateChanged(m_state);
}
