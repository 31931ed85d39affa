#include "core/login/loopback_redirect_server.h"

#include "core/login/oauth_login_exception.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <utility>

namespace {

// A redirect is one short GET line with headers; anything longer is not a browser coming back.
constexpr qsizetype kMaxRequestBytes = 16 * 1024;
// How often a port the system picks is picked again when ::1 has it taken.
constexpr int kPortAttempts = 8;

QString minutesText(std::chrono::milliseconds timeout)
{
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(timeout).count();
    if (minutes >= 1)
        return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
    const auto seconds = std::max<qint64>(1, std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

QByteArray refusalHtml(const QString &text)
{
    return "<html><h3 style=\"text-align: center;margin-top: 10%;\">" + text.toHtmlEscaped().toUtf8()
           + "</h3></html>";
}

QString normalisedPath(QString path)
{
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

// The waiting coroutine's side of a wait: registered with the server until the server ends the
// wait, then resumed from the event loop with the ending. It lives in the coroutine's frame, which
// stays while the coroutine is suspended, so the server may write into it until it resumes.
class LoopbackRedirectServer::EndOfWait {
public:
    explicit EndOfWait(LoopbackRedirectServer *server) { server->m_endOfWait = this; }
    EndOfWait(const EndOfWait &) = delete;
    EndOfWait &operator=(const EndOfWait &) = delete;

    // The awaiter refers to this object: g++ 12 copies an awaited lvalue, and a copy would
    // register one object and suspend on another.
    struct Awaiter {
        EndOfWait *wait;
        [[nodiscard]] bool await_ready() const noexcept { return wait->m_ended; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { wait->m_waiting = waiting; }
        Ending await_resume() const { return std::move(wait->m_ending); }
    };
    [[nodiscard]] Awaiter ended() { return Awaiter{this}; }

    // Called once, by the server. The resume is queued on the application rather than on the
    // server: it must still come when the server is destroyed, and never run inside the call
    // that ended the wait (a close, the server's destructor).
    void end(Ending ending)
    {
        m_ending = std::move(ending);
        m_ended = true;
        const std::coroutine_handle<> waiting = std::exchange(m_waiting, {});
        if (!waiting)
            return;
        if (QCoreApplication *application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        else
            waiting.resume();
    }

private:
    Ending m_ending;
    bool m_ended = false;
    std::coroutine_handle<> m_waiting;
};

LoopbackRedirectServer::LoopbackRedirectServer(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_waiting)
            finish(Outcome::TimedOut, m_timeoutMessage);
    });
}

LoopbackRedirectServer::~LoopbackRedirectServer()
{
    // A wait in progress must not hang on a signal that can no longer come.
    if (m_waiting)
        finish(Outcome::Closed);
}

bool LoopbackRedirectServer::listen(quint16 port, std::optional<QSslConfiguration> tls, bool bothLoopbacks)
{
    const bool waiting = m_waiting;
    dropServers();
    m_tls = std::move(tls);
    m_error.clear();
    m_port = 0;
    // A port the system picks may be free on 127.0.0.1 and taken on ::1: it is picked again.
    const int attempts = bothLoopbacks && port == 0 ? kPortAttempts : 1;
    bool bound = false;
    for (int attempt = 0; attempt < attempts && !bound; ++attempt)
        bound = listenOnBoth(port, bothLoopbacks);
    if (waiting && !bound)
        finish(Outcome::Closed);
    return bound;
}

QTcpServer *LoopbackRedirectServer::makeServer()
{
    if (!m_tls)
        return new QTcpServer(this);
    auto *ssl = new QSslServer(this);
    ssl->setSslConfiguration(*m_tls);
    return ssl;
}

bool LoopbackRedirectServer::listenOnBoth(quint16 port, bool requireIpv6)
{
    // The browser may resolve "localhost" to either loopback address; nothing else is bound.
    QTcpServer *ipv4 = makeServer();
    if (!ipv4->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        m_error = ipv4->errorString();
        delete ipv4;
        return false;
    }
    const quint16 chosen = ipv4->serverPort();
    QTcpServer *ipv6 = makeServer();
    if (!ipv6->listen(QHostAddress(QHostAddress::LocalHostIPv6), chosen)) {
        const QAbstractSocket::SocketError error = ipv6->serverError();
        const QString text = ipv6->errorString();
        delete ipv6;
        ipv6 = nullptr;
        // A machine without IPv6 cannot bind ::1 at all, and its browser cannot reach it either.
        // A machine with IPv6 that cannot bind it has the port taken there by someone else.
        const bool hasIpv6 = error == QAbstractSocket::AddressInUseError || error == QAbstractSocket::SocketAccessError;
        if (requireIpv6 && hasIpv6) {
            m_error = QStringLiteral("Port %1 is in use on the IPv6 loopback address (::1): %2").arg(chosen).arg(text);
            delete ipv4;
            return false;
        }
    }
    m_port = chosen;
    for (QTcpServer *server : {ipv4, ipv6}) {
        if (!server)
            continue;
        connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] { onNewConnection(server); });
        m_servers.append(server);
    }
    return true;
}

void LoopbackRedirectServer::dropServers()
{
    for (QTcpServer *server : std::as_const(m_servers)) {
        server->close();
        server->deleteLater();
    }
    m_servers.clear();
}

bool LoopbackRedirectServer::isListening() const
{
    return !m_servers.isEmpty();
}

void LoopbackRedirectServer::setRedirectPath(const QString &path)
{
    m_redirectPath = normalisedPath(path);
}

void LoopbackRedirectServer::close()
{
    dropServers();
    if (m_waiting)
        finish(Outcome::Closed);
}

QCoro::Task<RedirectParameters> LoopbackRedirectServer::waitForRedirect(std::chrono::milliseconds timeout, Judge accept)
{
    if (!isListening())
        throw OauthLoginException(QStringLiteral("The sign-in cannot receive its answer: the redirect server is not running."));
    if (m_waiting)
        throw OauthLoginException(QStringLiteral("A sign-in is already waiting for its answer."));
    m_waiting = true;
    m_judge = std::move(accept);
    m_timeoutMessage =
        QStringLiteral("No answer came back from the sign-in page within %1. Press the button to try again.")
            .arg(minutesText(timeout));
    m_timer->start(timeout);

    // From here on only the ending is read: the server may be gone when the wait resumes.
    EndOfWait endOfWait(this);
    Ending ending = co_await endOfWait.ended();
    switch (ending.outcome) {
    case Outcome::Received: {
        RedirectParameters parameters = std::move(ending.parameters);
        co_return parameters;
    }
    case Outcome::Refused:
    case Outcome::TimedOut:
        throw OauthLoginException(ending.message);
    case Outcome::Closed:
        break;
    }
    throw OauthLoginException(QStringLiteral("The sign-in was stopped before its answer came back."));
}

RedirectParameters LoopbackRedirectServer::parseQuery(const QByteArray &query)
{
    RedirectParameters parameters;
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray text = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // The first of a repeated name counts: a second "state" cannot replace the checked one.
        parameters.try_emplace(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                               QString::fromUtf8(QByteArray::fromPercentEncoding(text)));
    }
    return parameters;
}

void LoopbackRedirectServer::onNewConnection(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        socket->setParent(this);
        m_connections.insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void LoopbackRedirectServer::onReadyRead(QTcpSocket *socket)
{
    auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    found->buffer += socket->readAll();
    const qsizetype headerEnd = found->buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (found->buffer.size() > kMaxRequestBytes) {
            m_connections.erase(found);
            writeAnswer(socket, 431, "Request Header Fields Too Large", {});
        }
        return;
    }
    const QByteArray requestLine = found->buffer.left(found->buffer.indexOf("\r\n"));
    m_connections.erase(found);
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.")) {
        writeAnswer(socket, 400, "Bad Request", {});
        return;
    }
    handleRequest(socket, parts[0], parts[1]);
}

void LoopbackRedirectServer::handleRequest(QTcpSocket *socket, const QByteArray &method, const QByteArray &target)
{
    const qsizetype question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    const QString path = normalisedPath(QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath)));
    // Only the redirect itself is answered; a browser's icon request or a probe from elsewhere on
    // this machine leaves the wait as it was.
    if (method != "GET" || path != m_redirectPath || !m_waiting) {
        writeAnswer(socket, 404, "Not Found", {});
        return;
    }
    RedirectParameters parameters = parseQuery(question < 0 ? QByteArray() : target.mid(question + 1));
    const RedirectVerdict verdict = m_judge ? m_judge(parameters) : RedirectVerdict();
    const QString &refusal = verdict.refusal;
    if (!refusal.isEmpty() && !verdict.endsWait) {
        // Not this sign-in's answer (a forged or stale request): refused, and the real one may
        // still come before the time is up.
        m_connections.remove(socket);
        writeAnswer(socket, 400, "Bad Request", refusalHtml(refusal));
        return;
    }
    // The answer must reach the browser even when the server goes right after.
    socket->setParent(nullptr);
    m_connections.remove(socket);
    disconnect(socket, nullptr, this, nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (refusal.isEmpty()) {
        writeAnswer(socket, 200, "OK", kCompleteHtml.toUtf8());
        finish(Outcome::Received, {}, std::move(parameters));
    } else {
        writeAnswer(socket, 400, "Bad Request", refusalHtml(refusal));
        finish(Outcome::Refused, refusal);
    }
}

void LoopbackRedirectServer::finish(Outcome outcome, QString message, RedirectParameters parameters)
{
    m_waiting = false;
    m_timer->stop();
    m_judge = nullptr;
    dropServers();
    if (EndOfWait *endOfWait = std::exchange(m_endOfWait, nullptr))
        endOfWait->end(Ending{outcome, std::move(message), std::move(parameters)});
    Q_EMIT finished();
}

void LoopbackRedirectServer::writeAnswer(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &html)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (!html.isEmpty())
        answer += "content-type: text/html\r\n";
    answer += "content-length: " + QByteArray::number(html.size()) + "\r\nconnection: close\r\n\r\n" + html;
    socket->write(answer);
    socket->disconnectFromHost();
}
