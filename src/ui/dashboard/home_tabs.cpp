#include "ui/dashboard/home_tabs.h"

#include "core/dashboard/dashboard_icons.h"
#include "core/dashboard/module_groups.h"
#include "core/shell/device_details.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QTabBar>

HomeTabs::HomeTabs(double screenWidth, QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("homeTabs"));
    setDocumentMode(true);
    const bool scroll = ModuleGroups::tabBarScrolls(screenWidth);
    tabBar()->setUsesScrollButtons(scroll);
    tabBar()->setExpanding(false);
    tabBar()->setElideMode(Qt::ElideNone);
    tabBar()->setDrawBase(false);
    const QString bg = KitStyle::rgba(KitStyle::headerBg());
    const QString fg = KitStyle::rgba(KitStyle::headerText());
    const int height = qRound(4 * DeviceDetails::defaultFontSize());
    // The sheet is the tab bar's own (a document-mode tab widget draws no pane frame): on the tab
    // widget it reached every widget of every page, and each page was styled again, whole, as it
    // was added (a third of opening the "Local" module).
    tabBar()->setStyleSheet(QStringLiteral("QTabBar { background: %1; }"
                                           " QTabBar::tab { background: %1; color: %2; min-height: %3px; padding: 0 14px;"
                                           " border: none; border-bottom: 4px solid transparent; }"
                                           " QTabBar::tab:selected { color: orange; border-bottom: 4px solid orange; }")
                                .arg(bg, fg)
                                .arg(height));
    // The row scrolls by the width it is given (see resizeEvent), so it asks no width of its page:
    // a dashboard built on a wide window and kept below the top page must not hold the window
    // wide once it narrows to a phone's width.
    setMinimumWidth(kNarrowest);
}

void HomeTabs::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    tabBar()->setUsesScrollButtons(ModuleGroups::tabBarScrolls(width()) || tabBar()->sizeHint().width() > width());
}

void HomeTabs::addHomeTab(QWidget *page, const QString &icon, const QString &caption)
{
    const int size = qRound(1.4 * DeviceDetails::defaultFontSize());
    addTab(page, MaterialIcon::icon(DashboardIcons::drawable(icon), size, KitStyle::headerText()), caption);
    tabBar()->setIconSize(QSize(size, size));
}

bool HomeTabs::scrolls() const
{
    return tabBar()->usesScrollButtons();
}
