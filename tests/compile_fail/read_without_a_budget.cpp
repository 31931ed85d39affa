// Every read names its budget: the bytes it may take and the time it may last. A read without one
// does not exist.
#include "core/connectors/rest_service.h"

QCoro::Task<std::optional<RestResponse>> readAt(RestService &connector, net::RequestAddress checked)
{
#ifdef PONTUM_FAULT
    auto reading = connector.get(std::move(checked));
#else
    auto reading = connector.get(std::move(checked), ReadBudget::page());
#endif
    co_return co_await std::move(reading);
}
