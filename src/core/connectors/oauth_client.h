#pragma once

#include "core/connectors/rest_response.h"
#include "core/foundation/shared_task.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <utility>

class RestClient;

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
    QCoro::Task<RestResponse> send(RestRequest request) override;

private:
    QString m_accessToken;
};

// What a token endpoint handed out (the access token answer of RFC 6749 section 5.1).
struct OAuth2Credentials {
    QString accessToken;
    QString tokenType = QStringLiteral("bearer");
    std::optional<QString> refreshToken;
    std::optional<QString> idToken;
    std::optional<QDateTime> expiration; // absent: the token does not say when it ends
    QStringList scopes;

    // True once the token has ended, or is about to within a short margin (a request sent at the
    // last second would arrive with an ended token).
    [[nodiscard]] bool isExpired(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
};

// How the client proves itself at the token endpoint.
enum class OAuthClientAuthentication {
    basic,       // "Authorization: Basic" of the URL-encoded id and secret
    requestBody, // "client_id" and "client_secret" in the form body
};

// A token endpoint and the client that talks to it.
struct OAuth2Endpoint {
    QUrl tokenEndpoint;
    QString clientId;
    QString clientSecret;
    OAuthClientAuthentication authentication = OAuthClientAuthentication::basic;
};

// A token request that failed: no answer, an error answer, or an answer that is not a token. The
// text is for a person: the status and the endpoint's own words, never the code, secret or tokens.
class OAuthTokenError : public std::runtime_error {
public:
    OAuthTokenError(int status, const QString &text);
    [[nodiscard]] int status() const { return m_status; }

private:
    int m_status;
};

namespace oauth {

using FormFields = QList<std::pair<QString, QString>>;

// application/x-www-form-urlencoded: every byte but the unreserved ones percent-encoded once.
[[nodiscard]] QByteArray formEncode(const FormFields &fields);
// "Basic " and the Base64 of the URL-encoded id, ":" and the URL-encoded secret (RFC 6749 2.3.1).
[[nodiscard]] QByteArray basicAuthorization(const QString &clientId, const QString &clientSecret);
// "scheme://host[:port]" of an address: the one origin a token request's credentials may go to.
[[nodiscard]] QString originOf(const QUrl &url);

// Reads a token endpoint's answer (RFC 6749 sections 5.1 and 5.2). Throws OAuthTokenError for an
// error answer, a body that is not a JSON object typed "application/json" or "text/javascript", a
// missing access token, or a token type other than bearer. The error text never holds one of
// `hidden` (the code, verifier, refresh token and client secret the request carried), in any of
// the forms an error page echoes them in: an endpoint's page may repeat the whole request.
[[nodiscard]] OAuth2Credentials readTokenAnswer(const RestResponse &answer,
                                                const QDateTime &now = QDateTime::currentDateTimeUtc(),
                                                const QStringList &hidden = {});

// The text with every one of `hidden` replaced by "[hidden]", as sent, percent-encoded (either
// case of hex digits) and HTML-escaped.
[[nodiscard]] QString withoutSecrets(QString text, const QStringList &hidden);

// POSTs the form to the token endpoint with the client's authentication and "Accept:
// application/json", and reads the answer. http null: the shared RestClient.
QCoro::Task<OAuth2Credentials> requestToken(OAuth2Endpoint endpoint, FormFields form, RestClient *http = nullptr);

} // namespace oauth

// The client an OAuth 2 login leaves behind: its credentials, and the token endpoint it renews
// them at. An access token that has ended is renewed with the refresh token before the next
// request goes out; requests that meet a renewal in progress wait for that one renewal.
// Lives on the UI thread, held by the session (shared_ptr) for as long as the instance is signed in.
class OAuth2Client : public OAuthClient {
    Q_OBJECT
public:
    // endpoint absent: the credentials cannot be renewed (a token handed over by the server itself).
    OAuth2Client(OAuth2Credentials credentials, std::optional<OAuth2Endpoint> endpoint, RestClient *http = nullptr);

    [[nodiscard]] QString accessToken() const override { return m_credentials.accessToken; }
    [[nodiscard]] std::optional<QString> idToken() const { return m_credentials.idToken; }
    [[nodiscard]] const OAuth2Credentials &credentials() const { return m_credentials; }
    [[nodiscard]] bool canRefresh() const { return m_endpoint && m_credentials.refreshToken; }

    // Renews the access token with the refresh token. Throws OAuthTokenError when the endpoint
    // refuses, and ConnectorError when the client has nothing to renew with.
    QCoro::Task<void> refreshCredentials();
    // Renews an ended token first (when it can), then sends with the current bearer token and
    // "Accept: application/json" (replacing any other).
    QCoro::Task<RestResponse> send(RestRequest request) override;

Q_SIGNALS:
    void credentialsChanged();

private:
    OAuth2Credentials m_credentials;
    std::optional<OAuth2Endpoint> m_endpoint;
    RestClient *m_http;
    task::SharedLoad<OAuth2Credentials> m_refresh;
};
