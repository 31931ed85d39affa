#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The one rule for a link a server writes into its own reply (a row's "__metadata"."uri",
// "@odata.editLink" or "@odata.id", a next-page link, a Salesforce row's "attributes"."url", an
// Oracle row's "links" entry, a line's "self" link, a `Link` header): the link is followed only
// inside the service the instance was asked for. The server's words choose the record, never
// where the instance's credentials go nor which service they act on.
namespace ServerLink {

// What happens to a link naming another host for the very same service path.
enum class OtherHost {
    refused,
    // An OData gateway behind a dispatcher names itself by its internal host: the link is read
    // from the instance's own scheme, host and port instead.
    movedOntoInstance,
};

// Where a link may lead: `serviceRoot`'s origin (scheme, host, port) is the instance's, and its
// path (ending in "/") the service every followed link must lie under.
struct Scope {
    QUrl base;        // what a relative link is resolved against
    QUrl serviceRoot; // origin and path prefix a followed link keeps to
    OtherHost otherHost = OtherHost::refused;
};

// The address `link` names, made plain: parsed, resolved against the scope's base when relative,
// its percent-encoded dots ("%2E") read as dots and its "." and ".." segments resolved, its user
// information dropped. Absent when it does not parse as an http(s) address or its path holds a
// backslash (some servers read one as "/").
[[nodiscard]] std::optional<QUrl> plain(const QString &link, const QUrl &base);

// The link as it may be sent: plain, on the instance's origin (or moved onto it, when the scope
// allows that and the path is the service's), its path under the service root. Absent otherwise:
// the caller builds the record's address from its keys, or refuses.
[[nodiscard]] std::optional<QUrl> inService(const QString &link, const Scope &scope);

// Whether an address is already plain: it parses as an http(s) address without user information,
// and no segment of its path is "." or ".." (also written "%2E"), nor holds a backslash. A change
// sent to any other address would act somewhere its text does not say.
[[nodiscard]] bool isPlainAddress(const QString &address);

// Whether two addresses share scheme, host and port (a default port counted as given).
[[nodiscard]] bool sameOrigin(const QUrl &a, const QUrl &b);

// The root of the service `address` belongs to, made plain: the path before the first keyed
// segment ("Orders(1)") or, without a key, before the last segment, ending in "/"; no query.
[[nodiscard]] QUrl serviceRootOf(const QUrl &address);

} // namespace ServerLink
