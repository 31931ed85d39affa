#include "core/connectors/rest_client.h"

#include "core/connectors/credential_gate.h"
#include "core/connectors/http_error.h"
#include "core/connectors/row_tally.h"
#include "core/foundation/off_thread.h"

#include <QCoro/QCoroNetworkReply>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcRest, "pontum.rest", QtWarningMsg)

namespace {

// How far the network stack reads ahead of the body taken in (see send()).
constexpr qint64 kReadSlice = 1024 * 1024;

// A body longer than this is joined, and its text decoded, off the window's thread (see send()
// and sendForResponse()); a shorter one takes a few milliseconds on it at most.
constexpr qint64 kJoinedOnThisThread = 1024 * 1024;

// The pieces of a body as they came in, in one array.
QByteArray joined(const std::vector<QByteArray> &pieces, qint64 size)
{
    QByteArray whole;
    whole.reserve(size);
    for (const QByteArray &piece : pieces)
        whole += piece;
    return whole;
}

QString redactedTarget(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// Errors that can strike after the status line arrived: the connection closed, timed out or broke
// before the whole body came. An HTTP error status or a refused redirect is a complete reply.
bool cutShort(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

// One manager for every client, never destroyed: a static one would be torn down after the
// application object, which Qt does not support.
QNetworkAccessManager &networkManager()
{
    static auto *manager = new QNetworkAccessManager;
    return *manager;
}

// Abandoning a request (its coroutine destroyed) aborts the exchange; nothing it says reaches the
// coroutine's frame any more.
struct AbortAndDeleteLater {
    void operator()(QNetworkReply *reply) const
    {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

// The body of a write, readable once. Qt's HTTP stack sends a request again by itself when a
// kept-alive connection closes before the answer; for a change that would make it twice (a second
// record, or the user's own change refused as someone else's). To send again it rewinds the body,
// and this body refuses to rewind, so the stack reports the closed connection instead.
class SendOnceBody final : public QIODevice {
public:
    explicit SendOnceBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }

    [[nodiscard]] bool isSequential() const override { return false; }
    [[nodiscard]] qint64 size() const override { return m_bytes.size(); }
    bool seek(qint64 position) override { return position == pos() && QIODevice::seek(position); }
    // Also for an empty body, whose position never moves: a rewind is only ever asked to send again.
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - pos());
        if (count <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

// Errors that leave no doubt the request never reached the server.
bool neverSent(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return true;
    default:
        return false;
    }
}

// A request that changes something on the server.
bool isWrite(const QByteArray &method)
{
    const QByteArray upper = method.toUpper();
    return upper != "GET" && upper != "HEAD" && upper != "OPTIONS";
}

// A write whose answer is data, never a page: JSON asked for or sent, or a file upload (a form of
// parts, answered with the stored file's record or nothing).
bool expectsData(const RestRequest &request)
{
    const QByteArray type = request.header("content-type").toLower();
    return request.header("accept").toLower().contains("json") || type.contains("json") ||
           type.startsWith("multipart/");
}

// A web page: what a sign-in or error page of a proxy answers in place of data.
bool isHtmlPage(const RawReply &raw)
{
    const QList<QByteArray> types = raw.headerValues("content-type");
    if (!types.isEmpty()) {
        const QByteArray type = types.front().split(';').front().trimmed().toLower();
        if (type == "text/html" || type == "application/xhtml+xml")
            return true;
    }
    const QByteArray start = raw.body.left(512).trimmed().toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html");
}

} // namespace

RestClient::RestClient(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

RestClient::~RestClient() = default;

RestClient &RestClient::shared()
{
    static RestClient client;
    return client;
}

QCoro::Task<RawReply> RestClient::send(RestRequest request)
{
    const QString host = request.url.host();
    if (!request.url.isValid() || request.url.isRelative() || host.isEmpty())
        throw HttpError(0, QStringLiteral("Invalid address"), host);
    connectors::refuseBrokenHeaders(request);
    connectors::withholdForeignCredentials(request);

    // A write never follows a redirect: a 302 to a sign-in page would turn it into a GET whose 200
    // looks like success. Reads follow redirects within their own origin.
    const bool write = isWrite(request.method);
    QNetworkRequest netRequest(request.url);
    netRequest.setTransferTimeout(static_cast<int>(m_timeout.count()));
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            write ? QNetworkRequest::ManualRedirectPolicy : QNetworkRequest::SameOriginRedirectPolicy);
    // Cookies are the connectors' to send and keep, never the network stack's.
    netRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    netRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : request.headers)
        netRequest.setRawHeader(name, value);

    qCDebug(lcRest) << request.method << redactedTarget(request.url);
    QNetworkReply *sent = nullptr;
    if (write) {
        // Every write, with or without a body, goes out once (see SendOnceBody), over HTTP/1.1,
        // whose resending the body controls.
        auto *body = new SendOnceBody(request.body.value_or(QByteArray()));
        netRequest.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        netRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        sent = networkManager().sendCustomRequest(netRequest, request.method, body);
        body->setParent(sent);
    } else {
        sent = request.body ? networkManager().sendCustomRequest(netRequest, request.method, *request.body)
                            : networkManager().sendCustomRequest(netRequest, request.method);
    }
    const std::unique_ptr<QNetworkReply, AbortAndDeleteLater> reply(sent);
    // A reply larger than the request allows is not read on: it would sit whole in memory first.
    // The body is taken in here as it arrives, and the network stack reads at most a slice ahead
    // of it (the read buffer), so a reply past the cap is cut off after little more than the cap
    // came in: the stack would otherwise take in tens of megabytes before an abort reached it.
    // The rows of a page are counted as they come in too: a page past its record budget is cut
    // off at the row that passes it, not parsed whole first.
    bool tooLarge = false;
    bool tooManyRecords = false;
    const qint64 cap = request.maxReplyBytes;
    std::optional<RowTally> tally;
    if (request.maxRecords)
        tally.emplace(*request.maxRecords);
    // Kept as the pieces it came in, joined once it has ended: appended to one array, each growth
    // of a long body copied all of it into fresh memory in one turn (a 64 MiB reply held the
    // window 115-245 ms at a time).
    std::vector<QByteArray> pieces;
    qint64 received = 0;
    reply->setReadBufferSize(kReadSlice);
    const auto takeIn = [&tooLarge, &tooManyRecords, &tally, &pieces, &received, cap, target = reply.get()] {
        if (tooLarge || tooManyRecords)
            return;
        QByteArray arrived = target->readAll();
        if (arrived.isEmpty())
            return;
        received += arrived.size();
        if (received > cap) {
            tooLarge = true;
            pieces.clear();
            target->abort();
        } else if (tally && !tally->take(arrived)) {
            tooManyRecords = true;
            pieces.clear();
            target->abort();
        } else {
            pieces.push_back(std::move(arrived));
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), takeIn);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, &tooManyRecords, cap, target = reply.get()](qint64, qint64 total) {
                         // A length said beforehand: refused before any of it is read.
                         if (!tooLarge && !tooManyRecords && total > cap) {
                             tooLarge = true;
                             target->abort();
                         }
                     });
    // The whole read within its deadline: the transfer timeout alone is restarted by every byte,
    // so a reply that drips would hold the read for ever.
    bool pastDeadline = false;
    QTimer deadline;
    if (request.deadline) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&pastDeadline, target = reply.get()] {
            pastDeadline = true;
            target->abort();
        });
        deadline.start(*request.deadline);
    }
    co_await qCoro(reply.get()).waitForFinished();
    deadline.stop();
    takeIn();

    if (pastDeadline && !tooLarge && !tooManyRecords) {
        const ReadDeadlineError late(*request.deadline, host);
        qCDebug(lcRest) << "failed" << request.method << redactedTarget(request.url) << late.text();
        if (write)
            throw OutcomeUnknownError(late.text(), host);
        throw late;
    }

    if (tooManyRecords) {
        const ReplyTooManyRecordsError tooMany(*request.maxRecords, host);
        qCDebug(lcRest) << "failed" << request.method << redactedTarget(request.url) << tooMany.text();
        if (write)
            throw OutcomeUnknownError(tooMany.text(), host);
        throw tooMany;
    }

    if (tooLarge) {
        const ReplyTooLargeError tooLargeError(cap, host);
        qCDebug(lcRest) << "failed" << request.method << redactedTarget(request.url) << tooLargeError.text();
        // A change may have been made though its answer was not read.
        if (write)
            throw OutcomeUnknownError(tooLargeError.text(), host);
        throw tooLargeError;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError
                              || reply->error() == QNetworkReply::TimeoutError;
        const QString text = timedOut ? QStringLiteral("No answer within %1 s").arg(m_timeout.count() / 1000.0)
                                      : reply->errorString();
        qCDebug(lcRest) << "failed" << request.method << redactedTarget(request.url) << text;
        if (write && !neverSent(reply->error()))
            throw OutcomeUnknownError(text, host);
        throw HttpError(0, text, host);
    }

    if (cutShort(reply->error())) {
        const QString text = QStringLiteral("The reply was cut short: %1").arg(reply->errorString());
        qCDebug(lcRest) << "failed" << request.method << redactedTarget(request.url) << text;
        if (write)
            throw OutcomeUnknownError(text, host);
        throw HttpError(0, text, host);
    }

    RawReply raw;
    raw.statusCode = status.toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        const QByteArray lower = name.toLower();
        // Qt folds repeated Set-Cookie lines into one value separated by newlines.
        if (lower == "set-cookie") {
            for (const QByteArray &line : value.split('\n')) {
                if (!line.trimmed().isEmpty())
                    raw.headers.append({lower, line.trimmed()});
            }
        } else {
            raw.headers.append({lower, value});
        }
    }
    if (pieces.size() == 1) {
        raw.body = std::move(pieces.front());
    } else if (received <= kJoinedOnThisThread) {
        raw.body = joined(pieces, received);
    } else {
        // The pieces go to the worker whole and are freed there.
        auto joining = task::offThread([pieces = std::move(pieces), received] { return joined(pieces, received); });
        raw.body = co_await std::move(joining);
    }
    qCDebug(lcRest) << raw.statusCode << request.method << redactedTarget(request.url);
    if (write && raw.statusCode >= 300 && raw.statusCode < 400) {
        qCDebug(lcRest) << "redirect refused for" << request.method << redactedTarget(request.url);
        throw HttpError(raw.statusCode,
                        QStringLiteral("The server redirected the request (often to a sign-in page); the change was not made"),
                        host);
    }
    if (write && raw.statusCode >= 200 && raw.statusCode < 300 && expectsData(request) && isHtmlPage(raw))
        throw HttpError(raw.statusCode,
                        QStringLiteral("The server answered with a web page (often a sign-in page) instead of data; "
                                       "the change was not made"),
                        host);
    co_return raw;
}

QCoro::Task<RestResponse> RestClient::sendForResponse(RestRequest request)
{
    auto sending = send(std::move(request));
    RawReply raw = co_await std::move(sending);
    if (raw.body.size() <= kJoinedOnThisThread)
        co_return RestResponse::fromRaw(raw);
    // A long body's text is decoded off the window's thread: 10 MB held it 50-75 ms, most of it
    // writing the text into fresh memory.
    auto decoding = task::offThread([raw = std::move(raw)] { return RestResponse::fromRaw(raw); });
    RestResponse response = co_await std::move(decoding);
    co_return response;
}

QString decodeUtf8Body(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw HttpError(0, QStringLiteral("The reply is not valid UTF-8"));
    return text;
}
