#include "core/connectors/connector_sessions.h"

#include "core/connectors/connector_environment.h"
#include "core/connectors/rest_service.h"
#include "core/session/connector_instance.h"

namespace ConnectorSessions {

void loggedIn(EntityType kind) { ConnectorEnvironment::current().rebuildLoginHeaders(kind); }

void loggedOut(ConnectorInstance &instance)
{
    ConnectorEnvironment::current().forgetSession(instance);
    instance.clearLoginState();
    RestService::forget(instance);
}

} // namespace ConnectorSessions
