#include "core/net/search_address.h"

#include "core/foundation/back_end_profile.h"
#include "core/metadata/entity_definition.h"
#include "core/net/query_dialects.h"
#include "core/session/host_address.h"

#include <QStringList>

#include <stdexcept>

namespace net {
namespace {

QString pageSizeText(const SearchQuery &query) { return QString::number(query.limit); }

// Oracle's own and the Oracle-style servers: "q=" conditions, the page size, then the order as
// ascOrderBy or descOrderBy.
QString oracleSearchQuery(std::optional<EntityType> kind, const QString &base, const SearchQuery &query)
{
    const QString filter = SearchDialects::findQueryStringSearchCriteriaListForOracleCloudSimilar(query.criteria, kind);
    QString address = base;
    if (filter.size() < 2)
        address += QStringLiteral("&limit=") + pageSizeText(query);
    else
        address += QStringLiteral("q=") + filter + QStringLiteral("&limit=") + pageSizeText(query);
    if (const Value *asc = value::find(query.orderBy, "asc"))
        address += QStringLiteral("&ascOrderBy=") + SearchDialects::encodedValue(value::toQString(*asc));
    else if (const Value *desc = value::find(query.orderBy, "desc"))
        address += QStringLiteral("&descOrderBy=") + SearchDialects::encodedValue(value::toQString(*desc));
    return address;
}

// The chosen order as an OData option ("&$orderby=F asc"); ascending wins when both are chosen.
// Empty without an order.
QString odataOrderOption(const SearchQuery &query)
{
    for (const char *direction : {"asc", "desc"}) {
        const Value *field = value::find(query.orderBy, direction);
        const QString name = field ? value::toQString(*field).trimmed() : QString();
        if (!name.isEmpty())
            return QStringLiteral("&$orderby=") + SearchDialects::encodedValue(name) + QStringLiteral("%20") +
                   QString::fromLatin1(direction);
    }
    return {};
}

// The conditions as "$filter" (when there are any), the page size as "$top", then the order.
QString odataSearchQuery(std::optional<EntityType> kind, const QString &base, const SearchQuery &query)
{
    const QString filter = SearchDialects::findQueryStringSearchCriteriaListForODATA(query.criteria, kind, query.odataVersion);
    const QString top = QStringLiteral("$top=") + pageSizeText(query);
    const QString address =
        filter.size() > 1 ? base + QStringLiteral("$filter=") + filter + QLatin1Char('&') + top : base + top;
    return address + odataOrderOption(query);
}

// The page size goes with every search: without it the table API answers every row.
QString serviceNowSearchQuery(const QString &base, const SearchQuery &query)
{
    const QString filter = SearchDialects::findQueryStringSearchCriteriaListForServiceNow(query.criteria);
    const QString limit = pageSizeText(query);
    return filter.size() > 2 ? base + QStringLiteral("sysparm_query=") + filter + QStringLiteral("&sysparm_limit=") + limit
                             : base + QStringLiteral("&sysparm_limit=") + limit;
}

QString soqlSearchQuery(const QString &base, const SearchQuery &query)
{
    QString filter = SearchDialects::findQueryStringSearchCriteriaList(query.criteria);
    filter.replace(QLatin1Char('\''), QStringLiteral("%27"));
    const QString limit = pageSizeText(query);
    const QString select = base + QStringLiteral("q=SELECT+FIELDS(ALL)+from+") + query.selectedEntity;
    return filter.size() > 2 ? select + QStringLiteral("+where") + filter + QStringLiteral("+limit ") + limit
                             : select + QStringLiteral("+limit ") + limit;
}

// QuickBooks pages with STARTPOSITION and MAXRESULTS; it knows no LIMIT.
QString quickBooksSearchQuery(std::optional<EntityType> kind, const QString &base, const SearchQuery &query)
{
    const QString filter = SearchDialects::findQueryStringSearchCriteriaList(query.criteria);
    QString address = base + QStringLiteral("query=SELECT+*+from+") + query.selectedEntity;
    if (filter.size() > 2)
        address += QStringLiteral("+where") + filter;
    return SearchPaging::pageAddress(kind, address, query.limit, 0);
}

QString ownRestSearchQuery(const QString &base, const SearchQuery &query)
{
    QString address = base;
    if (query.elementConditions.size() > 1)
        address += QStringLiteral("q=") + query.elementConditions;
    return address + QStringLiteral("limit=") + pageSizeText(query);
}

} // namespace

QString searchAddress(std::optional<EntityType> kind, const QString &base, const SearchQuery &query)
{
    switch (backend::profile(kind).search) {
    case backend::SearchDialect::oracle:
    case backend::SearchDialect::oracleSimilar: return oracleSearchQuery(kind, base, query);
    case backend::SearchDialect::odata: return odataSearchQuery(kind, base, query);
    case backend::SearchDialect::serviceNow: return serviceNowSearchQuery(base, query);
    case backend::SearchDialect::soql: return soqlSearchQuery(base, query);
    case backend::SearchDialect::quickBooksQuery: return quickBooksSearchQuery(kind, base, query);
    case backend::SearchDialect::ownRest: return ownRestSearchQuery(base, query);
    case backend::SearchDialect::localTable:
    case backend::SearchDialect::none: break;
    }
    return base;
}

namespace {

// Host and module joined by exactly one "/", whichever of them brings it.
QString joinedHostAndModule(const QString &host, const QString &module)
{
    if (host.endsWith(QLatin1Char('/')) || module.startsWith(QLatin1Char('/')) || module.isEmpty())
        return host + module;
    return host + QLatin1Char('/') + module;
}

} // namespace

QString savedQueryAddress(const EntityDefinition *definition, int limit, int offset)
{
    const std::optional<QString> host = session::getHostDetails(EntityType::oracleCloud);
    const std::optional<QString> version = session::getOracleCloudBaseApi();
    if (!host || !version)
        throw std::runtime_error("No Oracle Cloud session is active");
    if (!definition || !definition->entityModule || !definition->entityPath)
        throw std::runtime_error("The saved query names no entity module or path");
    QString address = joinedHostAndModule(*host, *definition->entityModule) + QStringLiteral("/resources/") + *version +
                      QLatin1Char('/') + *definition->entityPath + QLatin1Char('?');
    QStringList pairs;
    if (definition->elementNames) {
        for (qsizetype i = 0; i < definition->elementNames->size(); ++i) {
            const auto &name = definition->elementNames->at(i);
            const std::optional<QString> value =
                definition->elementValues && i < definition->elementValues->size() ? definition->elementValues->at(i)
                                                                                     : std::nullopt;
            if (name && value && !value->isEmpty())
                pairs << *name + QLatin1Char('=') + SearchDialects::encodedValue(*value);
        }
    }
    if (!pairs.isEmpty())
        address += QStringLiteral("q=") + pairs.join(QLatin1Char(';')) + QLatin1Char('&');
    return address + QStringLiteral("limit=") + QString::number(limit) + QStringLiteral("&offset=") + QString::number(offset);
}

} // namespace net
