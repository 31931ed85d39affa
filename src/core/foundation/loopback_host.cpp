#include "core/foundation/loopback_host.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace foundation {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Addresses are ASCII without blanks; the C parser would take "127.0.0.1 anything" as an
    // address and ignore the rest.
    for (const QChar c : host) {
        if (c.unicode() > 0x7e || c.unicode() <= 0x20)
            return false;
    }
    const QByteArray text = host.toLatin1();
    if (text.isEmpty())
        return false;
    if (!text.contains(':')) {
        in_addr v4{};
        return inet_aton(text.constData(), &v4) != 0 && (ntohl(v4.s_addr) >> 24) == 127;
    }
    const qsizetype scope = text.indexOf('%'); // fe80::1%eth0: the zone names no other address
    in6_addr v6{};
    if (inet_pton(AF_INET6, (scope < 0 ? text : text.left(scope)).constData(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

} // namespace foundation
