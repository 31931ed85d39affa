#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QTcpServer;
class QTcpSocket;

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;                                 // path and query exactly as sent
    QList<std::pair<QByteArray, QByteArray>> headers;  // in arrival order, repeated names kept
    QByteArray body;                                   // de-chunked

    [[nodiscard]] QByteArray path() const;             // target without the query
    [[nodiscard]] QByteArray query() const;            // text after '?', empty when none
    [[nodiscard]] QUrl url() const;                    // target parsed as a relative URL
    // First value of a header (names compare without case); empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool hasHeader(const QByteArray &name) const;
    [[nodiscard]] QList<QByteArray> headerValues(const QByteArray &name) const;
};

// What the fake server answers.
struct FakeResponse {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;  // sent as given; repeated names allowed
    QByteArray body;
    int delayMs = 0;            // wait this long before answering
    bool dropConnection = false; // close the socket without answering
    // No Content-Length: the body ends where the connection closes, and it goes out a slice at a
    // time as the client takes it in (as a server streams a large answer), so bytesSent() tells
    // how much of it the client read before it hung up.
    bool untilClose = false;
    // With a Content-Length, the body goes out one byte every dripMs milliseconds (a server that
    // keeps a reply alive a byte at a time, so no transfer timeout ever fires).
    int dripMs = 0;

    static FakeResponse json(const QByteArray &body, int status = 200);
    static FakeResponse text(const QByteArray &body, int status = 200);
    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
};

// A scripted HTTP/1.1 server on 127.0.0.1 (port chosen by the system) that plays a back end in
// tests. Routes match the method and the path (or the whole target when the route holds '?').
// Unmatched requests get 404. Every request is recorded. Runs on the thread's event loop, so the
// test must spin it (QCoro::waitFor, awaitTask, QTest::qWait) while requests are in flight.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    [[nodiscard]] quint16 port() const;
    // http://127.0.0.1:<port><pathAndQuery>
    [[nodiscard]] QUrl url(const QString &pathAndQuery = {}) const;
    [[nodiscard]] QString hostAndPort() const;

    void route(const QByteArray &method, const QByteArray &path, FakeResponse response);
    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    // Answers the responses in turn; the last one repeats.
    void routeSequence(const QByteArray &method, const QByteArray &path, std::vector<FakeResponse> responses);
    void clearRoutes();

    [[nodiscard]] const std::vector<RecordedRequest> &requests() const { return m_requests; }
    [[nodiscard]] std::vector<RecordedRequest> requestsTo(const QByteArray &path) const;
    void clearRequests() { m_requests.clear(); }
    // Bytes every connection has handed to the network so far (answers and their headers).
    [[nodiscard]] qint64 bytesSent() const { return m_bytesSent; }

Q_SIGNALS:
    void requestReceived();

private:
    struct Route {
        QByteArray method;
        QByteArray path;
        Handler handler;
    };
    struct Connection {
        QByteArray buffer;
        QByteArray streaming; // an answer sent until the connection closes, and how far it went
        qsizetype streamed = 0;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    // Parses one complete request from the front of buffer; false when more bytes are needed.
    static bool takeRequest(QByteArray &buffer, RecordedRequest &request);
    FakeResponse answer(const RecordedRequest &request) const;
    void writeResponse(QTcpSocket *socket, const FakeResponse &response);
    // The next slice of a streamed answer once the socket has sent most of the last one.
    void streamMore(QTcpSocket *socket);

    QTcpServer *m_server;
    std::vector<Route> m_routes;
    std::vector<RecordedRequest> m_requests;
    QHash<QTcpSocket *, Connection> m_connections;
    qint64 m_bytesSent = 0;
};
