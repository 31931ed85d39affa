/*
 * Signs a desktop user in to an instance over OAuth: it plans the redirect address, listens there,
 * runs the sign-in and hands the tokens to the session. startServer() binds the port and signIn()
 * calls it when no server is listening, so a caller may use signIn() alone. Both are coroutines
 * that can resume after their object is gone, so they test a QPointer before touching members.
 * Progress is reported through setState(), while the result goes to SessionState and to the loaded
 * instances of the same id.
 */
#include "core/login/desktop_oauth_login.h"

#include "core/connectors/oauth_client.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/string_extension.h"
#include "core/login/login_road.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"

#include <QPointer>

namespace {

ServiceSlot<DesktopOauthLogin::TlsProvider> g_defaultTlsProvider("TLS identity of the redirect server");

const DesktopOauthLogin::TlsProvider &defaultTlsProvider()
{
    return g_defaultTlsProvider.get();
}

// Two different objects match only when both carry an id and the ids are equal; without ids only
// the very same object matches.
bool isSameInstance(const std::shared_ptr<AppInstance> &a, const std::shared_ptr<AppInstance> &b)
{
    return a == b || (a && b && a->id && a->id == b->id);
}

// The instances the sign-in of this one speaks for: the loaded ones of the same id, and itself.
QList<std::shared_ptr<AppInstance>> instancesOf(const std::shared_ptr<AppInstance> &instance)
{
    QList<std::shared_ptr<AppInstance>> found;
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (loaded) {
        for (const std::shared_ptr<AppInstance> &candidate : *loaded) {
            if (candidate && candidate->id == instance->id)
                found.append(candidate);
        }
    }
    // The instance signing in may be a separate copy that the loaded list does not hold; it needs
    // the tokens too.
    if (!found.contains(instance))
        found.append(instance);
    return found;
}

} // namespace

namespace authlogin {

RedirectPlan planDesktopRedirect(const AppInstance &instance, quint16 defaultPort)
{
    RedirectPlan plan;
    plan.host = QStringLiteral("localhost");
    plan.port = defaultPort;
    // This type takes redirectUrl as it stands and returns early: host and port keep the defaults
    // set above, whatever the address says.
    if (instance.authorizationType == AuthorizationType::OAuth2Local) {
        plan.redirectText = instance.redirectUrl.value_or(QString());
        plan.redirectAddress = QUrl(plan.redirectText);
        return plan;
    }
    const QString desktop = instance.desktopRedirectUrl.value_or(QString());
    if (StringExtension::isNotNull(desktop)) {
        plan.redirectText = desktop;
        if (desktop.contains(QLatin1Char(':'))) {
            const QStringList pieces = desktop.split(QLatin1Char(':'));
            bool numeric = false;
            const int port = pieces.last().section(QLatin1Char('/'), 0, 0).toInt(&numeric);
            if (numeric && port > 0 && port <= 65535)
                plan.port = static_cast<quint16>(port);
            if (pieces.size() >= 2 && pieces[1].contains(QStringLiteral("//")))
                plan.host = pieces[1].mid(pieces[1].lastIndexOf(QStringLiteral("//")) + 2);
        }
    } else {
        if (instance.type != EntityType::salesForce && instance.type != EntityType::quickBooks)
            plan.host = QStringLiteral("127.0.0.1");
        plan.redirectText = QStringLiteral("http://%1:%2/auth").arg(plan.host).arg(plan.port);
    }
    plan.redirectAddress = QUrl(plan.redirectText);
    // Decides whether startServer() must obtain a certificate before it listens.
    plan.tls = plan.redirectText.startsWith(QStringLiteral("https"));
    return plan;
}

// Splits the comma-separated scopes and drops blanks: "a, ,b" gives a and b, while " , " gives
// nullopt rather than an empty list.
std::optional<QStringList> scopesOf(const AppInstance &instance)
{
    const QString scopes = instance.authScopes.value_or(QString());
    if (!StringExtension::isNotNull(scopes))
        return std::nullopt;
    QStringList split;
    for (const QString &scope : scopes.split(QLatin1Char(','))) {
        if (const QString trimmed = scope.trimmed(); !trimmed.isEmpty())
            split.append(trimmed);
    }
    if (split.isEmpty())
        return std::nullopt;
    return split;
}

void recordDesktopLogin(const std::shared_ptr<AppInstance> &instance, const std::shared_ptr<OAuth2Client> &client,
                        const Value &responseParameters)
{
    SessionState &session = SessionState::instance();
    // Keyed by id, so a later sign-in of the same instance replaces the earlier client.
    session.oAuthValues[instance->id] = client;
    const QList<std::shared_ptr<AppInstance>> targets = instancesOf(instance);
    for (const std::shared_ptr<AppInstance> &target : targets) {
        target->oAuthClient = client;
        target->accessToken = client->accessToken();
        target->idToken = client->idToken();
        target->oauthParameters = responseParameters;
    }
    // A renewed token replaces the one the instances show, for as long as they keep this client.
    QList<std::weak_ptr<AppInstance>> watched;
    // Held weakly, so that the connection does not keep closed instances alive.
    for (const std::shared_ptr<AppInstance> &target : targets)
        watched.append(target);
    // A shared pointer captured in the client's own connection would keep the client alive for
    // ever.
    const std::weak_ptr<OAuth2Client> weakClient = client;
    QObject::connect(client.get(), &OAuth2Client::credentialsChanged, client.get(), [watched, weakClient] {
        const std::shared_ptr<OAuth2Client> renewed = weakClient.lock();
        if (!renewed)
            return;
        for (const std::weak_ptr<AppInstance> &weak : watched) {
            // An instance that has since signed in with another client is passed over, so a late
            // renewal cannot overwrite its newer tokens.
            if (const std::shared_ptr<AppInstance> target = weak.lock(); target && target->oAuthClient == renewed) {
                target->accessToken = renewed->accessToken();
                target->idToken = renewed->idToken();
            }
        }
    });
    // Compared by id as well as by pointer, so signing in again through another copy adds no
    // second entry.
    const bool active = std::any_of(session.activeSessions.cbegin(), session.activeSessions.cend(),
                                    [&instance](const std::shared_ptr<AppInstance> &a) { return isSameInstance(a, instance); });
    if (!active)
        session.activeSessions.append(instance);
}

} // namespace authlogin

DesktopOauthLogin::DesktopOauthLogin(std::shared_ptr<AppInstance> instance, QObject *parent)
    : QObject(parent), m_instance(std::move(instance))
{
    // An early plan on the default port, so the address is known before a server starts;
    // startServer() plans again.
    if (m_instance)
        m_plan = authlogin::planDesktopRedirect(*m_instance);
}

DesktopOauthLogin::~DesktopOauthLogin()
{
    // Closing the server ends a running sign-in at once, inside this destructor: its last state
    // must not reach a page that is going too.
    blockSignals(true);
    // A signIn() resumed by this close can still find its QPointer set, since that is cleared only
    // in the QObject destructor. The members it touches must therefore still exist here.
    if (m_server)
        m_server->close();
}

void DesktopOauthLogin::installDefaultTlsProvider(TlsProvider provider)
{
    g_defaultTlsProvider.set(std::move(provider));
}

// 0 means that nothing is listening; signIn() relies on this to decide whether to start a server.
quint16 DesktopOauthLogin::boundPort() const
{
    return m_server && m_server->isListening() ? m_server->port() : 0;
}

QString DesktopOauthLogin::invalidPortMessage() const
{
    return QStringLiteral("Port  %1 is not available. Restart your device or contact your IT Admin.").arg(m_plan.port);
}

void DesktopOauthLogin::setState(State state)
{
    // Setting an equal state again emits nothing.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

QCoro::Task<void> DesktopOauthLogin::startServer()
{
    // Each call takes a new number, so an older call still waiting for its certificate finds
    // itself outdated and stops.
    const int generation = ++m_generation;
    const QPointer<DesktopOauthLogin> self(this);
    // The old server must let go of the port first, or listening on the same one below could fail.
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    if (!m_instance) {
        setState({Status::PortUnavailable, QStringLiteral("No instance to sign in to.")});
        co_return;
    }
    setState({Status::Starting, {}});
    // The override replaces only the default port: a port written in the instance's desktop
    // address still wins.
    m_plan = authlogin::planDesktopRedirect(*m_instance, m_portOverride.value_or(authlogin::kDefaultPort));
    std::optional<LoopbackTls> tls;
    if (m_plan.tls) {
        // The object's own provider goes before the shared one. It is copied, so it stays valid
        // across the wait even if the slot is changed.
        const TlsProvider provider = m_tlsProvider ? m_tlsProvider : defaultTlsProvider();
        QString failure;
        try {
            if (!provider)
                throw OauthLoginException(QStringLiteral("The secure redirect server has no certificate."));
            auto making = provider();
            tls = co_await std::move(making);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // self is tested first, because reading m_generation on a destroyed object would be
        // invalid.
        if (!self || generation != m_generation)
            co_return;
        if (!failure.isEmpty()) {
            qCWarning(lcLogin).noquote() << "the OAuth redirect server cannot use TLS:" << failure;
            setState({Status::PortUnavailable, failure});
            co_return;
        }
    }
    // Kept local until it listens, so m_server never holds a server that failed to bind.
    auto server = std::make_shared<LoopbackRedirectServer>();
    // A browser may take "localhost" to ::1: then that address must be ours too.
    const bool bothLoopbacks = m_plan.redirectAddress.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0;
    if (!server->listen(m_plan.port, tls, bothLoopbacks)) {
        qCWarning(lcLogin).noquote() << "the OAuth redirect server cannot listen on port" << m_plan.port << ":"
                                     << server->errorString();
        setState({Status::PortUnavailable, server->errorString()});
        co_return;
    }
    m_server = std::move(server);
    setState({Status::Ready, {}});
}

// Answers true only once the login is recorded. A call made while a sign-in or a server start is
// running answers false and changes nothing.
QCoro::Task<bool> DesktopOauthLogin::signIn()
{
    const QPointer<DesktopOauthLogin> self(this);
    if (m_state.status == Status::SigningIn || m_state.status == Status::Starting || !m_instance)
        co_return false;
    // A server that answered an earlier redirect, or that a failed attempt closed, is started anew.
    if (boundPort() == 0 && m_state.status != Status::PortUnavailable) {
        co_await startServer();
        if (!self)
            co_return false;
    }
    // After PortUnavailable no new start is tried here; the caller must run startServer() again.
    if (boundPort() == 0) {
        if (m_state.status != Status::PortUnavailable)
            setState({Status::PortUnavailable, {}});
        co_return false;
    }
    setState({Status::SigningIn, {}});
    // A reference of its own keeps the instance alive through the wait, even if this object goes
    // away.
    const std::shared_ptr<AppInstance> instance = m_instance;
    auto service = std::make_shared<OauthService>(instance, OauthClientType::Desktop, m_plan.redirectText, m_server,
                                                  m_plan.redirectAddress, authlogin::scopesOf(*instance));
    service->setLauncher(m_launcher);
    service->setRedirectTimeout(m_timeout);
    service->setHttpClient(m_http);
    std::shared_ptr<OAuth2Client> client;
    QString failure;
    try {
        auto signingIn = service->getOAuth2Client();
        client = co_await std::move(signingIn);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!client) {
        // The text names what failed; it never holds a code, secret or token.
        qCWarning(lcLogin).noquote() << "the OAuth sign-in of instance" << instance->instanceCode.value_or(QString())
                                     << "failed:" << failure;
        if (self) {
            // Closing makes boundPort() answer 0, which lets the next signIn() start a new server.
            if (m_server)
                m_server->close();
            setState({Status::Failed, failure});
        }
        co_return false;
    }
    // Recorded before self is tested: a sign-in that succeeded counts even when the page that
    // began it has closed.
    authlogin::recordDesktopLogin(instance, client, service->responseParameters());
    if (self) {
        m_client = client;
        // This server has served its redirect; dropping it makes a later signIn() bind afresh.
        m_server.reset();
        setState({Status::SignedIn, {}});
    }
    co_return true;
}
