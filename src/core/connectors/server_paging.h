#pragma once

#include "core/connectors/rest_service.h"

// Server-driven paging of OData collections. A server caps the rows of one reply (often below the
// page size asked for) and links the next page ("@odata.nextLink", V2 "d"."__next"); a reader that
// stops at the first page silently shows a collection cut short.
namespace ODataPaging {

// The most pages one read follows; a server that keeps linking beyond it fails the read.
inline constexpr int kMaxPages = 1000;

// Reads an address through the connector and follows the next-page links, so the answer holds
// every row: the first reply with the rows of each later page appended and no next link left.
// Links are followed on the address's own origin only (a V2 gateway that names itself by another
// host name for the same service is read from the address's host); a link anywhere else ends the
// read with ConnectorError, as does a link met twice or more than kMaxPages pages. A later page
// that does not come back as a successful OData page raises HttpError: a short collection is never
// answered as a whole one. A first reply that is no collection page is answered unchanged.
// With a row limit (a result page of that size) the read stops following links once it holds that
// many rows; a server that honours the page size asked for links no further anyway.
QCoro::Task<std::optional<RestResponse>> getAllPages(std::shared_ptr<RestService> connector, QString address,
                                                     std::optional<int> rowLimit = std::nullopt);

} // namespace ODataPaging
