// The transport never weakens: certificates are checked and a redirect to another origin is not
// followed with the request's credentials.
#include "core/connectors/http_error.h"
#include "core/connectors/rest_client.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

namespace {

// An unreadable file throws with its name in the message, which fails the calling test outright.
// An empty array would give a null certificate or key instead, and the handshake would then break
// for a reason the test is not about.
QByteArray readData(const char *name)
{
    // The macro has to expand to a string literal, because it is joined to the slash at compile
    // time.
    QFile file(QStringLiteral(PONTUM_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing test data ") + name);
    return file.readAll();
}

} // namespace

// The certificate and key under data/ exist only for this test: a server nobody trusts.
TEST(TransportSafety, UntrustedCertificateFailsTheRequestBeforeAnythingIsSent)
{
    // Without a backend no handshake can start, so a failed request would say nothing about how
    // certificates are checked.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readData("self_signed_cert.pem")));
    tls.setPrivateKey(QSslKey(readData("self_signed_key.pem"), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(tls);
    // Port 0 lets the system pick a free one; serverPort() gives it to the request's address
    // below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bool receivedRequest = false;
    // On a TLS socket readyRead announces decrypted data, so the bytes of the handshake alone do
    // not set the flag. It turns true once part of the HTTP request, and with it the bearer
    // header, has come through.
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, [&] { receivedRequest = true; });
    });

    RestRequest request;
    request.url = QUrl(QStringLiteral("https://127.0.0.1:%1/items").arg(server.serverPort()));
    request.setHeader(QByteArray("authorization"), QByteArray("Bearer must-not-leak"));
    RestClient client;
    try {
        awaitTask(client.send(request));
        FAIL() << "a self-signed certificate must not be accepted";
    } catch (const HttpError &e) {
        // Status 0 stands for a failure below HTTP: the handshake broke off, so there was no
        // status line to take a number from.
        EXPECT_EQ(e.status(), 0);
        EXPECT_TRUE(e.text().contains(QLatin1String("SSL"), Qt::CaseInsensitive)) << e.text().toStdString();
    }
    // Checked apart from the exception, since an error would also be raised by a client that sent
    // the request first and refused the connection afterwards.
    EXPECT_FALSE(receivedRequest);
}

// The servers run side by side, so their origins differ. The target is created first because its
// address goes into the Location header of the redirect.
TEST(TransportSafety, RedirectToAnotherOriginIsNotFollowed)
{
    FakeHttpServer other;
    other.route("GET", "/stolen", FakeResponse::text("got it"));
    FakeHttpServer server;
    server.route("GET", "/r", FakeResponse::text("", 302).withHeader("Location", other.url(QStringLiteral("/stolen")).toEncoded()));

    RestRequest request;
    request.url = server.url(QStringLiteral("/r"));
    request.setHeader(QByteArray("authorization"), QByteArray("Basic c2VjcmV0"));
    RestClient client;
    const RawReply reply = awaitTask(client.send(request));

    // For a GET the unfollowed redirect comes back as a completed reply, not as an HttpError; the
    // writes in the next test throw on the same 302.
    EXPECT_EQ(reply.statusCode, 302);
    EXPECT_TRUE(other.requests().empty());
}

// A write that did not happen is never an answer to judge: a redirect to a sign-in page (which a
// followed GET would answer with 200) and a web page where JSON was asked both fail with the status.
TEST(TransportSafety, AWriteAnsweredWithARedirectOrAWebPageFails)
{
    struct Case {
        const char *name;
        QByteArray method;
        FakeResponse reply;
        int failedStatus; // 0: the reply completes
    };
    // One body serves both as the sign-in page and as a direct answer. In the PUT case it is typed
    // as text, so the content type does not give it away and the markup itself has to.
    const QByteArray page("<!DOCTYPE html><html><body>Sign in</body></html>");
    // The status alone does not decide: a 200 carrying the page has to fail with 200, while a 200
    // carrying JSON and a 204 with no body complete.
    const std::vector<Case> cases{
        {"post redirected to sign-in", "POST", FakeResponse::text("", 302).withHeader("Location", "/login"), 302},
        {"patch redirected (303)", "PATCH", FakeResponse::text("", 303).withHeader("Location", "/login"), 303},
        {"delete redirected (307)", "DELETE", FakeResponse::text("", 307).withHeader("Location", "/login"), 307},
        {"post answered with an html page", "POST", FakeResponse{.status = 200, .headers = {{"Content-Type", "text/html"}}, .body = page}, 200},
        {"put answered with a page typed as text", "PUT", FakeResponse::text(page), 200},
        {"post answered with json", "POST", FakeResponse::json(R"({"id":1})"), 0},
        {"post answered with 204", "POST", FakeResponse::text("", 204), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case keeps the requests looked at below to those of that case.
        FakeHttpServer server;
        server.route(c.method, "/orders", c.reply);
        // The page answers a GET with 200, so a client that turned the redirected POST into a GET
        // would complete with 200, and the case expecting 302 would fail.
        server.route("GET", "/login", FakeResponse{.status = 200, .headers = {{"Content-Type", "text/html"}}, .body = page});
        RestRequest request;
        request.method = c.method;
        request.url = server.url(QStringLiteral("/orders"));
        request.setHeader(QByteArray("content-type"), QByteArray("application/json"));
        request.setHeader(QByteArray("accept"), QByteArray("application/json"));
        request.body = QByteArray(R"({"qty":1})");
        RestClient client;
        try {
            const RawReply reply = awaitTask(client.send(request));
            // Both ways out are held against the same number. The 302 case fails here if the reply
            // completes, and the 204 case fails in the handler if it throws, because 204 is not 0.
            EXPECT_EQ(c.failedStatus, 0) << "completed with " << reply.statusCode;
        } catch (const HttpError &e) {
            EXPECT_EQ(e.status(), c.failedStatus);
            EXPECT_TRUE(e.text().contains(QLatin1String("not made"))) << e.text().toStdString();
        }
        // The sign-in page was never asked for in place of the write.
        for (const RecordedRequest &seen : server.requests())
            EXPECT_NE(seen.path(), QByteArray("/login"));
    }

    // A read still follows a redirect within its own origin.
    FakeHttpServer server;
    // The Location is relative, so it resolves against the address asked for and stays on the same
    // scheme, host and port.
    server.route("GET", "/old", FakeResponse::text("", 301).withHeader("Location", "/new"));
    server.route("GET", "/new", FakeResponse::json(R"({"ok":true})"));
    // The method is left at its default; both routes are registered for GET, so this part relies
    // on that default.
    RestRequest read;
    read.url = server.url(QStringLiteral("/old"));
    RestClient client;
    EXPECT_EQ(awaitTask(client.send(read)).statusCode, 200);
}
