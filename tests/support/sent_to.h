#pragma once

#include "core/net/request_address.h"

#include <QString>
#include <QUrl>

#include <stdexcept>

// The address a test sends a connector's change to: the text as a link on its own origin, made by
// the rule every server link passes (so a text that climbs or is no http(s) address throws).
// Connector tests send to whatever address the case is about; the app's roads make theirs from
// the instance's configuration or a server's checked link.
inline net::RequestAddress sentTo(const QString &address)
{
    QUrl root(address.trimmed());
    root.setPath(QStringLiteral("/"));
    root.setQuery(QString());
    root.setFragment(QString());
    const std::optional<net::RequestAddress> made =
        net::RequestAddress::ofServerLink(address, {root, root}, net::RequestAddress::Use::read);
    if (!made)
        throw std::invalid_argument("no address a change can be sent to: " + address.toStdString());
    return *made;
}
inline net::RequestAddress sentTo(const QUrl &address) { return sentTo(address.toString(QUrl::FullyEncoded)); }
