#include "core/connectors/connector_environment.h"

#include "core/connectors/connector_instance.h"
#include "core/connectors/http_error.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/rest_client.h"
#include "core/form/form_header.h"
#include "core/state/global_states.h"

namespace {

// The application's environment: session state from GlobalStates.
class GlobalStatesConnectorEnvironment : public ConnectorEnvironment {
public:
    HeaderMap oracleCloudLoginHeaders(std::optional<HrefLinkType>) override { throw notWired(); }
    HeaderMap instanceHeaders(const ConnectorInstance &) override { throw notWired(); }
    HeaderMap authorisationHeaders(const ConnectorInstance &) override { throw notWired(); }
    HeaderMap sapCloudLoginHeaders(bool) override { throw notWired(); }
    std::optional<QString> sessionHost(EntityType) override { throw notWired(); }
    std::optional<QString> entityFullUrl(const QString &, const QString &, std::optional<EntityType>) override
    {
        throw notWired();
    }

    std::shared_ptr<OAuthClient> registeredOAuthClient(std::optional<qint64> instanceId) override
    {
        const auto &clients = GlobalStates::state().oAuthValues;
        const auto found = clients.find(instanceId);
        return found == clients.end() ? nullptr : found->second;
    }

    void setCurrentCsrfToken(const QString &token) override { GlobalStates::state().currentCSRFToken = token; }

    std::optional<QString> d365bcCompanyName() override { return GlobalStates::state().d365bcCompanyName; }

    // Kept as documents in the loaded-documents map, so they go with the other caches at each
    // login; a full request address never meets the entity paths the form service keys by.
    std::optional<Value> cachedEntityDetails(const QString &url) override
    {
        const std::shared_ptr<FormHeader> document = GlobalStates::state().formHeaderMap.value(url);
        if (!document || !document->formData)
            return std::nullopt;
        return document->formData;
    }

    void cacheEntityDetails(const QString &url, const Value &data) override
    {
        auto document = std::make_shared<FormHeader>();
        document->formData = data;
        GlobalStates::state().formHeaderMap.insert(url, std::move(document));
    }

    void rebuildLoginHeaders(EntityType kind) override
    {
        // An emptied login map is rebuilt from the new session by the next request that asks for it.
        auto &state = GlobalStates::state();
        if (kind == EntityType::oracleCloud)
            state.oracleCloudLoginMapData.clear();
        else if (kind == EntityType::sapHanaCloud)
            state.sapCloudLoginMapData.clear();
    }

    void forgetSession(const ConnectorInstance &instance) override
    {
        auto &state = GlobalStates::state();
        if (const auto code = instance.instanceCode())
            state.jwsToken.erase(code);
        state.oAuthValues.erase(instance.id());
        if (const auto kind = instance.type()) {
            const auto session = state.activeSessionsMap.find(kind);
            if (session != state.activeSessionsMap.end() && session->second.instance.get() == instance.identity())
                rebuildLoginHeaders(*kind);
        }
    }

    RestClient &httpClient() override { return RestClient::shared(); }

private:
    static ConnectorError notWired()
    {
        return ConnectorError(QStringLiteral("The REST header builders are not available"));
    }
};

std::unique_ptr<ConnectorEnvironment> &installed()
{
    static std::unique_ptr<ConnectorEnvironment> environment = std::make_unique<GlobalStatesConnectorEnvironment>();
    return environment;
}

} // namespace

ConnectorEnvironment &ConnectorEnvironment::current() { return *installed(); }

std::unique_ptr<ConnectorEnvironment> ConnectorEnvironment::install(std::unique_ptr<ConnectorEnvironment> environment)
{
    std::unique_ptr<ConnectorEnvironment> previous = std::move(installed());
    installed() = environment ? std::move(environment) : std::make_unique<GlobalStatesConnectorEnvironment>();
    return previous;
}
