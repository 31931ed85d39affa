/*
 * Fetches the rows behind one configured address through an instance's connector and leaves them
 * in the shared cache under that address. The address first becomes a target on the instance's
 * hosts, then the reply is sorted by its status: a 200 goes through the extraction for the
 * instance's kind, another success gives up its "items" directly, and the rest yields no rows.
 */
#include "core/loader/rest_provider.h"

#include "core/connectors/rest_service.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/net/rest_result.h"

QCoro::Task<RestRows> RestProvider::getData(QString address, std::shared_ptr<AppInstance> instance) const
{
    // The kind and the target are both taken before the instance is moved into the connector;
    // after that move the pointer here is null.
    const std::optional<EntityType> type = instance ? instance->type : std::nullopt;
    // A data provider's configured address, read only on the instance's hosts; any other address
    // is absent and nothing is sent.
    const std::optional<net::RequestAddress> target =
        instance ? net::RequestAddress::ofStoredAddress(*instance, nullptr, ConfiguredAddress::fromConfiguration(address))
                 : std::nullopt;
    const std::shared_ptr<RestService> connector = RestService::init(std::move(instance));
    auto reading = connector->get(target, ReadBudget::page());
    const std::optional<RestResponse> response = co_await std::move(reading);

    Value rows;
    if (response && response->statusCode == 200) {
        const std::optional<Value> decoded = value::parse(response->body);
        if (!decoded)
            co_return RestRows{std::nullopt, QStringLiteral("The server's answer could not be read (it is not JSON)")};
        rows = net::getDataFromRestResult(*decoded, type)["items"];
    } else if (response && response->isSuccess()) {
        // A body that is not JSON is no failure on this branch: a 204 with an empty body just
        // leaves the rows null.
        const std::optional<Value> decoded = value::parse(response->body);
        if (decoded && decoded->is_object() && decoded->contains("items"))
            rows = (*decoded)["items"];
    }
    CacheState::instance().genericDataCacheWithUrl.insert(address, rows);
    co_return RestRows{rows.is_null() ? std::nullopt : std::optional<Value>(rows), std::nullopt};
}
