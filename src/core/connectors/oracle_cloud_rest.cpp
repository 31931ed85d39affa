#include "core/connectors/oracle_cloud_rest.h"

#include "core/connectors/connector_environment.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/payload_cleaning.h"

QCoro::Task<std::optional<RestResponse>> OracleCloudRest::read(RestAddress address, ReadBudget budget)
{
    if (address.isAbsent())
        co_return std::nullopt;
    const QUrl url = address.toUrl();
    if (auto client = getClient())
        co_return co_await sendThroughOAuth(client, within(makeRequest("GET", url), budget));
    co_return co_await sendOneShot(within(makeRequest("GET", url, oracleLoginHeadersFor(url, std::nullopt)), budget));
}

QCoro::Task<RestResponse> OracleCloudRest::sendCleaned(QByteArray method, net::RequestAddress address, Value payload,
                                                       std::optional<HrefLinkType> linkType)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    // An empty creation goes out without a body, through either road.
    const std::optional<QByteArray> body = cleaned.empty() ? std::nullopt : std::optional(jsonBody(cleaned));
    const QUrl url = address.url();
    if (auto client = getClient())
        co_return co_await sendThroughOAuth(client, makeRequest(method, url, body));
    co_return co_await sendOneShot(makeRequest(method, url, oracleLoginHeadersFor(url, linkType), body));
}

QCoro::Task<RestResponse> OracleCloudRest::post(net::RequestAddress address, Value payload, std::optional<HrefLinkType> linkType)
{
    co_return co_await sendCleaned("POST", std::move(address), std::move(payload), linkType);
}

QCoro::Task<std::optional<RestResponse>> OracleCloudRest::put(net::RequestAddress address, Value payload, std::optional<QString>)
{
    co_return co_await sendCleaned("PUT", std::move(address), std::move(payload), std::nullopt);
}

QCoro::Task<std::optional<RestResponse>> OracleCloudRest::patch(net::RequestAddress address, Value payload, std::optional<QString>)
{
    const QUrl url = address.url();
    RestRequest request = makeRequest("PATCH", url, jsonBody(payload));
    if (auto client = getClient())
        co_return co_await sendThroughOAuth(client, std::move(request));
    request.addHeaders(oracleLoginHeadersFor(url, std::nullopt));
    co_return co_await sendOneShot(std::move(request));
}

QCoro::Task<RestResponse> OracleCloudRest::delete_(net::RequestAddress address, std::optional<QString>)
{
    const QUrl url = address.url();
    if (auto client = getClient())
        co_return co_await sendThroughOAuth(client, makeRequest("DELETE", url));
    co_return co_await sendOneShot(makeRequest("DELETE", url, env().instanceHeaders(appInstance())));
}

QCoro::Task<std::optional<Value>> OracleCloudRest::fetchEntityDetails(net::RequestAddress resource, QString query)
{
    co_return co_await fetchOracleEntityDetails(std::move(resource), std::move(query));
}
