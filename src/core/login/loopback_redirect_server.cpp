#include "core/login/loopback_redirect_server.h"

#include "core/login/oauth_login_exception.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A redirect is one short GET line with headers; anything longer is not a browser coming back.
constexpr qsizetype kMaxRequestBytes = 16 * 1024;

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

bool LoopbackRedirectServer::listen(quint16 port, std::optional<QSslConfiguration> tls)
{
    const bool waiting = m_waiting;
    for (QTcpServer *server : std::as_const(m_servers)) {
        server->close();
        server->deleteLater();
    }
    m_servers.clear();
    m_tls = std::move(tls);
    m_error.clear();
    m_port = 0;
    // The browser may resolve "localhost" to either loopback address; nothing else is bound.
    for (const QHostAddress &address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        QTcpServer *server = nullptr;
        if (m_tls) {
            auto *ssl = new QSslServer(this);
            ssl->setSslConfiguration(*m_tls);
            server = ssl;
        } else {
            server = new QTcpServer(this);
        }
        const bool first = m_servers.isEmpty();
        if (!server->listen(address, first ? port : m_port)) {
            if (first)
                m_error = server->errorString();
            delete server;
            if (first)
                break;
            continue; // a machine without IPv6 still has 127.0.0.1
        }
        if (first)
            m_port = server->serverPort();
        connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] { onNewConnection(server); });
        m_servers.append(server);
    }
    if (waiting && m_servers.isEmpty())
        finish(Outcome::Closed);
    return !m_servers.isEmpty();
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
    for (QTcpServer *server : std::as_const(m_servers)) {
        server->close();
        server->deleteLater();
    }
    m_servers.clear();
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
    m_outcome = Outcome::Waiting;
    m_message.clear();
    m_parameters.clear();
    m_timeoutMessage =
        QStringLiteral("No answer came back from the sign-in page within %1. Press the button to try again.")
            .arg(minutesText(timeout));
    m_timer->start(timeout);

    const QPointer<LoopbackRedirectServer> self(this);
    co_await qCoro(this, &LoopbackRedirectServer::finished);
    if (!self)
        throw OauthLoginException(QStringLiteral("The sign-in was stopped before its answer came back."));
    switch (m_outcome) {
    case Outcome::Received: {
        RedirectParameters parameters = m_parameters;
        co_return parameters;
    }
    case Outcome::Refused:
    case Outcome::TimedOut:
        throw OauthLoginException(m_message);
    case Outcome::Waiting:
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
    const QString refusal = m_judge ? m_judge(parameters) : QString();
    // The answer must reach the browser even when the server goes right after.
    socket->setParent(nullptr);
    m_connections.remove(socket);
    disconnect(socket, nullptr, this, nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (refusal.isEmpty()) {
        writeAnswer(socket, 200, "OK", kCompleteHtml.toUtf8());
        m_parameters = std::move(parameters);
        finish(Outcome::Received);
    } else {
        writeAnswer(socket, 400, "Bad Request", refusalHtml(refusal));
        finish(Outcome::Refused, refusal);
    }
}

void LoopbackRedirectServer::finish(Outcome outcome, QString message)
{
    m_waiting = false;
    m_timer->stop();
    m_judge = nullptr;
    m_outcome = outcome;
    m_message = std::move(message);
    for (QTcpServer *server : std::as_const(m_servers)) {
        server->close();
        server->deleteLater();
    }
    m_servers.clear();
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
