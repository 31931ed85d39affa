#pragma once

#include "core/foundation/checked_address.h"
#include "core/foundation/configured_address.h"
#include "core/net/entity_address.h"
#include "core/net/server_link.h"

#include <QRegularExpression>

#include <algorithm>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class AppInstance;
class EntityDefinition;

namespace net {

// A record key value as one path segment: percent-encoded so that no "/", "\", "?" or "#" of it
// reads as structure. Absent for a value that names no record ("", "." or ".."), that reads as a
// climb once a lenient server splits it at a slash ("../sys_user/1"), or that holds "%" (read
// again by a server that decodes twice): the request is refused before anything is sent.
[[nodiscard]] std::optional<QString> keySegment(const QString &value);

// An address a request carrying an instance's credentials may be sent to: the connectors' changes
// (post, put, patch, delete, upload) and reads (get, ServerPaging::getAllPages, through
// RestAddress) take nothing else. Its makers say where the text came from:
// - ofEntity, ofSessionEntity, ofStoredAddress, loginOf: the instance's own configuration (its
//   host, an entity's service path and key values each as one segment, an address the
//   configuration stores on one of the instance's hosts, its login address);
// - ofServerLink: a link a server wrote (a row's, a record's "links" entry, a deferred
//   reference, a next page), only where ServerLink's rule keeps it inside the service;
// A server's text has one door, ofServerLink: `grep -rn "RequestAddress::of" src` lists every
// road that makes an address. ofStoredAddress checks the host only, and takes no text: a
// ConfiguredAddress (foundation/configured_address.h), whose makers say that its text is the
// configuration's (fromConfiguration) or was typed by the user as configuration (typedByUser),
// so `grep -rn "ConfiguredAddress::" src` lists every road that claims so, and text handed to it
// does not compile (tests/compile_fail). What a road writes onto a configured address (a
// search's or a list's conditions and page) may not move it (ConfiguredAddress::extendedBy). The
// host-only check behind it is private (a call to it outside net does not compile either).
// A document, below net, holds an address as a CheckedAddress (held(),
// FormHeader::fullEntityPath) that only this class makes and opens again (ofHeld): a row's
// record, a tab and a save or delete act at the address their road made, never one made again
// from text; a tab's relative path is read below its record's held address (below).
class RequestAddress {
public:
    // A read follows the link as it stands; a write (save, delete) acts at the record's path, and
    // the link's own query ("?sap-client=999") is not carried on it, nor is a link that reaches
    // its record by climbing (ServerLink::climbs) taken for a write.
    enum class Use { read, write };

    // The entity's address on the instance (its host or the definition's alternate host, prefix
    // and path, as net::getFullEntityUrl writes it) followed by each key as one segment. Absent
    // without a host or path, when that address is not plain (a path holding ".."), or when a key
    // is refused by keySegment.
    [[nodiscard]] static std::optional<RequestAddress> ofEntity(const AppInstance *instance, const EntityDefinition *definition,
                                                                const FullEntityUrlOptions &options = {},
                                                                const QStringList &keys = {});
    // An address the instance's configuration stores, as a ConfiguredAddress: a tile's or a data provider's
    // address, a field's list path or an entity's search address with its conditions and page, a
    // stored search, a menu's path, a generator's descriptor, a business test's resource path, a
    // tab's configured address, a record's key address, a new record's collection. On one of the
    // instance's hosts (its host, the alternate hosts its definitions send it to, `definition`'s
    // alternate host) and plain (ServerLink::isPlainAddress); absent otherwise. It checks the host
    // only, so it never takes a link a server wrote, which may name another service on the same
    // host: ofServerLink is that road.
    [[nodiscard]] static std::optional<RequestAddress> ofStoredAddress(const AppInstance &instance,
                                                                       const EntityDefinition *definition,
                                                                       const ConfiguredAddress &address);
    // A resource of the signed-in session of `kind` (net::getEntityFullURL: Oracle Cloud's
    // "<module>/resources/<base API>/<path>", the SAP session's service, an Oracle-similar
    // instance's own host); absent without such a session or when that address is not plain.
    [[nodiscard]] static std::optional<RequestAddress> ofSessionEntity(const QString &module, const QString &path,
                                                                       std::optional<EntityType> kind);
    // The instance's configured login address; absent when it is no plain http(s) address.
    [[nodiscard]] static std::optional<RequestAddress> loginOf(const AppInstance &instance);
    // A link a server wrote, where ServerLink::inService lets it go. Absent where the rule refuses it.
    [[nodiscard]] static std::optional<RequestAddress> ofServerLink(const QString &link, const ServerLink::Scope &scope, Use use);

    // The service document of the OData service this address lies in: the same origin, its path
    // up to the first keyed segment (or without its last one), no query.
    [[nodiscard]] RequestAddress serviceDocument() const;

    // The same address with one query item added (a tab's row limit): its origin and path stay as
    // they were made, and the name and value are encoded as one item each (a "$" of the name is
    // kept: OData's "$top").
    [[nodiscard]] RequestAddress withQueryItem(const QString &name, const QString &value) const;

    // The address of a relative path below this one (a tab's path after its record's address: a
    // configured child path, or the name of the member of the record's reply that holds its
    // lines): the path's segments follow this address's path, and its query (if any) replaces
    // this one's. Absent when the path names a scheme or host, is empty, or the address it makes
    // is not plain (a "." or ".." segment, encoded or not, a backslash): whatever its text, it
    // stays below the address this one is, so it takes no ConfiguredAddress and needs none.
    [[nodiscard]] std::optional<RequestAddress> below(const QString &relativePath) const;

    // The address as a document holds it below net, and that held address again as it was made:
    // it passed its maker's check then, so it is neither checked nor made from text again.
    [[nodiscard]] CheckedAddress held() const { return CheckedAddress(CheckedAddress::Key(), m_url, m_reachedByClimbing); }
    [[nodiscard]] static RequestAddress ofHeld(const CheckedAddress &held)
    {
        return RequestAddress(held.url(CheckedAddress::Key()), held.reachedByClimbing(CheckedAddress::Key()));
    }
    // The address a change (save, delete) acts at: the record's path, without the query a read
    // kept; absent for one made from a link that reaches its record by climbing.
    [[nodiscard]] std::optional<RequestAddress> forWrite() const;

    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] QString text() const { return m_url.toString(QUrl::FullyEncoded); }

private:
    explicit RequestAddress(QUrl url, bool reachedByClimbing = false)
        : m_url(std::move(url)), m_reachedByClimbing(reachedByClimbing)
    {
    }
    // Plain text on one of the instance's hosts. Only this class's configuration writers reach it.
    [[nodiscard]] static std::optional<RequestAddress> ofConfiguration(const AppInstance &instance, const EntityDefinition *definition,
                                                                       const QString &address);
    QUrl m_url;
    // Made by ofServerLink for a read from a link whose text climbs: never taken for a write.
    bool m_reachedByClimbing = false;
};

// An address for an instance that holds no credentials (a business test's external endpoint, a
// message tile's outside service): plain http(s), as it was typed. It is no RequestAddress, so no
// request carrying an instance's credentials takes it: only RestService::sendWithoutCredentials
// does, which sends no credential of any instance.
class OpenAddress {
public:
    // Absent when the text is no plain http(s) address.
    [[nodiscard]] static std::optional<OpenAddress> typedByUser(const QString &address);

    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] QString text() const { return m_url.toString(QUrl::FullyEncoded); }

private:
    explicit OpenAddress(QUrl url) : m_url(std::move(url)) {}
    QUrl m_url;
};

} // namespace net
