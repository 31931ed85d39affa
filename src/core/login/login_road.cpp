/*
 * Carries a sign-in from the entered credentials to a dashboard, an OAuth page or a message. press
 * runs completeLoginAction, which picks the branch and answers a LoginAction, and
 * postCompleteAction turns that answer into screens. Outside the sample and OAuth branches the new
 * session is written into SessionState before the outcome is known, so a BeforeAttempt snapshot is
 * taken first and restoreBeforeAttempt puts it back on failure.
 */
#include "core/login/login_road.h"

#include "core/connectors/connector_sessions.h"
#include "core/connectors/http_error.h"
#include "core/connectors/rest_service.h"
#include "core/net/request_address.h"
#include "core/foundation/loopback_host.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/text_controller.h"
#include "core/login/after_login.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/session/local_app_instance_source.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/session/user_session.h"

#include <QUrl>

Q_LOGGING_CATEGORY(lcLogin, "pontum.login")

namespace {

bool isOAuth(const AppInstance &instance)
{
    return instance.authorizationType == AuthorizationType::OAuth2
           || instance.authorizationType == AuthorizationType::OAuth2Local;
}

// Kinds of which only one session is kept: a login to a second instance drops the first.
bool isSingleSessionKind(EntityType kind)
{
    return kind == EntityType::sapHana || kind == EntityType::sapHanaCloud || kind == EntityType::oracleCloud;
}

QString settingText(const QString &key)
{
    // Without loaded preferences each setting reads as empty text.
    const auto &prefs = SettingsState::instance().prefs;
    return prefs ? prefs->value(key).toString() : QString();
}

} // namespace

// The session state a JWT, basic or unauthenticated attempt changes before it knows its outcome.
struct LoginRoad::BeforeAttempt {
    std::shared_ptr<AppInstance> instance;
    std::optional<EntityType> kind;
    QList<std::shared_ptr<AppInstance>> activeSessions;
    // Absent when the kind had no session before; restoring then erases the kind's entry instead
    // of writing one.
    std::optional<ActiveSession> kindSession;
};

LoginRoad::LoginRoad(std::shared_ptr<LoginFormFields> form, std::shared_ptr<LoginEffects> effects,
                     QPointer<TextController> userName, QPointer<TextController> password)
    : m_form(std::move(form)), m_effects(std::move(effects)), m_userName(std::move(userName)),
      m_password(std::move(password))
{
}

// The QPointer turns null when the controller is destroyed with its screen; the text then reads as
// empty.
QString LoginRoad::userNameText() const { return m_userName ? m_userName->text() : QString(); }

QString LoginRoad::passwordText() const { return m_password ? m_password->text() : QString(); }

bool LoginRoad::userNamePasswordNotRequired(const AppInstance &instance)
{
    if (instance.id == 0)
        return true;
    if (instance.loginKey && !instance.loginKey->isEmpty())
        return true;
    return isOAuth(instance);
}

std::optional<QString> LoginRoad::plainHttpWarning(const AppInstance &instance)
{
    // A user name and password sent in the clear can be read on the way; only this machine is safe.
    const QUrl url(instance.loginUrl.value_or(QString()).trimmed());
    if (url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0 || foundation::isLoopbackHost(url.host()))
        return std::nullopt;
    return QStringLiteral("The login of instance %1 sends the user name and password over plain http to %2")
        .arg(instance.instanceCode.value_or(QString()), url.host());
}

QCoro::Task<void> LoginRoad::press()
{
    // The press may outlive the screen that started it (the dashboard replaces it).
    const std::shared_ptr<LoginRoad> self = shared_from_this();
    if (m_form)
        (void)m_form->validate(); // shows the messages; the checks below decide
    const std::shared_ptr<AppInstance> instance = m_instance;
    if (!instance)
        co_return;
    // A start that deferred the secrets key may not have opened this instance's secrets yet.
    if (instance->secretsLocked) {
        QList<std::shared_ptr<AppInstance>> locked{instance}; // named: g++ 12 mishandles a braced temporary here
        // Awaited before the credential check and the login, so both work with the instance as it
        // is after the opening attempt.
        co_await LocalAppInstanceSource::openLockedSecrets(std::move(locked));
    }
    if (instance->id == 0) {
        // The sample instance has no server; its two settings are empty unless someone sets them.
        if (m_userName)
            m_userName->setText(settingText(kSampleUserNameSetting));
        if (m_password)
            m_password->setText(settingText(kSamplePasswordSetting));
    }
    // Both texts are needed: a user name without a password is stopped here, before any session
    // state changes.
    if (!userNamePasswordNotRequired(*instance)
        && (!StringExtension::isNotNull(passwordText()) || !StringExtension::isNotNull(userNameText()))) {
        m_effects->showModalSheet(kEnterCredentials, false);
        co_return;
    }
    try {
        m_effects->showModalSheet(kProcessing, true);
        const LoginAction action = co_await completeLoginAction();
        postCompleteAction(action);
        // Refused logins get here too, because they come back as a LoginAction and not as an
        // exception.
        m_effects->createJsBase();
    } catch (const std::exception &e) {
        // Does nothing when postCompleteAction has already restored the state or accepted the
        // login, since both empty m_before.
        restoreBeforeAttempt();
        m_effects->closeTopRoute();
        m_effects->showSheet(kUnableToLoginError + QString::fromUtf8(e.what()));
    }
    m_before.reset();
}

QCoro::Task<LoginAction> LoginRoad::completeLoginAction()
{
    const std::shared_ptr<AppInstance> instance = m_instance;
    // The early exits below answer invalidLogin, which leads to restoreBeforeAttempt. A snapshot
    // left from an earlier attempt would then overwrite newer sessions.
    m_before.reset();
    if (!instance)
        co_return LoginAction::invalidLogin;
    // The null instance tells completeJWTLogin to skip the server request.
    if (instance->id == 0)
        co_return co_await completeJWTLogin(nullptr);

    SessionState &session = SessionState::instance();
    // Decided before the checks of the id, the loaded list and the existing session, so those do
    // not apply to OAuth instances. No snapshot is taken on this branch.
    if (isOAuth(*instance)) {
        // The kind's former credentials go: the OAuth login carries its own.
        session.activeSessionsMap[instance->type] = ActiveSession{.instance = instance};
        if (instance->type)
            ConnectorSessions::loggedIn(*instance->type);
        co_return LoginAction::navigateToAuthLogin;
    }
    if (!instance->id)
        co_return LoginAction::invalidLogin;
    if (!session.loadedAppInstanceList || session.loadedAppInstanceList->isEmpty())
        co_return LoginAction::invalidLogin;
    // Sessions are looked up by instance code, the same key postCompleteAction stores them under,
    // so two instances with one code count as the same session.
    if (session.userSessionMap.contains(instance->instanceCode.value_or(QString())))
        co_return LoginAction::loginSessionExists;

    // The default is written into the shared instance, and it brings the single-session rule below
    // into force.
    if (!instance->type)
        instance->type = EntityType::oracleCloud;
    const EntityType kind = *instance->type;

    // The snapshot has to come before the removals below. Say activeSessions is [A, B], A is of
    // kind oracleCloud and B of another kind, and the user signs in to C, also oracleCloud: the
    // list becomes [B], then [B, C], and a failure brings back [A, B].
    auto before = std::make_shared<BeforeAttempt>();
    before->instance = instance;
    before->kind = kind;
    before->activeSessions = session.activeSessions;
    if (const auto found = session.activeSessionsMap.find(kind); found != session.activeSessionsMap.end())
        before->kindSession = found->second;
    m_before = before;

    if (isSingleSessionKind(kind)) {
        session.activeSessionsMap.erase(kind);
        session.activeSessions.removeIf([kind](const std::shared_ptr<AppInstance> &active) {
            return active && active->type == kind;
        });
    }
    // The map has one entry per kind, so this replaces the former one for other kinds too; their
    // earlier instances stay in activeSessions, though.
    session.activeSessionsMap[kind] = ActiveSession{userNameText(), passwordText(), instance};
    // The kind's login header map now holds this user's credentials, never the former user's.
    ConnectorSessions::loggedIn(kind);
    session.activeSessions.append(instance);
    co_return co_await completeOtherInstanceLogin(instance);
}

// Only JWT instances ask a server here; the other authorisation types go straight to the
// dashboard. The instance is taken by value so that the coroutine keeps it alive while suspended.
QCoro::Task<LoginAction> LoginRoad::completeOtherInstanceLogin(std::shared_ptr<AppInstance> instance)
{
    CacheState::clearAllCaches();
    if (instance && instance->authorizationType == AuthorizationType::JWT)
        co_return co_await completeJWTLogin(instance);
    co_return LoginAction::navigateToDashboard;
}

QCoro::Task<LoginAction> LoginRoad::completeJWTLogin(std::shared_ptr<AppInstance> appInstance)
{
    if (m_form && !m_form->validate())
        co_return LoginAction::invalidLogin;
    // Cleared for each attempt, or an earlier network failure would choose the message for this
    // one.
    m_connectionFailed = false;
    // Only the sample instance comes without one: it has no server to ask.
    bool success = true;
    if (appInstance)
        success = co_await loginUser(appInstance);
    if (success) {
        m_loginError.clear();
        co_return LoginAction::navigateToDashboard;
    }
    // Only an HttpError with status 0 counts as a connection failure. Every other false answer of
    // loginUser, such as a reply that is not a JSON object, gives kWrongCredentials.
    m_loginError = m_connectionFailed ? kConnectionError : kWrongCredentials;
    co_return LoginAction::loginError;
}

QCoro::Task<bool> LoginRoad::loginUser(std::shared_ptr<AppInstance> instance)
{
    const std::shared_ptr<LoginRoad> self = shared_from_this();
    // The credentials are read before the first suspension, while the form's controllers are still
    // likely to exist; the request then no longer depends on them.
    Value body = Value::object();
    body["username"] = toStd(userNameText());
    body["password"] = toStd(passwordText());
    if (const std::optional<QString> warning = plainHttpWarning(*instance))
        qCWarning(lcLogin).noquote() << *warning;

    RestResponse answer;
    try {
        std::shared_ptr<RestService> connector = RestService::init(instance);
        const std::optional<net::RequestAddress> login = net::RequestAddress::loginOf(*instance);
        // Thrown so that the handler below reports it like a failed request. It is no HttpError,
        // so m_connectionFailed stays false.
        if (!login)
            throw std::invalid_argument("the instance's login address is no plain http(s) address");
        answer = co_await connector->post(*login, std::move(body));
    } catch (const std::exception &e) {
        // No status at all: the server was not reached.
        if (const auto *http = dynamic_cast<const HttpError *>(&e); http && http->status() == 0)
            m_connectionFailed = true;
        m_effects->showSheet(kUnableToLoginRequest + QString::fromUtf8(e.what()));
        co_return false;
    }

    // The status is not judged: only a token in the answer counts.
    const std::optional<Value> decoded = value::parse(answer.body);
    if (!decoded || !decoded->is_object())
        co_return false;
    try {
        // An exception while the answer is taken over counts as a failed login; the log line names
        // the instance code and the error.
        co_return AfterLogin::updatesAfterLogin(*decoded, instance);
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "the login answer of instance" << instance->instanceCode.value_or(QString())
                           << "cannot be read:" << e.what();
        co_return false;
    }
}

void LoginRoad::postCompleteAction(LoginAction action)
{
    const std::shared_ptr<AppInstance> instance = m_instance;
    switch (action) {
    case LoginAction::navigateToAuthLogin:
        // The processing sheet stays under the login page.
        m_effects->openAuthLogin(instance);
        break;
    case LoginAction::loginSessionExists:
        m_effects->closeTopRoute();
        m_effects->showSheet(kSessionExists);
        break;
    case LoginAction::navigateToDashboard:
        // Dropped before the session is recorded: should a later step throw, the handler in press
        // finds no snapshot and the accepted login stays.
        m_before.reset();
        SessionState::instance().userSessionMap.insert(instance->instanceCode.value_or(QString()),
                                                       std::make_shared<UserSession>(UserSession{instance}));
        // A new login ends the instance's signed-out mark.
        SessionState::instance().signedOutInstanceIds.erase(instance->id);
        m_effects->openDashboard(instance);
        break;
    case LoginAction::invalidLogin:
    case LoginAction::loginError:
        // The state is put back before the message appears. After a refused JWT login the text
        // reads "Unable to login. Wrong Credentials".
        restoreBeforeAttempt();
        m_effects->closeTopRoute();
        m_effects->showSheet(kUnableToLogin + m_loginError);
        break;
    }
}

void LoginRoad::restoreBeforeAttempt()
{
    // Taking the snapshot out of m_before makes a second call harmless.
    const std::shared_ptr<BeforeAttempt> before = std::exchange(m_before, nullptr);
    if (!before || !before->kind)
        return;
    SessionState &session = SessionState::instance();
    session.activeSessions = before->activeSessions;
    if (before->kindSession)
        session.activeSessionsMap[*before->kind] = *before->kindSession;
    else
        session.activeSessionsMap.erase(*before->kind);
    // Called after the map entry is put back or erased, the same order as at login, so the
    // connector side follows the restored session.
    ConnectorSessions::loggedIn(*before->kind);
    // The attempt's token goes too, should it have been stored before the attempt failed.
    if (before->instance) {
        session.jwsToken.erase(before->instance->id);
        before->instance->accessToken.reset();
    }
}
