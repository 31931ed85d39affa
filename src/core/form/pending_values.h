#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <utility>
#include <vector>

namespace form {

// Waits for every pending value (all already started), appends the keys of a non-empty
// "transactionTypeData" map to CacheState::inventoryTransactionTypes, in order, and answers the
// non-null values by key, in the given order. When any value fails, the first failure (in the
// given order) is rethrown after all finished, and nothing is written.
// The answer is handed back rather than written into a form: the form may be gone by then.
QCoro::Task<Value> getAllFutureValues(std::vector<std::pair<QString, QCoro::Task<Value>>> pending);

} // namespace form
