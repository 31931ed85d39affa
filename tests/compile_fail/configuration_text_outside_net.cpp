// Outside net, text becomes an address only through a writer that says where it came from: the
// host-only check behind the configuration's writers is private to net, so a server's link cannot
// be taken through it.
#include "core/metadata/app_instance.h"
#include "core/net/request_address.h"

#include <optional>

std::optional<net::RequestAddress> addressOf(const AppInstance &instance, const QString &link, const ServerLink::Scope &scope)
{
#ifdef PONTUM_FAULT
    (void)scope;
    return net::RequestAddress::ofConfiguration(instance, nullptr, link);
#else
    (void)instance;
    return net::RequestAddress::ofServerLink(link, scope, net::RequestAddress::Use::read);
#endif
}
