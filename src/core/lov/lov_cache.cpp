#include "core/lov/lov_cache.h"

#include "core/metadata/cache_state.h"

namespace LovCache {

std::optional<Value> find(const QString &key)
{
    const auto &cache = CacheState::instance().lovMapValues;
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
    CacheState::instance().lovMapValues.insert(key, listOrNull);
}

} // namespace LovCache
