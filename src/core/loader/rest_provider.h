#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;

// A small GET helper on top of the instance's connector: the rows of a reply, cached by address in
// CacheState::genericDataCacheWithUrl. It holds no state; any instance serves.
class RestProvider {
public:
    [[nodiscard]] static RestProvider shared() { return {}; }

    // The rows of a 200 reply (taken out per the instance's kind); absent for any other status or
    // an absent reply. The answer, absent included, is cached under the address. A failing request,
    // or a 200 reply that is not JSON, throws and caches nothing.
    [[nodiscard]] QCoro::Task<std::optional<Value>> getData(QString address, std::shared_ptr<AppInstance> instance) const;
};
