/*
 * Checks the fake HTTP server against a real QNetworkAccessManager, so the answers pass through
 * Qt's own network code. A test sets up routes, sends requests through the send() coroutine, waits
 * for them with awaitTask, and then inspects the reply or the requests the server recorded.
 * Covered are recording, repeated headers, answer sequences, dropped connections, delays and
 * multipart uploads.
 */
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace {

// Holds copies of what the tests look at, so that it stays usable after the network reply is
// deleted.
struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
};

// The request, verb and body are taken by value, so they live in the coroutine across its
// suspension. The manager is only referenced and must outlive the task.
QCoro::Task<Reply> send(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb, QByteArray body = {})
{
    // The caller owns a reply from the manager; the unique_ptr deletes it once its parts have been
    // copied out.
    std::unique_ptr<QNetworkReply> reply(co_await nam.sendCustomRequest(request, verb, body));
    Reply out;
    // When no HTTP answer arrived the attribute is an invalid variant, which toInt() turns into 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.error = reply->error();
    out.body = reply->readAll();
    out.headers = reply->rawHeaderPairs();
    co_return out;
}

class FakeHttpServerTest : public testing::Test {
protected:
    // Declared before the manager, so it is destroyed after it.
    FakeHttpServer server;
    QNetworkAccessManager nam;
};

} // namespace

TEST_F(FakeHttpServerTest, RecordsMethodTargetHeadersAndBody)
{
    // The route names only the path; the request below adds a query and still matches it.
    server.route("POST", "/api/items", FakeResponse::json(R"({"ok":true})", 201));
    QNetworkRequest request(server.url(QStringLiteral("/api/items?limit=5&q=a%20b")));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("X-Trace", "one");

    const Reply reply = awaitTask(send(nam, request, "POST", R"({"name":"x"})"));

    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, R"({"ok":true})");
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest &seen = server.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path(), "/api/items");
    // The query is recorded as sent, with %20 left encoded.
    EXPECT_EQ(seen.query(), "limit=5&q=a%20b");
    // Sent as X-Trace and asked for in lower case: the lookup ignores case.
    EXPECT_EQ(seen.header("x-trace"), "one");
    EXPECT_EQ(seen.body, R"({"name":"x"})");
}

TEST_F(FakeHttpServerTest, SendsRepeatedHeadersSeparately)
{
    // A second withHeader with the same name must add a header, not replace the first.
    server.route("GET", "/token", FakeResponse::text("t")
                                      .withHeader("Set-Cookie", "SAP_SESSIONID=abc; path=/")
                                      .withHeader("Set-Cookie", "sap-usercontext=client=100; path=/")
                                      .withHeader("x-csrf-token", "tok"));
    QNetworkRequest request(server.url(QStringLiteral("/token")));
    // Manual handling keeps the manager from saving these cookies in its jar.
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    const Reply reply = awaitTask(send(nam, request, "GET"));

    QList<QByteArray> cookies;
    // Collecting every matching pair and joining them works whether the cookies arrive as one pair
    // or as two.
    for (const auto &[name, value] : reply.headers) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            cookies.append(value);
    }
    // Qt joins repeated Set-Cookie headers with '\n' in one pair; both cookies must be there.
    const QByteArray joined = cookies.join('\n');
    EXPECT_TRUE(joined.contains("SAP_SESSIONID=abc"));
    EXPECT_TRUE(joined.contains("sap-usercontext=client=100"));
}

TEST_F(FakeHttpServerTest, UnmatchedRouteIs404AndSequenceRepeatsLast)
{
    // The first request gets "first", the second gets status 500, and the third gets 500 again
    // because the last answer repeats.
    server.routeSequence("GET", "/seq", {FakeResponse::text("first"), FakeResponse::text("second", 500)});

    EXPECT_EQ(awaitTask(send(nam, QNetworkRequest(server.url(QStringLiteral("/nowhere"))), "GET")).status, 404);
    EXPECT_EQ(awaitTask(send(nam, QNetworkRequest(server.url(QStringLiteral("/seq"))), "GET")).body, "first");
    EXPECT_EQ(awaitTask(send(nam, QNetworkRequest(server.url(QStringLiteral("/seq"))), "GET")).status, 500);
    EXPECT_EQ(awaitTask(send(nam, QNetworkRequest(server.url(QStringLiteral("/seq"))), "GET")).status, 500);
    // The request to /nowhere is not counted here.
    EXPECT_EQ(server.requestsTo("/seq").size(), 3u);
}

TEST_F(FakeHttpServerTest, DroppedConnectionIsAnErrorNotAnAnswer)
{
    FakeResponse drop;
    drop.dropConnection = true;
    server.route("GET", "/drop", drop);

    const Reply reply = awaitTask(send(nam, QNetworkRequest(server.url(QStringLiteral("/drop"))), "GET"));

    EXPECT_NE(reply.error, QNetworkReply::NoError);
    // A status of 0 tells a dropped connection from an error status such as 404 or 500, where an
    // answer did arrive.
    EXPECT_EQ(reply.status, 0);
}

TEST_F(FakeHttpServerTest, DelayedAnswerArrivesAndShortTimeoutGivesUp)
{
    FakeResponse slow = FakeResponse::text("late");
    // The delay lies between the two waits below: 50 ms is too short for it, while 5 seconds leave
    // ample room.
    slow.delayMs = 300;
    server.route("GET", "/slow", slow);

    EXPECT_EQ(awaitTask(send(nam, QNetworkRequest(server.url(QStringLiteral("/slow"))), "GET")).body, "late");

    // A short wait gives up (awaitTask then throws awaiting::TaskTimeout) and leaves the request
    // running; waiting again sees it to its answer, so that no request outlives the test.
    StartedTask<Reply> request(send(nam, QNetworkRequest(server.url(QStringLiteral("/slow"))), "GET"));
    EXPECT_FALSE(request.wait(std::chrono::milliseconds(50)));
    ASSERT_TRUE(request.wait(std::chrono::seconds(5)));
    EXPECT_EQ(request.result().body, "late");
}

TEST_F(FakeHttpServerTest, MultipartBodyIsRecordedWhole)
{
    server.route("POST", "/upload", FakeResponse::json("{}"));
    // Qt reads the body from this object while sending, so it has to stay alive until the reply
    // has finished.
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"file\"; filename=\"a.txt\""));
    part.setBody("hello multipart");
    multi->append(part);
    QNetworkRequest request(server.url(QStringLiteral("/upload")));

    // The closure holds the references the coroutine uses, so it is kept in a named variable that
    // outlives the task.
    auto upload = [&]() -> QCoro::Task<int> {
        std::unique_ptr<QNetworkReply> reply(co_await nam.post(request, multi));
        // Once it is a child of the reply, the multipart object is deleted together with it when
        // the unique_ptr goes.
        multi->setParent(reply.get());
        co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    EXPECT_EQ(awaitTask(upload()), 200);
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest &seen = server.requests().front();
    // Qt generates the boundary, so only the fixed start of the header is compared.
    EXPECT_TRUE(seen.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(seen.body.contains("filename=\"a.txt\""));
    EXPECT_TRUE(seen.body.contains("hello multipart"));
}
