#pragma once

#include "core/foundation/enums.h"

#include <QString>

#include <optional>

// Page-size, offset and order parameters in the dialect of each back-end kind.
namespace net {

// The fixed page size that addresses ask for.
inline constexpr int defaultPageSize = 200;

// Name of the page-size parameter. Salesforce and QuickBooks write it inside their query text,
// hence the trailing blank of "LIMIT " and "MAXRESULTS ".
[[nodiscard]] QString getQueryLimit(std::optional<EntityType> type);
[[nodiscard]] QString getQueryOffset(std::optional<EntityType> type);

// The path with "?" or "&" and the page-size parameter; Salesforce and QuickBooks paths carry
// their limit inside the query and come back unchanged.
[[nodiscard]] QString getPathWithQueryLimit(const QString &path, std::optional<EntityType> type);

// getPathWithQueryLimit plus "&orderBy=" (Oracle kinds) or "&$orderby=" (SAP OData kinds) and the
// field. The field is
// percent-encoded, so a name holding "&" or "#" cannot add parameters or cut the address.
[[nodiscard]] QString getPathWithLimitAndOrderBy(const QString &path, std::optional<EntityType> type,
                                                 const std::optional<QString> &orderField);

} // namespace net
