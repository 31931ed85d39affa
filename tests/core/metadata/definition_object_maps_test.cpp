/*
 * Checks the object maps that repositories build from stored rows, where text columns holding JSON
 * become nested objects and a saved search gains the definition of its menu path. Each case stores
 * a row through a repository bound by class name and reads it back through the same one, so the
 * form registered for that class is applied. Registration must therefore come before the first
 * lookup. Much of the checking concerns fallbacks for missing or unreadable text.
 */
#include "core/db/db_fixture.h"
#include "core/db/db_repository.h"
#include "core/metadata/chart_definition.h"
#include "core/metadata/record_classes.h"
#include "support/printers.h"

class ObjectMapsTest : public DbFixture
{
protected:
    // As at the app's start: the record classes and object-map forms are known by name.
    void SetUp() override
    {
        DbFixture::SetUp();
        registerRecordClasses();
    }

    // The object map of a row just stored in the table of the class.
    Value objectMap(const QString &className, Value row)
    {
        // The result of the save is what the lookup uses to find the row again. EXPECT is used
        // because an ASSERT cannot return from a function that yields a value.
        DbRepository repo;
        repo.initEntity(className);
        const Value saved = repo.saveEntity(row, true);
        EXPECT_FALSE(saved.contains("error")) << saved.dump();
        return repo.findObjectByData(saved);
    }
};

TEST_F(ObjectMapsTest, DashboardTabContentFollowsItsType)
{
    const Value base = {{"tab_name", "t"}, {"tab_code", "T"}, {"sequence", 1}};
    Value chart = base;
    chart["content_type"] = "CHART";
    chart["tab_content"] = R"({"ChartList":{"tabName":"ChartList","enabledCharts":{"C1":10}}})";
    const Value charts = objectMap(QStringLiteral("DashboardTab"), chart)["tab_content"];
    EXPECT_EQ(charts["ChartList"]["enabledCharts"]["C1"], Value(10));

    Value empty = base;
    empty["content_type"] = "CHART";
    // With no content to read, the result is a navigation list even for a CHART tab. An unknown
    // content type ends the same way, although its text is valid JSON.
    EXPECT_EQ(objectMap(QStringLiteral("DashboardTab"), empty)["tab_content"]["NavigationList"]["tabName"], Value("NavigationList"));
    Value other = base;
    other["content_type"] = "SOMETHING";
    other["tab_content"] = "{}";
    EXPECT_EQ(objectMap(QStringLiteral("DashboardTab"), other)["tab_content"]["NavigationList"]["tabName"], Value("NavigationList"));
}

TEST_F(ObjectMapsTest, ChartDataAndReportColumnsBecomeObjects)
{
    const Value chart = {{"chart_name", "c"}, {"chart_code", "C"}, {"chart_type", "Pie"}};
    Value parsed = chart;
    // Read as the chart data record reads its text: pairs outside "chart_data" are no chart data,
    // and the tab keeps its own name.
    parsed["chart_data"] = R"({"tabName":"Sales","field1":"North"})";
    const Value flat = objectMap(QStringLiteral("ChartDefinition"), parsed)["chart_data"];
    EXPECT_EQ(flat["tabName"], Value("Chart Data"));
    EXPECT_TRUE(flat["field1"].is_null());
    // The stored form wraps its pairs: the form sees them beside the tab name.
    parsed["chart_data"] = R"({"chart_data":{"field1":"North","value1":12.0}})";
    const Value unwrapped = objectMap(QStringLiteral("ChartDefinition"), parsed)["chart_data"];
    EXPECT_EQ(unwrapped["field1"], Value("North"));
    EXPECT_EQ(unwrapped["value1"], Value(12.0));
    EXPECT_EQ(unwrapped["tabName"], Value("Chart Data"));
    for (const Value &unreadable : {Value("x"), Value(nullptr), Value("not json")}) {
        Value row = chart;
        row["chart_data"] = unreadable;
        const Value pairs = objectMap(QStringLiteral("ChartDefinition"), row)["chart_data"];
        EXPECT_EQ(pairs["tabName"], Value("Chart Data")) << unreadable.dump();
        // Comparing with a default ChartData covers all the pairs at once, so a half-filled result
        // would fail too.
        EXPECT_EQ(ChartData::fromValue(pairs), ChartData()) << unreadable.dump() << ": twenty empty pairs";
    }

    const Value report = {{"report_name", "r"}, {"report_code", "R"}, {"report_fields", R"({"fields":[]})"},
                          {"report_sources", "null"}};
    const Value map = objectMap(QStringLiteral("ReportDefinition"), report);
    EXPECT_TRUE(map["report_fields"].is_object());
    // The text "null" parses as JSON but names no sources, so the default list stands in. "Q1"
    // below is not JSON, and is kept as plain text instead of being replaced.
    EXPECT_EQ(map["report_sources"]["SavedSearchResultList"]["tabName"], Value("SavedSearchResultList"));
    Value kept = report;
    kept["report_sources"] = "Q1";
    EXPECT_EQ(objectMap(QStringLiteral("ReportDefinition"), kept)["report_sources"], Value("Q1"));
}

TEST_F(ObjectMapsTest, SavedSearchCarriesItsMenuPathsDefinition)
{
    // This row is not inserted by the test but expected in the fixture's database. Its id is
    // looked up rather than written down, so the test does not depend on numbering.
    const auto shipped = connection().findByColumnValues(QStringLiteral("menu_path"), {.values = {{"path_url", "module"}}, .exactMatch = true});
    ASSERT_EQ(shipped.size(), 1u);
    const Value search = {{"saved_result_name", "s"}, {"saved_result_code", "S"}, {"menu_path_id", shipped[0]["id"]}};
    const Value map = objectMap(QStringLiteral("SavedSearchResult"), search);
    ASSERT_TRUE(map.contains("entity_definition"));
    EXPECT_TRUE(map["entity_definition"].is_object());

    Value orphan = search;
    // No menu path has this id, so the search still loads, just without the extra key.
    orphan["menu_path_id"] = 99999;
    EXPECT_FALSE(objectMap(QStringLiteral("SavedSearchResult"), orphan).contains("entity_definition"));
}
