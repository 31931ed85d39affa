/*
 * Takes an OAuth 2 sign-in through the events of a web view and ends with a client or a stored
 * error. authorizationUrl() has to come first, since it makes the grant and the state that the
 * later steps check. Navigation requests and finished pages both write m_responseUrl, and
 * onPageFinished() takes the code from there. Depending on the instance's authorisation type, the
 * code is exchanged for tokens or read as the login answer itself.
 */
#include "core/login/mobile_oauth_road.h"

#include "core/connectors/oauth_client.h"
#include "core/login/login_road.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"

namespace {

// Reduces an address to the part isRedirect() compares, so a path of "/cb/?code=1" and one of
// "/cb" on the same host come out equal.
QUrl withoutQuery(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash | QUrl::RemoveUserInfo);
}

} // namespace

MobileOauthRoad::MobileOauthRoad(std::shared_ptr<AppInstance> instance, RestClient *http)
    : m_instance(std::move(instance)), m_http(http)
{
    if (m_instance)
        m_redirectAddress = QUrl(m_instance->redirectUrl.value_or(QString()));
}

QUrl MobileOauthRoad::authorizationUrl()
{
    // A later call returns the stored address, because the grant throws when asked for a second
    // one. Without an instance the address stays empty.
    if (m_grant || !m_instance)
        return m_authorizationUrl;
    const AppInstance &instance = *m_instance;
    m_grant = std::make_unique<AuthorizationCodeGrant>(
        QUrl(instance.authorizationEndPoint.value_or(QString())),
        OAuth2Endpoint{QUrl(instance.tokenEndPoint.value_or(QString())), instance.identifier.value_or(QString()),
                       instance.secret.value_or(QString()), OAuthClientAuthentication::requestBody});
    m_state = oauth::randomNonce();
    m_authorizationUrl = m_grant->authorizationUrl(m_redirectAddress.toString(), {}, m_state);
    return m_authorizationUrl;
}

bool MobileOauthRoad::isRedirect(const QUrl &url) const
{
    // A whole-address match, not a prefix of the path: with an empty redirect path every page of
    // the provider would otherwise count as the redirect.
    return m_redirectAddress.isValid() && !m_redirectAddress.host().isEmpty()
           && withoutQuery(url) == withoutQuery(m_redirectAddress);
}

MobileOauthRoad::Navigation MobileOauthRoad::onNavigationRequest(const QUrl &url)
{
    if (!isRedirect(url))
        return Navigation::proceed;
    m_responseUrl = url;
    m_redirectSeen = true;
    return Navigation::stop;
}

QCoro::Task<std::shared_ptr<OAuth2Client>> MobileOauthRoad::onPageFinished(QUrl url)
{
    // Keeps the road alive across the co_await below, even if its owner lets go of it meanwhile.
    const std::shared_ptr<MobileOauthRoad> self = shared_from_this();
    // The page the stopped redirect left on screen does not replace the redirect's answer.
    if (isRedirect(url) || !m_redirectSeen) {
        m_responseUrl = url;
        m_redirectSeen = m_redirectSeen || isRedirect(url);
    }
    // m_handling keeps a page that finishes during the token request from starting a second
    // exchange; m_client does the same once a sign-in has succeeded.
    if (m_client || m_handling || !m_grant || !m_instance)
        co_return std::shared_ptr<OAuth2Client>();
    const RedirectParameters parameters =
        LoopbackRedirectServer::parseQuery(m_responseUrl.query(QUrl::FullyEncoded).toLatin1());
    if (!parameters.contains(QStringLiteral("code")))
        co_return std::shared_ptr<OAuth2Client>(); // a page of the provider on the way
    const std::shared_ptr<AppInstance> instance = m_instance;
    const bool local = instance->authorizationType == AuthorizationType::OAuth2Local;
    m_handling = true;
    std::shared_ptr<OAuth2Client> client;
    try {
        if (local) {
            client = OauthService::clientForOauth2Local(parameters, m_state, instance);
        } else {
            // The grant checks the answer during this call, inside the try, so a refusal ends up
            // in m_lastError just as a failed exchange does.
            auto exchange = m_grant->handleAuthorizationResponse(parameters, m_http);
            OAuth2Credentials credentials = co_await std::move(exchange);
            client = std::make_shared<OAuth2Client>(std::move(credentials), m_grant->tokenEndpoint(), m_http);
        }
        m_lastError.clear();
    } catch (const std::exception &e) {
        m_lastError = QString::fromUtf8(e.what());
        qCWarning(lcLogin).noquote() << "the OAuth sign-in of instance" << instance->instanceCode.value_or(QString())
                                     << "failed:" << m_lastError;
    }
    m_handling = false;
    m_client = client;
    if (!local) {
        SessionState::instance().oAuthValues[instance->id] = client;
        // The loaded list may hold a different object for the same instance, so entries are
        // matched by id.
        if (const auto &loaded = SessionState::instance().loadedAppInstanceList) {
            for (const std::shared_ptr<AppInstance> &other : *loaded) {
                if (other && other->id == instance->id)
                    other->oAuthClient = client;
            }
        }
    }
    if (client) {
        QList<std::shared_ptr<AppInstance>> &active = SessionState::instance().activeSessions;
        // Compares pointers, so the same instance object is not listed twice.
        if (!active.contains(instance))
            active.append(instance);
    }
    co_return client;
}
