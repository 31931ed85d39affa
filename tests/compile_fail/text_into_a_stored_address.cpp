// Text becomes a credentialed address on the instance's hosts only as a ConfiguredAddress, whose
// makers say it is the configuration's: a server's reply handed to ofStoredAddress as text does
// not compile, and its link goes through the rule instead.
#include "core/metadata/app_instance.h"
#include "core/net/request_address.h"

#include <optional>

std::optional<net::RequestAddress> addressOfReply(const AppInstance &instance, const QString &replyLink,
                                                  const ServerLink::Scope &scope)
{
#ifdef PONTUM_FAULT
    (void)scope;
    return net::RequestAddress::ofStoredAddress(instance, nullptr, replyLink);
#else
    (void)instance;
    return net::RequestAddress::ofServerLink(replyLink, scope, net::RequestAddress::Use::read);
#endif
}
