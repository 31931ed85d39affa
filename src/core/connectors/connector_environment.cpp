#include "core/connectors/connector_environment.h"

#include "core/document/form_header.h"
#include "core/foundation/back_end_profile.h"
#include "core/foundation/service_slot.h"
#include "core/metadata/cache_state.h"
#include "core/net/entity_address.h"
#include "core/session/connector_instance.h"
#include "core/session/host_address.h"
#include "core/session/rest_headers.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"

namespace {

// The application's environment: session state from GlobalStates.
class GlobalStatesConnectorEnvironment : public ConnectorEnvironment {
public:
    HeaderMap oracleCloudLoginHeaders(std::optional<HrefLinkType> linkType) override
    {
        return session::getRESTHeaderForJson(true, {.linkType = linkType});
    }

    HeaderMap instanceHeaders(const ConnectorInstance &instance) override
    {
        return session::getRESTHeaderForJson(
            false, {.authorizationType = instance.authorizationType(),
                    .instanceCode = instance.instanceCode(),
                    .instanceId = instance.id()});
    }

    HeaderMap authorisationHeaders(const ConnectorInstance &instance) override
    {
        return session::getRESTHeaderForJson(false, {.appInstance = instance.record(),
                                                          .authorizationType = instance.authorizationType(),
                                                          .instanceCode = instance.instanceCode(),
                                                          .instanceId = instance.id()});
    }

    HeaderMap sapCloudLoginHeaders(bool isPostOrPatch) override
    {
        return session::getRESTHeaderForSAP(isPostOrPatch);
    }

    std::optional<QString> sessionHost(EntityType kind) override { return session::getHostDetails(kind); }

    std::optional<QString> entityFullUrl(const QString &module, const QString &path,
                                         std::optional<EntityType> kind) override
    {
        return net::getEntityFullURL(module, path, kind);
    }

    std::shared_ptr<OAuthClient> registeredOAuthClient(std::optional<qint64> instanceId) override
    {
        const auto &clients = SessionState::instance().oAuthValues;
        const auto found = clients.find(instanceId);
        return found == clients.end() ? nullptr : found->second;
    }

    void setCurrentCsrfToken(const QString &token) override { SessionState::instance().currentCSRFToken = token; }

    std::optional<QString> d365bcCompanyName() override { return SettingsState::instance().d365bcCompanyName; }

    // Kept as documents in the loaded-documents map, so they go with the other caches at each
    // login; a full request address never meets the entity paths the form service keys by.
    std::optional<Value> cachedEntityDetails(const QString &url) override
    {
        const std::shared_ptr<FormHeader> document = CacheState::instance().formHeaderMap.value(url);
        if (!document || !document->formData)
            return std::nullopt;
        return *document->formData;
    }

    void cacheEntityDetails(const QString &url, const Value &data) override
    {
        auto document = std::make_shared<FormHeader>();
        document->formData = std::make_shared<Value>(data);
        CacheState::instance().formHeaderMap.insert(url, std::move(document));
    }

    void rebuildLoginHeaders(EntityType kind) override
    {
        // Emptied first: without a session of the kind nothing of the former user's map remains,
        // and the builders fill an emptied map from the next session that asks for it.
        clearLoginMap(kind);
        session::setLoginMapData(kind);
    }

    bool signedOut(const ConnectorInstance &instance) override
    {
        return SessionState::instance().signedOut(instance.id());
    }

    void forgetSession(const ConnectorInstance &instance) override
    {
        SessionState &state = SessionState::instance();
        if (const auto id = instance.id())
            state.jwsToken.erase(id);
        state.oAuthValues.erase(instance.id());
        if (const auto kind = instance.type()) {
            const auto session = state.activeSessionsMap.find(kind);
            if (session != state.activeSessionsMap.end() && session->second.instance.get() == instance.identity()) {
                // The session goes here, not later: a request in between would rebuild the login
                // map from it and send the ended session's credentials again.
                state.activeSessionsMap.erase(session);
                clearLoginMap(*kind);
                if (*kind == EntityType::sapHanaCloud)
                    state.currentCSRFToken.reset();
            }
        }
    }

private:
    static void clearLoginMap(EntityType kind)
    {
        SessionState &state = SessionState::instance();
        switch (backend::profile(kind).session) {
        case backend::SessionRule::oracleCloudLogin:
            state.oracleCloudLoginMapData.clear();
            return;
        case backend::SessionRule::sapCloudLogin:
            state.sapCloudLoginMapData.clear();
            return;
        case backend::SessionRule::instanceAuthorisation:
        case backend::SessionRule::ownInstanceOnly:
            return;
        }
    }

private:
};

// The session's own view until a test installs a fake.
ServiceSlot<std::unique_ptr<ConnectorEnvironment>> g_connectorEnvironment(
    "connectors' view of the session", std::make_unique<GlobalStatesConnectorEnvironment>());

} // namespace

ConnectorEnvironment &ConnectorEnvironment::current() { return *g_connectorEnvironment.get(); }

std::unique_ptr<ConnectorEnvironment> ConnectorEnvironment::install(std::unique_ptr<ConnectorEnvironment> environment)
{
    return g_connectorEnvironment.set(environment ? std::move(environment)
                                                   : std::make_unique<GlobalStatesConnectorEnvironment>());
}
