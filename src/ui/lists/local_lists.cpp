/*
 * Builds the pages that list local records and registers them by page name. Most builders hand a
 * LocalListScreen a loader that reads records through an integrator and turns each into a
 * ListEntry: a label, an icon and an action for the tap. The actions hold their own copies of ids,
 * names or shared objects, because the records read are gone once the loader returns. A tap then
 * pushes a page request, replaces the navigation history or opens a search screen. Builders that
 * can stand in a module read a ModuleFilter from the request, and install() must run before the
 * registry knows any of these pages.
 */
#include "ui/lists/local_lists.h"

#include "core/dashboard/dashboard_choice.h"
#include "core/dashboard/dashboard_icons.h"
#include "core/dashboard/favourites_defaults.h"
#include "core/dashboard/menu_tap.h"
#include "core/dashboard/saved_queries.h"
#include "core/dashboard/tab_pages.h"
#include "core/dashboard/user_dashboards.h"
#include "core/foundation/task.h"
#include "core/menus/constants.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/reports/chart_loading.h"
#include "core/reports/chart_pages.h"
#include "core/reports/report_service.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/search_navigation.h"
#include "core/shell/shell_services.h"
#include "ui/dashboard/module_lists.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/dashboard/dashboard_pages.h"
#include "ui/lists/local_list_screen.h"
#include "ui/lists/report_screen.h"
#include "ui/lists/session_log_screen.h"
#include "ui/shell/navigator.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace LocalLists {

namespace {

using Screen = LocalListScreen;

// Answers nullopt when the key is missing or holds something other than a string, so a number
// under "moduleName" counts as no module name. An empty string is returned as it is, not as
// nullopt.
std::optional<QString> textIn(const Value &data, const char *key)
{
    const Value *v = value::find(data, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return fromStd(v->get<std::string>());
}

// Without a navigation service the request is dropped and the tap does nothing.
void pushPage(QObject *context, PageRequest request)
{
    if (ShellNavigation *navigation = ShellServices::navigation())
        navigation->push(context, request);
}

// An icon the icon table knows, drawn by its base glyph; else the fallback (empty: no icon).
QString knownIcon(const std::optional<QString> &name, const QString &fallback)
{
    return DashboardIcons::drawable(DashboardIcons::iconOr(name, fallback));
}

// The search screen of a local table; told in a snack bar when the table has no search.
void openTableSearch(QObject *context, const QString &table, std::shared_ptr<MenuPath> menuPath = nullptr)
{
    if (!GlobalStates::navigateToSearchScreen(context, table, std::move(menuPath)))
        GlobalStates::customSnackBar(context, QStringLiteral("No search is defined for ") + table, KitStyle::blueGrey);
}

// The tab and chart tables are searched through their own menu paths, read first.
QCoro::Task<> searchWithMenuPath(QPointer<QObject> context, QString table, bool tabs)
{
    // The arguments are taken by value because the caller detaches this task and does not wait for
    // it. The page may close while the path is being read; the QPointer is then null and no search
    // opens.
    auto lookup = tabs ? metadata::getTabHeaderMenuPath() : metadata::getChatMenuPath();
    std::shared_ptr<MenuPath> menuPath = co_await std::move(lookup);
    if (context)
        openTableSearch(context, table, std::move(menuPath));
}

// The table name is copied into the action, which the screen keeps in its options and may run many
// times.
std::function<void(QObject *)> searchOf(const QString &table)
{
    return [table](QObject *context) { openTableSearch(context, table); };
}

// Wraps a plain read as the coroutine LocalListScreen expects. It awaits nothing, so the read runs
// in one go on the calling thread, after the screen has switched to its progress view. An
// exception from the read comes out where the task is awaited, in LocalListScreen::run(). The body
// reaches read through the lambda object, which must therefore outlive the task; run() holds its
// own copy of the loader while it waits.
template <typename F>
LocalListScreen::Loader loaderOf(F read)
{
    return [read]() -> QCoro::Task<std::optional<ListContent>> { co_return read(); };
}

} // namespace

// Takes the module limits from the page request. Missing names stay nullopt and are passed on like
// that to the integrators.
ModuleFilter ModuleFilter::of(const PageRequest &request)
{
    ModuleFilter filter;
    filter.moduleName = textIn(request.data, "moduleName");
    filter.applicationCode = textIn(request.data, "applicationCode");
    const Value *hide = value::find(request.data, "hideAppBar");
    // Only a boolean true hides the bar; a missing key, a number 1 or the text "true" leaves it
    // shown.
    filter.hideAppBar = hide && hide->is_boolean() && hide->get<bool>();
    return filter;
}

// The one builder here without a LocalListScreen: its buttons come from a constant table, so there
// is nothing to wait for, no reload on return and no message for an empty list. The bar and its
// search button are therefore put together by hand, under the same object name as on the other
// lists.
QWidget *customizationList(const PageRequest &)
{
    auto *bar = new AppBar(QStringLiteral("Configurations"), KitStyle::headerBg(), KitStyle::headerText());
    auto *search = new QToolButton;
    search->setObjectName(QStringLiteral("listSearch"));
    search->setToolTip(QStringLiteral("Search"));
    search->setAccessibleName(QStringLiteral("Search"));
    search->setIcon(MaterialIcon::icon(QStringLiteral("search"), 24, KitStyle::headerText()));
    search->setIconSize(QSize(24, 24));
    search->setAutoRaise(true);
    // The button is sender, context and starting point of the navigation at once, so the
    // connection ends with it and the captured pointer cannot outlive it.
    QObject::connect(search, &QToolButton::clicked, search,
                     [search] { pushPage(search, {.page = DashboardPages::quickSearch}); });
    bar->addAction(search);
    // A device width of 0 or less falls back to 1280, so the buttons are never laid out for an
    // empty width; a width of 1920 is used as it is.
    const double width = DeviceDetails::metrics().deviceWidth > 0 ? DeviceDetails::metrics().deviceWidth : 1280;
    auto *buttons = new DashboardNavigationList({.buttons = constants::customizationButtons(),
                                                 .entityType = EntityType::local,
                                                 .moduleGroupType = ModuleGroupType::CONFIG,
                                                 .hideChart = true},
                                                width);
    auto *scroll = new QScrollArea;
    // The buttons follow the width of the scroll area instead of keeping their own size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buttons);
    auto *page = new Page(bar, scroll);
    page->setObjectName(PageNames::customizationList);
    return page;
}

// Its read is itself asynchronous, so the loader is written as a coroutine here and does not go
// through loaderOf(). It always answers a list; noListMessage shows only when the read throws, and
// an empty list gets the longer noneMessage.
QWidget *appDefaultList(const PageRequest &)
{
    auto loader = []() -> QCoro::Task<std::optional<ListContent>> {
        auto reading = AppDefaultIntegrator::getAllNavigation();
        std::vector<AppDefaultIntegrator::AppDefaultRow> rows = co_await std::move(reading);
        ListContent content;
        for (AppDefaultIntegrator::AppDefaultRow &row : rows) {
            // The rows vector ends with the coroutine, so each action needs a row of its own.
            // Holding it by shared_ptr lets copies of the std::function share one row rather than
            // copy it again.
            auto kept = std::make_shared<AppDefaultIntegrator::AppDefaultRow>(row);
            content.entries.push_back({row.caption, knownIcon(row.icon, QStringLiteral("link")),
                                       [kept](QObject *context) { AppDefaultIntegrator::open(*kept, context); }});
        }
        // No default of a signed-in application: a note says so and where defaults are added,
        // rather than a page with nothing on it.
        content.noneMessage = QStringLiteral("No application defaults for the applications signed in. The search button "
                                             "opens the table of defaults, where one is added.");
        co_return content;
    };
    return new Screen({.name = PageNames::appDefaultList,
                       .title = QStringLiteral("Application Defaults"),
                       .noListMessage = QStringLiteral("No Default elements found"),
                       .search = searchOf(QStringLiteral("app_default"))},
                      loader);
}

QWidget *savedQueryList(const PageRequest &request)
{
    // Captured by value below: the loader runs after this builder has returned, and again on every
    // reload, when the request may no longer exist. Each reload thus reads with the limits the
    // page was opened with.
    const ModuleFilter filter = ModuleFilter::of(request);
    auto read = [filter]() -> std::optional<ListContent> {
        ListContent content;
        for (const SavedSearchResult &query :
             SavedSearchResultIntegrator::savedQueriesOf(filter.moduleName, filter.applicationCode)) {
            // A record without an id is listed with id 0 and one without a name gets an empty
            // label; neither is skipped. Both values are copied out because the action outlives
            // the loop's reference.
            const qint64 id = query.id.value_or(0);
            const QString name = query.savedResultName.value_or(QString());
            content.entries.push_back({name, knownIcon(query.icon, QStringLiteral("saved_search")), [id, name](QObject *context) {
                                           pushPage(context, {.page = DashboardPages::savedSearchResult,
                                                              .title = name,
                                                              .data = Value{{"savedSearchResultId", id}, {"isFullPage", true}}});
                                       }});
        }
        content.noneMessage = SavedSearchResultIntegrator::noResultsMessage(filter.moduleName);
        return content;
    };
    // The read always answers a list, so the note is kept for a read that throws; an empty list
    // shows the integrator's own message as a card.
    return new Screen({.name = PageNames::savedQueryList,
                       .title = QStringLiteral("Saved Queries"),
                       .hideAppBar = filter.hideAppBar,
                       .noListMessage = QStringLiteral("The saved queries could not be read."),
                       .noListForm = Screen::NoListForm::note,
                       .search = searchOf(QStringLiteral("saved_search_result"))},
                      loaderOf(read));
}

// Lists all tab headers without a module filter, so the request is not read and the title bar is
// always there.
QWidget *tabList(const PageRequest &)
{
    auto read = []() -> std::optional<ListContent> {
        ListContent content;
        for (const TabHeader &header : TabHeaderIntegrator::allTabHeaders()) {
            const qint64 id = header.id.value_or(0);
            const QString name = header.tabName.value_or(QString());
            content.entries.push_back({name, knownIcon(header.icon, QStringLiteral("tab")), [id, name](QObject *context) {
                                           // Only the id and the title travel with the request;
                                           // the header record itself is not passed on.
                                           pushPage(context, {.page = DashboardPages::tabScreen,
                                                              .title = name,
                                                              .data = Value{{"tabHeaderId", id}}});
                                       }});
        }
        content.noneMessage = QStringLiteral("No tabs found");
        return content;
    };
    return new Screen({.name = PageNames::tabList,
                       .title = QStringLiteral("Tab List"),
                       .loadingNote = QStringLiteral("Fetching All Tabs"),
                       .noListMessage = QStringLiteral("No tabs found"),
                       .search = [](QObject *context) {
                           // The tap returns at once and the search opens when the menu path has
                           // been read; true selects the path of the tab headers.
                           task::detach(searchWithMenuPath(context, QStringLiteral("tab_header"), true));
                       }},
                      loaderOf(read));
}

QWidget *reportList(const PageRequest &request)
{
    const ModuleFilter filter = ModuleFilter::of(request);
    auto read = [filter]() -> std::optional<ListContent> {
        // Made inside the read, so each reload asks a new integrator. The text for an empty list
        // comes from the same object and so fits the same module and application.
        const ReportHeaderIntegrator integrator(filter.moduleName, filter.applicationCode);
        ListContent content;
        for (const ReportHeader &report : integrator.reports()) {
            const qint64 id = report.id.value_or(0);
            const QString name = report.reportName.value_or(QString());
            // The integrator chooses the icon name and drawable() gives the glyph for it; no
            // fallback name is added here, unlike the lists that use knownIcon().
            content.entries.push_back({name, DashboardIcons::drawable(ReportHeaderIntegrator::iconOf(report)),
                                       [id, name](QObject *context) {
                                           // No header object: the report run reads the header by its id.
                                           pushPage(context, {.page = ChartPages::reportScreen,
                                                              .title = name,
                                                              .data = Value{{"reportHeaderId", id}, {"reportName", toStd(name)}}});
                                       }});
        }
        content.noneMessage = integrator.noReportsMessage();
        return content;
    };
    return new Screen({.name = PageNames::reportList,
                       .title = QStringLiteral("Reports List"),
                       .hideAppBar = filter.hideAppBar,
                       .loadingNote = QStringLiteral("Fetching All Reports"),
                       .noListMessage = QStringLiteral("No reports found"),
                       .search = searchOf(QStringLiteral("report_header"))},
                      loaderOf(read));
}

QWidget *chartList(const PageRequest &request)
{
    const ModuleFilter filter = ModuleFilter::of(request);
    // The loader keeps a share of the application instance, so it stays alive for later reloads
    // even when the request is gone.
    const std::shared_ptr<AppInstance> instance = request.instance;
    auto read = [filter, instance]() -> std::optional<ListContent> {
        const ChartHeaderIntegrator integrator(filter.moduleName, filter.applicationCode, instance);
        ListContent content;
        for (const ChartHeader &header : integrator.listedHeaders()) {
            // The chart page gets the whole header as a map, not an id as the report list sends.
            // The map is made at load time, so a tap opens the chart as it was when the list was
            // last read.
            const Value row = header.toMapFromEntity();
            const QString title = header.chartName.value_or(QString());
            content.entries.push_back({title, DashboardIcons::drawable(ChartHeaderIntegrator::iconOf(header)),
                                       [row, title](QObject *context) {
                                           pushPage(context, {.page = ChartPages::independentChart,
                                                              .title = title,
                                                              .data = Value{{"chartHeader", row}}});
                                       }});
        }
        content.noneMessage = integrator.noChartsMessage();
        return content;
    };
    return new Screen({.name = PageNames::chartList,
                       .title = QStringLiteral("Charts List"),
                       .hideAppBar = filter.hideAppBar,
                       .loadingNote = QStringLiteral("Fetching All Charts"),
                       .noListMessage = QStringLiteral("No contents found. May be your session is invalid. Login and try again"),
                       .search = [](QObject *context) {
                           // false selects the path from getChatMenuPath(), which is the one used
                           // for the chart_header table.
                           task::detach(searchWithMenuPath(context, QStringLiteral("chart_header"), false));
                       }},
                      loaderOf(read));
}

// Lists dashboards of two kinds: a tile with a user dashboard opens that one, and a tile without
// it opens the main dashboard chosen for its application instance.
QWidget *dashboardList(const PageRequest &)
{
    auto read = []() -> std::optional<ListContent> {
        const UserDashboardService::DashboardTiles found = UserDashboardService::getAllDashboardTiles();
        ListContent content;
        for (const UserDashboardService::DashboardTile &tile : found.tiles) {
            // Copied out of the tile because the tiles are local to this read, while the action
            // may run long after it.
            const auto instance = tile.instance;
            const auto dashboard = tile.userDashboard;
            content.entries.push_back({tile.label, tile.icon.isEmpty() ? QString() : DashboardIcons::drawable(tile.icon),
                                       [instance, dashboard](QObject *context) {
                                           // Looked up at the tap, not at the load, so the action
                                           // uses the navigation service present at that moment
                                           // and does nothing if there is none.
                                           ShellNavigation *navigation = ShellServices::navigation();
                                           if (!navigation)
                                               return;
                                           // Either dashboard replaces the whole history.
                                           if (dashboard) {
                                               navigation->replaceAll(context, {.page = PageNames::userDashboard,
                                                                                .instance = instance,
                                                                                .userDashboard = dashboard});
                                               return;
                                           }
                                           // The default main dashboard is read from the settings
                                           // at the tap, so a change made after the list was
                                           // loaded takes effect without a reload.
                                           const DashboardChoice::Choice choice =
                                               DashboardChoice::choose(instance, SettingsState::instance().defaultMainDashboard);
                                           navigation->replaceAll(context, choice.request());
                                       }});
        }
        // The note stands under the rows and so needs the rows page. With no tiles at all, the
        // noneMessage set next wins: LocalListScreen shows its card and the note is not seen.
        if (found.noUserDashboards)
            content.noteBelow = UserDashboardService::kNoMenusFound;
        content.noneMessage = QStringLiteral("No dashboards found");
        return content;
    };
    return new Screen({.name = PageNames::dashboardList,
                       .title = QStringLiteral("All Dashboards"),
                       .loadingNote = QStringLiteral("Fetching All Dashboards"),
                       .noListMessage = QStringLiteral("No dashboards found"),
                       .noListForm = Screen::NoListForm::note,
                       .search = searchOf(QStringLiteral("user_dashboard"))},
                      loaderOf(read));
}

QWidget *favouriteList(const PageRequest &request)
{
    const ModuleFilter filter = ModuleFilter::of(request);
    auto read = [filter]() -> std::optional<ListContent> {
        const auto favourites = UserFavouriteIntegrator::getAllListWidgets(filter.moduleName, filter.applicationCode);
        // The only read here that can answer nullopt itself. The screen then ends in State::noList
        // instead of loaded, although the user sees the same words as for an empty list.
        if (!favourites)
            return std::nullopt;
        ListContent content;
        for (const UserFavourite &favourite : *favourites) {
            // The label is the first text that is not empty: link name, then description, then "No
            // Label". An empty link name with the description "Stock" gives "Stock".
            QString label = favourite.linkName.value_or(QString());
            if (label.isEmpty())
                label = favourite.description.value_or(QString());
            if (label.isEmpty())
                label = QStringLiteral("No Label");
            // "data_usage" when the record names no icon; none when it names one nobody knows.
            QString icon = QStringLiteral("data_usage");
            if (favourite.icon && !favourite.icon->isEmpty())
                icon = DashboardIcons::isKnown(*favourite.icon) ? DashboardIcons::drawable(*favourite.icon) : QString();
            // A favourite without a path keeps its row and is opened with path id 0.
            const qint64 pathId = favourite.pathId.value_or(0);
            content.entries.push_back({label, icon, [pathId](QObject *context) {
                                           GlobalStates::navigateToSearchScreenFromPathId(context, pathId);
                                       }});
        }
        content.noneMessage = QStringLiteral("No favourites found.");
        return content;
    };
    // The starting form is decided once, from the device width when the page is built: at
    // kFavouritesGridWidth or above it is the grid, below it the list. After that only the toggle
    // changes it, and a reload keeps the form chosen.
    return new Screen({.name = PageNames::userFavourites,
                       .title = QStringLiteral("Favourites"),
                       .hideAppBar = filter.hideAppBar,
                       .noListMessage = QStringLiteral("No favourites found."),
                       .search = searchOf(QStringLiteral("user_favourite")),
                       .offerGrid = true,
                       .startInGrid = DeviceDetails::metrics().deviceWidth >= kFavouritesGridWidth},
                      loaderOf(read));
}

// Fills the page registry with the builders as plain function pointers, so registering builds no
// page and reads no data. The session log and report screens register themselves through their own
// install().
void install()
{
    PageRegistry::add(PageNames::customizationList, &customizationList);
    PageRegistry::add(PageNames::appDefaultList, &appDefaultList);
    PageRegistry::add(PageNames::savedQueryList, &savedQueryList);
    PageRegistry::add(PageNames::tabList, &tabList);
    PageRegistry::add(PageNames::reportList, &reportList);
    PageRegistry::add(PageNames::chartList, &chartList);
    PageRegistry::add(PageNames::dashboardList, &dashboardList);
    PageRegistry::add(PageNames::userFavourites, &favouriteList);
    SessionLogScreen::install();
    ReportScreen::install();
    // A report line of a configured tab page: the report without its title bar, its lists in a
    // grid without their bottom bar, as wide as its area and 800 high.
    TabScreen::setReportViewMaker([](const TabLineContent &content, double width) -> QWidget * {
        ReportScreen::Setup setup;
        // The header comes first because the id and name below are read from it. A row without an
        // id gives report id 0.
        setup.reportHeader = ReportHeader::fromMap(content.row);
        setup.reportHeaderId = setup.reportHeader->id.value_or(0);
        setup.reportName = setup.reportHeader->reportName;
        setup.showAppBar = false;
        setup.showWindowListBarDown = false;
        setup.searchResultDisplayType = SearchResultDisplayType::TABLE;
        auto *report = new ReportScreen(std::move(setup));
        // The cast cuts the fraction off, so a width of 640.7 becomes 640 and the report is never
        // wider than its area. A fixed size also keeps layouts around it from stretching it.
        report->setFixedSize(int(width), 800);
        return report;
    });
}

} // namespace LocalLists
