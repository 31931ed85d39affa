#pragma once

#include "core/connectors/connector_fakes.h"
#include "core/metadata/app_instance.h"
#include "support/fake_http_server.h"

#include <memory>

// An Oracle Cloud back end played by a fake server: the connectors' session state points at it
// while this lives, and cloudInstance() is an instance whose requests reach it.
class FakeBackEnd {
public:
    FakeBackEnd()
    {
        auto environment = std::make_unique<FakeConnectorEnvironment>();
        environment->oracleHost = server.url().toString(QUrl::StripTrailingSlash);
        m_previous = ConnectorEnvironment::install(std::move(environment));
        RestService::clearCache();
    }
    ~FakeBackEnd()
    {
        RestService::clearCache();
        ConnectorEnvironment::install(std::move(m_previous));
    }
    FakeBackEnd(const FakeBackEnd &) = delete;
    FakeBackEnd &operator=(const FakeBackEnd &) = delete;

    [[nodiscard]] std::shared_ptr<AppInstance> cloudInstance() const
    {
        auto instance = std::make_shared<AppInstance>();
        instance->id = 21;
        instance->type = EntityType::oracleCloud;
        instance->instanceName = QStringLiteral("Cloud 21");
        instance->instanceCode = QStringLiteral("CLOUD");
        instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
        instance->authorizationType = AuthorizationType::JWT;
        return instance;
    }
    // The body of the last request of that method to a path, as JSON (null when none).
    [[nodiscard]] Value sentTo(const QByteArray &method, const QByteArray &path) const
    {
        Value body;
        for (const RecordedRequest &request : server.requestsTo(path))
            if (request.method == method)
                body = value::parse(request.body).value_or(Value::object());
        return body;
    }

    FakeHttpServer server;

private:
    std::unique_ptr<ConnectorEnvironment> m_previous;
};
