#include "support/fake_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 412: return "Precondition Failed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Decodes a chunked body; false while the final chunk has not arrived.
bool dechunk(const QByteArray &data, qsizetype &consumed, QByteArray &body)
{
    qsizetype pos = 0;
    body.clear();
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        bool ok = false;
        const qsizetype size = data.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            throw std::runtime_error("bad chunk size");
        pos = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = data.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return false;
            consumed = trailerEnd + 2;
            return true;
        }
        if (data.size() < pos + size + 2)
            return false;
        body += data.mid(pos, size);
        pos += size + 2;
    }
}

} // namespace

QByteArray RecordedRequest::path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray RecordedRequest::query() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

QUrl RecordedRequest::url() const { return QUrl::fromEncoded(target); }

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QByteArray> RecordedRequest::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

FakeResponse FakeResponse::json(const QByteArray &body, int status)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return r;
}

FakeResponse FakeResponse::text(const QByteArray &body, int status)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/plain"));
    return r;
}

FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(std::pair(name, value));
    return *this;
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("FakeHttpServer: cannot listen on 127.0.0.1");
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer() = default;

quint16 FakeHttpServer::port() const { return m_server->serverPort(); }

QString FakeHttpServer::hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void FakeHttpServer::route(const QByteArray &method, const QByteArray &path, FakeResponse response)
{
    route(method, path, [response](const RecordedRequest &) { return response; });
}

void FakeHttpServer::route(const QByteArray &method, const QByteArray &path, Handler handler)
{
    // A later route for the same request replaces the earlier one.
    std::erase_if(m_routes, [&](const Route &r) { return r.method == method && r.path == path; });
    m_routes.push_back({method, path, std::move(handler)});
}

void FakeHttpServer::routeSequence(const QByteArray &method, const QByteArray &path, std::vector<FakeResponse> responses)
{
    if (responses.empty())
        throw std::invalid_argument("routeSequence needs at least one response");
    auto next = std::make_shared<size_t>(0);
    route(method, path, [responses = std::move(responses), next](const RecordedRequest &) {
        const size_t index = std::min(*next, responses.size() - 1);
        ++*next;
        return responses[index];
    });
}

void FakeHttpServer::clearRoutes() { m_routes.clear(); }

std::vector<RecordedRequest> FakeHttpServer::requestsTo(const QByteArray &path) const
{
    std::vector<RecordedRequest> matching;
    for (const auto &request : m_requests) {
        if (request.path() == path)
            matching.push_back(request);
    }
    return matching;
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket](qint64 bytes) {
            m_bytesSent += bytes;
            streamMore(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

bool FakeHttpServer::takeRequest(QByteArray &buffer, RecordedRequest &request)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        throw std::runtime_error("bad request line");
    RecordedRequest parsed;
    parsed.method = requestLine.at(0);
    parsed.target = requestLine.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            parsed.headers.append(std::pair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    const QByteArray rest = buffer.mid(headerEnd + 4);
    qsizetype consumed = 0;
    if (parsed.header("Transfer-Encoding").toLower().contains("chunked")) {
        if (!dechunk(rest, consumed, parsed.body))
            return false;
    } else {
        const qsizetype length = parsed.header("Content-Length").toLongLong();
        if (rest.size() < length)
            return false;
        parsed.body = rest.left(length);
        consumed = length;
    }
    buffer.remove(0, headerEnd + 4 + consumed);
    request = std::move(parsed);
    return true;
}

FakeResponse FakeHttpServer::answer(const RecordedRequest &request) const
{
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        const bool wholeTarget = it->path.contains('?');
        const QByteArray candidate = wholeTarget ? request.target : request.path();
        if (it->method == request.method && it->path == candidate)
            return it->handler(request);
    }
    return FakeResponse::text("no route for " + request.method + " " + request.target, 404);
}

void FakeHttpServer::writeResponse(QTcpSocket *socket, const FakeResponse &response)
{
    if (response.dropConnection) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (response.untilClose) {
        out += "Connection: close\r\n\r\n";
        socket->write(out);
        auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        it->streaming = response.body;
        it->streamed = 0;
        streamMore(socket);
        return;
    }
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (response.dripMs > 0) {
        socket->write(out);
        // The timer is the socket's child: it stops when the client hangs up and the socket goes.
        auto *drip = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        const QByteArray body = response.body;
        QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body] {
            if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
                drip->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid(*sent, 1));
            ++*sent;
        });
        drip->start(response.dripMs);
        return;
    }
    out += response.body;
    socket->write(out);
    socket->disconnectFromHost();
}

void FakeHttpServer::streamMore(QTcpSocket *socket)
{
    constexpr qsizetype slice = 64 * 1024;
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->streamed >= it->streaming.size() || socket->bytesToWrite() >= slice)
        return;
    const qsizetype size = std::min(slice, it->streaming.size() - it->streamed);
    socket->write(it->streaming.constData() + it->streamed, size);
    it->streamed += size;
    if (it->streamed >= it->streaming.size()) {
        it->streaming.clear();
        it->streamed = 0;
        socket->disconnectFromHost();
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    RecordedRequest request;
    if (!takeRequest(it->buffer, request))
        return;
    m_requests.push_back(request);
    Q_EMIT requestReceived();
    const FakeResponse response = answer(request);
    if (response.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, response] {
            if (guard)
                writeResponse(guard, response);
        });
    } else {
        writeResponse(socket, response);
    }
}
