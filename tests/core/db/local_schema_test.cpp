/*
 * Checks the built-in list of table schemas against what SQLite makes of it. Each creation
 * statement is run in a temporary database and the resulting columns are compared with the listed
 * ones. Further tests compare the column names kept for a class with those of its table, bind a
 * DataRepository by class name, and hold the single look-ups against the whole list.
 */
#include "core/db/data_repository.h"
#include "core/db/database.h"
#include "core/db/local_schema.h"
#include "support/printers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

TEST(LocalSchemaTest, EveryCreationStatementMakesExactlyItsColumnsAndCanRunTwice)
{
    TempDir dir;
    Database db = Database::open(dir.filePath(QStringLiteral("s.db")), true);
    // A fixed count, so adding or removing a table means changing this number too.
    ASSERT_EQ(LocalSchema::tables().size(), 37u);
    for (const TableSchema &table : LocalSchema::tables()) {
        db.exec(table.createSql.toStdString());
        // The second run fails if the statement does not tolerate a table that already exists.
        db.exec(table.createSql.toStdString());
        Statement st(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        st.bind(1, value::fromQString(table.tableName));
        size_t i = 0;
        while (st.step()) {
            // Stops before the index below could run past the list when SQLite reports more
            // columns than expected. The check after the loop catches the opposite case, too few
            // columns.
            ASSERT_LT(i, table.columns.size()) << table.tableName.toStdString();
            const ColumnDefinition &expected = table.columns[i++];
            EXPECT_EQ(value::toQString(st.column(0)), expected.name);
            EXPECT_EQ(value::toQString(st.column(1)), expected.type);
            EXPECT_EQ(st.column(2).get<qint64>() == 1, expected.notNull) << expected.name.toStdString();
            EXPECT_EQ(st.column(3).get<qint64>() == 1, expected.name == QLatin1String("id"));
        }
        EXPECT_EQ(i, table.columns.size()) << table.tableName.toStdString();
        EXPECT_EQ(table.columns.front().name, QStringLiteral("id"));
        EXPECT_TRUE(table.columns.front().primaryKey);
    }
}

TEST(LocalSchemaTest, ColumnListsFollowTheClassWhereItDiffersFromTheTable)
{
    const TableSchema *fields = LocalSchema::byClassName(QStringLiteral("MenuFormField"));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->columns.size(), 44u);
    // One more than the 44 columns, because control_field is listed twice.
    EXPECT_EQ(fields->columnNames.size(), 45);
    EXPECT_EQ(fields->columnNames.count(QStringLiteral("control_field")), 2);
    EXPECT_EQ(fields->columnNames.last(), QStringLiteral("db_column_name"));

    const TableSchema *tests = LocalSchema::byClassName(QStringLiteral("BizTestScenario"));
    ASSERT_TRUE(tests);
    // The order is the class's own: id comes second here, although it is the first column of every
    // table.
    EXPECT_EQ(tests->columnNames, (QStringList{"description", "id", "label", "name", "run_sequence"}));
    // Every other name of a class list is a column of its table, once.
    for (const TableSchema &table : LocalSchema::tables()) {
        QStringList columns;
        for (const ColumnDefinition &c : table.columns)
            columns << c.name;
        QStringList listed = table.columnNames;
        // Brings the 45 names of MenuFormField down to its 44 columns. Both lists are then sorted,
        // since only their content has to agree, not their order.
        listed.removeDuplicates();
        std::sort(columns.begin(), columns.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, columns) << table.tableName.toStdString();
    }
}

TEST(LocalSchemaTest, BindingByClassNameIsExact)
{
    DataRepository repo;
    repo.initEntity(QStringLiteral("ZandoroApplication"));
    EXPECT_EQ(repo.tableName(), QStringLiteral("zandoro_application"));
    EXPECT_EQ(repo.primaryId(), QStringLiteral("id"));
    EXPECT_TRUE(repo.createDbSql()->startsWith(QStringLiteral("CREATE TABLE IF NOT EXISTS zandoro_application")));

    DataRepository other;
    other.initEntity(QStringLiteral("zandoroApplication"));
    // A first letter in the wrong case finds no table, yet the repository still keeps the class
    // name it was given.
    EXPECT_FALSE(other.tableName());
    EXPECT_EQ(other.entityClassName(), QStringLiteral("zandoroApplication"));

    // An unknown name keeps the earlier binding.
    repo.initEntity(QStringLiteral("Unknown"));
    EXPECT_EQ(repo.tableName(), QStringLiteral("zandoro_application"));
}

// Tables are read one by one when asked for; what the look-ups answer is what the whole list holds.
TEST(LocalSchemaTest, LookUpsAnswerTheTablesOfTheWholeList)
{
    for (const TableSchema &table : LocalSchema::tables()) {
        SCOPED_TRACE(table.tableName.toStdString());
        // Both look-ups must lead to the same table. Contents are compared rather than addresses,
        // so a look-up may answer an object other than the list's own.
        for (const TableSchema *found :
             {LocalSchema::byClassName(table.className), LocalSchema::byTableName(table.tableName)}) {
            // The checks below dereference the pointer, so a failed look-up has to end the test
            // here.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->className, table.className);
            EXPECT_EQ(found->tableName, table.tableName);
            EXPECT_EQ(found->columnNames, table.columnNames);
            EXPECT_EQ(found->createSql, table.createSql);
            EXPECT_EQ(found->columns.size(), table.columns.size());
        }
    }
    // A name that is not found gives a null pointer, not an exception, so callers have to test the
    // result before using it.
    EXPECT_EQ(LocalSchema::byTableName(QStringLiteral("APP_INSTANCE")), nullptr);
    EXPECT_EQ(LocalSchema::byClassName(QString()), nullptr);
}
