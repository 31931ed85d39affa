#include "core/db/db_error.h"
#include "core/db/db_fixture.h"
#include "core/db/long_write.h"
#include "core/login/home_screen_service.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/secret_box.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <map>
#include <memory>

namespace {

Value json(const char *text)
{
    return *value::parse(QByteArray(text));
}

class ConfigImportTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The initial database comes with the local tables' own menu paths and fields.
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
        AppInstanceSecrets::setKey(SecretBox::generateKey());
    }
    void TearDown() override
    {
        AppInstanceSecrets::clearKey();
        DbFixture::TearDown();
    }

    ConfigImportReport import(const Value &map)
    {
        return awaitTask(HomeScreenService().completeInitialDataLoadFromMap(map));
    }

    qint64 addPath(const char *code, std::optional<qint64> id = std::nullopt)
    {
        Value row = {{"path_url", code}, {"path_code", code}, {"module_name", "m"}, {"module_api", "a"}};
        if (id)
            row["id"] = *id;
        return connection().insertObject(QStringLiteral("menu_path"), row);
    }

    qint64 pathIdOf(const std::string &code)
    {
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            if (row["path_code"] == code)
                return row["id"].get<qint64>();
        return -1;
    }

    // field name -> path code of the menu path it belongs to
    std::multimap<std::string, std::string> fieldPaths()
    {
        std::map<qint64, std::string> codes;
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            codes[row["id"].get<qint64>()] = row["path_code"].get<std::string>();
        std::multimap<std::string, std::string> out;
        for (const Value &row : rowsOf(QStringLiteral("menu_form_field"))) {
            const auto owner = codes.find(row["menu_path_id"].get<qint64>());
            out.emplace(row["name"].get<std::string>(), owner == codes.end() ? "(none)" : owner->second);
        }
        return out;
    }
};

// An export whose fields come before their menu paths, with the exporter's ids 7 and 8.
const char *kExport = R"({
    "MenuFormField": {"items": [
        {"id": 1, "menu_path_id": 7, "name": "a", "label": "A"},
        {"id": 2, "menu_path_id": "8", "name": "b", "label": "B"},
        {"id": 3, "menu_path_id": 7, "name": "c", "label": "C"}]},
    "MenuPath": {"items": [
        {"id": 7, "path_url": "seven", "path_code": "SEVEN", "module_name": "m", "module_api": "a", "type": "local"},
        {"id": 8, "path_url": "eight", "path_code": "EIGHT", "module_name": "m", "module_api": "a", "type": "local"}]}
})";

TEST_F(ConfigImportTest, FieldsAttachToTheirOwnMenuPaths)
{
    // The exporter's ids 7 and 8 belong to other rows here.
    addPath("LOCAL_7", 7);
    addPath("LOCAL_8", 8);

    const ConfigImportReport report = import(json(kExport));

    EXPECT_EQ(report.added, 5);
    EXPECT_TRUE(report.warnings.isEmpty()) << report.warnings.join('|').toStdString();
    EXPECT_EQ(fieldPaths(), (std::multimap<std::string, std::string>{{"a", "SEVEN"}, {"b", "EIGHT"}, {"c", "SEVEN"}}));
    EXPECT_LT(pathIdOf("SEVEN"), pathIdOf("EIGHT"));
    EXPECT_GT(pathIdOf("SEVEN"), 8);
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 4);
}

TEST_F(ConfigImportTest, AReimportWarnsInsteadOfDoublingEveryRow)
{
    ASSERT_EQ(import(json(kExport)).added, 5);

    const ConfigImportReport again = import(json(kExport));

    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.duplicates, 5);
    ASSERT_EQ(again.warnings.size(), 1);
    EXPECT_EQ(again.warnings.front(), QStringLiteral("5 rows were already present and were not added again."));
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 2);
    EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), 3);

    // A changed field of the same export is new, and belongs to the path that is already here.
    Value changed = json(kExport);
    changed["MenuFormField"]["items"][2]["label"] = "C, renamed";
    const ConfigImportReport third = import(changed);
    EXPECT_EQ(third.added, 1);
    EXPECT_EQ(third.duplicates, 4);
    EXPECT_EQ(fieldPaths().count("c"), 2u);
    for (const auto &[name, code] : fieldPaths())
        EXPECT_NE(code, "(none)") << name;
}

// An export imported back after one of its menu paths was edited here: the file's row is added
// beside the edited one, as every differing row is, and the import says which code now names two
// menus, before (menuCodesAddedBeside) and after; the rows that follow that path come with it and
// the counts per class say so. Equal rows and codes not in use are not named.
TEST_F(ConfigImportTest, AMenuPathAddedBesideOneOfTheSameCodeIsNamed)
{
    ASSERT_EQ(import(json(kExport)).added, 5);
    database().exec("UPDATE menu_path SET path_url = 'seven, edited' WHERE path_code = 'SEVEN'");
    Value file = json(kExport);
    file["MenuPath"]["items"].push_back(
        json(R"({"id": 9, "path_url": "nine", "path_code": "NINE", "module_name": "m", "module_api": "a"})"));

    EXPECT_EQ(ConfigImport::menuCodesAddedBeside(file), QStringList{QStringLiteral("SEVEN")});
    const ConfigImportReport report = import(file);
    EXPECT_EQ(report.menuCodesInUse, QStringList{QStringLiteral("SEVEN")});
    EXPECT_EQ(report.added, 4);
    EXPECT_EQ(report.addedPerClass,
              (std::vector<std::pair<QString, int>>{{QStringLiteral("MenuPath"), 2}, {QStringLiteral("MenuFormField"), 2}}));
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 4);
    ASSERT_FALSE(report.warnings.isEmpty());
    EXPECT_EQ(report.warnings.front(),
              QStringLiteral("Menu paths added beside a stored menu path of the same code, which now names two menus: SEVEN."));
    EXPECT_TRUE(ConfigImport::menuCodesAddedBeside(file).isEmpty()) << "every row of the file is here now";
}

// A row of the file is present when every column it is compared by stores the same as in a stored
// row: a value the column's type turns into the stored one (a number given as text, true as 1)
// is the same, a column the file leaves out is NULL, and NULL is not the empty text. A row found
// present is not added; a differing one is added, and its menu path code, already in use, is
// named.
TEST_F(ConfigImportTest, ARowIsPresentOnlyWhenEachComparedColumnStoresTheSame)
{
    const Value absent = Value::value_t::discarded; // the file leaves the column out
    struct Case {
        const char *column;
        Value stored;
        Value file;
        bool present;
    };
    const Case cases[] = {
        {"label", "Orders", "Orders", true},
        {"label", "Orders", "Orders ", false},
        {"label", nullptr, "", false},
        {"label", "", nullptr, false},
        {"label", "", absent, false},
        {"label", nullptr, absent, true},
        {"sequence", 10, "10", true},
        {"sequence", 10, 11, false},
        {"sequence", 2.5, 2.5, true},
        {"sequence", 2.5, "2.5", true},
        {"sequence", 2.5, 2.25, false},
        {"sequence", 1e20, 1e20, true}, // a real the column cannot hold as an integer, written as the file's
        {"allow_get", true, 1, true},
        {"allow_get", 1, 0, false},
        {"path_code", 7, "7", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + ": stored " + c.stored.dump() + ", file " + c.file.dump());
        database().exec("DELETE FROM menu_path");
        const auto fileOf = [&](const Value &cell) {
            Value row = {{"id", 3}, {"path_url", "orders"}, {"path_code", "P"}, {"module_name", "m"}, {"module_api", "a"}};
            if (cell.is_discarded())
                row.erase(c.column);
            else
                row[c.column] = cell;
            return Value{{"MenuPath", {{"items", Value::array({row})}}}};
        };
        ASSERT_EQ(import(fileOf(c.stored)).added, 1);
        const Value file = fileOf(c.file);

        const QStringList named = ConfigImport::menuCodesAddedBeside(file);
        const ConfigImportReport again = import(file);

        EXPECT_EQ(again.duplicates, c.present ? 1 : 0);
        EXPECT_EQ(again.added, c.present ? 0 : 1);
        EXPECT_EQ(countOf(QStringLiteral("menu_path")), c.present ? 1 : 2);
        const QStringList inUse = c.present ? QStringList() : QStringList{QStringLiteral("P")};
        EXPECT_EQ(again.menuCodesInUse, inUse);
        EXPECT_EQ(named, inUse);
    }
}

TEST_F(ConfigImportTest, ColumnsSpelledInAnotherLetterCaseAreTheSameColumns)
{
    // SQLite stores "Menu_Path_Id" in menu_path_id: the reference follows the path's new id, and
    // the row is found equal to the stored one on the next import.
    Value spelled = json(kExport);
    for (Value &field : spelled["MenuFormField"]["items"]) {
        field["Menu_Path_Id"] = field["menu_path_id"];
        field.erase("menu_path_id");
    }
    ASSERT_EQ(import(spelled).added, 5);
    EXPECT_EQ(fieldPaths(), (std::multimap<std::string, std::string>{{"a", "SEVEN"}, {"b", "EIGHT"}, {"c", "SEVEN"}}));

    const ConfigImportReport again = import(spelled);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.duplicates, 5);
}

TEST_F(ConfigImportTest, InstanceCredentialsAreStoredProtectedAndReferencesFollowTheInstance)
{
    addPath("TAKES_ID_1");
    Value instanceRow = {{"type", "zanREST"}, {"instance_name", "Erp"}, {"instance_code", "ERP"},
                         {"rest_type_code", "R"}, {"sequence", 1}, {"host_name", "https://erp.example.com"}};
    connection().insertObject(QStringLiteral("app_instance"), instanceRow);  // takes the exporter's id 1 here
    const QString foreign = SecretBox(SecretBox::generateKey()).protect(QStringLiteral("theirs"));
    Value map = json(R"({
        "SavedSearchResult": {"items": [{"id": 4, "saved_result_name": "q", "saved_result_code": "Q", "app_instance_id": 1}]},
        "AppInstance": {"items": [
            {"id": 1, "type": "zanREST", "instance_name": "Imported", "instance_code": "IMP", "rest_type_code": "R",
             "sequence": 1, "host_name": "https://erp.example.com", "password": "pw-1", "secret": "s-2"},
            {"id": 2, "type": "zanREST", "instance_name": "Foreign", "instance_code": "FOR", "rest_type_code": "R",
             "sequence": 2, "host_name": "https://erp.example.com"}]}
    })");
    map["AppInstance"]["items"][1]["password"] = foreign.toStdString();

    const ConfigImportReport report = import(map);

    EXPECT_EQ(report.added, 3);
    const Value imported = rowsOf(QStringLiteral("app_instance"))[1];
    ASSERT_EQ(imported["instance_code"], "IMP");
    for (const char *column : {"password", "secret"}) {
        const QString stored = QString::fromStdString(imported[column].get<std::string>());
        EXPECT_TRUE(SecretBox::isProtected(stored)) << column;
    }
    EXPECT_EQ(AppInstanceSecrets::reveal(QString::fromStdString(imported["password"].get<std::string>())), QStringLiteral("pw-1"));
    // A password protected by another installation cannot be opened here: it is left out.
    EXPECT_TRUE(rowsOf(QStringLiteral("app_instance"))[2]["password"].is_null());
    EXPECT_TRUE(report.warnings.join('|').contains(QStringLiteral("protected by another installation")));
    EXPECT_EQ(rowsOf(QStringLiteral("saved_search_result")).front()["app_instance_id"], imported["id"]);
}

// One refused row ends the import with its reason and leaves the database as it was: a field whose
// menu path was refused would otherwise keep the exporter's id 7 and join the local row 7.
TEST_F(ConfigImportTest, ARefusedRowRollsTheWholeImportBackWithTheReason)
{
    const char *const cases[] = {
        // The menu path lacks a required column; its fields come first in the file.
        R"({"MenuFormField": {"items": [{"id": 1, "menu_path_id": 7, "name": "orphan"}]},
            "MenuPath": {"items": [{"id": 8, "path_url": "ok", "path_code": "OK", "module_name": "m", "module_api": "a"},
                                   {"id": 7, "path_url": "b", "path_code": "B", "module_api": "a"}]}})",
        // A column this database does not have, after rows that went in.
        R"({"MenuPath": {"items": [{"path_url": "c", "path_code": "C", "module_name": "m", "module_api": "a"},
                                   {"path_url": "a", "path_code": "A", "module_name": "m", "module_api": "a", "no_such_column": 1}]}})",
        // A refused row in a later table than rows already written.
        R"({"MenuPath": {"items": [{"id": 1, "path_url": "d", "path_code": "D", "module_name": "m", "module_api": "a"}]},
            "MenuFormField": {"items": [{"menu_path_id": 1, "name": "x", "no_such_column": 2}]}})",
    };
    addPath("LOCAL_7", 7);
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        try {
            (void)import(json(text));
            ADD_FAILURE() << "an import with a refused row was reported as done";
        } catch (const ConfigImportError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("nothing was imported"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("MenuPath")) || e.text().contains(QStringLiteral("MenuFormField")))
                << e.text().toStdString();
        }
        EXPECT_EQ(countOf(QStringLiteral("menu_path")), 1);
        EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), 0);
    }
    // The database takes the next import as usual.
    EXPECT_EQ(import(json(kExport)).added, 5);
}

// A reference to a row that is not in the file is the exporter's id: here the same id names an
// unrelated row (a stored path of another application), so the row is refused, never attached to
// it, and the report says how many were left out. References inside the file still follow.
TEST_F(ConfigImportTest, ReferencesOutsideTheFileAreRefusedNeverAttachedToStoredRows)
{
    const qint64 stored = addPath("STANDARD");
    Value map = json(R"({"MenuPath": {"items": [{"id": 900, "path_url": "own", "path_code": "OWN", "module_name": "m",
                                                 "module_api": "a"}]},
                         "MenuFormField": {"items": [
        {"menu_path_id": 0, "name": "same_id_as_a_stored_path"},
        {"menu_path_id": 555, "name": "nowhere"},
        {"menu_path_id": 900, "name": "own_field"}]},
                         "UserFavourite": {"items": [{"path_id": 0, "link_name": "Stored one"}]}})");
    map["MenuFormField"]["items"][0]["menu_path_id"] = stored;
    map["UserFavourite"]["items"][0]["path_id"] = stored;

    const ConfigImportReport report = import(map);

    EXPECT_EQ(report.added, 2);
    EXPECT_EQ(fieldPaths(), (std::multimap<std::string, std::string>{{"own_field", "OWN"}}));
    EXPECT_EQ(countOf(QStringLiteral("user_favourite")), 0);
    EXPECT_EQ(report.warnings, QStringList{QStringLiteral("3 rows refer to records that are not in the file and were not imported.")});
}

TEST_F(ConfigImportTest, KeysOfNoImportableClassAreSkippedAndEmptyListsOnlyMakeTheirTable)
{
    database().exec("DROP TABLE pos_product");
    const ConfigImportReport report = import(json(R"({
        "menuPath": {"items": [{"path_url": "x", "module_name": "m", "module_api": "a"}]},
        "ListOfValue": {"items": [{"form_field_name": "f", "type": "local", "lov_type": "x"}]},
        "PosProduct": {"items": []}})"));

    EXPECT_EQ(report.added, 0);
    EXPECT_EQ(report.skippedKeys, (QStringList{"menuPath", "ListOfValue"}));
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 0);
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("pos_product")));
}

TEST_F(ConfigImportTest, ChartDefinitionsWithoutTypeGetTheDefaultChart)
{
    import(json(R"({"ChartDefinition": {"items": [
        {"chart_name": "Sales by month", "chart_code": null},
        {"chart_name": "Kept", "chart_code": "K", "chart_type": "Pie"}]}})"));

    const auto rows = rowsOf(QStringLiteral("chart_definition"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["chart_code"], "SALES_BY_MONTH");
    EXPECT_EQ(rows[0]["chart_type"], "HorizontalBar");
    EXPECT_EQ(rows[1]["chart_type"], "Pie");
}

// -- the import in slices -------------------------------------------------------------------------

// `paths` menu paths of `fields` fields each, and tab headers and lines referring to the paths:
// more rows than one step of the import takes.
Value largeFile(int paths, int fields)
{
    Value pathRows = Value::array();
    Value fieldRows = Value::array();
    for (int p = 1; p <= paths; ++p) {
        const std::string n = std::to_string(p);
        pathRows.push_back({{"id", p}, {"path_url", "/e" + n}, {"path_code", "E" + n}, {"module_name", "m"},
                            {"module_api", "a"}, {"label", "Entity " + n}});
        for (int f = 0; f < fields; ++f)
            fieldRows.push_back({{"id", p * 1000 + f}, {"menu_path_id", p}, {"name", "f" + std::to_string(f)},
                                 {"label", "Field " + std::to_string(f)}, {"sequence", std::to_string(f * 10)}});
    }
    // A row refers to a path not in the file, and one is given twice: the report names both.
    fieldRows.push_back({{"menu_path_id", paths + 1}, {"name", "dangling"}});
    fieldRows.push_back(fieldRows[0]);
    return {{"MenuPath", {{"items", std::move(pathRows)}}}, {"MenuFormField", {{"items", std::move(fieldRows)}}}};
}

class ConfigImportSlices : public ConfigImportTest
{
protected:
    void SetUp() override
    {
        ConfigImportTest::SetUp();
        m_sliceLength = LongWrite::sliceLength();
        // Every step ends a slice, whatever the machine's speed.
        LongWrite::setSliceLength(std::chrono::milliseconds(0));
    }
    void TearDown() override
    {
        LongWrite::setSliceLength(m_sliceLength);
        ConfigImportTest::TearDown();
    }

    // Every stored row of a table without its id and tracking columns, which differ run by run.
    std::vector<std::string> stored(const char *table)
    {
        std::vector<std::string> out;
        std::map<qint64, std::string> codes;
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            codes[row["id"].get<qint64>()] = row["path_code"].get<std::string>();
        for (Value row : rowsOf(QString::fromLatin1(table))) {
            for (const char *column : {"id", "created_by", "creation_date", "last_updated_by", "last_update_date"})
                row.erase(column);
            // A field names its path by code: ids are handed out anew on each run.
            if (const auto owner = row.find("menu_path_id"); owner != row.end() && owner->is_number_integer())
                *owner = codes[owner->get<qint64>()];
            out.push_back(row.dump());
        }
        return out;
    }

    std::chrono::milliseconds m_sliceLength{};
};

// The import gives the event loop turns while it writes. Meanwhile a write from elsewhere is
// refused, saying why, instead of joining the import's transaction; the import's report and rows
// are the same as an import written in one piece gives.
TEST_F(ConfigImportSlices, WritesFromElsewhereWaitForItsEndAndTheResultIsTheSameAsInOnePiece)
{
    const Value file = largeFile(12, 40);
    const auto prepare = [&] {
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
        addPath("E3"); // a code in use: the report names it
    };

    prepare();
    LongWrite::setSliceLength(std::chrono::hours(1));
    const ConfigImportReport whole = import(file);
    const std::vector<std::string> wholePaths = stored("menu_path");
    const std::vector<std::string> wholeFields = stored("menu_form_field");

    prepare();
    LongWrite::setSliceLength(std::chrono::milliseconds(0));
    StartedTask<ConfigImportReport> running(HomeScreenService().completeInitialDataLoadFromMap(file));
    ASSERT_FALSE(running.wait(std::chrono::milliseconds(0))) << "the import ran without a break";
    try {
        addPath("OUTSIDE");
        ADD_FAILURE() << "a write from elsewhere went into the import's transaction";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("The database is busy with the configuration import; try again when it ends."));
    }
    ASSERT_TRUE(running.wait(std::chrono::seconds(30)));
    const ConfigImportReport sliced = running.result();

    EXPECT_EQ(sliced.added, whole.added);
    EXPECT_EQ(sliced.added, 12 + 12 * 40 + 1);
    EXPECT_EQ(sliced.duplicates, whole.duplicates);
    EXPECT_EQ(sliced.addedPerClass, whole.addedPerClass);
    EXPECT_EQ(sliced.menuCodesInUse, whole.menuCodesInUse);
    EXPECT_EQ(sliced.menuCodesInUse, QStringList{QStringLiteral("E3")});
    EXPECT_EQ(sliced.skippedKeys, whole.skippedKeys);
    EXPECT_EQ(sliced.warnings, whole.warnings);
    EXPECT_EQ(sliced.warnings.size(), 2);
    EXPECT_EQ(stored("menu_path"), wholePaths);
    EXPECT_EQ(stored("menu_form_field"), wholeFields);
    EXPECT_EQ(pathIdOf("OUTSIDE"), -1);

    // After its end the database takes writes as before.
    EXPECT_GT(addPath("AFTER"), 0);

    // The same file again, in slices: the stored rows are read page by page and every row is found.
    const ConfigImportReport again = import(file);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.duplicates, 12 + 12 * 40 + 1);
}

// The app ends in the middle of an import (its database closes; the import's task is never
// finished): the file holds none of the rows written so far, the task, resumed, writes nothing
// more and fails with the reason.
TEST_F(ConfigImportSlices, ClosingTheDatabaseMidWayLeavesNoPartialRows)
{
    addPath("KEPT");
    auto classesDone = std::make_shared<int>(0);
    StartedTask<ConfigImportReport> running(
        ConfigImport::importMap(largeFile(12, 40), [classesDone](const QString &, int done, int) { *classesDone = done; }));
    // The menu paths are in (inside the transaction) and the fields are being written.
    for (int turn = 0; turn < 1000 && *classesDone < 1; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(*classesDone, 1);
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 13);

    connection().close();
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 1);
    EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), 0);

    ASSERT_TRUE(running.wait(std::chrono::seconds(30)));
    EXPECT_THROW(running.result(), DbError);
    EXPECT_EQ(*classesDone, 1);
    connection().close();
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 1);
    EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), 0);
    EXPECT_EQ(pathIdOf("KEPT") > 0, true);
}

class MalformedExport : public ConfigImportTest, public testing::WithParamInterface<const char *> {};

TEST_P(MalformedExport, WritesNothing)
{
    EXPECT_THROW(import(json(GetParam())), ConfigImportError);
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedExport,
    testing::Values(R"([1, 2])",
                    R"({"MenuPath": {"items": [{"path_url": "a", "module_name": "m", "module_api": "a"}]}, "TabLine": []})",
                    R"({"MenuPath": {"items": [{"path_url": "a", "module_name": "m", "module_api": "a"}]}, "TabLine": {}})",
                    R"({"MenuPath": {"items": [{"path_url": "a", "module_name": "m", "module_api": "a"}]}, "TabLine": {"items": 3}})",
                    R"({"MenuPath": {"items": [{"path_url": "a", "module_name": "m", "module_api": "a"}, "row"]}})"));

} // namespace
