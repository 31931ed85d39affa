#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The sockets of the sign-in's redirect server. What a redirect means stays with
// LoopbackRedirectServer; this only binds the loopback addresses, reads each request up to its
// headers and writes the answers.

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

namespace loopback {

// Listens on 127.0.0.1 and, where the machine has it, on ::1, on one port (0: one the system
// picks), over TLS when `tls` is given. With `requireIpv6`, a machine that has IPv6 but cannot
// bind ::1 on the port (someone else holds it there) fails too. Requests that are not one
// HTTP/1.x request line with headers, or whose headers exceed 16 KB, are answered 400 or 431 by
// the server itself; the handler gets every other request, on the calling thread.
[[nodiscard]] LoopbackBinding listen(quint16 port, const std::optional<LoopbackTls> &tls, bool requireIpv6,
                                     LoopbackHandler handler);
// True when the certificate and the key (with its password) can be read.
[[nodiscard]] bool readsTls(const LoopbackTls &tls);

} // namespace loopback
