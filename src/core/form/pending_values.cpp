#include "core/form/pending_values.h"

#include "core/metadata/cache_state.h"

#include <exception>

namespace CommonUtils {

QCoro::Task<> getAllFutureValues(std::vector<std::pair<QString, QCoro::Task<Value>>> pending, Value *selectValue)
{
    if (pending.empty())
        co_return;

    std::vector<std::pair<QString, Value>> results;
    results.reserve(pending.size());
    std::exception_ptr failure;
    for (auto &[key, task] : pending) {
        try {
            results.emplace_back(key, co_await std::move(task));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);

    for (const auto &[key, result] : results) {
        if (key == QStringLiteral("transactionTypeData") && result.is_object()) {
            for (const auto &[name, unused] : result.items())
                CacheState::instance().inventoryTransactionTypes.append(fromStd(name));
        }
    }
    if (selectValue && selectValue->is_object() && !selectValue->empty()) {
        for (const auto &[key, result] : results) {
            if (!result.is_null())
                (*selectValue)[toStd(key)] = result;
        }
    }
}

} // namespace CommonUtils
