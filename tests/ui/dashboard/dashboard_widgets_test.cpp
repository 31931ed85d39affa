/*
 * Drives the dashboard screens the way a user would: pages are made through the registry from a
 * request, shown in the test window and then searched for their widgets by object name. The tests
 * insert the groups, tabs, messages and queries a page is to show before they open it, because it
 * is built from what is stored at that moment. Taps are awaited as tasks and judged by the pages
 * they push. The layout depends on the width, so the same request is often shown at several sizes,
 * and showing it again deletes the page before.
 */
#include "core/dashboard/menu_tap.h"
#include "core/dashboard/saved_queries.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/dashboard_tab.h"
#include "core/session/settings_state.h"
#include "support/await_task.h"
#include "ui/dashboard/dashboard_pages.h"
#include "ui/dashboard/home_tabs.h"
#include "ui/dashboard/message_tiles.h"
#include "ui/dashboard/module_dashboard.h"
#include "ui/dashboard/module_lists.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/dashboard/saved_query_screen.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "ui/dashboard/title_icons.h"
#include "ui/kit/app_bar.h"
#include "ui/navigation/navigation_fixture.h"
#include "ui/navigation/navigation_fragment.h"
#include "ui/shell/navigator.h"

#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Holds one page at a time. A page is owned by the fixture and is a child of the test window too,
// so TearDown deletes it before the base class clears up; otherwise it could be deleted twice.
class DashboardWidgets : public NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        DashboardScreens::install();
    }
    void TearDown() override
    {
        page.reset();
        NavigationTest::TearDown();
    }
    static void exec(const char *sql, const SqlParams &params = {})
    {
        DbConnection::instance().database().exec(sql, params);
    }
    static qint64 lastId() { return DbConnection::instance().database().lastInsertRowId(); }
    // Makes a new object on each call, so a test can change the type of one instance without
    // altering a request that holds another.
    std::shared_ptr<AppInstance> localInstance()
    {
        auto instance = std::make_shared<AppInstance>();
        instance->id = 0;
        instance->type = EntityType::local;
        instance->instanceName = QStringLiteral("Sample");
        instance->instanceCode = QStringLiteral("SAMPLE");
        instance->applicationCode = QStringLiteral("Local");
        return instance;
    }
    // Shows the page in the test window at the size.
    QWidget *show(const PageRequest &request, QSize size)
    {
        // The old page goes first and the new one is created only after the window has its size,
        // so it is built for that size from the start. Pointers into the old page are dead after
        // this line.
        page.reset();
        resizeWindow(size);
        page.reset(PageRegistry::create(request));
        // Setting a parent hides a widget in Qt, so show() has to follow.
        page->setParent(window.get());
        page->setGeometry(QRect(QPoint(), size));
        page->show();
        settle();
        return page.get();
    }
    // Shows the request anew for each size and leaves the narrow page open, so pointers a test
    // took from an earlier page are dead afterwards. A name of "module_groups" gives
    // dashboard_module_groups_390x844 for the second picture.
    void shoot(const PageRequest &request, const QString &name)
    {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            show(request, size);
            // The condition never holds, so this is a plain pause that keeps events running until
            // the limit of 150 is over.
            waitFor([] { return false; }, 150);
            grab(page.get(), QStringLiteral("dashboard_%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
    }
    std::unique_ptr<QWidget> page;
};

TEST_F(DashboardWidgets, TheModuleGroupDashboardShowsOneTabPerGroupAndItsButtonsOpenTheirScreens)
{
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type, icon) "
         "VALUES ('Configuration', 'CFG', 'CONFIG', 'local', 'settings')");
    // The icon name is unknown on purpose: the group must still get its tab, which the count of
    // two below confirms.
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type, icon) "
         "VALUES ('Supply', 'SCM1', 'SCM', 'local', 'no_such_icon')");
    exec("INSERT INTO module (module_name, module_code, module_type, icon) VALUES ('Inventory', 'INV', 'SCM', 'inventory')");
    exec("INSERT INTO module_group_assignment (module_group_id, module_code) VALUES (?1, 'INV')", {Value(lastId() - 0)});
    const PageRequest request{.page = PageNames::defaultDashboardErp, .instance = localInstance()};
    QWidget *erp = show(request, QSize(1280, 800));
    EXPECT_EQ(erp->objectName(), PageNames::defaultDashboardErp);
    auto *tabs = erp->findChild<HomeTabs *>(QStringLiteral("homeTabs"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    // The tab carries the group's type, not its name "Configuration".
    EXPECT_EQ(tabs->tabText(0), "CONFIG");
    EXPECT_FALSE(tabs->scrolls());
    auto *config = tabs->widget(0)->findChild<ModuleNavigationList *>();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->elementCount(), 18);
    EXPECT_TRUE(tabs->widget(0)->findChild<QWidget *>(QStringLiteral("chartPanel"))) << "panels beside the list above 600";

    // "Local" opens the module screen of the local tables; "Menu" the search of menu_path.
    auto *local = erp->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_LOCAL_ADMIN"));
    ASSERT_TRUE(local);
    // A tap is a task. It is awaited so that the pushed page is there to be checked, and the
    // counts of 1 and then 2 show that each tap opens exactly one.
    awaitTask(local->boxTap());
    ASSERT_EQ(navigation.pushed.size(), 1);
    EXPECT_EQ(navigation.pushed.back().page, DashboardPages::moduleDashboard);
    EXPECT_EQ(navigation.pushed.back().data.value("moduleCode", ""), "LOCAL_ADMIN");
    auto *menu = erp->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_menu_path"));
    ASSERT_TRUE(menu);
    awaitTask(menu->boxTap());
    ASSERT_EQ(navigation.pushed.size(), 2);
    EXPECT_EQ(navigation.pushed.back().page, PageNames::entitySearch);

    shoot(request, QStringLiteral("module_groups"));
    show(request, QSize(390, 844));
    // Looked up again, because the pictures and the narrow page have replaced the widgets found
    // above.
    tabs = page->findChild<HomeTabs *>(QStringLiteral("homeTabs"));
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->scrolls());
    EXPECT_FALSE(tabs->widget(0)->findChild<QWidget *>(QStringLiteral("chartPanel"))) << "the list alone up to 600";

    // An instance kind without groups: "No modules found".
    auto oracle = localInstance();
    // Both groups stored above are of type 'local', so an instance of another type finds none of
    // them.
    oracle->type = EntityType::oracleCloud;
    QWidget *none = show({.page = PageNames::defaultDashboardErp, .instance = oracle}, QSize(1280, 800));
    EXPECT_TRUE(none->findChild<QWidget *>(QStringLiteral("noModulesFound")));
}

TEST_F(DashboardWidgets, TheModuleScreenListsItsMenusNarrowAsRowsWideAsCaptionsWithAPanel)
{
    exec("INSERT INTO navigation_group (group_name, group_code, icon) VALUES ('Setup', 'SETUP', 'build')");
    // Just two paths get the group. The rest stay without one and are collected under
    // kUnlabeledGroup, which comes first in the order of the keys.
    exec("UPDATE menu_path SET navigation_group = 'SETUP' WHERE path_url IN ('menu_path', 'menu_form_field')");
    const PageRequest request{.page = DashboardPages::moduleDashboard,
                              .instance = localInstance(),
                              .data = Value{{"moduleCode", "LOCAL_ADMIN"}, {"moduleEntityType", "local"}}};
    // Flat: every local table one element; rows on a narrow screen.
    QWidget *narrow = show(request, QSize(390, 844));
    auto *screen = qobject_cast<ModuleDashboard *>(narrow);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), " ZanDoro :  Localadmin");
    const auto grouping = screen->service().groupedMenus();
    EXPECT_EQ(grouping.keys(), (QStringList{kUnlabeledGroup, "SETUP"}));
    auto *row = narrow->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_menu_path"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->options().menuElementType, MenuElementType::list);
    shoot(request, QStringLiteral("module_screen_flat"));

    // Grouped: captions with a side panel above 900; a caption fills the panel and names the group.
    SettingsState::instance().showExpansionTileForMenus = true;
    shoot(request, QStringLiteral("module_screen_grouped"));
    QWidget *wide = show(request, QSize(1280, 800));
    // The earlier screen was deleted when the pictures were taken, so the pointer has to be taken
    // from the new page before it is used.
    screen = qobject_cast<ModuleDashboard *>(wide);
    auto *caption = wide->findChild<QLabel *>(QStringLiteral("groupCaption_SETUP"));
    ASSERT_TRUE(caption);
    screen->onTitleExpansion(QStringLiteral("SETUP"));
    settle();
    EXPECT_EQ(screen->title(), " ZanDoro :  Localadmin :  Setup");
    auto *panel = wide->findChild<NavigationFragment *>(QStringLiteral("groupPanel_SETUP"));
    ASSERT_TRUE(panel);
    // The two views are the two paths given to the group at the start of the test. The title above
    // shows the group's stored name, "Setup", not its code.
    EXPECT_EQ(panel->views().size(), 2);
    grab(wide, QStringLiteral("dashboard_module_screen_caption_1280x800"));
    // At 900 the page is wide, but the groups are expandable entries.
    show(request, QSize(900, 800));
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("groupCaption_SETUP")));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("groupTile_SETUP")));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("navigatorPanel")));
}

TEST_F(DashboardWidgets, AUserDashboardShowsItsTabPagesInSlotOrder)
{
    exec("INSERT INTO tab_header (tab_name, tab_code, content_type, sequence, icon) VALUES ('Messages', 'MSG', 'TAB', 1, 'message')");
    // Read straight after its own insert, since the next one replaces the last row id; the tab
    // lines below are linked by these two ids.
    const qint64 messages = lastId();
    exec("INSERT INTO tab_header (tab_name, tab_code, content_type, sequence, icon) VALUES ('Setup', 'CFG', 'TAB', 2, 'settings')");
    const qint64 setup = lastId();
    exec("INSERT INTO message_box (message_name, message_label, message_code, message_type, message_data) "
         "VALUES ('Welcome', 'Today', 'HELLO', 'TEXT', 'Three orders wait for approval')");
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('c', 'CFG1', 'CONFIG', 'local')");
    exec("INSERT INTO tab_line (tab_header_id, sequence, line_code, display_region, message_code) "
         "VALUES (?1, 10, 'L1', 'contentLeft', 'HELLO')", {Value(messages)});
    // A line that names neither a message nor a group, so it has nothing to show.
    exec("INSERT INTO tab_line (tab_header_id, sequence, line_code, display_region) VALUES (?1, 20, 'L2', 'contentRight')",
         {Value(messages)});
    exec("INSERT INTO tab_line (tab_header_id, sequence, line_code, group_code) VALUES (?1, 10, 'L3', 'CFG1')", {Value(setup)});
    auto dashboard = std::make_shared<UserDashboard>();
    dashboard->dashboardName = QStringLiteral("Mine");
    // The slots are filled against the stored sequence: Messages has 1 and Setup 2, yet Setup must
    // come first because it is in tab1. Tabs sorted by sequence would fail the checks below.
    dashboard->tab1 = QStringLiteral("CFG");
    dashboard->tab2 = QStringLiteral("MSG");
    const PageRequest request{.page = PageNames::userDashboard, .instance = localInstance(), .userDashboard = dashboard};
    QWidget *shown = show(request, QSize(1280, 800));
    auto *tabs = shown->findChild<HomeTabs *>(QStringLiteral("homeTabs"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Setup");
    EXPECT_EQ(tabs->tabText(1), "Messages");
    // Found although its tab is not the current one, so the pages of all tabs are built when the
    // dashboard opens. The text is loaded afterwards and has to be waited for.
    auto *tile = shown->findChild<GenericMessage *>(QStringLiteral("genericMessage_HELLO"));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(waitFor([tile] { return !tile->isLoading(); }));
    EXPECT_EQ(tile->shownText(), "Three orders wait for approval");
    // A tab page's tile has no hide action: it stays.
    tile->hideMessage();
    EXPECT_TRUE(shown->findChild<GenericMessage *>(QStringLiteral("genericMessage_HELLO")));
    EXPECT_TRUE(shown->findChild<QWidget *>(QStringLiteral("tabNoData")));
    tabs->setCurrentIndex(1);
    settle();
    grab(shown, QStringLiteral("dashboard_user_dashboard_messages_1280x800"));
    shoot(request, QStringLiteral("user_dashboard"));

    // No tab found: "No modules found".
    dashboard->tab1 = QStringLiteral("NONE");
    // The request holds a pointer to this dashboard, so the change reaches it although the request
    // itself is const.
    dashboard->tab2.reset();
    EXPECT_TRUE(show(request, QSize(1280, 800))->findChild<QWidget *>(QStringLiteral("noModulesFound")));
}

TEST_F(DashboardWidgets, ConstantDashboardsAndTheBell)
{
    // The request has no instance and nothing is stored for it: these tabs and buttons do not come
    // from the database.
    const PageRequest request{.page = PageNames::defaultDashboardEbs};
    QWidget *ebs = show(request, QSize(1280, 800));
    auto *tabs = ebs->findChild<HomeTabs *>(QStringLiteral("homeTabs"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(3), "Ext");
    // The tab's widget has to be the action list itself, not merely contain one; the cast gives
    // null otherwise.
    auto *ext = qobject_cast<DashboardActionList *>(tabs->widget(3));
    ASSERT_TRUE(ext);
    EXPECT_EQ(ext->findChildren<PrimaryNavigationElement *>().size(), 18);
    // On the EBS dashboard module buttons open their screen for Oracle-style REST menus.
    auto *inv = tabs->widget(0)->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_INV"));
    ASSERT_TRUE(inv);
    awaitTask(inv->boxTap());
    ASSERT_FALSE(navigation.pushed.isEmpty());
    EXPECT_EQ(navigation.pushed.back().data.value("moduleEntityType", ""), "oracleCloudSimilar");
    shoot(request, QStringLiteral("constant_ebs"));

    // The bell without a notification query: 0, and a tap says none is set up.
    NotificationIcon bell;
    // The bell looks for its query without holding up the test, so the badge is waited for before
    // the tap.
    ASSERT_TRUE(waitFor([&bell] { return bell.badgeText() == QLatin1String("0"); }));
    bell.tap();
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().title, "No notification settings found");
}

TEST_F(DashboardWidgets, ASavedQueryRunsOncePerOpeningAndShowsEachFetchedPage)
{
    // With 10 rows to a page, 25 groups make sure that the second page is full as well, so its row
    // count can be checked too.
    for (int i = 0; i < 25; ++i)
        exec("INSERT INTO navigation_group (group_name, group_code) VALUES ('n', ?1)", {Value("G" + std::to_string(i))});
    Statement st(DbConnection::instance().database(), "SELECT id FROM menu_path WHERE path_url = 'navigation_group'");
    // The query is linked to the menu path by id, so that path has to exist already; the test
    // stops here if it does not.
    const auto ids = st.allRows();
    ASSERT_FALSE(ids.empty());
    exec("INSERT INTO saved_search_result (saved_result_name, saved_result_code, query_limit, menu_path_id) "
         "VALUES ('Groups', 'Q1', 10, ?1)",
         {ids.front()["id"]});
    SettingsState::instance().perPage = 10;
    // The last insert was the saved query, so the last row id is its own; no other insert may come
    // between.
    auto query = LocalDataRepository::findEntityById<SavedSearchResult>(lastId());
    ASSERT_TRUE(query);
    resizeWindow(QSize(1280, 800));
    // Made directly and not through show(), which keeps the typed pointer for the paging calls.
    // The page member still takes ownership, so TearDown deletes it like the others.
    auto *screen = new SavedSearchResultScreen(*query, {.isFullPage = true});
    page.reset(screen);
    page->setParent(window.get());
    page->setGeometry(0, 0, 1280, 800);
    page->show();
    ASSERT_TRUE(waitFor([screen] { return !screen->isLoading(); }));
    EXPECT_EQ(screen->shownRows(), 10);
    EXPECT_EQ(screen->currentPage()->searchResult->offset, 0);
    screen->nextPage();
    // Waiting for the end of loading alone could succeed before the new page has arrived, so the
    // offset is part of the condition. It counts pages and not rows: one step of 10 rows takes it
    // from 0 to 1.
    ASSERT_TRUE(waitFor([screen] { return !screen->isLoading() && screen->currentPage()->searchResult->offset == 1; }));
    settle();
    // The fetched page stays: the query is not run again from its first page.
    EXPECT_EQ(screen->runs(), 1);
    EXPECT_EQ(screen->currentPage()->searchResult->offset, 1);
    EXPECT_EQ(screen->shownRows(), 10);
    grab(screen, QStringLiteral("dashboard_saved_query_1280x800"));
    // Going back has to work from the second page too, and ends at offset 0 again.
    screen->previousPage();
    ASSERT_TRUE(waitFor([screen] { return !screen->isLoading() && screen->currentPage()->searchResult->offset == 0; }));
}

} // namespace
