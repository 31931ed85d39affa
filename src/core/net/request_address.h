#pragma once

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
// (post, put, patch, delete, upload) and reads (get, getAtMost, ServerPaging::getAllPages, through
// RestAddress) take nothing else, so a road that turns text into such an address does not compile. It is made from the instance's own configuration (ofEntity: its host
// and the entity's service path, each key value as one segment; onInstance: an address the
// configuration names on one of the instance's hosts; loginOf: its login address), or from a
// server's link that passed ServerLink's rule (ofServerLink). typedByUser is for the requests of an
// instance that holds no credentials (the business test bench's external endpoints).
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
    // An address the instance's configuration names (a creation address, an action's address built
    // from the record's own, an entity path a user typed for the instance): on one of the
    // instance's hosts (its host, the alternate hosts its definitions send it to, `definition`'s
    // alternate host) and plain (ServerLink::isPlainAddress). Absent otherwise.
    [[nodiscard]] static std::optional<RequestAddress> onInstance(const AppInstance &instance, const EntityDefinition *definition,
                                                                  const QString &address);
    // The instance's configured login address; absent when it is no plain http(s) address.
    [[nodiscard]] static std::optional<RequestAddress> loginOf(const AppInstance &instance);
    // An endpoint a user typed for an instance that holds no credentials; absent when it is no
    // plain http(s) address.
    [[nodiscard]] static std::optional<RequestAddress> typedByUser(const QString &address);
    // A link a server wrote, where ServerLink::inService lets it go. Absent where the rule refuses it.
    [[nodiscard]] static std::optional<RequestAddress> ofServerLink(const QString &link, const ServerLink::Scope &scope, Use use);

    // The service document of the OData service this address lies in: the same origin, its path
    // up to the first keyed segment (or without its last one), no query.
    [[nodiscard]] RequestAddress serviceDocument() const;

    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] QString text() const { return m_url.toString(QUrl::FullyEncoded); }

private:
    explicit RequestAddress(QUrl url) : m_url(std::move(url)) {}
    QUrl m_url;
};

} // namespace net
