#pragma once

#include "core/login/loopback_listener.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;

// The query parameters of a redirect, decoded once (a code holding "/", "+" or "=" arrives as sent).
using RedirectParameters = std::map<QString, QString>;

// What a sign-in makes of a redirect: take it (no refusal), refuse it and end the wait (the
// provider's own error), or refuse it and keep waiting (a request that does not belong to this
// sign-in, such as a forged one with a wrong or missing state: it must not end the real one).
struct RedirectVerdict {
    QString refusal;
    bool endsWait = true;

    RedirectVerdict(QString refusalText = {}) : refusal(std::move(refusalText)) {} // NOLINT: a text is a verdict
    [[nodiscard]] static RedirectVerdict foreign(QString refusalText)
    {
        RedirectVerdict verdict(std::move(refusalText));
        verdict.endsWait = false;
        return verdict;
    }
};

// The small HTTP server that receives the OAuth redirect on this machine. It listens on the
// loopback addresses only (127.0.0.1 and, where the machine has it, ::1), whatever host the
// redirect address names, so nothing on the network can reach it. It answers GET on its redirect
// path only; any other request (an icon, a probe, another method) gets 404 and the server keeps
// listening. The first redirect the judge takes or refuses for good ends the wait: the server
// answers it, closes, and hands back its parameters. A redirect the judge calls foreign gets 400
// and the wait goes on. A wait ends too when its time is up or the server is closed.
//
// For a "localhost" redirect both loopback addresses must be ours: a browser that resolves
// localhost to ::1 would otherwise bring the code to whatever else holds the port there.
// Lives on the UI thread; owned by the login page (shared_ptr), which may close it at any time.
class LoopbackRedirectServer : public QObject {
    Q_OBJECT
public:
    static inline const QString kCompleteHtml = QStringLiteral(
        "<html><h3 style=\"text-align: center;margin-top: 10%;\"><i>Authentication is complete. You can close this "
        "window.</i></h3></html>");

    explicit LoopbackRedirectServer(QObject *parent = nullptr);
    ~LoopbackRedirectServer() override;

    // Binds the loopback addresses on the port (0: one the system picks), over TLS when an
    // identity is given. False when 127.0.0.1 cannot be bound (the port is taken) or the identity
    // cannot be read. With `bothLoopbacks` (a "localhost"
    // redirect), also false when this machine has IPv6 but ::1 cannot be bound on the port; a port
    // the system picks is then picked again.
    bool listen(quint16 port, std::optional<LoopbackTls> tls = std::nullopt, bool bothLoopbacks = false);
    [[nodiscard]] bool isListening() const { return m_listener != nullptr; }
    [[nodiscard]] quint16 port() const { return m_listener ? m_listener->port() : 0; }
    [[nodiscard]] QString errorString() const { return m_error; }

    // The path the redirect arrives on ("/auth"; an empty path is "/"). Other paths get 404.
    void setRedirectPath(const QString &path);

    // Waits for the redirect and answers its query parameters. accept decides over a redirect's
    // parameters: no refusal takes it (the browser gets the completion page), a refusal refuses it
    // (the browser gets that text; the wait fails with it); either way the server then closes. A
    // foreign verdict gets 400 with its text and the wait goes on. Throws OauthLoginException
    // when the time is up or the server closes first. Every wait ends: closing or destroying the
    // server ends it too (on the event loop, after the call that closed it), so a sign-in that is
    // given up leaves no waiting coroutine behind.
    using Judge = std::function<RedirectVerdict(const RedirectParameters &)>;
    QCoro::Task<RedirectParameters> waitForRedirect(std::chrono::milliseconds timeout, Judge accept);

    // Stops listening; a wait in progress fails.
    void close();

    // Parses the query of a request target; '+' stays '+' (codes are Base64 and hold no blanks).
    [[nodiscard]] static RedirectParameters parseQuery(const QByteArray &query);

private:
    enum class Outcome { Received, Refused, Closed, TimedOut };
    // How a wait ended, handed to the waiting coroutine itself: it never reads the server again,
    // which may be gone or waiting for the next sign-in by the time the coroutine runs.
    struct Ending {
        Outcome outcome = Outcome::Closed;
        QString message;
        RedirectParameters parameters;
    };
    class EndOfWait;

    void handleRequest(const QByteArray &method, const QByteArray &target, const LoopbackResponder &respond);
    void finish(Outcome outcome, QString message = {}, RedirectParameters parameters = {});

    std::unique_ptr<LoopbackListener> m_listener;
    QString m_redirectPath = QStringLiteral("/auth");
    QString m_error;
    Judge m_judge;
    bool m_waiting = false;
    // The suspended wait, set while a coroutine waits for the end (null before it suspends).
    EndOfWait *m_endOfWait = nullptr;
    QTimer *m_timer;
    QString m_timeoutMessage;
};
