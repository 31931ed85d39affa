/*
 * Checks how stored dashboards become tabs, home tiles, tab contents and saved-query results, and
 * how the notification badge keeps counting. Most tests insert rows through the shared
 * DbConnection, then call the services, which read those rows back; SessionState supplies the
 * loaded instances that tiles and lines are matched against. Because both are process-wide
 * singletons, each test sets the rows and instance list it relies on before the first service
 * call. Asynchronous searches are awaited in place, while the badge test turns the event loop
 * itself.
 */
#include "core/dashboard/saved_queries.h"
#include "core/dashboard/tab_pages.h"
#include "core/dashboard/user_dashboards.h"
#include "core/loader/backend_fixture.h"
#include "core/metadata/menu_path.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/page_size.h"
#include "core/session/session_state.h"
#include "support/await_task.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>

namespace {

class UserDashboardTest : public BackendFixture {
protected:
    // Runs on the same singleton connection as the services under test, so a row inserted here is
    // visible to their next read.
    static void exec(const char *sql, const SqlParams &params = {})
    {
        DbConnection::instance().database().exec(sql, params);
    }
    // Call it directly after the insert whose id is wanted, since any later insert on this
    // connection replaces the value.
    static qint64 lastId() { return DbConnection::instance().database().lastInsertRowId(); }
    static void addHeader(const char *code)
    {
        // The one bound value fills both name and code. Every header gets sequence 1, so an
        // expected tab order cannot come from that column.
        exec("INSERT INTO tab_header (tab_name, tab_code, content_type, sequence) VALUES (?1, ?1, 'TAB', 1)",
             {Value(code)});
    }
    // Adds one line to a header; `column` names the field that receives `code`, which decides what
    // kind of content the line asks for.
    static qint64 addLine(qint64 header, int sequence, const char *region, const char *column, const char *code)
    {
        // SQL cannot bind a column name, so it is joined into the text, while the values go
        // through ?1, ?3 and the like. Callers pass only literal column names.
        const std::string sql = std::string("INSERT INTO tab_line (tab_header_id, sequence, line_code, display_region, ") +
                                column + ") VALUES (?1, ?2, 'L', ?3, ?4)";
        // A null region must become a null Value, because building a Value from a null char
        // pointer would read it as a string.
        exec(sql.c_str(), {Value(header), Value(sequence), region ? Value(region) : Value(nullptr), Value(code)});
        return lastId();
    }
};

TEST_F(UserDashboardTest, TabsFollowTheSlotOrderAndSkipUnsetSlots)
{
    // The headers are stored as A, T1, B while the slots name B before A, so the expected order
    // can only come from the slots. T1 is in no slot and must not appear.
    addHeader("A");
    addHeader("T1");
    addHeader("B");
    UserDashboard dashboard;
    dashboard.tab1 = QStringLiteral("B");
    // An empty text, "NULL" and "{}" all count as an unset slot.
    dashboard.tab2 = QStringLiteral("");
    dashboard.tab3 = QStringLiteral("NULL");
    dashboard.tab4 = QStringLiteral("{}");
    dashboard.tab5 = QStringLiteral("A");
    dashboard.tab6 = QStringLiteral("B"); // named twice: one tab
    dashboard.tab7 = QStringLiteral("MISSING");
    // The codes are taken from the slots without checking that a header exists, so MISSING stays.
    // The second B is dropped and the first keeps its place.
    EXPECT_EQ(UserDashboardService::tabCodes(dashboard), (QStringList{"B", "A", "MISSING"}));
    QStringList tabs;
    for (const TabHeader &header : UserDashboardService::tabHeaders(dashboard))
        tabs << header.tabCode.value_or(QString());
    // MISSING has no tab_header row, so it drops out here: B, A, MISSING becomes B, A.
    EXPECT_EQ(tabs, (QStringList{"B", "A"}));
    // With no slot set the result is empty, although three headers are stored.
    EXPECT_TRUE(UserDashboardService::tabHeaders(UserDashboard{}).empty());
}

TEST_F(UserDashboardTest, DashboardTilesDefaultsFirstThenUserDashboards)
{
    auto a = instanceOf(EntityType::oracleCloud, 1);
    a->instanceName = QStringLiteral("A");
    a->instanceCode = QStringLiteral("a");
    a->icon = QStringLiteral("abc");
    auto b = instanceOf(EntityType::sapHana, 2);
    b->instanceName = QStringLiteral("B");
    b->instanceCode = QStringLiteral("b");
    // An unknown icon name, which must give way to the fallback icon expected below, whereas "abc"
    // is kept.
    b->icon = QStringLiteral("no_such_icon_name");
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{a, b};
    UserDashboardService::DashboardTiles tiles = UserDashboardService::getAllDashboardTiles();
    ASSERT_EQ(tiles.tiles.size(), 2u);
    EXPECT_EQ(tiles.tiles[0].label, "Default A");
    EXPECT_EQ(tiles.tiles[0].id, "default_a");
    EXPECT_EQ(tiles.tiles[0].icon, "abc");
    EXPECT_EQ(tiles.tiles[1].icon, "dashboard_outlined");
    // The flag speaks of user_dashboard rows only: it is true here although two default tiles
    // exist.
    EXPECT_TRUE(tiles.noUserDashboards);

    // The icon is the text 'null', not SQL NULL, and it too must lead to a fallback. The instance
    // code 'b' ties the dashboard to the second instance.
    exec("INSERT INTO user_dashboard (dashboard_name, sequence, icon, instance_code) VALUES ('Mine', 1, 'null', 'b')");
    tiles = UserDashboardService::getAllDashboardTiles();
    ASSERT_EQ(tiles.tiles.size(), 3u);
    EXPECT_FALSE(tiles.noUserDashboards);
    EXPECT_EQ(tiles.tiles[2].id, "user_dashboard");
    // A user dashboard falls back to "dashboard", a default tile to "dashboard_outlined".
    EXPECT_EQ(tiles.tiles[2].icon, "dashboard");
    EXPECT_EQ(tiles.tiles[2].instance, b);
}

TEST_F(UserDashboardTest, TabContentsByAreaAndExactCodes)
{
    addHeader("PAGE");
    const qint64 header = lastId();
    // A10 is stored before A1 with another group type, so a prefix or contains match would be
    // exposed by the type found.
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'A10', 'FIN', 'oracleCloud')");
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'A1', 'SCM', 'oracleCloud')");
    addLine(header, 20, "DisplayArea.contentLeft", "group_code", "A1");
    addLine(header, 10, "contentLeft", "group_code", "A1");
    addLine(header, 30, "content_left", "message_code", "NONE");
    addLine(header, 40, nullptr, "chart_code", "NO_CHART");

    auto instance = instanceOf(EntityType::oracleCloud);
    TabHeaderIntegrator withInstance{nullptr, header, instance};
    const std::vector<TabLineContent> contents = withInstance.getAllMappedTabContents();
    // Each line yields one content, even when its code matches nothing: the message NONE becomes a
    // no-data card instead of vanishing.
    ASSERT_EQ(contents.size(), 4u);
    EXPECT_EQ(contents[0].area, DisplayArea::contentLeft);
    EXPECT_EQ(contents[1].area, DisplayArea::contentLeft);
    EXPECT_EQ(contents[0].kind, TabLineContent::Kind::moduleGroup);
    // "A1" finds A1 (SCM), never A10 (FIN) that was stored first.
    EXPECT_EQ(contents[0].groupType, ModuleGroupType::SCM);
    EXPECT_EQ(contents[2].area, DisplayArea::contentTop);
    EXPECT_EQ(contents[2].kind, TabLineContent::Kind::noData);
    EXPECT_EQ(contents[3].area, DisplayArea::contentTop);

    // Without an instance a module group cannot show.
    TabHeaderIntegrator withoutInstance{nullptr, header, nullptr};
    EXPECT_EQ(withoutInstance.getAllMappedTabContents()[0].kind, TabLineContent::Kind::noData);
    // A header without lines gives one no-data card at the top of the content.
    addHeader("EMPTY");
    // lastId() must still be the id of EMPTY here, so nothing may be inserted between the two
    // calls.
    TabHeaderIntegrator empty{nullptr, lastId(), instance};
    const auto none = empty.getAllMappedTabContents();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].kind, TabLineContent::Kind::noData);
    EXPECT_EQ(TabHeaderIntegrator::displayAreaFromString(QStringLiteral("pageFooterRight")), DisplayArea::pageFooterRight);
    // Area names are case-sensitive: a capital P makes the name unknown, and it falls back to
    // contentTop.
    EXPECT_EQ(TabHeaderIntegrator::displayAreaFromString(QStringLiteral("PageFooterRight")), DisplayArea::contentTop);
    // The box is larger than the stored chart height: 500 with 14 gives 535. An empty object has
    // no width, so a default applies and 14 gives 428.
    EXPECT_DOUBLE_EQ(TabHeaderIntegrator::chartBoxHeight(Value{{"height", 500}}, 14), 535);
    EXPECT_DOUBLE_EQ(TabHeaderIntegrator::chartBoxWidth(Value::object(), 14), 428);
}

// Sources are added from weakest to strongest: the line's application code, the header's instance
// code, the line's instance code, the integrator's own instance. Weaker ones stay set and each new
// one points to the other instance, so the answer flips b, a, b, a only if the order holds.
TEST_F(UserDashboardTest, InstanceOfALineByCodesInOrder)
{
    auto a = instanceOf(EntityType::oracleCloud, 1);
    a->instanceCode = QStringLiteral("IA");
    a->applicationCode = QStringLiteral("APPA");
    auto b = instanceOf(EntityType::oracleCloud, 2);
    b->instanceCode = QStringLiteral("IB");
    b->applicationCode = QStringLiteral("APPB");
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{a, b};
    TabLine line;
    line.applicationCode = QStringLiteral("APPB");
    TabHeaderIntegrator integrator;
    // An empty header carries no instance code, so the first lookup must go down to the line's
    // application code.
    integrator.tabHeader = std::make_shared<TabHeader>();
    EXPECT_EQ(integrator.appInstanceFor(line), b);
    integrator.tabHeader->instanceCode = QStringLiteral("IA");
    EXPECT_EQ(integrator.appInstanceFor(line), a);
    line.instanceCode = QStringLiteral("IB");
    EXPECT_EQ(integrator.appInstanceFor(line), b);
    integrator.appInstance = a;
    EXPECT_EQ(integrator.appInstanceFor(line), a);
}

TEST_F(UserDashboardTest, SavedQueriesRunTheirFirstPage)
{
    // A local entity pages its own table, whatever its stored address.
    exec("INSERT INTO menu_path (path_url, path_code, type, module_name, module_api, application_code, label) "
         "VALUES ('navigation_group', 'NAVG', 'local', 'LOCAL_ADMIN', 'Local', 'Local', 'Groups')");
    // Read before the form field is inserted, because that insert changes the last row id.
    const qint64 path = lastId();
    exec("INSERT INTO menu_form_field (menu_path_id, name, sequence) VALUES (?1, 'group_code', '10')", {Value(path)});
    // Three rows against a stored limit of 2, so a search that ignored the limit would return one
    // too many.
    for (int i = 0; i < 3; ++i)
        exec("INSERT INTO navigation_group (group_name, group_code) VALUES ('n', ?1)", {Value("G" + std::to_string(i))});
    exec("INSERT INTO saved_search_result (saved_result_name, saved_result_code, search_url, query_limit, menu_path_id, "
         "show_in_notification) VALUES ('Groups', 'Q1', 'http://ignored', 2, ?1, 1)",
         {Value(path)});
    const auto query = SavedSearchResultIntegrator::getNotificationSavedSearchResult();
    ASSERT_TRUE(query && query->entityDefinition);
    // The definition arrives with its form fields loaded, here the single group_code row.
    EXPECT_EQ(query->entityDefinition->formFields->size(), 1);
    const auto service = awaitTask(SavedSearchResultIntegrator::getAllSearchResults(query));
    ASSERT_TRUE(service && service->searchResult->items);
    EXPECT_EQ(service->searchResult->items->size(), 2u);
    // The badge counts the rows of the limited first page, hence 2 and not the 3 stored.
    EXPECT_EQ(awaitTask(NotificationCounter::countNotificationRows()), 2);

    // A stored limit beyond the bound of every page is read as the bound.
    SavedSearchResult huge = *query;
    // The largest 32-bit signed value, so arithmetic on an unbounded limit could overflow.
    huge.queryLimit = 2147483647;
    const auto bounded = awaitTask(SavedSearchResultIntegrator::getAllSearchResults(huge));
    ASSERT_TRUE(bounded && bounded->searchResult);
    EXPECT_EQ(bounded->searchResult->request.pageSize, PageSize::kMax);
    EXPECT_EQ(bounded->searchResult->items->size(), 3u);

    // Module and application must both match the query's menu path; INV with the right application
    // finds nothing.
    EXPECT_EQ(SavedSearchResultIntegrator::savedQueriesOf(QStringLiteral("LOCAL_ADMIN"), QStringLiteral("Local")).size(), 1u);
    EXPECT_TRUE(SavedSearchResultIntegrator::savedQueriesOf(QStringLiteral("INV"), QStringLiteral("Local")).empty());
    EXPECT_EQ(SavedSearchResultIntegrator::noResultsMessage(QStringLiteral("INV")), "No results found for INV .");
    EXPECT_EQ(SavedSearchResultIntegrator::noResultsMessage(std::nullopt), "No results found .");

    // Without a definition the run fails instead of fetching something arbitrary.
    SavedSearchResult orphan;
    // No menu path with this id is inserted and no definition is set, so there is nothing to tell
    // the search which entity to read.
    orphan.menuPathId = 999;
    EXPECT_THROW(awaitTask(SavedSearchResultIntegrator::getAllSearchResults(orphan)), std::runtime_error);
}

TEST_F(UserDashboardTest, TheBadgeCountsOnAfterAFailure)
{
    int calls = 0;
    NotificationCounter counter(
        [&calls]() -> QCoro::Task<int> {
            // Counted before the throw, so the failed call uses up number 2 and the next one
            // returns 30.
            ++calls;
            if (calls == 2)
                throw std::runtime_error("back end down");
            co_return calls * 10;
        },
        std::chrono::milliseconds(20));
    std::vector<std::optional<int>> counts;
    QObject::connect(&counter, &NotificationCounter::counted, [&counts](std::optional<int> c) { counts.push_back(c); });
    counter.start();
    QDeadlineTimer deadline(3000);
    // The counter's timer and coroutine advance only while events are processed. The deadline of 3
    // seconds ends the loop if counting stops after the failure.
    while (counts.size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // At least three, since one more count may arrive within the same round of events.
    ASSERT_GE(counts.size(), 3u);
    EXPECT_EQ(counts[0], std::optional<int>(10));
    EXPECT_EQ(counts[1], std::nullopt); // the neutral mark
    EXPECT_EQ(counts[2], std::optional<int>(30));
}

} // namespace
