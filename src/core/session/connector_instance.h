#pragma once

#include "core/foundation/enums.h"

#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class OAuthClient;

// What a connector reads of the instance it serves. Read afresh at every request, so a token or
// OAuth client the login sets later on the same instance takes effect at once.
class ConnectorInstance {
public:
    virtual ~ConnectorInstance() = default;

    [[nodiscard]] virtual std::optional<qint64> id() const = 0;
    [[nodiscard]] virtual std::optional<EntityType> type() const = 0;
    [[nodiscard]] virtual std::optional<QString> instanceName() const = 0;
    [[nodiscard]] virtual std::optional<QString> instanceCode() const = 0;
    // Host as configured, with ":port" when the instance has a port.
    [[nodiscard]] virtual std::optional<QString> hostAddress() const = 0;
    [[nodiscard]] virtual std::optional<AuthorizationType> authorizationType() const = 0;
    [[nodiscard]] virtual std::optional<QString> userName() const = 0;
    [[nodiscard]] virtual std::optional<QString> password() const = 0;
    [[nodiscard]] virtual std::shared_ptr<OAuthClient> oAuthClient() const = 0;

    // Forgets the run-time login state (tokens, OAuth client) when the session ends.
    virtual void clearLoginState() = 0;
    // The record behind this view (the same object for two views of one instance).
    [[nodiscard]] virtual const void *identity() const = 0;
    // The instance record itself, when the view has one (the header builders read it whole).
    [[nodiscard]] virtual const AppInstance *record() const { return nullptr; }
};

// A plain instance held by value: the stand-in until the instance record is wired, and the form
// tests use to describe an instance.
class ConnectorInstanceData : public ConnectorInstance {
public:
    std::optional<qint64> m_id;
    std::optional<EntityType> m_type;
    std::optional<QString> m_instanceName;
    std::optional<QString> m_instanceCode;
    std::optional<QString> m_hostAddress;
    std::optional<AuthorizationType> m_authorizationType;
    std::optional<QString> m_userName;
    std::optional<QString> m_password;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_idToken;
    std::shared_ptr<OAuthClient> m_oAuthClient;

    [[nodiscard]] std::optional<qint64> id() const override { return m_id; }
    [[nodiscard]] std::optional<EntityType> type() const override { return m_type; }
    [[nodiscard]] std::optional<QString> instanceName() const override { return m_instanceName; }
    [[nodiscard]] std::optional<QString> instanceCode() const override { return m_instanceCode; }
    [[nodiscard]] std::optional<QString> hostAddress() const override { return m_hostAddress; }
    [[nodiscard]] std::optional<AuthorizationType> authorizationType() const override { return m_authorizationType; }
    [[nodiscard]] std::optional<QString> userName() const override { return m_userName; }
    [[nodiscard]] std::optional<QString> password() const override { return m_password; }
    [[nodiscard]] std::shared_ptr<OAuthClient> oAuthClient() const override { return m_oAuthClient; }
    void clearLoginState() override
    {
        m_accessToken.reset();
        m_idToken.reset();
        m_oAuthClient.reset();
    }
    [[nodiscard]] const void *identity() const override { return this; }
};
