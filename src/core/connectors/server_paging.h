#pragma once

#include "core/connectors/http_error.h"
#include "core/connectors/rest_service.h"

// Server-driven paging of collections. A server caps the rows of one reply (often below the page
// size asked for) and says where the rest continues; a reader that stops at the first page
// silently shows a collection cut short. Each paging style has a reader of its own:
//   - OData: "@odata.nextLink" (V4) or "d"."__next" (V2) beside the rows;
//   - Salesforce: "done": false with "nextRecordsUrl" beside "records";
//   - ServiceNow: a `Link: <...>; rel="next"` header beside "result";
//   - offset paging (Oracle and services like it): "hasMore": true beside "items", the next page
//     asked for with "offset" moved past the rows read.
// The style is told by the first reply itself, so a source of any kind is read whole.
namespace ServerPaging {

// The most pages one read follows; a server that keeps linking beyond it fails the read.
inline constexpr int kMaxPages = 1000;

// What one read may take in all, whatever the pages: a server that keeps linking pages would
// otherwise fill memory and the database with rows nobody asked for.
struct Budget {
    qint64 maxRecords = 100'000;
    qint64 maxBytes = 64LL * 1024 * 1024;
};

// The read stopped at its budget: the source holds more than one read takes. Nothing of it is an
// answer: a caller that replaces or sums a set must not take part of one for the whole.
class BudgetReached : public ConnectorError {
public:
    using ConnectorError::ConnectorError;
};

// Reads an address through the connector and follows the server's pages, so the answer holds
// every row: the first reply with the rows of each later page appended and nothing left saying
// that more follows; an absent address answers as the connector's read does, nothing sent. A next
// link is followed only as net::RequestAddress::ofServerLink makes it for a read: on the
// address's own origin (an OData gateway that names itself by another host name for the same
// service is read from the address's host) and under the address's service root; a link anywhere
// else ends the read with ConnectorError, as does a link met twice or more than kMaxPages pages,
// and a page past the budget (the first one included) with BudgetReached. A later page that does
// not come back as a successful page of the same style raises HttpError: a short collection is
// never answered as a whole one. A first reply that is no collection page is answered unchanged.
// With a row limit (a result page of that size) the read stops following pages once it holds that
// many rows; a server that honours the page size asked for links no further anyway.
QCoro::Task<std::optional<RestResponse>> getAllPages(std::shared_ptr<RestService> connector, RestAddress address,
                                                     std::optional<int> rowLimit = std::nullopt, Budget budget = {});

} // namespace ServerPaging
