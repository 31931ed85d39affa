#pragma once

#include <QString>

namespace foundation {

// Whether a host names this machine's loopback interface: "localhost" (any letter case), an IPv4
// address in 127.0.0.0/8 (in any of the forms an address parser takes: 127.1, 0177.0.0.1), ::1,
// or an IPv4-mapped IPv6 address of 127.0.0.0/8. Plain http and other exemptions for local test
// servers ask this; a name that only resolves to loopback is not one.
[[nodiscard]] bool isLoopbackHost(const QString &host);

} // namespace foundation
