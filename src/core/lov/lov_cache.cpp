#include "core/lov/lov_cache.h"

#include "core/session/global_states.h"

namespace LovCache {

std::optional<Value> find(const QString &key)
{
    const auto &cache = GlobalStates::state().lovMapValues;
    const auto it = cache.constFind(key);
    if (it == cache.cend())
        return std::nullopt;
    return *it;
}

bool hasNonEmptyList(const QString &key)
{
    const std::optional<Value> list = find(key);
    return list && list->is_object() && !list->empty();
}

void store(const QString &key, const Value &listOrNull)
{
    GlobalStates::state().lovMapValues.insert(key, listOrNull);
}

} // namespace LovCache
