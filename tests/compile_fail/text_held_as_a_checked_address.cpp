// Outside net, no text becomes the address a document holds: a CheckedAddress is made only with
// its Key, which only net::RequestAddress can make, so a server's link reaches a document only as
// one of net's makers made it.
#include "core/document/form_header.h"
#include "core/net/request_address.h"

#include <QUrl>

void holdLink(FormHeader &document, const QString &link, const ServerLink::Scope &scope)
{
#ifdef PONTUM_FAULT
    (void)scope;
    document.fullEntityPath = CheckedAddress({}, QUrl(link));
#else
    if (const std::optional<net::RequestAddress> address =
            net::RequestAddress::ofServerLink(link, scope, net::RequestAddress::Use::read))
        document.fullEntityPath = address->held();
#endif
}
