// Qt Network behind NetworkModule (core/connectors/network_module.h): built as a module the app
// opens the first time it talks to a server or starts a desktop sign-in.
#include "core/connectors/network_module.h"
#include "network/loopback_listener.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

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

HttpOutcome outcomeOf(QNetworkReply &reply)
{
    HttpOutcome outcome;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        outcome.kind = HttpOutcome::Kind::noReply;
        outcome.timedOut = reply.error() == QNetworkReply::OperationCanceledError
                           || reply.error() == QNetworkReply::TimeoutError;
        outcome.errorText = reply.errorString();
        return outcome;
    }
    if (cutShort(reply.error())) {
        outcome.kind = HttpOutcome::Kind::cutShort;
        outcome.errorText = reply.errorString();
        return outcome;
    }
    outcome.kind = HttpOutcome::Kind::reply;
    outcome.status = status.toInt();
    for (const auto &[name, value] : reply.rawHeaderPairs())
        outcome.headers.append({name, value});
    outcome.body = reply.readAll();
    return outcome;
}

class Call final : public HttpCall {
public:
    explicit Call(QNetworkReply *reply) : m_reply(reply) {}
    ~Call() override
    {
        if (!m_reply)
            return;
        QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
        if (m_reply->isRunning())
            m_reply->abort();
        m_reply->deleteLater();
    }

private:
    QPointer<QNetworkReply> m_reply;
};

class Network final : public NetworkModule {
public:
    std::unique_ptr<HttpCall> send(HttpExchange exchange, std::function<void(HttpOutcome)> done) const override
    {
        QNetworkRequest request(exchange.url);
        request.setTransferTimeout(exchange.timeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             exchange.followSameOriginRedirects ? QNetworkRequest::SameOriginRedirectPolicy
                                                                : QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        for (const auto &[name, value] : exchange.headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = exchange.body ? manager().sendCustomRequest(request, exchange.method, *exchange.body)
                                             : manager().sendCustomRequest(request, exchange.method);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            // The reply goes with the call that owns it; the callback may end that call.
            const HttpOutcome outcome = outcomeOf(*reply);
            done(outcome);
        });
        return std::make_unique<Call>(reply);
    }

    LoopbackBinding listenOnLoopback(quint16 port, const std::optional<LoopbackTls> &tls, bool requireIpv6,
                                     LoopbackHandler handler) const override
    {
        return loopback::listen(port, tls, requireIpv6, std::move(handler));
    }

    bool readsLoopbackTls(const LoopbackTls &tls) const override { return loopback::readsTls(tls); }

private:
    // Never destroyed: a static network manager would otherwise be torn down after the
    // application object, which Qt does not support.
    static QNetworkAccessManager &manager()
    {
        static QNetworkAccessManager *nam = new QNetworkAccessManager;
        return *nam;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT const NetworkModule *pontum_network_module()
{
    static const Network network;
    return &network;
}
