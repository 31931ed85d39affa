#pragma once

#include "core/connectors/rest_response.h"

#include <QCoro/QCoroTask>
#include <QObject>

// An authorised OAuth 2 client: the road a request takes for an instance that signed in by OAuth.
// The login keeps one on the instance (or registers it by instance id); the connectors only read
// its current access token and send through it. A QObject so an instance record can hold it
// without knowing the connectors.
class OAuthClient : public QObject {
    Q_OBJECT
public:
    ~OAuthClient() override = default;
    [[nodiscard]] virtual QString accessToken() const = 0;
    // Sends the request; any status completes. A request without "authorization" gets the
    // client's bearer token, as an authorised client does for every request it sends.
    virtual QCoro::Task<RestResponse> send(RestRequest request) = 0;
};

// An OAuth client holding a bearer token obtained elsewhere, sending through the shared RestClient.
class BearerOAuthClient : public OAuthClient {
    Q_OBJECT
public:
    explicit BearerOAuthClient(QString accessToken) : m_accessToken(std::move(accessToken)) {}
    [[nodiscard]] QString accessToken() const override { return m_accessToken; }
    void setAccessToken(const QString &token) { m_accessToken = token; }
    QCoro::Task<RestResponse> send(RestRequest request) override;

private:
    QString m_accessToken;
};
