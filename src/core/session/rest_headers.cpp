/*
 * Builds the header maps of REST and OData requests, either from a login map shared by a whole
 * session or from one instance's own credentials. setLoginMapData turns the active session of a
 * kind into that kind's shared map; both getters call it when their map holds fewer than two
 * entries, then set the entries that vary by request and return a copy. JSON requests outside the
 * shared Oracle login get a new map, whose authorisation follows the instance's authorisation
 * type. Basic credentials pass warnOnPlainHttp before they are encoded.
 */
#include "core/session/rest_headers.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/loopback_host.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcSessionHeaders, "pontum.session")

namespace session {

namespace {

const QString kContentType = QStringLiteral("Content-Type");
const QString kJson = QStringLiteral("application/json");

QString contentTypeFor(std::optional<HrefLinkType> linkType)
{
    // An absent link type compares unequal to action, so it gets plain JSON.
    return linkType == HrefLinkType::action ? QStringLiteral("application/vnd.oracle.adf.action+json") : kJson;
}

// Basic credentials are only encoded, not encrypted: over plain http anyone on the way reads
// them. Loopback is exempt (test servers, local proxies). The credentials are never logged.
void warnOnPlainHttp(const AppInstance *instance)
{
    if (!instance || !instance->hostName)
        return;
    const QUrl url(instance->hostName->trimmed());
    // Only an explicit http scheme counts: a host name stored without a scheme gives no warning.
    if (url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0 || foundation::isLoopbackHost(url.host()))
        return;
    qCWarning(lcSessionHeaders).noquote() << "Basic credentials of instance" << instance->instanceCode.value_or(QString())
                               << "are sent over plain http to" << url.host();
}

QString sessionText(const QString &text) { return text.trimmed(); }

} // namespace

QString basicCredentials(const QString &user, const QString &password)
{
    // Base64 output is plain ASCII, so reading it as Latin-1 loses nothing, while UTF-8 keeps
    // non-Latin letters of the input. User "a" with password "b" gives "Basic YTpi".
    return QStringLiteral("Basic ") + QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64());
}

void setLoginMapData(EntityType type)
{
    SessionState &s = SessionState::instance();
    const auto session = s.activeSessionsMap.find(type);
    // Without an active session the existing map stays as it is, so callers may still be left with
    // an empty one.
    if (session == s.activeSessionsMap.end())
        return;
    const QString user = sessionText(session->second.username);
    const QString password = sessionText(session->second.password);
    const AppInstance *instance = session->second.instance.get();

    switch (backend::profile(type).session) {
    case backend::SessionRule::oracleCloudLogin:
        warnOnPlainHttp(instance);
        s.oracleCloudLoginMapData = {{QStringLiteral("authorization"), basicCredentials(user, password)},
                                     {kContentType, kJson}};
        return;
    case backend::SessionRule::sapCloudLogin: {
        // Starts from a new map, so neither an earlier login's credentials nor its CSRF entries
        // carry over. A login key takes the place of user and password; the two are never sent
        // together.
        OrderedMap<QString, std::optional<QString>> map{{QStringLiteral("Accept"), kJson}};
        if (instance && instance->loginKey) {
            map.insert(QStringLiteral("APIKey"), instance->loginKey);
        } else {
            warnOnPlainHttp(instance);
            map.insert(QStringLiteral("Authorization"), basicCredentials(user, password));
        }
        s.sapCloudLoginMapData = std::move(map);
        return;
    }
    case backend::SessionRule::instanceAuthorisation:
    case backend::SessionRule::ownInstanceOnly:
        return;
    }
}

void updateContentTypeAsPerLinkType(std::optional<HrefLinkType> linkType)
{
    SessionState::instance().oracleCloudLoginMapData.insert(kContentType, contentTypeFor(linkType));
}

HeaderMap getRESTHeaderForJson(bool useOracleCloudLogin, const RestHeaderOptions &options)
{
    SessionState &s = SessionState::instance();
    if (useOracleCloudLogin && backend::profile(options.entityType).session != backend::SessionRule::ownInstanceOnly) {
        // A complete login map has two entries, authorisation and content type. Without an active
        // session only the content type is set below, so the size stays 1 and the next call looks
        // for a session again.
        if (s.oracleCloudLoginMapData.size() < 2)
            setLoginMapData(EntityType::oracleCloud);
        updateContentTypeAsPerLinkType(options.linkType);
        return s.oracleCloudLoginMapData;
    }

    const AppInstance *instance = options.appInstance;
    std::optional<qint64> instanceId = options.instanceId;
    std::optional<AuthorizationType> authorizationType = options.authorizationType;
    std::optional<QString> accessToken;
    // The instance's values win even when they are absent: a missing access token here leads to
    // the stored JWT of the same id.
    if (instance) {
        instanceId = instance->id;
        accessToken = instance->accessToken;
        authorizationType = instance->authorizationType;
    }

    HeaderMap headers{{kContentType, contentTypeFor(options.linkType)}};
    const QString authorization = QStringLiteral("authorization");
    if (instance && (authorizationType == AuthorizationType::OAuth2 ||
                     authorizationType == AuthorizationType::OAuth2Local)) {
        // An OAuth2 instance without an id token gets no authorisation header; the access token
        // and the stored JWT are not tried in its place.
        if (instance->idToken)
            headers.insert(authorization, QStringLiteral("Bearer ") + *instance->idToken);
    } else if (instance && authorizationType == AuthorizationType::basic) {
        // Signed out: the stored credentials wait for the next sign-in.
        if (s.signedOut(instance->id))
            return headers;
        warnOnPlainHttp(instance);
        headers.insert(authorization, basicCredentials(instance->userName.value_or(QString()),
                                                       instance->password.value_or(QString())));
    } else {
        // The access token comes first, then the JWT stored for the id. An instance with id 7 and
        // no access token uses the entry of 7, and an entry without a value adds no header.
        std::optional<QString> token = accessToken;
        if (!token && instanceId) {
            const auto stored = s.jwsToken.find(instanceId);
            if (stored != s.jwsToken.end())
                token = stored->second;
        }
        if (token)
            headers.insert(authorization, QStringLiteral("Bearer ") + *token);
    }
    return headers;
}

HeaderMap getRESTHeaderForSAP(bool isPostOrPatch)
{
    SessionState &s = SessionState::instance();
    if (s.sapCloudLoginMapData.size() < 2)
        setLoginMapData(EntityType::sapHanaCloud);
    if (isPostOrPatch)
        s.sapCloudLoginMapData.insert(QStringLiteral("X-CSRF-Token"), s.currentCSRFToken);
    else
        s.sapCloudLoginMapData.insert(QStringLiteral("x-csrf-token"), QStringLiteral("fetch"));

    HeaderMap headers;
    for (auto it = s.sapCloudLoginMapData.cbegin(); it != s.sapCloudLoginMapData.cend(); ++it) {
        if (it.value())
            headers.insert(it.key(), *it.value());
    }
    return headers;
}

} // namespace session
