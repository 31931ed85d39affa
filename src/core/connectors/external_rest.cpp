#include "core/connectors/external_rest.h"

#include "core/connectors/connector_environment.h"
#include "core/connectors/http_error.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/payload_cleaning.h"

QCoro::Task<std::optional<RestResponse>> ExternalRest::read(RestAddress address, ReadBudget budget)
{
    co_return co_await getAbsolute(std::move(address), budget, false);
}

QCoro::Task<RestResponse> ExternalRest::post(net::RequestAddress address, Value payload, std::optional<HrefLinkType>)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    co_return co_await sendAuthorised(makeRequest("POST", address.url(), jsonBody(cleaned)), true);
}

QCoro::Task<std::optional<RestResponse>> ExternalRest::put(net::RequestAddress address, Value payload, std::optional<QString>)
{
    co_return co_await sendAuthorised(makeRequest("PUT", address.url(), jsonBody(payload)), false);
}

QCoro::Task<std::optional<RestResponse>> ExternalRest::patch(net::RequestAddress address, Value payload, std::optional<QString>)
{
    co_return co_await sendAuthorised(makeRequest("PATCH", address.url(), jsonBody(payload)), false);
}

QCoro::Task<RestResponse> ExternalRest::delete_(net::RequestAddress address, std::optional<QString>)
{
    co_return co_await sendAuthorised(makeRequest("DELETE", address.url()), true);
}
