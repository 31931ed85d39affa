#include "core/connectors/sap_cloud_rest.h"

#include "core/connectors/connector_environment.h"
#include "core/connectors/connector_instance.h"
#include "core/connectors/http_error.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/origin.h"
#include "core/connectors/payload_cleaning.h"
#include "core/connectors/rest_client.h"
#include "core/connectors/sap_csrf_exchange.h"

namespace {

bool isCredential(const QString &name)
{
    return name.compare(QLatin1String("apikey"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("authorization"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::shared_ptr<OAuthClient> SapCloudRest::chooseClient() const
{
    const auto type = appInstance().authorizationType();
    std::shared_ptr<OAuthClient> client = getClient();
    if (!client && (type == AuthorizationType::OAuth2 || type == AuthorizationType::OAuth2Local))
        throw ConnectorError(QStringLiteral("The instance has not finished its OAuth sign-in"));
    return client;
}

HeaderMap SapCloudRest::loginHeadersFor(const QUrl &url, bool isPostOrPatch)
{
    HeaderMap headers = env().sapCloudLoginHeaders(isPostOrPatch);
    // The SAP login map holds the credentials of the logged-in SAP Cloud instance: never send
    // them to another host.
    const std::optional<QString> host = env().sessionHost(EntityType::sapHanaCloud);
    if (!host || !connectors::sameOrigin(url, *host))
        headers.removeIf([](const auto &entry) { return isCredential(entry.key()); });
    return headers;
}

QCoro::Task<RestResponse> SapCloudRest::completeRequest(RestRequest request)
{
    const RawReply raw = co_await env().httpClient().send(std::move(request));
    m_serverResponse = raw;
    m_responseHeaders = raw.headerLists();
    RestResponse response = RestResponse::fromRaw(raw);
    response.body = decodeUtf8Body(raw.body);
    co_return response;
}

QCoro::Task<std::optional<RestResponse>> SapCloudRest::get(RestAddress address)
{
    const std::shared_ptr<OAuthClient> client = chooseClient();
    const QUrl url = address.toUrl();
    if (client)
        co_return co_await sendThroughOAuth(client, makeRequest("GET", url, {}));

    RestRequest request = makeRequest("GET", url, loginHeadersFor(url, false));
    request.setHeader(QByteArray("x-csrf-token"), QByteArray("fetch"));
    RestResponse response = co_await completeRequest(std::move(request));
    const QList<QByteArray> tokens = m_serverResponse->headerValues("x-csrf-token");
    if (!tokens.isEmpty())
        env().setCurrentCsrfToken(QString::fromUtf8(tokens.first().trimmed()));
    co_return response;
}

QCoro::Task<RestResponse> SapCloudRest::post(QString address, Value payload, std::optional<HrefLinkType>)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    if (auto client = chooseClient())
        co_return co_await sendThroughOAuth(client,
                                            makeRequest("POST", RestAddress(address).toUrl(), {}, jsonBody(cleaned)));
    co_return co_await httpPost(std::move(address), cleaned);
}

QCoro::Task<std::optional<RestResponse>> SapCloudRest::put(QString address, Value payload)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    if (auto client = chooseClient())
        co_return co_await sendThroughOAuth(client,
                                            makeRequest("PUT", RestAddress(address).toUrl(), {}, jsonBody(cleaned)));
    co_return co_await httpPost(std::move(address), cleaned);
}

QCoro::Task<std::optional<RestResponse>> SapCloudRest::patch(QString address, Value payload)
{
    if (auto client = chooseClient())
        co_return co_await sendThroughOAuth(client,
                                            makeRequest("PATCH", RestAddress(address).toUrl(), {}, jsonBody(payload)));
    co_return co_await httpPatch(std::move(address), std::move(payload));
}

QCoro::Task<RestResponse> SapCloudRest::httpPost(QString address, Value payload)
{
    co_return co_await writeSequence("POST", std::move(address), std::move(payload));
}

QCoro::Task<RestResponse> SapCloudRest::httpPatch(QString address, Value payload)
{
    co_return co_await writeSequence("PATCH", std::move(address), std::move(payload));
}

QCoro::Task<RestResponse> SapCloudRest::writeSequence(QByteArray method, QString address, Value payload)
{
    const QUrl url = RestAddress(address).toUrl(false);

    RestRequest tokenRequest = makeRequest("GET", url, loginHeadersFor(url, false));
    tokenRequest.setHeader(QByteArray("x-csrf-token"), QByteArray("fetch"));
    // This reply only hands out the session: it is not kept on the connector.
    const RawReply tokenReply = co_await env().httpClient().send(std::move(tokenRequest));
    const SapCsrfExchange exchange = SapCsrfExchange::fromReply(tokenReply);
    if (exchange.cookies.isEmpty())
        throw ConnectorError(QStringLiteral("The server opened no session (no cookie) for the write"));
    if (!exchange.token)
        throw ConnectorError(QStringLiteral("The server handed out no CSRF token for the write"));

    // The write authenticates by the session the GET opened: no API key, no Authorization.
    HeaderMap headers = env().sapCloudLoginHeaders(true);
    headers.removeIf([](const auto &entry) { return isCredential(entry.key()); });
    RestRequest write = makeRequest(method, url, headers, jsonBody(payload));
    write.setHeader(QByteArray("x-csrf-token"), *exchange.token);
    write.setHeader(QByteArray("cookie"), exchange.cookieHeader());
    write.setHeader(QByteArray("content-type"), QByteArray("application/json"));
    if (!exchange.entityTags.isEmpty())
        write.setHeader(QByteArray("if-match"), exchange.entityTags.join(", "));
    co_return co_await completeRequest(std::move(write));
}
