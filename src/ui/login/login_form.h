#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class DbStatus;
class InstanceListWidget;
class LoginButton;
class LoginCubit;
class LoginFormModel;
class QAction;
class QLabel;
class QLineEdit;
class QStackedLayout;

// The login card of the start screen: the instance drop-down, the user name and password (hidden
// for instances that need none), "Sign in" and the database status. It loads the instances
// through its LoginCubit and shows "Fetching all data" until they are there.
class LoginForm : public QWidget {
    Q_OBJECT
public:
    explicit LoginForm(QWidget *parent = nullptr);
    ~LoginForm() override;

    [[nodiscard]] LoginFormModel *model() const { return m_model; }
    [[nodiscard]] LoginCubit *cubit() const { return m_cubit; }
    // The checks of the visible fields, showing each message under its field.
    bool validate();

Q_SIGNALS:
    // The card with the loaded instances has been painted for the first time.
    void cardPainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState();
    void buildCard();
    void onInstanceChosen(std::optional<qint64> id);
    // Opens the stored secrets that the start left locked, after the first screen is up.
    void openLockedSecrets();
    void renderFields();
    void renderPasswordHidden();
    // The card as wide as its width, or as the form leaves room for on a narrower one.
    void fitCardTo(int width);

    LoginFormModel *m_model;
    LoginCubit *m_cubit;
    QStackedLayout *m_stack;
    static constexpr int kSpinnerDelayMs = 150;
    static constexpr int kCardWidth = 400 + 64; // the fields' 400 and the card's margins
    QWidget *m_waiting = nullptr;
    QWidget *m_progress = nullptr;
    QPointer<QWidget> m_card;
    QWidget *m_cardFrame = nullptr;
    InstanceListWidget *m_instances = nullptr;
    QWidget *m_userRow = nullptr;
    QWidget *m_passwordRow = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_userError = nullptr;
    QLabel *m_passwordError = nullptr;
    QLabel *m_secretsNotice = nullptr;
    QAction *m_reveal = nullptr;
    LoginButton *m_button = nullptr;
    DbStatus *m_dbStatus = nullptr;
    bool m_cardPainted = false;
};
