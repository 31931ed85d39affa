#include "ui/shell/stand_in_pages.h"

#include "core/foundation/value.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/screen_state.h"
#include "core/shell/shell_services.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/shell/navigation_screens.h"
#include "ui/navigation/window_dock.h"
#include "ui/shell/navigator.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

AppBar *schemeBar(const QString &title)
{
    return new AppBar(title, SettingsState::schemeColor(ColorSchemes::headerBg),
                      SettingsState::schemeColor(ColorSchemes::headerText, Qt::white));
}

QWidget *standIn(const QString &name, const QString &title, const QString &icon, const QString &message,
                 bool homeFrame = false)
{
    auto *card = new FullPageCard({.message = message,
                                   .icon = icon,
                                   // The icon colour reads well on both the light and the dark theme.
                                   .color = SettingsState::schemeColor(ColorSchemes::icon),
                                   .withoutBackground = true});
    if (homeFrame) {
        // The home screens' frame: the side drawer from the title bar, the window dock below.
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(card, 1);
        column->addWidget(new WindowListBarDown({.dockFlag = true}));
        AppBar *bar = schemeBar(title);
        bar->addAction(drawerButton());
        auto *page = new Page(bar, body);
        page->setObjectName(name);
        return page;
    }
    auto *page = new Page(title.isEmpty() ? nullptr : schemeBar(title), card);
    page->setObjectName(name);
    return page;
}

void addStandIn(const QString &name, const QString &title, const QString &icon, const QString &message,
                bool homeFrame = false)
{
    if (PageRegistry::contains(name))
        return;
    PageRegistry::add(name, [=](const PageRequest &request) {
        return standIn(name, request.title.value_or(title), icon, message, homeFrame);
    });
}

QWidget *sessionLogPage(const PageRequest &)
{
    const Value &log = ScreenState::instance().sessionLog;
    QWidget *body = nullptr;
    if (log.empty()) {
        auto *label = new QLabel(QStringLiteral("No session log found"));
        label->setObjectName(QStringLiteral("noSessionLog"));
        label->setAlignment(Qt::AlignCenter);
        body = label;
    } else {
        auto *list = new QListWidget;
        list->setObjectName(QStringLiteral("sessionLogList"));
        list->setWordWrap(true);
        for (auto it = log.items().begin(); it != log.items().end(); ++it) {
            // Newest first.
            list->insertItem(0, fromStd(it.key()) + QLatin1Char('\n') + value::toQString(it.value()));
        }
        body = list;
    }
    auto *page = new Page(schemeBar(QStringLiteral("Session Log")), body);
    page->setObjectName(PageNames::sessionLog);
    return page;
}

QWidget *applicationTabs(const PageRequest &)
{
    auto *tabs = new QTabWidget;
    tabs->setObjectName(PageNames::applicationTab);
    tabs->setDocumentMode(true);
    for (const auto &[name, page] : ScreenState::instance().mainTabs) {
        if (auto *w = qobject_cast<QWidget *>(page.data()))
            tabs->addTab(w, name);
    }
    tabs->tabBar()->setVisible(tabs->count() > 1);
    return tabs;
}

// "AppActionsScreen" -> "App Actions": the title of a screen known only by its page name.
QString titleOfPageName(const QString &page)
{
    QString name = page;
    if (name.endsWith(QLatin1String("Screen")) && name.size() > 6)
        name.chop(6);
    QString title;
    for (int i = 0; i < name.size(); ++i) {
        if (i > 0 && name[i].isUpper() && !name[i - 1].isUpper())
            title += QLatin1Char(' ');
        title += name[i];
    }
    return title;
}

} // namespace

void registerStandInPages()
{
    // A screen that is not built yet says so, instead of the error page of a missing screen.
    PageRegistry::setUnbuilt([](const PageRequest &request) {
        const QString title = request.title.value_or(titleOfPageName(request.page));
        return standIn(QStringLiteral("notBuiltYet"), title, QStringLiteral("construction"),
                       QStringLiteral("%1 is not available yet.").arg(title));
    });
    if (!PageRegistry::contains(PageNames::sessionLog))
        PageRegistry::add(PageNames::sessionLog, sessionLogPage);
    if (!PageRegistry::contains(PageNames::applicationTab))
        PageRegistry::add(PageNames::applicationTab, applicationTabs);

    addStandIn(PageNames::homePage, QString(), QStringLiteral("home"),
               QStringLiteral("Your instances and sessions will appear here."));
    addStandIn(PageNames::entitySearch, QStringLiteral("Search"), QStringLiteral("search"),
               QStringLiteral("Searching is not available yet."));
    addStandIn(PageNames::openInBrowser, QStringLiteral("Browser"), QStringLiteral("open_in_browser"),
               QStringLiteral("Pages open in your browser."));
    addStandIn(PageNames::mainDashboard, QStringLiteral("Dashboard"), QStringLiteral("dashboard"),
               QStringLiteral("Dashboards are not available yet."), true);
    addStandIn(PageNames::userDashboard, QStringLiteral("Dashboard"), QStringLiteral("dashboard"),
               QStringLiteral("Dashboards are not available yet."), true);
    addStandIn(PageNames::defaultDashboardOracle, QStringLiteral("Oracle"), QStringLiteral("dashboard"),
               QStringLiteral("Dashboards are not available yet."), true);
    addStandIn(PageNames::defaultDashboardSap, QStringLiteral("SAP"), QStringLiteral("dashboard"),
               QStringLiteral("Dashboards are not available yet."), true);
    addStandIn(PageNames::defaultDashboardEbs, QStringLiteral("Oracle EBS"), QStringLiteral("dashboard"),
               QStringLiteral("Dashboards are not available yet."), true);
    addStandIn(PageNames::defaultDashboardErp, QStringLiteral("ERP"), QStringLiteral("dashboard"),
               QStringLiteral("Dashboards are not available yet."), true);
    // The lists and admin screens of the side drawer.
    addStandIn(PageNames::dashboardList, QStringLiteral("All Dashboards"), QStringLiteral("dashboard_customize"),
               QStringLiteral("The list of dashboards is not available yet."));
    addStandIn(PageNames::userFavourites, QStringLiteral("Favourites"), QStringLiteral("favorite"),
               QStringLiteral("Favourites are not available yet."));
    addStandIn(PageNames::chartList, QStringLiteral("My Charts"), QStringLiteral("bubble_chart"),
               QStringLiteral("Charts are not available yet."));
    addStandIn(PageNames::reportList, QStringLiteral("Reports"), QStringLiteral("scatter_plot"),
               QStringLiteral("Reports are not available yet."));
    addStandIn(PageNames::tabList, QStringLiteral("Tabs"), QStringLiteral("tab"),
               QStringLiteral("Tabs are not available yet."));
    addStandIn(PageNames::savedQueryList, QStringLiteral("Saved Queries"), QStringLiteral("saved_search"),
               QStringLiteral("Saved queries are not available yet."));
    addStandIn(PageNames::appDefaultList, QStringLiteral("App Defaults"), QStringLiteral("featured_play_list"),
               QStringLiteral("Application defaults are not available yet."));
    addStandIn(PageNames::customizationList, QStringLiteral("Configuration"), QStringLiteral("build"),
               QStringLiteral("Configuration is not available yet."));
}
