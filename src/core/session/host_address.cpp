#include "core/session/host_address.h"

#include "core/foundation/back_end_profile.h"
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

QString withSlash(const QString &host)
{
    return host.endsWith(QLatin1Char('/')) ? host : host + QLatin1Char('/');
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

std::optional<QString> getEntityFullURLForSAP(const std::optional<QString> &module, const QString &path)
{
    const std::optional<QString> host = getHostDetails(EntityType::sapHanaCloud);
    if (!host)
        return std::nullopt;
    if (!module || module->isEmpty())
        return *host + QLatin1Char('/') + path;
    return *host + QLatin1Char('/') + *module + QLatin1Char('/') + path;
}

std::optional<QString> getEntityFullURL(const std::optional<QString> &module, const QString &path,
                                        std::optional<EntityType> type)
{
    switch (backend::profile(type).session) {
    case backend::SessionRule::ownInstanceOnly: {
        const std::optional<QString> host = getHostDetails(*type);
        if (!host)
            return std::nullopt;
        return withSlash(*host) + path;
    }
    case backend::SessionRule::sapCloudLogin:
        return getEntityFullURLForSAP(module, path);
    case backend::SessionRule::instanceAuthorisation:
    case backend::SessionRule::oracleCloudLogin:
        break;
    }
    // Every other kind reads through the Oracle Cloud session.
    const std::optional<QString> host = getHostDetails(EntityType::oracleCloud);
    const std::optional<QString> baseApi = getOracleCloudBaseApi();
    if (!host || !baseApi)
        return std::nullopt;
    return withSlash(*host) + module.value_or(QString()) + QStringLiteral("/resources/") + *baseApi +
           QLatin1Char('/') + path;
}

} // namespace session
