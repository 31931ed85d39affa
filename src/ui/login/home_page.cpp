/*
 * Builds the start screen and swaps its body between two tabs. With loaded instances, the bar, the
 * body holder and the tab buttons are made first, and selectTab then fills the holder; without
 * them the application list takes the whole page and the tab members stay null. selectTab discards
 * the old body and builds a new one, so nothing typed or listed there survives a switch. The
 * constructor also decides when the list-of-values programs load, depending on whether a login
 * form was built.
 */
#include "ui/login/home_page.h"

#include "core/lov/local_schedule_program.h"
#include "core/session/color_schemes.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/shell_services.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/material_icon.h"
#include "ui/login/active_session_list.h"
#include "ui/login/auth_login.h"
#include "ui/login/login_button.h"
#include "ui/login/login_form.h"
#include "ui/shell/navigation_screens.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool hasLoadedInstances()
{
    // A list that was never set counts the same as an empty one.
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    return loaded && !loaded->isEmpty();
}

} // namespace

HomePage::HomePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(PageNames::homePage);
    buildHomeScreen();
    // The list-of-values index (and the icon-name list it builds) is not needed for the first
    // screen: it starts once the login card is on screen, or at once without one.
    auto *form = qobject_cast<LoginForm *>(m_body);
    // m_body is null when the application list is shown, and the cast then gives null too. The
    // zero timer still lets the constructor finish before the programs load.
    if (!form) {
        QTimer::singleShot(0, this, [] { LocalScheduleProgram::instance().initPrograms(); });
        return;
    }
    // A card paints many times, so the connection ends after the first signal. The timer moves the
    // loading out of the signal's handler, and its context is the application, so a page closed in
    // between does not cancel it.
    connect(form, &LoginForm::cardPainted, this, [] {
        QTimer::singleShot(0, qApp, [] { LocalScheduleProgram::instance().initPrograms(); });
    }, Qt::SingleShotConnection);
}

void HomePage::buildHomeScreen()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Returning here leaves m_bodyHolder null, which is what makes selectTab do nothing on this
    // screen.
    if (!hasLoadedInstances()) {
        layout->addWidget(PageRegistry::create({.page = PageNames::applicationList}));
        return;
    }
    const QColor headerBg = SettingsState::schemeColor(ColorSchemes::headerBg, QColor(0x0D, 0x3B, 0x53));
    const QColor headerText = SettingsState::schemeColor(ColorSchemes::headerText, Qt::white);
    auto *bar = new AppBar(QStringLiteral("Instance Login"), headerBg, headerText);
    // Four times the default font size, cut to whole pixels: a size of 14 gives 56.
    bar->setMinimumHeight(static_cast<int>(DeviceDetails::defaultFontSize() * 4));
    bar->addAction(drawerButton());

    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("homeBody"));
    m_bodyHolder = new QVBoxLayout(holder);
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(holder, 1);
    // Must be built before selectTab(0) below, because it fills m_tabs and selectTab uses both
    // buttons without a null check.
    column->addWidget(homePageButtonNavBar());
    layout->addWidget(new Page(bar, content));
    selectTab(0);
}

QWidget *HomePage::buildInitialBodyWidget()
{
    // Any index other than 1 gives the login form.
    if (m_selectedTab == 1)
        return new ActiveSessionList;
    return new LoginForm;
}

void HomePage::selectTab(int index)
{
    if (!m_bodyHolder)
        return;
    m_selectedTab = index;
    if (m_body) {
        m_bodyHolder->removeWidget(m_body);
        m_body->hide();
        // Deleted later and not at once, so a handler of the old body that is still running can
        // finish.
        m_body->deleteLater();
    }
    m_body = buildInitialBodyWidget();
    m_bodyHolder->addWidget(m_body);
    m_body->show(); // now, not on the layout's next pass: the old body is already hidden
    // Sets both buttons, not just the new one: a click on a checkable button toggles it, so
    // pressing the current tab again would otherwise leave it unchecked.
    for (int i = 0; i < 2; ++i)
        m_tabs[i]->setChecked(i == index);
}

QWidget *HomePage::homePageButtonNavBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("homeNavBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    const QColor headerBg = SettingsState::schemeColor(ColorSchemes::headerBg, QColor(0x0D, 0x3B, 0x53));
    bar->setStyleSheet(QStringLiteral("#homeNavBar { background: white; border-top: 1px solid #ddd; }"
                                      " QToolButton { border: none; padding: 4px 24px; color: #777; }"
                                      " QToolButton:checked { color: %1; font-weight: 600; }")
                           .arg(headerBg.name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    const struct {
        const char *name;
        const char *label;
        const char *icon;
    } items[] = {{"loginTab", "Login", "login"}, {"sessionsTab", "Sessions", "route"}};
    row->addStretch(1);
    // The position in items is both the tab index passed to selectTab and the slot in m_tabs. One
    // stretch before the loop and one after each button spread the two evenly.
    for (int i = 0; i < 2; ++i) {
        auto *button = new QToolButton;
        button->setObjectName(QString::fromLatin1(items[i].name));
        button->setText(QString::fromLatin1(items[i].label));
        // The icon has the header colour whether or not the tab is chosen; only the text colour
        // follows the checked state.
        button->setIcon(MaterialIcon::icon(QString::fromLatin1(items[i].icon), 24, headerBg));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        m_tabs[i] = button;
        row->addWidget(button);
        row->addStretch(1);
    }
    return bar;
}

void registerLoginScreens()
{
    PageRegistry::add(PageNames::homePage, [](const PageRequest &) -> QWidget * { return new HomePage; });
    registerAuthLoginPage();
}
