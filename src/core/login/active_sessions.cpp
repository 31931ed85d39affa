#include "core/login/active_sessions.h"

#include "core/connectors/app_instance_view.h"
#include "core/connectors/connector_sessions.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"
#include "core/session/user_session.h"

namespace ActiveSessions {

QString heading()
{
    // The sample instance signs in without a server and so without an active session of its
    // kind; its row in the list is a session all the same.
    const SessionState &session = SessionState::instance();
    return session.activeSessions.isEmpty() && session.userSessionMap.isEmpty() ? kNoActiveSessions : kActiveSessions;
}

QList<SessionRow> rows()
{
    QList<SessionRow> list;
    const auto &sessions = SessionState::instance().userSessionMap;
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        const std::shared_ptr<AppInstance> instance = it.value() ? it.value()->instance : nullptr;
        SessionRow row{.instanceCode = it.key(), .instance = instance};
        row.name = instance && instance->instanceName ? *instance->instanceName : QStringLiteral("Instance 1");
        row.subtitle = instance && instance->description ? *instance->description
                                                         : (instance ? instance->instanceCode.value_or(QString()) : it.key());
        list.append(row);
    }
    return list;
}

void removeSession(const QString &instanceCode)
{
    SessionState &session = SessionState::instance();
    const std::shared_ptr<UserSession> ended = session.userSessionMap.take(instanceCode);
    if (!ended || !ended->instance)
        return;
    const std::shared_ptr<AppInstance> instance = ended->instance;
    // The instance is no longer signed in: the requests that read the active sessions no longer
    // find it.
    session.activeSessions.removeIf([&instance](const std::shared_ptr<AppInstance> &active) { return active == instance; });
    session.signedOutInstanceIds.insert(instance->id);
    AppInstanceView view(instance);
    ConnectorSessions::loggedOut(view);
    // Whatever the kind's map was built from, it is built again from the session that remains.
    if (instance->type)
        ConnectorSessions::loggedIn(*instance->type);
}

} // namespace ActiveSessions
