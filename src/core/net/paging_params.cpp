#include "core/net/paging_params.h"

#include "core/net/url_encoding.h"

namespace CommonUtils {

namespace {

bool isODataKind(EntityType type)
{
    switch (type) {
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
    case EntityType::msDynamics:
    case EntityType::msDynamicsBusiness:
        return true;
    default:
        return false;
    }
}

bool takesOrderBy(EntityType type)
{
    switch (type) {
    case EntityType::oracleCloud:
    case EntityType::oracleEBS:
    case EntityType::oracleCloudSimilar:
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
        return true;
    default:
        return false;
    }
}

} // namespace

QString getQueryLimit(std::optional<EntityType> type)
{
    if (type && isODataKind(*type))
        return QStringLiteral("$top");
    if (type == EntityType::serviceNow)
        return QStringLiteral("sysparm_limit");
    if (type == EntityType::salesForce)
        return QStringLiteral("LIMIT ");
    if (type == EntityType::quickBooks)
        return QStringLiteral("MAXRESULTS ");
    return QStringLiteral("limit");
}

QString getQueryOffset(std::optional<EntityType> type)
{
    // OData servers ignore options without the "$": "skip" would answer the first page again.
    if (type && isODataKind(*type))
        return QStringLiteral("$skip");
    if (type == EntityType::serviceNow)
        return QStringLiteral("sysparm_offset");
    if (type == EntityType::salesForce)
        return QStringLiteral("OFFSET");
    if (type == EntityType::quickBooks)
        return QStringLiteral("STARTPOSITION");
    return QStringLiteral("offset");
}

QString getPathWithQueryLimit(const QString &path, std::optional<EntityType> type)
{
    if (type == EntityType::salesForce || type == EntityType::quickBooks)
        return path;
    const QLatin1Char joiner(path.contains(QLatin1Char('?')) ? '&' : '?');
    return path + joiner + getQueryLimit(type) + QLatin1Char('=') + QString::number(defaultPageSize);
}

QString getPathWithLimitAndOrderBy(const QString &path, std::optional<EntityType> type,
                                   const std::optional<QString> &orderField)
{
    QString result = getPathWithQueryLimit(path, type);
    if (orderField && type && takesOrderBy(*type))
        result += (isODataKind(*type) ? QStringLiteral("&$orderby=") : QStringLiteral("&orderBy=")) +
                  UrlEncoding::encodeComponent(*orderField);
    return result;
}

} // namespace CommonUtils
