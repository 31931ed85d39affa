#pragma once

#include "core/foundation/enums.h"

#include <QString>

#include <optional>

// Where the position of a result page stands in a search address, per back-end kind. Every kind
// keeps a row offset (0 = first row) and writes it with its profile's offset parameter: as a query
// parameter ("&offset=", "&$skip=", "&sysparm_offset=") or, for kinds that page inside their query
// text, between blanks ("+OFFSET+" in SOQL; "+STARTPOSITION+" for QuickBooks, counting from 1 and
// followed by "+MAXRESULTS+" and the page size, as its query language orders them).
namespace SearchPaging {

// The default page size of a page that names none.
inline constexpr int defaultLimit = 20;

// The page size for the text of a page-size field: the whole number typed when it is above 0
// (cut to PageSize::kMax), else the stored perPage setting.
[[nodiscard]] int pageSizeFor(const QString &typed);
// The page size of searches: that of the search forms' shared page-size text.
[[nodiscard]] int pageSize();

[[nodiscard]] QString offsetMarker(std::optional<EntityType> kind);

// The address of the page at `offset`: the address up to the kind's marker (the whole address
// when it has none), then the marker and the position. Whatever followed the marker is dropped.
[[nodiscard]] QString pageAddress(std::optional<EntityType> kind, const QString &address, int limit, int offset);

// A list address that carries no paging yet, with the kind's page-size and offset parameters
// written after it (the list-of-values picker's pages): "?" or "&" and "<size>=<limit>&<offset>=<n>"
// ("&" left out after an address ending in "?" or "&"); an address in the "limit" dialect loses
// one trailing ";" that ended its conditions. Kinds that page inside their query text append to it
// ("+" after a query, "?" without one): Salesforce "LIMIT <limit>+OFFSET <n>", QuickBooks
// "MAXRESULTS+<limit>+STARTPOSITION+<n>".
[[nodiscard]] QString listPageAddress(std::optional<EntityType> kind, QString address, int limit, int offset);

// The address with every page size it writes itself (the kind's page-size parameter, or its
// word in the query text) kept within 1 to PageSize::kMax: a size outside it becomes `limit`,
// the page size of the page that sends it. A stored address may name any size; the back end
// must not be asked for an unbounded page.
[[nodiscard]] QString boundedPageSize(std::optional<EntityType> kind, const QString &address, int limit);

// The row offset the address asks for (the digits after its last marker), or absent.
[[nodiscard]] std::optional<int> offsetInAddress(std::optional<EntityType> kind, const QString &address);

} // namespace SearchPaging
