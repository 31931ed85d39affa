#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

// Reading OData replies the way both protocol versions write them: V4 keeps a collection's rows
// under "value" with "@odata.nextLink" and "@odata.count" beside them; V2 wraps everything in "d"
// ("d"."results", "d"."__next", "d"."__count") and puts a record's entity tag in "__metadata".
namespace ODataReply {

// The entity tag of one record as the server handed it out: the ETag header when there is one,
// else the record's "@odata.etag" (V4) or "__metadata"."etag" (V2, also inside "d"). Kept
// verbatim (weak "W/" prefix and quotes included): it goes back as If-Match unchanged.
[[nodiscard]] std::optional<QString> entityTag(const std::optional<QString> &etagHeader, const Value &body);
// The tag a decoded record carries in its body; absent without one.
[[nodiscard]] std::optional<QString> entityTagOfRecord(const Value &record);

// The rows of a collection page: "value" (V4) or "d"."results" (V2); null when it has none.
[[nodiscard]] const Value *rowsOf(const Value &reply);

// The address of the next page, resolved against where the reply came from. A V4 link may be
// relative to the reply's context URL (itself relative to the request); a V2 link is absolute.
// Absent on the last page.
[[nodiscard]] std::optional<QUrl> nextLink(const Value &reply, const QUrl &requestUrl);

// The total the server counted ("@odata.count", or V2's "__count", which is text); absent when
// the reply carries none.
[[nodiscard]] std::optional<qint64> count(const Value &reply);

// The root of the service an entity address belongs to: the path before the first segment that
// holds a key ("Orders(1)") or, without a key, before the last segment; no query.
// "https://h/sap/opu/odata/sap/API_SO/A_Order('1')/to_Item" gives "https://h/sap/opu/odata/sap/API_SO/".
[[nodiscard]] QUrl serviceRoot(const QUrl &entityAddress);

// Where a link of a page read at `request` may be followed (ServerLink's rule): inside the service
// `request` belongs to, its dot segments resolved and user information dropped; a link naming
// another host name for that same service (a gateway that writes its internal host name into
// links) moved onto the request's own scheme, host and port; absent for anything else, and for a
// relative link, which is never sent the instance's credentials.
[[nodiscard]] std::optional<QUrl> followable(const QUrl &link, const QUrl &request);

// What plainRecord does with navigation properties that were not expanded ({"__deferred":...}).
enum class Links { drop, keep };

// A V2 record with its values read as the field types say: "/Date(ms)/" and "/Date(ms+hhmm)/" as
// ISO dates ("yyyy-MM-dd" for a date, "yyyy-MM-ddTHH:mm:ssZ" UTC for a date-time), decimal texts
// as numbers for number fields. A date whose year has more or fewer than four digits stays as it
// was sent. Navigation properties that were not expanded are links, not values: dropped, unless
// the caller builds tabs from them. Other values stay as they are.
[[nodiscard]] Value plainRecord(const Value &record, const QMap<QString, InputType> &fieldTypes,
                                Links links = Links::drop);

// The instant of a V2 date text ("/Date(1770798600000)/", "/Date(1770798600000+0060)/"), in UTC;
// absent for any other text.
[[nodiscard]] std::optional<qint64> v2DateMillis(const QString &text);

} // namespace ODataReply
