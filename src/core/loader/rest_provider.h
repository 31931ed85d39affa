#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;

// What RestProvider::getData answers: the rows, or absent; and when the reply could not be read,
// why (a message a user may see). A failure leaves no rows.
// The tag is spelt out: g++ would otherwise infer it for getData only where Task<RestRows> has been
// instantiated, and callers would look for a function the library does not have.
struct [[gnu::abi_tag("cxx11")]] RestRows {
    std::optional<Value> rows;
    std::optional<QString> failure;
};

// A small GET helper on top of the instance's connector: the rows of a reply, cached by address in
// CacheState::genericDataCacheWithUrl. It holds no state; any instance serves.
class RestProvider {
public:
    [[nodiscard]] static RestProvider shared() { return {}; }

    // The rows of a 200 reply (taken out per the instance's kind); for another successful status,
    // the "items" of a reply that is a map holding them; absent otherwise. The answer, absent
    // included, is cached under the address. A 200 reply that is not JSON is a failure with a
    // message, and caches nothing; a request that cannot be sent throws as the connector does.
    // An address that is not a plain one on the instance's hosts is not read.
    [[nodiscard]] QCoro::Task<RestRows> getData(QString address, std::shared_ptr<AppInstance> instance) const;
};
