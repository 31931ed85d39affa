#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The one rule for a link a server writes into its own reply (a row's "__metadata"."uri",
// "@odata.editLink" or "@odata.id", a next-page link, a Salesforce row's "attributes"."url", an
// Oracle row's "links" entry, a line's "self" link, a saved record's "self" and "child" links, a
// `Link` header): the link is followed only inside the service the instance was asked for. The
// server's words choose the record, never where the instance's credentials go nor which service
// they act on.
//
// The rule reads a link once, as a server in front of the service would: each path segment is
// percent-decoded once. A segment that still holds "/", "\" or "%" after that is refused (an
// encoded slash, "..%2F", and a double-encoded climb, "%252E%252E", are read as climbs by lenient
// servers and front ends), and so is a "." or ".." segment carrying ";" parameters ("..;",
// "..%3B", "%2E%2E;x"), which such servers resolve as a plain "..". Plain "." and ".." segments are
// resolved, and what is left must lie strictly under the service root. Segments are sent as they
// were written.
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

// The address `link` names, made plain by the rule above: parsed, resolved against `base` when
// relative, each segment decoded once and checked, its "." and ".." segments resolved, its user
// information and fragment dropped. Absent
// when it does not parse as an http(s) address or a segment is refused.
[[nodiscard]] std::optional<QUrl> plain(const QString &link, const QUrl &base);

// The link as it may be sent: plain, on the instance's origin (or moved onto it, when the scope
// allows that and the path is the service's), its path strictly under the service root (the root
// itself names no record). Absent otherwise: the caller builds the record's address from its
// keys, or refuses.
[[nodiscard]] std::optional<QUrl> inService(const QString &link, const Scope &scope);

// Whether an address made from the instance's configuration (its host, an entity path, key values
// each written as one segment) is plain: it parses as an http(s) address without user
// information, and no segment is, once decoded, "." or ".." (with or without ";" parameters) or
// holds a backslash. A key's encoded slash or percent stays its own. A change sent to any other
// address would act somewhere its text does not say.
[[nodiscard]] bool isPlainAddress(const QString &address);

// Whether a server's link, as written, holds a segment the rule refuses or a "." or ".." segment
// (also written "%2E"): its text names another place than the one it is resolved to.
[[nodiscard]] bool climbs(const QString &link);

// Whether two addresses share scheme, host and port: the host's letter case is not compared and a
// default port counts as given. The only origin comparison of the system.
[[nodiscard]] bool sameOrigin(const QUrl &a, const QUrl &b);
// The same against a host text as the instances hold it ("https://host", "https://host:8443/"). A
// host text without a scheme never matches: it would otherwise take whatever scheme the address
// has, plain http included.
[[nodiscard]] bool sameOrigin(const QUrl &address, const QString &hostText);
// Whether the address lies on one of the host texts.
[[nodiscard]] bool onAnyOrigin(const QUrl &address, const QStringList &hostTexts);

// Whether an address already made plain (a net::RequestAddress's) lies strictly under the service
// root: the root's origin, a path below the root's. The root itself names no record.
[[nodiscard]] bool liesUnder(const QUrl &address, const QUrl &serviceRoot);

// The root of the service `address` belongs to, made plain: the path before the first keyed
// segment ("Orders(1)") or, without a key, before the last segment, ending in "/"; no query.
[[nodiscard]] QUrl serviceRootOf(const QUrl &address);

} // namespace ServerLink
