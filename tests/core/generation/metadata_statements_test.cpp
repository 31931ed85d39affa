/*
 * Checks how MetadataStatements::insertMenuPaths writes generated paths and their fields into the
 * menu_path and menu_form_field tables. The tests build MenuPath objects in memory, insert them,
 * then compare the returned counts and ids, the stored columns and the objects the call has
 * changed. A second concern is storedForm, which must equal MenuFormField::fromMap over the same
 * row; everything and fullField serve that comparison. Ids matter throughout: a field joins the
 * newest row of its path, and stored forms can stand in for rows just when the new ids run on
 * without a gap.
 */
#include "generation_db_fixture.h"
#include "core/foundation/enum_text.h"
#include "core/generation/metadata_statements.h"
#include "generation_fixtures.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

using namespace generation_fixtures;

// The fields go into the entity definition, the list insertMenuPaths writes from. They all share
// the name "f", which is enough because the batching test counts rows and statements.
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

// Every member a reader of a field can see, run-time members included, as one text.
QString everything(const MenuFormField &f)
{
    // A missing map prints as "none", so an absent pointer and an empty map "{}" stay apart in the
    // compared text.
    const auto map = [](const std::shared_ptr<Value> &m) { return m ? value::dump(*m) : QStringLiteral("none"); };
    // The sameList part compares the two shared pointers, not their contents: equal lists held in
    // separate objects print 0. A stored form must therefore share or split the two lists exactly
    // as the read-back does.
    return value::dump(f.toMapFromEntity()) + QStringLiteral(" kind=") + toValue(f.inputType)
        + QStringLiteral(" list=") + map(f.selectList) + QStringLiteral(" original=") + map(f.originalSelectList)
        + QStringLiteral(" sameList=") + QString::number(f.selectList == f.originalSelectList)
        + QStringLiteral(" mappings=") + map(f.selectOtherFieldMappings)
        + QStringLiteral(" control=") + (f.controlField ? value::dump(f.controlField->toMapForDb()) : QStringLiteral("none"))
        + QStringLiteral(" controlText=") + f.controlFieldStr.value_or(QStringLiteral("absent"))
        + QStringLiteral(" entity=") + toValue(f.entityType) + QStringLiteral(" button=") + QString::number(bool(f.buttonFunction));
}

// A field with every text of its table set to its own column name (so a member added later is
// covered too), flags alternating, and the members with readings of their own given.
MenuFormField fullField(int variant)
{
    MenuFormField f;
    // The value flips before each assignment, so variant 1 starts with true and variant 2 with
    // false. Between them each flag column is tried with both values.
    bool on = variant % 2 == 0;
    for (const auto &column : MenuFormField::fields()) {
        // A different text per column makes two swapped columns show up in the comparison, and the
        // accent takes the text outside ASCII.
        if (column.text)
            f.*column.text = QString::fromLatin1(column.column) + QStringLiteral(" é");
        if (column.flag)
            f.*column.flag = (on = !on);
    }
    // Variant 1 gives -7 and variant 2 gives 0, two lengths that are present and must not be
    // confused with an absent one.
    f.maxLength = variant % 2 ? -7 : 0;
    f.sequence = variant * 10;
    // Mixes a text, a number and a nested object holding null, so both roads have to treat each
    // kind of value alike.
    f.selectList = std::make_shared<Value>(Value{{"a", "Alpha"}, {"b", 2}, {"c", Value{{"n", nullptr}}}});
    f.selectOtherFieldMappings = std::make_shared<Value>(Value{{"from", "to"}});
    f.controlFieldStr = QStringLiteral(R"({"Sub":{"subs":"Name"}})");
    f.entityType = EntityType::local;
    f.buttonFunction = [](QObject *) {};
    return f;
}

class MetadataStatementsTest : public GenerationDbFixture {};

TEST_F(MetadataStatementsTest, RowsGoFiveHundredToAStatement)
{
    // Each case gives paths, fields per path and the statements expected for them. 501 paths need
    // 2 statements and their 1002 fields need 3 (500, 500 and 2). 10 paths with 100 fields give
    // exactly 1000 fields and so 2 statements, with no empty third one. No rows means no
    // statement.
    struct Case {
        int paths, fieldsEach, pathStatements, fieldStatements;
    } cases[] = {{0, 0, 0, 0}, {500, 0, 1, 0}, {501, 2, 2, 3}, {10, 100, 1, 2}};
    for (const Case &c : cases) {
        // Emptied for each case, because the row counts below are compared with this case's
        // numbers alone.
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
    // Absent members take different forms by column: the label is stored as the text "null", the
    // missing allowDelete as the number 0.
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
    // This name does not reach the table; the column is expected to read "null" below.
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
    // The field has no path id when handed in; the link comes from the id its path row received.
    EXPECT_EQ(fieldRow["menu_path_id"], row["id"]);
    EXPECT_EQ(fieldRow["input_type"], "InputType.select");
    EXPECT_EQ(fieldRow["select_list"], R"({"a":"Alpha","b":2})");
    EXPECT_EQ(fieldRow["select_other_field_mappings"], "{}");
    EXPECT_EQ(fieldRow["control_field"], R"({"x":1})");
    // Flags of a field are stored as the texts "true" and "false" and its numbers as "12" and
    // "30", while the allow columns of a path hold integers.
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
    // A row with the same address and application is already there, as after an earlier run.
    // Inserting A again adds a second row beside row 40, so the new field has two candidates and
    // must take the one with the higher id.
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

// The rules of a run take the stored forms of the fields it wrote instead of reading the rows back,
// so each stored form must be what the read-back gives, member for member.
TEST_F(MetadataStatementsTest, AStoredFormIsWhatReadingTheRowBackGives)
{
    database().exec("INSERT INTO menu_path (id, path_url, type, application_code, path_code, module_name, module_api) "
                    "VALUES (7, 'Old', 'oracleCloudSimilar', 'APP', 'Old', 'm', 'APP')");
    database().exec("INSERT INTO menu_form_field (menu_path_id, name) VALUES (7, 'old')");
    auto p = path("A", "a", {});
    auto &fields = *p->entityDefinition->formFields;
    fields.append(std::make_shared<MenuFormField>()); // every member absent
    fields.append(std::make_shared<MenuFormField>(fullField(1)));
    fields.append(std::make_shared<MenuFormField>(fullField(2)));
    // Texts that read back as something else, or as the same text as an absent one.
    auto odd = std::make_shared<MenuFormField>(QStringLiteral("null"));
    // An optional holding a null QString is not an empty optional, yet both have to come out as
    // the read-back gives them.
    odd->label = QString();
    odd->title = QStringLiteral("NULL");
    // An empty object has the same text, "{}", as a missing map, so the table cannot tell them
    // apart and the stored form has to follow what reading gives.
    odd->selectList = std::make_shared<Value>(Value::object());
    odd->selectOtherFieldMappings = std::make_shared<Value>(Value::array({1, 2}));
    odd->controlFieldStr = QStringLiteral("{}");
    fields.append(odd);
    for (const QString &control : {QStringLiteral("NULL"), QStringLiteral("not json"), QString()}) {
        auto f = std::make_shared<MenuFormField>(QStringLiteral("c"));
        f->controlFieldStr = control;
        fields.append(f);
    }
    // Writes one field per input type, so a type whose stored text reads back differently from its
    // stored form is caught, also when the type is added later.
    for (const InputType kind : allValues<InputType>()) {
        auto f = std::make_shared<MenuFormField>(toValue(kind));
        f->inputType = kind;
        fields.append(f);
    }

    // The one field stored so far marks the border between old and new: it is compared with
    // fieldIdsBefore and limits the rows read below.
    const qint64 oldId = Statement(database(), "SELECT id FROM menu_form_field").allRows().front()["id"].get<qint64>();
    const auto written = MetadataStatements::insertMenuPaths(database(), {p}, QStringLiteral("APP"));
    ASSERT_EQ(written.writtenFields.size(), fields.size());
    EXPECT_EQ(written.fieldIdsBefore, oldId);
    // The loop dereferences this id, so the test has to stop here when it is absent.
    ASSERT_TRUE(written.firstFieldId);
    Statement st(database(), "SELECT * FROM menu_form_field WHERE id > ?1 ORDER BY id");
    st.bindInt64(1, oldId);
    const auto rows = st.allRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(fields.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const MenuFormField back = MenuFormField::fromMap(rows[i]);
        // The field at index i belongs to the first id plus i: if the old row is 1 and the first
        // new one 2, index 3 is row 5. This works because the written fields and the rows are both
        // in insertion order.
        const MenuFormField stored = MetadataStatements::storedForm(*written.writtenFields.at(static_cast<qsizetype>(i)),
                                                                    *written.firstFieldId + static_cast<qint64>(i));
        EXPECT_EQ(everything(stored), everything(back)) << "field " << i;
    }
}

// The stored forms stand only for rows whose ids are known: when other rows come in between (here
// a trigger adds one per field "a"), no first id is given and the rows must be read back.
TEST_F(MetadataStatementsTest, IdsThatDoNotRunOnAreNotGiven)
{
    const auto first = MetadataStatements::insertMenuPaths(database(), {path("A", "a", {{"a"}, {"b"}})}, QStringLiteral("APP"));
    ASSERT_TRUE(first.firstFieldId);
    // The added row is named "echo", so it does not meet the trigger's own condition.
    database().exec("CREATE TRIGGER echo AFTER INSERT ON menu_form_field WHEN NEW.name = 'a' "
                    "BEGIN INSERT INTO menu_form_field (menu_path_id, name) VALUES (NEW.menu_path_id, 'echo'); END");
    // With ids 1 and 2 used by the first insert, "a" would take 3, its echo 4 and "b" 5. Counting
    // on from the first id would give "b" the row of the echo.
    const auto written = MetadataStatements::insertMenuPaths(database(), {path("B", "b", {{"a"}, {"b"}})}, QStringLiteral("APP"));
    EXPECT_EQ(written.fields, 2);
    // The first batch held two fields, so the highest id before this one is its first id plus 1.
    EXPECT_EQ(written.fieldIdsBefore, *first.firstFieldId + 1);
    EXPECT_FALSE(written.firstFieldId);
}

TEST_F(MetadataStatementsTest, ARefusedBatchThrows)
{
    // RAISE(ABORT) fails the statement when it reaches B, and the failure must come out as an
    // exception rather than as a lower count.
    database().exec("CREATE TRIGGER no_b BEFORE INSERT ON menu_path WHEN NEW.path_url = 'B' "
                    "BEGIN SELECT RAISE(ABORT, 'path B refused'); END");
    EXPECT_THROW(MetadataStatements::insertMenuPaths(database(), {path("A", "a", {}), path("B", "b", {})}, QStringLiteral("APP")),
                 std::exception);
}

} // namespace
