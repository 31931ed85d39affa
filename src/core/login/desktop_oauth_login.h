#pragma once

#include "core/login/loopback_listener.h"
#include "core/foundation/value.h"
#include "core/login/oauth_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class OAuth2Client;
class RestClient;
class UrlOpener;

// Where the desktop sign-in of an instance expects its redirect.
struct RedirectPlan {
    QString host;        // as the configuration names it; the server binds the loopback addresses only
    quint16 port = 63638;
    QString redirectText; // sent to the provider as "redirect_uri"
    QUrl redirectAddress;
    bool tls = false;
    friend bool operator==(const RedirectPlan &, const RedirectPlan &) = default;
};

namespace authlogin {

inline constexpr quint16 kDefaultPort = 63638;

// OAuth2Local: the instance's redirect address on "localhost":63638, plain. OAuth2 with a desktop
// redirect address: that address, its port when it names one; over TLS when it starts with
// "https". OAuth2 without one: "http://127.0.0.1:63638/auth" ("localhost" for Salesforce and
// QuickBooks).
[[nodiscard]] RedirectPlan planDesktopRedirect(const AppInstance &instance, quint16 defaultPort = kDefaultPort);
// The instance's scopes, split at ","; absent when it names none.
[[nodiscard]] std::optional<QStringList> scopesOf(const AppInstance &instance);
// Records a desktop sign-in: the client under the instance id, and on every loaded instance of that
// id the client, its access and id tokens and the redirect's parameters; the instance joins the
// active sessions once.
void recordDesktopLogin(const std::shared_ptr<AppInstance> &instance, const std::shared_ptr<OAuth2Client> &client,
                        const Value &responseParameters);

} // namespace authlogin

// The desktop OAuth sign-in of one instance, without widgets: starts the loopback redirect server,
// runs a sign-in on a press, records the session. The login page shows its state.
// Lives on the UI thread, owned by the page; a running sign-in holds what it needs itself.
class DesktopOauthLogin : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Starting,        // the redirect server is being started
        Ready,           // waiting for the press
        PortUnavailable, // the server could not start; a press shows "Invalid Port"
        SigningIn,       // the browser is open, the redirect not yet back
        Failed,          // the last sign-in failed (message); a press tries again
        SignedIn,
    };
    struct State {
        Status status = Status::Starting;
        QString message; // for Failed and PortUnavailable: what went wrong, for a person
        friend bool operator==(const State &, const State &) = default;
    };
    // Answers the TLS identity of the redirect server (throws OauthLoginException when there is none).
    using TlsProvider = std::function<QCoro::Task<LoopbackTls>()>;

    static inline const QString kInProgress =
        QStringLiteral("Login in progress. Follow the steps on the popup screen. \n"
                       "This message will be removed after the login process is complete.");
    static inline const QString kInvalidPortTitle = QStringLiteral("Invalid Port");

    explicit DesktopOauthLogin(std::shared_ptr<AppInstance> instance, QObject *parent = nullptr);
    ~DesktopOauthLogin() override;

    [[nodiscard]] const State &state() const { return m_state; }
    [[nodiscard]] const RedirectPlan &plan() const { return m_plan; }
    [[nodiscard]] const std::shared_ptr<AppInstance> &instance() const { return m_instance; }
    [[nodiscard]] std::shared_ptr<OAuth2Client> client() const { return m_client; }
    [[nodiscard]] quint16 boundPort() const;
    // "Port  <port> is not available. Restart your device or contact your IT Admin."
    [[nodiscard]] QString invalidPortMessage() const;

    // Tests: another default port, launcher, time limit, HTTP client, TLS set-up.
    void setPortOverride(std::optional<quint16> port) { m_portOverride = port; }
    void setLauncher(UrlOpener *launcher) { m_launcher = launcher; }
    void setRedirectTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void setHttpClient(RestClient *http) { m_http = http; }
    void setTlsProvider(TlsProvider provider) { m_tlsProvider = std::move(provider); }
    // The TLS set-up every page uses unless it is given one (the app installs it at start).
    static void installDefaultTlsProvider(TlsProvider provider);

    // Closes the server of an earlier start and binds a new one.
    QCoro::Task<void> startServer();
    // One press: Ready/Failed -> SigningIn -> SignedIn or Failed. True when the sign-in succeeded.
    // Does nothing (false) while the port is unavailable; the page then shows the "Invalid Port" dialog.
    QCoro::Task<bool> signIn();

Q_SIGNALS:
    void stateChanged(const DesktopOauthLogin::State &state);

private:
    void setState(State state);

    std::shared_ptr<AppInstance> m_instance;
    RedirectPlan m_plan;
    std::shared_ptr<LoopbackRedirectServer> m_server;
    std::shared_ptr<OAuth2Client> m_client;
    State m_state;
    std::optional<quint16> m_portOverride;
    UrlOpener *m_launcher = nullptr; // not owned; null: the installed one
    std::chrono::milliseconds m_timeout = OauthService::kDefaultRedirectTimeout;
    RestClient *m_http = nullptr;
    TlsProvider m_tlsProvider;
    int m_generation = 0; // a newer server start makes an older one's outcome stale
};
