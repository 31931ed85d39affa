#pragma once

#include "core/foundation/checked_address.h"
#include "core/net/request_address.h"

#include <QString>
#include <QUrl>

#include <stdexcept>

// A link a server wrote, held as a document holds it once its road made it: through the rule
// (RequestAddress::ofServerLink) inside the service rooted at `serviceRoot` (by default the link's
// own origin). Throws when the rule refuses the link, so a fixture never holds an address the app
// could not have made.
inline CheckedAddress heldServerLink(const QString &link, const QString &serviceRoot = {})
{
    QUrl root(serviceRoot);
    if (serviceRoot.isEmpty()) {
        root = QUrl(link);
        root.setPath(QStringLiteral("/"));
        root.setQuery(QString());
    }
    const std::optional<net::RequestAddress> made =
        net::RequestAddress::ofServerLink(link, {root, root}, net::RequestAddress::Use::read);
    if (!made)
        throw std::invalid_argument("the rule refuses the link " + link.toStdString());
    return made->held();
}
