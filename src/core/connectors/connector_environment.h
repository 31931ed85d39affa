#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/header_map.h"
#include "core/foundation/value.h"

#include <memory>
#include <optional>

class ConnectorInstance;
class OAuthClient;
class RestClient;

// What the connectors need of the session state and the header builders. The connectors never
// read process-wide state directly: they ask the installed environment, which the application
// backs with GlobalStates and tests replace with a fake. Header maps are answered as copies, so a
// request never sends the content type or token set for another one.
class ConnectorEnvironment {
public:
    virtual ~ConnectorEnvironment() = default;

    // The Oracle Cloud login map (basic credentials of the active Oracle Cloud login, when there
    // is one) with "Content-Type" chosen by the link type.
    [[nodiscard]] virtual HeaderMap oracleCloudLoginHeaders(std::optional<HrefLinkType> linkType) = 0;
    // "Content-Type" and, when a JWT is stored for the instance id, a bearer "authorization".
    // Asked with the code and authorisation type only, so never basic credentials.
    [[nodiscard]] virtual HeaderMap instanceHeaders(const ConnectorInstance &instance) = 0;
    // "Content-Type" and the authorisation of the instance by its authorisation type.
    [[nodiscard]] virtual HeaderMap authorisationHeaders(const ConnectorInstance &instance) = 0;
    // The SAP Cloud login map: with isPostOrPatch false "x-csrf-token" = "fetch", with true
    // "X-CSRF-Token" = the current token.
    [[nodiscard]] virtual HeaderMap sapCloudLoginHeaders(bool isPostOrPatch) = 0;
    // Host (with ":port") of the logged-in session of a kind.
    [[nodiscard]] virtual std::optional<QString> sessionHost(EntityType kind) = 0;
    // Full address of an entity on the logged-in host of a kind; absent without one.
    [[nodiscard]] virtual std::optional<QString> entityFullUrl(const QString &module, const QString &path,
                                                               std::optional<EntityType> kind) = 0;
    // OAuth client the login registered for an instance id; null when none.
    [[nodiscard]] virtual std::shared_ptr<OAuthClient> registeredOAuthClient(std::optional<qint64> instanceId) = 0;
    virtual void setCurrentCsrfToken(const QString &token) = 0;
    [[nodiscard]] virtual std::optional<QString> d365bcCompanyName() = 0;
    // Decoded entity-details replies kept by full address until the caches are cleared.
    [[nodiscard]] virtual std::optional<Value> cachedEntityDetails(const QString &url) = 0;
    virtual void cacheEntityDetails(const QString &url, const Value &data) = 0;

    // Session changes: rebuild the login map of a kind at each login; forget everything the
    // ended session of an instance left behind (its JWT, registered OAuth client, login map, and
    // the active session of its kind when it is that instance's).
    virtual void rebuildLoginHeaders(EntityType kind) = 0;
    virtual void forgetSession(const ConnectorInstance &instance) = 0;
    // True when the instance was signed out and has not signed in since: its stored credentials
    // are sent with no request.
    [[nodiscard]] virtual bool signedOut(const ConnectorInstance &instance) = 0;

    // The HTTP client one-shot requests go through.
    // Null (the default): the connectors' shared client. Tests answer one of their own.
    [[nodiscard]] virtual RestClient *httpClient() { return nullptr; }

    // The environment the connectors use; the application's own until one is installed.
    static ConnectorEnvironment &current();
    // Installs an environment (tests); answers the previous one. Null restores the default.
    static std::unique_ptr<ConnectorEnvironment> install(std::unique_ptr<ConnectorEnvironment> environment);
};
