#include "core/loader/rest_provider.h"

#include "core/connectors/rest_service.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/net/rest_result.h"

#include <stdexcept>

QCoro::Task<std::optional<Value>> RestProvider::getData(QString address, std::shared_ptr<AppInstance> instance) const
{
    const std::optional<EntityType> type = instance ? instance->type : std::nullopt;
    const std::shared_ptr<RestService> connector = RestService::init(std::move(instance));
    const std::optional<RestResponse> response = co_await connector->get(address);

    Value rows;
    if (response && response->statusCode == 200) {
        const std::optional<Value> decoded = value::parse(response->body);
        if (!decoded)
            throw std::runtime_error("the reply is not JSON");
        rows = CommonUtils::getDataFromRestResult(*decoded, type)["items"];
    }
    CacheState::instance().genericDataCacheWithUrl.insert(address, rows);
    co_return rows.is_null() ? std::nullopt : std::optional<Value>(rows);
}
