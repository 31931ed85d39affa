#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
struct RestResponse;

// How the generators read a back end's JSON and say why they could not.
namespace ConnectorFetch {

// Starts a request; answers its reply, absent when none came.
using Send = std::function<QCoro::Task<std::optional<RestResponse>>()>;

// Sends and answers the reply's body as JSON (absent when the body is not JSON). Fails with a
// GenerationError saying why: "<what> could not be read from <address>: <reason>" when the
// request fails, "<address> gave no reply", or "<address> answered with status <status>" for a
// reply that is not a success.
[[nodiscard]] QCoro::Task<std::optional<Value>> readOrSayWhy(Send send, QString address, QString what);

// readOrSayWhy of a GET of `address` through the instance's connector.
[[nodiscard]] QCoro::Task<std::optional<Value>> fetchOrSayWhy(std::shared_ptr<AppInstance> instance, QString address,
                                                              QString what);

} // namespace ConnectorFetch
