#pragma once

#include "core/connectors/oauth_client.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/login/loopback_redirect_server.h"
#include "core/login/oauth_login_exception.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class AppInstance;
class RestClient;
class UrlOpener;

namespace oauth {

// RFC 7636 code verifier: 64 characters of the base64url alphabet from the system's random source.
[[nodiscard]] QString makeCodeVerifier();
// base64url of the SHA-256 digest of the verifier, without "=" padding (method "S256").
[[nodiscard]] QString codeChallengeS256(const QString &verifier);
// An unguessable text for the state of one sign-in (43 base64url characters).
[[nodiscard]] QString randomNonce();

} // namespace oauth

// The authorisation-code grant of one sign-in (RFC 6749 4.1 with PKCE). It passes once through
// made -> awaiting its answer (authorisation URL made) -> finished, and cannot be used again.
class AuthorizationCodeGrant {
public:
    enum class Stage { Made, Awaiting, Finished };

    // sendCodeVerifier false: the token request leaves "code_verifier" out while the authorisation
    // URL still carries the challenge (for providers that refuse the parameter).
    AuthorizationCodeGrant(QUrl authorizationEndpoint, OAuth2Endpoint tokenEndpoint, bool sendCodeVerifier = true);

    // The address the browser opens. Throws OauthLoginException when made before.
    [[nodiscard]] QUrl authorizationUrl(const QString &redirectText, const QStringList &scopes, const QString &state);
    // Checks the answer the redirect brought (the grant awaits one, the state matches, no error,
    // a code) and exchanges its code for tokens. Throws OauthLoginException for any failure.
    QCoro::Task<OAuth2Credentials> handleAuthorizationResponse(RedirectParameters parameters, RestClient *http = nullptr);

    [[nodiscard]] Stage stage() const { return m_stage; }
    [[nodiscard]] const OAuth2Endpoint &tokenEndpoint() const { return m_tokenEndpoint; }

    // Refusal text for an answer whose state is not the one sent (empty when it is).
    [[nodiscard]] static QString stateRefusal(const RedirectParameters &parameters, const QString &expected);
    // Refusal text for an answer that carries an error or no code (empty when it has a code).
    [[nodiscard]] static QString answerRefusal(const RedirectParameters &parameters);

private:
    QUrl m_authorizationEndpoint;
    OAuth2Endpoint m_tokenEndpoint;
    bool m_sendCodeVerifier;
    QString m_codeVerifier;
    QString m_redirectText;
    QString m_state;
    Stage m_stage = Stage::Made;
};

// Obtains the OAuth 2 client of an instance whose authorisation type is OAuth2 or OAuth2Local:
// opens the provider's consent page in the system browser, waits on the loopback server for the
// redirect, and exchanges its code at the token endpoint (OAuth2) or reads the login answer the
// code carries (OAuth2Local). Serves one press of the login button; owned through a shared_ptr,
// which a running sign-in holds on to.
//
// The state sent to the provider carries a random nonce, and a redirect whose state does not
// match is refused before anything else of it is read: a web page or program on this machine that
// finds the loopback port cannot slip a code or a login answer in.
class OauthService : public std::enable_shared_from_this<OauthService> {
public:
    static constexpr std::chrono::milliseconds kDefaultRedirectTimeout = std::chrono::minutes(5);
    static inline const QString kMissingClient = QStringLiteral("ClientId and ClientSecret must be not empty. ");

    OauthService(std::shared_ptr<AppInstance> instance, OauthClientType clientType, QString redirectText,
                 std::shared_ptr<LoopbackRedirectServer> redirectServer, std::optional<QUrl> redirectAddress,
                 std::optional<QStringList> authScopes = std::nullopt);

    // The browser the consent page opens in (not owned). Null: the installed UrlOpener.
    void setLauncher(UrlOpener *launcher) { m_launcher = launcher; }
    void setRedirectTimeout(std::chrono::milliseconds timeout) { m_redirectTimeout = timeout; }
    // Null: the shared RestClient.
    void setHttpClient(RestClient *http) { m_http = http; }

    // Runs the whole sign-in. Throws OauthLoginException (also for a failed token request).
    QCoro::Task<std::shared_ptr<OAuth2Client>> getOAuth2Client();

    // The redirect's query parameters once a sign-in succeeded ("realmId" of QuickBooks among them).
    [[nodiscard]] const Value &responseParameters() const { return m_responseParameters; }
    [[nodiscard]] const QUrl &authorizationUrl() const { return m_authorizationUrl; }

    // The state for a redirect server's port: "redirect_url=http://127.0.0.1:<port>/auth" ("localhost"
    // for Salesforce and QuickBooks), then "&nonce=" and the sign-in's nonce.
    [[nodiscard]] static QString stateFor(const AppInstance &instance, quint16 port, const QString &nonce);
    // Instances whose provider refuses "code_verifier" in the token request.
    [[nodiscard]] static bool omitsCodeVerifier(const AppInstance &instance);

    // The OAuth2Local road: the redirect's code is the Base64 of the instance server's login answer.
    // Checks the state, reads the answer (token or "NotAvailable"), stores it as a JWT login does,
    // and answers a client holding only that token. The answer is not trusted to switch the
    // client's security off or to name an admin: it came through a browser.
    static std::shared_ptr<OAuth2Client> clientForOauth2Local(const RedirectParameters &parameters,
                                                              const QString &expectedState,
                                                              const std::shared_ptr<AppInstance> &instance);

private:
    void launch(const QUrl &url);

    std::shared_ptr<AppInstance> m_instance;
    OauthClientType m_clientType;
    QString m_redirectText;
    std::shared_ptr<LoopbackRedirectServer> m_redirectServer;
    std::optional<QUrl> m_redirectAddress;
    std::optional<QStringList> m_authScopes;
    UrlOpener *m_launcher = nullptr;
    std::chrono::milliseconds m_redirectTimeout = kDefaultRedirectTimeout;
    RestClient *m_http = nullptr;
    std::unique_ptr<AuthorizationCodeGrant> m_grant;
    QUrl m_authorizationUrl;
    QString m_state;
    Value m_responseParameters = Value::object();
};
