/*
 * Hands out connectors from a process-wide cache and supplies the steps they share for building,
 * limiting and sending requests. makeRequest() stamps a request with the instance's credential
 * origins, within() limits a read, and the request then leaves through an OAuth client or as a
 * one-shot call on httpClient(). get() wraps the connector's own read() and checks the size of
 * what came back. The cache has no lock, so init(), forget() and clearCache() must run on one
 * thread.
 */
#include "core/connectors/rest_service.h"

#include "core/connectors/app_instance_view.h"
#include "core/connectors/basic_auth_rest.h"
#include "core/connectors/connector_environment.h"
#include "core/connectors/credential_gate.h"
#include "core/connectors/external_rest.h"
#include "core/connectors/http_error.h"
#include "core/connectors/ms_dynamics_rest.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/oracle_cloud_rest.h"
#include "core/connectors/oracle_cloud_similar_rest.h"
#include "core/connectors/rest_client.h"
#include "core/connectors/sap_cloud_rest.h"
#include "core/foundation/back_end_profile.h"
#include "core/net/path_params.h"
#include "core/net/server_link.h"
#include "core/session/alternate_hosts.h"
#include "core/session/connector_instance.h"

#include <QUrlQuery>

#include <algorithm>
#include <exception>

#include <map>

namespace {

// Cached connectors by instance: "id:<id>" for a stored instance, "name:<name>" otherwise.
std::map<QString, std::shared_ptr<RestService>> &connectorCache()
{
    static std::map<QString, std::shared_ptr<RestService>> cache;
    return cache;
}

// The prefixes keep an instance with id 7 ("id:7") apart from an unsaved one named "7" ("name:7").
// Unsaved instances without a name share the key "name:", so the key alone does not prove a match;
// servesSameBackEnd() decides that.
QString cacheKey(const ConnectorInstance &instance)
{
    if (const auto id = instance.id())
        return QStringLiteral("id:%1").arg(*id);
    return QStringLiteral("name:") + instance.instanceName().value_or(QString());
}

std::shared_ptr<RestService> makeConnector(std::shared_ptr<ConnectorInstance> instance)
{
    switch (backend::profile(instance->type()).connector) {
    case backend::Connector::oracleCloud:
        return std::make_shared<OracleCloudRest>(std::move(instance));
    case backend::Connector::sapCloud:
        return std::make_shared<SapCloudRest>(std::move(instance));
    case backend::Connector::oracleCloudSimilar:
        return std::make_shared<OracleCloudSimilarRest>(std::move(instance));
    case backend::Connector::serviceNow:
        return std::make_shared<ServiceNowRest>(std::move(instance));
    case backend::Connector::salesForce:
        return std::make_shared<SalesForceRest>(std::move(instance));
    case backend::Connector::quickBooks:
        return std::make_shared<QuickBooksRest>(std::move(instance));
    case backend::Connector::msDynamics:
        return std::make_shared<MsDynamicsRest>(std::move(instance));
    case backend::Connector::external:
        return std::make_shared<ExternalRest>(std::move(instance));
    }
    // Reached only for a value that matches no case above. The switch has no default, so compilers
    // can warn when a new enumerator is left out.
    return std::make_shared<OracleCloudRest>(std::move(instance));
}

} // namespace

QUrl RestAddress::toUrl() const
{
    if (!m_address)
        throw ConnectorError(QStringLiteral("No address to send the request to"));
    return m_address->url();
}

// The instance must not be null, since its id, type and host are read here at once. That works
// because m_instance is declared before m_madeFor and so is initialised first. The copies record
// what the connector was made for, even if the instance changes later.
RestService::RestService(std::shared_ptr<ConnectorInstance> instance)
    : m_instance(std::move(instance)),
      m_madeFor{m_instance->id(), m_instance->type(), m_instance->hostAddress()}
{
}

// The identity test alone is not enough, because a record can be edited in place. If its host
// changes from A to B, the identity still matches but m_madeFor.host is still A, so init() makes a
// new connector.
bool RestService::servesSameBackEnd(const ConnectorInstance &instance) const
{
    return instance.identity() == m_instance->identity() && instance.id() == m_madeFor.id
           && instance.type() == m_madeFor.type && instance.hostAddress() == m_madeFor.host;
}

RestService::~RestService() = default;

std::shared_ptr<RestService> RestService::init(std::shared_ptr<ConnectorInstance> instance)
{
    if (!instance)
        throw ConnectorError(QStringLiteral("A connector needs an instance"));
    auto &cache = connectorCache();
    // Taken before the instance is moved into makeConnector() below.
    const QString key = cacheKey(*instance);
    const auto found = cache.find(key);
    if (found != cache.end() && found->second->servesSameBackEnd(*instance))
        return found->second;
    std::shared_ptr<RestService> connector = makeConnector(std::move(instance));
    // Replaces a connector that no longer fits. Callers still holding the old one keep it alive
    // through their shared pointer.
    cache[key] = connector;
    return connector;
}

std::shared_ptr<RestService> RestService::init(std::shared_ptr<AppInstance> instance)
{
    if (!instance)
        throw ConnectorError(QStringLiteral("A connector needs an instance"));
    // A new view is made on each call, so reuse of a cached connector rests on the identity, id,
    // type and host the view reports.
    return init(std::static_pointer_cast<ConnectorInstance>(std::make_shared<AppInstanceView>(std::move(instance))));
}

void RestService::forget(const ConnectorInstance &instance)
{
    auto &cache = connectorCache();
    const auto found = cache.find(cacheKey(instance));
    // Another record may have taken over the same key, and its connector must stay. Only the
    // identity is compared, so a record whose host or type has changed since is still dropped.
    if (found != cache.end() && found->second->appInstance().identity() == instance.identity())
        cache.erase(found);
}

void RestService::clearCache() { connectorCache().clear(); }

// The default for connectors without this operation. It is an ordinary function rather than a
// coroutine, so the exception leaves at the call itself, before there is a task to await; the two
// defaults below do the same.
QCoro::Task<RestResponse> RestService::delete_(net::RequestAddress, std::optional<QString>)
{
    throw NotImplementedError(QStringLiteral("delete"));
}

QCoro::Task<std::optional<Value>> RestService::fetchEntityDetails(net::RequestAddress, QString)
{
    throw NotImplementedError(QStringLiteral("fetchEntityDetails"));
}

QCoro::Task<RestResponse> RestService::fileUpload(net::RequestAddress, UploadFile)
{
    throw NotImplementedError(QStringLiteral("fileUpload"));
}

HeaderMap RestService::getHeaderForOAuth(const OAuthClient &client) const
{
    return {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
            {QStringLiteral("authorization"), QStringLiteral("Bearer ") + client.accessToken()}};
}

std::shared_ptr<OAuthClient> RestService::getClient() const
{
    // An instance may hold an OAuth client and still sign in another way; such a client is not
    // returned here, but getClientForRest() does return it.
    const auto type = m_instance->authorizationType();
    if (type == AuthorizationType::OAuth2 || type == AuthorizationType::OAuth2Local)
        return m_instance->oAuthClient();
    return nullptr;
}

std::shared_ptr<OAuthClient> RestService::getClientForRest() const
{
    if (auto own = m_instance->oAuthClient())
        return own;
    // Only a stored instance has a client registered for it: one kept under no id could belong to
    // any unsaved instance.
    if (const auto id = m_instance->id()) {
        if (auto registered = env().registeredOAuthClient(id))
            return registered;
    }
    return getClient();
}

ConnectorEnvironment &RestService::env() { return ConnectorEnvironment::current(); }

QStringList RestService::credentialOrigins() const
{
    // Collected anew for each request, so a change of the host or of the alternate hosts applies
    // from the next one. A request already built keeps the list it was given.
    QStringList origins;
    if (const auto host = m_instance->hostAddress())
        origins.append(*host);
    origins.append(AlternateHosts::of(m_instance->id()));
    return origins;
}

RestClient &RestService::httpClient()
{
    RestClient *client = env().httpClient();
    return client ? *client : RestClient::shared();
}

QCoro::Task<std::optional<RestResponse>> RestService::get(RestAddress address, ReadBudget budget)
{
    // Read before the address is moved into read(); it is needed only for the error below.
    const QString host = address.isAbsent() ? QString() : QUrl(address.text()).host();
    auto reading = read(std::move(address), budget);
    std::optional<RestResponse> reply = co_await std::move(reading);
    // A reply that carries only text is measured by its UTF-8 length, so "é" counts as 2 bytes. An
    // absent reply counts as 0, and one exactly as large as the budget passes.
    const qint64 size = reply ? (reply->bytes.isEmpty() ? reply->body.toUtf8().size() : reply->bytes.size()) : 0;
    if (size > budget.maxBytes)
        throw ReplyTooLargeError(budget.maxBytes, host);
    co_return reply;
}

RestRequest RestService::within(RestRequest request, const ReadBudget &budget)
{
    // The smaller cap wins: the default 256 MiB under a page() budget becomes 64 MiB, and a
    // negative budget becomes 0. The deadline and row limit below are not compared but
    // overwritten.
    request.maxReplyBytes = std::min(request.maxReplyBytes, std::max<qint64>(budget.maxBytes, 0));
    request.deadline = budget.deadline;
    request.maxRecords = budget.maxRecords;
    return request;
}

// Adds no Content-Type for a body; the caller's headers or the sending step must supply it.
RestRequest RestService::makeRequest(QByteArray method, QUrl url, const HeaderMap &headers,
                                     std::optional<QByteArray> body) const
{
    RestRequest request;
    request.credentialOrigins = credentialOrigins();
    request.method = std::move(method);
    request.url = std::move(url);
    request.addHeaders(headers);
    request.body = std::move(body);
    return request;
}

RestRequest RestService::makeRequest(QByteArray method, QUrl url, std::optional<QByteArray> body) const
{
    return makeRequest(std::move(method), std::move(url), HeaderMap(), std::move(body));
}

QByteArray RestService::jsonBody(const Value &payload)
{
    return QByteArray::fromStdString(payload.dump());
}

QCoro::Task<RestResponse> RestService::sendWithoutCredentials(QByteArray method, net::OpenAddress address,
                                                             std::optional<Value> payload, ReadBudget budget)
{
    RestRequest request;
    request.method = std::move(method);
    request.url = address.url();
    if (payload) {
        request.setHeader(QByteArray("Content-Type"), QByteArray("application/json"));
        request.body = jsonBody(*payload);
    }
    // The comparison is case-sensitive, so the method must be passed as "GET" for the budget to
    // apply. Other methods keep the default reply cap and have no deadline.
    if (request.method == "GET")
        request = within(std::move(request), budget);
    co_return co_await httpClient().sendForResponse(std::move(request));
}

QCoro::Task<RestResponse> RestService::sendOneShot(RestRequest request)
{
    co_return co_await httpClient().sendForResponse(std::move(request));
}

// The OAuth headers replace any of the same name already on the request, whatever their case. With
// the default map a body's own Content-Type becomes application/json; a request that must keep its
// headers goes through sendThroughClient() instead.
QCoro::Task<RestResponse> RestService::sendThroughOAuth(std::shared_ptr<OAuthClient> client, RestRequest request) const
{
    // Off the instance's origins the client is not used and the gate strips the bearer token.
    request.addHeaders(getHeaderForOAuth(*client));
    co_return co_await sendThroughClient(std::move(client), std::move(request));
}

QCoro::Task<RestResponse> RestService::sendThroughClient(std::shared_ptr<OAuthClient> client, RestRequest request) const
{
    if (!connectors::onCredentialOrigin(request.url, request.credentialOrigins)) {
        connectors::logWithheld(request.url, QStringLiteral("the OAuth client"));
        co_return co_await sendOneShot(std::move(request));
    }
    // The coroutine holds the shared pointer by value, so the client outlives the awaited send.
    co_return co_await client->send(std::move(request));
}

QCoro::Task<RestResponse> RestService::sendAuthorised(RestRequest request, bool withInstanceHeaders) const
{
    // The OAuth client takes precedence, and withInstanceHeaders then has no effect.
    if (auto client = getClient())
        co_return co_await sendThroughOAuth(client, std::move(request));
    if (withInstanceHeaders)
        request.addHeaders(env().instanceHeaders(appInstance()));
    co_return co_await sendOneShot(std::move(request));
}

QCoro::Task<std::optional<RestResponse>> RestService::getAbsolute(RestAddress address, ReadBudget budget,
                                                                  bool withInstanceHeaders) const
{
    if (address.isAbsent())
        co_return std::nullopt;
    RestRequest request = within(makeRequest("GET", address.toUrl()), budget);
    // This path lies outside the try below, so a failure here reaches the caller as an exception
    // instead of an absent answer.
    if (auto client = getClient())
        co_return co_await sendThroughOAuth(client, std::move(request));
    if (withInstanceHeaders)
        request.addHeaders(env().instanceHeaders(appInstance()));
    // A failed read answers nothing, but for one cut off at its budget: that is no failure to
    // reach the server, and the reader holding the budget says so.
    // Kept whole (its own kind) and thrown after the catch: a coroutine rethrowing inside one
    // loses its result under g++ 12 (see developer notes).
    std::exception_ptr cutOff;
    try {
        // A reply with an error status, such as 404, is still returned; only a request that throws
        // can become absent.
        co_return co_await sendOneShot(std::move(request));
    } catch (const ReadCutOffError &) {
        cutOff = std::current_exception();
    } catch (const HttpError &) {
        co_return std::nullopt;
    }
    // Reached only after a cut-off was stored, as every other path has returned or thrown.
    std::rethrow_exception(cutOff);
}

HeaderMap RestService::oracleLoginHeadersFor(const QUrl &url, std::optional<HrefLinkType> linkType)
{
    HeaderMap headers = env().oracleCloudLoginHeaders(linkType);
    const std::optional<QString> host = env().sessionHost(EntityType::oracleCloud);
    // Without a logged-in Oracle Cloud host there is nothing to match, so the credentials are
    // dropped then too.
    if (!host || !ServerLink::sameOrigin(url, *host)) {
        const QString contentType = headers.value(QStringLiteral("Content-Type"));
        headers.clear();
        headers.insert(QStringLiteral("Content-Type"), contentType);
    }
    return headers;
}

QCoro::Task<std::optional<Value>> RestService::fetchOracleEntityDetails(net::RequestAddress resource, QString query)
{
    // The whole query is one parameter value: "&", "#", "+" and "%" in it are data, never a new
    // parameter or the end of the address.
    QUrl url = resource.url();
    QUrlQuery parameters;
    // addQueryItem() expects text that is already percent-encoded: "A&B 5%" is passed as
    // "A%26B%205%25". The setQuery() below replaces any query the resource already had.
    parameters.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(query)));
    url.setQuery(parameters);
    // The full encoded address is the cache key, so the same query on two resources is kept twice.
    const QString fullUrl = url.toString(QUrl::FullyEncoded);
    if (auto cached = env().cachedEntityDetails(fullUrl))
        co_return cached;
    try {
        // Login headers pass two checks: oracleLoginHeadersFor() compares the address with the
        // session host, and the client sends credentials only to the origins makeRequest() listed
        // for this instance.
        const RestResponse response =
            co_await sendOneShot(within(makeRequest("GET", url, oracleLoginHeadersFor(url, std::nullopt)), ReadBudget::page()));
        // Only a successful reply is a result worth keeping: an error page cached here would
        // answer every later validation of the same query.
        if (!response.isSuccess())
            co_return std::nullopt;
        std::optional<Value> decoded = value::parse(response.body);
        // A reply that is not a JSON object is neither returned nor cached, so the next call asks
        // the server again.
        if (!decoded || !decoded->is_object())
            co_return std::nullopt;
        env().cacheEntityDetails(fullUrl, *decoded);
        co_return decoded;
    } catch (const std::exception &) {
        // Unlike getAbsolute(), this also turns a read cut off at its budget into an absent
        // answer.
        co_return std::nullopt;
    }
}
