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

QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(PONTUM_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing test data ") + name);
    return file.readAll();
}

} // namespace

// The certificate and key under data/ exist only for this test: a server nobody trusts.
TEST(TransportSafety, UntrustedCertificateFailsTheRequestBeforeAnythingIsSent)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readData("self_signed_cert.pem")));
    tls.setPrivateKey(QSslKey(readData("self_signed_key.pem"), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(tls);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bool receivedRequest = false;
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
        EXPECT_EQ(e.status(), 0);
        EXPECT_TRUE(e.text().contains(QLatin1String("SSL"), Qt::CaseInsensitive)) << e.text().toStdString();
    }
    EXPECT_FALSE(receivedRequest);
}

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

    EXPECT_EQ(reply.statusCode, 302);
    EXPECT_TRUE(other.requests().empty());
}
