#include "core/connectors/oauth_client.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_client.h"
#include "core/foundation/value.h"

#include <QPointer>

namespace {

// Renew a little before the end: the request still has to travel.
constexpr qint64 kExpiryMarginSeconds = 30;
// An endpoint's words are shown to a person; a whole HTML error page is not.
constexpr qsizetype kMaxShownText = 300;

QString shortText(QString text)
{
    text = text.simplified();
    if (text.size() > kMaxShownText)
        text = text.left(kMaxShownText) + QStringLiteral("...");
    return text;
}

QString memberText(const Value &object, const char *name)
{
    const Value *member = value::find(object, name);
    if (!member || member->is_null())
        return {};
    return member->is_string() ? fromStd(member->get<std::string>()) : fromStd(member->dump());
}

bool isJsonTyped(const RestResponse &answer)
{
    const QString type = answer.headers.value(QStringLiteral("content-type")).section(QLatin1Char(';'), 0, 0).trimmed();
    return type.compare(QStringLiteral("application/json"), Qt::CaseInsensitive) == 0
           || type.compare(QStringLiteral("text/javascript"), Qt::CaseInsensitive) == 0;
}

std::optional<qint64> secondsOf(const Value &member)
{
    if (member.is_number_integer())
        return member.get<qint64>();
    if (member.is_number())
        return static_cast<qint64>(member.get<double>());
    if (member.is_string()) {
        bool ok = false;
        const qint64 seconds = fromStd(member.get<std::string>()).toLongLong(&ok);
        if (ok)
            return seconds;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<RestResponse> BearerOAuthClient::send(RestRequest request)
{
    if (!request.hasHeader("authorization"))
        request.setHeader(QByteArray("authorization"), "Bearer " + m_accessToken.toUtf8());
    co_return co_await RestClient::shared().sendForResponse(std::move(request));
}

bool OAuth2Credentials::isExpired(const QDateTime &now) const
{
    return expiration && now.addSecs(kExpiryMarginSeconds) >= *expiration;
}

OAuthTokenError::OAuthTokenError(int status, const QString &text)
    : std::runtime_error(text.toStdString()), m_status(status)
{
}

namespace oauth {

QByteArray formEncode(const FormFields &fields)
{
    QByteArray body;
    for (const auto &[name, text] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(text);
    }
    return body;
}

QByteArray basicAuthorization(const QString &clientId, const QString &clientSecret)
{
    const QByteArray pair = QUrl::toPercentEncoding(clientId) + ':' + QUrl::toPercentEncoding(clientSecret);
    return "Basic " + pair.toBase64();
}

QString originOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

QString withoutSecrets(QString text, const QStringList &hidden)
{
    for (const QString &secret : hidden) {
        if (secret.isEmpty())
            continue;
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        QString lowerHex = encoded;
        for (qsizetype at = lowerHex.indexOf(QLatin1Char('%')); at >= 0 && at + 2 < lowerHex.size();
             at = lowerHex.indexOf(QLatin1Char('%'), at + 1)) {
            lowerHex[at + 1] = lowerHex[at + 1].toLower();
            lowerHex[at + 2] = lowerHex[at + 2].toLower();
        }
        const QStringList forms{secret, encoded, lowerHex, secret.toHtmlEscaped(),
                                QString(secret).replace(QLatin1Char(' '), QLatin1Char('+'))};
        for (const QString &form : forms)
            text.replace(form, QStringLiteral("[hidden]"));
    }
    return text;
}

OAuth2Credentials readTokenAnswer(const RestResponse &answer, const QDateTime &now, const QStringList &hidden)
{
    const std::optional<Value> decoded = isJsonTyped(answer) ? value::parse(answer.body) : std::nullopt;
    const bool isObject = decoded && decoded->is_object();
    if (isObject && value::find(*decoded, "error")) {
        // An error answer (RFC 6749 5.2): the endpoint's code, its description and where to read more.
        QString text = QStringLiteral("The token endpoint refused the request: ") + memberText(*decoded, "error");
        if (const QString description = memberText(*decoded, "error_description"); !description.isEmpty())
            text += QStringLiteral(": ") + description;
        if (const QString uri = memberText(*decoded, "error_uri"); !uri.isEmpty())
            text += QStringLiteral(" (") + uri + QLatin1Char(')');
        throw OAuthTokenError(answer.statusCode, shortText(withoutSecrets(text, hidden)));
    }
    if (answer.statusCode != 200) {
        QString text = QStringLiteral("The token endpoint answered %1").arg(answer.statusCode);
        // Hidden before shortening: a secret cut at the end would otherwise leave its first part.
        if (const QString said = shortText(withoutSecrets(answer.body, hidden)); !said.isEmpty())
            text += QStringLiteral(": ") + said;
        throw OAuthTokenError(answer.statusCode, text);
    }
    if (!isObject)
        throw OAuthTokenError(answer.statusCode, QStringLiteral("The token endpoint's answer is not a JSON object"));

    OAuth2Credentials credentials;
    credentials.accessToken = memberText(*decoded, "access_token");
    if (credentials.accessToken.isEmpty())
        throw OAuthTokenError(answer.statusCode, QStringLiteral("The token endpoint's answer holds no access token"));
    const QString type = memberText(*decoded, "token_type");
    if (type.compare(QStringLiteral("bearer"), Qt::CaseInsensitive) != 0)
        throw OAuthTokenError(answer.statusCode, QStringLiteral("The token endpoint answered an unknown token type: ")
                                                     + shortText(withoutSecrets(type, hidden)));
    credentials.tokenType = type;
    if (const QString refresh = memberText(*decoded, "refresh_token"); !refresh.isEmpty())
        credentials.refreshToken = refresh;
    if (const QString id = memberText(*decoded, "id_token"); !id.isEmpty())
        credentials.idToken = id;
    if (const Value *lifetime = value::find(*decoded, "expires_in")) {
        if (const std::optional<qint64> seconds = secondsOf(*lifetime))
            credentials.expiration = now.addSecs(*seconds);
    }
    if (const QString scope = memberText(*decoded, "scope"); !scope.isEmpty())
        credentials.scopes = scope.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return credentials;
}

QCoro::Task<OAuth2Credentials> requestToken(OAuth2Endpoint endpoint, FormFields form, RestClient *http)
{
    RestRequest request;
    request.method = "POST";
    request.url = endpoint.tokenEndpoint;
    // The client's credentials belong to the token endpoint and go nowhere else.
    request.credentialOrigins = QStringList{originOf(endpoint.tokenEndpoint)};
    request.setHeader(QByteArray("content-type"), QByteArray("application/x-www-form-urlencoded"));
    request.setHeader(QByteArray("accept"), QByteArray("application/json"));
    if (endpoint.authentication == OAuthClientAuthentication::basic) {
        request.setHeader(QByteArray("authorization"), basicAuthorization(endpoint.clientId, endpoint.clientSecret));
    } else {
        form.append({QStringLiteral("client_id"), endpoint.clientId});
        form.append({QStringLiteral("client_secret"), endpoint.clientSecret});
    }
    request.body = formEncode(form);
    // What an error page echoing the request could put on screen and into the log.
    QStringList hidden{endpoint.clientSecret, QString::fromLatin1(request.header("authorization").mid(6))};
    for (const auto &[name, text] : std::as_const(form)) {
        if (name != QLatin1String("grant_type") && name != QLatin1String("redirect_uri") && name != QLatin1String("scope")
            && name != QLatin1String("client_id"))
            hidden.append(text);
    }

    RestClient &client = http ? *http : RestClient::shared();
    RestResponse answer;
    try {
        answer = co_await client.sendForResponse(std::move(request));
    } catch (const HttpError &e) {
        throw OAuthTokenError(e.status(),
                              QStringLiteral("The token endpoint could not be reached: ") + withoutSecrets(e.text(), hidden));
    }
    co_return readTokenAnswer(answer, QDateTime::currentDateTimeUtc(), hidden);
}

} // namespace oauth

OAuth2Client::OAuth2Client(OAuth2Credentials credentials, std::optional<OAuth2Endpoint> endpoint, RestClient *http)
    : m_credentials(std::move(credentials)), m_endpoint(std::move(endpoint)), m_http(http)
{
}

QCoro::Task<void> OAuth2Client::refreshCredentials()
{
    if (!canRefresh())
        throw ConnectorError(QStringLiteral("The OAuth sign-in has ended and cannot be renewed: sign in again"));
    const QPointer<OAuth2Client> self(this);
    const OAuth2Endpoint endpoint = *m_endpoint;
    const QString refreshToken = *m_credentials.refreshToken;
    RestClient *http = m_http;
    const QString scope = m_credentials.scopes.join(QLatin1Char(' '));
    // Requests that find the token ended while a renewal runs wait for that renewal.
    auto renewal = m_refresh.run([endpoint, refreshToken, http, scope]() -> QCoro::Task<OAuth2Credentials> {
        oauth::FormFields form{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                               {QStringLiteral("refresh_token"), refreshToken}};
        if (!scope.isEmpty())
            form.append({QStringLiteral("scope"), scope});
        return oauth::requestToken(endpoint, std::move(form), http);
    });
    OAuth2Credentials renewed = co_await std::move(renewal);
    if (!self)
        co_return;
    // An endpoint may keep the refresh token (RFC 6749 section 6): the old one then stays valid.
    if (!renewed.refreshToken)
        renewed.refreshToken = m_credentials.refreshToken;
    if (!renewed.idToken)
        renewed.idToken = m_credentials.idToken;
    if (renewed.scopes.isEmpty())
        renewed.scopes = m_credentials.scopes;
    m_credentials = std::move(renewed);
    Q_EMIT credentialsChanged();
}

QCoro::Task<RestResponse> OAuth2Client::send(RestRequest request)
{
    const QPointer<OAuth2Client> self(this);
    const QByteArray staleBearer = "Bearer " + m_credentials.accessToken.toUtf8();
    if (m_credentials.isExpired() && canRefresh()) {
        co_await refreshCredentials();
        if (!self)
            throw ConnectorError(QStringLiteral("The OAuth sign-in ended while its token was renewed"));
    }
    const QByteArray bearer = "Bearer " + m_credentials.accessToken.toUtf8();
    // The caller put the token it saw into the request; after a renewal that one has ended.
    if (!request.hasHeader("authorization") || request.header("authorization") == staleBearer)
        request.setHeader(QByteArray("authorization"), bearer);
    // The providers answer in their own formats unless asked for JSON.
    request.setHeader(QByteArray("accept"), QByteArray("application/json"));
    RestClient &client = m_http ? *m_http : RestClient::shared();
    co_return co_await client.sendForResponse(std::move(request));
}
