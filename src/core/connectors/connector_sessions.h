#pragma once

#include "core/foundation/enums.h"

class ConnectorInstance;

// What the login road tells the connectors, so a second user never sends the first user's
// credentials.
namespace ConnectorSessions {

// A login of this kind succeeded: its login header map is rebuilt from the new session.
void loggedIn(EntityType kind);
// A session was removed: the instance's tokens and OAuth client, its stored JWT and registered
// OAuth client, the login header map of its kind (when it was that kind's session) and its cached
// connector are dropped. Called while the session is still in the active sessions, which the
// caller then removes.
void loggedOut(ConnectorInstance &instance);

} // namespace ConnectorSessions
