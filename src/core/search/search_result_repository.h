#pragma once

#include "core/db/read_cancel.h"
#include "core/foundation/enums.h"
#include "core/net/search_address.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class EntityDefinition;
class SearchResult;

// The finder of result pages: it answers the page a search request asks for, read from the local
// table or fetched with one GET of the page's address through the connector of the entity's own
// instance (the one handed over, else the session of the entity's application or kind), and read
// in the reply shape of that back end's search dialect. The page keeps a copy of the request.
//
// The finder never fails its caller. A page the back end did not give (no session, a connection
// error, a status other than 200, a web page instead of data, a reply that is not the expected
// JSON) comes back with fetchFailed set and a message for the user; the result service keeps such a
// page out of the cache, so asking again asks the server again.
namespace SearchResultRepository {

// The page the request asks for. A back-end page is fetched from the request's net::pageAddress
// (a request whose address cannot be written is answered as a failed page). A local page holds the rows meeting the request's criteria, ordered by its
// order (the column must be one of the table's and the direction asc or desc), at most pageSize
// rows from row pageSize x page; `cancel` stops the read of a large table once nobody waits for
// the page.
QCoro::Task<std::shared_ptr<SearchResult>> find(net::SearchRequest request, std::shared_ptr<AppInstance> instance = {},
                                                std::optional<ReadCancel> cancel = std::nullopt);

// The instance a finder asks: the one handed over, else the active session whose instance code is
// the entity's application code (or its instance code), else the active session of the entity's
// own kind.
[[nodiscard]] std::shared_ptr<AppInstance> instanceFor(const std::shared_ptr<AppInstance> &handedOver,
                                                       const EntityDefinition &definition);

// Reads a 200 reply's body into the page (rows moved out of the decoded reply, not copied), where
// the kind's search dialect keeps them. Answers what went wrong when the body is not that JSON or
// holds no rows list.
std::optional<QString> readReply(std::optional<EntityType> kind, const QString &body, SearchResult &page,
                                 const QString &resultKey = QStringLiteral("result"));

} // namespace SearchResultRepository
