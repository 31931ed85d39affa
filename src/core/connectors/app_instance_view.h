#pragma once

#include "core/session/connector_instance.h"

#include <memory>

class AppInstance;

// The connectors' view of a configured instance record, read live: a token or OAuth client the
// login sets on the record later is seen by the next request.
class AppInstanceView : public ConnectorInstance {
public:
    explicit AppInstanceView(std::shared_ptr<AppInstance> instance);

    [[nodiscard]] std::optional<qint64> id() const override;
    [[nodiscard]] std::optional<EntityType> type() const override;
    [[nodiscard]] std::optional<QString> instanceName() const override;
    [[nodiscard]] std::optional<QString> instanceCode() const override;
    [[nodiscard]] std::optional<QString> hostAddress() const override;
    [[nodiscard]] std::optional<AuthorizationType> authorizationType() const override;
    [[nodiscard]] std::optional<QString> userName() const override;
    [[nodiscard]] std::optional<QString> password() const override;
    [[nodiscard]] std::shared_ptr<OAuthClient> oAuthClient() const override;
    void clearLoginState() override;
    [[nodiscard]] const void *identity() const override { return m_instance.get(); }
    [[nodiscard]] const AppInstance *record() const override { return m_instance.get(); }

    [[nodiscard]] const std::shared_ptr<AppInstance> &instance() const { return m_instance; }

private:
    std::shared_ptr<AppInstance> m_instance;
};
