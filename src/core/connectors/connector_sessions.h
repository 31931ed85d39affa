#pragma once

#include "core/foundation/enums.h"

class ConnectorInstance;

// What the login road tells the connectors, so a second user never sends the first user's
// credentials.
namespace ConnectorSessions {

// A login of this kind succeeded: its login header map is rebuilt from the new session.
void loggedIn(EntityType kind);
// A session ends: the instance's tokens and OAuth client, its stored JWT and registered OAuth
// client, its cached connector and, when it is the active session of its kind, that session and
// the kind's login header map are dropped, so no later request can rebuild the map from it.
void loggedOut(ConnectorInstance &instance);

} // namespace ConnectorSessions
