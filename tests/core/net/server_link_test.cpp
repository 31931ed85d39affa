#include "core/net/server_link.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace server_link_cases {

const char *const kRoot = "http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/";

struct LinkCase {
    const char *name;
    QString link;
    std::optional<QString> refusingOtherHosts; // absent: not followed
    std::optional<QString> movingOtherHosts;   // the same, for an OData gateway's own host names
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class ServerLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(ServerLinks, AreFollowedOnlyInsideTheInstancesService)
{
    const LinkCase &c = GetParam();
    const QUrl root(QString::fromLatin1(kRoot));
    for (const auto &[otherHost, expected] : {std::pair{ServerLink::OtherHost::refused, c.refusingOtherHosts},
                                              std::pair{ServerLink::OtherHost::movedOntoInstance, c.movingOtherHosts}}) {
        const std::optional<QUrl> followed = ServerLink::inService(c.link, {root, root, otherHost});
        SCOPED_TRACE(otherHost == ServerLink::OtherHost::refused ? "other hosts refused" : "other hosts moved");
        if (!expected) {
            EXPECT_FALSE(followed.has_value()) << followed->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(followed.has_value());
        EXPECT_EQ(followed->toString(QUrl::FullyEncoded), *expected);
    }
}

const QString kOrder = QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/A_Order('1')");
const QString kLongKey = QString(100'000, QLatin1Char('k'));

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerLinks,
    testing::Values(
        LinkCase{"InsideTheService", kOrder, kOrder, kOrder},
        LinkCase{"Relative", QStringLiteral("A_Order('1')"), kOrder, kOrder},
        LinkCase{"FragmentDropped", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/A_Order('1')#x"), kOrder, kOrder},
        LinkCase{"DotSegmentsThatStayInside", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/x/./y/../../A_Order('1')"),
                 kOrder, kOrder},
        LinkCase{"DotSegmentsIntoAnotherService",
                 QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/../OTHER_SRV/A_Order('1')"), std::nullopt,
                 std::nullopt},
        LinkCase{"EncodedDotsIntoAnotherService",
                 QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/%2E%2E/OTHER_SRV/A_Order('1')"), std::nullopt,
                 std::nullopt},
        LinkCase{"MixedCaseEncodedDots", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/.%2e/OTHER_SRV/A_Order('1')"),
                 std::nullopt, std::nullopt},
        LinkCase{"RelativeClimbingOut", QStringLiteral("../OTHER_SRV/A_Order('1')"), std::nullopt, std::nullopt},
        LinkCase{"RelativeEncodedClimbingOut", QStringLiteral("%2E%2E/OTHER_SRV/A_Order('1')"), std::nullopt, std::nullopt},
        LinkCase{"BackslashClimbingOut", QStringLiteral("..\\OTHER_SRV\\A_Order('1')"), std::nullopt, std::nullopt},
        LinkCase{"EncodedBackslash", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/..%5COTHER_SRV/A_Order('1')"),
                 std::nullopt, std::nullopt},
        LinkCase{"AnotherServiceOnTheSameHost", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/OTHER_SRV/A_Order('1')"),
                 std::nullopt, std::nullopt},
        LinkCase{"APrefixOfTheServiceName", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO_EVIL/A_Order('1')"),
                 std::nullopt, std::nullopt},
        LinkCase{"UserInformationDropped", QStringLiteral("http://evil:pw@127.0.0.1:4004/sap/opu/odata/sap/API_SO/A_Order('1')"),
                 kOrder, kOrder},
        LinkCase{"TheInstanceAsUserInformation", QStringLiteral("http://127.0.0.1:4004@evil.example/sap/opu/odata/sap/API_SO/A_Order('1')"),
                 std::nullopt, kOrder},
        LinkCase{"AnotherHostForTheService", QStringLiteral("https://gw.internal:8443/sap/opu/odata/sap/API_SO/A_Order('1')"),
                 std::nullopt, kOrder},
        LinkCase{"AnotherHostAndService", QStringLiteral("https://evil.example/collect?x=1"), std::nullopt, std::nullopt},
        LinkCase{"AnotherPort", QStringLiteral("http://127.0.0.1:4005/sap/opu/odata/sap/API_SO/A_Order('1')"), std::nullopt, kOrder},
        LinkCase{"SchemeRelativeToAnotherHost", QStringLiteral("//evil.example/sap/opu/odata/sap/API_SO/A_Order('1')"), std::nullopt,
                 kOrder},
        LinkCase{"NotHttp", QStringLiteral("file:///sap/opu/odata/sap/API_SO/A_Order('1')"), std::nullopt, std::nullopt},
        LinkCase{"Script", QStringLiteral("javascript:alert(1)"), std::nullopt, std::nullopt},
        LinkCase{"Empty", QStringLiteral("  "), std::nullopt, std::nullopt},
        LinkCase{"VeryLongInside", QStringLiteral("A_Order('") + kLongKey + QStringLiteral("')"),
                 QString::fromLatin1(kRoot) + QStringLiteral("A_Order('") + kLongKey + QStringLiteral("')"),
                 QString::fromLatin1(kRoot) + QStringLiteral("A_Order('") + kLongKey + QStringLiteral("')")},
        // What lenient servers and front ends read as a climb, though it is no plain dot segment.
        LinkCase{"DotsWithParameters", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/..;/OTHER_SRV/A_Order('1')"),
                 std::nullopt, std::nullopt},
        LinkCase{"DotsWithEncodedSemicolon",
                 QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/..%3B/OTHER_SRV/A_Order('1')"), std::nullopt,
                 std::nullopt},
        LinkCase{"EncodedDotsWithParameters",
                 QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/%2E%2E;x/OTHER_SRV/A_Order('1')"), std::nullopt,
                 std::nullopt},
        LinkCase{"OneDotWithParameters", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/.;x/A_Order('1')"),
                 std::nullopt, std::nullopt},
        LinkCase{"EncodedSlashes", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/..%2F..%2FOTHER_SRV/A_Order('1')"),
                 std::nullopt, std::nullopt},
        LinkCase{"EncodedSlashInsideAName", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/A_Order('A%2FB')"),
                 std::nullopt, std::nullopt},
        LinkCase{"DoubleEncodedDots", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/%252E%252E/OTHER_SRV/A_Order('1')"),
                 std::nullopt, std::nullopt},
        LinkCase{"RelativeDotsWithParameters", QStringLiteral("..;/OTHER_SRV/A_Order('1')"), std::nullopt, std::nullopt},
        LinkCase{"RelativeEncodedSlashes", QStringLiteral("..%2F..%2FOTHER_SRV/A_Order('1')"), std::nullopt, std::nullopt},
        // The root names the service, not a record of it: a record's tabs would reach one level up.
        LinkCase{"TheServiceRoot", QString::fromLatin1(kRoot), std::nullopt, std::nullopt},
        LinkCase{"TheServiceRootWithoutSlash", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO"), std::nullopt,
                 std::nullopt},
        LinkCase{"DotsBackToTheRoot", QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/A_Order('1')/.."), std::nullopt,
                 std::nullopt},
        LinkCase{"QueryKeptForAFollowedRead", QStringLiteral("A_Order('1')?sap-client=999"),
                 kOrder + QStringLiteral("?sap-client=999"), kOrder + QStringLiteral("?sap-client=999")},
        LinkCase{"SpaceWrittenOneWay", QStringLiteral("A_Order('a b')"),
                 QString::fromLatin1(kRoot) + QStringLiteral("A_Order('a%20b')"), QString::fromLatin1(kRoot) + QStringLiteral("A_Order('a%20b')")},
        LinkCase{"VeryLongClimbingOut", QStringLiteral("x/").repeated(5000) + QStringLiteral("../").repeated(5001) + QStringLiteral("OTHER_SRV/A"),
                 std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

// Host letter case and a default port written out name the same origin; the root is held to them.
TEST(ServerLinkOrigin, HostLetterCaseAndDefaultPortAreTheSame)
{
    const QUrl root(QStringLiteral("http://localhost/svc/"));
    for (const char *link : {"HTTP://LocalHost:80/svc/A('1')", "http://LOCALHOST/svc/A('1')"}) {
        const std::optional<QUrl> followed = ServerLink::inService(QString::fromLatin1(link), {root, root});
        ASSERT_TRUE(followed.has_value()) << link;
        EXPECT_EQ(followed->path(), QStringLiteral("/svc/A('1')"));
    }
    EXPECT_FALSE(ServerLink::inService(QStringLiteral("https://localhost/svc/A('1')"), {root, root}).has_value());
    EXPECT_FALSE(ServerLink::inService(QStringLiteral("http://localhost:8080/svc/A('1')"), {root, root}).has_value());
    EXPECT_TRUE(ServerLink::sameOrigin(QUrl(QStringLiteral("https://H.example:443/x")), QStringLiteral("https://h.example")));
    EXPECT_FALSE(ServerLink::sameOrigin(QUrl(QStringLiteral("https://h.example/x")), QStringLiteral("h.example")));
    EXPECT_TRUE(ServerLink::onAnyOrigin(QUrl(QStringLiteral("https://b.example/x")),
                                        {QStringLiteral("https://a.example"), QStringLiteral("https://b.example/")}));
}

TEST(ServerLinkPlainAddress, NoSegmentClimbsAndNoUserIsNamed)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://h/svc/Orders(1)", true},
        {"https://h/svc/Orders('a.b')", true},
        {"https://h/svc/../other/Orders(1)", false},
        {"https://h/svc/%2e%2E/other/Orders(1)", false},
        {"https://h/svc/./Orders(1)", false},
        {"https://h/svc\\..\\other", false},
        {"https://h/svc/..%5Cother", false},
        {"https://h/svc/..;/other/Orders(1)", false},
        {"https://h/svc/..%3B/other/Orders(1)", false},
        {"https://h/svc/..%2F..%2Fother/Orders(1)", false},
        {"https://h/svc/%252E%252E/other/Orders(1)", false},
        {"https://h/svc/Orders('a%20b')?x=1", true},
        // A key value's own slash, written as one segment, is no climb; one that reads as a climb is.
        {"https://h/svc/A_Product('A%2FB')", true},
        {"https://h/svc/incident/..%2Fsys_user%2F1", false},
        {"https://u:p@h/svc/Orders(1)", false},
        {"ftp://h/svc/Orders(1)", false},
        {"svc/Orders(1)", false},
    };
    for (const auto &[address, plain] : cases)
        EXPECT_EQ(ServerLink::isPlainAddress(QString::fromLatin1(address)), plain) << address;
}

TEST(ServerLinkServiceRoot, IsTakenAfterTheDotsAreResolved)
{
    EXPECT_EQ(ServerLink::serviceRootOf(QUrl(QStringLiteral("https://h/sap/API_SO/../OTHER_SRV/A_Order('1')"))).toString(),
              QStringLiteral("https://h/sap/OTHER_SRV/"));
    EXPECT_EQ(ServerLink::serviceRootOf(QUrl(QStringLiteral("https://h/data/Orders"))).toString(), QStringLiteral("https://h/data/"));
}

} // namespace server_link_cases
