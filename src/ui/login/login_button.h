#pragma once

#include "ui/kit/filled_button.h"

#include <memory>

class AppInstance;
class LoginFormFields;
class LoginRoad;
class TextController;

// The "Sign in" button ("loginBtn") of the instance login form. A press runs the login road of
// the chosen instance; the road outlives the button when the dashboard replaces the form.
class LoginButton : public FilledButton {
    Q_OBJECT
public:
    LoginButton(std::shared_ptr<LoginFormFields> form, TextController *userName, TextController *password,
                QWidget *parent = nullptr);

    void setInstance(std::shared_ptr<AppInstance> instance);
    [[nodiscard]] const std::shared_ptr<LoginRoad> &road() const { return m_road; }

    // The page the OAuth 2 road opens over the form.
    static inline const QString authLoginPage = QStringLiteral("AuthLogin");

private:
    std::shared_ptr<LoginRoad> m_road;
};
