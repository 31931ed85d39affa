// Outside net, an address is made only by its makers, each of which says where the text came from
// (ofEntity, ofSessionEntity, ofStoredAddress, ofServerLink, loginOf): no road turns a URL into one.
#include "core/net/request_address.h"

#include <QUrl>

#include <optional>

std::optional<net::RequestAddress> addressOf(const QString &link, const ServerLink::Scope &scope)
{
#ifdef PONTUM_FAULT
    (void)scope;
    return net::RequestAddress(QUrl(link));
#else
    return net::RequestAddress::ofServerLink(link, scope, net::RequestAddress::Use::read);
#endif
}
