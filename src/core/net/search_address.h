#pragma once

#include "core/db/search_criteria.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/net/search_paging.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class AppInstance;
class EntityDefinition;

namespace net {

// One search as its form asks for it: which entity on which instance, the conditions and the
// order, and which page of what size. The search form builds it; the address, the finders and the
// result page (which keeps a copy of the request it answers) all read it, so nothing of a search
// travels through shared state. The next page is the same request at another position.
struct SearchRequest {
    std::shared_ptr<EntityDefinition> definition;
    // The instance searched; absent: the active session of the entity's kind.
    std::shared_ptr<AppInstance> instance;
    // The API root of the entity's menu path, under which Salesforce and QuickBooks query.
    std::optional<QString> moduleApi;
    std::vector<SearchCriteria> criteria;
    // The chosen order: {"asc": field} or {"desc": field}; ascending wins when both are there.
    Value orderBy = Value::object();
    int pageSize = SearchPaging::defaultLimit;
    // The page asked for on a local table: a page index (0 = first page).
    int page = 0;
    // The first row asked for on a back end (0 = first row). Back ends page by rows: a server may
    // answer fewer rows than asked without the collection having ended.
    int firstRow = 0;
    // The address of the search as already written (a saved query's, a report's, the first page's):
    // later pages move it to their first row instead of writing the conditions again.
    std::optional<QString> address;
    // The OData version of the service (it decides the contains form).
    int odataVersion = 4;
};

// A search that cannot be sent as asked, with the reason for the user (a setting not set, a kind
// that cannot be searched). A missing session is not a refusal: it throws std::runtime_error.
class SearchRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The list address of the request's entity, up to and including its "?": the host of the
// instance (a port held apart stays), then the path each kind lists its records under. Empty for
// a local table. Throws std::runtime_error ("Login to the instance and search again") without a
// host, and SearchRefused where the kind needs a setting that is not set or cannot be searched.
[[nodiscard]] QString searchBase(const SearchRequest &request);

// The address of the request's first page: its base followed by the query in the search dialect
// of the kind's back-end profile. Values are escaped by the dialect renderers (see
// query_dialects.h); a kind without a search dialect answers the base unchanged. Throws as
// searchBase.
[[nodiscard]] QString searchAddress(const SearchRequest &request);

// The query of `request` in the dialect of `kind`, after `base`.
[[nodiscard]] QString searchAddress(std::optional<EntityType> kind, const QString &base, const SearchRequest &request);

// The address of the page the request asks for: its written address (else the first page's,
// searchAddress) at its first row; an address that already stands at that row is kept as it is.
// Throws as searchBase when it has to write the address.
[[nodiscard]] QString pageAddress(const SearchRequest &request);

// "name=ANEQvalue&" for each element of the definition that holds a value (values encoded): the
// conditions of the own REST server and the Oracle-style ones.
[[nodiscard]] QString elementConditions(const EntityDefinition &definition);

// The address of one page of a saved Oracle Cloud query: the entity on the Oracle Cloud session's
// host and API version, the definition's element values as the q= filter, then the limit and
// offset. Throws std::runtime_error without an Oracle Cloud session and without the definition's
// module or path.
[[nodiscard]] QString savedQueryAddress(const EntityDefinition *definition, int limit, int offset);

} // namespace net

// The texts a search can answer.
namespace SearchMessages {
inline const QString enterRequired = QStringLiteral("Enter all required fields and then click on Search");
inline const QString noResults = QStringLiteral("No Results Found. Change criteria and search again");
inline const QString loginFirst = QStringLiteral("Login to the instance and search again");
inline const QString quickBooksCompanyMissing =
    QStringLiteral("The QuickBooks company id is not set. Enter it in the settings and search again");
inline const QString ownRestServerMissing =
    QStringLiteral("The address of the REST ERP server is not set. Enter it in the settings and search again");
inline const QString noMenuPath = QStringLiteral("The search form has no menu path");
// "Search is not supported for <kind>"
[[nodiscard]] QString notSupported(const QString &kind);
} // namespace SearchMessages

// Settings the searches read that have no built-in value.
namespace SearchSettings {
inline const QString quickBooksCompanyIdKey = QStringLiteral("QuickBooksCompanyId");
inline const QString ownRestServerKey = QStringLiteral("ZanRestServerAddress");
// The stored setting, absent when it is not set or empty.
[[nodiscard]] std::optional<QString> quickBooksCompanyId();
[[nodiscard]] std::optional<QString> ownRestServerAddress();
} // namespace SearchSettings
