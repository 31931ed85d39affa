/*
 * Sends reads and changes to an OData service by one of two roads, picked per call by whether
 * chooseClient() yields an OAuth client. With a client, requests go through it and no CSRF token
 * is asked for. Without one, they carry the login headers: a read records the token it is handed,
 * while a change runs writeSequence(), which gets a session, sends, and repeats once if the token
 * is refused. Replies passing through completeRequest() are kept on the connector, and the repeat
 * is decided from that kept reply.
 */
#include "core/connectors/sap_cloud_rest.h"

#include "core/connectors/connector_environment.h"
#include "core/connectors/http_error.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/payload_cleaning.h"
#include "core/connectors/rest_client.h"
#include "core/connectors/sap_csrf_exchange.h"
#include "core/net/odata_reply.h"
#include "core/net/server_link.h"
#include "core/session/connector_instance.h"

namespace {

// Header names are compared without regard to case, as HTTP treats them, so "Authorization" and
// "APIKey" both match.
bool isCredential(const QString &name)
{
    return name.compare(QLatin1String("apikey"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("authorization"), Qt::CaseInsensitive) == 0;
}

} // namespace

// A client that exists is used whatever the authorization type says; the type only decides whether
// a missing one is an error or means the login-header road.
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
    // With no session host known there is nothing to compare the address with, so the credentials
    // are dropped then too. The other login headers stay.
    if (!host || !ServerLink::sameOrigin(url, *host))
        headers.removeIf([](const auto &entry) { return isCredential(entry.key()); });
    return headers;
}

// Stores the raw reply before decoding it, because callers go back to m_serverResponse for raw
// headers: read() for the token, writeSequence() for the refusal.
QCoro::Task<RestResponse> SapCloudRest::completeRequest(RestRequest request)
{
    const RawReply raw = co_await httpClient().send(std::move(request));
    m_serverResponse = raw;
    m_responseHeaders = raw.headerLists();
    RestResponse response = RestResponse::fromRaw(raw);
    response.body = decodeUtf8Body(raw.body);
    co_return response;
}

QCoro::Task<std::optional<RestResponse>> SapCloudRest::read(RestAddress address, ReadBudget budget)
{
    const std::shared_ptr<OAuthClient> client = chooseClient();
    const QUrl url = address.toUrl();
    if (client)
        co_return co_await sendThroughOAuth(client, within(makeRequest("GET", url), budget));

    RestRequest request = within(makeRequest("GET", url, loginHeadersFor(url, false)), budget);
    request.setHeader(QByteArray("x-csrf-token"), QByteArray("fetch"));
    RestResponse response = co_await completeRequest(std::move(request));
    // A reply without a token leaves the one recorded earlier in place.
    const QList<QByteArray> tokens = m_serverResponse->headerValues("x-csrf-token");
    if (!tokens.isEmpty())
        env().setCurrentCsrfToken(QString::fromUtf8(tokens.first().trimmed()));
    co_return response;
}

QCoro::Task<RestResponse> SapCloudRest::throughOAuth(std::shared_ptr<OAuthClient> client, QByteArray method,
                                                     net::RequestAddress address, std::optional<Value> payload,
                                                     std::optional<QString> entityTag)
{
    const QUrl url = address.url();
    // Without a tag from the caller, the record is read first and its current tag is used, so
    // If-Match then guards only the time between this read and the change. A POST has no record
    // yet and skips this.
    if (!entityTag && method != "POST") {
        const RestResponse read = co_await sendThroughOAuth(client, makeRequest("GET", url));
        const auto header = read.headers.constFind(QStringLiteral("etag"));
        // Both the header and the parsed body are handed over as sources of the tag; a body that
        // does not parse counts as an empty value.
        entityTag = ODataReply::entityTag(header == read.headers.cend() ? std::nullopt : std::optional(*header),
                                          value::parse(read.body).value_or(Value()));
    }
    RestRequest request = makeRequest(method, url, payload ? std::optional(jsonBody(*payload)) : std::nullopt);
    if (entityTag)
        request.setHeader(QByteArray("if-match"), entityTag->toUtf8());
    const RestResponse response = co_await sendThroughOAuth(client, std::move(request));
    ensureNotStale(response);
    co_return response;
}

QCoro::Task<RestResponse> SapCloudRest::post(net::RequestAddress address, Value payload, std::optional<HrefLinkType>)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    if (auto client = chooseClient())
        co_return co_await throughOAuth(client, "POST", std::move(address), cleaned, std::nullopt);
    co_return co_await httpPost(std::move(address), cleaned);
}

QCoro::Task<std::optional<RestResponse>> SapCloudRest::put(net::RequestAddress address, Value payload,
                                                            std::optional<QString> entityTag)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    if (auto client = chooseClient())
        co_return co_await throughOAuth(client, "PUT", std::move(address), cleaned, std::move(entityTag));
    co_return co_await writeSequence("PUT", std::move(address), cleaned, std::move(entityTag));
}

QCoro::Task<std::optional<RestResponse>> SapCloudRest::patch(net::RequestAddress address, Value payload,
                                                              std::optional<QString> entityTag)
{
    // Unlike post() and put(), this passes the payload on as given, without
    // cleanDataBeforePosting().
    if (auto client = chooseClient())
        co_return co_await throughOAuth(client, "PATCH", std::move(address), std::move(payload), std::move(entityTag));
    co_return co_await httpPatch(std::move(address), std::move(payload), std::move(entityTag));
}

// Goes straight to the login-header road: no OAuth client is looked for and the payload is not
// cleaned, both of which post() does before it calls this.
QCoro::Task<RestResponse> SapCloudRest::httpPost(net::RequestAddress address, Value payload)
{
    co_return co_await writeSequence("POST", std::move(address), std::move(payload), std::nullopt);
}

QCoro::Task<RestResponse> SapCloudRest::httpPatch(net::RequestAddress address, Value payload, std::optional<QString> entityTag)
{
    co_return co_await writeSequence("PATCH", std::move(address), std::move(payload), std::move(entityTag));
}

QCoro::Task<SapCsrfExchange> SapCloudRest::fetchSession(QUrl url, QList<QByteArray> cookies)
{
    const QUrl root = ODataReply::serviceRoot(url);
    RestRequest request = makeRequest("GET", root, loginHeadersFor(root, false));
    request.setHeader(QByteArray("x-csrf-token"), QByteArray("fetch"));
    SapCsrfExchange earlier;
    // Copied rather than moved, since the same cookies may be needed again once the reply is in.
    earlier.cookies = cookies;
    if (!cookies.isEmpty())
        request.setHeader(QByteArray("cookie"), earlier.cookieHeader());
    // This reply only hands out the session: it is not kept on the connector.
    const RawReply reply = co_await httpClient().send(std::move(request));
    SapCsrfExchange session = SapCsrfExchange::fromReply(reply);
    // A reply that sets no cookies leaves the session as it was, so the ones sent are carried on;
    // otherwise the change would go out with a token but without the cookies of its session.
    if (session.cookies.isEmpty())
        session.cookies = std::move(cookies);
    co_return session;
}

// The session is held by reference while the request is under way, so the caller must keep it
// alive until this has been awaited.
QCoro::Task<RestResponse> SapCloudRest::sendChange(QByteArray method, QUrl url, std::optional<Value> payload,
                                                   const SapCsrfExchange &session, std::optional<QString> entityTag)
{
    // The instance's own credentials go with the change, to its own origin only; a CSRF session,
    // when the server keeps one, adds its token and cookies.
    const std::optional<QByteArray> body = payload ? std::optional(jsonBody(*payload)) : std::nullopt;
    RestRequest request = makeRequest(method, url, loginHeadersFor(url, true), body);
    // Any token in the login headers is dropped first, so the change carries the token of its own
    // session or none.
    request.removeHeader("x-csrf-token");
    if (session.token)
        request.setHeader(QByteArray("x-csrf-token"), *session.token);
    if (!session.cookies.isEmpty())
        request.setHeader(QByteArray("cookie"), session.cookieHeader());
    if (payload)
        request.setHeader(QByteArray("content-type"), QByteArray("application/json"));
    if (entityTag)
        request.setHeader(QByteArray("if-match"), entityTag->toUtf8());
    co_return co_await completeRequest(std::move(request));
}

// Runs in a fixed order: session (and tag, if missing), change, at most one repeat, then the check
// for a stale record. A PATCH without a tag thus takes two requests, GET and PATCH, and four if
// the token is refused.
QCoro::Task<RestResponse> SapCloudRest::writeSequence(QByteArray method, net::RequestAddress address,
                                                      std::optional<Value> payload, std::optional<QString> entityTag)
{
    const QUrl url = address.url();

    SapCsrfExchange session;
    if (!entityTag && method != "POST") {
        // No loaded version: read the record's current tag, and the session with it in one request.
        RestRequest read = makeRequest("GET", url, loginHeadersFor(url, false));
        read.setHeader(QByteArray("x-csrf-token"), QByteArray("fetch"));
        // Sent directly and not through completeRequest(), so this preparatory read does not
        // replace the reply kept on the connector.
        const RawReply reply = co_await httpClient().send(std::move(read));
        session = SapCsrfExchange::fromReply(reply);
        const QList<QByteArray> tags = reply.headerValues("etag");
        const std::optional<QString> header =
            tags.isEmpty() ? std::nullopt : std::optional(QString::fromUtf8(tags.first()));
        entityTag = ODataReply::entityTag(header, value::parse(reply.body).value_or(Value()));
    } else {
        const QList<QByteArray> noCookies;
        session = co_await fetchSession(url, noCookies);
    }

    RestResponse response = co_await sendChange(method, url, payload, session, entityTag);
    // sendChange() has just stored its raw reply, which is what is tested here.
    if (m_serverResponse && SapCsrfExchange::asksForToken(*m_serverResponse)) {
        // The token expired with its session (or the server wants one after all): once more.
        session = co_await fetchSession(url, session.cookies);
        // The entity tag is reused, not read anew: if the record changed in between, the repeat
        // must still fail on If-Match. A second refusal is not retried but returned.
        response = co_await sendChange(method, url, payload, session, entityTag);
    }
    // Checked only after the repeat, so the verdict falls on the final reply.
    ensureNotStale(response, url.host());
    co_return response;
}
