#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <utility>
#include <vector>

namespace CommonUtils {

// Waits for every pending value (all already started) and then:
//  - appends the keys of a non-empty "transactionTypeData" map to
//    CacheState::inventoryTransactionTypes, in order;
//  - when selectValue is a non-empty map, sets selectValue[key] for every non-null result.
// When any value fails, the first failure (in the given order) is rethrown after all finished,
// and nothing is written.
QCoro::Task<> getAllFutureValues(std::vector<std::pair<QString, QCoro::Task<Value>>> pending,
                                 Value *selectValue = nullptr);

} // namespace CommonUtils
