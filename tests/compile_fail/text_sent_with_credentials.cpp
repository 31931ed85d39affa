// A connector sends the instance's credentials only to a net::RequestAddress: text or a URL is no
// address it takes, for a change or for a read.
#include "core/connectors/rest_service.h"

#include <QString>
#include <QUrl>

QCoro::Task<RestResponse> deleteAt(RestService &connector, net::RequestAddress checked)
{
#ifdef PONTUM_FAULT
    auto deleting = connector.delete_(QStringLiteral("https://erp.example.com/hcmRestApi/resources/employees/1"));
#else
    auto deleting = connector.delete_(std::move(checked));
#endif
    co_return co_await std::move(deleting);
}

QCoro::Task<std::optional<RestResponse>> readAt(RestService &connector, net::RequestAddress checked)
{
#ifdef PONTUM_FAULT
    auto reading = connector.get(QUrl(QStringLiteral("https://erp.example.com/hcmRestApi/")), ReadBudget::page());
#else
    auto reading = connector.get(std::move(checked), ReadBudget::page());
#endif
    co_return co_await std::move(reading);
}
