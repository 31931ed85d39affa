/*
 * Checks how a local SQLite database is brought up to a definition text that holds its tables,
 * columns and version number. The fixture takes a snapshot of a freshly built database, encodes it
 * and hands it to the service through a loader that stands in for the app's asset. The upgrade
 * tests then change the live database, the definition or both, run the service and look at the
 * resulting tables and at the rows of sys_db_version. A changed definition has to be put into
 * m_text before the service call that should see it.
 */
#include "core/db/db_definition_file.h"
#include "core/db/local_db_service.h"
#include "core/db/local_schema.h"
#include "core/foundation/gzip_codec.h"
#include "db_fixture.h"
#include "support/printers.h"

namespace {

struct ColumnInfo {
    QString name;
    QString type;
    bool notNull;
    bool key;
    // Compares all four members, so one check on two vectors covers names, types, marks and column
    // order.
    friend bool operator==(const ColumnInfo &, const ColumnInfo &) = default;
};

} // namespace

class LocalDbServiceTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The definition the app would ship: a snapshot of a database built from the schema.
        m_definition = getDbDataAsMap();
        useDefinition(m_definition);
    }

    void useDefinition(const Value &definition)
    {
        m_text = DbDefinitionFile::encode(definition);
    }

    // Each call builds a new service. Its loader holds this fixture and reads m_text only when it
    // runs, so the latest text counts. An empty m_text is answered like a missing asset, with
    // nullopt.
    LocalDbService service()
    {
        return LocalDbService([this](const QString &path) -> std::optional<QByteArray> {
            if (path == AppAssets::kDatabaseDefinition && !m_text.isEmpty())
                return m_text;
            return std::nullopt;
        });
    }

    // Answers the columns in table order, or an empty vector for a table that does not exist.
    // SQLite's pk is the column's place in the key counted from 1, and 0 outside it, so key marks
    // the first key column.
    std::vector<ColumnInfo> columnsOf(const QString &table)
    {
        // The quotes are needed because NOTNULL is an SQLite keyword.
        Statement st(database(), "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        st.bind(1, value::fromQString(table));
        std::vector<ColumnInfo> out;
        while (st.step())
            out.push_back({value::toQString(st.column(0)), value::toQString(st.column(1)), st.column(2).get<qint64>() == 1,
                           st.column(3).get<qint64>() == 1});
        return out;
    }

    // The baseline stays as SetUp made it: tests edit a copy and pass that to useDefinition, which
    // replaces only m_text.
    Value m_definition;
    QByteArray m_text;
};

TEST_F(LocalDbServiceTest, SnapshotListsTablesAndViewsInNameOrderWithTheirColumnRecords)
{
    // Two names that start with qv in different letter case, which the snapshot must leave out,
    // and a view, which it must keep.
    database().exec("CREATE TABLE qv_hidden (a); CREATE TABLE QVx (a); CREATE VIEW module_names AS SELECT id, module_name FROM module;");
    const Value snapshot = getDbDataAsMap();
    EXPECT_EQ(snapshot["version"]["version_number"], Value(LocalSchema::kDefinitionVersion));
    const Value &data = snapshot["data"];
    EXPECT_FALSE(data.contains("qv_hidden"));
    EXPECT_FALSE(data.contains("QVx"));
    EXPECT_FALSE(data.contains("sqlite_sequence"));
    ASSERT_TRUE(data.contains("module_names"));
    EXPECT_EQ(data["module_names"][0]["tableType"], Value("view"));
    EXPECT_EQ(data["module_names"][0]["isView"], Value("true"));
    std::vector<std::string> names;
    for (const auto &entry : data.items())
        names.push_back(entry.key());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Comparing the dumped text also fixes the order of the keys and the kind of each value:
    // isPrimary is the string "1", while primaryKey is the number 1.
    EXPECT_EQ(data["module"][0].dump(),
              R"({"tableType":"table","isView":"false","isPrimary":"1","tableName":"module","cid":0,"columnName":"id",)"
              R"("isNullable":0,"columnType":"INTEGER","columnKey":1,"primaryKey":1})");
    EXPECT_EQ(data["module"][1]["isNullable"], Value(1));
}

TEST_F(LocalDbServiceTest, UpgradeAddsMissingTablesAndColumnsAndRecordsTheVersion)
{
    const std::vector<ColumnInfo> moduleColumns = columnsOf(QStringLiteral("module"));
    // Three separate gaps: a table is gone, a column is gone, and no version is recorded. The last
    // one alone already makes the up-to-date check answer false.
    database().exec("DROP TABLE module; ALTER TABLE navigation_group DROP COLUMN icon; DELETE FROM sys_db_version;");
    EXPECT_FALSE(service().isDbUpToDate());

    EXPECT_EQ(service().updateDataBase(), QString::number(LocalSchema::kDefinitionVersion));
    // The table comes back with its key, types and NOT NULL marks.
    EXPECT_EQ(columnsOf(QStringLiteral("module")), moduleColumns);
    // The added column carries no NOT NULL mark.
    const auto groups = columnsOf(QStringLiteral("navigation_group"));
    // SQLite appends an added column, so icon is now the last one wherever it stood before. It
    // also refuses to add a NOT NULL column that has no default other than null.
    EXPECT_EQ(groups.back(), (ColumnInfo{"icon", "TEXT", false, false}));
    EXPECT_TRUE(service().isDbUpToDate());

    // A second run adds nothing and records the version once more.
    EXPECT_EQ(service().updateDataBase(), QString::number(LocalSchema::kDefinitionVersion));
    // The table was emptied above and each of the two runs inserted one row.
    EXPECT_EQ(countOf(QStringLiteral("sys_db_version")), 2);
    EXPECT_EQ(columnsOf(QStringLiteral("navigation_group")).size(), groups.size());
}

TEST_F(LocalDbServiceTest, ColumnNamesCompareWithoutLetterCase)
{
    Value definition = m_definition;
    for (Value &record : definition["data"]["navigation_group"]) {
        if (record["columnName"] == Value("sequence"))
            record["columnName"] = "Sequence";
    }
    // The wanted tables come first, the present ones second. SQLite ignores letter case in column
    // names, so a script that added "Sequence" beside "sequence" would fail as a duplicate; an
    // empty script is the right answer.
    EXPECT_EQ(LocalDbService::upgradeScript(definition["data"], getDbDataAsMap()["data"]), QString());
    useDefinition(definition);
    EXPECT_EQ(service().updateDataBase(), QString::number(LocalSchema::kDefinitionVersion));
}

TEST_F(LocalDbServiceTest, AFailingStatementLeavesTheDatabaseAsItWas)
{
    // The view is made after SetUp took its snapshot, so m_definition does not list it and the
    // entry added below is the only one for module_names.
    database().exec("CREATE VIEW module_names AS SELECT id, module_name FROM module; DELETE FROM sys_db_version;");
    Value definition = m_definition;
    definition["data"]["new_table"] = Value::array({{{"tableName", "new_table"}, {"columnName", "id"}, {"columnType", "INTEGER"},
                                                     {"primaryKey", "1"}, {"isNullable", 0}}});
    // Adding a column to a view fails after the new table was created.
    definition["data"]["module_names"] = Value::array({{{"tableName", "module_names"}, {"columnName", "extra"}, {"columnType", "TEXT"}}});
    useDefinition(definition);
    const QString answer = service().updateDataBase();
    EXPECT_TRUE(answer.startsWith(QStringLiteral("error is :\n"))) << answer.toStdString();
    EXPECT_FALSE(connection().schema().hasTable(database(), QStringLiteral("new_table")));
    // The version row must be missing too: if it stayed after a failed upgrade, the next check
    // would take the database for current.
    EXPECT_EQ(countOf(QStringLiteral("sys_db_version")), 0);
}

TEST_F(LocalDbServiceTest, DefinitionTextFromOutsideCannotRunSQL)
{
    Value definition = m_definition;
    // The quote inside the key would end a quoted SQL name unless it is doubled. The new table is
    // named after this key, not after the record's tableName "x".
    definition["data"]["x\"; DROP TABLE menu_path; --"] =
        Value::array({{{"tableName", "x"}, {"columnName", "a"}, {"columnType", "TEXT"}}});
    useDefinition(definition);
    EXPECT_EQ(service().updateDataBase(), QString::number(LocalSchema::kDefinitionVersion));
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("menu_path")));
    // The odd name became a table of that very name.
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("x\"; DROP TABLE menu_path; --")));

    definition = m_definition;
    // Here the column type carries the SQL: pasted into a CREATE TABLE, it would close the column
    // list early. Unlike the odd table name, this must end in an error with no table y.
    definition["data"]["y"] = Value::array({{{"tableName", "y"}, {"columnName", "a"}, {"columnType", "TEXT); DROP TABLE menu_path; --"}}});
    useDefinition(definition);
    EXPECT_TRUE(service().updateDataBase().startsWith(QStringLiteral("error is :")));
    EXPECT_FALSE(connection().schema().hasTable(database(), QStringLiteral("y")));
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("menu_path")));
}

TEST_F(LocalDbServiceTest, UpToDateComparesTheLatestRecordedVersion)
{
    struct Case {
        const char *name;
        std::vector<int> recorded;
        bool expected;
    };
    // The latest version must equal the definition's, not merely reach it. With N as the current
    // version, N-1 followed by N passes, while N followed by N+1 does not.
    const std::vector<Case> cases = {
        {"none recorded", {}, false},
        {"older and current", {LocalSchema::kDefinitionVersion - 1, LocalSchema::kDefinitionVersion}, true},
        {"older only", {LocalSchema::kDefinitionVersion - 1}, false},
        {"newer", {LocalSchema::kDefinitionVersion, LocalSchema::kDefinitionVersion + 1}, false},
    };
    for (const Case &c : cases) {
        // Rows of the case before would otherwise count in this one.
        database().exec("DELETE FROM sys_db_version");
        for (int v : c.recorded)
            database().exec("INSERT INTO sys_db_version (version_number, version_date) VALUES (?1, 'd')", {Value(v)});
        EXPECT_EQ(service().isDbUpToDate(), c.expected) << c.name;
    }
}

TEST_F(LocalDbServiceTest, AnUnreadableDefinitionChangesNothing)
{
    // The empty text makes the loader answer nullopt. The last text is properly encoded but holds
    // an array where an object is needed.
    const std::vector<QByteArray> texts = {QByteArray(), QByteArray("not base64 !!"), QByteArray("aGVsbG8="),
                                           DbDefinitionFile::encode(Value::array({1, 2}))};
    // With a table missing, an upgrade that went ahead in spite of the bad text would show by
    // bringing it back.
    database().exec("DROP TABLE module");
    for (const QByteArray &text : texts) {
        m_text = text;
        EXPECT_FALSE(service().isDbUpToDate());
        EXPECT_TRUE(service().updateDataBase().startsWith(QStringLiteral("error is :\n")));
        EXPECT_FALSE(connection().schema().hasTable(database(), QStringLiteral("module")));
    }
    // Surrounding blanks and line breaks are no part of the text.
    m_text = "\n  " + DbDefinitionFile::encode(m_definition) + "\r\n";
    EXPECT_EQ(service().updateDataBase(), QString::number(LocalSchema::kDefinitionVersion));
}

// Wherever the version stands in the file, only the outer object's "version" counts.
TEST_F(LocalDbServiceTest, TheVersionNumberIsTheOuterVersionsOwn)
{
    const Value version = {{"version_date", "d"}, {"version_number", LocalSchema::kDefinitionVersion}};
    // A decoy: a table that is itself called "version" and whose record carries the number 99,
    // which must not be taken for the definition's own.
    const Value tableNamedVersion = Value::array({{{"tableName", "version"}, {"version_number", 99}}});
    struct Case {
        const char *name;
        Value definition;
        Value expected;
    };
    // A null Value means that the text was read but its outer version holds no number. The 7
    // nested under "other" must not be picked up in its place.
    const std::vector<Case> cases = {
        {"version first", {{"version", version}, {"data", {{"version", tableNamedVersion}}}}, LocalSchema::kDefinitionVersion},
        {"version last", {{"data", {{"version", tableNamedVersion}}}, {"version", version}}, LocalSchema::kDefinitionVersion},
        {"only a table named version", {{"data", {{"version", tableNamedVersion}}}}, Value()},
        {"a version without its number", {{"version", {{"version_date", "d"}, {"other", {{"version_number", 7}}}}}}, Value()},
        {"a version that is no object", {{"version", 7}, {"data", Value::object()}}, Value()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DbDefinitionFile::versionNumber(DbDefinitionFile::encode(c.definition)), c.expected) << c.name;
    // Unlike an object without a number, JSON that is no object or breaks off midway must throw.
    // The texts are compressed by hand because encode takes a whole Value and could not produce
    // the broken one.
    for (const QByteArray &json : {QByteArray("[1]"), QByteArray("7"), QByteArray(R"({"version": {"version_date": )")}) {
        const QByteArray text = gzip::compress(json).toBase64();
        EXPECT_THROW((void)DbDefinitionFile::versionNumber(text), std::runtime_error) << json.constData();
    }
    EXPECT_THROW((void)DbDefinitionFile::versionNumber("aGVsbG8="), std::runtime_error);

    // Puts data ahead of version, so the service has to find the number behind the full table
    // list.
    useDefinition({{"data", m_definition["data"]}, {"version", m_definition["version"]}});
    EXPECT_TRUE(service().isDbUpToDate());
}
