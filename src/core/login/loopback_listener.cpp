#include "core/login/loopback_listener.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace loopback {
namespace {

// A redirect is one short GET line with headers; anything longer is not a browser coming back.
constexpr qsizetype kMaxRequestBytes = 16 * 1024;
// A browser sends its redirect at once; a connection still incomplete after this holds a place
// that the real redirect may need.
constexpr int kRequestDeadlineMs = 10000;
// Requests being read at once. A program holding more half-requests cannot crowd out the
// browser: the oldest is dropped for each newcomer.
constexpr qsizetype kMaxOpenRequests = 32;

struct ReadTls {
    QSslCertificate certificate;
    QSslKey key;
};

std::optional<ReadTls> readTls(const LoopbackTls &tls)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromData(tls.certificatePem, QSsl::Pem);
    if (chain.isEmpty())
        return std::nullopt;
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        QSslKey key(tls.keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey, tls.keyPassword);
        if (!key.isNull())
            return ReadTls{chain.first(), std::move(key)};
    }
    return std::nullopt;
}

QSslConfiguration configurationOf(const ReadTls &tls)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(tls.certificate);
    configuration.setPrivateKey(tls.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // the browser shows no client certificate
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

void writeAnswer(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &html)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (!html.isEmpty())
        answer += "content-type: text/html\r\n";
    answer += "content-length: " + QByteArray::number(html.size()) + "\r\nconnection: close\r\n\r\n" + html;
    socket->write(answer);
    socket->disconnectFromHost();
}

// The servers of both loopback addresses on one port, and the requests they are still reading.
class Listener final : public QObject, public LoopbackListener {
public:
    explicit Listener(LoopbackHandler handler) : m_handler(std::move(handler)) {}

    // The servers go on the event loop: the listener may be destroyed inside one's signal.
    ~Listener() override
    {
        for (QTcpServer *server : std::as_const(m_servers)) {
            server->close();
            server->setParent(nullptr);
            server->deleteLater();
        }
    }

    [[nodiscard]] quint16 port() const override { return m_port; }

    // Binds 127.0.0.1 and ::1, over TLS when given; the error when not both could be (::1 only
    // where requireIpv6).
    QString bind(quint16 port, bool requireIpv6, const std::optional<QSslConfiguration> &tls)
    {
        // The browser may resolve "localhost" to either loopback address; nothing else is bound.
        QTcpServer *ipv4 = makeServer(tls);
        if (!ipv4->listen(QHostAddress(QHostAddress::LocalHost), port)) {
            const QString error = ipv4->errorString();
            delete ipv4;
            return error;
        }
        const quint16 chosen = ipv4->serverPort();
        QTcpServer *ipv6 = makeServer(tls);
        if (!ipv6->listen(QHostAddress(QHostAddress::LocalHostIPv6), chosen)) {
            const QAbstractSocket::SocketError error = ipv6->serverError();
            const QString text = ipv6->errorString();
            delete ipv6;
            ipv6 = nullptr;
            // A machine without IPv6 cannot bind ::1 at all, and its browser cannot reach it either.
            // A machine with IPv6 that cannot bind it has the port taken there by someone else.
            const bool hasIpv6 =
                error == QAbstractSocket::AddressInUseError || error == QAbstractSocket::SocketAccessError;
            if (requireIpv6 && hasIpv6) {
                delete ipv4;
                return QStringLiteral("Port %1 is in use on the IPv6 loopback address (::1): %2").arg(chosen).arg(text);
            }
        }
        m_port = chosen;
        for (QTcpServer *server : {ipv4, ipv6}) {
            if (!server)
                continue;
            connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] { accept(server); });
            m_servers.append(server);
        }
        return {};
    }

private:
    QTcpServer *makeServer(const std::optional<QSslConfiguration> &tls)
    {
        if (!tls)
            return new QTcpServer(this);
        auto *ssl = new QSslServer(this);
        ssl->setSslConfiguration(*tls);
        return ssl;
    }

    void accept(QTcpServer *server)
    {
        const QPointer<QObject> alive(this);
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            while (m_open.size() >= kMaxOpenRequests)
                drop(m_open.front());
            socket->setParent(this);
            m_buffers.insert(socket, QByteArray());
            m_open.append(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                forget(socket);
                socket->deleteLater();
            });
            // The socket may outlive the listener once its request is handed on.
            QTimer::singleShot(kRequestDeadlineMs, socket, [listener = QPointer<Listener>(this), socket] {
                if (listener && listener->m_buffers.contains(socket))
                    listener->drop(socket);
            });
            if (socket->bytesAvailable() > 0)
                read(socket);
            if (!alive)
                return;
        }
    }

    // A request no longer read: its place is free.
    void forget(QTcpSocket *socket)
    {
        m_buffers.remove(socket);
        m_open.removeOne(socket);
    }

    void drop(QTcpSocket *socket)
    {
        forget(socket);
        socket->abort();
        socket->deleteLater();
    }

    void read(QTcpSocket *socket)
    {
        auto found = m_buffers.find(socket);
        if (found == m_buffers.end())
            return;
        // Never more than the limit is kept, whether or not the headers have ended.
        found->append(socket->read(kMaxRequestBytes + 1 - found->size()));
        const qsizetype headerEnd = found->indexOf("\r\n\r\n");
        if (headerEnd < 0 ? found->size() > kMaxRequestBytes : headerEnd + 4 > kMaxRequestBytes) {
            forget(socket);
            writeAnswer(socket, 431, "Request Header Fields Too Large", {});
            return;
        }
        if (headerEnd < 0)
            return;
        const QByteArray requestLine = found->left(found->indexOf("\r\n"));
        forget(socket);
        const QList<QByteArray> parts = requestLine.split(' ');
        if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.")) {
            writeAnswer(socket, 400, "Bad Request", {});
            return;
        }
        // The answer must reach the client even when the handler closes this listener: the socket
        // leaves it and goes when the client has read the answer.
        socket->setParent(nullptr);
        disconnect(socket, nullptr, this, nullptr);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        LoopbackResponder respond = [socket = QPointer<QTcpSocket>(socket)](int status, const QByteArray &reason,
                                                                            const QByteArray &html) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                writeAnswer(socket, status, reason, html);
        };
        // Last, and through a copy: the handler may destroy this listener.
        const LoopbackHandler handler = m_handler;
        handler(parts[0], parts[1], respond);
    }

    LoopbackHandler m_handler;
    QList<QTcpServer *> m_servers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QTcpSocket *> m_open; // the requests being read, oldest first
    quint16 m_port = 0;
};

} // namespace

LoopbackBinding listen(quint16 port, const std::optional<LoopbackTls> &tls, bool requireIpv6, LoopbackHandler handler)
{
    std::optional<QSslConfiguration> configuration;
    if (tls) {
        const std::optional<ReadTls> read = readTls(*tls);
        if (!read)
            return {nullptr, QStringLiteral("The secure redirect server's certificate or key cannot be read.")};
        configuration = configurationOf(*read);
    }
    auto listener = std::make_unique<Listener>(std::move(handler));
    QString error = listener->bind(port, requireIpv6, configuration);
    if (!error.isEmpty())
        return {nullptr, std::move(error)};
    return {std::move(listener), {}};
}

bool readsTls(const LoopbackTls &tls)
{
    return readTls(tls).has_value();
}

} // namespace loopback
