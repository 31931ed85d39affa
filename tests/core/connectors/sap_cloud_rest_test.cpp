/*
 * Drives the SAP connector against a fake HTTP server and checks both ends: the requests the
 * server recorded and the reply or exception the caller got. A test scripts its routes, runs one
 * or more connector tasks to completion, then reads server.requests() by position, so the number
 * and order of requests are part of what is asserted. Most changes follow one path: a GET asks for
 * a CSRF token and session cookies, then the write carries them, with If-Match taken from the
 * caller's tag or else from that GET. Settings on fake, such as the key mode or a stored token,
 * have to be in place before the request that should see them.
 */
#include "connector_fakes.h"

#include "core/connectors/http_error.h"
#include "core/connectors/sap_cloud_rest.h"

#include "support/await_task.h"
#include "support/sent_to.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class SapCloudRestTest : public ConnectorTest {
protected:
    std::shared_ptr<SapCloudRest> sap()
    {
        // The entity type decides which connector the factory builds; the downcast yields null if
        // that is anything but a SapCloudRest.
        return std::dynamic_pointer_cast<SapCloudRest>(RestService::init(instance(EntityType::sapHanaCloud, 5)));
    }
    // The token GET of a change: a fresh token, two session cookies and the record's current tag.
    static FakeResponse tokenReply()
    {
        // The cookie attributes must not travel back: the two Set-Cookie lines are expected to
        // return as "SAP_SESSIONID=s1;sap-usercontext=sap-client=100;". The second value holds an
        // equals sign of its own, so a cookie has to be cut at its first semicolon and not at its
        // last "=".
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
    // Held in a variable because the last reply and its headers are read from the same connector
    // after the call.
    const auto connector = sap();
    const auto reply = awaitTask(connector->get(sentTo(url(QStringLiteral("/sap/opu/odata/sap/API/A_Item"))), ReadBudget::page()));

    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->body, QStringLiteral(R"({"d":{"results":[]}})"));
    EXPECT_EQ(fake->csrfToken, QStringLiteral("tok-9"));
    const RecordedRequest &seen = server.requests().at(0);
    // Comparing the whole list, not just one value, also fails if the header goes out twice.
    EXPECT_EQ(seen.headerValues("x-csrf-token"), QList<QByteArray>{"fetch"});
    EXPECT_EQ(seen.header("authorization"), "Basic SAP-LOGIN");
    EXPECT_EQ(seen.header("accept"), "application/json");
    ASSERT_TRUE(connector->serverResponse().has_value());
    EXPECT_EQ(connector->serverResponse()->statusCode, 200);
    EXPECT_EQ(connector->responseHeaders().value(QStringLiteral("x-csrf-token")), QStringList{QStringLiteral("tok-9")});
}

// On a read, an HTTP error status is an ordinary reply and does not throw; the caller has to look
// at statusCode.
TEST_F(SapCloudRestTest, ErrorStatusIsReturnedWithBodyAndKeptOnTheConnector)
{
    server.route("GET", "/missing", FakeResponse::json(R"({"error":{"message":"Not found"}})", 404));
    const auto connector = sap();
    const auto reply = awaitTask(connector->get(sentTo(url(QStringLiteral("/missing"))), ReadBudget::page()));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->statusCode, 404);
    EXPECT_EQ(reply->body, QStringLiteral(R"({"error":{"message":"Not found"}})"));
    EXPECT_EQ(connector->serverResponse()->statusCode, 404);
}

TEST_F(SapCloudRestTest, BodyThatIsNotUtf8FailsTheRead)
{
    // Byte 0xE9 opens a three-byte UTF-8 sequence, but the body ends right there, so decoding
    // cannot succeed.
    server.route("GET", "/bad", FakeResponse::text(QByteArray("caf\xe9", 4)));
    EXPECT_THROW(awaitTask(sap()->get(sentTo(url(QStringLiteral("/bad"))), ReadBudget::page())), HttpError);
}

TEST_F(SapCloudRestTest, ChangeWithoutALoadedTagReadsTheRecordForTagAndSessionThenWrites)
{
    // No tag is passed to patch below, so the token GET has to go to the record itself: its reply
    // is the one that carries the record's etag.
    server.route("GET", "/sap/A_Item('1')", tokenReply());
    server.route("PATCH", "/sap/A_Item('1')", FakeResponse::text("", 204).withHeader("sap-message", "saved"));
    fake->sapUsesApiKey = true;
    const auto connector = sap();

    const auto reply = awaitTask(connector->patch(sentTo(url(QStringLiteral("/sap/A_Item('1')"))),
                                                  Value::parse(R"({"Name":"B","Note":null})")));

    // Asserted, not just expected, since the indexing below would run past the end if a request
    // were missing.
    ASSERT_EQ(server.requests().size(), 2u);
    const RecordedRequest &tokenGet = server.requests()[0];
    EXPECT_EQ(tokenGet.method, "GET");
    EXPECT_EQ(tokenGet.header("x-csrf-token"), "fetch");
    EXPECT_EQ(tokenGet.header("apikey"), "SAP-KEY");

    const RecordedRequest &write = server.requests()[1];
    EXPECT_EQ(write.method, "PATCH");
    // One value only: the "fetch" of the token GET must not linger beside the real token.
    EXPECT_EQ(write.headerValues("x-csrf-token"), QList<QByteArray>{"fresh-token"});
    EXPECT_EQ(write.headerValues("cookie"), QList<QByteArray>{"SAP_SESSIONID=s1;sap-usercontext=sap-client=100;"});
    EXPECT_EQ(write.header("if-match"), "W/\"v7\"");
    EXPECT_EQ(write.header("content-type"), "application/json");
    EXPECT_EQ(write.header("apikey"), "SAP-KEY");  // the instance's own origin
    EXPECT_EQ(write.body, R"({"Name":"B","Note":null})");  // a change is not cleaned

    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->statusCode, 204);
    EXPECT_EQ(connector->serverResponse()->statusCode, 204);  // the write's reply, not the token GET's
    EXPECT_EQ(connector->responseHeaders().value(QStringLiteral("sap-message")), QStringList{QStringLiteral("saved")});
}

TEST_F(SapCloudRestTest, ChangeCarriesTheLoadedTagAndAsksOnlyTheServiceRootForTheSession)
{
    // The record moved on to v7 since the user loaded v3: the server must get v3 to judge.
    server.route("GET", "/sap/API_SO/", tokenReply());
    // Routed as well, so that a connector asking the record for its token would still get an
    // answer, and the target check below would tell the difference.
    server.route("GET", "/sap/API_SO/A_Item('1')", tokenReply());
    server.route("PATCH", "/sap/API_SO/A_Item('1')", FakeResponse::text("", 204));
    server.route("PUT", "/sap/API_SO/A_Item('1')", FakeResponse::text("", 204));
    const auto connector = sap();
    const QString record = url(QStringLiteral("/sap/API_SO/A_Item('1')"));
    const QString loaded = QStringLiteral("W/\"v3\"");

    awaitTask(connector->patch(sentTo(record), Value::parse(R"({"Name":"B"})"), loaded));
    awaitTask(connector->put(sentTo(record), Value::parse(R"({"Name":"B","Note":null})"), loaded));

    ASSERT_EQ(server.requests().size(), 4u);
    // Each write fetches its own token, so the requests alternate GET, PATCH, GET, PUT: even
    // positions are token GETs and the next one is the write.
    for (std::size_t i = 0; i < 4; i += 2) {
        EXPECT_EQ(server.requests()[i].method, "GET");
        EXPECT_EQ(server.requests()[i].target, "/sap/API_SO/");  // never the record, never the collection
        EXPECT_EQ(server.requests()[i + 1].header("if-match"), "W/\"v3\"");
        EXPECT_EQ(server.requests()[i + 1].header("x-csrf-token"), "fresh-token");
    }
    EXPECT_EQ(server.requests()[1].method, "PATCH");
    EXPECT_EQ(server.requests()[3].method, "PUT");  // a replacement, not a POST to the record
    // The null Note is dropped from a replacement, whereas a PATCH sends its nulls as given.
    EXPECT_EQ(server.requests()[3].body, R"({"Name":"B"})");
}

TEST_F(SapCloudRestTest, CreationIsACleanedPostWithoutIfMatch)
{
    server.route("GET", "/sap/", FakeResponse::json("{}").withHeader("x-csrf-token", "t").withHeader("Set-Cookie", "S=1"));
    server.route("POST", "/sap/A_Item", FakeResponse::json(R"({"d":{"ID":"1"}})", 201));
    awaitTask(sap()->post(sentTo(url(QStringLiteral("/sap/A_Item"))), Value::parse(R"({"Name":"C","Blank":""})")));

    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].method, "POST");
    // Cleaning a creation removes the empty string in Blank, not only nulls.
    EXPECT_EQ(server.requests()[1].body, R"({"Name":"C"})");
    EXPECT_FALSE(server.requests()[1].hasHeader("if-match"));
    EXPECT_EQ(server.requests()[1].header("cookie"), "S=1;");
}

TEST_F(SapCloudRestTest, ServerWithoutCsrfSessionGetsTheChangeWithTheInstanceCredentials)
{
    server.route("GET", "/sap/", FakeResponse::json("{}"));
    server.route("PATCH", "/sap/A_Item('2')", FakeResponse::text("", 204));
    // A token stored from earlier must not be sent when this token GET brings none; the missing
    // x-csrf-token below depends on that.
    fake->csrfToken = QStringLiteral("left-over-token");
    const auto reply = awaitTask(sap()->patch(sentTo(url(QStringLiteral("/sap/A_Item('2')"))), Value::object(), QStringLiteral("W/\"1\"")));

    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->statusCode, 204);
    ASSERT_EQ(server.requests().size(), 2u);
    const RecordedRequest &write = server.requests()[1];
    EXPECT_EQ(write.header("authorization"), "Basic SAP-LOGIN");
    EXPECT_FALSE(write.hasHeader("x-csrf-token"));
    EXPECT_FALSE(write.hasHeader("cookie"));
}

TEST_F(SapCloudRestTest, ChangeToAnotherOriginCarriesNoCredentials)
{
    server.route("GET", "/sap/", tokenReply());
    server.route("PATCH", "/sap/A_Item('3')", FakeResponse::text("", 204));
    // With this on, a write to the instance's own origin carries the apikey header, so its absence
    // here can only come from the change of origin.
    fake->sapUsesApiKey = true;
    // The same server under another host name is another origin.
    const QString elsewhere = QStringLiteral("http://localhost:%1/sap/A_Item('3')").arg(server.url().port());
    awaitTask(sap()->patch(sentTo(elsewhere), Value::object(), QStringLiteral("W/\"1\"")));

    ASSERT_EQ(server.requests().size(), 2u);
    // Covers the token GET too, which goes to the foreign origin before the write does.
    for (const RecordedRequest &seen : server.requests()) {
        EXPECT_FALSE(seen.hasHeader("apikey")) << seen.method.toStdString();
        EXPECT_FALSE(seen.hasHeader("authorization")) << seen.method.toStdString();
    }
}

TEST_F(SapCloudRestTest, RefusedTokenIsFetchedAgainOnceInTheSameSession)
{
    // The refusal is recognisable by status 403 together with the "Required" token header.
    const FakeResponse required = FakeResponse::text("CSRF token validation failed", 403).withHeader("x-csrf-token", "Required");
    server.route("GET", "/sap/", tokenReply());
    server.routeSequence("PATCH", "/sap/A_Item('4')", {required, FakeResponse::text("", 204)});
    const auto connector = sap();
    const auto reply = awaitTask(connector->patch(sentTo(url(QStringLiteral("/sap/A_Item('4')"))), Value::object(), QStringLiteral("W/\"1\"")));

    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->statusCode, 204);
    ASSERT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(server.requests()[2].method, "GET");
    EXPECT_EQ(server.requests()[2].header("x-csrf-token"), "fetch");
    // The second token GET sends the session cookies back, so the new token belongs to the session
    // the retried write uses.
    EXPECT_EQ(server.requests()[2].header("cookie"), "SAP_SESSIONID=s1;sap-usercontext=sap-client=100;");
    EXPECT_EQ(server.requests()[3].method, "PATCH");

    // A server that refuses every token gets one more try, then its answer goes back to the caller.
    server.clearRequests();
    server.route("PATCH", "/sap/A_Item('5')", required);
    const auto refused = awaitTask(connector->patch(sentTo(url(QStringLiteral("/sap/A_Item('5')"))), Value::object(), QStringLiteral("W/\"1\"")));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->statusCode, 403);
    // The first PATCH plus a single retry; without that bound, a server that always refuses would
    // loop forever.
    EXPECT_EQ(server.requestsTo("/sap/A_Item('5')").size(), 2u);
}

TEST_F(SapCloudRestTest, PreconditionFailedRaisesTheStaleRecordFailure)
{
    server.route("GET", "/sap/", tokenReply());
    server.route("PATCH", "/sap/A_Item('6')", FakeResponse::json(R"({"error":{"message":"Precondition Failed"}})", 412));
    const auto connector = sap();
    const QString record = url(QStringLiteral("/sap/A_Item('6')"));
    // Caught by hand because the status and message of the exception are checked too.
    try {
        (void)awaitTask(connector->patch(sentTo(record), Value::object(), QStringLiteral("W/\"old\"")));
        ADD_FAILURE() << "a 412 answer was taken for a saved change";
    } catch (const StaleRecordError &e) {
        EXPECT_EQ(e.status(), 412);
        EXPECT_EQ(QString::fromUtf8(e.what()), StaleRecordError::message);
    }
}

TEST_F(SapCloudRestTest, ThroughOAuthTheChangeCarriesTheLoadedTagOrElseTheCurrentOne)
{
    // The tag is only in the body's __metadata here, with no etag header, so the connector has to
    // read it from there.
    server.route("GET", "/sap/A_Item('7')", FakeResponse::json(R"({"d":{"__metadata":{"etag":"W/\"now\""}}})"));
    server.route("PUT", "/sap/A_Item('7')", FakeResponse::text("", 204));
    server.route("PATCH", "/sap/A_Item('7')", FakeResponse::json("{}", 412));
    auto data = instance(EntityType::sapHanaCloud, 8, AuthorizationType::OAuth2);
    data->m_oAuthClient = std::make_shared<RecordingOAuthClient>(QStringLiteral("ACCESS"));
    const auto connector = RestService::init(data);
    const QString record = url(QStringLiteral("/sap/A_Item('7')"));

    awaitTask(connector->put(sentTo(record), Value::object()));
    // A tag passed by the caller makes the GET unnecessary, which is why three requests are
    // expected in all and not four.
    EXPECT_THROW((void)awaitTask(connector->patch(sentTo(record), Value::object(), QStringLiteral("W/\"loaded\""))),
                 StaleRecordError);

    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[1].method, "PUT");
    EXPECT_EQ(server.requests()[1].header("if-match"), "W/\"now\"");
    EXPECT_EQ(server.requests()[2].method, "PATCH");
    EXPECT_EQ(server.requests()[2].header("if-match"), "W/\"loaded\"");
    EXPECT_FALSE(server.requests()[2].hasHeader("x-csrf-token"));
}

TEST_F(SapCloudRestTest, TwoWritesInFlightKeepTheirOwnTokens)
{
    int issued = 0;
    server.route("GET", "/w", [&](const RecordedRequest &) {
        ++issued;
        FakeResponse r = FakeResponse::json("{}")
                             .withHeader("x-csrf-token", "token-" + QByteArray::number(issued))
                             .withHeader("Set-Cookie", "S=" + QByteArray::number(issued));
        // The first token reply is held back 150 ms so that the second can overtake it; tokens
        // kept in one shared place would then get mixed up.
        r.delayMs = issued == 1 ? 150 : 0;
        return r;
    });
    server.route("PATCH", "/w", FakeResponse::text("", 204));
    const auto connector = sap();
    // Both tasks are created before either is awaited, so their token GETs can overlap.
    auto first = connector->patch(sentTo(url(QStringLiteral("/w"))), Value::object());
    auto second = connector->patch(sentTo(url(QStringLiteral("/w"))), Value::object());
    awaitTask(std::move(first));
    awaitTask(std::move(second));

    // Keyed by token because the two PATCHes may arrive in either order. If both used token-2, the
    // map would hold one entry and the comparison would fail.
    std::map<QByteArray, QByteArray> cookieByToken;
    for (const RecordedRequest &seen : server.requests()) {
        if (seen.method == "PATCH")
            cookieByToken[seen.header("x-csrf-token")] = seen.header("cookie");
    }
    EXPECT_EQ(cookieByToken, (std::map<QByteArray, QByteArray>{{"token-1", "S=1;"}, {"token-2", "S=2;"}}));
}
