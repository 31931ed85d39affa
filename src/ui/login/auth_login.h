#pragma once

#include "core/login/desktop_oauth_login.h"
#include "ui/shell/navigator.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppInstance;
class BottomSheet;
class QLabel;
class QPushButton;
class QStackedLayout;

// The OAuth 2 login page of an instance ("Login"): a panel whose button opens the provider's consent
// page in the system browser, while the loopback redirect server waits for the answer. On success
// the page says "You are logged in!" and the instance's dashboard replaces every page. A failed
// sign-in shows its reason under the button, and the button tries again.
class AuthLogin : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPanelText = QStringLiteral(
        "WebLogin is not available on this platform. Click on below button to login using a browser");
    static inline const QString kSignedInText = QStringLiteral("You are logged in!");

    // Adjusts the page's sign-in (port, browser, time limit) before its server starts.
    using Prepare = std::function<void(DesktopOauthLogin &)>;

    explicit AuthLogin(std::shared_ptr<AppInstance> instance, const Prepare &prepare = {}, QWidget *parent = nullptr);
    ~AuthLogin() override;

    [[nodiscard]] DesktopOauthLogin *login() const { return m_login; }

private:
    void render(const DesktopOauthLogin::State &state);
    void onPress();
    void closeSheet();

    std::shared_ptr<AppInstance> m_instance;
    DesktopOauthLogin *m_login;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_signedIn = nullptr;
    QPushButton *m_button = nullptr;
    QLabel *m_error = nullptr;
    QPointer<BottomSheet> m_sheet;
};

// Registers the page under LoginButton::authLoginPage, each page's sign-in adjusted by `prepare`
// when one is given; answers the factory it replaced.
PageRegistry::Factory registerAuthLoginPage(AuthLogin::Prepare prepare = {});
