#pragma once

#include "core/connectors/rest_service.h"

#include <QString>
#include <QUrl>

// Which OData version a service speaks. Some query functions exist in one version only
// ("substringof" is V2, "contains" is V4: a V4 service refuses the other with 501), so a query
// written before anything was read from the service asks the service once.
namespace ODataVersion {

// 4 or 2 as a reply says it: the "OData-Version" header (V4), "DataServiceVersion" (V2), else the
// body's shape ("@odata.context" is V4, a "d" wrapper V2). Absent when the reply tells neither.
[[nodiscard]] std::optional<int> ofReply(const RestResponse &reply);

// The version of the service the address belongs to: remembered per service root for the run,
// else read from the service document at that root through the connector (one small GET). A
// service that cannot be asked, or whose answer tells nothing, counts as V2, the version the
// gateways of such services spoke first.
// An absent address (none the instance may be asked at) counts as V2 as well.
QCoro::Task<int> ofService(std::shared_ptr<RestService> connector, RestAddress address);

// Remembers what a reply told of the service of `address`; nothing when it tells nothing.
void remember(const QUrl &address, const RestResponse &reply);
// Forgets every remembered version (tests).
void forgetAll();

} // namespace ODataVersion
