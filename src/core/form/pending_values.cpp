/*
 * Collects the results of several tasks into one object and passes on the transaction type names
 * found among them, once it is known that no task failed.
 */
#include "core/form/pending_values.h"

#include "core/metadata/cache_state.h"

#include <exception>

namespace form {

QCoro::Task<Value> getAllFutureValues(std::vector<std::pair<QString, QCoro::Task<Value>>> pending)
{
    Value arrived = Value::object();
    std::exception_ptr failure;
    // Awaited one by one in list order, so a key given twice keeps its later non-null result.
    for (auto &[key, task] : pending) {
        try {
            Value result = co_await std::move(task);
            if (!result.is_null())
                arrived[toStd(key)] = std::move(result);
        } catch (...) {
            // Only the first failure is kept; the loop goes on so the remaining tasks are still
            // awaited.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);

    if (const Value *types = value::find(arrived, "transactionTypeData"); types && types->is_object()) {
        for (const auto &[name, unused] : types->items())
            CacheState::instance().inventoryTransactionTypes.append(fromStd(name));
    }
    co_return arrived;
}

} // namespace form
