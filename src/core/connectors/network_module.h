#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// HTTP exchanges are carried out by a module of their own (build/modules/pontum_network.so),
// loaded the first time the app talks to a server: Qt Network and the libraries under it
// (Kerberos, proxy, resolver) were otherwise loaded and relocated before every first screen.
// Header-only on purpose: the module and the app see this one definition and share no library
// beyond Qt Core. The checks around an exchange (credentials, redirects of writes, web pages in
// place of data) stay with RestClient; the module only carries the request and its reply.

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

class NetworkModule {
public:
    virtual ~NetworkModule() = default;
    // Starts the exchange; `done` is called once, later, on the calling thread's event loop.
    // Cookies are neither sent nor stored on their own.
    [[nodiscard]] virtual std::unique_ptr<HttpCall> send(HttpExchange exchange,
                                                         std::function<void(HttpOutcome)> done) const = 0;
};

// The name the module exports its one instance under.
inline constexpr const char *kNetworkModuleEntry = "pontum_network_module";

namespace NetworkModules {

// The module, loaded on the first call (beside the program first, then where the build put it).
// Throws std::runtime_error when it cannot be loaded.
[[nodiscard]] const NetworkModule &get();

} // namespace NetworkModules
