/*
 * Pins down how the biz-test records are built from a JSON map, which columns their metadata
 * lists, and that a record written to a map is read back equal. A test parses a literal text,
 * hands the map to a record's fromMap and compares single fields, whole records or column lists.
 * The tests share no state, so their order does not matter.
 */
#include "core/biztest/biz_test_records.h"

#include <gtest/gtest.h>

namespace {

Value json(const char *text) { return Value::parse(text); }

// Integers are read when numeric: the camelCase key first, a text that reads as a number
// truncated toward zero, anything else absent.
TEST(BizTestRecords, IntegersAreReadWhenNumeric)
{
    // A key counts only if its value reads as a number: {"instanceId":"abc","instance_id":5} gives
    // 5, because "abc" does not and the snake_case key is read instead. A boolean is no number
    // either, so true leaves the field absent.
    struct Case {
        const char *map;
        std::optional<qint64> instanceId;
        std::optional<qint64> id;
    } cases[] = {
        {R"({"instanceId":"abc","instance_id":5})", 5, std::nullopt},
        {R"({"instanceId":3,"instance_id":5})", 3, std::nullopt},
        {R"({"id":"12.7"})", std::nullopt, 12},
        {R"({"id":"-3.5"})", std::nullopt, -3},
        {R"({"id":7.9})", std::nullopt, 7},
        {R"({"id":"seven"})", std::nullopt, std::nullopt},
        {R"({"instanceId":true})", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const BizTestCase record = BizTestCase::fromMap(json(c.map));
        EXPECT_EQ(record.instanceId, c.instanceId) << c.map;
        EXPECT_EQ(record.id, c.id) << c.map;
    }
    const BizTestScenario scenario = BizTestScenario::fromMap(json(R"({"runSequence":null,"run_sequence":"4"})"));
    EXPECT_EQ(scenario.runSequence, 4);
}

// A text column given under both keys takes the later entry; unknown keys change nothing.
TEST(BizTestRecords, TheLaterTextKeyWins)
{
    EXPECT_EQ(BizTestCase::fromMap(json(R"({"caseName":"a","case_name":"b"})")).caseName, QStringLiteral("b"));
    // The second map yields "a" only because Value keeps the order of the text; sorted by key,
    // caseName would come before case_name and "b" would win here too.
    EXPECT_EQ(BizTestCase::fromMap(json(R"({"case_name":"b","caseName":"a","other":1})")).caseName, QStringLiteral("a"));
    const BizTestValidation camel = BizTestValidation::fromMap(json(R"({"expectedValue":"5","jsMethod":"check"})"));
    const BizTestValidation snake = BizTestValidation::fromMap(json(R"({"expected_value":"5","js_method":"check"})"));
    EXPECT_EQ(camel, snake);
    EXPECT_EQ(camel.expectedValue, QStringLiteral("5"));
    EXPECT_EQ(BizTestHeader::fromMap(json(R"({"elementName":"Accept","value":"json","bizTestCaseId":"2"})")).bizTestCaseId, 2);
}

TEST(BizTestRecords, ATextColumnHoldingANumberFailsToBuild)
{
    EXPECT_THROW((void)BizTestHeader::fromMap(json(R"({"description":5})")), RecordTypeError);
    EXPECT_EQ(BizTestHeader::fromMap(json(R"({"description":"5"})")).description, QStringLiteral("5"));
    // An empty map builds a record without an error, and its fields stay absent, even the ones the
    // metadata lists as required.
    const BizTestParam empty = BizTestParam::fromMap(Value::object());
    EXPECT_FALSE(empty.id || empty.elementName || empty.value || empty.bizTestCaseId);
}

TEST(BizTestRecords, ColumnListsAreAlphabeticalAndRequiredColumnsFollowTheTable)
{
    // QStringList compares order as well as content, so a column added to the record has to be
    // added here at its alphabetical place.
    EXPECT_EQ(*BizTestCase::metadata().entityColumnNames,
              QStringList({"case_name", "description", "end_point", "header_accept", "icon", "id", "instance_id", "path_id",
                           "post_data_type", "request_body", "request_type", "resource_path", "response_data_type",
                           "run_sequence", "server_response"}));
    EXPECT_EQ(*BizTestCase::metadata().requiredColumnNames, QStringList({"case_name", "request_type"}));
    EXPECT_EQ(*BizTestHeader::metadata().entityColumnNames,
              QStringList({"biz_test_case_id", "condition", "description", "element_name", "id", "value"}));
    EXPECT_EQ(*BizTestParam::metadata().requiredColumnNames, QStringList({"biz_test_case_id", "element_name", "value"}));
    EXPECT_EQ(*BizTestValidation::metadata().requiredColumnNames, QStringList({"biz_test_case_id", "element_name"}));
    EXPECT_EQ(*BizTestScenario::metadata().entityColumnNames, QStringList({"description", "id", "label", "name", "run_sequence"}));
    EXPECT_TRUE(BizTestValidation::metadata().checkBoxColumnNames->isEmpty());
}

// Written back under the snake_case names, the map reads back to the same record.
TEST(BizTestRecords, ARowReadsBackToTheSameRecord)
{
    const BizTestCase record = BizTestCase::fromMap(
        json(R"({"id":4,"caseName":"Orders","requestType":"GET","instanceId":2,"resourcePath":"orders","runSequence":1})"));
    const Value row = record.toMapFromEntity();
    // value() falls back to its second argument when the key is missing, so a column written under
    // another name shows up as "" or 0 and fails.
    EXPECT_EQ(row.value("case_name", ""), "Orders");
    EXPECT_EQ(row.value("instance_id", 0), 2);
    EXPECT_EQ(BizTestCase::fromMap(row), record);
}

} // namespace
