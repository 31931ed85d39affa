#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/net/request_address.h"
#include "core/shell/global_states.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// A key value goes as one segment, or not at all.
TEST(RequestKeySegment, IsOneSegmentOrRefused)
{
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"abc", QStringLiteral("abc")},
        {"a b", QStringLiteral("a%20b")},
        {"A/B", QStringLiteral("A%2FB")},
        {"x?y#z", QStringLiteral("x%3Fy%23z")},
        {"100%", std::nullopt},
        {"..%2Fsys_user%2F1", std::nullopt},
        {"a..b", QStringLiteral("a..b")},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"..;x", std::nullopt},
        {"../sys_user/1", std::nullopt},
        {"a/../../b", std::nullopt},
        {"..\\b", std::nullopt},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(net::keySegment(QString::fromLatin1(value)), expected) << value;
}

class RequestAddresses : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

// The entity's own address on the instance, each key one segment; nothing when a key or the path
// would name something else.
TEST_F(RequestAddresses, OfTheEntityPutEachKeyAsOneSegment)
{
    AppInstance instance;
    instance.type = EntityType::serviceNow;
    instance.hostName = QStringLiteral("https://h.example.com");
    EntityDefinition definition(QStringLiteral("incident"), std::nullopt, EntityType::serviceNow);
    definition.pathPreFix = QStringLiteral("api/now/table/");

    const auto record = net::RequestAddress::ofEntity(&instance, &definition, {.entityPath = definition.entityPath},
                                                      {QStringLiteral("../sys_user/1")});
    EXPECT_FALSE(record.has_value());
    const auto plain = net::RequestAddress::ofEntity(&instance, &definition, {.entityPath = definition.entityPath},
                                                     {QStringLiteral("a/b")});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->text(), QStringLiteral("https://h.example.com/api/now/table/incident/a%2Fb"));
    EXPECT_FALSE(net::RequestAddress::ofEntity(&instance, &definition, {.entityPath = QStringLiteral("../sys_user")}).has_value());
    EXPECT_FALSE(net::RequestAddress::ofEntity(nullptr, &definition, {.entityPath = definition.entityPath}).has_value());
}

// A server's link: only where the rule lets it go; a write leaves the link's own query behind.
TEST_F(RequestAddresses, OfAServerLinkKeepTheQueryOnlyForReads)
{
    const QUrl root(QStringLiteral("https://h.example.com/sap/API_SO/"));
    const QString link = QStringLiteral("https://h.example.com/sap/API_SO/A_Order('1')?sap-client=999");
    const auto read = net::RequestAddress::ofServerLink(link, {root, root}, net::RequestAddress::Use::read);
    const auto write = net::RequestAddress::ofServerLink(link, {root, root}, net::RequestAddress::Use::write);
    ASSERT_TRUE(read && write);
    EXPECT_EQ(read->text(), link);
    EXPECT_EQ(write->text(), QStringLiteral("https://h.example.com/sap/API_SO/A_Order('1')"));
    EXPECT_FALSE(net::RequestAddress::ofServerLink(QStringLiteral("https://h.example.com/sap/API_SO/..;/X/A('1')"), {root, root},
                                                   net::RequestAddress::Use::read)
                     .has_value());
}

// A document holds an address as it was made: opened again, it is the same address, and a write
// takes it at its path only when its link did not climb to it, however often it was held.
TEST_F(RequestAddresses, AHeldAddressIsOpenedAsMadeAndWrittenOnlyWhereAWriteMayAct)
{
    const QUrl root(QStringLiteral("https://h.example.com/sap/API_SO/"));
    struct Case {
        const char *link;
        const char *read;                // the address read, as held and opened again
        std::optional<const char *> write; // absent: not taken for a write
    };
    const Case cases[] = {
        {"https://h.example.com/sap/API_SO/A_Order('1')?sap-client=999",
         "https://h.example.com/sap/API_SO/A_Order('1')?sap-client=999", "https://h.example.com/sap/API_SO/A_Order('1')"},
        {"https://h.example.com/sap/API_SO/x/../A_Order('1')", "https://h.example.com/sap/API_SO/A_Order('1')", std::nullopt},
        {"https://h.example.com/sap/API_SO/%2E/A_Order('1')", "https://h.example.com/sap/API_SO/A_Order('1')", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        const auto made = net::RequestAddress::ofServerLink(QString::fromLatin1(c.link), {root, root},
                                                            net::RequestAddress::Use::read);
        ASSERT_TRUE(made);
        const CheckedAddress held = made->held();
        EXPECT_EQ(held.text(), QString::fromLatin1(c.read));
        const net::RequestAddress opened = net::RequestAddress::ofHeld(held);
        EXPECT_EQ(opened.text(), QString::fromLatin1(c.read));
        // Held again (a copy of a document, a tab's limit added): still the same for a write.
        const net::RequestAddress again = net::RequestAddress::ofHeld(opened.withQueryItem(QStringLiteral("$top"), "5").held());
        for (const net::RequestAddress &address : {opened, again}) {
            const std::optional<net::RequestAddress> write = address.forWrite();
            ASSERT_EQ(write.has_value(), c.write.has_value());
            if (write)
                EXPECT_EQ(write->text(), QString::fromLatin1(*c.write));
        }
    }
    // A tab's row limit joins the address's own query, its OData "$" kept.
    const auto lines = net::RequestAddress::ofServerLink(QStringLiteral("https://h.example.com/sap/API_SO/A_Order('1')/to_Item?a=b"),
                                                         {root, root}, net::RequestAddress::Use::read);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->withQueryItem(QStringLiteral("$top"), QStringLiteral("1000")).text(),
              QStringLiteral("https://h.example.com/sap/API_SO/A_Order('1')/to_Item?a=b&$top=1000"));
}

// A configured address becomes one to send to only plain and on one of the instance's hosts (its
// own, the definition's alternate host); one on another host, with a user, or climbing is absent.
TEST_F(RequestAddresses, OfAConfiguredAddressOnlyOnTheInstancesHostsAndPlain)
{
    AppInstance instance;
    instance.type = EntityType::oracleCloud;
    instance.hostName = QStringLiteral("https://h.example.com");
    EntityDefinition definition(QStringLiteral("suppliers"), std::nullopt, EntityType::oracleCloud);
    definition.alternateHost = QStringLiteral("https://alt.example.com");
    const std::pair<const char *, bool> cases[] = {
        {"https://h.example.com/fscmRestApi/resources/11.13.18.05/suppliers?q=Name%3D'A'", true},
        {"https://alt.example.com/fscmRestApi/resources/11.13.18.05/suppliers", true},
        {"https://other.example.com/fscmRestApi/resources/11.13.18.05/suppliers", false},
        {"https://h.example.com.other.example/x", false},
        {"https://user@h.example.com/x", false},
        {"https://h.example.com/fscmRestApi/../hcmRestApi/x", false},
        {"https://h.example.com/fscmRestApi/%2E%2E/hcmRestApi/x", false},
        {"", false},
    };
    for (const auto &[text, made] : cases) {
        SCOPED_TRACE(text);
        const auto address = net::RequestAddress::ofStoredAddress(
            instance, &definition, ConfiguredAddress::fromConfiguration(QString::fromLatin1(text)));
        ASSERT_EQ(address.has_value(), made);
        if (address)
            EXPECT_EQ(address->url(), QUrl(QString::fromLatin1(text)));
    }
    // Without the definition its alternate host is not one of the instance's.
    EXPECT_FALSE(net::RequestAddress::ofStoredAddress(
                     instance, nullptr, ConfiguredAddress::fromConfiguration(QStringLiteral("https://alt.example.com/x")))
                     .has_value());
}

// What the configuration's roads add to a configured address stays on it: a query item is encoded
// as one item after the address's own query, and a writer's answer that leaves the address's
// origin or path is refused, whatever a condition's value holds.
TEST(ConfiguredAddresses, GrowOnlyInTheirQuery)
{
    const ConfiguredAddress base = ConfiguredAddress::fromConfiguration(QStringLiteral("https://h.example.com/api/items?a=b"));
    EXPECT_EQ(base.withQueryItem(QStringLiteral("$top"), QStringLiteral("5&$skip=0")).text(),
              QStringLiteral("https://h.example.com/api/items?a=b&$top=5%26%24skip%3D0"));
    EXPECT_EQ(ConfiguredAddress::typedByUser(QStringLiteral("https://h.example.com/api/items#f"))
                  .withQueryItem(QStringLiteral("q"), QStringLiteral("x y"))
                  .text(),
              QStringLiteral("https://h.example.com/api/items?q=x%20y#f"));

    const std::pair<const char *, bool> written[] = {
        {"https://h.example.com/api/items?a=b&q=Name%3D'//other.example.com/x'", true},
        {"https://h.example.com/api/items?limit=20&offset=40", true},
        {"https://h.example.com/api/items", true},
        {"https://other.example.com/api/items?a=b", false},
        {"https://h.example.com/api/other?a=b", false},
        {"https://h.example.com/api/items/../../x?a=b", false},
        {"https://h.example.com:8443/api/items?a=b", false},
        {"http://h.example.com/api/items?a=b", false},
    };
    for (const auto &[answer, kept] : written) {
        SCOPED_TRACE(answer);
        const std::optional<ConfiguredAddress> extended =
            base.extendedBy([&answer](const QString &configured) {
                EXPECT_EQ(configured, QStringLiteral("https://h.example.com/api/items?a=b"));
                return QString::fromLatin1(answer);
            });
        ASSERT_EQ(extended.has_value(), kept);
        if (extended)
            EXPECT_EQ(extended->text(), QString::fromLatin1(answer));
    }
}

// A tab's relative path is read below its record's address whatever its text: its segments follow
// the record's path, its own query replaces the record's, and one that names a host or climbs out
// of the record is absent.
TEST_F(RequestAddresses, BelowARecordAPathStaysUnderIt)
{
    const QUrl root(QStringLiteral("https://h.example.com/api/v1/"));
    const auto record = net::RequestAddress::ofServerLink(QStringLiteral("https://h.example.com/api/v1/orders/5?expand=all"),
                                                          {root, root}, net::RequestAddress::Use::read);
    ASSERT_TRUE(record);
    const std::pair<const char *, std::optional<const char *>> cases[] = {
        {"lines", "https://h.example.com/api/v1/orders/5/lines"},
        {"lines/7?limit=5", "https://h.example.com/api/v1/orders/5/lines/7?limit=5"},
        {"/lines", "https://h.example.com/api/v1/orders/5/lines"},
        {"a%2Fb", "https://h.example.com/api/v1/orders/5/a%2Fb"},
        {"../../users/1", std::nullopt},
        {"lines/%2E%2E/%2E%2E/x", std::nullopt},
        {"..;/x", std::nullopt},
        {"a\\..\\b", std::nullopt},
        {"//other.example.com/x", std::nullopt},
        {"https://other.example.com/x", std::nullopt},
        {"", std::nullopt},
        {"?limit=5", std::nullopt},
    };
    for (const auto &[path, expected] : cases) {
        SCOPED_TRACE(path);
        const std::optional<net::RequestAddress> below = record->below(QString::fromLatin1(path));
        ASSERT_EQ(below.has_value(), expected.has_value());
        if (below)
            EXPECT_EQ(below->text(), QString::fromLatin1(*expected));
    }
}

} // namespace
