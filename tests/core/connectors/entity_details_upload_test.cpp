/*
 * Checks two connector operations against a fake HTTP server: asking for the details of an entity
 * with a query, and uploading one file as a multipart form. Each test routes the replies it needs,
 * makes a connector from instance data, awaits the operation and then reads the server's recorded
 * requests as proof of what went out. The lookup answers with an optional, empty on failure, and
 * keeps a good answer for the next call. The upload answers with the server's response and throws
 * only when its outcome cannot be known.
 */
#include "connector_fakes.h"

#include "core/connectors/http_error.h"
#include "core/connectors/oracle_cloud_similar_rest.h"

#include "support/await_task.h"
#include "support/printers.h"

#include "support/sent_to.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

// The items resource of the fake Oracle Cloud session.
const QString kItems = QStringLiteral("/fscmRestApi/resources/11.13.18.05/itemsV2");

} // namespace

// Equal answers alone would not prove a cache, since the server would give the same reply twice.
// The proof is the count of one recorded request after two calls with the same address and query.
TEST_F(ConnectorTest, EntityDetailsAreAskedOnceAndAnsweredFromTheCache)
{
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/itemsV2",
                 FakeResponse::json(R"({"items":[{"ItemNumber":"A1","SerialNumberControlCode":2}]})"));
    const auto oracle = RestService::init(instance(EntityType::oracleCloud, 1));
    const QString query = QStringLiteral("ItemNumber='A1'");

    const auto first = awaitTask(oracle->fetchEntityDetails(sentTo(url(kItems)), query));
    const auto second = awaitTask(oracle->fetchEntityDetails(sentTo(url(kItems)), query));

    // An assertion that stops the test, because the lines after it read through the optional.
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->at("items").at(0).at("ItemNumber"), "A1");
    ASSERT_EQ(server.requests().size(), 1u);
    // The address is compared after decoding, so the test fixes what the server understands and
    // not which characters the connector chose to escape.
    EXPECT_EQ(server.requests()[0].url().query(QUrl::FullyDecoded), QStringLiteral("q=ItemNumber='A1'"));
    EXPECT_EQ(server.requests()[0].header("authorization"), "Basic ORACLE-LOGIN");
}

TEST_F(ConnectorTest, EntityDetailsQueryIsOneParameterWhateverItHolds)
{
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/itemsV2", FakeResponse::json(R"({"items":[]})"));
    const auto oracle = RestService::init(instance(EntityType::oracleCloud, 1));
    // Each special character would change the query if sent bare: '&' starts a second parameter,
    // '#' ends the query, '+' is often read as a blank, and "%20" would come back as a blank
    // instead of as these three characters.
    const QString query = QStringLiteral("ItemNumber='A&onlyData=true#x+1%20'");
    (void)awaitTask(oracle->fetchEntityDetails(sentTo(url(kItems)), query));

    ASSERT_EQ(server.requests().size(), 1u);
    // Parses the recorded address as a server would. One item whose decoded value equals the
    // original text shows that nothing was split off or altered.
    const QUrlQuery seen(server.requests()[0].url());
    EXPECT_EQ(seen.queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(seen.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), query);
}

// The four replies are handed out in order and the same question is asked five times. Four
// recorded requests mean that each of the three failures was followed by a new request and that
// only the fifth call was served from the cache.
TEST_F(ConnectorTest, EntityDetailsFailuresAnswerNothingAndAreNotCached)
{
    server.routeSequence("GET", "/fscmRestApi/resources/11.13.18.05/itemsV2",
                         {FakeResponse::json(R"({"title":"Bad"})", 400), FakeResponse::json(R"({"title":"Gone"})", 404),
                          FakeResponse::text("not json"), FakeResponse::json(R"({"items":[]})")});
    const auto oracle = RestService::init(instance(EntityType::oracleCloud, 1));
    // The address and the query are the same on each call, so a failure that had been kept would
    // be found again and the next reply would not be fetched.
    const auto ask = [&] {
        return awaitTask(oracle->fetchEntityDetails(sentTo(url(kItems)), QStringLiteral("x")));
    };
    EXPECT_FALSE(ask().has_value());  // 400
    EXPECT_FALSE(ask().has_value());  // 404: an error page is never kept as an answer
    EXPECT_FALSE(ask().has_value());  // unreadable
    EXPECT_TRUE(ask().has_value());
    EXPECT_TRUE(ask().has_value());   // now from the cache
    EXPECT_EQ(server.requests().size(), 4u);
}

// The query goes to the resource it is given, whatever its kind's connector: the address is the
// caller's, made from the session (net::RequestAddress::ofSessionEntity), never text.
TEST_F(ConnectorTest, EntityDetailsAreAskedAtTheResourceGiven)
{
    // Only this short path is routed, not the long one the other lookups use, so a connector that
    // built the resource path itself would miss the route and answer nothing.
    server.route("GET", "/itemsV2", FakeResponse::json(R"({"items":[]})"));
    const auto similar = RestService::init(instance(EntityType::oracleCloudSimilar, 2));
    EXPECT_TRUE(awaitTask(similar->fetchEntityDetails(sentTo(url(QStringLiteral("/itemsV2"))), QStringLiteral("q1"))).has_value());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path(), "/itemsV2");
    EXPECT_EQ(server.requests()[0].url().query(QUrl::FullyDecoded), QStringLiteral("q=q1"));
}

TEST_F(ConnectorTest, UploadSendsOneFilePartWithInstanceHeaders)
{
    server.route("POST", "/records/1/child/attachments", FakeResponse::json(R"({"ok":1})", 201));
    const auto similar = RestService::init(instance(EntityType::oracleCloudSimilar, 3));
    // The length is given because the content holds a NUL byte, at which the array would otherwise
    // end. The count is 9 up to the line feed, 2 for the bytes \x00 and \xff and 7 for " binary",
    // so 18.
    const QByteArray bytes("%PDF-1.7\n\x00\xff binary", 18);

    const RestResponse reply = awaitTask(
        similar->fileUpload(sentTo(url(QStringLiteral("/records/1/child/attachments"))), {QStringLiteral("a.pdf"), bytes}));

    EXPECT_EQ(reply.statusCode, 201);
    EXPECT_TRUE(reply.isSuccess());
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest &seen = server.requests()[0];
    EXPECT_EQ(seen.header("authorization"), "Bearer INSTANCE-JWT");
    const QByteArray contentType = seen.header("content-type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary=")) << contentType.toStdString();
    // The 9 is the length of "boundary=", so what remains is the boundary text up to the end of
    // the header.
    const QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9);

    // Parse the body back: exactly one part, named "files", holding the file unchanged.
    const QByteArray delimiter = "--" + boundary;
    // The opening line and the closing line both begin with the delimiter, so two hits mean one
    // part; a second part would make it three.
    EXPECT_EQ(seen.body.count(delimiter), 2);
    // Skips the first delimiter and the two bytes of its line break, which puts start on the first
    // header of the part.
    const qsizetype start = seen.body.indexOf(delimiter) + delimiter.size() + 2;
    const qsizetype headerEnd = seen.body.indexOf("\r\n\r\n", start);
    const QByteArray headers = seen.body.mid(start, headerEnd - start);
    EXPECT_TRUE(headers.contains("Content-Disposition: form-data; name=\"files\"; filename=\"a.pdf\""));
    EXPECT_TRUE(headers.contains("Content-Type: application/octet-stream"));
    // The line break before the closing delimiter belongs to the delimiter and not to the file, so
    // it is part of the search text. Left out, it would be counted as two extra bytes of content.
    const qsizetype end = seen.body.indexOf("\r\n" + delimiter + "--", headerEnd);
    // The 4 skips the blank line that ends the headers. With headerEnd at 150 and end at 172, the
    // content starts at 154 and is 172 - 150 - 4 = 18 bytes long.
    EXPECT_EQ(seen.body.mid(headerEnd + 4, end - headerEnd - 4), bytes);
}

// Keeps two results apart: a server that refuses gives a normal response with isSuccess() false,
// while a connection lost after sending throws, because a caller who took that for a refusal might
// store the file twice.
TEST_F(ConnectorTest, UploadIsDoneOnlyOnA2xxAnswer)
{
    server.route("POST", "/att", FakeResponse::text("Attachment too large", 413));
    const auto similar = RestService::init(instance(EntityType::oracleCloudSimilar, 3));
    const RestResponse rejected = awaitTask(similar->fileUpload(sentTo(url(QStringLiteral("/att"))), {QStringLiteral("a.pdf"), "x"}));
    EXPECT_EQ(rejected.statusCode, 413);
    EXPECT_FALSE(rejected.isSuccess());

    // Sent, and the connection closed before an answer: the file may be stored or not, so this
    // is no refusal either.
    FakeResponse drop;
    drop.dropConnection = true;
    server.route("POST", "/down", drop);
    EXPECT_THROW((void)awaitTask(similar->fileUpload(sentTo(url(QStringLiteral("/down"))), {QStringLiteral("a.pdf"), "x"})),
                 OutcomeUnknownError);
    EXPECT_EQ(server.requestsTo("/down").size(), 1u) << "an upload is sent once";
}

// A proxy's sign-in page answered 2xx in place of the server is no stored file.
TEST_F(ConnectorTest, AnUploadAnsweredWithAWebPageIsNotUploaded)
{
    const QByteArray page("<!DOCTYPE html><html><body>Sign in</body></html>");
    // The flag uploaded says whether isSuccess() has to hold for the reply. The name only labels a
    // failing case in the trace.
    struct Case {
        const char *name;
        FakeResponse reply;
        bool uploaded;
    };
    // The second row sends the page under a text type, so the type header is not enough to tell
    // and the content has to be looked at. The last row shows that an empty 204 still counts as
    // stored.
    const Case cases[] = {
        {"a page typed as html", FakeResponse{.status = 200, .headers = {{"Content-Type", "text/html; charset=utf-8"}}, .body = page},
         false},
        {"a page typed as text", FakeResponse::text(page), false},
        {"the stored file's record", FakeResponse::json(R"({"id": 7})", 201), true},
        {"nothing", FakeResponse::text("", 204), true},
    };
    const auto similar = RestService::init(instance(EntityType::oracleCloudSimilar, 3));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Routes the same path again on each pass, so the test relies on a later route replacing
        // the earlier one.
        server.route("POST", "/att", c.reply);
        const RestResponse reply = awaitTask(similar->fileUpload(sentTo(url(QStringLiteral("/att"))), {QStringLiteral("a.pdf"), "x"}));
        EXPECT_EQ(reply.isSuccess(), c.uploaded) << reply.body.toStdString();
        // A refused page has to be explained in the body, since the server's own status is a
        // success and tells the user nothing.
        if (!c.uploaded)
            EXPECT_TRUE(reply.body.contains(QStringLiteral("web page"))) << reply.body.toStdString();
    }
}

TEST_F(ConnectorTest, UploadThroughOAuthCarriesTheClientsTokenNotTheInstanceMap)
{
    server.route("POST", "/att", FakeResponse::json("{}", 201));
    auto data = instance(EntityType::oracleCloudSimilar, 4, AuthorizationType::OAuth2);
    // The token differs from the instance's own "Bearer INSTANCE-JWT" seen in the upload test
    // above, so the header checked below shows which of the two sources was used.
    data->m_oAuthClient = std::make_shared<BearerOAuthClient>(QStringLiteral("oauth-access"));
    const RestResponse reply = awaitTask(RestService::init(data)->fileUpload(sentTo(url(QStringLiteral("/att"))), {QStringLiteral("b.txt"), "hi"}));
    EXPECT_EQ(reply.statusCode, 201);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer oauth-access");
    // The upload through the client must still carry the multipart type with its boundary; without
    // it the server could not take the body apart.
    EXPECT_TRUE(server.requests()[0].header("content-type").startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(server.requests()[0].body.contains("filename=\"b.txt\""));
}
