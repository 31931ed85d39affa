#include "core/lov/lov_cache_keys.h"

namespace {

QString part(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

} // namespace

namespace LovCacheKeys {

QString forInstanceAndPath(const std::optional<QString> &instanceCode, const std::optional<QString> &entityPath,
                           const QString &fieldName)
{
    return part(instanceCode) + QLatin1Char('-') + part(entityPath) + QLatin1Char('-') + fieldName;
}

QString forPath(const std::optional<QString> &entityPath, const QString &fieldName)
{
    return part(entityPath) + QLatin1Char('-') + fieldName;
}

QString forInstance(const std::optional<QString> &instanceCode, const QString &fieldName)
{
    return part(instanceCode) + QLatin1Char('-') + fieldName;
}

} // namespace LovCacheKeys
