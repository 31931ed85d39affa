#include "core/generation/connector_fetch.h"

#include "core/connectors/rest_response.h"
#include "core/connectors/rest_service.h"
#include "core/generation/descriptor_reading.h"
#include "core/metadata/app_instance.h"

#include <exception>

namespace {

// The connector lives in this frame until its request has ended.
QCoro::Task<std::optional<RestResponse>> getThroughConnector(std::shared_ptr<AppInstance> instance, QString address)
{
    std::shared_ptr<RestService> connector = RestService::init(instance);
    // A generator's descriptor address (the instance's host, or the base typed for the generator,
    // with the descriptor's resource): read only on the instance's hosts.
    const std::optional<net::RequestAddress> target =
        net::RequestAddress::ofStoredAddress(*instance, nullptr, ConfiguredAddress::fromConfiguration(address));
    if (!target)
        throw std::runtime_error("the address is not a plain address on the instance's hosts");
    auto request = connector->get(*target, ReadBudget::page());
    std::optional<RestResponse> reply = co_await std::move(request);
    co_return reply;
}

} // namespace

namespace ConnectorFetch {

QCoro::Task<std::optional<Value>> readOrSayWhy(Send send, QString address, QString what)
{
    std::optional<RestResponse> reply;
    std::optional<QString> failure;
    // The failure is only noted inside the catch block: the error is thrown after it.
    try {
        auto request = send();
        reply = co_await std::move(request);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        throw GenerationError(QStringLiteral("%1 could not be read from %2: %3").arg(what, address, *failure));
    if (!reply)
        throw GenerationError(QStringLiteral("%1 gave no reply").arg(address));
    if (!reply->isSuccess())
        throw GenerationError(QStringLiteral("%1 answered with status %2").arg(address).arg(reply->statusCode));
    std::optional<Value> body = value::parse(reply->bytes.isEmpty() ? reply->body.toUtf8() : reply->bytes);
    co_return body;
}

QCoro::Task<std::optional<Value>> fetchOrSayWhy(std::shared_ptr<AppInstance> instance, QString address, QString what)
{
    Send send = [instance, address] { return getThroughConnector(instance, address); };
    return readOrSayWhy(std::move(send), std::move(address), std::move(what));
}

} // namespace ConnectorFetch
