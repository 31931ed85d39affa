/*
 * Gives connector tests a session, an OAuth client and an HTTP server under their control.
 * Building a ConnectorTest installs a FakeConnectorEnvironment in place of the current one, points
 * its session hosts at the fixture's own server and keeps the former environment to put back at
 * the end. Connectors ask that environment for headers, hosts and clients, and their requests
 * travel over real HTTP to the server, which records them. The connector cache is emptied at both
 * ends, so no cached connector is carried from one environment into another.
 */
#pragma once

#include <set>

#include "core/connectors/connector_environment.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/rest_client.h"
#include "core/connectors/rest_service.h"
#include "core/session/connector_instance.h"

#include "support/fake_http_server.h"

#include <gtest/gtest.h>

#include <map>

// Session state the connectors ask for, with one recognisable credential per header map so a test
// can tell which map a request carried.
class FakeConnectorEnvironment : public ConnectorEnvironment {
public:
    std::optional<QString> oracleHost;
    std::optional<QString> sapHost;
    std::optional<QString> similarHost;
    std::optional<QString> baseApi = QStringLiteral("11.13.18.05");
    std::optional<QString> companyName;
    std::optional<QString> csrfToken;
    bool sapUsesApiKey = false;
    // The key is optional, so a client can also be kept under no id at all.
    std::map<std::optional<qint64>, std::shared_ptr<OAuthClient>> registered;
    std::map<QString, Value> entityDetails;
    RestClient client;

    // An absent link type is not equal to action and so gives plain JSON.
    HeaderMap oracleCloudLoginHeaders(std::optional<HrefLinkType> linkType) override
    {
        return {{QStringLiteral("authorization"), QStringLiteral("Basic ORACLE-LOGIN")},
                {QStringLiteral("Content-Type"), linkType == HrefLinkType::action
                                                     ? QStringLiteral("application/vnd.oracle.adf.action+json")
                                                     : QStringLiteral("application/json")}};
    }
    HeaderMap instanceHeaders(const ConnectorInstance &) override
    {
        return {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                {QStringLiteral("authorization"), QStringLiteral("Bearer INSTANCE-JWT")}};
    }
    HeaderMap authorisationHeaders(const ConnectorInstance &) override
    {
        return {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                {QStringLiteral("authorization"), QStringLiteral("Bearer INSTANCE-AUTH")}};
    }
    // A change carries the stored token, or an empty text when none is set, and a read asks for a
    // token with "fetch". The API key replaces the Authorization entry and is not sent beside it.
    HeaderMap sapCloudLoginHeaders(bool isPostOrPatch) override
    {
        HeaderMap map{{QStringLiteral("Accept"), QStringLiteral("application/json")}};
        if (sapUsesApiKey)
            map.insert(QStringLiteral("APIKey"), QStringLiteral("SAP-KEY"));
        else
            map.insert(QStringLiteral("Authorization"), QStringLiteral("Basic SAP-LOGIN"));
        if (isPostOrPatch)
            map.insert(QStringLiteral("X-CSRF-Token"), csrfToken.value_or(QString()));
        else
            map.insert(QStringLiteral("x-csrf-token"), QStringLiteral("fetch"));
        return map;
    }
    std::optional<QString> sessionHost(EntityType kind) override
    {
        if (kind == EntityType::oracleCloud)
            return oracleHost;
        if (kind == EntityType::sapHanaCloud)
            return sapHost;
        if (kind == EntityType::oracleCloudSimilar)
            return similarHost;
        return std::nullopt;
    }
    std::optional<QString> entityFullUrl(const QString &module, const QString &path,
                                         std::optional<EntityType> kind) override
    {
        if (kind == EntityType::oracleCloudSimilar)
            return similarHost ? std::optional(*similarHost + QLatin1Char('/') + path) : std::nullopt;
        if (!oracleHost || !baseApi)
            return std::nullopt;
        return *oracleHost + QLatin1Char('/') + module + QStringLiteral("/resources/") + *baseApi + QLatin1Char('/') + path;
    }
    std::shared_ptr<OAuthClient> registeredOAuthClient(std::optional<qint64> id) override
    {
        const auto found = registered.find(id);
        return found == registered.end() ? nullptr : found->second;
    }
    void setCurrentCsrfToken(const QString &token) override { csrfToken = token; }
    std::optional<QString> d365bcCompanyName() override { return companyName; }
    std::optional<Value> cachedEntityDetails(const QString &url) override
    {
        const auto found = entityDetails.find(url);
        return found == entityDetails.end() ? std::nullopt : std::optional(found->second);
    }
    void cacheEntityDetails(const QString &url, const Value &data) override { entityDetails[url] = data; }
    void rebuildLoginHeaders(EntityType) override {}
    void forgetSession(const ConnectorInstance &) override {}
    bool signedOut(const ConnectorInstance &instance) override { return signedOutIds.contains(instance.id()); }
    std::set<std::optional<qint64>> signedOutIds;
    // The environment keeps ownership; the pointer is good until the environment is destroyed.
    RestClient *httpClient() override { return &client; }
};

// An authorised OAuth client that sends through a real HTTP client and counts its requests.
class RecordingOAuthClient : public OAuthClient {
public:
    explicit RecordingOAuthClient(QString token) : m_token(std::move(token)) {}
    QString accessToken() const override { return m_token; }
    // Adds no header of its own, so a bearer token seen by the server was in the request before
    // this call. Comparing sent with the server's request count shows whether a request bypassed
    // this client.
    QCoro::Task<RestResponse> send(RestRequest request) override
    {
        ++sent;
        co_return co_await m_client.sendForResponse(std::move(request));
    }
    int sent = 0;

private:
    QString m_token;
    RestClient m_client;
};

// Installs a fake environment and empties the connector cache for one test.
class ConnectorTest : public testing::Test {
protected:
    ConnectorTest()
    {
        auto environment = std::make_unique<FakeConnectorEnvironment>();
        // The raw pointer is taken before install gets ownership, and it stays usable for as long
        // as the fixture keeps the environment installed.
        fake = environment.get();
        m_previous = ConnectorEnvironment::install(std::move(environment));
        RestService::clearCache();
        // Without the trailing slash, because paths are joined with a slash of their own.
        fake->oracleHost = server.url().toString(QUrl::StripTrailingSlash);
        fake->sapHost = fake->oracleHost;
        fake->similarHost = fake->oracleHost;
    }
    ~ConnectorTest() override
    {
        // Cleared before the fake environment is replaced, while what the cached connectors may
        // refer to is still there.
        RestService::clearCache();
        ConnectorEnvironment::install(std::move(m_previous));
    }

    // An instance served by the fake server: its host is the one its requests really reach.
    std::shared_ptr<ConnectorInstanceData> instance(std::optional<EntityType> kind, qint64 id = 1,
                                                    std::optional<AuthorizationType> auth = AuthorizationType::JWT) const
    {
        auto data = std::make_shared<ConnectorInstanceData>();
        data->m_id = id;
        data->m_type = kind;
        data->m_instanceName = QStringLiteral("Instance %1").arg(id);
        data->m_instanceCode = QStringLiteral("CODE%1").arg(id);
        data->m_hostAddress = server.url().toString(QUrl::StripTrailingSlash);
        data->m_authorizationType = auth;
        // The Basic credentials the request tests expect, base64 of ann:pw, come from this name
        // and password, so both have to change together.
        data->m_userName = QStringLiteral("ann");
        data->m_password = QStringLiteral("pw");
        return data;
    }
    QString url(const QString &pathAndQuery) const { return server.url(pathAndQuery).toString(); }

    FakeHttpServer server;
    FakeConnectorEnvironment *fake = nullptr;

private:
    std::unique_ptr<ConnectorEnvironment> m_previous;
};
