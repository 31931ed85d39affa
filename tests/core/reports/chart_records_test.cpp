/*
 * Checks how chart and report records are read from loosely typed JSON and written back as table
 * columns or stored text. Most tests parse a JSON literal, pass it to a record's reader and
 * compare the typed fields, then often turn the record back into a map or text to show that both
 * directions agree. Two tests also send a row through a form's DataRepository and require the same
 * result as the record's own reader. Those call registerConfigRecords before building the
 * repository. The tests that open a database reset the global states first, and close the
 * connection and reset again at the end.
 */
#include "core/db/db_connection.h"
#include "core/db/generic_entity.h"
#include "core/db/data_repository.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/config_record_repository.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/chart_definition.h"
#include "core/reports/chart_records.h"
#include "core/reports/report_records.h"
#include "core/shell/global_states.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

// Collects the keys in the order the map yields them, so comparing the result with a list checks
// the column order as well as the set of names.
QStringList keysOf(const Value &map)
{
    QStringList keys;
    for (const auto &[key, entry] : map.items())
        keys << QString::fromStdString(key);
    return keys;
}

// ---- chart header and chart field ----

TEST(ChartHeaderRecord, ReadsTheChartKindFlagsAndSizesByTheirRules)
{
    // Each row sets one kind of key and expects the other fields to stay unset. For the kind, an
    // absent key differs from a bad one: `{}` leaves it empty, while null, an empty text and the
    // unknown "Bubbles" all become HorizontalBar. The name is accepted with or without its
    // "ChartType." prefix.
    struct Case {
        const char *map;
        std::optional<ChartType> type;
        // A flag counts only when it is a number or numeric text. Both the JSON value true and the
        // text "true" therefore leave it unset; neither turns into 1.
        std::optional<qint64> showInDashboard;
        // Numeric text is cut to a whole number, not rounded: "450.9" gives 450. Text such as
        // "wide" leaves the width unset without an error.
        std::optional<qint64> width;
    } cases[] = {
        {R"({"chart_type":"ChartType.Pie"})", ChartType::Pie, std::nullopt, std::nullopt},
        {R"({"chartType":"Line"})", ChartType::Line, std::nullopt, std::nullopt},
        {R"({"chart_type":"Bubbles"})", ChartType::HorizontalBar, std::nullopt, std::nullopt},
        {R"({"chart_type":""})", ChartType::HorizontalBar, std::nullopt, std::nullopt},
        {R"({"chart_type":null})", ChartType::HorizontalBar, std::nullopt, std::nullopt},
        {R"({})", std::nullopt, std::nullopt, std::nullopt},
        // The camelCase flag wins when numeric; a non-numeric one leaves the column's.
        {R"({"showInDashboard":"1","show_in_dashboard":0})", std::nullopt, 1, std::nullopt},
        {R"({"showInDashboard":"yes","show_in_dashboard":"0"})", std::nullopt, 0, std::nullopt},
        {R"({"show_in_dashboard":true})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"show_in_dashboard":"true"})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"width":"450.9"})", std::nullopt, std::nullopt, 450},
        {R"({"width":"wide"})", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const ChartHeader h = ChartHeader::fromMap(Value::parse(c.map));
        EXPECT_EQ(h.chartType, c.type) << c.map;
        EXPECT_EQ(h.showInDashboard, c.showInDashboard) << c.map;
        EXPECT_EQ(h.width, c.width) << c.map;
    }
    // Of two keys of one text field, the later in the map wins.
    EXPECT_EQ(ChartHeader::fromMap(Value::parse(R"({"chartName":"A","chart_name":"B"})")).chartName, QStringLiteral("B"));
    // The same two spellings in the opposite order, so it is the position in the map that decides
    // here, unlike the flag above, where the camelCase spelling has priority.
    EXPECT_EQ(ChartHeader::fromMap(Value::parse(R"({"chart_name":"B","chartName":"A"})")).chartName, QStringLiteral("A"));
    // A text field is strict where the number fields are lenient: a number in chart_name throws
    // and is not converted to "5".
    EXPECT_THROW((void)ChartHeader::fromMap(Value::parse(R"({"chart_name":5})")), RecordTypeError);
}

TEST(ChartHeaderRecord, WritesTwentyTwoColumnsInTableOrder)
{
    ChartHeader made;
    made.chartName = QStringLiteral("Open Orders");
    made.width = 450;
    const Value row = made.toMapFromEntity();
    // Only two fields were set, yet every column must appear, so unset fields are written out and
    // not skipped.
    EXPECT_EQ(keysOf(row),
              QStringList({"id", "chart_name", "chart_code", "chart_type", "chart_data", "default_query_code", "path_url",
                           "path_code", "description", "icon", "application_code", "module_name", "module_api", "width",
                           "height", "show_in_dashboard", "show_in_navigator", "sequence", "rest_data_key", "type",
                           "show_in_all_dashboards", "show_in_all_navigators"}));
    // An unset id is written as -1, whereas other unset numbers, such as the height below, are
    // written as null.
    EXPECT_EQ(row["id"], -1);
    EXPECT_EQ(row["chart_type"], "HorizontalBar") << "an empty kind is written as HorizontalBar";
    EXPECT_EQ(row["width"], 450);
    EXPECT_TRUE(row["height"].is_null());
    // Reading the written row again shows that the reader understands the column names the writer
    // produces.
    EXPECT_EQ(ChartHeader::fromMap(row).chartName, QStringLiteral("Open Orders"));
    EXPECT_EQ(ChartHeader::metadata().checkBoxColumnNames,
              QStringList({"show_in_dashboard", "show_in_all_dashboards", "show_in_all_navigators"}));
}

TEST(ChartFieldRecord, TheCamelCaseLinkWinsOnlyWhenNumeric)
{
    // "x" is not numeric, so the 7 from the column key stays. In the next check "9" is numeric
    // text and replaces the 7 with 9.
    EXPECT_EQ(ChartField::fromMap(Value::parse(R"({"chart_definition_id":7,"chartDefinitionId":"x"})")).chartDefinitionId, 7);
    EXPECT_EQ(ChartField::fromMap(Value::parse(R"({"chart_definition_id":7,"chartDefinitionId":"9"})")).chartDefinitionId, 9);
    EXPECT_EQ(keysOf(ChartField::fromMap(Value::object()).toMapFromEntity()),
              QStringList({"id", "chart_definition_id", "field_name", "field_type", "description", "icon"}));
}

// ---- chart data ----

TEST(ChartDataRecord, UnreadableTextsGiveTwentyEmptyPairs)
{
    // The inputs are no text at all, a null string, an object without the wrapper key, a list,
    // broken JSON and a wrapper holding null. None of them may throw; each must equal a
    // default-constructed ChartData.
    for (const std::optional<QString> &text : {std::optional<QString>(), std::optional<QString>(QString()),
                                               std::optional<QString>(QStringLiteral("{}")), std::optional<QString>(QStringLiteral("[1,2]")),
                                               std::optional<QString>(QStringLiteral("{not json")),
                                               std::optional<QString>(QStringLiteral(R"({"chart_data":null})"))}) {
        const ChartData data = ChartData::fromString(text);
        EXPECT_EQ(data, ChartData()) << text.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(data.tabName, QStringLiteral("Chart Data"));
    }
    // A label that is no string, or a value that is no number, stays empty; the others are read.
    const ChartData mixed = ChartData::fromString(QStringLiteral(R"({"chart_data":{"field1":"A","value2":"3","field3":4,"value1":2}})"));
    // The keys count from 1 and the arrays from 0, so field1 and value1 land at index 0. The keys
    // are deliberately out of order in the text, because the pairs are matched by name and not by
    // position.
    EXPECT_EQ(mixed.fields[0], QStringLiteral("A"));
    EXPECT_EQ(mixed.values[0], 2.0);
    // value2 holds the text "3". Unlike the header's width, a chart value must be a real JSON
    // number, so numeric text is left empty.
    EXPECT_FALSE(mixed.values[1]);
    EXPECT_FALSE(mixed.fields[2]);
}

TEST(ChartDataRecord, TheStoredTextKeepsKeyOrderRealsAndReadsBack)
{
    ChartData data;
    data.fields[0] = QStringLiteral("Sales");
    data.values[0] = 12;
    const QString text = data.chartForDb();
    const Value parsed = Value::parse(text.toStdString());
    ASSERT_EQ(keysOf(parsed), QStringList({"chart_data"}));
    const QStringList keys = keysOf(parsed["chart_data"]);
    // Twenty labels come first and then twenty values, which puts field20 at index 19 and value1
    // at index 20. Pairs that were never set are still written, with null, so the count does not
    // depend on the content.
    ASSERT_EQ(keys.size(), 40);
    EXPECT_EQ(keys.first(), QStringLiteral("field1"));
    EXPECT_EQ(keys[19], QStringLiteral("field20"));
    EXPECT_EQ(keys[20], QStringLiteral("value1"));
    // Checked on the raw text, because the spelling of the number matters here: the whole number
    // 12 must be stored as 12.0.
    EXPECT_TRUE(text.contains(QStringLiteral(R"("value1":12.0)"))) << text.toStdString();
    EXPECT_TRUE(parsed["chart_data"]["value2"].is_null());
    EXPECT_EQ(ChartData::fromString(text), data);
}

TEST(ChartDataRecord, FortyFormFieldsAsTextOrSelect)
{
    ChartData data;
    data.fields[0] = QStringLiteral("A");
    data.values[0] = 12;
    // An empty choices object asks for plain text inputs; a filled one, further down, turns every
    // field into a select.
    const auto plain = data.getFormFieldsFromChartData(Value::object());
    // An ASSERT, since the lines below index up to element 21 and must not run on a shorter list.
    ASSERT_EQ(plain.size(), 40u);
    EXPECT_EQ(plain[0]->name, QStringLiteral("field1"));
    EXPECT_EQ(plain[0]->defaultValue, QStringLiteral("A"));
    EXPECT_EQ(plain[20]->name, QStringLiteral("value1"));
    // Form defaults are texts, so the value 12 appears as "12.0", the same spelling that
    // chartForDb stores.
    EXPECT_EQ(plain[20]->defaultValue, QStringLiteral("12.0"));
    EXPECT_FALSE(plain[21]->defaultValue) << "an empty value has no default";
    EXPECT_EQ(plain[0]->inputType, InputType::textField);
    const Value choices{{"a", "Alpha"}, {"b", "Beta"}};
    const auto selects = data.getFormFieldsFromChartData(choices);
    // The loop covers value fields as well as labels: both kinds get the select type and the full
    // list of choices.
    for (const auto &field : selects) {
        EXPECT_EQ(field->inputType, InputType::select) << field->name.value_or(QString()).toStdString();
        ASSERT_TRUE(field->selectList);
        EXPECT_EQ(*field->selectList, choices);
    }
}

TEST(ChartDefinitionRecord, ReadsAStoredRowAndItsKind)
{
    // The chart_data column is itself JSON text inside the row's JSON, which is why its quotes are
    // escaped. The row is parsed first, and the record then parses the column's text to reach
    // field1.
    const ChartDefinition d = ChartDefinition::fromMap(
        Value::parse(R"({"id":4,"chart_name":"Stock","chart_type":"Line","chart_data":"{\"chart_data\":{\"field1\":\"X\"}}"})"));
    EXPECT_EQ(d.id, 4);
    EXPECT_EQ(d.chartType, ChartType::Line);
    ASSERT_TRUE(d.chartData);
    EXPECT_EQ(d.chartData->fields[0], QStringLiteral("X"));
    EXPECT_TRUE(d.toString().contains(QStringLiteral("chartType: ChartType.Line")));
    // The id must be a JSON number. Numeric text is refused here, although link columns such as
    // chartDefinitionId accept it.
    EXPECT_THROW((void)ChartDefinitionRepository::fromMap(Value::parse(R"({"id":"4"})")), RecordTypeError);
    EXPECT_EQ(ChartDefinitionRepository::fromMap(Value::parse(R"({"id":4,"chart_type":""})")).chartType, ChartType::HorizontalBar);
}

TEST(ChartDefinitionRecord, DefaultsFillTheKindAndACodeFromTheName)
{
    // The first row has a kind, so its code stays null although a name is there to derive one
    // from. The second has an empty kind and the text "null" as code, so it gets HorizontalBar,
    // and "Open orders" becomes OPEN_ORDERS. An existing code is kept, and without a name no code
    // key is added.
    struct Case {
        const char *row;
        const char *expected;
    } cases[] = {
        {R"({"chart_type":"Line","chart_code":null,"chart_name":"a b"})", R"({"chart_type":"Line","chart_code":null,"chart_name":"a b"})"},
        {R"({"chart_type":"","chart_code":"null","chart_name":"Open orders"})",
         R"({"chart_type":"HorizontalBar","chart_code":"OPEN_ORDERS","chart_name":"Open orders"})"},
        {R"({"chart_code":"C1"})", R"({"chart_code":"C1","chart_type":"HorizontalBar"})"},
        {R"({})", R"({"chart_type":"HorizontalBar"})"},
    };
    for (const Case &c : cases) {
        // A fresh, modifiable copy for each case, because applyDefaults edits the row in place.
        Value row = Value::parse(c.row);
        ChartDefinitionRepository::applyDefaults(row);
        EXPECT_EQ(row, Value::parse(c.expected)) << c.row;
    }
}

// A save of a stored definition updates its row; a new one, or one without an id, inserts.
TEST(ChartDefinitionRecord, SaveHonoursNewAndStoredRows)
{
    TempDir dir;
    GlobalStates::reset();
    useTestDatabaseIn(dir.path());
    // Counts with plain SQL, so the check does not rely on the repository's own reading. front()
    // is valid because COUNT(*) without grouping yields one row even for an empty table.
    const auto count = [] {
        return LocalDataRepository::runSQL(QStringLiteral("SELECT COUNT(*) AS n FROM chart_definition")).front()["n"].get<qint64>();
    };
    const std::optional<Value> saved =
        ChartDefinitionRepository::saveEntity(Value{{"chart_name", "Stock"}, {"chart_code", "S"}, {"chart_type", "Pie"}}, true);
    ASSERT_TRUE(saved);
    // Turned back into a number before it goes into the next row, as the record's reader throws on
    // an id given as text.
    const qint64 id = value::toQString((*saved)["id"]).toLongLong(); // the new id comes back as text
    EXPECT_EQ(count(), 1);
    ASSERT_TRUE(ChartDefinitionRepository::saveEntity(
        Value{{"id", id}, {"chart_name", "Stock turns"}, {"chart_code", "S"}, {"chart_type", "Pie"}}, false));
    EXPECT_EQ(count(), 1) << "a stored row is updated, not copied";
    const std::vector<ChartDefinition> all = ChartDefinitionRepository::all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].chartName, QStringLiteral("Stock turns"));
    // The flag is false, as in the update above, but there is no id to find a row by, so this must
    // insert. The kind is missing and the code is null, so the defaults also derive the code
    // "OTHER" from the name.
    ASSERT_TRUE(ChartDefinitionRepository::saveEntity(Value{{"chart_name", "Other"}, {"chart_code", nullptr}}, false));
    EXPECT_EQ(count(), 2) << "a row without an id is inserted";
    // Index 1 relies on all() returning the new row after the earlier one.
    EXPECT_EQ(ChartDefinitionRepository::all()[1].chartCode, QStringLiteral("OTHER"));
    // Closed while the temporary directory object still exists, since the database was set up in
    // that directory.
    DbConnection::instance().close();
    GlobalStates::reset();
}

// A chart definition row reaches the user through the form (its object map and its "Chart Data"
// tab) and is saved back from the form: each of those roads reads the pairs as the record does.
TEST(ChartDefinitionRecord, EveryRoadReadsThePairsAsTheRecordDoes)
{
    TempDir dir;
    GlobalStates::reset();
    useTestDatabaseIn(dir.path());
    registerConfigRecords();
    // Only the chart_data column varies between cases. Except for the first, every stored value
    // must come out as empty pairs on both roads, without an error.
    struct Case {
        const char *name;
        Value stored; // the chart_data column
    } cases[] = {
        {"wrapped pairs", Value(R"({"chart_data":{"field1":"North","value1":12,"field2":"South","value2":2.5}})")},
        {"pairs without their wrapper are not chart data", Value(R"({"field1":"North","value1":12})")},
        {"a label that is no text and a value that is no number", Value(R"({"chart_data":{"field1":7,"value1":"12"}})")},
        {"not JSON", Value("{oops")},
        {"a list", Value("[1,2]")},
        {"nothing", Value(nullptr)},
    };
    DataRepository forms(TableBinding::forClass(QStringLiteral("ChartDefinition")));
    forms.initEntity(QStringLiteral("ChartDefinition"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Value row{{"id", 1}, {"chart_name", "Regions"}, {"chart_code", "R"}, {"chart_type", "Pie"}, {"chart_data", c.stored}};
        const ChartDefinition record = ChartDefinitionRepository::fromMap(row);
        // Even a null column must give a chartData object with empty pairs, which is why the
        // checks below can dereference it.
        ASSERT_TRUE(record.chartData);
        // The form's object map shows the record's pairs beside the tab name.
        const Value objectMap = forms.toObjectMapFromRowMap(row);
        EXPECT_EQ(objectMap["chart_data"]["tabName"], "Chart Data");
        // The object map carries tabName beside the pairs, and fromValue must accept that shape as
        // it is.
        EXPECT_EQ(ChartData::fromValue(objectMap["chart_data"]), *record.chartData);
        // Saved back from the form unchanged, the column holds the record's own text.
        EXPECT_EQ(ChartData::fromValue(objectMap["chart_data"]).chartForDb(), record.chartData->chartForDb());
    }
    // The tab's value fields show a whole number with its fraction, as the record writes it.
    const ChartData pairs = ChartData::fromValue(forms.toObjectMapFromRowMap(
        Value{{"chart_data", R"({"chart_data":{"field1":"North","value1":12}})"}})["chart_data"]);
    // Index 20 is value1, after the twenty labels. The stored 12 passes through the object map and
    // must still show as "12.0" in the form.
    EXPECT_EQ(pairs.getFormFieldsFromChartData(Value::object())[20]->defaultValue, QStringLiteral("12.0"));
    DbConnection::instance().close();
    GlobalStates::reset();
}

// ---- report records ----

TEST(ReportRecords, IntegersOnlyWhenNumericAndTheSequenceDefault)
{
    EXPECT_EQ(ReportLine::fromMap(Value::parse(R"({"report_header_id":3,"reportHeaderId":"x"})")).reportHeaderId, 3);
    // 10 stands both for a missing sequence and for one that is not numeric, such as "soon"; the
    // numeric text "25" is read as 25.
    EXPECT_EQ(ReportDefinition::fromMap(Value::parse(R"({"report_name":"R"})")).sequence, 10);
    EXPECT_EQ(ReportDefinition::fromMap(Value::parse(R"({"sequence":"25"})")).sequence, 25);
    EXPECT_EQ(ReportDefinition::fromMap(Value::parse(R"({"sequence":"soon"})")).sequence, 10);
    EXPECT_EQ(ReportDefinition::fromMap(Value::parse(R"({"reportName":"Stock"})")).reportName, QStringLiteral("Stock"));
    EXPECT_EQ(keysOf(ReportHeader::fromMap(Value::object()).toMapFromEntity()),
              QStringList({"id", "report_name", "report_code", "description", "icon", "header_entity_type",
                           "header_entity_code", "module_name", "application_code"}));
    EXPECT_EQ(ReportLine::metadata().readOnlyColumnNames, QStringList({"line_entity_code"}));
}

// The form of a report definition shows its fields as the record reads them.
TEST(ReportRecords, TheFormReadsTheFieldsAsTheRecordDoes)
{
    registerConfigRecords();
    DataRepository forms(TableBinding::forClass(QStringLiteral("ReportDefinition")));
    forms.initEntity(QStringLiteral("ReportDefinition"));
    // One element of the list. Each element is a JSON text of its own, so dumping the outer list
    // escapes it a second time.
    const QString qty = QStringLiteral(R"({"report_field":{"fieldName":"Qty","description":null,"reportFieldFunction":"sum"}})");
    struct Case {
        const char *name;
        QString stored;
        // Number of fields expected. An element that is an object and not a text still counts as
        // one field, while broken JSON or a missing list gives none.
        std::size_t fields;
    } cases[] = {
        {"two fields", QString::fromStdString(Value{{"report_fields", Value::array({qty.toStdString(), qty.toStdString()})}}.dump()), 2},
        {"an element that is no text", QStringLiteral(R"({"report_fields":[{"report_field":{"fieldName":"x"}}]})"), 1},
        {"not JSON", QStringLiteral("{oops"), 0},
        {"no list", QStringLiteral(R"({"other":1})"), 0},
    };
    for (const Case &c : cases) {
        // The same stored text goes to the form and to the record, so any difference below comes
        // from the reading and not from the input.
        const Value objectMap = forms.toObjectMapFromRowMap(Value{{"report_name", "R"}, {"report_fields", c.stored.toStdString()}});
        const ReportDefinition record = ReportDefinition::fromMap(Value{{"report_fields", c.stored.toStdString()}});
        ASSERT_TRUE(record.reportFields) << c.name;
        EXPECT_EQ(record.reportFields->fields.size(), c.fields) << c.name;
        EXPECT_EQ(objectMap["report_fields"], record.reportFields->toStoredValue()) << c.name;
        // Dumps the form's value to text and reads it again, so that a save from the form would
        // not lose or add fields.
        const ReportSelect again = ReportSelect::fromString(value::dump(objectMap["report_fields"]));
        EXPECT_EQ(again.fields.size(), c.fields) << c.name << ": the form's value reads back to the same fields";
    }
    // A single field's text is valid JSON but has no report_fields list, so the result is an empty
    // list inside the wrapper. The first index is the column, the second the wrapper's key.
    EXPECT_EQ(forms.toObjectMapFromRowMap(Value{{"report_fields", qty.toStdString()}})["report_fields"]["report_fields"].size(), 0u);
    EXPECT_THROW((void)forms.toObjectMapFromRowMap(Value{{"report_fields", R"({"report_fields":{}})"}}), RecordTypeError)
        << "a report_fields that is no list fails the read, as the record's does";
    // An empty text leaves the key out of the object map altogether, unlike unreadable text, which
    // gives an empty list.
    EXPECT_FALSE(forms.toObjectMapFromRowMap(Value{{"report_fields", ""}}).contains("report_fields"));
}

TEST(ReportRecords, ReportFieldsReadFromTheirJsonTexts)
{
    const QString field1 = QStringLiteral(R"({"report_field":{"fieldName":"Qty","description":"Quantity","reportFieldFunction":null}})");
    const QString field2 = QStringLiteral(R"({"report_field":{"fieldName":"Qty","reportFieldFunction":"sum"}})");
    // The field texts are put in as strings, not as parsed objects, to match the stored format the
    // reader expects.
    Value stored{{"report_fields", Value::array({field1.toStdString(), field2.toStdString()})}};
    const ReportSelect two = ReportSelect::fromString(QString::fromStdString(stored.dump()));
    ASSERT_EQ(two.fields.size(), 2u);
    EXPECT_EQ(two.fields[0]->description, QStringLiteral("Quantity"));
    EXPECT_EQ(two.fields[1]->reportFieldFunction, ReportFieldFunction::sum);
    EXPECT_NE(two.fields[0], two.fields[1]);

    // Here the element is an object where a JSON text is expected. It is not dropped, so the list
    // keeps its length, but its content is not read.
    const ReportSelect objectElement = ReportSelect::fromString(QStringLiteral(R"({"report_fields":[{"report_field":{"fieldName":"x"}}]})"));
    ASSERT_EQ(objectElement.fields.size(), 1u);
    EXPECT_FALSE(objectElement.fields[0]->fieldName) << "an element that is no text gives an empty field";
    EXPECT_TRUE(ReportSelect::fromString(QStringLiteral("{oops")).fields.empty());
    // Broken JSON is tolerated, but readable JSON of the wrong type is an error: an object in
    // place of the list throws, and so does a number as fieldName.
    EXPECT_THROW((void)ReportSelect::fromString(QStringLiteral(R"({"report_fields":{}})")), RecordTypeError);
    EXPECT_THROW((void)ReportField::fromString(Value(R"({"report_field":{"fieldName":5}})")), RecordTypeError);
}

} // namespace
