/*
 * Reads parameter names and dialect flags from the back-end profile of an entity type and appends
 * the fixed page size and, where the profile allows it, an order field to a link path.
 */
#include "core/net/paging_params.h"

#include "core/foundation/back_end_profile.h"
#include "core/net/url_encoding.h"

namespace net {

QString getQueryLimit(std::optional<EntityType> type)
{
    return QString::fromLatin1(backend::profile(type).pageSizeParameter);
}

QString getQueryOffset(std::optional<EntityType> type)
{
    return QString::fromLatin1(backend::profile(type).offsetParameter);
}

QString getPathWithQueryLimit(const QString &path, std::optional<EntityType> type)
{
    if (backend::profile(type).pageSizeInQueryText)
        return path;
    // A path that already holds "?" is continued with "&", so "x?a=1" keeps its own parameter in
    // front.
    const QLatin1Char joiner(path.contains(QLatin1Char('?')) ? '&' : '?');
    return path + joiner + getQueryLimit(type) + QLatin1Char('=') + QString::number(defaultPageSize);
}

QString getPathWithLimitAndOrderBy(const QString &path, std::optional<EntityType> type,
                                   const std::optional<QString> &orderField)
{
    QString result = getPathWithQueryLimit(path, type);
    const backend::Profile &profile = backend::profile(type);
    // The "&" relies on the page-size step having left a "?" in the path.
    if (orderField && profile.takesOrderBy)
        result += QLatin1Char('&') + QLatin1String(profile.orderByParameter) + QLatin1Char('=') +
                  UrlEncoding::encodeComponent(*orderField);
    return result;
}

} // namespace net
