#include "core/connectors/rest_client.h"

#include "core/connectors/credential_gate.h"
#include "core/connectors/http_error.h"
#include "core/connectors/network_module.h"

#include <QCoro/QCoroSignal>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcRest, "pontum.rest", QtWarningMsg)

namespace {

QString redactedTarget(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// A request that changes something on the server.
bool isWrite(const QByteArray &method)
{
    const QByteArray upper = method.toUpper();
    return upper != "GET" && upper != "HEAD" && upper != "OPTIONS";
}

bool asksForJson(const RestRequest &request)
{
    return request.header("accept").toLower().contains("json") || request.header("content-type").toLower().contains("json");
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

namespace {

// Wakes the request's coroutine when the module's exchange ends.
class ExchangeEnd : public QObject {
    Q_OBJECT
public:
    std::optional<HttpOutcome> outcome;
    void end(HttpOutcome result)
    {
        outcome = std::move(result);
        Q_EMIT ended();
    }
Q_SIGNALS:
    void ended();
};

} // namespace

RestClient::RestClient(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

RestClient::~RestClient() = default;

RestClient &RestClient::shared()
{
    // The network manager lives in the network module; the client holds only its timeout.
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
    HttpExchange exchange{.url = request.url,
                          .method = request.method,
                          .headers = {},
                          .body = request.body,
                          .timeoutMs = static_cast<int>(m_timeout.count()),
                          .followSameOriginRedirects = !write};
    for (const auto &[name, value] : request.headers)
        exchange.headers.append({name, value});

    qCDebug(lcRest) << request.method << redactedTarget(request.url);
    const NetworkModule *network = nullptr;
    try {
        network = &NetworkModules::get();
    } catch (const std::exception &e) {
        throw HttpError(0, QString::fromUtf8(e.what()), host);
    }
    ExchangeEnd end;
    const std::unique_ptr<HttpCall> call = network->send(std::move(exchange), [&end](HttpOutcome outcome) { end.end(std::move(outcome)); });
    co_await qCoro(&end, &ExchangeEnd::ended);
    const HttpOutcome outcome = std::move(*end.outcome);

    if (outcome.kind == HttpOutcome::Kind::noReply) {
        const QString text = outcome.timedOut ? QStringLiteral("No answer within %1 s").arg(m_timeout.count() / 1000.0)
                                              : outcome.errorText;
        qCDebug(lcRest) << "failed" << request.method << redactedTarget(request.url) << text;
        throw HttpError(0, text, host);
    }

    if (outcome.kind == HttpOutcome::Kind::cutShort) {
        const QString text = QStringLiteral("The reply was cut short: %1").arg(outcome.errorText);
        qCDebug(lcRest) << "failed" << request.method << redactedTarget(request.url) << text;
        throw HttpError(0, text, host);
    }

    RawReply raw;
    raw.statusCode = outcome.status;
    for (const auto &[name, value] : outcome.headers) {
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
    raw.body = outcome.body;
    qCDebug(lcRest) << raw.statusCode << request.method << redactedTarget(request.url);
    if (write && raw.statusCode >= 300 && raw.statusCode < 400) {
        qCDebug(lcRest) << "redirect refused for" << request.method << redactedTarget(request.url);
        throw HttpError(raw.statusCode,
                        QStringLiteral("The server redirected the request (often to a sign-in page); the change was not made"),
                        host);
    }
    if (write && raw.statusCode >= 200 && raw.statusCode < 300 && asksForJson(request) && isHtmlPage(raw))
        throw HttpError(raw.statusCode,
                        QStringLiteral("The server answered with a web page (often a sign-in page) instead of data; "
                                       "the change was not made"),
                        host);
    co_return raw;
}

QCoro::Task<RestResponse> RestClient::sendForResponse(RestRequest request)
{
    co_return RestResponse::fromRaw(co_await send(std::move(request)));
}

QString decodeUtf8Body(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw HttpError(0, QStringLiteral("The reply is not valid UTF-8"));
    return text;
}

#include "rest_client.moc"
