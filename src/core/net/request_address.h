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
// reads as structure. Absent for a value that names no record ("", "." or "..") or that reads as a
// climb once a lenient server splits it at a slash ("../sys_user/1"): the request is refused before
// anything is sent.
[[nodiscard]] std::optional<QString> keySegment(const QString &value);

// An address a request carrying an instance's credentials may be sent to. Only two makers make
// one: the entity's own address on the instance with each key value as one segment (ofEntity), and
// a server's link that passed ServerLink's rule (ofServerLink). A road holding one therefore cannot
// have turned a server's or a user's text into an address on its own.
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
    // A link a server wrote, where ServerLink::inService lets it go. Absent where the rule refuses it.
    [[nodiscard]] static std::optional<RequestAddress> ofServerLink(const QString &link, const ServerLink::Scope &scope, Use use);

    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] QString text() const { return m_url.toString(QUrl::FullyEncoded); }

private:
    explicit RequestAddress(QUrl url) : m_url(std::move(url)) {}
    QUrl m_url;
};

} // namespace net
