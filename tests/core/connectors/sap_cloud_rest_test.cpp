#include "connector_fakes.h"

#include "core/connectors/http_error.h"
#include "core/connectors/sap_cloud_rest.h"

#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class SapCloudRestTest : public ConnectorTest {
protected:
    std::shared_ptr<SapCloudRest> sap()
    {
        return std::dynamic_pointer_cast<SapCloudRest>(RestService::init(instance(EntityType::sapHanaCloud, 5)));
    }
    // The token GET of a write: a fresh token, two session cookies and an entity tag.
    static FakeResponse tokenReply()
    {
        return FakeResponse::json(R"({"d":{}})")
            .withHeader("x-csrf-token", "fresh-token")
            .withHeader("Set-Cookie", "SAP_SESSIONID=s1; path=/; secure; HttpOnly")
            .withHeader("Set-Cookie", "sap-usercontext=sap-client=100; path=/")
            .withHeader("etag", "W/\"v7\"");
    }
};

} // namespace

TEST_F(SapCloudRestTest, ReadAsksForTokenAndKeepsTrimmedTokenAndReply)
{
    server.route("GET", "/sap/opu/odata/sap/API/A_Item",
                 FakeResponse::json(R"({"d":{"results":[]}})").withHeader("x-csrf-token", "  tok-9  "));
    const auto connector = sap();
    const auto reply = awaitTask(connector->get(RestAddress(url(QStringLiteral("/sap/opu/odata/sap/API/A_Item")))));

    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->body, QStringLiteral(R"({"d":{"results":[]}})"));
    EXPECT_EQ(fake->csrfToken, QStringLiteral("tok-9"));
    const RecordedRequest &seen = server.requests().at(0);
    EXPECT_EQ(seen.headerValues("x-csrf-token"), QList<QByteArray>{"fetch"});
    EXPECT_EQ(seen.header("authorization"), "Basic SAP-LOGIN");
    EXPECT_EQ(seen.header("accept"), "application/json");
    ASSERT_TRUE(connector->serverResponse().has_value());
    EXPECT_EQ(connector->serverResponse()->statusCode, 200);
    EXPECT_EQ(connector->responseHeaders().value(QStringLiteral("x-csrf-token")), QStringList{QStringLiteral("tok-9")});
}

TEST_F(SapCloudRestTest, ErrorStatusIsReturnedWithBodyAndKeptOnTheConnector)
{
    server.route("GET", "/missing", FakeResponse::json(R"({"error":{"message":"Not found"}})", 404));
    const auto connector = sap();
    const auto reply = awaitTask(connector->get(RestAddress(url(QStringLiteral("/missing")))));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->statusCode, 404);
    EXPECT_EQ(reply->body, QStringLiteral(R"({"error":{"message":"Not found"}})"));
    EXPECT_EQ(connector->serverResponse()->statusCode, 404);
}

TEST_F(SapCloudRestTest, BodyThatIsNotUtf8FailsTheRead)
{
    server.route("GET", "/bad", FakeResponse::text(QByteArray("caf\xe9", 4)));
    EXPECT_THROW(awaitTask(sap()->get(RestAddress(url(QStringLiteral("/bad"))))), HttpError);
}

TEST_F(SapCloudRestTest, PatchFetchesTokenThenWritesWithCookiesEntityTagAndNoCredentials)
{
    server.route("GET", "/sap/A_Item('1')", tokenReply());
    server.route("PATCH", "/sap/A_Item('1')", FakeResponse::text("", 204).withHeader("sap-message", "saved"));
    fake->sapUsesApiKey = true;
    const auto connector = sap();

    const auto reply = awaitTask(connector->patch(url(QStringLiteral("/sap/A_Item('1')")),
                                                  Value::parse(R"({"Name":"B","Note":null})")));

    ASSERT_EQ(server.requests().size(), 2u);
    const RecordedRequest &tokenGet = server.requests()[0];
    EXPECT_EQ(tokenGet.method, "GET");
    EXPECT_EQ(tokenGet.header("x-csrf-token"), "fetch");
    EXPECT_EQ(tokenGet.header("apikey"), "SAP-KEY");

    const RecordedRequest &write = server.requests()[1];
    EXPECT_EQ(write.method, "PATCH");
    EXPECT_EQ(write.headerValues("x-csrf-token"), QList<QByteArray>{"fresh-token"});
    EXPECT_EQ(write.headerValues("cookie"), QList<QByteArray>{"SAP_SESSIONID=s1;sap-usercontext=sap-client=100;"});
    EXPECT_EQ(write.header("if-match"), "W/\"v7\"");
    EXPECT_EQ(write.header("content-type"), "application/json");
    EXPECT_FALSE(write.hasHeader("apikey"));
    EXPECT_FALSE(write.hasHeader("authorization"));
    EXPECT_EQ(write.body, R"({"Name":"B","Note":null})");  // a change is not cleaned

    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->statusCode, 204);
    EXPECT_EQ(connector->serverResponse()->statusCode, 204);  // the write's reply, not the token GET's
    EXPECT_EQ(connector->responseHeaders().value(QStringLiteral("sap-message")), QStringList{QStringLiteral("saved")});
}

TEST_F(SapCloudRestTest, PutAndPostGoOutAsCleanedPostWithoutIfMatchWhenNoTag)
{
    server.route("GET", "/sap/A_Item",
                 FakeResponse::json("{}").withHeader("x-csrf-token", "t").withHeader("Set-Cookie", "S=1"));
    server.route("POST", "/sap/A_Item", FakeResponse::json(R"({"d":{"ID":"1"}})", 201));
    const auto connector = sap();
    awaitTask(connector->put(url(QStringLiteral("/sap/A_Item")), Value::parse(R"({"Name":"B","Note":null})")));
    awaitTask(connector->post(url(QStringLiteral("/sap/A_Item")), Value::parse(R"({"Name":"C","Blank":""})")));

    ASSERT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(server.requests()[1].method, "POST");
    EXPECT_EQ(server.requests()[1].body, R"({"Name":"B"})");
    EXPECT_FALSE(server.requests()[1].hasHeader("if-match"));
    EXPECT_EQ(server.requests()[1].header("cookie"), "S=1;");
    EXPECT_EQ(server.requests()[3].body, R"({"Name":"C"})");
}

TEST_F(SapCloudRestTest, WriteStopsBeforeWritingWithoutSessionCookieOrToken)
{
    server.route("GET", "/nocookie", FakeResponse::json("{}").withHeader("x-csrf-token", "t"));
    server.route("GET", "/notoken", FakeResponse::json("{}").withHeader("Set-Cookie", "S=1"));
    const auto connector = sap();
    EXPECT_THROW(awaitTask(connector->patch(url(QStringLiteral("/nocookie")), Value::object())), ConnectorError);
    EXPECT_THROW(awaitTask(connector->httpPost(url(QStringLiteral("/notoken")), Value::object())), ConnectorError);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[1].method, "GET");
}

TEST_F(SapCloudRestTest, TwoWritesInFlightKeepTheirOwnTokens)
{
    int issued = 0;
    server.route("GET", "/w", [&](const RecordedRequest &) {
        ++issued;
        FakeResponse r = FakeResponse::json("{}")
                             .withHeader("x-csrf-token", "token-" + QByteArray::number(issued))
                             .withHeader("Set-Cookie", "S=" + QByteArray::number(issued));
        r.delayMs = issued == 1 ? 150 : 0;
        return r;
    });
    server.route("PATCH", "/w", FakeResponse::text("", 204));
    const auto connector = sap();
    auto first = connector->patch(url(QStringLiteral("/w")), Value::object());
    auto second = connector->patch(url(QStringLiteral("/w")), Value::object());
    awaitTask(std::move(first));
    awaitTask(std::move(second));

    std::map<QByteArray, QByteArray> cookieByToken;
    for (const RecordedRequest &seen : server.requests()) {
        if (seen.method == "PATCH")
            cookieByToken[seen.header("x-csrf-token")] = seen.header("cookie");
    }
    EXPECT_EQ(cookieByToken, (std::map<QByteArray, QByteArray>{{"token-1", "S=1;"}, {"token-2", "S=2;"}}));
}
