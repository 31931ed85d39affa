/*
 * Runs the update functions for navigation groups, app instances, chart definitions and dashboard
 * tabs on records built in memory, and checks what they leave in the form data. Each update works
 * in place: a test builds a FormHeader, calls the function once and reads the changed key back.
 * Codes depend on the record's own values alone. Tab contents and chart pairs also need edits,
 * which the helpers put in the changedData of child documents, keyed by row index as text.
 */
#include "core/document/form_header.h"
#include "core/metadata/chart_definition.h"
#include "core/record/local_table_updates.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<FormHeader> record(Value values)
{
    // The values move into a newly allocated Value, so no two records built here start from the
    // same object.
    return FormHeader::withData(std::make_shared<Value>(std::move(values)));
}

// One row of the table test: the update runs on a record made from the given values, then the
// entry under codeKey is compared with expectedCode.
struct CodeCase {
    const char *name;
    // A plain function pointer lets one test body serve the updates of four different tables.
    void (*update)(FormHeader &);
    Value given;
    const char *codeKey;
    Value expectedCode;
};

class CodeFromName : public testing::TestWithParam<CodeCase> {};

// In these cases an id of null, "-1" or the text "null" marks a new record. Its code is the name
// in upper case with blanks as underscores, so "Stock Control" gives STOCK_CONTROL, and a code
// copied from another record is replaced.
TEST_P(CodeFromName, NewRecordsTakeTheirCodeFromTheirName)
{
    auto doc = record(GetParam().given);
    GetParam().update(*doc);
    EXPECT_EQ((*doc->formData)[GetParam().codeKey], GetParam().expectedCode) << GetParam().name;
}

// Two cases do not follow the id. An instance with id 4 still gets a new code because its stored
// code is the literal INSTANCE_CODE, and a null group_name leaves the code X in place although the
// id is null.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeFromName,
    testing::Values(
        CodeCase{"new group", &FormLocalUpdates::updateFieldValuesForNavigationGroup,
                 Value{{"id", nullptr}, {"group_name", "Stock Control"}, {"group_code", nullptr}}, "group_code", Value("STOCK_CONTROL")},
        CodeCase{"renamed group keeps its code", &FormLocalUpdates::updateFieldValuesForNavigationGroup,
                 Value{{"id", 12}, {"group_name", "Stock Control"}, {"group_code", "INV"}}, "group_code", Value("INV")},
        CodeCase{"copied group", &FormLocalUpdates::updateFieldValuesForNavigationGroup,
                 Value{{"id", "-1"}, {"group_name", "Cycle Counts"}, {"group_code", "INV"}}, "group_code", Value("CYCLE_COUNTS")},
        CodeCase{"instance still named INSTANCE_CODE", &FormLocalUpdates::updateFieldValuesForAppInstance,
                 Value{{"id", 4}, {"instance_name", "Vision Ops"}, {"instance_code", "INSTANCE_CODE"}}, "instance_code",
                 Value("VISION_OPS")},
        CodeCase{"existing instance", &FormLocalUpdates::updateFieldValuesForAppInstance,
                 Value{{"id", 4}, {"instance_name", "Vision Ops"}, {"instance_code", "VIS"}}, "instance_code", Value("VIS")},
        CodeCase{"copied chart counts as new", &FormLocalUpdates::updateFieldValuesForChartDefinition,
                 Value{{"id", "-1"}, {"chart_name", "Sales"}, {"chart_code", "C1"}}, "chart_code", Value("SALES")},
        CodeCase{"chart without id", &FormLocalUpdates::updateFieldValuesForChartDefinition,
                 Value{{"id", nullptr}, {"chart_name", "Sales"}, {"chart_code", "C1"}}, "chart_code", Value("SALES")},
        CodeCase{"existing chart", &FormLocalUpdates::updateFieldValuesForChartDefinition,
                 Value{{"id", 5}, {"chart_name", "Sales"}, {"chart_code", "C1"}}, "chart_code", Value("C1")},
        CodeCase{"name that is no text", &FormLocalUpdates::updateFieldValuesForNavigationGroup,
                 Value{{"id", nullptr}, {"group_name", nullptr}, {"group_code", "X"}}, "group_code", Value("X")},
        CodeCase{"tab without content type", &FormLocalUpdates::updateFieldValuesForDashboardTab,
                 Value{{"id", "null"}, {"tab_name", "My Tab"}, {"tab_code", nullptr}}, "tab_code", Value("MY_TAB")}));

// A dashboard tab of one content type whose tab content tab shows `items` with `changes` made.
std::shared_ptr<FormHeader> dashboardTab(const char *type, Value stored, Value items, Value changes)
{
    auto doc = record(Value{{"id", 3}, {"tab_name", "T"}, {"tab_code", "T"}, {"content_type", type}, {"tab_content", stored}});
    // The items are the child's form data, while the edits lie apart in its changedData. An edit
    // under "2" therefore belongs to the third item.
    auto tab = FormHeader::withData(std::make_shared<Value>(Value{{"items", std::move(items)}}));
    (*tab->changedData)["tab_content"] = std::move(changes);
    doc->childForms->insert(QStringLiteral("content"), tab);
    return doc;
}

TEST(LocalTableUpdates, TabContentFollowsTheRowsEnabledOnItsTab)
{
    const Value rows = {{{"reportCode", "Q1"}}, {{"reportCode", "Q2"}}, {{"reportCode", "Q3"}}};
    // Edit 0 switches Q1 off, so it leaves the list. Edit 2 switches Q3 on with a flag and a
    // sequence that are both text. Q2 has no edit and was not enabled before, so it stays out.
    auto doc = dashboardTab("SAVED_QUERY", Value(R"({"SavedSearchResultList":{"tabName":"SavedSearchResultList","enabledQueries":{"Q1":1}}})"),
                            rows, Value{{"0", {{"enable_flag", false}}}, {"2", {{"enable_flag", "true"}, {"sequence", "5"}}}});
    FormLocalUpdates::updateFieldValuesForDashboardTab(*doc);
    // The content is compared as one string, so the key order and the sequence 5 as a number, not
    // as text, are part of the check.
    EXPECT_EQ((*doc->formData)["tab_content"],
              Value(R"({"SavedSearchResultList":{"tabName":"SavedSearchResultList","enabledQueries":{"Q3":5}}})"));

    // An item already enabled keeps its place with its new sequence; an empty sequence is 100.
    auto nav = dashboardTab("NAV_MENU", Value{{"NavigationList", {{"tabName", "NavigationList"}, {"enabledButtons", {{"A", 1}, {"B", 2}}}}}},
                            Value{{{"name", "A"}}, {{"name", "C"}}},
                            Value{{"1", {{"enable_flag", true}, {"sequence", ""}}}, {"0", {{"enable_flag", true}, {"sequence", 7.9}}},
                                  {"9", {{"enable_flag", true}}}, {"x", {{"enable_flag", true}}}});
    // The stored content is an object this time, yet the result is text again. A goes from 1 to 7
    // because 7.9 loses its fraction, and B has no edit and stays at 2. The edits "9", past the
    // two items, and "x", which is no index, add nothing.
    FormLocalUpdates::updateFieldValuesForDashboardTab(*nav);
    EXPECT_EQ((*nav->formData)["tab_content"],
              Value(R"({"NavigationList":{"tabName":"NavigationList","enabledButtons":{"A":7,"B":2,"C":100}}})"));
}

TEST(LocalTableUpdates, TheLastEnabledItemCanBeDisabled)
{
    auto doc = dashboardTab("CHART", Value(R"({"ChartList":{"tabName":"ChartList","enabledCharts":{"C1":1}}})"),
                            Value{{{"chartCode", "C1"}}}, Value{{"0", {{"enable_flag", "false"}}}});
    FormLocalUpdates::updateFieldValuesForDashboardTab(*doc);
    // The text is parsed again because a null list and an empty one are both accepted, which a
    // comparison with one fixed string could not express.
    const std::optional<Value> stored = value::parse(value::toQString((*doc->formData)["tab_content"]));
    ASSERT_TRUE(stored);
    const Value charts = (*stored)["ChartList"]["enabledCharts"];
    EXPECT_TRUE(charts.is_null() || charts.empty()) << stored->dump();

    // Without edits, a stored content is left exactly as it was.
    auto untouched = dashboardTab("CHART", Value("kept"), Value::array(), Value::object());
    // The text "kept" is not JSON, so it can only survive if the content is not rebuilt when there
    // are no edits.
    FormLocalUpdates::updateFieldValuesForDashboardTab(*untouched);
    EXPECT_EQ((*untouched->formData)["tab_content"], Value("kept"));
}

// Builds a chart record whose edits lie two levels down: in the changedData of the first line of a
// child tab. The id 5 makes it an existing chart, so its code C1 is not at stake.
std::shared_ptr<FormHeader> chartWithEdits(Value chartData, Value changes)
{
    auto doc = record(Value{{"id", 5}, {"chart_name", "Sales"}, {"chart_code", "C1"}, {"chart_data", std::move(chartData)}});
    auto line = FormHeader::noParams();
    (*line->changedData)["chart_data"] = std::move(changes);
    auto tab = FormHeader::noParams();
    tab->formLines->push_back(line);
    doc->childForms->insert(QStringLiteral("data"), tab);
    return doc;
}

TEST(LocalTableUpdates, ChartPairsTakeTheEditedRowsAndGoBackIntoTheRecord)
{
    // The chart data arrives as its stored text; the edits still reach the record.
    auto doc = chartWithEdits(Value(R"({"tabName":"Chart Data","field1":"Old","value1":1.0})"),
                              Value{{"0", {{"field1", "North"}, {"value1", "12.5"}, {"colour", "red"}}},
                                    {"1", {{"value1", 3}, {"value2", ""}, {"field20", 7}}}});
    // The edits are applied row by row: value1 becomes 12.5 from row 0 and then 3 from row 1.
    // Values turn into numbers and an empty text into null, while the number 7 given for field20
    // turns into the text "7". The key colour names no pair and is dropped.
    FormLocalUpdates::updateFieldValuesForChartDefinition(*doc);
    const Value &chart = (*doc->formData)["chart_data"];
    ASSERT_TRUE(chart.is_object()) << chart.dump();
    EXPECT_EQ(chart["field1"], Value("North"));
    EXPECT_EQ(chart["value1"], Value(3.0)) << "a later row wins";
    EXPECT_TRUE(chart["value2"].is_null());
    EXPECT_EQ(chart["field20"], Value("7"));
    EXPECT_FALSE(chart.contains("colour"));
    // Stored wrapped, pairs in their order, values as reals; the text reads back to the same pairs.
    const Value stored = Value::parse(ChartData::fromValue(chart).chartForDb().toStdString());
    ASSERT_TRUE(stored.contains("chart_data")) << stored.dump();
    // Only a few entries were set, yet 40 are written, so the unset ones are stored too.
    EXPECT_EQ(stored["chart_data"].size(), 40u);
    EXPECT_EQ(stored["chart_data"].begin().key(), "field1");
    EXPECT_EQ(stored["chart_data"]["field1"], Value("North"));
    EXPECT_EQ(stored["chart_data"]["value1"], Value(3.0));
    EXPECT_TRUE(stored["chart_data"]["value2"].is_null());
    // Reading the stored text back has to undo the chart_data wrapper; fields counts from zero, so
    // field1 is at index 0.
    EXPECT_EQ(ChartData::fromValue(Value(ChartData::fromValue(chart).chartForDb().toStdString())).fields[0], QStringLiteral("North"));

    // A text that is no number stops the update with an exception, unlike the empty text above,
    // which is stored as null.
    auto wrong = chartWithEdits(Value::object(), Value{{"0", {{"value1", "lots"}}}});
    EXPECT_THROW(FormLocalUpdates::updateFieldValuesForChartDefinition(*wrong), std::invalid_argument);

    // A first tab without lines ends the pair update; the code rule has run before it.
    auto noLines = record(Value{{"id", nullptr}, {"chart_name", "Stock Turns"}, {"chart_code", nullptr}, {"chart_data", "{}"}});
    noLines->childForms->insert(QStringLiteral("data"), FormHeader::noParams());
    FormLocalUpdates::updateFieldValuesForChartDefinition(*noLines);
    EXPECT_EQ((*noLines->formData)["chart_code"], Value("STOCK_TURNS"));
}

} // namespace
