#include "core/connectors/external_rest.h"

#include "core/connectors/connector_environment.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/http_error.h"
#include "core/connectors/payload_cleaning.h"

QCoro::Task<RestResponse> ExternalRest::send(RestRequest request, bool withInstanceHeaders)
{
    if (auto client = getClient())
        co_return co_await sendThroughOAuth(client, std::move(request));
    if (withInstanceHeaders)
        request.addHeaders(env().instanceHeaders(appInstance()));
    co_return co_await sendOneShot(std::move(request));
}

QCoro::Task<std::optional<RestResponse>> ExternalRest::get(RestAddress address)
{
    if (address.isAbsent() || !address.text().trimmed().startsWith(QLatin1String("http")))
        co_return std::nullopt;
    const QUrl url = address.toUrl();
    if (auto client = getClient())
        co_return co_await sendThroughOAuth(client, makeRequest("GET", url, {}));
    try {
        co_return co_await sendOneShot(makeRequest("GET", url, {}));
    } catch (const HttpError &) {
        co_return std::nullopt;  // a read that could not be sent answers nothing
    }
}

QCoro::Task<RestResponse> ExternalRest::post(QString address, Value payload, std::optional<HrefLinkType>)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    co_return co_await send(makeRequest("POST", RestAddress(address).toUrl(), {}, jsonBody(cleaned)), true);
}

QCoro::Task<std::optional<RestResponse>> ExternalRest::put(QString address, Value payload)
{
    co_return co_await send(makeRequest("PUT", RestAddress(address).toUrl(), {}, jsonBody(payload)), false);
}

QCoro::Task<std::optional<RestResponse>> ExternalRest::patch(QString address, Value payload)
{
    co_return co_await send(makeRequest("PATCH", RestAddress(address).toUrl(), {}, jsonBody(payload)), false);
}

QCoro::Task<RestResponse> ExternalRest::delete_(QString address)
{
    co_return co_await send(makeRequest("DELETE", RestAddress(address).toUrl(), {}), true);
}
