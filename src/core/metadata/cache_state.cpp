#include "core/metadata/cache_state.h"

namespace {

std::unique_ptr<CacheState> &currentCaches()
{
    static std::unique_ptr<CacheState> caches;
    return caches;
}

} // namespace

CacheState &CacheState::instance()
{
    if (!currentCaches())
        currentCaches() = std::make_unique<CacheState>();
    return *currentCaches();
}

void CacheState::reset()
{
    currentCaches() = std::make_unique<CacheState>();
}

void CacheState::clearAllCaches()
{
    CacheState &s = instance();
    s.formHeaderMap.clear();
    s.searchResultMap.clear();
    s.allActiveOpenForms.clear();
    s.genericDataCacheWithUrl.clear();
}


void CacheState::tableChanged(const QString &tableName)
{
    if (tableName == QLatin1String("print_template"))
        instance().printTemplatesCache.reset();
}
