#include "core/session/host_address.h"

#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"

namespace session {

namespace {

const AppInstance *sessionInstance(EntityType type)
{
    const SessionState &s = SessionState::instance();
    const auto session = s.activeSessionsMap.find(type);
    return session == s.activeSessionsMap.end() ? nullptr : session->second.instance.get();
}

} // namespace

std::optional<QString> getHostDetails(EntityType type, const AppInstance *appInstance)
{
    // One rule for a given instance and for the session's instance, so an address built either
    // way reaches the same port.
    const AppInstance *instance = appInstance ? appInstance : sessionInstance(type);
    if (!instance || !instance->hostName)
        return std::nullopt;
    if (!instance->hostPort)
        return instance->hostName;
    return *instance->hostName + QLatin1Char(':') + QString::number(*instance->hostPort);
}

std::optional<QString> getOracleCloudBaseApi()
{
    const AppInstance *instance = sessionInstance(EntityType::oracleCloud);
    return instance ? instance->baseApi : std::nullopt;
}

} // namespace session
