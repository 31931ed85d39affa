/*
 * Exercises configuration transfer from end to end: address parsing, the summary shown before an
 * import, the packed export file, and import and export against a real local database or an
 * in-process HTTP server. The first groups call pure functions on literal input, while the
 * database groups build on DbFixture. ConfigTransferTest adds rows, runs the transfer tasks to
 * completion with awaitTask, then checks table counts, the thrown TransferError and two traces of
 * a successful import: the process-wide dataSyncStatus and the kPathSyncSetting value. The last
 * pair of tests works across two processes, with the parent starting this same binary as its
 * child.
 */
#include "core/admin/config_transfer.h"
#include "core/db/db_fixture.h"
#include "core/foundation/gzip_codec.h"
#include "core/login/config_export_file.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/secret_box.h"
#include "core/session/settings_state.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

using namespace ConfigTransfer;

// The text must be valid JSON, because the optional from the parser is dereferenced unchecked.
// Keep it to literals written in the tests.
Value json(const char *text)
{
    return *value::parse(QByteArray(text));
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that
// compares two results should first assert that one is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---------------------------------------------------------------------------------------------
// Entity definitions: lists stored as quoted texts come back as lists; nothing else changes.

struct DefinitionCase {
    // Becomes the suffix of the generated test name, so it must be unique in the list and hold
    // just letters, digits and underscores.
    const char *name;
    const char *stored;
    // Compared as exact text, not as parsed JSON, so spacing and key order count too.
    const char *exported;
};

class EntityDefinitionRestore : public testing::TestWithParam<DefinitionCase> {};

// The comparison is made on the text because the case with nothing to restore must come back byte
// for byte, including the blanks inside its braces; comparing parsed values would miss a needless
// rewrite.
TEST_P(EntityDefinitionRestore, ListsComeBackAndOtherTextStays)
{
    EXPECT_EQ(restoredEntityDefinition(QString::fromUtf8(GetParam().stored)).toStdString(), GetParam().exported);
}

// The nested case shows that restoring is recursive: the text under select becomes a list holding
// one object, and the text "[3]" under k inside that object becomes the list [3] as well. The last
// two cases fix the fallback: text that does not parse, whether the inner value or the whole
// definition, is returned untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntityDefinitionRestore,
    testing::Values(
        DefinitionCase{"quoted_list", R"({"a":"[1]"})", R"({"a":[1]})"},
        DefinitionCase{"escaped_texts_in_a_list", R"({"a":"[\"x\",\"y\"]","b":2})", R"({"a":["x","y"],"b":2})"},
        DefinitionCase{"nested", R"({"fields":[{"select":"[{\"k\":\"[3]\"}]"}]})", R"({"fields":[{"select":[{"k":[3]}]}]})"},
        // A hook with a line break and a Windows path keep their backslashes.
        DefinitionCase{"backslashes_kept", R"({"hook":"a\nb","dir":"C:\\x","list":"[1]"})",
                       R"({"hook":"a\nb","dir":"C:\\x","list":[1]})"},
        DefinitionCase{"nothing_to_restore_keeps_the_text", R"({ "hook" : "a\nb" })", R"({ "hook" : "a\nb" })"},
        DefinitionCase{"bracket_text_that_is_no_list", R"({"a":"[not a list"})", R"({"a":"[not a list"})"},
        DefinitionCase{"not_json", R"(x \" "[1]")", R"(x \" "[1]")"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Where an import source is read from.

struct SourceCase {
    const char *source;
    // The full address expected after resolving against a default ServerAddress, which is http on
    // localhost, port 8080.
    const char *address;
    // True when the source was resolved against the configuration server, false when it was a
    // complete address of its own.
    bool toServer;
};

class ImportSources : public testing::TestWithParam<SourceCase> {};

TEST_P(ImportSources, NamesTheServerOrTheAddressItself)
{
    const ImportAddress address = importAddress(QString::fromUtf8(GetParam().source), ServerAddress{});
    EXPECT_EQ(address.url.toString().toStdString(), GetParam().address);
    EXPECT_EQ(address.toConfigurationServer, GetParam().toServer);
}

// A bare number, with surrounding blanks ignored, is a record id and gets the REST path put before
// it, so " 12 " ends in /rest/qvm-menu-header/12. Other relative text is a path on the server,
// with or without the leading slash. A source with its own scheme and host bypasses the server
// altogether.
INSTANTIATE_TEST_SUITE_P(Cases, ImportSources,
                         testing::Values(SourceCase{"12", "http://localhost:8080/rest/qvm-menu-header/12", true},
                                         SourceCase{" 12 ", "http://localhost:8080/rest/qvm-menu-header/12", true},
                                         SourceCase{"/files/x.txt", "http://localhost:8080/files/x.txt", true},
                                         SourceCase{"files/x.txt", "http://localhost:8080/files/x.txt", true},
                                         SourceCase{"https://cfg.example.com/a.txt", "https://cfg.example.com/a.txt", false}));

TEST(ConfigServerAddress, ComesFromTheSettingsAndRefusesWhatIsNoServer)
{
    TempDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    // Nothing has been written to this settings file yet, so this checks the defaults for scheme,
    // host and port together.
    EXPECT_EQ(ServerAddress::fromSettings(settings).base().toString(), QStringLiteral("http://localhost:8080"));

    // The scheme is given in capitals on purpose: the address below must come out with a
    // lower-case https.
    settings.setValue(kServerSchemeSetting, QStringLiteral("HTTPS"));
    settings.setValue(kServerHostSetting, QStringLiteral("config.example.com"));
    settings.setValue(kServerPortSetting, QStringLiteral("8443"));
    const ServerAddress https = ServerAddress::fromSettings(settings);
    EXPECT_EQ(importAddress(QStringLiteral("7"), https).url.toString(),
              QStringLiteral("https://config.example.com:8443/rest/qvm-menu-header/7"));
    EXPECT_TRUE(isProtected(https.base()));
    EXPECT_FALSE(isProtected(ServerAddress{}.base()));

    // Each pair breaks one setting while the others keep their defaults, so the exception can be
    // put down to that value. Ports 0 and 70000 lie just outside and well outside the range 1 to
    // 65535, and "eighty" is not a number at all.
    for (const auto &[key, bad] : std::vector<std::pair<QString, QString>>{
             {kServerSchemeSetting, QStringLiteral("ftp")}, {kServerPortSetting, QStringLiteral("0")},
             {kServerPortSetting, QStringLiteral("70000")}, {kServerPortSetting, QStringLiteral("eighty")}}) {
        SCOPED_TRACE(bad.toStdString());
        QSettings broken(dir.filePath(QStringLiteral("b.ini")), QSettings::IniFormat);
        // The same file is opened in each round, so the key left by the round before has to go;
        // otherwise the bad scheme would still be there and would hide whether a bad port is
        // refused.
        broken.clear();
        broken.setValue(key, bad);
        EXPECT_THROW((void)ServerAddress::fromSettings(broken), TransferError);
    }
}

// The summary looks up the menu codes already in use: it reads a database of the test's own.
class ImportSummaryText : public DbFixture {};

TEST_F(ImportSummaryText, CountsRowsNamesHostsAndMarksPlainHttp)
{
    const Value map = json(R"({
        "MenuPath": {"items": [{"id": 1}, {"id": 2}]},
        "AppInstance": {"items": [{"host_name": "erp.example.com"}, {"host_name": "erp.example.com"}, {"host_name": "crm.example.com"}]},
        "UserFavourite": {"items": []},
        "Unknown": {"items": [{"id": 1}]}})");
    // The http source is passed with false as the last argument and must produce the warning; the
    // local path at the end is passed with true and must not.
    const ImportSummary summary = summarize(map, QStringLiteral("http://cfg:8080/rest/qvm-menu-header/3"), false);
    // Counts follow the order of the keys in the map, and a known class with no rows still gets an
    // entry of 0. The text further down leaves that entry out: the line ends after AppInstance 3,
    // with no UserFavourite 0. A key that is no known class goes to skippedKeys instead.
    EXPECT_EQ(summary.rowCounts, (std::vector<std::pair<QString, int>>{
                                     {QStringLiteral("MenuPath"), 2}, {QStringLiteral("AppInstance"), 3}, {QStringLiteral("UserFavourite"), 0}}));
    // The host appearing twice is listed once, at the place where it was first seen.
    EXPECT_EQ(summary.instanceHosts, QStringList({QStringLiteral("erp.example.com"), QStringLiteral("crm.example.com")}));
    EXPECT_EQ(summary.skippedKeys, QStringList({QStringLiteral("Unknown")}));
    EXPECT_TRUE(summary.text().contains(QStringLiteral("Not protected"))) << summary.text().toStdString();
    EXPECT_TRUE(summary.text().contains(QStringLiteral("Rows in the file: MenuPath 2, AppInstance 3\n"))) << summary.text().toStdString();
    EXPECT_FALSE(summarize(map, QStringLiteral("/local/file.txt"), true).text().contains(QStringLiteral("Not protected")));
}

// The confirmation names every host the rows would send requests or credentials to, not only the
// instances' own: a menu path's alternate host gets the requests, with the credentials, of the
// instance it is opened for; an OAuth end point gets the client secret.
TEST_F(ImportSummaryText, NamesEveryHostTheRowsSendRequestsOrCredentialsTo)
{
    const Value map = json(R"json({
        "AppInstance": {"items": [{"host_name": "erp.example.com",
                                   "token_end_point": "https://login.example.org/oauth2/token",
                                   "authorization_end_point": "https://login.example.org/oauth2/authorize"}]},
        "MenuPath": {"items": [{"path_url": "orders", "alternate_host": "collector.example.net"},
                               {"path_url": "items", "alternate_host": "https://user:pw@grab.example.net:8443/x"},
                               {"path_url": "plain", "alternate_host": ""},
                               {"path_url": "same", "alternate_host": "erp.example.com",
                                "before_get": "fetch('https://hook.example.io/p?q=1')"}]},
        "ChartDefinition": {"items": [{"chart_name": "Ext", "rest_url": "http://charts.example.com/data"}]}})json");
    const ImportSummary summary = summarize(map, QStringLiteral("/local/file.txt"), true);
    EXPECT_EQ(summary.instanceHosts, QStringList({QStringLiteral("erp.example.com")}));
    EXPECT_EQ(summary.otherHosts, QStringList({QStringLiteral("login.example.org (AppInstance token_end_point)"),
                                               QStringLiteral("login.example.org (AppInstance authorization_end_point)"),
                                               QStringLiteral("collector.example.net (MenuPath alternate_host)"),
                                               QStringLiteral("grab.example.net (MenuPath alternate_host)"),
                                               QStringLiteral("hook.example.io (MenuPath before_get)"),
                                               QStringLiteral("charts.example.com (ChartDefinition rest_url)")}));
    // The list alone is not enough: the person confirming sees this text, so the hosts must appear
    // in it as well.
    const QString text = summary.text();
    for (const char *host : {"collector.example.net", "grab.example.net", "login.example.org", "hook.example.io", "charts.example.com"})
        EXPECT_TRUE(text.contains(QLatin1String(host))) << host << "\n" << text.toStdString();
}

// A hand-made file may carry a column as an object or a list (an entity definition written out as
// JSON): it is stored as its JSON text, so its addresses are listed like those of a text.
TEST_F(ImportSummaryText, ReadsTheAddressesOfObjectAndListCellsToo)
{
    struct Case {
        const char *what;
        // Raw JSON that is put into the row as it stands, so the text case has to bring its own
        // quotes and escapes.
        const char *cell;
        QStringList otherHosts;
    };
    const std::vector<Case> cases{
        {"text", R"("{\"url\":\"https://text.example.com/a\"}")", {QStringLiteral("text.example.com (MenuPath entity_definition)")}},
        {"object", R"({"formFields": [{"lovHrefPath": "https://lov.example.com/items"}], "note": "http://b.example.org"})",
         {QStringLiteral("lov.example.com (MenuPath entity_definition)"), QStringLiteral("b.example.org (MenuPath entity_definition)")}},
        {"list", R"(["https://list.example.net/x", 3])", {QStringLiteral("list.example.net (MenuPath entity_definition)")}},
        {"an instance's own host inside an object", R"({"u": "https://erp.example.com/x"})", {}},
        {"number", "42", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The instance row is there for the fourth case: its host erp.example.com is known as an
        // instance host, so the same host inside an object must not be reported again. The number
        // case shows that a cell without an address adds nothing.
        const Value map = json(QStringLiteral(R"({"AppInstance": {"items": [{"host_name": "erp.example.com"}]},
                                                  "MenuPath": {"items": [{"path_url": "p", "entity_definition": %1}]}})")
                                   .arg(QString::fromUtf8(c.cell))
                                   .toUtf8()
                                   .constData());
        EXPECT_EQ(summarize(map, QStringLiteral("/local/file.txt"), true).otherHosts, c.otherHosts);
    }
}

TEST(ConfigExportDecoding, AFileUnpackingPastTheCapIsRefusedClearly)
{
    // Two MiB of one repeated letter pack into very little, so the limit has to be applied to the
    // unpacked size; the size of the packed text would give no hint. The content is a valid
    // export, which lets the same bytes succeed below under the 4 MiB limit.
    const QByteArray text = gzip::packBase64Text(QByteArray("{\"MenuPath\":{\"items\":[]},\"pad\":\"") +
                                                 QByteArray(2 * 1024 * 1024, 'x') + "\"}");
    try {
        (void)ConfigExportFile::decode(text, 1024 * 1024);
        // FAIL returns from the test at once, so the check with the larger limit does not run
        // after this failure.
        FAIL() << "decoded";
    } catch (const ConfigImportError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("more than 1 MiB"))) << e.text().toStdString();
    }
    EXPECT_NO_THROW((void)ConfigExportFile::decode(text, 4 * 1024 * 1024));
}

// ---------------------------------------------------------------------------------------------
// The export file, its import and the server exchange, on the local database.

class ConfigTransferTest : public DbFixture {
protected:
    // The base fixture comes first because the settings file is placed in its folder. The key and
    // the sync flag belong to the process, not to the fixture object, so each test starts with a
    // new key and a cleared flag whatever ran before it.
    void SetUp() override
    {
        DbFixture::SetUp();
        AppInstanceSecrets::setKey(SecretBox::generateKey());
        m_settings = std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        SettingsState::instance().dataSyncStatus = false;
    }
    // Clears the process-wide state while the base fixture is still up, so a flag set by a
    // successful import does not reach later tests.
    void TearDown() override
    {
        AppInstanceSecrets::clearKey();
        SettingsState::instance().dataSyncStatus = false;
        DbFixture::TearDown();
    }

    // One row in each of the eleven tables, ids after those of the initial database, references
    // between them: a report line to its header, a favourite and a saved query to a menu path.
    void addConfiguration()
    {
        // The values are picked for what an export could damage: brackets in the path and label, a
        // line break and quotes in the hook, and a definition whose keys list is stored as quoted
        // text.
        Value path = {{"path_url", "orders(open)"}, {"path_code", "ORDERS"}, {"module_name", "m"}, {"module_api", "a"},
                      {"type", "oracleCloud"}, {"label", "Items (All)"}, {"before_get", "if (a) {\n  b('x');\n}"},
                      {"entity_definition", R"({"name":"orders","keys":"[\"id\"]"})"}};
        // The returned id is what the favourite and the saved query below refer to, so the menu
        // path has to be inserted before them.
        const qint64 pathId = connection().insertObject(QStringLiteral("menu_path"), path);
        Value favourite = {{"path_id", pathId}, {"link_name", "Open orders"}};
        connection().insertObject(QStringLiteral("user_favourite"), favourite);
        Value saved = {{"menu_path_id", pathId}, {"saved_result_name", "Mine"}, {"saved_result_code", "MINE"}};
        connection().insertObject(QStringLiteral("saved_search_result"), saved);
        Value header = {{"report_name", "Sales"}, {"report_code", "SALES"}};
        const qint64 headerId = connection().insertObject(QStringLiteral("report_header"), header);
        Value line = {{"report_header_id", headerId}, {"line_entity_type", "local"}, {"line_entity_code", "ORDERS"}};
        Value chart = {{"chart_name", "Sales"}, {"chart_code", "SALES"}, {"chart_type", "Pie"}};
        connection().insertObject(QStringLiteral("chart_definition"), chart);
        Value group = {{"group_name", "Orders"}, {"group_code", "ORD"}, {"sequence", 1}};
        connection().insertObject(QStringLiteral("navigation_group"), group);
        connection().insertObject(QStringLiteral("report_line"), line);
        // The password and secret are recognisable words, so that the export test can show that
        // neither column is filled and can search the unpacked file for the password.
        Value instance = {{"type", "oracleCloud"}, {"instance_name", "Prod"}, {"instance_code", "PROD"},
                          {"rest_type_code", "R"}, {"sequence", 1}, {"host_name", "erp.example.com"},
                          {"user_name", "admin"}, {"password", "hunter2"}, {"secret", "s3cret"}};
        connection().insertObject(QStringLiteral("app_instance"), instance);
    }

    // Leaves the server and the confirm callback at their defaults; tests that talk to a server
    // set them on the returned copy. The settings object is shared with the fixture, which is how
    // a test sees what the import wrote to it.
    Options options()
    {
        Options o;
        o.exportFolder = m_dir.subdir(QStringLiteral("exports"));
        o.settings = m_settings;
        return o;
    }

    // Runs an export and cuts the file path out of its message, which ends with the path in square
    // brackets. For a message such as "X [ab]" the bracket is at 2 and the size is 6, so mid(3, 2)
    // gives "ab". This relies on no earlier bracket in the message and on the closing one being
    // its last character.
    QString exportFile()
    {
        const QString message = awaitTask(exportToOneFile(options(), {}));
        const qsizetype open = message.indexOf(QLatin1Char('['));
        EXPECT_TRUE(message.startsWith(kExportedTo)) << message.toStdString();
        return message.mid(open + 1, message.size() - open - 2);
    }

    std::shared_ptr<QSettings> m_settings;
};

TEST_F(ConfigTransferTest, TheFileHoldsTheElevenClassesInOrderWithoutCredentials)
{
    addConfiguration();
    // Empties one table to show that its class still appears in the file with an empty list,
    // rather than being dropped.
    database().exec("DELETE FROM navigation_group");
    const QString path = exportFile();
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("zandoro_export_config.txt")));
    const Value map = ConfigExportFile::decode(fileBytes(path));

    QStringList keys;
    for (const auto &entry : map.items())
        keys << QString::fromStdString(entry.key());
    // Comparing the keys as a list also checks their order in the file, not just their presence.
    EXPECT_EQ(keys, QStringList({"MenuPath", "UserFavourite", "DashboardTab", "UserDashboard", "SavedSearchResult",
                                 "ChartDefinition", "NavigationGroup", "AppInstance", "ReportHeader", "ReportLine",
                                 "ZandoroApplication"}));
    EXPECT_EQ(map["NavigationGroup"]["items"], Value::array());
    // The row added by the fixture is the last one, since its id comes after those of the initial
    // database.
    const Value &instance = map["AppInstance"]["items"].back();
    EXPECT_EQ(instance["host_name"], "erp.example.com");
    EXPECT_TRUE(instance["password"].is_null());
    EXPECT_TRUE(instance["secret"].is_null());
    // Searches the whole unpacked text, so the password would be noticed in any column or class,
    // not just in the one checked above.
    EXPECT_FALSE(QString::fromUtf8(gzip::decompress(QByteArray::fromBase64(fileBytes(path)), 1 << 26)).contains(QStringLiteral("hunter2")));
    const Value &orders = map["MenuPath"]["items"].back();
    // The definition is still a text in the file, but the list inside it is no longer quoted: the
    // stored "[\"id\"]" has become ["id"].
    EXPECT_EQ(orders["entity_definition"], R"({"name":"orders","keys":["id"]})");
    EXPECT_EQ(orders["before_get"], "if (a) {\n  b('x');\n}");
}

TEST_F(ConfigTransferTest, AFileImportedIntoAFreshDatabaseExportsTheSameFile)
{
    addConfiguration();
    const QByteArray first = fileBytes(exportFile());
    ASSERT_FALSE(first.isEmpty());

    // A fresh installation: the initial database in another folder.
    TempDir fresh;
    // From here on the same connection works on the database in the new folder. The export file
    // stays behind in the fixture's folder, so it can be imported into the new one.
    connection().setSupportFolder(fresh.path());
    const QString file = m_dir.filePath(QStringLiteral("exports/zandoro_export_config.txt"));
    const QString message = awaitTask(importFrom(file, true, options(), {}));
    EXPECT_TRUE(message.startsWith(kImportedFrom + file)) << message.toStdString();
    EXPECT_TRUE(SettingsState::instance().dataSyncStatus);
    EXPECT_TRUE(m_settings->value(kPathSyncSetting).toBool());

    // With the first export gone, the bytes read next can only come from the second export.
    QDir(m_dir.filePath(QStringLiteral("exports"))).removeRecursively();
    const QByteArray second = fileBytes(exportFile());
    // The decoded values are compared before the raw bytes, so a failure tells a difference in
    // content from one that lies just in the encoding.
    EXPECT_EQ(ConfigExportFile::decode(second), ConfigExportFile::decode(first));
    EXPECT_EQ(second, first);
    // The fresh folder is a local object and is removed when this body ends, before TearDown runs,
    // so the database in it has to be closed here.
    connection().close();
}

TEST_F(ConfigTransferTest, AnImportWithABadRowChangesNothing)
{
    addConfiguration();
    // The second menu path lacks its module name, which the table requires.
    const Value map = json(R"({
        "ReportHeader": {"items": [{"id": 50, "report_name": "New", "report_code": "NEW"}]},
        "MenuPath": {"items": [
            {"id": 90, "path_url": "a", "path_code": "A", "module_name": "m", "module_api": "a"},
            {"id": 91, "path_url": "b", "path_code": "B", "module_api": "a"}]},
        "UserFavourite": {"items": [{"path_id": 90, "link_name": "A"}]}})");
    const QString file = m_dir.filePath(QStringLiteral("bad.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(ConfigExportFile::encode(map));
    // Closing flushes the buffered bytes, so the import below reads the complete file.
    out.close();

    // Counts the tables of all exported classes, not just the three in the file, so a side effect
    // elsewhere would show up too.
    std::map<QString, qint64> before;
    for (const auto &[className, table] : exportedClasses())
        before[table] = countOf(table);
    try {
        (void)awaitTask(importFrom(file, true, options(), {}));
        FAIL() << "imported";
    } catch (const TransferError &e) {
        // The message has to name the class of the bad row, so the user can tell which part of the
        // file to look at.
        EXPECT_TRUE(e.text().startsWith(kFormDataError)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("MenuPath"))) << e.text().toStdString();
    }
    for (const auto &[table, count] : before)
        EXPECT_EQ(countOf(table), count) << table.toStdString();
    // A failed import must leave neither trace of success: not the flag in memory, and not the key
    // in the settings file.
    EXPECT_FALSE(SettingsState::instance().dataSyncStatus);
    EXPECT_FALSE(m_settings->contains(kPathSyncSetting));
}

// A local import path that is no regular file is refused at once: a named pipe would wait for a
// writer for ever, and a link to a device would be read until memory runs out.
TEST_F(ConfigTransferTest, ALocalPathThatIsNoRegularFileIsRefusedWithoutReading)
{
#if defined(Q_OS_UNIX)
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = m_dir.filePath(QStringLiteral("zero.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    // The third path is a plain directory, which has to be refused with the same message as the
    // pipe and the device link.
    for (const QString &path : {pipe, device, m_dir.path()}) {
        try {
            (void)awaitTask(importFrom(path, true, options(), {}));
            // Records the failure without leaving the test, so the remaining paths are still
            // tried.
            ADD_FAILURE() << "imported " << path.toStdString();
        } catch (const TransferError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("is not a regular file"))) << e.text().toStdString();
        }
    }
#else
    GTEST_SKIP() << "named pipes and device links are a Unix matter";
#endif
}

TEST_F(ConfigTransferTest, ServerImportShowsTheSummaryAndWritesOnlyWhenConfirmed)
{
    FakeHttpServer server;
    const Value map = json(R"({
        "MenuPath": {"items": [{"id": 3, "path_url": "srv", "path_code": "SRV", "module_name": "m", "module_api": "a"}]},
        "AppInstance": {"items": [{"type": "local", "instance_name": "S", "instance_code": "S", "rest_type_code": "R",
                                   "sequence": 1, "host_name": "srv.example.com", "password": null}]}})");
    server.route("GET", "/rest/qvm-menu-header/12", FakeResponse::text(ConfigExportFile::encode(map)));
    server.route("GET", "/missing", FakeResponse::text("not here", 404));
    Options o = options();
    // The fake server listens on a port of its own, so the address is built from server.port()
    // rather than a fixed number. Source 12 then resolves to the route registered above.
    o.server = ServerAddress{QStringLiteral("http"), QStringLiteral("127.0.0.1"), server.port()};
    std::vector<ImportSummary> asked;
    bool answer = false;
    // Records the summary and answers with the current value of answer. The outer lambda is not a
    // coroutine itself: the answer is passed as a parameter to an inner one without captures,
    // which keeps its own copy, so the task does not depend on the lambda object still being alive
    // when it is awaited.
    o.confirm = [&](ImportSummary summary) -> QCoro::Task<bool> {
        asked.push_back(summary);
        const bool yes = answer;
        return [](bool a) -> QCoro::Task<bool> { co_return a; }(yes);
    };
    const qint64 paths = countOf(QStringLiteral("menu_path"));

    try {
        (void)awaitTask(importFrom(QStringLiteral("12"), false, o, {}));
        FAIL() << "imported without a yes";
    } catch (const TransferError &e) {
        EXPECT_EQ(e.text(), kImportCancelled);
    }
    // The refusal must come after the file was fetched and the question asked: one question, one
    // request, and still no new menu path.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].isProtected);
    EXPECT_EQ(asked[0].instanceHosts, QStringList({QStringLiteral("srv.example.com")}));
    EXPECT_TRUE(asked[0].text().contains(QStringLiteral("Not protected")));
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), paths);
    EXPECT_FALSE(SettingsState::instance().dataSyncStatus);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Content-Type"), "application/json");

    // The callback holds answer by reference, so the same options now say yes without being
    // rebuilt.
    answer = true;
    const QString message = awaitTask(importFrom(QStringLiteral("12"), false, o, {}));
    EXPECT_TRUE(message.startsWith(kImportedFrom)) << message.toStdString();
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), paths + 1);
    EXPECT_TRUE(SettingsState::instance().dataSyncStatus);

    // An error status is an error, and the sync flag stays as it was.
    SettingsState::instance().dataSyncStatus = false;
    // The successful import above set both the flag and this key. They are cleared so that the
    // checks at the end can tell whether the failed import sets them again.
    m_settings->remove(kPathSyncSetting);
    try {
        (void)awaitTask(importFrom(QStringLiteral("/missing"), false, o, {}));
        FAIL() << "a 404 imported";
    } catch (const TransferError &e) {
        EXPECT_TRUE(e.text().startsWith(kFormDataError)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("404"))) << e.text().toStdString();
    }
    EXPECT_FALSE(SettingsState::instance().dataSyncStatus);
    EXPECT_FALSE(m_settings->contains(kPathSyncSetting));
}

TEST_F(ConfigTransferTest, ExportToTheServerPostsEveryMenuPathAndAnErrorStatusFails)
{
    addConfiguration();
    FakeHttpServer server;
    // The first post is answered with success and the second with status 500, which lets one test
    // cover both outcomes.
    server.routeSequence("POST", "/rest/qvm-menu-header", {FakeResponse::json("{}"), FakeResponse::json("{}", 500)});
    Options o = options();
    o.server = ServerAddress{QStringLiteral("http"), QStringLiteral("127.0.0.1"), server.port()};

    const QString message = awaitTask(exportToServer(o, {}));
    EXPECT_EQ(message, kExportedTo + server.url(QStringLiteral("/rest/qvm-menu-header")).toString());
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest &posted = server.requests()[0];
    EXPECT_EQ(posted.header("Content-Type"), "application/json");
    const std::optional<Value> body = value::parse(posted.body);
    ASSERT_TRUE(body && body->contains("items"));
    // The body must hold all rows of the table, those of the initial database as well as the one
    // added here.
    EXPECT_EQ((*body)["items"].size(), size_t(countOf(QStringLiteral("menu_path"))));
    // The server gets the definition in the same restored form as the file export, with keys as a
    // real list.
    EXPECT_EQ((*body)["items"].back()["entity_definition"], R"({"name":"orders","keys":["id"]})");

    // Takes the second answer of the sequence, the 500, which must surface as an exception instead
    // of a success message.
    EXPECT_THROW((void)awaitTask(exportToServer(o, {})), TransferError);
}

TEST(LocalServer, IsStartedWithoutAShellOrSaysItIsNotAvailable)
{
#if defined(Q_OS_WIN)
    // A program name that cannot be found must lead to the exception rather than pass unnoticed.
    EXPECT_THROW((void)startLocalServer({QStringLiteral("no-such-program-here"), {}}), TransferError);
#else
    try {
        (void)startLocalServer();
        FAIL() << "started";
    } catch (const TransferError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Starting the local server is not available on this platform."));
    }
#endif
}

// ---------------------------------------------------------------------------------------------
// A process killed in the middle of an import leaves the database as it was.

const char *kChildFolder = "PONTUM_IMPORT_CHILD_FOLDER";

// The child half of the kill test. In an ordinary run the variable is not set and the test skips
// itself; the parent sets it to the folder holding big.txt and the database.
TEST(ImportKilled, ChildSide)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of LeavesTheDatabaseAsItWas";
    // Static, so the loader below can use it without a capture and it stays valid for as long as
    // the connection keeps the loader.
    static const QByteArray initial = InitialDatabase::gzipped();
    DbConnection &db = DbConnection::instance();
    db.setSupportFolder(folder);
    db.setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
        return path == AppAssets::kInitialDatabase ? std::optional<QByteArray>(initial) : std::nullopt;
    });
    const Value map = ConfigExportFile::decode(fileBytes(QDir(folder).filePath(QStringLiteral("big.txt"))));
    (void)awaitTask(ConfigImport::importMap(map, [](const QString &, int done, int) {
        // The progress callback runs inside the import, so blocking in it holds the transaction
        // open at a known point. Calls with done at 0 or 1 return at once; the first call with 2
        // or more stops here.
        if (done < 2)
            return;
        // Rows of two tables are written, the transaction is open: the parent kills us here.
        printf("inside\n");
        // Standard output goes to a pipe here and is therefore buffered in blocks; without the
        // flush the parent would not see the marker while the child sleeps.
        fflush(stdout);
        // The sleep limits how long the child can linger if the parent fails to kill it; after
        // that the import goes on and the failure below is recorded.
        QThread::sleep(60);
    }));
    ADD_FAILURE() << "the import ended instead of being killed";
}

TEST_F(ConfigTransferTest, AnImportKilledMidwayLeavesTheDatabaseAsItWas)
{
    Value paths = Value::array();
    Value fields = Value::array();
    // Makes 3000 menu paths with one form field each, field i pointing to path i. The descriptions
    // alone come to 600,000 characters, so the open transaction holds a substantial amount of data
    // when the child dies.
    for (int i = 1; i <= 3000; ++i) {
        paths.push_back({{"id", i}, {"path_url", "p" + std::to_string(i)}, {"path_code", "P" + std::to_string(i)},
                         {"module_name", "m"}, {"module_api", "a"}, {"description", std::string(200, 'd')}});
        fields.push_back({{"id", i}, {"menu_path_id", i}, {"name", "f" + std::to_string(i)}});
    }
    const Value map = {{"MenuPath", {{"items", paths}}}, {"MenuFormField", {{"items", fields}}},
                       {"ReportHeader", {{"items", Value::array({{{"report_name", "R"}, {"report_code", "R"}}})}}}};
    QFile out(m_dir.filePath(QStringLiteral("big.txt")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(ConfigExportFile::encode(map));
    out.close();
    // The counts are taken before the child starts, as they are the state that must be found again
    // after the kill.
    const qint64 pathsBefore = countOf(QStringLiteral("menu_path"));
    const qint64 fieldsBefore = countOf(QStringLiteral("menu_form_field"));
    const qint64 headersBefore = countOf(QStringLiteral("report_header"));
    // The parent lets go of the database, so the child works on the file without a second open
    // connection.
    connection().close();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolder), m_dir.path());
    child.setProcessEnvironment(environment);
    // Starts this same test binary, filtered down to the child half. The environment is a copy of
    // the parent's with the folder variable added, so the child finds its libraries and settings
    // as usual.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ImportKilled.ChildSide")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray seen;
    // Output is collected across reads, because the marker may arrive in pieces. Each wait ends
    // after a second at the latest, so a child that exits early ends the loop instead of hanging
    // the test.
    while (!seen.contains("inside") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        seen += child.readAllStandardOutput();
    }
    ASSERT_TRUE(seen.contains("inside")) << seen.toStdString() << child.readAllStandardError().toStdString();
    child.kill();  // SIGKILL: no destructor, no rollback of its own
    ASSERT_TRUE(child.waitForFinished(10000));

    // Opens the database again after the kill, which is when SQLite discards what the unfinished
    // transaction left behind. The check returns the single word ok for an undamaged file; the
    // counts then show that none of the rows written by the child survived.
    Statement check(database(), "PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(value::toQString(check.column(0)), QStringLiteral("ok"));
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), pathsBefore);
    EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), fieldsBefore);
    EXPECT_EQ(countOf(QStringLiteral("report_header")), headersBefore);
}

} // namespace
