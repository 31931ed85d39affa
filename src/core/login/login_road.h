#pragma once

#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class TextController;

Q_DECLARE_LOGGING_CATEGORY(lcLogin)

// What the login road asks of the login form: the checks of its visible fields.
class LoginFormFields {
public:
    virtual ~LoginFormFields() = default;
    // Runs the check of every visible field, which shows its message under the field; answers
    // whether all passed.
    virtual bool validate() = 0;
};

// What the login road shows and where it leads. The screen implements it; tests record it.
class LoginEffects {
public:
    virtual ~LoginEffects() = default;
    // A modal sheet over the form (a route of its own, closed by closeTopRoute).
    virtual void showModalSheet(const QString &text, bool showLoading) = 0;
    virtual void closeTopRoute() = 0;
    // A sheet at the foot of the page.
    virtual void showSheet(const QString &text) = 0;
    // The OAuth 2 login page of the instance, over the form.
    virtual void openAuthLogin(const std::shared_ptr<AppInstance> &instance) = 0;
    // The instance's dashboard in place of every page, with the preload of its kind's select
    // lists queued.
    virtual void openDashboard(const std::shared_ptr<AppInstance> &instance) = 0;
    // Makes the JavaScript runtime when there is none yet, so hooks find it after any login.
    virtual void createJsBase() = 0;
};

// The "Sign in" road of the instance login form: checks what was entered, picks the road by the
// instance's id and authorisation type, records the session, and turns the outcome into the next
// screen or a message.
//
// A failed attempt leaves nothing behind: the sessions, the kind's login credentials and the
// instance's token are as they were before it. Passwords are never logged or shown.
//
// Owned through a shared_ptr: a press keeps the road alive until it ends, even when the screen
// that started it is replaced by the dashboard. The form fields, the effects and the controllers
// may go with their screen at any time; the road then stops touching them.
class LoginRoad : public std::enable_shared_from_this<LoginRoad> {
public:
    static inline const QString kSampleUserNameSetting = QStringLiteral("SampleInstanceUserName");
    static inline const QString kSamplePasswordSetting = QStringLiteral("SampleInstancePassword");

    static inline const QString kEnterCredentials = QStringLiteral("Enter login credentials for the selected instance");
    static inline const QString kProcessing = QStringLiteral("Processing ...");
    static inline const QString kUnableToLogin = QStringLiteral("Unable to login. ");
    static inline const QString kUnableToLoginError = QStringLiteral("Unable to Login : ");
    static inline const QString kUnableToLoginRequest = QStringLiteral("Unable to login  : ");
    static inline const QString kSessionExists =
        QStringLiteral("An active session exists for the instance. Exit the session to re-login");
    static inline const QString kConnectionError = QStringLiteral("Connection Error : Make sure you are online");
    static inline const QString kWrongCredentials = QStringLiteral("Wrong Credentials");

    LoginRoad(std::shared_ptr<LoginFormFields> form, std::shared_ptr<LoginEffects> effects,
              QPointer<TextController> userName, QPointer<TextController> password);

    void setInstance(std::shared_ptr<AppInstance> instance) { m_instance = std::move(instance); }
    [[nodiscard]] const std::shared_ptr<AppInstance> &instance() const { return m_instance; }

    // One press of "Sign in".
    QCoro::Task<void> press();

    // Whether an instance signs in without a user name and password: the sample instance, an
    // instance with a login key, and the OAuth 2 instances.
    [[nodiscard]] static bool userNamePasswordNotRequired(const AppInstance &instance);
    // The warning logged before a login whose address sends the user name and password over plain
    // http to another machine; nothing for https or this machine. It never holds the credentials.
    [[nodiscard]] static std::optional<QString> plainHttpWarning(const AppInstance &instance);

    // The steps of a press, in the order it runs them.
    QCoro::Task<LoginAction> completeLoginAction();
    QCoro::Task<LoginAction> completeOtherInstanceLogin(std::shared_ptr<AppInstance> instance);
    QCoro::Task<LoginAction> completeJWTLogin(std::shared_ptr<AppInstance> appInstance);
    // Posts the JWT login of the instance and reads its answer; true when it carried a token.
    QCoro::Task<bool> loginUser(std::shared_ptr<AppInstance> instance);
    void postCompleteAction(LoginAction action);

private:
    [[nodiscard]] QString userNameText() const;
    [[nodiscard]] QString passwordText() const;
    void restoreBeforeAttempt();

    std::shared_ptr<LoginFormFields> m_form;
    std::shared_ptr<LoginEffects> m_effects;
    QPointer<TextController> m_userName;
    QPointer<TextController> m_password;
    std::shared_ptr<AppInstance> m_instance;
    QString m_loginError;
    bool m_connectionFailed = false;

    // What a JWT, basic or unauthenticated attempt changed, to be put back when it fails.
    struct BeforeAttempt;
    std::shared_ptr<BeforeAttempt> m_before;
};
