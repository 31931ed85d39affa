/*
 * Connects the sign-in button to the login road, which does the actual work. A click starts the
 * road's press and does not wait for it; the road then acts on the screen through the effects
 * object defined here. That object holds the button only weakly, so the button owns the road, the
 * road owns the effects, and no ownership cycle arises.
 */
#include "ui/login/login_button.h"

#include "core/foundation/task.h"
#include "core/foundation/text_controller.h"
#include "core/login/dashboard_opening.h"
#include "core/login/login_road.h"
#include "core/rules/js_device_config.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/shell_services.h"
#include "ui/shell/navigator.h"

#include <QPointer>

namespace {

// The road's effects on the screen around the button. Once the button is gone (the dashboard
// replaced the form), the window's own fallbacks take sheets and navigation.
class ButtonLoginEffects : public LoginEffects {
public:
    explicit ButtonLoginEffects(QWidget *button) : m_button(button) {}

    void showModalSheet(const QString &text, bool showLoading) override
    {
        GlobalStates::showCustomModalBottomSheet(m_button, text, QColor::fromRgba(0xFF607D8B), showLoading);
    }
    void closeTopRoute() override
    {
        // With the button gone, or outside a navigator, nothing is popped.
        if (Navigator *navigator = m_button ? Navigator::of(m_button) : nullptr)
            navigator->pop();
    }
    void showSheet(const QString &text) override { GlobalStates::showBottomSheet(m_button, text); }
    void openAuthLogin(const std::shared_ptr<AppInstance> &instance) override
    {
        // Pushed, not replaced, so the login form stays underneath. The instance travels in the
        // request to the page's factory.
        if (ShellNavigation *navigation = ShellServices::navigation())
            navigation->push(m_button, PageRequest{.page = LoginButton::authLoginPage, .instance = instance});
    }
    void openDashboard(const std::shared_ptr<AppInstance> &instance) override
    {
        login::navigateToDashboard(instance, m_button);
    }
    // The leading :: selects the global function; without it the method would call itself
    // endlessly.
    void createJsBase() override { (void)::createJsBase(); }

private:
    QPointer<QWidget> m_button;
};

} // namespace

// The base class is built before m_road, so this is already a widget when the effects take their
// weak pointer to it. The text controllers are guarded as well, because the road can outlast the
// form they belong to.
LoginButton::LoginButton(std::shared_ptr<LoginFormFields> form, TextController *userName, TextController *password,
                         QWidget *parent)
    : FilledButton(QStringLiteral("Sign in"), SettingsState::schemeColor(ColorSchemes::headerBg, QColor(0x0D, 0x3B, 0x53)),
                   SettingsState::schemeColor(ColorSchemes::headerText, Qt::white), QMargins(24, 8, 24, 8), parent),
      m_road(std::make_shared<LoginRoad>(std::move(form), std::make_shared<ButtonLoginEffects>(this),
                                         QPointer<TextController>(userName), QPointer<TextController>(password)))
{
    setObjectName(QStringLiteral("loginBtn"));
    setMinimumWidth(160);
    setMinimumHeight(40);
    connect(this, &QPushButton::clicked, this, [road = m_road] { task::detach(road->press()); });
}

// Changes the instance on the existing road, so pointers handed out by road() stay valid and see
// the new choice.
void LoginButton::setInstance(std::shared_ptr<AppInstance> instance)
{
    m_road->setInstance(std::move(instance));
}
