#include "core/foundation/loopback_host.h"

#include <gtest/gtest.h>

namespace {

// The exemptions for local servers (plain http, a speech service, a configuration file) hang on
// this answer: a host that is not this machine must never pass for it.
TEST(LoopbackHost, OnlyThisMachinesAddressesAreLoopback)
{
    struct Case {
        const char *host;
        bool loopback;
    };
    const Case cases[] = {
        {"localhost", true},          {"LocalHost", true},          {"127.0.0.1", true},
        {"127.1.2.3", true},          {"127.255.255.255", true},    {"127.1", true},
        {"0177.0.0.1", true},         {"::1", true},                {"0:0:0:0:0:0:0:1", true},
        {"::ffff:127.0.0.1", true},   {"::ffff:7f00:1", true},      {"128.0.0.1", false},
        {"126.0.0.1", false},         {"0.0.0.0", false},           {"10.0.0.1", false},
        {"::", false},                {"::2", false},               {"fe80::1", false},
        {"fe80::1%eth0", false},      {"::ffff:10.0.0.1", false},   {"::127.0.0.1", false},
        {"[::1]", false},             {"127.0.0.1.", false},        {"localhost.", false},
        {"example.com", false},       {"127.0.0.1.example.com", false}, {"", false},
        {"127.0.0.1 evil.example", false}, {"127.0.0.1\tx", false}, {"localhost:80", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(foundation::isLoopbackHost(QString::fromLatin1(c.host)), c.loopback) << c.host;
}

} // namespace
