/*
 * Checks that the database provided by DbFixture agrees with LocalSchema: each schema table
 * exists, has a local menu entry, and has one form field per column in the same order. It then
 * checks that this database counts as up to date against a definition encoded from its own
 * content, and that its menu rows load through MenuPathRepository.
 */
#include "core/db/db_definition_file.h"
#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/db/local_db_service.h"
#include "core/db/local_schema.h"
#include "core/metadata/menu_path_repository.h"
#include "support/printers.h"

class InitialDatabaseTest : public DbFixture
{
};

TEST_F(InitialDatabaseTest, ShipsEveryTableAMenuPerTableAndAFieldPerColumn)
{
    for (const TableSchema &table : LocalSchema::tables())
        EXPECT_TRUE(connection().schema().hasTable(database(), table.tableName)) << table.tableName.toStdString();

    // One entry per table, and the tabs of tables' forms: a chart's fields.
    std::vector<Value> paths;
    QStringList tabs;
    // Local menu entries fall into two groups: those whose path_url is a table name, and the rest,
    // which are collected by path_code and must be exactly the one tab expected below.
    for (const Value &path : LocalDataRepository::searchRecords({{"type", "local"}}, QStringLiteral("menu_path"), true)) {
        if (LocalSchema::byTableName(QString::fromStdString(path["path_url"].get<std::string>())))
            paths.push_back(path);
        else
            tabs << value::toQString(path["path_code"]);
    }
    ASSERT_EQ(paths.size(), LocalSchema::tables().size());
    EXPECT_EQ(tabs, QStringList{QStringLiteral("chart_header__chart_field")});
    for (const Value &path : paths) {
        const TableSchema *table = LocalSchema::byTableName(QString::fromStdString(path["path_url"].get<std::string>()));
        ASSERT_TRUE(table) << path.dump();
        // The fields are matched with the columns by index, so they must come in numeric order;
        // sorted as text, "10" would come before "9".
        const auto fields = LocalDataRepository::runSQL(
            QStringLiteral("SELECT name, is_required, input_type FROM menu_form_field WHERE menu_path_id = ?1 ORDER BY CAST(sequence AS INTEGER)"),
            {path["id"]});
        // Must stop the test on a mismatch, because the loop uses the same index for both lists.
        ASSERT_EQ(fields.size(), table->columns.size()) << table->tableName.toStdString();
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(value::toQString(fields[i]["name"]), table->columns[i].name);
            // Only the integer 1 counts as required, so a null flag agrees with a nullable column.
            EXPECT_EQ(fields[i]["is_required"] == Value(1), table->columns[i].notNull) << table->columns[i].name.toStdString();
        }
    }
    const auto flags = LocalDataRepository::runSQL(
        QStringLiteral("SELECT f.input_type FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                       "WHERE p.path_url = 'menu_path' AND f.name = 'allow_get'"));
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0]["input_type"], Value("switchField"));
}

TEST_F(InitialDatabaseTest, IsUpToDateWithTheDefinitionTakenFromIt)
{
    const QByteArray definition = DbDefinitionFile::encode(getDbDataAsMap());
    // The service gets its definition from this function, which ignores its argument and returns
    // the bytes captured above.
    LocalDbService service([definition](const QString &) { return std::optional<QByteArray>(definition); });
    EXPECT_TRUE(service.isDbUpToDate());
    // An empty script means that no difference was found between the decoded and the current data.
    EXPECT_EQ(LocalDbService::upgradeScript(DbDefinitionFile::decode(definition)["data"], getDbDataAsMap()["data"]), QString());
}

TEST_F(InitialDatabaseTest, ShippedMenusReadAsTheAppsOwnRecords)
{
    const auto paths = MenuPathRepository::find(MenuPathQuery::byUrl(QStringLiteral("module")));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].type, EntityType::local);
    const auto fields = MenuPathRepository::getMenuFields(paths[0].id);
    ASSERT_TRUE(fields);
    std::vector<QString> names;
    for (const MenuFormField &f : *fields)
        names.push_back(f.name.value_or(QString()));
    // Order matters here too, and a field without a name would show up as an empty string instead
    // of being skipped.
    EXPECT_EQ(names, (std::vector<QString>{"id", "module_name", "module_code", "module_type", "path", "description", "icon"}));
}
