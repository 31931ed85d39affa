/*
 * Opens the list screens through the page registry and checks what they show against rows written
 * straight into the local database. A test usually seeds tables with exec(), opens a page with
 * show(), waits in loaded() for the read to end, and then looks at the entries with labels() or
 * through the view's model. Taps are judged by the requests that pile up in navigation.pushed. The
 * test of the waiting states goes round the registry and builds the screen itself with
 * hand-written loaders. The page lives in one fixture member, so each show() ends the page before
 * it.
 */
#include "core/dashboard/menu_tap.h"
#include "core/metadata/app_instance.h"
#include "core/reports/chart_pages.h"
#include "core/session/session_state.h"
#include "ui/dashboard/dashboard_pages.h"
#include "ui/dashboard/module_dashboard.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/status_views.h"
#include "ui/lists/local_list_screen.h"
#include "ui/lists/local_lists.h"
#include "ui/navigation/navigation_fixture.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/navigation/primary_drawer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/stand_in_pages.h"

#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The list screens as the app has them: the shell's stand-ins first, the real pages over them.
class LocalListScreens : public NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        registerStandInPages();
        DashboardScreens::install();
        LocalLists::install();
    }
    void TearDown() override
    {
        // The page has two owners, this pointer and its Qt parent, the window. Deleting it here
        // takes it out of the window's children. If the window went first, it would delete the
        // page and the pointer would then delete it again.
        page.reset();
        NavigationTest::TearDown();
    }
    // The params fill ?1, ?2 and so on in order. A statement may use one number several times, as
    // the inserts below do to write the same text into a name and a code column.
    static void exec(const char *sql, const SqlParams &params = {}) { DbConnection::instance().database().exec(sql, params); }
    // Gives the row id of the latest insert on the shared connection, so it has to be read before
    // the next insert runs.
    static qint64 lastId() { return DbConnection::instance().database().lastInsertRowId(); }

    // Builds a new page for the request and returns a borrowed pointer. That pointer dangles after
    // the next show(), so a test must finish with one page before it opens another.
    QWidget *show(const PageRequest &request, QSize size = QSize(1280, 800))
    {
        // Done as a step of its own because page.reset(create(...)) would build the new page while
        // the old one still exists.
        page.reset();
        resizeWindow(size);
        page.reset(PageRegistry::create(request));
        // setParent() hides a widget, so the page needs its own show() once it has its place.
        // QPoint() is 0,0, so the page covers the window from the top left corner.
        page->setParent(window.get());
        page->setGeometry(QRect(QPoint(), size));
        page->show();
        return page.get();
    }
    // True means that the screen has left the waiting state, whether it ended as loaded or as
    // noList. Tests that care which of the two it was check state() as well.
    static bool loaded(LocalListScreen *screen)
    {
        return waitFor([screen] { return screen->state() != LocalListScreen::State::waiting; });
    }
    // Keeps the order of the model, so comparing with this list also checks the order of the rows.
    static QStringList labels(LocalListScreen *screen)
    {
        QStringList out;
        for (const ListEntry &entry : screen->view()->entryModel()->entries())
            out << entry.label;
        return out;
    }
    // Two modules of one application, each with a menu path, a report, a chart, a saved query and
    // a favourite; a third report of another application.
    void seedTwoModules()
    {
        // INV goes in before GL, and the expected lists name the rows in that order.
        for (const char *module : {"INV", "GL"}) {
            const QString m = QString::fromLatin1(module);
            exec("INSERT INTO menu_path (path_url, path_code, module_name, module_api, application_code, type, label) "
                 "VALUES (?1, ?1, ?2, ?2, 'EBS', 'local', ?1)",
                 {Value(toStd(m.toLower() + "_items")), Value(module)});
            // Read before the report insert below changes the last id. The saved query and the
            // favourite store no module name here, so this path is what ties them to INV or GL.
            const qint64 path = lastId();
            exec("INSERT INTO report_header (report_name, report_code, module_name, application_code) VALUES (?1, ?1, ?2, 'EBS')",
                 {Value(toStd(m + " report")), Value(module)});
            exec("INSERT INTO chart_header (chart_name, chart_code, chart_type, module_name, application_code) "
                 "VALUES (?1, ?1, 'Pie', ?2, 'EBS')",
                 {Value(toStd(m + " chart")), Value(module)});
            exec("INSERT INTO saved_search_result (saved_result_name, saved_result_code, menu_path_id) VALUES (?1, ?1, ?2)",
                 {Value(toStd(m + " query")), Value(path)});
            exec("INSERT INTO user_favourite (link_name, path_id) VALUES (?1, ?2)", {Value(toStd(m + " favourite")), Value(path)});
        }
        // Shares the module name with an EBS report. A filter that looked at the module alone
        // would let this row through.
        exec("INSERT INTO report_header (report_name, report_code, module_name, application_code) "
             "VALUES ('INV report of SAP', 'X', 'INV', 'SAP')");
    }
    // Its application code equals the one on the seeded EBS rows, which is what joins a screen
    // opened with this instance to them.
    std::shared_ptr<AppInstance> ebsInstance()
    {
        auto instance = std::make_shared<AppInstance>();
        instance->id = 7;
        instance->type = EntityType::local;
        instance->instanceName = QStringLiteral("EBS test");
        instance->instanceCode = QStringLiteral("EBS1");
        instance->applicationCode = QStringLiteral("EBS");
        return instance;
    }

    // Null until the first show(). The drawer test and the waiting test never fill it, as they
    // hold their widgets themselves.
    std::unique_ptr<QWidget> page;
};

// Every drawer entry of these lists opens its own screen, never the "not available yet" page or a
// stand-in.
TEST_F(LocalListScreens, EachDrawerEntryOpensItsScreen)
{
    // page is both the name the drawer must push and the object name of the widget made from it.
    // The caption and the title can differ: "My Charts" opens a page titled "Charts List".
    struct Case {
        const char *caption;
        const char *page;
        const char *title;
    };
    const Case cases[] = {
        {"All Dashboards", "DashboardListScreen", "All Dashboards"},
        {"Favourites", "UserFavouriteScreen", "Favourites"},
        {"My Charts", "ChartListScreen", "Charts List"},
        {"Reports", "ReportListScreen", "Reports List"},
        {"Tabs", "TabListScreen", "Tab List"},
        {"Saved Queries", "SavedQueryListScreen", "Saved Queries"},
        {"App Defaults", "AddDefaultListScreen", "Application Defaults"},
        {"Configuration", "CustomizationListScreen", "Configurations"},
    };
    // The window owns the drawer as its Qt parent, so nothing here deletes it.
    auto *drawer = new PrimaryDrawer(nullptr, window.get());
    drawer->resize(600, 800);
    drawer->show();
    settle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // Stays null if no tile has the caption, and the assert below then ends the test before
        // the click. The loop does not stop at a match, so the last matching tile would be taken.
        NavigationListTile *tile = nullptr;
        for (NavigationListTile *t : drawer->findChildren<NavigationListTile *>())
            if (t->caption() == QLatin1String(c.caption))
                tile = t;
        ASSERT_TRUE(tile);
        // Emptied for each tile, so that a size of 1 after the click proves that this click pushed
        // exactly one request.
        navigation.pushed.clear();
        QTest::mouseClick(tile, Qt::LeftButton);
        settle();
        ASSERT_EQ(navigation.pushed.size(), 1);
        EXPECT_EQ(navigation.pushed[0].page, c.page);
        // Made from the recorded request itself, so the data the drawer sends along is tested too.
        // The page has no parent and dies with this round.
        std::unique_ptr<QWidget> opened(PageRegistry::create(navigation.pushed[0]));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->objectName(), c.page) << "not the \"not available yet\" page";
        auto *bar = opened->findChild<AppBar *>();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->title(), c.title);
        EXPECT_TRUE(opened->findChild<QToolButton *>(QStringLiteral("listSearch"))) << "one search button";
        // The cast is null for a page built on another class, which then skips these two checks.
        if (auto *list = qobject_cast<LocalListScreen *>(opened.get())) {
            EXPECT_TRUE(list->hasAppBar()) << "the drawer passes no module, so the bar shows";
            EXPECT_TRUE(loaded(list));
        }
    }
}

// As a module's tabs, favourites, charts, reports and saved queries show only that module's rows
// of the instance's application and no title bar; from the drawer they show every row.
TEST_F(LocalListScreens, ModuleTabsShowOnlyTheirModuleAndNoTitleBar)
{
    seedTwoModules();
    // moduleRows is what must remain for INV within EBS, and allRows what shows when no filter
    // applies.
    struct Case {
        QString page;
        QStringList moduleRows;
        QStringList allRows;
    };
    const std::vector<Case> cases{
        {PageNames::userFavourites, {"INV favourite"}, {"INV favourite", "GL favourite"}},
        {PageNames::chartList, {"INV chart"}, {"INV chart", "GL chart"}},
        {PageNames::reportList, {"INV report"}, {"INV report", "GL report", "INV report of SAP"}},
        {PageNames::savedQueryList, {"INV query"}, {"INV query", "GL query"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        // With both keys given, the report list drops "GL report" for its module and "INV report
        // of SAP" for its application, which leaves "INV report".
        auto *tab = qobject_cast<LocalListScreen *>(
            show({.page = c.page, .data = Value{{"moduleName", "INV"}, {"hideAppBar", true}, {"applicationCode", "EBS"}}}));
        ASSERT_TRUE(tab);
        ASSERT_TRUE(loaded(tab));
        EXPECT_FALSE(tab->hasAppBar());
        // findChild() finds hidden widgets too, so this proves that no bar was built, not just
        // that it is out of sight.
        EXPECT_FALSE(tab->findChild<AppBar *>());
        EXPECT_EQ(labels(tab), c.moduleRows);

        // A module name without an application code filters nothing.
        auto *half = qobject_cast<LocalListScreen *>(show({.page = c.page, .data = Value{{"moduleName", "INV"}, {"hideAppBar", true}}}));
        // The second show() has already destroyed the page behind tab, so from here on just half
        // may be used.
        ASSERT_TRUE(loaded(half));
        EXPECT_EQ(labels(half), c.allRows);

        auto *drawn = qobject_cast<LocalListScreen *>(show({.page = c.page}));
        ASSERT_TRUE(loaded(drawn));
        EXPECT_TRUE(drawn->findChild<AppBar *>());
        EXPECT_EQ(labels(drawn), c.allRows);
    }
}

// The module screen hands its tabs its module, its instance's application and the hidden bar.
TEST_F(LocalListScreens, TheModuleScreenPassesItsFiltersToItsListTabs)
{
    seedTwoModules();
    // The request names the module as moduleCode, while the lists above take moduleName and
    // applicationCode. The module screen has to fill those from its own data and from the
    // instance. GL is the module seeded second, so a tab that simply showed the first row would
    // fail.
    QWidget *module = show({.page = DashboardPages::moduleDashboard,
                            .instance = ebsInstance(),
                            .data = Value{{"moduleCode", "GL"}, {"moduleEntityType", "local"}}});
    ASSERT_TRUE(qobject_cast<ModuleDashboard *>(module));
    const std::vector<std::pair<QString, QString>> expected{{PageNames::userFavourites, "GL favourite"},
                                                            {PageNames::chartList, "GL chart"},
                                                            {PageNames::reportList, "GL report"},
                                                            {PageNames::savedQueryList, "GL query"}};
    for (const auto &[name, row] : expected) {
        SCOPED_TRACE(name.toStdString());
        // Found by object name, which equals the page name. findChild() also reaches tabs that are
        // not in front, and each of these must load without being selected first.
        auto *tab = module->findChild<LocalListScreen *>(name);
        ASSERT_TRUE(tab) << "the list screen, not a placeholder";
        EXPECT_FALSE(tab->hasAppBar());
        ASSERT_TRUE(loaded(tab));
        EXPECT_EQ(labels(tab), QStringList{row});
    }
    auto *tabs = module->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    // Walks through all tabs of the module, not just the four lists, and settles after each switch
    // so that the picture shows the new tab.
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        settle();
        grab(module, QStringLiteral("lists_module_tab_%1_1280x800").arg(i));
    }
}

// Waiting shows the progress view with the screen's note; the loader's answer then decides what
// stays: rows, the loader's "none found" card, an empty page, or the screen's own no-list note.
TEST_F(LocalListScreens, WaitingShowsProgressThenRowsNoneFoundOrTheNoListNote)
{
    // The loader stands in for the database read. It can give content, give std::nullopt for "no
    // list", or throw. message is what shownMessage() must return, empty where no text is due.
    struct Case {
        const char *name;
        std::function<QCoro::Task<std::optional<ListContent>>()> loader;
        LocalListScreen::NoListForm form;
        LocalListScreen::State state;
        QString message;
        int rows;
    };
    // Turns a fixed answer into a loader. A coroutine lambda reads its captures from the closure
    // and not from its own frame, so the std::function holding the closure must outlive the run.
    auto answer = [](std::optional<ListContent> content) {
        return [content]() -> QCoro::Task<std::optional<ListContent>> { co_return content; };
    };
    // An empty ListContent is still an answer: the state is loaded and there is no text.
    // std::nullopt is no answer: the state is noList and the screen's own noListMessage shows. In
    // the first case the text "none" must stay unseen because there are two rows.
    const std::vector<Case> cases{
        {"rows", answer(ListContent{{{"One", "tab", {}}, {"Two", "tab", {}}}, QStringLiteral("none"), {}}),
         LocalListScreen::NoListForm::card, LocalListScreen::State::loaded, QString(), 2},
        {"none found", answer(ListContent{{}, QStringLiteral("No tabs found"), {}}), LocalListScreen::NoListForm::card,
         LocalListScreen::State::loaded, QStringLiteral("No tabs found"), 0},
        {"empty page", answer(ListContent{}), LocalListScreen::NoListForm::card, LocalListScreen::State::loaded, QString(), 0},
        {"no list", answer(std::nullopt), LocalListScreen::NoListForm::card, LocalListScreen::State::noList,
         QStringLiteral("Nothing could be read"), 0},
        {"failed", []() -> QCoro::Task<std::optional<ListContent>> {
             throw std::runtime_error("no loaded instances");
             // Never reached, but a co_return in the body is what makes this lambda a coroutine.
             // The exception is therefore kept in the task and comes out when the task is awaited,
             // not at the call.
             co_return std::nullopt;
         },
         LocalListScreen::NoListForm::note, LocalListScreen::State::noList, QStringLiteral("Nothing could be read"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalListScreen screen({.name = QStringLiteral("testList"),
                                .title = QStringLiteral("Tests"),
                                .loadingNote = QStringLiteral("Fetching All Tests"),
                                .noListMessage = QStringLiteral("Nothing could be read"),
                                .noListForm = c.form},
                               c.loader);
        // None of the loaders suspends, yet the constructor must leave the screen waiting. This
        // and the progress checks therefore have to come before loaded().
        EXPECT_EQ(screen.state(), LocalListScreen::State::waiting);
        auto *progress = screen.findChild<ShowCircularProgressIndicator *>();
        ASSERT_TRUE(progress);
        // isHidden() asks about the progress view's own state. isVisible() would be false in any
        // case, because the screen around it is never shown.
        EXPECT_FALSE(progress->isHidden()) << "the progress view shows while the loader runs";
        auto *note = progress->findChild<QLabel *>(QStringLiteral("progressMessage"));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->text(), "Fetching All Tests");
        ASSERT_TRUE(loaded(&screen));
        EXPECT_EQ(screen.state(), c.state);
        EXPECT_EQ(screen.shownMessage(), c.message);
        EXPECT_EQ(screen.view()->model()->rowCount(), c.rows);
    }
}

// Thousands of records are rows of one model painted on demand, not a widget each.
TEST_F(LocalListScreens, ThousandsOfRecordsAreRowsOfAModel)
{
    // One transaction for all rows. Without it SQLite would commit each of the 3000 inserts
    // separately, which is much slower.
    exec("BEGIN");
    // The number is padded to four digits, so 7 becomes "Report 0007" and sorting by name gives
    // the same order as inserting.
    for (int i = 0; i < 3000; ++i)
        exec("INSERT INTO report_header (report_name, report_code) VALUES (?1, ?1)", {Value(toStd(QStringLiteral("Report %1").arg(i, 4, 10, QLatin1Char('0'))))});
    exec("COMMIT");
    auto *screen = qobject_cast<LocalListScreen *>(show({.page = PageNames::reportList}));
    ASSERT_TRUE(loaded(screen));
    EXPECT_EQ(screen->view()->model()->rowCount(), 3000);
    // Counts all widgets below the screen, frame and buttons included. The limit sits far under
    // 3000, so building even a small share of the rows as widgets would break it.
    EXPECT_LT(screen->findChildren<QWidget *>().size(), 60) << "no widget per row";
    screen->view()->scrollToBottom();
    settle();
    // Takes a point 5 pixels inside the bottom left corner of the viewport. Once scrolled down,
    // the last of the 3000 rows must lie there, which is index 2999. A point on no row would give
    // -1.
    EXPECT_EQ(screen->view()->indexAt(screen->view()->viewport()->rect().bottomLeft() + QPoint(5, -5)).row(), 2999);
    grab(screen, QStringLiteral("lists_reports_3000_1280x800"));
}

// A report row opens the report screen of its id and name; a tab row the tab page of its id.
TEST_F(LocalListScreens, ARowOpensItsRecordsScreen)
{
    exec("INSERT INTO report_header (report_name, report_code) VALUES ('Open orders', 'OO')");
    const qint64 report = lastId();
    exec("INSERT INTO tab_header (tab_name, tab_code, content_type, sequence) VALUES ('Shop floor', 'SF', 'TAB', 1)");
    const qint64 tab = lastId();
    // list is the page to open, opens the page its row must push, and idKey the key under which
    // the record's id travels in the request's data.
    struct Case {
        QString list;
        QString opens;
        const char *idKey;
        qint64 id;
    };
    for (const Case &c : {Case{PageNames::reportList, ChartPages::reportScreen, "reportHeaderId", report},
                          Case{PageNames::tabList, DashboardPages::tabScreen, "tabHeaderId", tab}}) {
        SCOPED_TRACE(c.list.toStdString());
        auto *screen = qobject_cast<LocalListScreen *>(show({.page = c.list}));
        ASSERT_TRUE(loaded(screen));
        ASSERT_EQ(screen->view()->model()->rowCount(), 1);
        navigation.pushed.clear();
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the view around it.
        const QRect row = screen->view()->visualRect(screen->view()->model()->index(0, 0));
        QTest::mouseClick(screen->view()->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_EQ(navigation.pushed.size(), 1);
        EXPECT_EQ(navigation.pushed[0].page, c.opens);
        // A missing key reads as 0, which no row inserted here has as its id, so the comparison
        // fails instead of passing by chance.
        EXPECT_EQ(navigation.pushed[0].data.value(c.idKey, qint64(0)), c.id);
    }
}

// The favourites start as boxes from 900 wide, as rows below; the toggle changes the form of the
// kept rows without reading again. A favourite without name or description reads "No Label".
TEST_F(LocalListScreens, FavouritesStartAsBoxesFrom900AndToggleWithoutReloading)
{
    // The two rows cover the fallbacks. The first has neither name nor description and gets "No
    // Label". The second has an empty name and takes its description. The first has no icon set
    // and gets the default one, while the second names an icon that does not exist.
    exec("INSERT INTO user_favourite (link_name, path_id, description) VALUES ('', 1, '')");
    exec("INSERT INTO user_favourite (link_name, path_id, description, icon) VALUES ('', 1, 'Items on hand', 'no_such_icon')");
    struct Case {
        int width;
        bool grid;
    };
    // The two widths lie directly on either side of the limit, so an off-by-one in the comparison
    // would show.
    for (const Case c : {Case{900, true}, Case{899, false}}) {
        SCOPED_TRACE(c.width);
        resizeWindow(QSize(c.width, 800));
        // Both the window and DeviceDetails get the width before the page is made, because the
        // screen picks its starting form when it opens.
        DeviceDetails::setAll(QSizeF(c.width, 800));
        auto *screen = qobject_cast<LocalListScreen *>(show({.page = PageNames::userFavourites}, QSize(c.width, 800)));
        ASSERT_TRUE(loaded(screen));
        EXPECT_EQ(screen->isGrid(), c.grid);
        EXPECT_EQ(labels(screen), (QStringList{"No Label", "Items on hand"}));
        EXPECT_EQ(screen->view()->entryModel()->entries()[0].icon, "data_usage");
        EXPECT_EQ(screen->view()->entryModel()->entries()[1].icon, QString()) << "an unknown icon shows none";
        auto *toggle = screen->findChild<QToolButton *>(QStringLiteral("listGridToggle"));
        ASSERT_TRUE(toggle);
        // The button names the form it leads to, not the present one: boxes offer "List View".
        EXPECT_EQ(toggle->text(), c.grid ? "List View" : "Grid View");
        // Only the difference matters, so the count before the click is kept, whatever it is.
        const int loads = screen->loads();
        QTest::mouseClick(toggle, Qt::LeftButton);
        settle();
        EXPECT_EQ(screen->isGrid(), !c.grid);
        EXPECT_EQ(screen->loads(), loads) << "toggling does not read again";
        EXPECT_EQ(screen->view()->model()->rowCount(), 2);
    }
}

// Application defaults of no loaded instance list nothing, and the page says where one is added
// rather than standing empty; without loaded instances the load fails and the screen says no
// defaults were found.
TEST_F(LocalListScreens, ApplicationDefaultsOfNoLoadedInstanceSayWhereOneIsAdded)
{
    // EBS is the one loaded instance and the default below belongs to SAP. The read itself
    // succeeds and leaves no rows, hence the state loaded and not noList.
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{ebsInstance()};
    exec("INSERT INTO app_default (application_code, field_name, field_value) VALUES ('SAP', 'Plant', '1000')");
    auto *screen = qobject_cast<LocalListScreen *>(show({.page = PageNames::appDefaultList}));
    ASSERT_TRUE(loaded(screen));
    EXPECT_EQ(screen->state(), LocalListScreen::State::loaded);
    EXPECT_EQ(screen->view()->model()->rowCount(), 0);
    // Compares the first sentence alone, so the hint after it may be reworded. A failure prints
    // the whole text.
    EXPECT_TRUE(screen->shownMessage().startsWith(QStringLiteral("No application defaults for the applications signed in.")))
        << screen->shownMessage().toStdString();
}

// Pictures of each list at the desktop and the phone size, with a few rows, to look at.
TEST_F(LocalListScreens, EachListAtTheDesktopAndThePhoneSize)
{
    seedTwoModules();
    exec("INSERT INTO tab_header (tab_name, tab_code, content_type, sequence, icon) VALUES ('Shop floor', 'SF', 'TAB', 1, 'factory')");
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{ebsInstance()};
    // Belongs to the loaded EBS instance, unlike the SAP default in the test above, so this list
    // has a row to draw.
    exec("INSERT INTO app_default (application_code, field_name, field_value) VALUES ('EBS', 'Organization', 'M1')");
    for (const QString &name : {PageNames::dashboardList, PageNames::userFavourites, PageNames::chartList,
                                PageNames::reportList, PageNames::tabList, PageNames::savedQueryList,
                                PageNames::appDefaultList, PageNames::customizationList}) {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            SCOPED_TRACE(name.toStdString());
            DeviceDetails::setAll(QSizeF(size));
            QWidget *shown = show({.page = name}, size);
            // Pages that are not a LocalListScreen have no state to wait for here and rely on
            // settle() alone.
            if (auto *list = qobject_cast<LocalListScreen *>(shown))
                EXPECT_TRUE(loaded(list));
            settle();
            // At 390 wide this catches a child whose minimum width is more than the phone has.
            EXPECT_LE(shown->minimumSizeHint().width(), size.width()) << "nothing holds the window wider";
            grab(shown, QStringLiteral("lists_%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
    }
}

} // namespace
