#pragma once

#include "core/foundation/enums.h"

#include <QString>

#include <optional>

class AppInstance;

// Hosts and entity addresses of the logged-in sessions.
namespace session {

// The host of the instance, or of the active session of the kind: the host name, then ":" and
// the port when the instance has one. Absent without an instance, session or host name.
[[nodiscard]] std::optional<QString> getHostDetails(EntityType type, const AppInstance *appInstance = nullptr);

// The base API ("11.13.18.05") of the active Oracle Cloud session's instance.
[[nodiscard]] std::optional<QString> getOracleCloudBaseApi();

// The address of an entity on the active session of its kind:
//   oracleCloudSimilar: host "/" path
//   sapHanaCloud:       getEntityFullURLForSAP
//   others and none:    Oracle Cloud host "/" module "/resources/" base API "/" path
// No "/" is doubled after a host that ends with one. Absent when the host or base API is missing.
[[nodiscard]] std::optional<QString> getEntityFullURL(const std::optional<QString> &module, const QString &path,
                                                      std::optional<EntityType> type);

// SAP Cloud session host "/" [module "/"] path; the host is used as it is, so a host ending in
// "/" gives "//" there. Absent without a SAP Cloud session host.
[[nodiscard]] std::optional<QString> getEntityFullURLForSAP(const std::optional<QString> &module, const QString &path);

} // namespace session
