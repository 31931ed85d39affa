#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// HTTP exchanges, and the sockets of the sign-in's redirect server, are carried out by a module of
// their own (build/modules/pontum_network.so), loaded the first time the app talks to a server or
// starts a desktop sign-in: Qt Network and the libraries under it (Kerberos, proxy, resolver) were
// otherwise loaded and relocated before every first screen.
// Header-only on purpose: the module and the app see this one definition and share no library
// beyond Qt Core. The checks around an exchange (credentials, redirects of writes, web pages in
// place of data) stay with RestClient, and what a redirect means stays with
// LoopbackRedirectServer; the module only carries requests and their answers.

// One request as the module sends it.
struct HttpExchange {
    QUrl url;
    QByteArray method;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    int timeoutMs = 0;
    // Reads follow redirects within their own origin; writes follow none.
    bool followSameOriginRedirects = false;
};

// What came back.
struct HttpOutcome {
    enum class Kind {
        reply,    // an HTTP reply, whole
        noReply,  // no HTTP reply: refused, timed out, TLS failure, invalid address
        cutShort, // the status line came but the connection ended before the whole body
    };
    Kind kind = Kind::noReply;
    bool timedOut = false;
    QString errorText;
    int status = 0;
    // The reply's header lines as the server sent them; repeated Set-Cookie lines come folded
    // into one value, separated by newlines.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// An exchange under way. Destroying it abandons the exchange: its callback is never called.
class HttpCall {
public:
    virtual ~HttpCall() = default;
};

// The TLS identity of a loopback server, as the PEM files hold it.
struct LoopbackTls {
    QByteArray certificatePem; // the server's certificate first; any certificates after it are ignored
    QByteArray keyPem;
    QByteArray keyPassword; // empty: the key is not encrypted
};

// Answers one request of a loopback server, once: the status line, the page when there is one,
// then the connection closes. The answer reaches the client even when the server is closed or
// destroyed right after; calling it again, or after the client went, does nothing.
using LoopbackResponder = std::function<void(int status, const QByteArray &reason, const QByteArray &html)>;
// A whole request that reached a loopback server: its method and its target (path and query).
using LoopbackHandler = std::function<void(const QByteArray &method, const QByteArray &target, LoopbackResponder)>;

// A loopback server listening; destroying it stops listening and drops the requests not yet whole.
class LoopbackListener {
public:
    virtual ~LoopbackListener() = default;
    [[nodiscard]] virtual quint16 port() const = 0;
};

struct LoopbackBinding {
    std::unique_ptr<LoopbackListener> listener; // null when the port could not be bound
    QString error;
};

class NetworkModule {
public:
    virtual ~NetworkModule() = default;
    // Starts the exchange; `done` is called once, later, on the calling thread's event loop.
    // Cookies are neither sent nor stored on their own.
    [[nodiscard]] virtual std::unique_ptr<HttpCall> send(HttpExchange exchange,
                                                         std::function<void(HttpOutcome)> done) const = 0;

    // Listens on 127.0.0.1 and, where the machine has it, on ::1, on one port (0: one the system
    // picks), over TLS when `tls` is given. With `requireIpv6`, a machine that has IPv6 but
    // cannot bind ::1 on the port (someone else holds it there) fails too. Requests that are not
    // one HTTP/1.x request line with headers, or whose headers exceed 16 KB, are answered 400 or
    // 431 by the server itself; the handler gets every other request, on the calling thread.
    [[nodiscard]] virtual LoopbackBinding listenOnLoopback(quint16 port, const std::optional<LoopbackTls> &tls,
                                                           bool requireIpv6, LoopbackHandler handler) const = 0;
    // True when the certificate and the key (with its password) can be read.
    [[nodiscard]] virtual bool readsLoopbackTls(const LoopbackTls &tls) const = 0;
};

// The name the module exports its one instance under.
inline constexpr const char *kNetworkModuleEntry = "pontum_network_module";

namespace NetworkModules {

// The module, loaded on the first call (beside the program first, then where the build put it).
// Throws std::runtime_error when it cannot be loaded.
[[nodiscard]] const NetworkModule &get();

} // namespace NetworkModules
