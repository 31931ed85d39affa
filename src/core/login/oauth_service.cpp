/*
 * Obtains OAuth 2 clients by the authorisation-code flow with PKCE. getOAuth2Client() builds a
 * grant and a state with a fresh nonce, starts waiting on the loopback server, opens the browser,
 * and turns the redirect's parameters into a client. For OAuth2 the grant exchanges the code at
 * the token endpoint; for OAuth2Local the code itself holds the login answer, which loses its
 * security claims before it is stored. The state is checked during the wait and again where the
 * code is used, and a grant accepts one answer only.
 */
#include "core/login/oauth_service.h"

#include "core/foundation/string_extension.h"
#include "core/login/after_login.h"
#include "core/login/login_road.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"
#include "core/shell/url_opener.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <exception>

namespace {

// The count must be a multiple of four, because the generator fills whole 32-bit words; the
// callers pass 48 and 32. Base64 carries 6 bits a character, so 32 bytes (256 bits) give 43
// characters once the padding is dropped.
QString randomUrlSafe(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    // The system generator reads the operating system's cryptographic source.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()),
                                         reinterpret_cast<quint32 *>(random.data() + random.size()));
    return QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A missing parameter and an empty one both come back as empty text, so callers that must tell
// them apart use contains().
QString redirectParameter(const RedirectParameters &parameters, const QString &name)
{
    const auto found = parameters.find(name);
    return found == parameters.end() ? QString() : found->second;
}

// Decides the host name stateFor() writes into the state; other instance types get the numeric
// loopback address.
bool keepsLocalhost(const AppInstance &instance)
{
    return instance.type == EntityType::salesForce || instance.type == EntityType::quickBooks;
}

// The login answer of the instance's own server, from the redirect's code: Base64 (standard or
// URL-safe) of UTF-8 JSON holding an object.
Value decodeLocalAnswer(const QString &code)
{
    const QByteArray bytes = code.toLatin1();
    // Strict decoding makes "-" or "_" fail this first pass, which is what leads to the URL-safe
    // attempt below. A lenient decoder would skip those characters and return wrong bytes.
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::Base64UrlEncoding
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<Value> answer = decoded ? value::parse(decoded.decoded) : std::nullopt;
    // An array or a plain number is valid JSON too, but withoutSecurityClaims() erases entries by
    // name and needs an object.
    if (code.isEmpty() || !answer || !answer->is_object())
        throw OauthLoginException(QStringLiteral("The sign-in answer cannot be read: its code is not a login answer."));
    return *answer;
}

// What a login answer that came through a browser may not decide: the client's security switch and
// admin roles. The server still checks every request; the client only offers less.
Value withoutSecurityClaims(Value answer)
{
    answer.erase("zandoroDisableClientSecurity");
    // Points into the answer itself, so the roles are removed in place. The loop advances only
    // when nothing was erased, since erase() already returns the next entry.
    if (Value *roles = answer.contains("roleDetails") ? &answer["roleDetails"] : nullptr; roles && roles->is_object()) {
        for (auto it = roles->begin(); it != roles->end();) {
            if (QString::fromStdString(it.key()).compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0)
                it = roles->erase(it);
            else
                ++it;
        }
    }
    // Compares the whole name without regard to case: "Admin" is dropped, "administrator" stays.
    if (const Value *user = value::find(answer, "userName");
        user && value::toQString(*user).compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0)
        answer.erase("userName");
    return answer;
}

} // namespace

namespace oauth {

QString makeCodeVerifier()
{
    return randomUrlSafe(48); // 64 characters
}

QString codeChallengeS256(const QString &verifier)
{
    // The digest is taken over the verifier's characters as sent, not over the random bytes behind
    // them, because the provider repeats this calculation on the text it receives.
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomNonce()
{
    return randomUrlSafe(32);
}

} // namespace oauth

// The verifier is made here once, so the challenge in the authorisation URL and the verifier in
// the token request belong together.
AuthorizationCodeGrant::AuthorizationCodeGrant(QUrl authorizationEndpoint, OAuth2Endpoint tokenEndpoint,
                                               bool sendCodeVerifier)
    : m_authorizationEndpoint(std::move(authorizationEndpoint)), m_tokenEndpoint(std::move(tokenEndpoint)),
      m_sendCodeVerifier(sendCodeVerifier), m_codeVerifier(oauth::makeCodeVerifier())
{
}

QUrl AuthorizationCodeGrant::authorizationUrl(const QString &redirectText, const QStringList &scopes,
                                              const QString &state)
{
    if (m_stage != Stage::Made)
        throw OauthLoginException(QStringLiteral("This sign-in has already made its authorisation address."));
    // The stage moves on before the address is built, so one verifier and one state never serve
    // two addresses.
    m_stage = Stage::Awaiting;
    // Kept for the token request, which must repeat the redirect_uri of the authorisation request
    // exactly.
    m_redirectText = redirectText;
    m_state = state;
    // Built by hand and encoded once, so "+", "&" and "=" in a value stay data; the endpoint's own
    // parameters are kept as they were written.
    QByteArray query = m_authorizationEndpoint.query(QUrl::FullyEncoded).toLatin1();
    // Encodes the value only, as names are plain literals. A state of "redirect_url=x&nonce=y" is
    // added as "state=redirect_url%3Dx%26nonce%3Dy", so its inner "&" does not start a new
    // parameter.
    const auto add = [&query](const char *name, const QString &text) {
        if (!query.isEmpty())
            query += '&';
        query += QByteArray(name) + '=' + QUrl::toPercentEncoding(text);
    };
    add("response_type", QStringLiteral("code"));
    add("client_id", m_tokenEndpoint.clientId);
    add("redirect_uri", redirectText);
    add("code_challenge", oauth::codeChallengeS256(m_codeVerifier));
    add("code_challenge_method", QStringLiteral("S256"));
    add("state", state);
    // Scopes travel as one space-separated value: "read" and "write" become "scope=read%20write".
    if (!scopes.isEmpty())
        add("scope", scopes.join(QLatin1Char(' ')));
    QUrl url = m_authorizationEndpoint;
    // The query is already encoded, so it is set in strict mode, without the corrections of the
    // tolerant one.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString AuthorizationCodeGrant::stateRefusal(const RedirectParameters &parameters, const QString &expected)
{
    // An empty expected state is refused too; otherwise an answer without any state would match
    // it.
    if (expected.isEmpty() || redirectParameter(parameters, QStringLiteral("state")) != expected)
        return QStringLiteral("The sign-in answer does not belong to this sign-in (its state does not match). "
                              "Nothing was signed in.");
    return {};
}

QString AuthorizationCodeGrant::answerRefusal(const RedirectParameters &parameters)
{
    // The error is looked at before the code, so an answer carrying both is refused. With the
    // error "access_denied" and the description "Not allowed" the text reads "The sign-in was
    // refused: access_denied: Not allowed".
    if (parameters.contains(QStringLiteral("error"))) {
        QString text = QStringLiteral("The sign-in was refused: ") + redirectParameter(parameters, QStringLiteral("error"));
        if (const QString description = redirectParameter(parameters, QStringLiteral("error_description"));
            !description.isEmpty())
            text += QStringLiteral(": ") + description;
        if (const QString uri = redirectParameter(parameters, QStringLiteral("error_uri")); !uri.isEmpty())
            text += QStringLiteral(" (") + uri + QLatin1Char(')');
        return text;
    }
    if (redirectParameter(parameters, QStringLiteral("code")).isEmpty())
        return QStringLiteral("The sign-in answer holds no code.");
    return {};
}

QCoro::Task<OAuth2Credentials> AuthorizationCodeGrant::handleAuthorizationResponse(RedirectParameters parameters,
                                                                                   RestClient *http)
{
    // Not a coroutine: the checks run now, and the exchange's frame owns copies of what it needs.
    if (m_stage != Stage::Awaiting)
        throw OauthLoginException(QStringLiteral("This sign-in is not waiting for an answer."));
    // Set before the checks, so a refused answer uses up the grant as well and a second answer
    // cannot be tried on it.
    m_stage = Stage::Finished;
    // The state comes first, so the error texts of an answer that belongs to another sign-in are
    // never shown.
    if (const QString refusal = stateRefusal(parameters, m_state); !refusal.isEmpty())
        throw OauthLoginException(refusal);
    if (const QString refusal = answerRefusal(parameters); !refusal.isEmpty())
        throw OauthLoginException(refusal);
    oauth::FormFields form{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                           {QStringLiteral("code"), redirectParameter(parameters, QStringLiteral("code"))},
                           {QStringLiteral("redirect_uri"), m_redirectText}};
    // Left out for the instances omitsCodeVerifier() picks, whose providers refuse the parameter.
    if (m_sendCodeVerifier)
        form.append({QStringLiteral("code_verifier"), m_codeVerifier});
    return oauth::requestToken(m_tokenEndpoint, std::move(form), http);
}

OauthService::OauthService(std::shared_ptr<AppInstance> instance, OauthClientType clientType, QString redirectText,
                           std::shared_ptr<LoopbackRedirectServer> redirectServer, std::optional<QUrl> redirectAddress,
                           std::optional<QStringList> authScopes)
    : m_instance(std::move(instance)), m_clientType(clientType), m_redirectText(std::move(redirectText)),
      m_redirectServer(std::move(redirectServer)), m_redirectAddress(std::move(redirectAddress)),
      m_authScopes(std::move(authScopes))
{
}

QString OauthService::stateFor(const AppInstance &instance, quint16 port, const QString &nonce)
{
    const QString host = keepsLocalhost(instance) ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1");
    return QStringLiteral("redirect_url=http://%1:%2/auth&nonce=%3").arg(host).arg(port).arg(nonce);
}

// Goes by the instance's name, in any case and at any position; an instance without a name keeps
// the verifier.
bool OauthService::omitsCodeVerifier(const AppInstance &instance)
{
    return instance.instanceName.value_or(QString()).contains(QStringLiteral("visma"), Qt::CaseInsensitive);
}

void OauthService::launch(const QUrl &url)
{
    // Only a web address goes to the browser; the opener says whether the browser took it.
    UrlOpener *launcher = m_launcher ? m_launcher : UrlOpeners::opener();
    // The order matters: the launcher is tested for null and the address for being a web address
    // before anything is opened. Each of the three failures ends in the same exception.
    if (!launcher || !UrlOpeners::isWebAddress(url) || !launcher->openUrl(url))
        throw OauthLoginException(QStringLiteral("Could not launch ") + url.toString());
}

QCoro::Task<std::shared_ptr<OAuth2Client>> OauthService::getOAuth2Client()
{
    // The press that started the sign-in may end before it does.
    const std::shared_ptr<OauthService> self = shared_from_this();
    const std::shared_ptr<AppInstance> instance = m_instance;
    if (!instance)
        throw OauthLoginException(QStringLiteral("No instance to sign in to."));
    const QString clientId = instance->identifier.value_or(QString());
    const QString secret = instance->secret.value_or(QString());
    // Checked before the grant is made or the browser opened, so an incomplete instance fails at
    // once.
    if (!StringExtension::isNotNull(clientId) || !StringExtension::isNotNull(secret))
        throw OauthLoginException(kMissingClient);
    // An address given to the constructor wins; otherwise the instance's own is used and
    // remembered.
    if (!m_redirectAddress)
        m_redirectAddress = QUrl(instance->redirectUrl.value_or(QString()));
    const QUrl redirectAddress = *m_redirectAddress;
    const QUrl authorizationEndpoint(instance->authorizationEndPoint.value_or(QString()));
    const QUrl tokenEndpoint(instance->tokenEndPoint.value_or(QString()));

    m_grant = std::make_unique<AuthorizationCodeGrant>(
        authorizationEndpoint,
        OAuth2Endpoint{tokenEndpoint, clientId, secret, OAuthClientAuthentication::basic},
        !omitsCodeVerifier(*instance));
    const std::shared_ptr<LoopbackRedirectServer> server = m_redirectServer;
    // The server's port goes into the state, so the server has to have its port by now; without a
    // server the port is written as 0.
    m_state = stateFor(*instance, server ? server->port() : 0, oauth::randomNonce());
    const QStringList scopes = m_authScopes.value_or(QStringList());
    m_authorizationUrl = m_grant->authorizationUrl(redirectAddress.toString(), scopes, m_state);

    RedirectParameters parameters;
    if (server) {
        // Has to precede the wait, so the server already knows the path when the first request
        // arrives.
        server->setRedirectPath(redirectAddress.path());
        const QString expectedState = m_state;
        // Copied into the check below together with the expected state, so the check does not
        // reach back into this service.
        const bool local = instance->authorizationType == AuthorizationType::OAuth2Local;
        // Waiting starts before the browser opens, so the quickest redirect still finds it.
        auto redirect = server->waitForRedirect(m_redirectTimeout, [expectedState, local](const RedirectParameters &got) {
            // A wrong or missing state is someone else's request (anything on this machine can
            // reach the port): refused without ending the wait, so it cannot stop the real answer.
            if (QString refusal = AuthorizationCodeGrant::stateRefusal(got, expectedState); !refusal.isEmpty()) {
                qCWarning(lcLogin) << "a redirect with another state was refused; the sign-in keeps waiting";
                return RedirectVerdict::foreign(std::move(refusal));
            }
            // For OAuth2Local the state alone is judged here; clientForOauth2Local() reads the
            // code after the wait. Otherwise an empty refusal text lets the answer through.
            return local ? RedirectVerdict() : RedirectVerdict(AuthorizationCodeGrant::answerRefusal(got));
        });
        // Recorded and thrown after the catch block: g++ 12 loses a coroutine's result when a
        // catch block inside it rethrows.
        std::exception_ptr launchFailure;
        try {
            launch(m_authorizationUrl);
        } catch (...) {
            launchFailure = std::current_exception();
        }
        if (launchFailure) {
            // No browser, no redirect: the wait is ended and seen to its end, so that nothing is
            // left waiting; its own "stopped" failure says less than the launch failure.
            server->close();
            // The launch failure is already stored, so the failure of the stopped wait can be
            // dropped here.
            try {
                co_await std::move(redirect);
            } catch (const std::exception &) {
            }
            std::rethrow_exception(launchFailure);
        }
        parameters = co_await std::move(redirect);
        // The server answered its one redirect and closed; the service forgets it.
        m_redirectServer.reset();
    } else {
        launch(m_authorizationUrl);
    }

    std::shared_ptr<OAuth2Client> client;
    if (instance->authorizationType == AuthorizationType::OAuth2Local) {
        client = clientForOauth2Local(parameters, m_state, instance);
    } else {
        OAuth2Credentials credentials;
        try {
            // The parameters are passed by value, so they are still complete when they are copied
            // into m_responseParameters below.
            auto exchange = m_grant->handleAuthorizationResponse(parameters, m_http);
            credentials = co_await std::move(exchange);
        } catch (const OAuthTokenError &e) {
            // Turned into the sign-in's own exception type, so callers handle a failed token
            // request like a refused answer.
            throw OauthLoginException(QString::fromStdString(e.what()));
        }
        client = std::make_shared<OAuth2Client>(std::move(credentials), m_grant->tokenEndpoint(), m_http);
    }
    // Reached only after a client was made, so a failed sign-in adds no parameters.
    if (!parameters.empty()) {
        for (const auto &[name, text] : parameters)
            m_responseParameters[toStd(name)] = toStd(text);
    }
    co_return client;
}

std::shared_ptr<OAuth2Client> OauthService::clientForOauth2Local(const RedirectParameters &parameters,
                                                                 const QString &expectedState,
                                                                 const std::shared_ptr<AppInstance> &instance)
{
    // Checked before the code is decoded, so an answer with another state never reaches the
    // session. The mobile road depends on this check too, as it does not compare the state itself.
    if (const QString refusal = AuthorizationCodeGrant::stateRefusal(parameters, expectedState); !refusal.isEmpty())
        throw OauthLoginException(refusal);
    // The claims are removed before updatesAfterLogin() sees the answer, so the stored login does
    // not contain them.
    const Value answer = withoutSecurityClaims(decodeLocalAnswer(redirectParameter(parameters, QStringLiteral("code"))));
    OAuth2Credentials credentials;
    credentials.accessToken = value::textAt(answer, "token").value_or(QStringLiteral("NotAvailable"));
    try {
        (void)AfterLogin::updatesAfterLogin(answer, instance);
    } catch (const LoginAnswerError &e) {
        throw OauthLoginException(QStringLiteral("The sign-in answer cannot be read: ") + QString::fromUtf8(e.what()));
    }
    // Erasing the claim from the answer only prevents a new value; this also resets one an earlier
    // login may have left in the session.
    SessionState::instance().zandoroDisableClientSecurity = false;
    // No token endpoint is given, since this token came with the answer and not from a token
    // request.
    return std::make_shared<OAuth2Client>(std::move(credentials), std::nullopt);
}
