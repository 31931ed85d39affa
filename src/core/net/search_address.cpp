/*
 * Builds the addresses that searches are sent to, for each back-end kind in its own query
 * language. A search runs in two steps, both chosen by the profile's search dialect: searchBase
 * writes host, path and the opening "?", and searchAddress appends conditions, page size and
 * order. pageAddress then moves the result to the wanted first row. The base therefore has to end
 * where a parameter can follow directly. Missing logins, menu paths or settings end in exceptions
 * instead of a partial address. Saved queries take a separate road through savedQueryAddress,
 * which uses the active Oracle Cloud session instead of a request.
 */
#include "core/net/search_address.h"

#include "core/foundation/back_end_profile.h"
#include "core/metadata/entity_definition.h"
#include "core/net/entity_address.h"
#include "core/net/query_dialects.h"
#include "core/session/host_address.h"
#include "core/session/settings_state.h"

#include <QSettings>
#include <QUrl>
#include <QStringList>

#include <stdexcept>

namespace net {
namespace {

QString pageSizeText(const SearchRequest &query) { return QString::number(query.pageSize); }

// The initial path wins whenever it is set, even if it is empty; the entity path stands in only
// when there is none. A null definition gives an empty text.
QString loadedPathOf(const EntityDefinition *definition)
{
    return definition ? definition->initialEntityPath.value_or(definition->entityPath.value_or(QString())) : QString();
}

std::optional<std::vector<SearchCriteria>> criteriaOf(const SearchRequest &request)
{
    return request.criteria;
}

// Oracle's own and the Oracle-style servers: "q=" conditions, the page size, then the order as
// ascOrderBy or descOrderBy.
QString oracleSearchQuery(std::optional<EntityType> kind, const QString &base, const SearchRequest &query)
{
    const QString filter = SearchDialects::findQueryStringSearchCriteriaListForOracleCloudSimilar(criteriaOf(query), kind);
    QString address = base;
    // A filter shorter than two characters counts as no conditions. With a page size of 25 the
    // base is then followed by "&limit=25", otherwise by "q=", the filter and "&limit=25".
    if (filter.size() < 2)
        address += QStringLiteral("&limit=") + pageSizeText(query);
    else
        address += QStringLiteral("q=") + filter + QStringLiteral("&limit=") + pageSizeText(query);
    // The ascending field is looked up first, so "desc" counts only when the order has no "asc"
    // member.
    if (const Value *asc = value::find(query.orderBy, "asc"))
        address += QStringLiteral("&ascOrderBy=") + SearchDialects::encodedValue(value::toQString(*asc));
    else if (const Value *desc = value::find(query.orderBy, "desc"))
        address += QStringLiteral("&descOrderBy=") + SearchDialects::encodedValue(value::toQString(*desc));
    return address;
}

// The chosen order as an OData option ("&$orderby=F asc"); ascending wins when both are chosen.
// Empty without an order.
QString odataOrderOption(const SearchRequest &query)
{
    // Ascending is tried first, and a blank field name is passed over. An "asc" of spaces with a
    // "desc" of Name therefore still orders by Name, descending.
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
QString odataSearchQuery(std::optional<EntityType> kind, const QString &base, const SearchRequest &query)
{
    const QString filter = SearchDialects::findQueryStringSearchCriteriaListForODATA(criteriaOf(query), kind, query.odataVersion);
    const QString top = QStringLiteral("$top=") + pageSizeText(query);
    // The "&" belongs to the filter branch alone: a page size of 50 gives "$top=50" right after
    // the base, or "$filter=", the filter and "&$top=50". The order option brings its own "&" and
    // so must come last.
    const QString address =
        filter.size() > 1 ? base + QStringLiteral("$filter=") + filter + QLatin1Char('&') + top : base + top;
    return address + odataOrderOption(query);
}

// The page size goes with every search: without it the table API answers every row.
QString serviceNowSearchQuery(const QString &base, const SearchRequest &query)
{
    const QString filter = SearchDialects::findQueryStringSearchCriteriaListForServiceNow(criteriaOf(query));
    const QString limit = pageSizeText(query);
    return filter.size() > 2 ? base + QStringLiteral("sysparm_query=") + filter + QStringLiteral("&sysparm_limit=") + limit
                             : base + QStringLiteral("&sysparm_limit=") + limit;
}

// Through the one Salesforce query writer: plain SOQL, percent-encoded once, as a whole.
QString soqlSearchQuery(const QString &base, const SearchRequest &query)
{
    // Conditions and page size go into the statement itself, so no separate limit parameter
    // follows. The whole statement is finished before it is encoded, because encoding the parts as
    // well would encode them twice.
    const QString text = SearchDialects::soqlQuery(QStringLiteral("SELECT FIELDS(ALL) from ") + loadedPathOf(query.definition.get()),
                                                   criteriaOf(query), query.pageSize);
    return base + QStringLiteral("q=") + SearchDialects::soqlQueryValue(text);
}

// QuickBooks pages with STARTPOSITION and MAXRESULTS; it knows no LIMIT.
QString quickBooksSearchQuery(std::optional<EntityType> kind, const QString &base, const SearchRequest &query)
{
    const QString filter = SearchDialects::findQueryStringSearchCriteriaList(criteriaOf(query));
    // The "+" signs stand for spaces in the query value. The filter is put straight after
    // "+where", so any separator between the two has to come from the filter itself.
    QString address = base + QStringLiteral("query=SELECT+*+from+") + loadedPathOf(query.definition.get());
    if (filter.size() > 2)
        address += QStringLiteral("+where") + filter;
    // Row 0 asks for the first page; later pages are made by pageAddress from the finished
    // address.
    return SearchPaging::pageAddress(kind, address, query.pageSize, 0);
}

// The conditions come from the definition's element names and values, not from the request's
// criteria. Each condition ends in "&", which is why "limit=" is added without one: a name Status
// with value 5 and a page size of 25 give "q=Status=ANEQ5&limit=25", if encoding leaves the 5 as
// it is.
QString ownRestSearchQuery(const QString &base, const SearchRequest &query)
{
    QString address = base;
    const QString conditions = query.definition ? elementConditions(*query.definition) : QString();
    if (conditions.size() > 1)
        address += QStringLiteral("q=") + conditions;
    return address + QStringLiteral("limit=") + pageSizeText(query);
}

} // namespace

// Appends the dialect's parameters to a base the caller has already made. Kinds searched in a
// local table, or without a search dialect, get the base back unchanged.
QString searchAddress(std::optional<EntityType> kind, const QString &base, const SearchRequest &query)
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

// Reads the setting anew on each call. Settings not yet set up, a missing key and a blank value
// all give the same absent answer, so callers need to test only once.
std::optional<QString> storedSearchSetting(const QString &key)
{
    const auto &prefs = SettingsState::instance().prefs;
    if (!prefs)
        return std::nullopt;
    const QString text = prefs->value(key).toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Being noreturn, it lets callers dereference their optional right after the check, without an
// else branch.
[[noreturn]] void loginFirst()
{
    throw std::runtime_error(SearchMessages::loginFirst.toStdString());
}

// The instance's host as every address names it: a port held apart from the host name stays.
QString searchHostOf(const SearchRequest &request)
{
    const std::optional<QString> host =
        request.instance ? session::getHostDetails(request.definition->entityType.value_or(EntityType::Others),
                                                   request.instance.get())
                         : std::nullopt;
    if (!host)
        loginFirst();
    return *host;
}

// The kinds whose list address is the entity itself: host, path prefix and loaded path.
QString hostAndPathBase(const SearchRequest &request)
{
    // Nothing is put between prefix and path, so a prefix has to bring its own closing slash.
    return searchHostOf(request) + QLatin1Char('/') + getPathPreFix(request.definition.get()) +
           loadedPathOf(request.definition.get()) + QLatin1Char('?');
}

// The Oracle-style servers: the entity's full address, its element values as conditions.
QString oracleSimilarBase(const SearchRequest &request)
{
    const EntityDefinition &definition = *request.definition;
    // The full address is built from the entity path, not from the initial path that other kinds
    // prefer. Each element condition after the "?" ends in "&", so the search parameters can
    // follow directly.
    const auto full = request.instance
        ? getFullEntityUrl(request.instance.get(), &definition, {.entityPath = definition.entityPath})
        : std::nullopt;
    if (!full)
        loginFirst();
    return *full + QLatin1Char('?') + elementConditions(definition);
}

// Oracle's own: host and module, the resources root of the API version for the REST modules.
QString oracleBase(const SearchRequest &request)
{
    const EntityDefinition &definition = *request.definition;
    if (!request.instance)
        loginFirst();
    const std::optional<QString> host = session::getHostDetails(*definition.entityType, request.instance.get());
    if (!host)
        loginFirst();
    const std::optional<QString> version = session::getOracleCloudBaseApi();
    const QString module = definition.entityModule.value_or(QString());
    // Only these two modules get the versioned part. With host H, version V and path P,
    // "fscmRestApi" gives "H/fscmRestApi/resources/V/P?", while a module M gives "H/M/P?". Without
    // a known version the part is left out.
    const bool resources = module == QLatin1String("fscmRestApi") || module == QLatin1String("hcmRestApi");
    return joinedHostAndModule(*host, module) +
           (resources && version ? QStringLiteral("/resources/") + *version : QString()) + QLatin1Char('/') +
           definition.entityPath.value_or(QString()) + QLatin1Char('?');
}

QString sapBase(const SearchRequest &request)
{
    const auto searchUrl = getEntitySearchUrl(request.instance.get(), request.definition.get(), request.definition->entityPath);
    if (!searchUrl)
        loginFirst();
    return *searchUrl + QLatin1Char('?');
}

// Salesforce and QuickBooks query under the menu path's API root; QuickBooks also names the company.
QString queryLanguageBase(const SearchRequest &request, bool quickBooks)
{
    // The host is resolved before the menu path is checked, so a user who is not logged in is told
    // that first.
    const QString host = searchHostOf(request);
    if (!request.moduleApi)
        throw std::runtime_error(SearchMessages::noMenuPath.toStdString());
    if (!quickBooks)
        return host + QLatin1Char('/') + *request.moduleApi + QStringLiteral("/query?");
    const std::optional<QString> company = SearchSettings::quickBooksCompanyId();
    if (!company)
        throw SearchRefused(SearchMessages::quickBooksCompanyMissing.toStdString());
    return host + QLatin1Char('/') + *request.moduleApi + QStringLiteral("/company/") + SearchDialects::encodedValue(*company) +
           QStringLiteral("/query?");
}

// Needs no signed-in instance: the server comes from the stored settings and the page from the
// shared settings state at the time of the call.
QString ownRestBase(const SearchRequest &request)
{
    const std::optional<EntityType> kind = request.definition->entityType;
    // Kinds without a search dialect arrive here too and are refused by name. An absent kind
    // differs from zanREST as well, and is reported as Others.
    if (kind != EntityType::zanREST)
        throw SearchRefused(SearchMessages::notSupported(toValue(kind.value_or(EntityType::Others))).toStdString());
    const std::optional<QString> server = SearchSettings::ownRestServerAddress();
    if (!server)
        throw SearchRefused(SearchMessages::ownRestServerMissing.toStdString());
    // The stored address may end in one or more slashes; they are cut because the fixed path below
    // begins with its own.
    QString base = *server;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/rest/") + SettingsState::instance().pageUrl + QStringLiteral("/search?");
}

} // namespace

QString searchBase(const SearchRequest &request)
{
    // The base builders dereference the definition unchecked, so this test must stay ahead of the
    // dispatch.
    if (!request.definition)
        throw std::logic_error("a search needs the definition of its entity");
    const backend::Profile &profile = backend::profile(request.definition->entityType);
    switch (profile.search) {
    case backend::SearchDialect::localTable: return {};
    case backend::SearchDialect::oracle: return oracleBase(request);
    case backend::SearchDialect::oracleSimilar: return oracleSimilarBase(request);
    // One dialect serves two address forms: the SAP family has its own search address, other OData
    // kinds use host, prefix and path.
    case backend::SearchDialect::odata: return profile.family == backend::Family::sap ? sapBase(request) : hostAndPathBase(request);
    case backend::SearchDialect::serviceNow: return hostAndPathBase(request);
    case backend::SearchDialect::soql: return queryLanguageBase(request, false);
    case backend::SearchDialect::quickBooksQuery: return queryLanguageBase(request, true);
    case backend::SearchDialect::ownRest:
    case backend::SearchDialect::none: break;
    }
    return ownRestBase(request);
}

QString searchAddress(const SearchRequest &request)
{
    // The null test is needed although searchBase throws without a definition: arguments are
    // evaluated in no fixed order, so the kind may be read first.
    return searchAddress(request.definition ? request.definition->entityType : std::nullopt, searchBase(request), request);
}

QString pageAddress(const SearchRequest &request)
{
    const std::optional<EntityType> kind = request.definition ? request.definition->entityType : std::nullopt;
    // An address written elsewhere (a saved query's) may name a page size of its own.
    const QString written = request.address ? SearchPaging::boundedPageSize(kind, *request.address, request.pageSize)
                                            : searchAddress(request);
    // An address without an offset counts as starting at row 0. A request for row 0 then keeps the
    // text as written, while one for row 50 has the address rewritten for that row.
    if (request.firstRow == SearchPaging::offsetInAddress(kind, written).value_or(0))
        return written;
    return SearchPaging::pageAddress(kind, written, request.pageSize, request.firstRow);
}

// Names and values are paired by position, and a name without a value is dropped. Names A and B
// with the single value 5 give only "A=ANEQ5&", if encoding leaves the 5 as it is. An empty value
// is still written, and the closing "&" is part of the result that callers build on.
QString elementConditions(const EntityDefinition &definition)
{
    QString text;
    if (!definition.elementNames)
        return text;
    const auto &names = *definition.elementNames;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!names[i] || !definition.elementValues || i >= definition.elementValues->size())
            continue;
        const std::optional<QString> &v = definition.elementValues->at(i);
        // The literal text "null" is treated like an absent value.
        if (!v || *v == QLatin1String("null"))
            continue;
        text += *names[i] + QStringLiteral("=ANEQ") + SearchDialects::encodedValue(*v) + QLatin1Char('&');
    }
    return text;
}

// Takes host and version from the active session, so both are checked before the definition.
// Module and path must be set, though either may be an empty text.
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
            // A value list shorter than the name list is allowed: names past its end count as
            // having no value and are dropped below, as are names with an empty one.
            const std::optional<QString> value =
                definition->elementValues && i < definition->elementValues->size() ? definition->elementValues->at(i)
                                                                                     : std::nullopt;
            if (name && value && !value->isEmpty())
                pairs << *name + QLatin1Char('=') + SearchDialects::encodedValue(*value);
        }
    }
    // All pairs share one "q=" and are parted by ";", as in "q=A=1;B=2&". Without pairs the
    // parameter is left out altogether, and "limit=" follows the "?" directly.
    if (!pairs.isEmpty())
        address += QStringLiteral("q=") + pairs.join(QLatin1Char(';')) + QLatin1Char('&');
    return address + QStringLiteral("limit=") + QString::number(limit) + QStringLiteral("&offset=") + QString::number(offset);
}

} // namespace net

QString SearchMessages::notSupported(const QString &kind)
{
    return QStringLiteral("Search is not supported for ") + kind;
}

// Absent when the setting is missing or blank, which makes queryLanguageBase refuse the search
// instead of writing an address with an empty company.
std::optional<QString> SearchSettings::quickBooksCompanyId()
{
    return net::storedSearchSetting(quickBooksCompanyIdKey);
}

std::optional<QString> SearchSettings::ownRestServerAddress()
{
    return net::storedSearchSetting(ownRestServerKey);
}
