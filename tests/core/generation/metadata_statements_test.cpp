#include "generation_db_fixture.h"
#include "core/generation/metadata_statements.h"
#include "generation_fixtures.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

using namespace generation_fixtures;

MenuPath::PathList manyPaths(int count, int fieldsEach)
{
    MenuPath::PathList paths;
    for (int i = 0; i < count; ++i) {
        auto p = path(QStringLiteral("P%1").arg(i), QStringLiteral("p_%1").arg(i), {});
        for (int f = 0; f < fieldsEach; ++f)
            p->entityDefinition->formFields->append(field({"f"}));
        paths.append(p);
    }
    return paths;
}

class MetadataStatementsTest : public GenerationDbFixture {};

TEST_F(MetadataStatementsTest, RowsGoFiveHundredToAStatement)
{
    struct Case {
        int paths, fieldsEach, pathStatements, fieldStatements;
    } cases[] = {{0, 0, 0, 0}, {500, 0, 1, 0}, {501, 2, 2, 3}, {10, 100, 1, 2}};
    for (const Case &c : cases) {
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
        const auto written = MetadataStatements::insertMenuPaths(database(), manyPaths(c.paths, c.fieldsEach), QStringLiteral("APP"));
        EXPECT_EQ(written.pathStatements, c.pathStatements) << c.paths;
        EXPECT_EQ(written.fieldStatements, c.fieldStatements) << c.paths;
        EXPECT_EQ(countOf(QStringLiteral("menu_path")), c.paths);
        EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), c.paths * c.fieldsEach);
    }
}

TEST_F(MetadataStatementsTest, ValuesAreStoredInTheirTextFormsAndBound)
{
    auto p = path("O'Brien, \"quoted\"\nline", "t", {{"id", true}});
    p->label.reset();
    p->allowDelete.reset();
    p->postPathCodes = Value{{"a", "b"}};
    p->defaultDisplay = FormDisplayType::table;
    auto &f = *p->entityDefinition->formFields->front();
    f.inputType = InputType::select;
    f.selectList = std::make_shared<Value>(Value{{"a", "Alpha"}, {"b", 2}});
    f.controlFieldStr = QStringLiteral(R"({"x":1})");
    f.maxLength = 12;
    f.sequence = 30;
    f.buttonFunctionName = QStringLiteral("never stored");
    MetadataStatements::insertMenuPaths(database(), {p}, QStringLiteral("APP"));

    const Value row = rowsOf(QStringLiteral("menu_path")).front();
    EXPECT_EQ(row["path_url"], "O'Brien, \"quoted\"\nline");
    EXPECT_EQ(row["label"], "null");
    EXPECT_EQ(row["allow_delete"], 0);
    EXPECT_EQ(row["allow_get"], 1);
    EXPECT_EQ(row["post_path_codes"], R"({"a":"b"})");
    EXPECT_EQ(row["default_display"], "FormDisplayType.table");
    EXPECT_EQ(row["cascade_post"], "null");
    EXPECT_EQ(row["entity_definition"], "");
    const Value fieldRow = rowsOf(QStringLiteral("menu_form_field")).front();
    EXPECT_EQ(fieldRow["menu_path_id"], row["id"]);
    EXPECT_EQ(fieldRow["input_type"], "InputType.select");
    EXPECT_EQ(fieldRow["select_list"], R"({"a":"Alpha","b":2})");
    EXPECT_EQ(fieldRow["select_other_field_mappings"], "{}");
    EXPECT_EQ(fieldRow["control_field"], R"({"x":1})");
    EXPECT_EQ(fieldRow["is_primary_key"], "true");
    EXPECT_EQ(fieldRow["is_required"], "false") << "a missing flag is false";
    EXPECT_EQ(fieldRow["button_function_name"], "null");
    EXPECT_EQ(fieldRow["max_length"], "12");
    EXPECT_EQ(fieldRow["sequence"], "30");
    // The path now holds its stored copies, the definition keeps the generated fields.
    ASSERT_EQ(p->formFields.size(), 1);
    EXPECT_EQ(p->formFields.front()->menuPathId, row["id"].get<qint64>());
    EXPECT_EQ(p->entityDefinition->formFields->front()->menuPathId, std::nullopt);
    // Read back, the map and the flags give the same field.
    const MenuFormField back = MenuFormField::fromMap(fieldRow);
    EXPECT_EQ(value::dump(*back.selectList), QStringLiteral(R"({"a":"Alpha","b":2})"));
    EXPECT_EQ(back.isPrimaryKey, true);
    EXPECT_EQ(back.inputType, InputType::select);
}

TEST_F(MetadataStatementsTest, FieldsAttachToTheLastRowOfTheirPath)
{
    database().exec("INSERT INTO menu_path (id, path_url, type, application_code, path_code, module_name, module_api) "
                    "VALUES (40, 'A', 'oracleCloudSimilar', 'APP', 'A', 'm', 'APP')");
    database().exec("INSERT INTO menu_form_field (menu_path_id, name) VALUES (40, 'old')");
    auto a = path("A", "a", {{"fresh"}});
    auto b = path("B", "b", {});
    MetadataStatements::insertMenuPaths(database(), {a, b}, QStringLiteral("APP"));
    Statement st(database(), "SELECT f.name, f.menu_path_id FROM menu_form_field f ORDER BY f.id");
    const auto rows = st.allRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["menu_path_id"], 40) << "the first run's field is not touched";
    EXPECT_GT(rows[1]["menu_path_id"].get<qint64>(), 40) << "the new field goes to the newest row of A";
    EXPECT_TRUE(b->formFields.isEmpty());
}

TEST_F(MetadataStatementsTest, ARefusedBatchThrows)
{
    database().exec("CREATE TRIGGER no_b BEFORE INSERT ON menu_path WHEN NEW.path_url = 'B' "
                    "BEGIN SELECT RAISE(ABORT, 'path B refused'); END");
    EXPECT_THROW(MetadataStatements::insertMenuPaths(database(), {path("A", "a", {}), path("B", "b", {})}, QStringLiteral("APP")),
                 std::exception);
}

} // namespace
