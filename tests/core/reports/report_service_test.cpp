/*
 * Runs reports against local tables and checks the sections they give. A report is a report_header
 * row: with an entity type and code on it, that one source is split into groups by its first
 * value, and without them each report_line names a source of its own. The helpers insert these
 * rows, run() creates a service and awaits its sections, and titles() reads the title list the
 * sections share. The last tests need no run: they cover the page-size address and the report
 * lists.
 */
#include "core/db/local_data_repository.h"
#include "core/loader/backend_fixture.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/saved_search_result.h"
#include "core/reports/report_service.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "support/await_task.h"

namespace {

// Each test starts with two menu sources, one of them without rows, and one saved query.
class ReportServiceTest : public BackendFixture {
protected:
    ReportServiceTest()
    {
        // The local tables the report sections read; their first column groups a header report.
        exec("CREATE TABLE report_orders (status TEXT, amount REAL, id INTEGER PRIMARY KEY)");
        // Stays without rows, for the case of a source that exists but holds nothing.
        exec("CREATE TABLE report_empty (status TEXT, id INTEGER PRIMARY KEY)");
        addMenuPath(Value{{"path_url", "report_orders"}, {"path_code", "ORDERS"}, {"type", "local"}, {"label", "Orders"}});
        addMenuPath(Value{{"path_url", "report_empty"}, {"path_code", "EMPTY"}, {"type", "local"}, {"label", "Nothing"}});
        for (const auto &[status, amount] : {std::pair("A", 1.0), std::pair("B", 2.0), std::pair("A", 3.0)})
            exec("INSERT INTO report_orders (status, amount) VALUES (?1, ?2)", {Value(status), Value(amount)});
        // The first value of each item is its kind, so a header report on this query gives group X
        // with n 1 and 3, and group Y with n 2.
        addSavedQuery("Q1", "Open lines", R"([{"kind":"X","n":1},{"kind":"Y","n":2},{"kind":"X","n":3}])");
    }

    static void exec(const char *sql, const SqlParams &params = {}) { DbConnection::instance().database().exec(sql, params); }
    // Gives the id of the latest insert on this connection, so it has to be asked for before
    // another row is inserted.
    static qint64 lastId() { return DbConnection::instance().database().lastInsertRowId(); }

    // Without items the column is stored as NULL, not as an empty text.
    static void addSavedQuery(const char *code, const char *name, std::optional<const char *> items)
    {
        exec("INSERT INTO saved_search_result (saved_result_name, saved_result_code, result_items) VALUES (?1, ?2, ?3)",
             {Value(name), Value(code), items ? Value(*items) : Value(nullptr)});
    }

    // Without arguments the type and code stay NULL, which makes a report that is built from its
    // lines. With both given it is a header report.
    static qint64 addReport(std::optional<const char *> type = std::nullopt, std::optional<const char *> code = std::nullopt)
    {
        exec("INSERT INTO report_header (report_name, report_code, header_entity_type, header_entity_code) VALUES ('R', 'R', ?1, ?2)",
             {type ? Value(*type) : Value(nullptr), code ? Value(*code) : Value(nullptr)});
        return lastId();
    }
    static void addLine(qint64 report, const char *type, const char *code)
    {
        exec("INSERT INTO report_line (report_header_id, line_entity_type, line_entity_code) VALUES (?1, ?2, ?3)",
             {Value(report), Value(type), Value(code)});
    }

    // Makes a new service for every call, so nothing kept by an earlier run can show up in the
    // result.
    static std::vector<MenuAndSearchResult> run(qint64 report)
    {
        return awaitTask(ReportService::create(std::nullopt, report)->getAllSearchResults());
    }

    static QStringList titles(const std::vector<MenuAndSearchResult> &sections)
    {
        QStringList out;
        if (!sections.empty())
            for (const std::optional<QString> &title : *sections.front().reportTitle)
                out << title.value_or(QStringLiteral("<none>"));
        return out;
    }
};

// Sections follow the lines whatever their kinds; a code that matches nothing gives no section.
TEST_F(ReportServiceTest, AMixedReportKeepsEverySectionInLineOrder)
{
    // Five lines give three sections. NO_SUCH_PATH matches no menu path and CHART is not a kind
    // that is read, while EMPTY is a known source and keeps its section although it has no rows.
    const qint64 report = addReport();
    addLine(report, "MENU", "ORDERS");
    addLine(report, "SAVED_QUERY", "Q1");
    addLine(report, "MENU", "NO_SUCH_PATH");
    addLine(report, "CHART", "ORDERS");
    addLine(report, "MENU", "EMPTY");
    const std::vector<MenuAndSearchResult> sections = run(report);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].type, MenuAndSearchResultType::MENU);
    EXPECT_EQ(sections[1].type, MenuAndSearchResultType::SAVED_QUERY);
    EXPECT_EQ(sections[2].type, MenuAndSearchResultType::MENU);
    EXPECT_EQ(titles(sections), QStringList({"Orders", "Open lines", "Nothing"}));
    // The titles of skipped lines must not leave gaps either, or the list would no longer match
    // the sections by position.
    for (const MenuAndSearchResult &s : sections)
        EXPECT_EQ(s.reportTitle, sections.front().reportTitle) << "one title list for the run";
    ASSERT_TRUE(sections[0].searchResultService->searchResult->items);
    EXPECT_EQ(sections[0].searchResultService->searchResult->items->size(), 3u);
    EXPECT_EQ(sections[1].savedSearchResult->savedResultCode, QStringLiteral("Q1"));
}

TEST_F(ReportServiceTest, AHeaderReportIsSplitByItsRowsFirstValue)
{
    // The status column comes first in the table, so it forms the groups: A takes the amounts 1
    // and 3, B takes 2. The titles are these values, not the menu label.
    const qint64 report = addReport("MENU", "ORDERS");
    addLine(report, "SAVED_QUERY", "Q1"); // a header report reads no lines
    const std::vector<MenuAndSearchResult> sections = run(report);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(titles(sections), QStringList({"A", "B"}));
    EXPECT_EQ(sections[0].searchResultService->searchResult->count, 2);
    EXPECT_EQ(sections[1].searchResultService->searchResult->count, 1);
    // The second row of group A was inserted third, after the row of B.
    EXPECT_EQ((*sections[0].searchResultService->searchResult->items)[1]["amount"], 3.0) << "rows keep their order";
    EXPECT_EQ(sections[1].menuPath->pathCode, QStringLiteral("ORDERS"));

    const qint64 saved = addReport("SAVED_QUERY", "Q1");
    const std::vector<MenuAndSearchResult> queries = run(saved);
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(titles(queries), QStringList({"X", "Y"}));
    // A group of a saved query keeps its items as JSON text, so they are parsed before they are
    // counted.
    EXPECT_EQ(Value::parse(queries[0].savedSearchResult->resultItems->toStdString()).size(), 2u);
    EXPECT_EQ(queries[1].savedSearchResult->savedResultName, QStringLiteral("Open lines"));
}

TEST_F(ReportServiceTest, EmptyUnknownAndUnreadableHeaderReports)
{
    // A local header report without rows is its one empty section, not a failure.
    const std::vector<MenuAndSearchResult> empty = run(addReport("MENU", "EMPTY"));
    ASSERT_EQ(empty.size(), 1u);
    // With no row there is no first value to use as title, so the label of the menu path stands
    // in.
    EXPECT_EQ(titles(empty), QStringList({"Nothing"}));
    EXPECT_TRUE(run(addReport("CHART", "ORDERS")).empty()) << "another source kind gives nothing";
    EXPECT_TRUE(run(4242).empty()) << "a report that is not there";
    // The text is stored without complaint and fails only when the report has to read it as a
    // list.
    addSavedQuery("BROKEN", "Broken", "{not a list");
    EXPECT_THROW((void)run(addReport("SAVED_QUERY", "BROKEN")), std::exception);
}

TEST_F(ReportServiceTest, ASecondCallReadsNothingAgain)
{
    const qint64 report = addReport();
    addLine(report, "MENU", "ORDERS");
    // The same service must be asked twice here; run() would make a new one that reads the tables
    // again.
    auto service = ReportService::create(std::nullopt, report);
    const auto first = awaitTask(service->getAllSearchResults());
    exec("DELETE FROM report_line");
    const auto second = awaitTask(service->getAllSearchResults());
    ASSERT_EQ(second.size(), 1u);
    // Comparing the pointers shows that the first result is handed out again, not an equal one
    // that was built anew.
    EXPECT_EQ(second[0].searchResultService, first[0].searchResultService);
}

// The page-size parameter follows each back end's own rule.
TEST(ReportSearchAddress, TheLimitJoinsTheAddressByTheBackEndsRule)
{
    // The parameter is joined with "?" to an address that has none yet and with "&" otherwise, and
    // its name depends on the back end. A Salesforce address stays as it is. A missing address is
    // written as the text "null".
    struct Case {
        std::optional<QString> address;
        std::optional<EntityType> kind;
        const char *expected;
    } cases[] = {
        {QStringLiteral("https://h/orders"), EntityType::oracleCloud, "https://h/orders?limit=500"},
        {QStringLiteral("https://h/orders?q=Status=OPEN"), EntityType::oracleCloud, "https://h/orders?q=Status=OPEN&limit=500"},
        {QStringLiteral("https://h/A_Order"), EntityType::sapHanaCloud, "https://h/A_Order?$top=500"},
        {QStringLiteral("https://h/x?sysparm_query=a"), EntityType::serviceNow, "https://h/x?sysparm_query=a&sysparm_limit=500"},
        {QStringLiteral("https://h/query?q=SELECT Id FROM Account"), EntityType::salesForce, "https://h/query?q=SELECT Id FROM Account"},
        {std::nullopt, EntityType::oracleCloud, "null?limit=500"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportService::reportSearchAddress(c.address, c.kind, 500), QString::fromLatin1(c.expected)) << c.expected;
}

TEST_F(ReportServiceTest, ReportListsAndTheirEmptyMessage)
{
    // Both reports belong to module INV but to different applications, so filtering by module and
    // application finds one of them and filtering by module alone finds both.
    exec("INSERT INTO report_header (report_name, report_code, module_name, application_code, icon) "
         "VALUES ('Stock', 'S', 'INV', 'APP', 'account_balance')");
    exec("INSERT INTO report_header (report_name, report_code, module_name, application_code) VALUES ('Other', 'O', 'INV', 'ZZ')");
    EXPECT_EQ(ReportHeaderIntegrator(QStringLiteral("INV"), QStringLiteral("APP")).reports().size(), 1u);
    EXPECT_EQ(ReportHeaderIntegrator(QStringLiteral("INV")).reports().size(), 2u);
    // The blank before the full stop belongs to the message, with or without a module name.
    EXPECT_EQ(ReportHeaderIntegrator(QStringLiteral("M")).noReportsMessage(), QStringLiteral("No reports found for M ."));
    EXPECT_EQ(ReportHeaderIntegrator().noReportsMessage(), QStringLiteral("No reports found ."));
    const std::vector<ReportHeader> all = ReportHeaderIntegrator().reports();
    EXPECT_EQ(ReportHeaderIntegrator::iconOf(all[0]), QStringLiteral("account_balance"));
    // The second report was inserted without an icon and gets the default one.
    EXPECT_EQ(ReportHeaderIntegrator::iconOf(all[1]), QStringLiteral("data_array"));
}

} // namespace
