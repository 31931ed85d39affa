#pragma once

#include "core/foundation/enums.h"

#include <QString>

#include <optional>

class AppInstance;

// Hosts of the logged-in sessions, and the facts addresses are made of (net makes the addresses).
namespace session {

// The host of the instance, or of the active session of the kind: the host name, then ":" and
// the port when the instance has one. Absent without an instance, session or host name.
[[nodiscard]] std::optional<QString> getHostDetails(EntityType type, const AppInstance *appInstance = nullptr);

// The base API ("11.13.18.05") of the active Oracle Cloud session's instance.
[[nodiscard]] std::optional<QString> getOracleCloudBaseApi();

} // namespace session
