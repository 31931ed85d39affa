#pragma once

#include "core/login/oauth_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class AppInstance;
class OAuth2Client;
class RestClient;

// The phone's OAuth 2 sign-in inside an embedded web view, as plain steps: the web view shows
// authorizationUrl() first and feeds every navigation request and every finished page to the
// road; the road catches the redirect, checks its state (a random nonce of this sign-in), and
// makes the client. Unlike the desktop road it asks for no scopes and sends the client id and
// secret in the token request's body. Owned through a shared_ptr; a running step holds on to it.
class MobileOauthRoad : public std::enable_shared_from_this<MobileOauthRoad> {
public:
    enum class Navigation { proceed, stop };

    explicit MobileOauthRoad(std::shared_ptr<AppInstance> instance, RestClient *http = nullptr);

    // The first address of the web view; the grant is made on the first call and kept.
    [[nodiscard]] QUrl authorizationUrl();
    // The instance's redirect address, where the provider sends the browser back.
    [[nodiscard]] QUrl redirectAddress() const { return m_redirectAddress; }

    // A request on the redirect address (same scheme, host, port and path) is kept as the answer
    // and stopped: the app reads it, no page loads it. Everything else goes ahead.
    Navigation onNavigationRequest(const QUrl &url);
    // A page finished loading. Once the redirect has come (by a navigation request or as this page)
    // and it carries a code, the sign-in completes: the client is answered and recorded. Pages of the
    // provider without a code change nothing (null). A failed sign-in answers null and keeps its
    // reason in lastError().
    QCoro::Task<std::shared_ptr<OAuth2Client>> onPageFinished(QUrl url);

    [[nodiscard]] std::shared_ptr<OAuth2Client> client() const { return m_client; }
    [[nodiscard]] const QString &lastError() const { return m_lastError; }

private:
    [[nodiscard]] bool isRedirect(const QUrl &url) const;

    std::shared_ptr<AppInstance> m_instance;
    RestClient *m_http;
    QUrl m_redirectAddress;
    std::unique_ptr<AuthorizationCodeGrant> m_grant;
    QUrl m_authorizationUrl;
    QString m_state;
    QUrl m_responseUrl;
    bool m_redirectSeen = false;
    bool m_handling = false;
    std::shared_ptr<OAuth2Client> m_client;
    QString m_lastError;
};
