/*
 * Follows menu path data between stored rows and records. Columns and the stored definition text
 * are merged into a MenuPath, a MenuPath is turned into form values or saved again, and form field
 * rows become MenuFormFieldV objects or lists grouped by menu. The update case compares the stored
 * row before and after a save, because the record alone cannot show a column it does not hold.
 * Several cases expect a RecordTypeError where a value has the wrong type or a needed part is
 * absent.
 */
#include "core/metadata/cache_state.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/form_field_view.h"
#include "core/metadata/menu_path_repository.h"
#include "core/metadata/menu_path_rows_fixture.h"
#include "record_reads_test_support.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

using MenuPathStoreTest = MenuPathRowsFixture;

// The columns and the stored definition disagree: allow_get is 1 while allowGet in the text is 0,
// and entityName and postUrl exist only in the text. The definition is JSON held in a string, and
// its formFields is a string of JSON again, hence the layers of backslashes.
Value pathRow()
{
    return parsed(R"J({"path_url":"purchaseOrders","type":"oracleCloud","path_code":"PO","module_name":"Buy",
        "module_api":"fscmRestApi","parent_path_code":"ROOT","instance_name":"ERP1","application_code":"Oracle",
        "allow_get":1,"allow_post":2,"allow_patch":0,"allow_delete":null,"before_get":"a()","label":null,
        "sequence":5,"cascade_post":1,"cascade_patch":1,
        "entity_definition":"{\"entity\":{\"entityPath\":\"purchaseOrders\",\"entityName\":\"Orders\",\"allowGet\":0,\"postUrl\":\"po\",\"formFields\":\"[{\\\"name\\\":\\\"PoNumber\\\"}]\"}}"})J");
}

} // namespace

TEST_F(MenuPathStoreTest, RepositoryReadsTheStoredDefinitionUnderTheColumns)
{
    insertPath(pathRow());
    MenuPathRepository repo;
    auto records = repo.searchRecordsAsObjects(parsed(R"J({"path_code":"PO"})J"), QStringLiteral("menu_path"),
                                               Value::object(), true);
    ASSERT_EQ(records.size(), 1u);
    // The search hands out records through a base type; the cast checks that the name menu_path
    // led to a MenuPath.
    const auto *path = dynamic_cast<const MenuPath *>(records.front().get());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->allowGet, 1);
    EXPECT_EQ(path->allowPost, 0); // only the integer 1 switches a flag on
    EXPECT_EQ(path->allowDelete, 0);
    // The row holds a() in before_get, yet the record has no value for it.
    EXPECT_EQ(path->beforeGet, std::nullopt);
    EXPECT_EQ(path->label, std::nullopt);
    EXPECT_EQ(path->sequence, 5);
    ASSERT_TRUE(path->entityDefinition);
    const EntityDefinition &d = *path->entityDefinition;
    EXPECT_EQ(d.entityName, QStringLiteral("Orders"));      // from the stored text
    EXPECT_EQ(d.postUrl, QStringLiteral("po"));
    EXPECT_EQ(d.allowGet, 1);                                // the column wins
    // The definition keeps the column's number 2, while the path's own flag above reads 0 for the
    // same column.
    EXPECT_EQ(d.allowPost, 2);
    // Taken from the parent_path_code column, and the next one from instance_name; the stored text
    // has neither.
    EXPECT_EQ(d.entityParentPathCode, QStringLiteral("ROOT"));
    EXPECT_EQ(d.entityInstanceCode, QStringLiteral("ERP1"));
    ASSERT_TRUE(d.formFields && d.formFields->size() == 1);
    EXPECT_EQ(d.formFields->at(0)->name, QStringLiteral("PoNumber"));

    Value bad = pathRow();
    // An id given as text is refused, not converted to 7.
    bad["id"] = "7";
    EXPECT_THROW((void)MenuPathRepository::menuPathFromRow(bad), RecordTypeError);
}

TEST_F(MenuPathStoreTest, FormValuesOfAPath)
{
    MenuPath path = MenuPath::fromMap(parsed(R"J({"path_url":"items","module_name":"m","module_api":"api"})J"));
    const Value values = MenuPathRepository::toMapFromRecord(path);
    QStringList keys;
    // Keys are gathered in the order the object yields them, so the comparison below fixes their
    // order as well as their names.
    for (const auto &[key, v] : values.items())
        keys << QString::fromStdString(key);
    EXPECT_EQ(keys, (QStringList{"id", "label", "description", "instance_name", "module_name", "path_url",
                                 "parent_path_url", "path_code", "path_url_as_child", "path_pre_fix",
                                 "alternate_host", "application_code", "parent_path_code", "post_path_code",
                                 "module_api", "icon", "default_trnx", "result_display", "path_type", "post_url",
                                 "type", "entity_definition", "navigation_group", "allow_delete", "allow_get",
                                 "allow_post", "allow_patch", "use_path_from_data_to_post",
                                 "enable_single_form_submission", "sequence"}));
    // The path was built without an id or a type; the form values show these as -1 and the text
    // "null", not as a JSON null.
    EXPECT_EQ(values["id"], -1);
    EXPECT_EQ(values["type"], "null");
    EXPECT_EQ(value::toQString(values["entity_definition"]), path.entityDefinition->entityForDb());
    // The definition supplies the entity_definition value, so a path without one throws instead of
    // giving an empty text.
    path.entityDefinition.reset();
    EXPECT_THROW((void)MenuPathRepository::toMapFromRecord(path), RecordTypeError);
}

// Writing a path back from its record keeps what the record does not hold.
TEST_F(MenuPathStoreTest, AnUpdateNeverWipesColumnsTheRecordLacks)
{
    const qint64 id = insertPath(pathRow());
    // A sparse row with another type and no stored definition, so that a save which filled in or
    // rewrote such columns would show.
    Value scan = parsed(R"J({"path_url":"scanner","type":"scan","module_name":"m","module_api":"m"})J");
    const qint64 scanId = insertPath(scan);

    for (const qint64 which : {id, scanId}) {
        // Taken from the database and not from the inserted values, so columns the insert did not
        // name, such as cascade_delete, are compared too.
        const Value before = storedPath(which);
        auto path = LocalDataRepository::findEntityById<MenuPath>(which);
        ASSERT_TRUE(path);
        path->description = QStringLiteral("changed");
        ASSERT_TRUE(LocalDataRepository::save(*path));
        const Value after = storedPath(which);
        EXPECT_EQ(after["description"], "changed");
        for (const char *kept : {"cascade_post", "cascade_patch", "cascade_delete", "entity_definition", "type"})
            EXPECT_EQ(after[kept], before[kept]) << kept;
    }
}

TEST(MenuFormFieldVFromMap, IntegersCamelFirstAndTextsUnconverted)
{
    // The camel-case key is tried first: isRequired 0 wins over is_required 1. The isReadonly
    // value "x" is no integer, so is_readonly supplies the 1. For is_printable the text "true" is
    // no integer either, and with no second key the field stays unset.
    const MenuFormFieldV row = MenuFormFieldV::fromMap(parsed(
        R"J({"id":"4","is_hidden":1,"isRequired":0,"is_required":1,"isReadonly":"x","is_readonly":1,
            "is_printable":"true","input_type":"defferedSelect","sequence":"10","path_code":"PO",
            "application_code":5,"db_column_name":6})J"));
    // The text "4" is accepted as an id here, unlike in menuPathFromRow.
    EXPECT_EQ(row.id, 4);
    EXPECT_EQ(row.isHidden, 1);
    EXPECT_EQ(row.isRequired, 0);
    EXPECT_EQ(row.isReadonly, 1);
    EXPECT_EQ(row.isPrintable, std::nullopt);
    EXPECT_EQ(row.inputType, QStringLiteral("defferedSelect"));
    EXPECT_EQ(row.sequence, QStringLiteral("10"));
    EXPECT_EQ(row.pathCode, QStringLiteral("PO"));
    // Not each wrong type is refused: the row above has numbers in application_code and
    // db_column_name and still loads, while a numeric sequence or an object in select_list throws.
    EXPECT_THROW((void)MenuFormFieldV::fromMap(parsed(R"J({"sequence":10})J")), RecordTypeError);
    EXPECT_THROW((void)MenuFormFieldV::fromMap(parsed(R"J({"select_list":{"a":1}})J")), RecordTypeError);
    // Adding or removing a column changes this count.
    EXPECT_EQ(MenuFormFieldV::entityColumnNames().size(), 46);
}

// The fields of several menus read with one query come grouped by menu, each list in the order
// the per-menu read gives (ascending sequence as a number, ties in stored order).
TEST_F(MenuPathStoreTest, FieldsOfSeveralMenusMatchTheirOwnReads)
{
    const qint64 first = insertPath(parsed(R"J({"path_url":"orders","path_code":"O","module_name":"M","module_api":"api"})J"));
    const qint64 second = insertPath(parsed(R"J({"path_url":"lines","path_code":"L","module_name":"M","module_api":"api"})J"));
    const qint64 empty = insertPath(parsed(R"J({"path_url":"notes","path_code":"N","module_name":"M","module_api":"api"})J"));
    // The two menus are interleaved, x and y tie at 5, and d has no sequence. Compared as text,
    // "100" would come before "20" and "9"; as numbers the first menu gives a (9), b (20), c
    // (100).
    const struct {
        qint64 menu;
        const char *name;
        const char *sequence;
    } stored[] = {{first, "b", "20"}, {second, "x", "5"}, {first, "a", "9"}, {second, "y", "5"},
                  {first, "c", "100"}, {second, "z", "1"}, {first, "d", nullptr}};
    for (const auto &s : stored) {
        MenuFormField field{QString::fromLatin1(s.name)};
        field.menuPathId = s.menu;
        if (s.sequence)
            field.sequence = QString::fromLatin1(s.sequence).toInt();
        ASSERT_TRUE(LocalDataRepository::save(field, true));
    }
    const auto names = [](const std::vector<MenuFormField> &fields) {
        QStringList out;
        for (const MenuFormField &f : fields)
            out << f.name.value_or(QString());
        return out;
    };
    const auto together = MenuPathRepository::getMenuFieldsOf({first, second, empty});
    // A menu without fields has no entry at all, so a caller must test contains before using at.
    EXPECT_FALSE(together.contains(empty));
    for (const qint64 menu : {first, second}) {
        ASSERT_TRUE(together.contains(menu));
        // The single-menu read is the yardstick, so a change to the ordering rule has to be made
        // in both reads.
        EXPECT_EQ(names(together.at(menu)), names(*MenuPathRepository::getMenuFields(menu))) << menu;
    }
    // z comes first with 1; x and y share 5 and keep the order in which they were saved.
    EXPECT_EQ(names(together.at(second)), (QStringList{"z", "x", "y"}));
    // An empty list of ids gives an empty map, not the fields of all menus.
    EXPECT_TRUE(MenuPathRepository::getMenuFieldsOf({}).empty());
}
