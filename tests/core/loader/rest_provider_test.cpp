/*
 * Runs the REST provider against a fake server on this machine and checks both the answer and what
 * is left in the shared cache, which is keyed by the full address. An answer carries rows, or
 * none, and for an unreadable reply also a failure text. Each test gets its own server and an
 * instance pointing at that server's port, so addresses made by the fixture belong to the
 * instance.
 */
#include "core/connectors/rest_service.h"
#include "core/loader/rest_provider.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class RestProviderTest : public testing::Test {
protected:
    // The global state and the connector cache outlive a single test, so both are emptied before
    // the instance is made.
    RestProviderTest()
    {
        GlobalStates::reset();
        RestService::clearCache();
        instance = std::make_shared<AppInstance>(7, EntityType::externalREST, QStringLiteral("Shop"),
                                                 QStringLiteral("SHOP"), QStringLiteral("http://127.0.0.1"),
                                                 server.port(), AuthorizationType::noAuth, std::nullopt);
    }
    ~RestProviderTest() override
    {
        RestService::clearCache();
        GlobalStates::reset();
    }

    [[nodiscard]] QString address(const QString &path) const { return server.url(path).toString(); }
    // Returns a reference to the live map, so a look after a request sees the entries that request
    // made.
    [[nodiscard]] const QMap<QString, Value> &cache() const { return CacheState::instance().genericDataCacheWithUrl; }

    // Must be declared before the instance: members are destroyed in reverse order, so the server
    // outlives the fixture's hold on it.
    FakeHttpServer server;
    std::shared_ptr<AppInstance> instance;
};

TEST_F(RestProviderTest, RowsOfAnOkReplyAreAnsweredAndCached)
{
    server.route("GET", "/products", FakeResponse::json(R"([{"sku":"A"},{"sku":"B"}])"));
    server.route("GET", "/product", FakeResponse::json(R"({"sku":"C"})"));

    const auto rows = awaitTask(RestProvider::shared().getData(address("/products"), instance)).rows;
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, Value::parse(R"([{"sku":"A"},{"sku":"B"}])"));
    EXPECT_EQ(cache().value(address("/products")), *rows);

    // A single object reply is one row.
    EXPECT_EQ(awaitTask(RestProvider::shared().getData(address("/product"), instance)).rows,
              Value::parse(R"([{"sku":"C"}])"));
}

TEST_F(RestProviderTest, OtherStatusesCacheAnAbsentAnswer)
{
    // The body holds "items", yet with status 403 it gives no rows. The cache check needs
    // contains() first, because value() also gives a null for an address that was never stored.
    server.route("GET", "/secret", FakeResponse::json(R"({"items":[1]})", 403));
    EXPECT_FALSE(awaitTask(RestProvider::shared().getData(address("/secret"), instance)).rows);
    ASSERT_TRUE(cache().contains(address("/secret")));
    EXPECT_TRUE(cache().value(address("/secret")).is_null());
}

TEST_F(RestProviderTest, AnOkReplyThatIsNotJsonIsAFailureWithAMessage)
{
    // Unlike the 403 reply, a 200 reply that cannot be parsed leaves no cache entry, not even a
    // null, and the reason comes back as text instead of an exception.
    server.route("GET", "/broken", FakeResponse::text("<html>oops</html>"));
    RestRows answer;
    ASSERT_NO_THROW(answer = awaitTask(RestProvider::shared().getData(address("/broken"), instance)));
    EXPECT_FALSE(answer.rows);
    ASSERT_TRUE(answer.failure);
    EXPECT_EQ(*answer.failure, QStringLiteral("The server's answer could not be read (it is not JSON)"));
    EXPECT_TRUE(cache().isEmpty());
}

TEST_F(RestProviderTest, AnotherSuccessfulMapReplyHoldingItemsGivesThoseRows)
{
    // With 206 the list under "items" is unwrapped and cached without "hasMore"; the 202 map has
    // no "items" and so gives no rows.
    server.route("GET", "/partial", FakeResponse::json(R"({"items":[{"sku":"A"}],"hasMore":true})", 206));
    server.route("GET", "/accepted", FakeResponse::json(R"({"status":"queued"})", 202));
    const RestRows partial = awaitTask(RestProvider::shared().getData(address("/partial"), instance));
    EXPECT_EQ(partial.rows, Value::parse(R"([{"sku":"A"}])"));
    EXPECT_FALSE(partial.failure);
    EXPECT_EQ(cache().value(address("/partial")), Value::parse(R"([{"sku":"A"}])"));
    EXPECT_FALSE(awaitTask(RestProvider::shared().getData(address("/accepted"), instance)).rows);
}

// A record address is read only where it is a plain address on the instance's hosts: one that
// climbs out of its path in any spelling a lenient server reads as a climb, carries a user, or
// names another server makes no address, and nothing is sent anywhere.
TEST_F(RestProviderTest, AnAddressThatLeavesTheInstanceIsNotRead)
{
    FakeHttpServer elsewhere;
    server.route("GET", "/other/x", FakeResponse::json(R"([{"sku":"SECRET"}])"));
    elsewhere.route("GET", "/svc/x", FakeResponse::json(R"([{"sku":"SECRET"}])"));
    QStringList links;
    // Each spelling leads from /svc/ to /other/x once read leniently: %2E is ".", %3B is ";", %2F
    // is "/", and %252E becomes "." after decoding twice. The text is appended after address() has
    // built the URL, so that its spelling is kept.
    for (const char *climb : {"../other/x", "%2E%2E/other/x", "..;/other/x", "..%3B/other/x", "..%2F..%2Fother/x",
                              "%252E%252E/other/x", "a\\..\\..\\other/x"})
        links.append(address(QStringLiteral("/svc/")) + QString::fromLatin1(climb));
    links.append(QStringLiteral("http://ann:pw@127.0.0.1:%1/other/x").arg(server.port()));
    links.append(elsewhere.url(QStringLiteral("/svc/x")).toString());
    for (const QString &link : links) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_FALSE(awaitTask(RestProvider::shared().getData(link, instance)).rows);
    }
    // Missing rows alone could also come from an error reply; the empty request lists prove that
    // nothing was sent.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(elsewhere.requests().empty());
}

} // namespace
