/*
 * Exercises the developer tools that turn outside descriptions into application metadata: sitemap
 * XML into address lists, two database schemas into lists of differences, and local tables into
 * menu paths and form fields. The sitemap and comparison logic is first tested on values built in
 * memory, then through files and a fake HTTP server. The local schema tests run the whole
 * generation against the fixture's database and read the written rows back with SQL. Failures are
 * expected as GenerationError, and several tests also check its text or that nothing was written.
 * Order matters in the server tests, which clear the kept answers around each test because they
 * count requests.
 */
#include "core/connectors/rest_service.h"
#include "core/db/db_definition_file.h"
#include "core/generation/descriptor_reading.h"
#include "core/generation/field_derivation.h"
#include "core/generation/local_schema_generation.h"
#include "core/generation/schema_comparison.h"
#include "core/generation/sitemap_reader.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/initial_database.h"
#include "core/shell/global_states.h"
#include "generation_db_fixture.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

// ---- sitemap ----

struct SitemapCase {
    // Becomes the suffix of the generated test name, so it has to be unique within the suite and
    // hold only letters, digits and underscores, as GoogleTest requires.
    const char *name;
    const char *xml;
    QStringList addresses; // empty: the reading fails
};

// Runs one body over the table of documents below. A new case needs only a row there, with an
// empty address list when the document has to be refused.
class SitemapReading : public testing::TestWithParam<SitemapCase> {};

TEST_P(SitemapReading, ListsTheLocTextsInOrderOrFailsWithItsReason)
{
    const SitemapCase &c = GetParam();
    // The empty list is the failure marker, so a case cannot ask for a successful reading that
    // finds nothing. Both steps sit inside the EXPECT_THROW: broken XML and well-formed XML of the
    // wrong shape pass alike, whichever step raises the error.
    if (c.addresses.isEmpty()) {
        EXPECT_THROW(ParseXml::locations(ParseXml::toParker(c.xml)), GenerationError);
        return;
    }
    EXPECT_EQ(ParseXml::locations(ParseXml::toParker(c.xml)), c.addresses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SitemapReading,
    testing::Values(
        SitemapCase{"two_urls",
                    R"(<?xml version="1.0"?><urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">
                       <url><loc>https://b.example/a</loc><priority>0.5</priority></url>
                       <url><loc>https://b.example/b</loc></url></urlset>)",
                    {"https://b.example/a", "https://b.example/b"}},
        // One url element is an object in the converted form; it still counts as a list of one.
        SitemapCase{"one_url", "<urlset><url><loc>https://b.example/only</loc></url></urlset>", {"https://b.example/only"}},
        SitemapCase{"entry_without_loc", "<urlset><url><lastmod>2024</lastmod></url></urlset>", {}},
        SitemapCase{"empty_loc", "<urlset><url><loc/></url></urlset>", {}},
        SitemapCase{"not_a_sitemap", "<feed><entry>x</entry></feed>", {}},
        SitemapCase{"text_member", "<urlset><note>hello</note></urlset>", {}},
        SitemapCase{"broken_xml", "<urlset><url><loc>x</loc></urlset>", {}}),
    [](const testing::TestParamInfo<SitemapCase> &info) { return std::string(info.param.name); });

// Covers the file entry point: convert reads the path, returns the addresses and passes one log
// line with the whole list to the callback. The last check leaves the callback out, so it has to
// stay optional.
TEST(SitemapFile, TheAddressesGoToTheLogAndAMissingFileIsReported)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("sitemap.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<urlset><url><loc>a</loc></url><url><loc>b</loc></url></urlset>");
    // Closing flushes the buffered bytes. convert opens the path by itself and could otherwise see
    // an empty or partial file.
    file.close();
    QStringList lines;
    EXPECT_EQ(ParseXml::convert(path, [&](const QString &l) { lines << l; }), (QStringList{"a", "b"}));
    EXPECT_EQ(lines, QStringList{QStringLiteral("decodedData [a, b]")});
    EXPECT_THROW(ParseXml::convert(dir.filePath(QStringLiteral("none.xml"))), GenerationError);
}

// A document nested far past any sitemap is refused with its reason, whatever its depth, instead
// of taking the process down; a sitemap file that is a named pipe is refused without waiting.
TEST(SitemapFile, DeepNestingAndFilesThatAreNoRegularFileAreRefused)
{
    // The repeated elements sit inside urlset, url and loc, so 65 of them make 68 levels, just
    // past the limit of 64. With 200000 a reader that recursed to the bottom before checking could
    // exhaust the stack, so the limit has to apply on the way down.
    for (const int depth : {65, 200000}) {
        SCOPED_TRACE(depth);
        QByteArray xml = "<urlset><url><loc>";
        xml += QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
        xml += "</loc></url></urlset>";
        try {
            (void)ParseXml::toParker(xml);
            ADD_FAILURE() << "read";
        } catch (const GenerationError &e) {
            // The reason is compared, not only the type, because a GenerationError raised for some
            // other fault in the document would otherwise pass as the depth check.
            EXPECT_TRUE(e.reason().contains(QStringLiteral("more than 64 deep"))) << e.what();
        }
    }
    // An ordinary document still reads after the refusals, which shows that the depth count is not
    // carried over from one call to the next.
    EXPECT_EQ(ParseXml::locations(ParseXml::toParker("<urlset><url><loc>https://b.example/a</loc></url></urlset>")),
              QStringList{"https://b.example/a"});
#if defined(Q_OS_UNIX)
    TempDir dir;
    const QString pipe = dir.filePath(QStringLiteral("sitemap.xml"));
    // Opening a pipe for reading normally blocks until a writer appears, and this one never gets a
    // writer. The file type therefore has to be checked before any blocking open, or the test
    // would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    try {
        (void)ParseXml::convert(pipe);
        ADD_FAILURE() << "read a named pipe";
    } catch (const GenerationError &e) {
        EXPECT_TRUE(e.reason().contains(QStringLiteral("is not a regular file"))) << e.what();
    }
#endif
}

// ---- schema comparison ----

Value schemaRow(const char *table, const char *schema, const char *column, const Value &isView = Value(nullptr),
                const char *type = "varchar")
{
    // Every member except isView is text, the lengths and precisions included, and an absent
    // number is an empty string. The comparison refuses a row whose member has another type, so
    // extra members added here should be text too.
    Value row = {{"tableName", table},           {"tableSchema", schema}, {"columnName", column},
                 {"characterMaximumLength", "20"}, {"dataType", type},     {"datetimePrecision", ""},
                 {"isNullable", "YES"},          {"numericPrecision", ""}, {"numericScale", ""}};
    // A null argument leaves the member out altogether, so the default row is one that does not
    // mention isView at all, rather than one that carries a null.
    if (!isView.is_null())
        row["isView"] = isView;
    return row;
}

// Reduces the tables to their names in the order given, so the assertions pin the order of the
// lists as well as their content.
QStringList tableNames(const std::vector<DbEntity::DbTable> &tables)
{
    QStringList out;
    for (const auto &t : tables)
        out << t.tableName;
    return out;
}

// Joins table and column as "item.new_col", so that a column reported under the wrong table fails
// the assertion.
QStringList columnNames(const std::vector<DbEntity::DbColumn> &columns)
{
    QStringList out;
    for (const auto &c : columns)
        out << c.tableName + QLatin1Char('.') + c.columnName;
    return out;
}

// The schema brelixa is the old side and brelix the current one. A name found only in brelixa is
// to be dropped, one found only in brelix is to be created, and rows of other schemas such as
// mysql count for neither side.
TEST(SchemaComparison, ListsWhatToCreateAndDropByNameOnly)
{
    // The column size exists on both sides as int and as decimal, yet it shows up in no list: a
    // changed type is no difference here. The rows of the two schemas are mixed on purpose, so the
    // result cannot depend on them arriving grouped.
    const std::vector<Value> rows = {
        schemaRow("item", "brelixa", "id"),        schemaRow("item", "brelixa", "old_col"),
        schemaRow("item", "brelixa", "size", Value(nullptr), "int"),
        schemaRow("item", "brelix", "id"),         schemaRow("item", "brelix", "size", Value(nullptr), "decimal"),
        schemaRow("item", "brelix", "new_col"),    schemaRow("old_v", "brelixa", "x", Value("true")),
        schemaRow("legacy", "brelixa", "x"),       schemaRow("new_t", "brelix", "y"),
        schemaRow("bool_v", "brelix", "z", Value(true)), // a JSON true is no view
        schemaRow("new_v", "brelix", "y", Value("true")), schemaRow("other", "mysql", "q")};

    const DbEntity::Comparison c = DbEntity::compare(rows);

    // The old side holds item, old_v and legacy, which makes 3. The current side holds item,
    // new_t, bool_v and new_v, which makes 4. Views are counted together with tables, and the
    // several rows of item count once.
    EXPECT_EQ(c.oldTables, 3);
    EXPECT_EQ(c.currentTables, 4);
    EXPECT_EQ(tableNames(c.toBeDroppedView), QStringList{"old_v"});
    EXPECT_EQ(tableNames(c.toBeDroppedTable), QStringList{"legacy"});
    EXPECT_EQ(tableNames(c.toBeCreatedTable), (QStringList{"new_t", "bool_v"}));
    EXPECT_EQ(tableNames(c.toBeCreatedView), QStringList{"new_v"});
    // Only columns of tables present on both sides are listed. The column y of new_t is missing
    // here because creating the table already covers it, and likewise x of legacy is not listed as
    // a column to drop.
    EXPECT_EQ(columnNames(c.columnsToBeCreated), QStringList{"item.new_col"});
    EXPECT_EQ(columnNames(c.columnsToBeDropped), QStringList{"item.old_col"});
    EXPECT_EQ(c.logLines().at(0), QStringLiteral("oldTables 3"));
    // Only the first 28 characters are compared, enough to fix the label and the opening of the
    // printed table without tying the test to the rest of that line.
    EXPECT_EQ(c.logLines().at(3).left(28), QStringLiteral("toBeDroppedView [DbTable{tab"));
    EXPECT_EQ(c.logLines().at(7),
              QStringLiteral("columnsToBeCreated [DbColumn{tableName: item, columnName: new_col, characterMaximumLength: 20, "
                             "dataType: varchar, datetimePrecision: , isNullable: YES, numericPrecision: , numericScale: }]"));
}

// Two kinds of bad input: a row object whose dataType is the number 5, and a row that is plain
// text instead of an object. Both have to raise an error rather than be skipped, since a skipped
// row would look like a missing column.
TEST(SchemaComparison, ARowWithoutATextMemberFails)
{
    Value row = schemaRow("t", "brelix", "c");
    row["dataType"] = 5;
    EXPECT_THROW(DbEntity::compare({row}), GenerationError);
    EXPECT_THROW(DbEntity::compare({Value("text")}), GenerationError);
}

// Adds a fake server and an application instance that points to it, so compareDatabase can run
// from the instance lookup to the log. No instance is inserted in SetUp, because one test needs
// the state without any.
class SchemaComparisonServer : public GenerationDbFixture {
protected:
    void SetUp() override
    {
        GenerationDbFixture::SetUp();
        // Kept answers outlive a single test. One left from an earlier test could satisfy a read
        // without a request and upset the request counts, so the cache is emptied before each test
        // and again after it.
        RestService::clearCache();
    }
    void TearDown() override
    {
        RestService::clearCache();
        GenerationDbFixture::TearDown();
    }
    // portApart: the port held apart from the host name, as the instance form can store it.
    void addInstance(bool portApart = false)
    {
        // The host name is the server's full address, with scheme and port, less any trailing
        // slash. The comparison finds its server through this row, so it must be inserted before
        // compareDatabase is called.
        Value row = {{"type", "oracleCloudSimilar"}, {"instance_name", "Brelix dev"}, {"instance_code", "BRD"},
                     {"rest_type_code", "rest"}, {"sequence", 1},
                     {"host_name", m_server.url().toString(QUrl::StripTrailingSlash).toStdString()},
                     {"application_code", "Brelix"}};
        if (portApart) {
            // Here the host name carries no port, and the port goes into its own member as a
            // number. A reader that ignored host_port would fall back to the default HTTP port and
            // never reach the fake server.
            row["host_name"] = "http://" + m_server.url().host().toStdString();
            row["host_port"] = m_server.url().port();
        }
        connection().insertObject(QStringLiteral("app_instance"), row);
    }
    // GoogleTest builds a new fixture object for each test, so the server starts with no routes
    // and no recorded requests every time.
    FakeHttpServer m_server;
};

// The rows are read once from the Brelix instance's server; a second run uses the kept answer.
TEST_F(SchemaComparisonServer, ReadsTheRowsOnceAndLogsTheLists)
{
    // Table a exists only in brelix and table b only in brelixa, so the summary has to name one
    // table to create and one to drop. Neither contributes columns, because neither table exists
    // on both sides.
    const QByteArray body = QByteArray(R"({"result":[)") + QByteArray::fromStdString(schemaRow("a", "brelix", "x").dump())
        + "," + QByteArray::fromStdString(schemaRow("b", "brelixa", "x").dump()) + "]}";
    m_server.route("GET", "/api/tlox/SysDbCompareV?&limit=999999", FakeResponse::json(body));
    addInstance();
    QStringList lines;
    // The callback writes into a local list by reference. That works because awaitTask hands back
    // the summary only once the task has finished, before the list is read.
    const QString summary = awaitTask(DbEntity::compareDatabase(QString(), [&](const QString &l) { lines << l; }));
    EXPECT_EQ(summary, QStringLiteral("1 tables and 0 views to create, 1 tables and 0 views to drop, 0 columns to add, 0 "
                                      "columns to drop"));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.front(), QStringLiteral("results 2"));
    awaitTask(DbEntity::compareDatabase(QString(), [](const QString &) {}));
    // Still one request after two runs: the second comparison was answered from the cache.
    EXPECT_EQ(m_server.requests().size(), 1u);
}

// The instance is stored with its port apart. The recorded request proves that host and port were
// put together again, and "results 1" proves that the answer was read.
TEST_F(SchemaComparisonServer, AnInstanceKeepingItsPortApartIsReadOnThatPort)
{
    m_server.route("GET", "/api/tlox/SysDbCompareV?&limit=999999",
                   FakeResponse::json(QByteArray(R"({"result":[)") + QByteArray::fromStdString(schemaRow("a", "brelix", "x").dump())
                                      + "]}"));
    addInstance(true);
    QStringList lines;
    awaitTask(DbEntity::compareDatabase(QString(), [&](const QString &l) { lines << l; }));
    EXPECT_EQ(m_server.requests().size(), 1u);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("results 1"));
}

// The two situations end differently: without an instance the task finishes with an explaining
// text, while a 500 reply raises an error. The first call has to come before addInstance, or it
// would already have a server to ask.
TEST_F(SchemaComparisonServer, NoInstanceOrAFailedReplyIsReported)
{
    const QString none = awaitTask(DbEntity::compareDatabase(QString(), [](const QString &) {}));
    EXPECT_TRUE(none.startsWith(QStringLiteral("No schema rows to compare"))) << none.toStdString();
    m_server.route("GET", "/api/tlox/SysDbCompareV?&limit=999999", FakeResponse::json("{}", 500));
    addInstance();
    EXPECT_THROW(awaitTask(DbEntity::compareDatabase(QString(), [](const QString &) {})), GenerationError);
    EXPECT_TRUE(CacheState::instance().genericDataCacheWithUrl.isEmpty()) << "a failed answer is asked again next time";
}

// ---- local schema ----

struct LocalFieldCase {
    const char *name;
    Value descriptor;
    EntityType kind;
    const char *fieldName;
    InputType inputType;
    const char *group;
    bool required;
    // An empty string here means that no default is expected. The test body maps an unset default
    // to an empty string too, so the two cannot be told apart by this table.
    const char *defaultValue;
};

// Each case feeds one column descriptor to the field derivation and compares the name, input type,
// group, required flag and default of the result.
class LocalSchemaFields : public testing::TestWithParam<LocalFieldCase> {};

TEST_P(LocalSchemaFields, FollowTheLocalSchemaRules)
{
    const LocalFieldCase &c = GetParam();
    const auto field = FieldDerivation::getFormField(c.descriptor, 10, std::nullopt, QStringLiteral("LOCAL"), c.kind);
    // The derivation returns something that may be empty, so this must stop the test before the
    // members are read through it.
    ASSERT_TRUE(field);
    EXPECT_EQ(field->name.value_or(QString()), QString::fromLatin1(c.fieldName));
    EXPECT_EQ(field->inputType, c.inputType);
    EXPECT_EQ(field->fieldGroup.value_or(QString()), QString::fromLatin1(c.group));
    EXPECT_EQ(field->isRequired.value_or(false), c.required);
    EXPECT_EQ(field->defaultValue.value_or(QString()), QString::fromLatin1(c.defaultValue));
}

// The member isNullable works like a NOT NULL flag: the value 1 on path_url gives a required
// field. Local names keep their spelling, as allow_get and creation_date show, while the last case
// uses the other entity type and turns enableThing into enablething.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalSchemaFields,
    testing::Values(
        LocalFieldCase{"allow_switch_in_control", {{"columnName", "allow_get"}, {"columnType", "INTEGER"}}, EntityType::local,
                       "allow_get", InputType::switchField, "CONTROL", false, ""},
        LocalFieldCase{"not_null_required", {{"columnName", "path_url"}, {"isNullable", 1}}, EntityType::local, "path_url",
                       InputType::textField, "PATH", true, ""},
        LocalFieldCase{"snake_audit_token", {{"columnName", "creation_date"}}, EntityType::local, "creation_date",
                       InputType::text, "DATE", false, "QV_CURRENT_DATE_TIME"},
        LocalFieldCase{"field_group_given", {{"columnName", "label"}, {"fieldGroup", "TEXTS"}}, EntityType::local, "label",
                       InputType::textField, "TEXTS", false, ""},
        LocalFieldCase{"select_list_makes_select", {{"columnName", "kind"}, {"selectList", "a:Alpha,b:Beta"}},
                       EntityType::local, "kind", InputType::select, "DEFAULT", false, ""},
        LocalFieldCase{"enable_prefix", {{"columnName", "enableThing"}}, EntityType::oracleCloudSimilar, "enablething",
                       InputType::switchField, "DEFAULT", false, ""}),
    [](const testing::TestParamInfo<LocalFieldCase> &info) { return std::string(info.param.name); });

// The number 12 must not be turned into the text "12" as a column name; the derivation has to fail
// instead.
TEST(LocalSchemaFieldsErrors, ALocalColumnNameThatIsNoTextFails)
{
    EXPECT_THROW((void)FieldDerivation::getFormField(Value{{"columnName", 12}}, 10, std::nullopt, QStringLiteral("L"),
                                                     EntityType::local),
                 GenerationError);
}

// A run over every local table takes seconds on a busy machine, and its writes give the event loop
// turns in between: the wait must outlast the run, not one turn of the loop.
constexpr std::chrono::seconds kLocalRunLimit{120};

class LocalSchemaRun : public GenerationDbFixture {
protected:
    void SetUp() override
    {
        // The applications are the shipped ones: the local configuration is installed, and row 5
        // is another application (Oracle E-Business Suite).
        GenerationDbFixture::SetUp();
        // Runs after the base SetUp, since the applications are written into the database that it
        // prepares.
        InitialDatabase::writeApplications(database());
    }
    void addJoinedTables()
    {
        // The catalogue query needs both sys tables and gives no rows without them. The table
        // two_keys has a primary key of two columns, and only its column c gets a select list, so
        // key handling and the joined column data can be checked on one table.
        database().exec("CREATE TABLE sys_table_info (base_table_name TEXT, nav_group TEXT);"
                        "CREATE TABLE sys_column_info (table_name TEXT, column_name TEXT, select_list TEXT, "
                        "field_group TEXT, input_type TEXT);"
                        "CREATE TABLE two_keys (a INTEGER NOT NULL, b TEXT, c TEXT, PRIMARY KEY (a, b));"
                        "INSERT INTO sys_column_info VALUES ('two_keys', 'c', 'x:Ex,y:Why', NULL, NULL)");
    }
};

// The first call is made before the tables exist and has to return an empty list rather than fail.
// After that every row carries the module LOCAL_ADMIN, and the rows of two_keys are collected by
// column name.
TEST_F(LocalSchemaRun, CatalogueRowsDescribeEveryColumnOnlyWithTheJoinedTables)
{
    EXPECT_TRUE(LocalSchemaGeneration::catalogueRows().empty());
    addJoinedTables();
    std::map<std::string, Value> twoKeys;
    for (const Value &row : LocalSchemaGeneration::catalogueRows()) {
        EXPECT_EQ(row["moduleName"], "LOCAL_ADMIN");
        if (row["restTableName"] == "two_keys")
            twoKeys[row["columnName"].get<std::string>()] = row;
    }
    // Checked before the lookups below, because indexing a std::map with a missing name would
    // quietly add an empty row.
    ASSERT_EQ(twoKeys.size(), 3u);
    EXPECT_EQ(twoKeys["a"]["isPrimary"], "1");
    // Column b belongs to the primary key but is not marked primary; its place in the key is kept
    // as columnKey 2. Only the first key column, a, gets the mark.
    EXPECT_EQ(twoKeys["b"]["isPrimary"], "0");
    EXPECT_EQ(twoKeys["b"]["columnKey"], 2);
    // Column a is declared NOT NULL and reports 1, the same sense of isNullable that makes a field
    // required in the derivation cases above.
    EXPECT_EQ(twoKeys["a"]["isNullable"], 1);
    EXPECT_EQ(twoKeys["c"]["selectList"], "x:Ex,y:Why");
}

TEST_F(LocalSchemaRun, TheLocalTablesBecomePathsOfTheLocalConfigurationApplication)
{
    addJoinedTables();
    Statement five(database(), "SELECT code FROM zandoro_application WHERE id = 5");
    ASSERT_TRUE(five.step());
    // Guards the premise of the test. If row 5 were the local application, a run that picked it by
    // id instead of by code would pass unnoticed.
    ASSERT_NE(five.column(0), "Local") << "the shipped row 5 is another application";
    const QString summary = awaitTask(LocalSchemaGeneration::createNewEntityFromTableName(), kLocalRunLimit);
    EXPECT_TRUE(summary.endsWith(QStringLiteral("created for Local Configuration"))) << summary.toStdString();
    Statement path(database(), "SELECT path_url, path_code, module_name, type, application_code FROM menu_path "
                               "WHERE path_url = 'two_keys'");
    ASSERT_TRUE(path.step());
    EXPECT_EQ(path.column(1), "two_keys");
    EXPECT_EQ(path.column(2), "LOCAL_ADMIN");
    EXPECT_EQ(path.column(3), "local");
    EXPECT_EQ(path.column(4), "Local");
    // IS NOT also counts rows whose application code is NULL, which a plain <> comparison in SQL
    // would leave out.
    Statement others(database(), "SELECT COUNT(*) FROM menu_path WHERE application_code IS NOT 'Local'");
    ASSERT_TRUE(others.step());
    EXPECT_EQ(others.column(0), 0);
    Statement fields(database(), "SELECT f.name, f.is_primary_key, f.is_required, f.input_type FROM menu_form_field f "
                                 "JOIN menu_path p ON p.id = f.menu_path_id WHERE p.path_url = 'two_keys' ORDER BY f.name");
    // The query sorts by field name, so the entries are a, b and c in that order. The key flag is
    // stored as the text "true" or "false", and c becomes a select because of its list
    // "x:Ex,y:Why".
    std::vector<std::string> seen;
    while (fields.step())
        seen.push_back(fields.row().dump());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].find("\"is_primary_key\":\"true\""), std::string::npos) << seen[0];
    EXPECT_NE(seen[1].find("\"is_primary_key\":\"false\""), std::string::npos) << seen[1];
    EXPECT_NE(seen[2].find("InputType.select"), std::string::npos) << seen[2];
}

TEST_F(LocalSchemaRun, WithoutTheJoinedTablesNothingIsGeneratedAndWithoutTheLocalApplicationNothingChanges)
{
    // Without the joined tables the catalogue is empty, and the run ends normally with a summary
    // of 0 menu paths instead of an error.
    const QString summary = awaitTask(LocalSchemaGeneration::createNewEntityFromTableName(), kLocalRunLimit);
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 0);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("0 menu paths"))) << summary.toStdString();

    // Not installed, then not there at all: the run says so and writes nothing, whatever row 5 is.
    addJoinedTables();
    // The steps build on each other: the application is first marked as not installed, then
    // deleted. The joined tables are in place by now, so the empty result below comes from the
    // missing application and not from an empty catalogue.
    for (const char *change : {"UPDATE zandoro_application SET is_installed = 0 WHERE code = 'Local'",
                               "DELETE FROM zandoro_application WHERE code = 'Local'"}) {
        database().exec(change);
        try {
            (void)awaitTask(LocalSchemaGeneration::createNewEntityFromTableName(), kLocalRunLimit);
            ADD_FAILURE() << "ran without the local application: " << change;
        } catch (const GenerationError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("not installed"))) << e.what();
        }
        EXPECT_EQ(countOf(QStringLiteral("menu_path")), 0) << change;
        EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), 0) << change;
    }
}

// The local-schema run links its own way: every key of a local table links (none is in the
// non-linking list's way), a key "id" stands for <table>_id, a field is looked up by its column
// name, child codes join with "__" and their addresses filter with "?q="; its lists of values are
// the local tables' (with their application code) and its icon fields get the icon names.
TEST_F(LocalSchemaRun, LocalTablesLinkAndTakeTheirListsByTheLocalRules)
{
    addJoinedTables();
    // po_line refers to po_header through po_header_id, and no foreign key is declared, so the
    // link has to come from the column name alone.
    database().exec("CREATE TABLE po_header (id INTEGER PRIMARY KEY, name TEXT);"
                    "CREATE TABLE po_line (id INTEGER PRIMARY KEY, po_header_id INTEGER, inv_org_id INTEGER, module_name TEXT)");
    (void)awaitTask(LocalSchemaGeneration::createNewEntityFromTableName(), kLocalRunLimit);
    // Returns a null value when no path has the code, which the check for the single-underscore
    // code relies on.
    const auto pathOf = [&](const char *code) {
        Statement path(database(), "SELECT path_url, parent_path_code FROM menu_path WHERE path_code = ?1");
        path.bind(1, Value(code));
        return path.step() ? path.row() : Value();
    };
    // The reference is followed in both directions: the line leads to its header and the header to
    // its lines. Both addresses filter on po_header_id, because the header's own key id stands for
    // that name.
    EXPECT_EQ(pathOf("po_line__po_header")["path_url"], "po_header?q=po_header_id={{id}}");
    EXPECT_EQ(pathOf("po_header__po_line")["path_url"], "po_line?q=po_header_id={{id}}");
    EXPECT_TRUE(pathOf("po_line_po_header").is_null()) << "child codes join with two underscores";

    const auto fieldOf = [&](const char *table, const char *name) {
        Statement field(database(), "SELECT f.* FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                                    "WHERE p.path_code = ?1 AND f.name = ?2");
        field.bind(1, Value(table));
        field.bind(2, Value(name));
        return field.step() ? field.row() : Value();
    };
    // The two lists differ in their application: inv_org_id takes its values from Brelix,
    // module_name from Local. The field has to keep that code, although the path it belongs to is
    // a local one.
    const Value org = fieldOf("po_line", "inv_org_id");
    EXPECT_EQ(org["lov_href_path"], "MdmInventoryOrg") << org.dump();
    EXPECT_EQ(org["application_code"], "Brelix") << "the list's application code";
    const Value module = fieldOf("po_line", "module_name");
    EXPECT_EQ(module["lov_href_path"], "module") << module.dump();
    EXPECT_EQ(module["application_code"], "Local");
    // menu_path is itself one of the local tables, so the run also generates a path and fields for
    // it, icon among them.
    const Value icon = fieldOf("menu_path", "icon");
    ASSERT_TRUE(icon.is_object());
    EXPECT_NE(icon["input_type"].get<std::string>().find("select"), std::string::npos) << icon["input_type"].dump();
    // The list may come back as text or as a structured value, so both are brought to text first.
    // The quotes in the search make sure that a whole icon name is found and not part of a longer
    // one.
    const std::string icons = icon["select_list"].is_string() ? icon["select_list"].get<std::string>() : icon["select_list"].dump();
    EXPECT_NE(icons.find("\"abc_outlined\""), std::string::npos) << icons.substr(0, 200);
}

TEST_F(LocalSchemaRun, TheDefinitionFileIsWrittenAndReplacedWhole)
{
    TempDir out;
    // Neither assets nor dev exists in the new temporary folder, so createDbJsonFile has to create
    // the missing levels itself.
    const QString folder = out.filePath(QStringLiteral("assets/dev"));
    const QString path = LocalSchemaGeneration::createDbJsonFile(folder);
    EXPECT_TRUE(path.endsWith(QStringLiteral("db_config.txt")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Value decoded = DbDefinitionFile::decode(file.readAll());
    // The same QFile object is opened again below, and opening one that is still open fails.
    file.close();
    EXPECT_TRUE(decoded["data"].contains("menu_path"));
    database().exec("CREATE TABLE later_table (x TEXT)");
    // A second run returns the same path, and the file then contains the table created in between,
    // so the old content was replaced and not kept.
    EXPECT_EQ(LocalSchemaGeneration::createDbJsonFile(folder), path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(DbDefinitionFile::decode(file.readAll())["data"].contains("later_table"));
    // An ordinary file stands where a folder would be needed, so plain/sub cannot be created and
    // the failure has to surface as an error.
    QFile blocker(out.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(LocalSchemaGeneration::createDbJsonFile(out.filePath(QStringLiteral("plain/sub"))), GenerationError);
}

} // namespace
