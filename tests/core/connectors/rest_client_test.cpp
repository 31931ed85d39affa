/*
 * Tests the HTTP layer below the connectors and the small helpers beside it. Requests go through
 * RestClient to a fake server, a raw socket server or a closed port, and the tests fix which
 * result the caller gets. An HTTP status, even an error, comes back as a reply; a read that fails
 * throws HttpError; a change that went out but got no usable answer throws OutcomeUnknownError, so
 * that nobody repeats it blindly. The remaining tests cover multipart bodies, the CSRF token
 * exchange, payload cleaning and the comparison of origins, without a server.
 */
#include "core/connectors/http_error.h"
#include "core/connectors/multipart_body.h"
#include "core/connectors/payload_cleaning.h"
#include "core/connectors/rest_client.h"
#include "core/connectors/sap_csrf_exchange.h"
#include "core/net/server_link.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTest>
#include <QTcpSocket>

using namespace std::chrono_literals;

namespace {

// Without a third argument the request has no body at all, which is not the same as an empty one.
// Deadline and size limits keep their defaults unless a test sets them on the result.
RestRequest request(QByteArray method, QUrl url, std::optional<QByteArray> body = {})
{
    RestRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.body = std::move(body);
    return r;
}

// A port nobody listens on: bind one, note it, close it.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port.
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), because serverPort() gives 0 once the server has stopped listening.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

TEST(RestClient, SendsMethodHeadersAndBodyAndKeepsRepeatedCookies)
{
    FakeHttpServer server;
    server.route("PATCH", "/odata/items", FakeResponse::json(R"({"ok":true})", 200)
                                              .withHeader("Set-Cookie", "A=1; Path=/; HttpOnly")
                                              .withHeader("Set-Cookie", "B=2; Secure")
                                              .withHeader("ETag", "W/\"7\""));
    RestClient client;
    RestRequest r = request("PATCH", server.url(QStringLiteral("/odata/items?$top=1")), R"({"a":1})");
    // The x-csrf-token header set below counts as a credential in the origin tests, so the request
    // names this server's origin as one that its credentials belong to.
    r.credentialOrigins = {server.url().toString(QUrl::StripTrailingSlash)};
    r.setHeader(QByteArray("x-csrf-token"), QByteArray("fetch"));
    r.setHeader(QByteArray("X-CSRF-Token"), QByteArray("abc"));  // replaces, names compare without case
    r.setHeader(QByteArray("Content-Type"), QByteArray("application/json"));

    const RawReply reply = awaitTask(client.send(r));

    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_EQ(reply.body, R"({"ok":true})");
    // Both cookies have to come back as separate values in the order sent. Joined into one line
    // they could not be split reliably, as a cookie's expiry date may itself hold a comma.
    EXPECT_EQ(reply.headerValues("set-cookie"), (QList<QByteArray>{"A=1; Path=/; HttpOnly", "B=2; Secure"}));
    EXPECT_EQ(reply.headerValues("etag"), QList<QByteArray>{"W/\"7\""});
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest &seen = server.requests().front();
    EXPECT_EQ(seen.method, "PATCH");
    EXPECT_EQ(seen.target, "/odata/items?$top=1");
    // One value, although the header was set twice in different case: the second call replaced the
    // first.
    EXPECT_EQ(seen.headerValues("x-csrf-token"), QList<QByteArray>{"abc"});
    EXPECT_EQ(seen.body, R"({"a":1})");
}

// The cookie's path covers /b as well, so a client with a cookie jar would send it back on the
// second request. Cookies have to be handled by the caller, who knows which origin they belong to.
TEST(RestClient, NeverSendsOrStoresCookiesByItself)
{
    FakeHttpServer server;
    server.route("GET", "/a", FakeResponse::text("x").withHeader("Set-Cookie", "S=secret; Path=/"));
    server.route("GET", "/b", FakeResponse::text("y"));
    RestClient client;
    awaitTask(client.send(request("GET", server.url(QStringLiteral("/a")))));
    awaitTask(client.send(request("GET", server.url(QStringLiteral("/b")))));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_FALSE(server.requests()[1].hasHeader("cookie"));
}

// An HTTP error status is a reply, not a failure: the caller judges it with ensureSuccess.
struct StatusCase {
    int status;
    QByteArray body;
};
class RestClientStatus : public testing::TestWithParam<StatusCase> {};

// Follows an error status through both steps: sendForResponse returns it like any other reply, and
// only ensureSuccess turns it into an exception that keeps status and body.
TEST_P(RestClientStatus, ErrorStatusCompletesAndEnsureSuccessNamesIt)
{
    FakeHttpServer server;
    server.route("GET", "/r", FakeResponse::text(GetParam().body, GetParam().status));
    RestClient client;
    const RestResponse response = awaitTask(client.sendForResponse(request("GET", server.url(QStringLiteral("/r")))));
    EXPECT_EQ(response.statusCode, GetParam().status);
    EXPECT_EQ(response.body, QString::fromUtf8(GetParam().body));
    EXPECT_FALSE(response.isSuccess());
    try {
        ensureSuccess(response, QStringLiteral("erp.example"));
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below cannot swallow it.
        FAIL() << "a non-2xx reply must be reported as a failure";
    } catch (const HttpError &e) {
        EXPECT_EQ(e.status(), GetParam().status);
        EXPECT_EQ(e.text(), QString::fromUtf8(GetParam().body));
        // The number must also be in the message, since a log or a dialog may show nothing but
        // what().
        EXPECT_NE(std::string(e.what()).find(std::to_string(GetParam().status)), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, RestClientStatus,
                         testing::Values(StatusCase{401, "Unauthorized user"}, StatusCase{403, "No access to items"},
                                         StatusCase{404, "No such record"}, StatusCase{500, "Server broke"}));

// Status 0 stands for no HTTP answer at all. Host and text are then the only clues left to the
// user, so both have to be filled.
TEST(RestClient, RefusedConnectionThrowsHttpErrorWithText)
{
    RestClient client;
    QUrl url(QStringLiteral("http://127.0.0.1/x"));
    url.setPort(closedPort());
    try {
        awaitTask(client.send(request("GET", url)));
        FAIL() << "a refused connection must fail";
    } catch (const HttpError &e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_FALSE(e.text().isEmpty());
        EXPECT_EQ(e.host(), QStringLiteral("127.0.0.1"));
    }
}

TEST(RestClient, SlowServerTimesOut)
{
    FakeHttpServer server;
    FakeResponse slow = FakeResponse::text("late");
    // The answer would come after 2000 ms while the client waits 300 ms, a gap wide enough that a
    // slow test machine does not blur the result.
    slow.delayMs = 2000;
    server.route("GET", "/slow", slow);
    RestClient client(300ms);
    EXPECT_THROW(awaitTask(client.send(request("GET", server.url(QStringLiteral("/slow"))))), HttpError);
}

// The transfer timeout restarts with every byte: a server that keeps a reply alive a byte at a
// time never trips it. The request's deadline ends the whole read, a change's as unknown.
TEST(RestClient, AReplyThatDripsEndsAtItsDeadline)
{
    FakeHttpServer server;
    // The body is 2002 bytes long, so at one byte each 20 ms it would take about 40 seconds. The
    // blanks in front keep it valid JSON, so nothing but the time can be the reason for the
    // failure.
    FakeResponse drip = FakeResponse::json(QByteArray(2000, ' ') + "{}");
    drip.dripMs = 20;
    server.route("GET", "/drip", drip);
    server.route("POST", "/drip", drip);
    // The transfer timeout of 1000 ms is far above the 20 ms between bytes and does not fire; the
    // 300 ms deadline set on each request has to end it.
    RestClient client(1000ms);
    RestRequest read = request("GET", server.url(QStringLiteral("/drip")));
    read.deadline = 300ms;
    EXPECT_THROW(awaitTask(client.send(read)), ReadDeadlineError);
    RestRequest change = request("POST", server.url(QStringLiteral("/drip")), "{}");
    change.deadline = 300ms;
    // The same slow reply gives another exception for a POST, because the server may have carried
    // out the change before it began to answer.
    EXPECT_THROW(awaitTask(client.send(change)), OutcomeUnknownError);
}

TEST(RestClient, DroppedConnectionAndInvalidAddressFail)
{
    FakeHttpServer server;
    FakeResponse drop;
    drop.dropConnection = true;
    server.route("GET", "/drop", drop);
    RestClient client;
    EXPECT_THROW(awaitTask(client.send(request("GET", server.url(QStringLiteral("/drop"))))), HttpError);
    // A relative address has neither scheme nor host, so there is nowhere to connect to. It must
    // fail through the same exception and not be resolved against some default.
    EXPECT_THROW(awaitTask(client.send(request("GET", QUrl(QStringLiteral("items/5"))))), HttpError);
}

// A server that takes a change and closes the connection before answering: the change went out
// once (nothing below the client may send it again) and the caller hears that its outcome is
// unknown, not that it failed.
TEST(RestClient, AChangeWhoseAnswerIsCutOffGoesOutOnceAndIsToldAsUnknown)
{
    for (const QByteArray method : {"POST", "PATCH", "PUT", "DELETE"}) {
        SCOPED_TRACE(method.toStdString());
        // Made anew for each method, so the count of requests below starts from zero on each pass.
        FakeHttpServer server;
        FakeResponse drop;
        drop.dropConnection = true;
        server.route("GET", "/items", FakeResponse::json("[]"));
        server.route(method, "/items", drop);
        RestClient client(2s);
        // A read first, so a connection the stack keeps could be reused by the change.
        awaitTask(client.send(request("GET", server.url(QStringLiteral("/items")))));
        std::optional<QByteArray> body;
        // DELETE goes out without a body; the comparison at the end of the loop then expects an
        // empty one.
        if (method != "DELETE")
            body = R"({"Amount":10})";
        try {
            awaitTask(client.send(request(method, server.url(QStringLiteral("/items")), body)));
            ADD_FAILURE() << "a change without an answer was taken as done";
        } catch (const OutcomeUnknownError &e) {
            EXPECT_NE(std::string(e.what()).find("may have saved it"), std::string::npos) << e.what();
        }
        QTest::qWait(300); // a second sending would arrive by now
        // One read and one change make 2. A change repeated by a lower layer on a fresh connection
        // would make it 3, and on a real server it could create a record twice.
        EXPECT_EQ(server.requestsTo("/items").size(), 2u) << "the read and the change, each once";
        EXPECT_EQ(server.requests().back().body, body.value_or(QByteArray()));
    }
}

// A change refused before it reached the server failed for certain: that is no unknown outcome.
TEST(RestClient, AChangeThatNeverReachedTheServerFails)
{
    QUrl url(QStringLiteral("http://127.0.0.1/items"));
    url.setPort(closedPort());
    RestClient client;
    try {
        awaitTask(client.send(request("POST", url, "{}")));
        FAIL() << "a refused connection must fail";
    } catch (const OutcomeUnknownError &) {
        FAIL() << "a refused connection sent nothing";
    } catch (const HttpError &e) {
        // Status 0 again means that no answer came, here because the connection was refused before
        // anything was sent.
        EXPECT_EQ(e.status(), 0);
    }
}

// An answer larger than the request allows is not read into memory whole.
TEST(RestClient, AnAnswerPastItsCapFailsWithTheCap)
{
    FakeHttpServer server;
    // The reply is 64 * 1024 + 2 = 65538 bytes, four times the cap of 16384, and still valid JSON,
    // so its size is the only reason to reject it.
    server.route("GET", "/big", FakeResponse::json("[" + QByteArray(64 * 1024, ' ') + "]"));
    server.route("GET", "/small", FakeResponse::json("[]"));
    RestClient client;
    RestRequest big = request("GET", server.url(QStringLiteral("/big")));
    big.maxReplyBytes = 16 * 1024;
    try {
        awaitTask(client.send(big));
        FAIL() << "an answer past its cap was read";
    } catch (const HttpError &e) {
        // The message has to name the limit in readable units: 16 * 1024 bytes appear as 16 KiB.
        EXPECT_TRUE(e.text().contains(QStringLiteral("larger than 16 KiB"))) << e.text().toStdString();
    }
    // A change whose answer is not read may still have been made.
    server.route("POST", "/big", FakeResponse::json("[" + QByteArray(64 * 1024, ' ') + "]"));
    RestRequest bigAnswerToAChange = request("POST", server.url(QStringLiteral("/big")), "{}");
    bigAnswerToAChange.maxReplyBytes = 16 * 1024;
    // The cap stops the reading of the answer and not the change itself, which the server has
    // already received, so the outcome is unknown here and not failed.
    EXPECT_THROW(awaitTask(client.send(bigAnswerToAChange)), OutcomeUnknownError);
    RestRequest small = request("GET", server.url(QStringLiteral("/small")));
    small.maxReplyBytes = 16 * 1024;
    EXPECT_EQ(awaitTask(client.send(small)).body, "[]");
}

// A page holding more rows than the read's record budget is cut off at the row that passes it, as
// it arrives: the server got out only a small part of it (bytes sent, not time), and nothing of it
// is answered. A page at its budget, and a reply that is no JSON page, are read whole.
TEST(RestClient, APagePastItsRecordBudgetIsCutOffAsItArrives)
{
    FakeHttpServer server;
    QByteArray page = R"({"value":[)";
    // Each row is 9 bytes, so 40 MiB hold over four million rows. The budget of 1000 is passed
    // after about 9000 bytes, which leaves the client ample room to stop early.
    while (page.size() < 40 * 1024 * 1024)
        page += R"({"ID":1},)";
    // The rows above end in a comma, so a last row without one closes the array and keeps the page
    // valid JSON.
    page += R"({"ID":2}]})";
    FakeResponse streamed = FakeResponse::json(page);
    // The body is sent without a length and ends when the connection closes, so the client cannot
    // judge the page by an announced size.
    streamed.untilClose = true;
    server.route("GET", "/many", streamed);
    server.route("GET", "/some", FakeResponse::json(R"({"value":[{"ID":1},{"ID":2},{"ID":3}]})"));
    server.route("GET", "/feed", FakeResponse::json("<feed><entry/><entry/><entry/><entry/></feed>"));
    RestClient client;
    RestRequest many = request("GET", server.url(QStringLiteral("/many")));
    many.maxRecords = 1000;
    try {
        awaitTask(client.send(many));
        FAIL() << "a page past its record budget was read";
    } catch (const ReplyTooManyRecordsError &e) {
        EXPECT_EQ(e.most(), 1000);
        EXPECT_TRUE(e.text().contains(QStringLiteral("more than the 1000 records"))) << e.text().toStdString();
    }
    // Gives the server time to go on sending if the client had not cut the connection, so that the
    // count below is not read too early.
    QTest::qWait(100);
    // Half the page is a generous bound: the socket buffers on both sides take in some data that
    // the client does not read.
    EXPECT_LT(server.bytesSent(), page.size() / 2) << "the page was taken in to its end";

    // The first path holds exactly three rows and shows that reaching the budget is allowed. The
    // second holds four entries but is no JSON, so the budget does not apply to it.
    for (const char *path : {"/some", "/feed"}) {
        SCOPED_TRACE(path);
        RestRequest within = request("GET", server.url(QString::fromLatin1(path)));
        within.maxRecords = 3;
        EXPECT_EQ(awaitTask(client.send(within)).statusCode, 200);
    }
}

// A server that answers its status and headers, then only part of the body it announced: a reset
// connection or a crashed back end (it closes), or a back end that hangs halfway (it stalls).
class RestClientCutShort : public testing::TestWithParam<bool> {};

TEST_P(RestClientCutShort, FailsInsteadOfAnsweringPartOfTheBody)
{
    const bool closes = GetParam();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // One signal can stand for several waiting connections, so the loop takes them until
    // nextPendingConnection() gives null.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // The socket and the flag are captured by value, because this handler runs after the
            // loop that declares the socket has moved on.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, closes] {
                socket->readAll();
                // The header announces 100 bytes and only 10 follow, so a client that took what
                // arrived would hand out a broken JSON text under status 200.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n"
                              "{\"items\":[");
                socket->flush();
                // When the socket is closed the client sees the end at once. When it is left open
                // nothing more comes, and the client's timeout of 300 ms has to end the wait.
                if (closes)
                    socket->disconnectFromHost();
            });
        }
    });
    QUrl url(QStringLiteral("http://127.0.0.1/items"));
    url.setPort(server.serverPort());
    RestClient client(300ms);
    try {
        const RawReply reply = awaitTask(client.send(request("GET", url)));
        FAIL() << "a reply cut short must fail, got " << reply.body.toStdString();
    } catch (const HttpError &e) {
        EXPECT_EQ(e.host(), QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(e.text().isEmpty());
    }
}

// Bool() runs the test with false and with true; the function gives the two cases the names
// stalled and closed in place of numbers.
INSTANTIATE_TEST_SUITE_P(ClosedOrStalled, RestClientCutShort, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "closed" : "stalled"); });

// A reply comes whole and decoded the same at every length: in one piece, in many pieces joined on
// the window's thread, and past a mebibyte, joined and decoded off it; with and without a length
// said beforehand, a character of several bytes where the pieces may part.
TEST(RestClient, AReplyOfAnyLengthComesWholeAndDecoded)
{
    FakeHttpServer server;
    // The unit is 16 bytes for 10 characters, with characters of one, two and three bytes, so a
    // wrong join or decoding would show in the text.
    const QByteArray unit = QStringLiteral("Grüße, 東京 ").toUtf8();
    struct Case {
        const char *name;
        qsizetype bytes;
        bool untilClose;
    };
    const Case cases[] = {
        {"short, its length said", 200, false},
        {"half a mebibyte, streamed", 512 * 1024, true},
        {"three mebibytes, its length said", 3 * 1024 * 1024, false},
        {"three mebibytes, streamed", 3 * 1024 * 1024, true},
    };
    RestClient client;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray body;
        // Adds whole units only, so the body does not end inside a character. The case of 200
        // bytes therefore becomes 13 units, which is 208 bytes.
        while (body.size() < c.bytes)
            body += unit;
        FakeResponse reply = FakeResponse::text(body);
        reply.untilClose = c.untilClose;
        server.route("GET", "/text", reply);
        RestRequest read = request("GET", server.url(QStringLiteral("/text")));
        // Set above the largest body of 3 MiB, so that the cap on the reply plays no part in this
        // test.
        read.maxReplyBytes = 8 * 1024 * 1024;
        const RestResponse answer = awaitTask(client.sendForResponse(read));
        EXPECT_EQ(answer.statusCode, 200);
        // Compared inside EXPECT_TRUE so that a failure prints two sizes and not megabytes of
        // text.
        EXPECT_TRUE(answer.bytes == body) << answer.bytes.size() << " bytes of " << body.size();
        EXPECT_TRUE(answer.body == QString::fromUtf8(body)) << answer.body.size();
        // Sends the read a second time by way of send(), whose raw reply must hold the same bytes
        // as the decoded road.
        EXPECT_TRUE(awaitTask(client.send(read)).body == body);
    }
}

// The bytes c3 bc and c3 9f are ü and ß. The bytes ff and fe do not occur in UTF-8, and the
// decoder has to refuse them; a replacement character would quietly change the data.
TEST(RestClient, StrictUtf8Decoding)
{
    EXPECT_EQ(decodeUtf8Body(QByteArray("gr\xc3\xbc\xc3\x9f")), QStringLiteral("grüß"));
    EXPECT_THROW((void)decodeUtf8Body(QByteArray("bad \xff\xfe")), HttpError);
}

TEST(MultipartBody, OneFilePartParsesBack)
{
    // The content holds line breaks, a line that begins like a boundary and a NUL, each of which
    // could confuse a parser. The length of 31 takes in the literal's closing NUL, so the content
    // ends in 00 01 00.
    const QByteArray bytes("%PDF-1.4\r\n--not-a-boundary\r\n\x00\x01", 31);
    const MultipartBody mp = MultipartBody::singleFile("files", {QStringLiteral("a.pdf"), bytes});
    ASSERT_TRUE(mp.contentType.startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = mp.contentType.mid(mp.contentType.indexOf('=') + 1);
    EXPECT_TRUE(mp.body.startsWith("--" + boundary + "\r\n"));
    EXPECT_TRUE(mp.body.endsWith("\r\n--" + boundary + "--\r\n"));
    // Two hits, opening and closing: the line "--not-a-boundary" inside the file must not match
    // the real boundary.
    EXPECT_EQ(mp.body.count("--" + boundary), 2);

    const qsizetype headerEnd = mp.body.indexOf("\r\n\r\n");
    // The 4 covers the two dashes before the boundary and the line break after it. With a boundary
    // of 30 characters the part header starts at 34.
    const QByteArray partHeader = mp.body.mid(boundary.size() + 4, headerEnd - boundary.size() - 4);
    EXPECT_EQ(partHeader, "Content-Disposition: form-data; name=\"files\"; filename=\"a.pdf\"\r\n"
                          "Content-Type: application/octet-stream");
    // Searched from the end, so that the content is taken up to the closing line even if it held
    // similar text itself.
    const qsizetype contentEnd = mp.body.lastIndexOf("\r\n--" + boundary + "--");
    EXPECT_EQ(mp.body.mid(headerEnd + 4, contentEnd - headerEnd - 4), bytes);
}

// The name tries to leave its folder, to close the quotes and to start a header of its own. The
// folders up to the last slash, the quotes and the line breaks are removed, so what remains is one
// harmless-looking name, x.pdfX-Evil: 1, inside the quotes.
TEST(MultipartBody, HostileFileNameCannotAddHeaders)
{
    const MultipartBody mp = MultipartBody::singleFile(
        "files", {QStringLiteral("../../etc/x\".pdf\"\r\nX-Evil: 1"), QByteArray("1")});
    const QByteArray header = mp.body.left(mp.body.indexOf("\r\n\r\n"));
    EXPECT_EQ(header.count("\r\n"), 2);  // boundary line, disposition, type: nothing injected
    EXPECT_TRUE(header.contains("filename=\"x.pdfX-Evil: 1\""));
}

TEST(SapCsrfExchange, ReadsTokenCookiePairsAndEntityTags)
{
    RawReply reply;
    reply.headers = {{"x-csrf-token", "  tok-1  "},
                     {"set-cookie", "SAP_SESSIONID=abc; path=/; secure; HttpOnly"},
                     {"x-csrf-token", "ignored"},
                     {"set-cookie", "sap-usercontext=sap-client=100; path=/"},
                     {"etag", "W/\"datetimeoffset'2026'\""}};
    const SapCsrfExchange exchange = SapCsrfExchange::fromReply(reply);
    // The blanks around the token are trimmed, and the first token header wins over the later one
    // with the value "ignored".
    EXPECT_EQ(exchange.token, QByteArray("tok-1"));
    // Each cookie is cut at its first semicolon, which drops attributes such as path and secure,
    // and gets a semicolon after it. The second '=' in sap-usercontext=sap-client=100 belongs to
    // the value and stays.
    EXPECT_EQ(exchange.cookieHeader(), "SAP_SESSIONID=abc;sap-usercontext=sap-client=100;");
    EXPECT_EQ(exchange.entityTags, QList<QByteArray>{"W/\"datetimeoffset'2026'\""});

    const SapCsrfExchange empty = SapCsrfExchange::fromReply(RawReply{});
    // A reply without the header gives no token at all, which a caller can tell from an empty one.
    EXPECT_FALSE(empty.token.has_value());
    EXPECT_TRUE(empty.cookies.isEmpty());
    EXPECT_TRUE(empty.entityTags.isEmpty());
}

TEST(CleanDataBeforePosting, DropsEmptyValuesAndODataContextKeepsOrder)
{
    const Value payload = Value::parse(R"({"z":1,"nul":null,"empty":"","caps":"NULL","map":{},"text":"{}",
        "@odata.context":"$metadata#x","list":[],"no":false,"zero":0,"name":"A","inner":{"a":null}})");
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    // Six of the twelve fields go: null, the empty text, the text "NULL", the empty object, the
    // text "{}" and the OData context. An empty list, false and 0 are real values and stay.
    // Cleaning stops at the top level, so the null within "inner" is kept.
    EXPECT_EQ(cleaned.dump(), R"({"z":1,"list":[],"no":false,"zero":0,"name":"A","inner":{"a":null}})");
    EXPECT_EQ(payload.size(), 12u);  // the caller's payload is untouched
    // A default Value is not an object with fields to clean, so it is refused and not passed on as
    // an empty payload.
    EXPECT_THROW((void)connectors::cleanDataBeforePosting(Value()), ConnectorError);
}

// The request is a full address and the session is the host text as an instance holds it; the flag
// says whether the two count as one origin.
struct OriginCase {
    const char *request;
    const char *session;
    bool same;
};
class SameOrigin : public testing::TestWithParam<OriginCase> {};
TEST_P(SameOrigin, ComparesSchemeHostAndPort)
{
    EXPECT_EQ(ServerLink::sameOrigin(QUrl(QString::fromLatin1(GetParam().request)), QString::fromLatin1(GetParam().session)),
              GetParam().same);
}
// Paths and letter case in the host do not count, and a missing port means the default of the
// scheme, so :443 equals none under https. Another port or scheme breaks the match. The host
// erp.example.evil.test begins with the session's host and would pass a comparison by prefix, so
// hosts have to be compared whole. An empty session matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameOrigin,
    testing::Values(OriginCase{"https://erp.example/fscm/items", "https://erp.example", true},
                    OriginCase{"https://ERP.example:443/x", "https://erp.example/", true},
                    OriginCase{"https://erp.example:8443/x", "https://erp.example:8443", true},
                    // Without a scheme a host text never matches: it would take plain http too.
                    OriginCase{"https://erp.example/x", "erp.example", false},
                    OriginCase{"http://erp.example/x", "erp.example:80", false},
                    OriginCase{"https://erp.example:8443/x", "https://erp.example", false},
                    OriginCase{"http://erp.example/x", "https://erp.example", false},
                    OriginCase{"https://erp.example.evil.test/x", "https://erp.example", false},
                    OriginCase{"https://other.example/x", "https://erp.example", false},
                    OriginCase{"https://erp.example/x", "", false}));
