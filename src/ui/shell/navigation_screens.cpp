#include "ui/shell/navigation_screens.h"

#include "core/shell/screen_state.h"
#include "core/shell/shell_services.h"
#include "core/shell/url_opener.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/navigation/application_tab.h"
#include "ui/navigation/desktop_url_opener.h"
#include "ui/navigation/primary_drawer.h"
#include "ui/shell/navigator.h"

#include <QToolButton>

void registerNavigationScreens()
{
    PageRegistry::add(PageNames::applicationTab, [](const PageRequest &) {
        return new ApplicationTab(ScreenState::instance().mainTabs);
    });
    static DesktopUrlOpener browser;
    if (!UrlOpeners::opener())
        UrlOpeners::setOpener(&browser);
}

QWidget *drawerButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("openDrawer"));
    button->setToolTip(QStringLiteral("User Menu"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(MaterialIcon::icon(QStringLiteral("menu"), 24, KitStyle::headerText()));
    button->setIconSize(QSize(24, 24));
    QObject::connect(button, &QToolButton::clicked, button, [button] { PrimaryDrawer::open(button); });
    return button;
}
