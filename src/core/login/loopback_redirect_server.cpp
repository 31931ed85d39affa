#include "core/login/loopback_redirect_server.h"

#include "core/login/oauth_login_exception.h"

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <utility>

namespace {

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

bool LoopbackRedirectServer::listen(quint16 port, std::optional<LoopbackTls> tls, bool bothLoopbacks)
{
    const bool waiting = m_waiting;
    m_listener.reset();
    m_error.clear();
    // A port the system picks may be free on 127.0.0.1 and taken on ::1: it is picked again.
    const int attempts = bothLoopbacks && port == 0 ? kPortAttempts : 1;
    for (int attempt = 0; attempt < attempts && !m_listener; ++attempt) {
        LoopbackBinding binding = loopback::listen(
            port, tls, bothLoopbacks,
            [this](const QByteArray &method, const QByteArray &target, const LoopbackResponder &respond) {
                handleRequest(method, target, respond);
            });
        m_listener = std::move(binding.listener);
        m_error = std::move(binding.error);
    }
    if (waiting && !m_listener)
        finish(Outcome::Closed);
    return m_listener != nullptr;
}

void LoopbackRedirectServer::setRedirectPath(const QString &path)
{
    m_redirectPath = normalisedPath(path);
}

void LoopbackRedirectServer::close()
{
    m_listener.reset();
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

void LoopbackRedirectServer::handleRequest(const QByteArray &method, const QByteArray &target,
                                           const LoopbackResponder &respond)
{
    const qsizetype question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    const QString path = normalisedPath(QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath)));
    // Only the redirect itself is answered; a browser's icon request or a probe from elsewhere on
    // this machine leaves the wait as it was.
    if (method != "GET" || path != m_redirectPath || !m_waiting) {
        respond(404, "Not Found", {});
        return;
    }
    RedirectParameters parameters = parseQuery(question < 0 ? QByteArray() : target.mid(question + 1));
    const RedirectVerdict verdict = m_judge ? m_judge(parameters) : RedirectVerdict();
    const QString &refusal = verdict.refusal;
    if (!refusal.isEmpty() && !verdict.endsWait) {
        // Not this sign-in's answer (a forged or stale request): refused, and the real one may
        // still come before the time is up.
        respond(400, "Bad Request", refusalHtml(refusal));
        return;
    }
    // The answer reaches the browser even though the server closes right after.
    if (refusal.isEmpty()) {
        respond(200, "OK", kCompleteHtml.toUtf8());
        finish(Outcome::Received, {}, std::move(parameters));
    } else {
        respond(400, "Bad Request", refusalHtml(refusal));
        finish(Outcome::Refused, refusal);
    }
}

void LoopbackRedirectServer::finish(Outcome outcome, QString message, RedirectParameters parameters)
{
    m_waiting = false;
    m_timer->stop();
    m_judge = nullptr;
    m_listener.reset();
    if (EndOfWait *endOfWait = std::exchange(m_endOfWait, nullptr))
        endOfWait->end(Ending{outcome, std::move(message), std::move(parameters)});
}
