/*
 * Checks how a row held as a JSON value becomes a record's fields, with TestModule as the sample
 * record, and how that record becomes a row again. When a row carries both the snake_case and the
 * camelCase key, an integer field prefers the camelCase one wherever it stands, while a text field
 * takes whichever comes later. The tests therefore depend on Value keeping its members in the
 * order they were written. The key conversion behind both rules is checked on its own against
 * StringExtension.
 */
#include "core/db/generic_entity.h"
#include "core/foundation/string_extension.h"
#include "support/printers.h"
#include "test_module_record.h"

#include <gtest/gtest.h>

TEST(RecordRulesTest, IntegerFieldsReadCamelCaseFirstAndSkipNonNumbers)
{
    struct Case {
        const char *name;
        Value map;
        std::optional<qint64> expected;
    };
    const std::vector<Case> cases = {
        {"numeric text", {{"sequence", "12"}}, 12},
        {"fraction text is truncated", {{"sequence", "12.7"}}, 12},
        {"no number", {{"sequence", "twelve"}}, std::nullopt},
        {"zero", {{"sequence", 0}}, 0},
        {"camelCase wins", Value::parse(R"({"menuPathId":"7","menu_path_id":9})"), 7},
        {"camelCase that is no number gives way", Value::parse(R"({"menuPathId":"x","menu_path_id":9})"), 9},
        {"camelCase wins from behind", Value::parse(R"({"menu_path_id":9,"menuPathId":"7"})"), 7},
        {"capitals elsewhere in the row", Value::parse(R"({"Other":1,"menu_path_id":9})"), 9},
        {"boolean is no number", {{"sequence", true}}, std::nullopt},
        {"null", {{"sequence", nullptr}}, std::nullopt},
    };
    for (const Case &c : cases) {
        // The reader gets the snake_case key and derives the camelCase one itself: "menu_path_id"
        // also finds "menuPathId".
        const std::string_view key = c.map.contains("sequence") ? "sequence" : "menu_path_id";
        EXPECT_EQ(record::readInteger(c.map, key), c.expected) << c.name;
    }
}

TEST(RecordRulesTest, TextFieldsTakeTheLaterOfTheTwoNames)
{
    EXPECT_EQ(TestModule::fromMap(Value::parse(R"({"module_name":"a","moduleName":"b"})")).moduleName, QStringLiteral("b"));
    EXPECT_EQ(TestModule::fromMap(Value::parse(R"({"moduleName":"b","module_name":"a"})")).moduleName, QStringLiteral("a"));
    // A later null still counts as the later value and clears the "b" read before it, whereas an
    // integer field falls back to the other key.
    EXPECT_EQ(TestModule::fromMap(Value::parse(R"({"moduleName":"b","module_name":null})")).moduleName, std::nullopt);
    // Keys that name no field change nothing.
    EXPECT_EQ(TestModule::fromMap(Value::parse(R"({"path":"p","unknown":[1],"Path":3})")),
              TestModule::fromMap(Value::parse(R"({"path":"p"})")));
    // A number in a text field throws instead of being converted or skipped.
    EXPECT_THROW(TestModule::fromMap(Value::parse(R"({"module_code":12})")), RecordTypeError);
}

TEST(RecordRulesTest, RowFormMarksUnstoredRecordsAndNamesTurnCamelCase)
{
    // An empty row leaves id unset, and an unset id is written as -1, not as null.
    TestModule m = TestModule::fromMap(Value::object());
    EXPECT_EQ(m.toMapFromEntity()["id"], Value(-1));
    m.id = 8;
    EXPECT_EQ(m.toMapFromEntity()["id"], Value(8));
    EXPECT_EQ(record::camelName("select_path_code_field_name"), "selectPathCodeFieldName");
}

// The record readers' camelCase key is the text helper's camelCase, also for the odd names.
TEST(RecordRulesTest, CamelNamesMatchTheTextHelper)
{
    const char *names[] = {"allow_get", "ID_CODE", "_id", "a__b", "trailing_", "___", "", "null", "NULL", "{}",
                           "nullable_flag", "x", "already_camelCase", "with_1_digit", "grüße_feld"};
    for (const char *name : names) {
        // Where the helper gives no result, value_or makes it an empty text, so camelName must
        // return an empty string there too.
        const QString expected = StringExtension::snakeToCamelCase(QString::fromUtf8(name)).value_or(QString());
        EXPECT_EQ(QString::fromStdString(record::camelName(name)), expected) << name;
    }
}
