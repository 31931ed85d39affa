/*
 * Shows the browser sign-in of one instance as three stacked views: a spinner, a panel with the
 * login button, and a closing text. The sign-in object holds the state; its stateChanged signal
 * leads to render, which picks the view, enables or disables the button and fills the error text.
 * A press goes through onPress, which starts the sign-in without waiting for it, so the outcome
 * comes back through render as well. The constructor builds the widgets and connects the signal
 * before it starts the server, because render uses the widgets without null checks.
 */
#include "ui/login/auth_login.h"

#include "core/foundation/task.h"
#include "core/metadata/app_instance.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/shell_services.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/zan_dialog.h"
#include "ui/login/login_button.h"
#include "ui/shell/navigator.h"
#include "ui/shell/notices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QColor authHeaderColor()
{
    return SettingsState::schemeColor(ColorSchemes::headerBg, QColor(0x0D, 0x3B, 0x53));
}

// The content in the middle of the page, at most its maximum width wide; word-wrapped texts in it
// get the height their width needs (no alignment flag, which would pin them to their hint).
QWidget *centredColumn(QWidget *content)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 24, 24, 24);
    // The stretches of 1 above and 2 below share the spare height: 300 spare pixels put 100 above
    // the content and 200 below it.
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // With a stretch of 100 against 1 on each side, the content takes nearly the whole row until
    // it reaches its maximum width; the rest then goes to both sides equally.
    row->addWidget(content, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(2);
    return holder;
}

} // namespace

// m_instance is declared before m_login and so is set first. The sign-in is built from the member
// because the parameter has already been moved from.
AuthLogin::AuthLogin(std::shared_ptr<AppInstance> instance, const Prepare &prepare, QWidget *parent)
    : QWidget(parent), m_instance(std::move(instance)), m_login(new DesktopOauthLogin(m_instance, this))
{
    setObjectName(QStringLiteral("authLoginBody"));
    m_stack = new QStackedLayout(this);

    // A spinner of its own: the kit's full-page progress card is sized for the device, not the page.
    auto *spinner = new CircularProgress(authHeaderColor(), 5);
    spinner->setFixedSize(56, 56);
    m_progress = centredColumn(spinner);
    m_stack->addWidget(m_progress);

    const QColor header = authHeaderColor();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("authLoginPanel"));
    panel->setMaximumWidth(560);
    auto *rows = new QVBoxLayout(panel);
    rows->setSpacing(20);
    auto *lock = new QLabel;
    lock->setPixmap(MaterialIcon::pixmap(QStringLiteral("lock"), 56, header));
    lock->setAlignment(Qt::AlignCenter);
    rows->addWidget(lock);
    auto *text = new QLabel(kPanelText);
    text->setObjectName(QStringLiteral("authLoginText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size: 15px; color: #333;"));
    rows->addWidget(text);
    // A null instance or an unset name leaves the button reading "Login to " with nothing after
    // it.
    const QString name = m_instance ? m_instance->instanceName.value_or(QString()) : QString();
    m_button = new QPushButton(QStringLiteral("Login to ") + name);
    m_button->setObjectName(QStringLiteral("authLoginButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(42);
    // The pressed colour is the header colour with its brightness divided by 1.3: the fallback
    // header, at 83 of 255, drops to about 64.
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px;"
                                           " padding: 8px 28px; font-weight: 600; }"
                                           " QPushButton:pressed { background: %3; }"
                                           " QPushButton:disabled { background: #9aa7ae; }")
                                .arg(header.name(),
                                     SettingsState::schemeColor(ColorSchemes::headerText, Qt::white).name(),
                                     header.darker(130).name()));
    rows->addWidget(m_button, 0, Qt::AlignHCenter);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("authLoginError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setStyleSheet(QStringLiteral("color: #b3261e; background: #fdecea; border-radius: 4px; padding: 10px;"));
    m_error->hide();
    rows->addWidget(m_error);
    m_panel = centredColumn(panel);
    m_stack->addWidget(m_panel);

    auto *signedIn = new QLabel(kSignedInText);
    signedIn->setObjectName(QStringLiteral("authLoginSignedIn"));
    signedIn->setAlignment(Qt::AlignCenter);
    signedIn->setStyleSheet(QStringLiteral("font-size: 18px;"));
    m_signedIn = signedIn;
    m_stack->addWidget(m_signedIn);

    connect(m_button, &QPushButton::clicked, this, &AuthLogin::onPress);
    connect(m_login, &DesktopOauthLogin::stateChanged, this, &AuthLogin::render);
    // Has to come before startServer, so that a changed port or browser already applies when the
    // server starts.
    if (prepare)
        prepare(*m_login);
    // Draws the state held now, so the page shows a fitting view without waiting for a first
    // stateChanged.
    render(m_login->state());
    task::detach(m_login->startServer());
}

AuthLogin::~AuthLogin()
{
    // The signal is cut first, so that a state change during teardown cannot call render on a
    // half-destroyed page. The sheet is created on the surrounding Page, not on this widget, so it
    // is closed here explicitly.
    disconnect(m_login, nullptr, this, nullptr);
    closeSheet();
}

void AuthLogin::render(const DesktopOauthLogin::State &state)
{
    using Status = DesktopOauthLogin::Status;
    switch (state.status) {
    case Status::Starting:
        m_stack->setCurrentWidget(m_progress);
        break;
    case Status::SignedIn:
        closeSheet();
        m_stack->setCurrentWidget(m_signedIn);
        // Comes last because replacing the pages can remove this one; no member is used after it.
        // Without a navigation service the page stays on the signed-in text.
        if (ShellNavigation *navigation = ShellServices::navigation())
            navigation->replaceAll(this, PageRequest{.page = PageNames::defaultDashboardErp, .instance = m_instance});
        break;
    case Status::Ready:
    case Status::PortUnavailable:
    case Status::SigningIn:
    case Status::Failed:
        // SigningIn is the one panel state that keeps the sheet open, as its progress is what the
        // sheet shows.
        if (state.status != Status::SigningIn)
            closeSheet();
        m_button->setEnabled(state.status != Status::SigningIn);
        m_error->setText(state.message);
        // The message is set in all four panel states but shown only for a failure that has a
        // text, so a new attempt hides the previous reason.
        m_error->setVisible(state.status == Status::Failed && !state.message.isEmpty());
        m_stack->setCurrentWidget(m_panel);
        break;
    }
}

void AuthLogin::onPress()
{
    // Without its port the server cannot take the browser's answer, so the press explains the
    // problem and starts no sign-in.
    if (m_login->state().status == DesktopOauthLogin::Status::PortUnavailable) {
        task::detach(ZanDialog::showDialogMessage(this, m_login->invalidPortMessage(), DesktopOauthLogin::kInvalidPortTitle));
        return;
    }
    // The pointer clears itself when the sheet is deleted, so a sheet that still exists is reused
    // and not stacked. Outside a Page there is no sheet, but the sign-in still runs.
    if (!m_sheet) {
        if (Page *page = Page::of(this)) {
            m_sheet = new BottomSheet(page, SheetRequest{.text = DesktopOauthLogin::kInProgress,
                                                         .color = QColor::fromRgba(0xFF607D8B),
                                                         .hideCloseButton = false,
                                                         .showLoading = true,
                                                         .modal = false});
        }
    }
    task::detach(m_login->signIn());
}

void AuthLogin::closeSheet()
{
    if (m_sheet)
        m_sheet->close();
}

PageRegistry::Factory registerAuthLoginPage(AuthLogin::Prepare prepare)
{
    // The factory keeps its own copy of prepare, since it runs long after this call, once for each
    // page opened.
    return PageRegistry::add(LoginButton::authLoginPage, [prepare](const PageRequest &request) -> QWidget * {
        auto *page = new Page(new AppBar(QStringLiteral("Login"), authHeaderColor(),
                                         SettingsState::schemeColor(ColorSchemes::headerText, Qt::white)),
                              new AuthLogin(request.instance, prepare));
        page->setObjectName(LoginButton::authLoginPage);
        return page;
    });
}
