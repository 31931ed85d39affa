#pragma once

#include "core/db/search_criteria.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/net/search_paging.h"

#include <QString>

#include <optional>
#include <vector>

class EntityDefinition;

namespace net {

// What the first page of a search asks for, before it is written in a back end's dialect.
struct SearchQuery {
    std::optional<std::vector<SearchCriteria>> criteria;
    // The chosen order: {"asc": field} or {"desc": field}; ascending wins when both are there.
    Value orderBy = Value::object();
    int limit = SearchPaging::defaultLimit;
    // The OData version of the service (it decides the contains form).
    int odataVersion = 4;
    // The own-REST element conditions ("name=ANEQvalue&..."), for the own REST server.
    QString elementConditions;
    // The entity a query-language SELECT names (SOQL, QuickBooks).
    QString selectedEntity;
};

// The address of a search's first page: `base` (the list address up to and including its "?")
// followed by the query in the search dialect of the kind's back-end profile. Values are escaped
// by the dialect renderers (see query_dialects.h); a kind without a search dialect answers the
// base unchanged.
[[nodiscard]] QString searchAddress(std::optional<EntityType> kind, const QString &base, const SearchQuery &query);

// The address of one page of a saved Oracle Cloud query: the entity on the Oracle Cloud session's
// host and API version, the definition's element values as the q= filter, then the limit and
// offset. Throws std::runtime_error without an Oracle Cloud session and without the definition's
// module or path.
[[nodiscard]] QString savedQueryAddress(const EntityDefinition *definition, int limit, int offset);

} // namespace net
