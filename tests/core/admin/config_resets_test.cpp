/*
 * Empties, reloads and exports the configuration database, and runs the same work through the
 * entries of the actions page. Some tests call ConfigResets directly; others call
 * ConfigActions::install, find a worker by its label and collect the states it reports through the
 * AppActionsCubit of the page. SetUp puts rows into several tables, and counts() before and after
 * shows which were touched. The database, the secrets key, the settings and the hold of a
 * LongWrite are shared, so tests set them up in order and release them.
 */
#include "core/admin/action_workers.h"
#include "core/admin/app_actions_cubit.h"
#include "core/admin/config_actions.h"
#include "core/admin/config_resets.h"
#include "core/admin/config_transfer.h"
#include "core/db/db_error.h"
#include "core/db/db_fixture.h"
#include "core/db/long_write.h"
#include "core/foundation/gzip_codec.h"
#include "core/search/result_export.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/secret_box.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/settings_state.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

class ConfigResetsTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Set before the app_instance row goes in, so that a key is in place when its password is
        // stored. The key is static state and would outlast the test, which is why TearDown clears
        // it.
        AppInstanceSecrets::setKey(SecretBox::generateKey());
        Value path = {{"path_url", "p"}, {"path_code", "P"}, {"module_name", "m"}, {"module_api", "a"}};
        // The field, the favourite and the saved result below all point at this id, and a later
        // test compares it with the id of a new path.
        m_pathId = connection().insertObject(QStringLiteral("menu_path"), path);
        Value field = {{"menu_path_id", m_pathId}, {"name", "kept_field"}};
        connection().insertObject(QStringLiteral("menu_form_field"), field);
        Value favourite = {{"path_id", m_pathId}, {"link_name", "Fav"}};
        connection().insertObject(QStringLiteral("user_favourite"), favourite);
        Value saved = {{"menu_path_id", m_pathId}, {"saved_result_name", "S"}, {"saved_result_code", "S"}};
        connection().insertObject(QStringLiteral("saved_search_result"), saved);
        Value group = {{"group_name", "G"}, {"group_code", "G"}};
        connection().insertObject(QStringLiteral("navigation_group"), group);
        // The credentials are distinctive texts, so that a byte search of the exported file can
        // find them. token_end_point only sounds like a credential and has to survive the export.
        Value instance = {{"type", "oracleCloud"}, {"instance_name", "Prod"}, {"instance_code", "PROD"},
                          {"rest_type_code", "R"}, {"sequence", 1}, {"host_name", "erp.example.com"},
                          {"user_name", "admin"}, {"password", "hunter2-clear"}, {"secret", "client-secret-clear"},
                          {"token_end_point", "https://erp.example.com/token"}};
        connection().insertObject(QStringLiteral("app_instance"), instance);
    }
    void TearDown() override
    {
        AppInstanceSecrets::clearKey();
        DbFixture::TearDown();
    }

    // Row counts by table name, kept in a map so that two moments can be compared as a whole. A
    // table that is not listed reads as 0 through operator[] and would pass as emptied, so a table
    // added to configurationTables() belongs here too.
    std::map<QString, qint64> counts()
    {
        std::map<QString, qint64> out;
        for (const char *table : {"chart_definition", "app_instance", "user_favourite", "dashboard_tab", "user_dashboard",
                                  "saved_search_result", "navigation_group", "menu_path", "menu_form_field",
                                  "zandoro_application", "report_header"})
            out[QString::fromLatin1(table)] = countOf(QString::fromLatin1(table));
        return out;
    }

    qint64 m_pathId = 0;
};

TEST_F(ConfigResetsTest, DeleteAllConfigsEmptiesTheEightTablesAndOldFieldsNeverAttachToNewPaths)
{
    auto before = counts();
    // Without rows to begin with, the zeros checked below would prove nothing.
    ASSERT_GT(before[QStringLiteral("dashboard_tab")] + before[QStringLiteral("menu_path")], 0);
    const QString message = ConfigResets::deleteAllConfigs(database());
    EXPECT_TRUE(message.contains(QStringLiteral("rows deleted"))) << message.toStdString();
    auto after = counts();
    for (const QString &table : ConfigResets::configurationTables())
        EXPECT_EQ(after[table], 0) << table.toStdString();
    // menu_form_field is kept although the paths it refers to are gone, so its rows now carry ids
    // that no path has.
    for (const char *kept : {"menu_form_field", "zandoro_application", "report_header"})
        EXPECT_EQ(after[QString::fromLatin1(kept)], before[QString::fromLatin1(kept)]) << kept;

    // A path made afterwards gets a new id: the kept fields still name only the old one.
    Value path = {{"path_url", "new"}, {"module_name", "m"}, {"module_api", "a"}};
    const qint64 newId = connection().insertObject(QStringLiteral("menu_path"), path);
    // In an emptied table with a plain INTEGER PRIMARY KEY, SQLite would start again at 1, and a
    // new path could take over the kept fields of an old one. The greater id shows that this table
    // does not hand out old ids.
    EXPECT_GT(newId, m_pathId);
    Statement fields(database(), "SELECT count(*) FROM menu_form_field WHERE menu_path_id = ?1");
    fields.bind(1, Value(newId));
    ASSERT_TRUE(fields.step());
    EXPECT_EQ(fields.column(0), 0);

    // Running it again on empty tables changes nothing.
    (void)ConfigResets::deleteAllConfigs(database());
    // The kept fields now have no path at all, and a second run must not take that as a reason to
    // delete them.
    EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), before[QStringLiteral("menu_form_field")]);
}

TEST_F(ConfigResetsTest, InATableThatWouldReuseIdsTheFieldsGoWithTheirPaths)
{
    // An older file whose menu_path hands out the next free id again.
    database().exec("ALTER TABLE menu_path RENAME TO menu_path_old");
    // Without AUTOINCREMENT, SQLite gives a new row the largest id in use plus one, and 1 in an
    // empty table. Fields left behind here could attach themselves to a new path, so they have to
    // be deleted.
    database().exec("CREATE TABLE menu_path (id INTEGER PRIMARY KEY, path_url TEXT NOT NULL, type TEXT, "
                    "application_code TEXT, path_code TEXT, module_name TEXT NOT NULL, module_api TEXT NOT NULL)");
    // The ids are copied unchanged, so the existing fields still belong to their paths.
    database().exec("INSERT INTO menu_path (id, path_url, module_name, module_api) SELECT id, path_url, module_name, module_api FROM menu_path_old");
    database().exec("DROP TABLE menu_path_old");
    // No path has the id 999999. This row tells deleting the fields of existing paths apart from
    // emptying the whole table.
    Value orphanRow = {{"menu_path_id", 999999}, {"name", "orphan_of_nobody"}};
    connection().insertObject(QStringLiteral("menu_form_field"), orphanRow);

    (void)ConfigResets::deleteAllConfigs(database());
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 0);
    Statement fields(database(), "SELECT name FROM menu_form_field");
    std::vector<std::string> names;
    while (fields.step())
        names.push_back(fields.column(0).get<std::string>());
    EXPECT_EQ(names, std::vector<std::string>{"orphan_of_nobody"});
}

TEST_F(ConfigResetsTest, ATableThatCannotBeEmptiedLeavesEveryTableAsItWas)
{
    // The trigger fires for each deleted row, so it depends on the navigation group added in
    // SetUp. ABORT makes that DELETE fail in the middle of the reset.
    database().exec("CREATE TRIGGER keep_groups BEFORE DELETE ON navigation_group BEGIN SELECT RAISE(ABORT, 'kept'); END");
    const auto before = counts();
    EXPECT_ANY_THROW((void)ConfigResets::deleteAllConfigs(database()));
    // Tables that were already emptied must have their rows back, which requires all the deletes
    // to share one transaction.
    EXPECT_EQ(counts(), before);
}

TEST_F(ConfigResetsTest, DeleteAllPersonalizationLeavesTheConfigurationAlone)
{
    auto before = counts();
    (void)ConfigResets::deleteAllPersonalization(database());
    auto after = counts();
    EXPECT_EQ(after[QStringLiteral("user_favourite")], 0);
    EXPECT_EQ(after[QStringLiteral("saved_search_result")], 0);
    // Writing 0 into the two personal tables of the earlier counts gives the expected result, so
    // one comparison also covers every other table.
    before[QStringLiteral("user_favourite")] = 0;
    before[QStringLiteral("saved_search_result")] = 0;
    EXPECT_EQ(after, before);
}

TEST_F(ConfigResetsTest, ResetReloadsEachInstalledApplicationOnceAndNamesTheOnesThatFail)
{
    // Leaves only the four applications added below, so the expected list and totals do not depend
    // on what the database came with.
    database().exec("DELETE FROM zandoro_application");
    // B is not installed, and "local" is installed but not reloaded either. That leaves A and C.
    for (const auto &[code, installed] : std::vector<std::pair<const char *, int>>{{"A", 1}, {"B", 0}, {"C", 1}, {"local", 1}}) {
        Value row = {{"name", std::string("App ") + code}, {"code", code}, {"type", "sapHanaCloud"}, {"is_installed", installed}};
        connection().insertObject(QStringLiteral("zandoro_application"), row);
    }
    QStringList reloaded;
    QStringList failing;
    // Stands in for the real reload: it notes the code of each application and takes its outcome
    // from the failing list. The list is captured by reference, so the second run can change the
    // outcome without a new function.
    ConfigResets::Reload reload = [&](ZandoroApplication application) {
        reloaded << application.code.value_or(QString());
        // Each reload finds the configuration tables already empty.
        const qint64 paths = countOf(QStringLiteral("menu_path"));
        const bool fails = failing.contains(application.code.value_or(QString()));
        // This inner lambda is the coroutine, and it takes its values as parameters on purpose.
        // Parameters are copied into the coroutine's frame, whereas captures would live in the
        // lambda object, a temporary that is gone once the return statement ends.
        return [](qint64 seen, bool fail) -> QCoro::Task<std::optional<QString>> {
            if (seen != 0)
                co_return QStringLiteral("menu paths were still there");
            if (fail)
                co_return QStringLiteral("its files are missing");
            co_return std::nullopt;
        }(paths, fails);
    };
    std::vector<GenerationProgress> steps;
    const QString message = awaitTask(ConfigResets::resetConfig(reload, [&](const GenerationProgress &p) { steps.push_back(p); }));
    EXPECT_EQ(reloaded, QStringList({"A", "C"}));
    EXPECT_TRUE(message.contains(QStringLiteral("2 applications reloaded"))) << message.toStdString();
    // Three reports for two reloads: the one for App A is the second. The total counts the two
    // applications to reload, not the four rows in the table.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].step, QStringLiteral("Reloading App A"));
    EXPECT_EQ(steps[2].total, 2);

    reloaded.clear();
    failing << QStringLiteral("C");
    // The empty second argument also shows that a reset runs without anyone listening to its
    // progress.
    try {
        (void)awaitTask(ConfigResets::resetConfig(reload, {}));
        FAIL() << "a failed reload was reported as done";
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(QStringLiteral("App C: its files are missing"))) << text.toStdString();
        // A was reloaded, so the error must name only C and its reason.
        EXPECT_FALSE(text.contains(QStringLiteral("App A"))) << text.toStdString();
    }
    EXPECT_EQ(reloaded, QStringList({"A", "C"}));
}

TEST_F(ConfigResetsTest, AnExportedDatabaseHoldsNoCredential)
{
    // The column's name decides, but not by a mere "token" or "key" in it: login_key and
    // refresh_token are credentials, while an address such as token_end_point and a flag such as
    // is_primary_key are not.
    ASSERT_TRUE(ConfigResets::isCredentialColumn(QStringLiteral("app_instance"), QStringLiteral("login_key")));
    ASSERT_TRUE(ConfigResets::isCredentialColumn(QStringLiteral("sessions"), QStringLiteral("refresh_token")));
    ASSERT_FALSE(ConfigResets::isCredentialColumn(QStringLiteral("app_instance"), QStringLiteral("token_end_point")));
    ASSERT_FALSE(ConfigResets::isCredentialColumn(QStringLiteral("menu_form_field"), QStringLiteral("is_primary_key")));
    database().exec("CREATE TABLE oauth_cache (id INTEGER PRIMARY KEY, access_token TEXT, note TEXT)");
    database().exec("INSERT INTO oauth_cache (access_token, note) VALUES ('bearer-xyz-123', 'kept note')");
    // Credentials kept elsewhere: key-like and auth columns of a local table, and the headers and
    // parameters of a stored business test.
    database().exec("CREATE TABLE partner (id INTEGER PRIMARY KEY, name TEXT, api_key TEXT NOT NULL, AuthHeader TEXT, "
                    "webhook_signing_key TEXT)");
    database().exec("INSERT INTO partner (name, api_key, AuthHeader, webhook_signing_key) "
                    "VALUES ('Acme', 'ak-live-4711', 'Basic YWxhZGRpbjpvcGVu', 'whsec-0815')");
    database().exec("INSERT INTO biz_test_case (id, case_name, request_type) VALUES (7, 'Orders', 'GET')");
    // X-Custom has a harmless name, so only the start of its value, "Basic ", marks it as a
    // credential. Accept is the plain header that has to come through unchanged.
    database().exec("INSERT INTO biz_test_header (biz_test_case_id, element_name, value) VALUES "
                    "(7, 'Authorization', 'Bearer hdr-bearer-1'), (7, 'X-API-Key', 'hdr-apikey-2'), "
                    "(7, 'Cookie', 'JSESSIONID=hdr-cookie-3'), (7, 'X-Custom', 'Basic hdr-basic-4'), (7, 'Accept', 'application/json')");
    // limit plays the part of Accept here: an ordinary parameter among three that hold
    // credentials.
    database().exec("INSERT INTO biz_test_param (biz_test_case_id, element_name, value) VALUES "
                    "(7, 'api_key', 'prm-apikey-5'), (7, 'access_token', 'prm-token-6'), (7, 'client_secret', 'prm-secret-7'), "
                    "(7, 'limit', '25')");
    database().exec("INSERT INTO menu_form_field (menu_path_id, name, is_primary_key) VALUES (" + std::to_string(m_pathId) +
                    ", 'order_id', 1)");
    // The password as the table holds it. It is searched for along with the clear text, because
    // the copy may not contain even the stored form.
    std::string protectedPassword;
    {
        Statement stored(database(), "SELECT password FROM app_instance WHERE instance_code = 'PROD'");
        ASSERT_TRUE(stored.step());
        protectedPassword = stored.column(0).get<std::string>();
    }

    ConfigTransfer::ExportFiles files(m_dir.subdir(QStringLiteral("exports")));
    // A read of the app still in progress does not stop the copy.
    Statement busy(database(), "SELECT id FROM menu_path");
    // A single step leaves the SELECT in the middle of its rows, so the read stays open while the
    // export runs.
    ASSERT_TRUE(busy.step());
    const QString message = ConfigResets::exportDatabase(database(), files);
    // The path is cut out of the message: everything after the first " to ", which is four
    // characters long.
    const QString path = message.mid(message.indexOf(QStringLiteral(" to ")) + 4);
    ASSERT_TRUE(path.endsWith(QStringLiteral("zandoro_erp.txt"))) << message.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Despite its .txt ending, the file is gzip data, and unpacked it is the SQLite file itself.
    const QByteArray copy = gzip::decompress(file.readAll(), qsizetype(1) << 30);
    // Searches the raw bytes instead of querying tables. SQLite can leave old content in free
    // pages after an update or a delete, where no query would show it.
    for (const std::string &secret :
         {protectedPassword, std::string("hunter2-clear"), std::string("client-secret-clear"), std::string("bearer-xyz-123"),
          std::string("ak-live-4711"), std::string("YWxhZGRpbjpvcGVu"), std::string("whsec-0815"), std::string("hdr-bearer-1"),
          std::string("hdr-apikey-2"), std::string("hdr-cookie-3"), std::string("hdr-basic-4"), std::string("prm-apikey-5"),
          std::string("prm-token-6"), std::string("prm-secret-7")})
        EXPECT_FALSE(copy.contains(QByteArray::fromStdString(secret))) << secret;

    // The copy is a database: the instance is there without credentials, its token address kept.
    const QString copyPath = m_dir.filePath(QStringLiteral("copy.db"));
    QFile out(copyPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(copy);
    // Closed before the database is opened by path, so that buffered bytes are in the file by
    // then.
    out.close();
    Database snapshot = Database::open(copyPath);
    Statement instance(snapshot, "SELECT password, secret, login_key, token_end_point, host_name FROM app_instance WHERE instance_code = 'PROD'");
    ASSERT_TRUE(instance.step());
    // The row is still found by its code and only its credentials are null, so a copy keeps the
    // instance but needs them entered again.
    EXPECT_TRUE(instance.column(0).is_null());
    EXPECT_TRUE(instance.column(1).is_null());
    EXPECT_TRUE(instance.column(2).is_null());
    EXPECT_EQ(instance.column(3), "https://erp.example.com/token");
    EXPECT_EQ(instance.column(4), "erp.example.com");
    Statement note(snapshot, "SELECT access_token, note FROM oauth_cache");
    ASSERT_TRUE(note.step());
    EXPECT_TRUE(note.column(0).is_null());
    EXPECT_EQ(note.column(1), "kept note");
    // What is no credential stays: the rows themselves, plain headers and parameters, field flags.
    Statement partner(snapshot, "SELECT name, api_key FROM partner");
    ASSERT_TRUE(partner.step());
    EXPECT_EQ(partner.column(0), "Acme");
    // api_key is declared NOT NULL, so it is emptied to "" where a nullable column such as
    // access_token becomes null.
    EXPECT_EQ(partner.column(1), "");
    // Gathers four checks in one row. The count of 5 shows that headers with credentials lost only
    // their values, not their rows.
    Statement plain(snapshot, "SELECT (SELECT value FROM biz_test_header WHERE element_name = 'Accept'), "
                              "(SELECT value FROM biz_test_param WHERE element_name = 'limit'), "
                              "(SELECT COUNT(*) FROM biz_test_header), "
                              "(SELECT is_primary_key FROM menu_form_field WHERE name = 'order_id')");
    ASSERT_TRUE(plain.step());
    EXPECT_EQ(plain.column(0), "application/json");
    EXPECT_EQ(plain.column(1), "25");
    EXPECT_EQ(plain.column(2), 5);
    EXPECT_EQ(plain.column(3), 1);
    // The live database keeps its credentials.
    Statement live(database(), "SELECT password FROM app_instance WHERE instance_code = 'PROD'");
    ASSERT_TRUE(live.step());
    // The removal is done on the copy; the live row must still hold exactly the text read before
    // the export.
    EXPECT_EQ(live.column(0).get<std::string>(), protectedPassword);
}

// A long write of many slices, as an import of a large file runs: a row, then turns of the event
// loop (writes from elsewhere refused meanwhile) until `release` is set, then a last row and the
// commit.
const QString kLongImport = QStringLiteral("the configuration import");

// Takes the flag as a shared pointer by value, so the coroutine's frame keeps it alive while the
// test decides when to set it.
QCoro::Task<void> importHeldUntil(std::shared_ptr<const bool> release)
{
    // From here until the commit the database is held under this name, which is also the one the
    // busy text gives to anyone refused.
    LongWrite write(kLongImport);
    Value first = {{"group_name", "first slice"}, {"group_code", "F"}};
    DbConnection::instance().insertObject(QStringLiteral("navigation_group"), first);
    while (!*release) {
        // Each pause hands control to the event loop with the transaction still open, and this is
        // the moment at which the test tries its export and its reset.
        auto turn = write.pause();
        co_await std::move(turn);
    }
    // Written only after the release. A copy with "first slice" but without this row would have
    // been taken from the middle of the import.
    Value last = {{"group_name", "last slice"}, {"group_code", "L"}};
    DbConnection::instance().insertObject(QStringLiteral("navigation_group"), last);
    write.commit();
}

// The names of navigation_group in a database exported as the seed file at `path`.
std::vector<std::string> exportedGroups(const QString &path, const QString &scratch)
{
    // A file that cannot be opened gives an empty list, which the caller's size check turns into a
    // failure.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QFile copy(scratch);
    if (!copy.open(QIODevice::WriteOnly))
        return {};
    copy.write(gzip::decompress(file.readAll(), qsizetype(1) << 30));
    copy.close();
    Database exported = Database::open(scratch);
    // Ordered by id, so the groups added last come last.
    Statement names(exported, "SELECT group_name FROM navigation_group ORDER BY id");
    std::vector<std::string> out;
    while (names.step())
        out.push_back(names.column(0).get<std::string>());
    return out;
}

// A copy of the whole file taken between two slices of a long write would hold its unfinished
// transaction (half an import, reported as exported); a factory reset then would end that
// transaction under it. Both are refused with the busy text and leave everything as it was; once
// the long write ends they work, and the copy holds all of it.
TEST_F(ConfigResetsTest, WorkOnTheWholeFileIsRefusedWhileALongWriteHoldsIt)
{
    ConfigActions::install();
    const QString exports = m_dir.subdir(QStringLiteral("exports"));
    // The export worker is given no folder, so the target is set in the shared settings and points
    // into the test's own directory.
    SettingsState::instance().prefs = std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    SettingsState::instance().prefs->setValue(ResultExport::exportFolderKey, exports);
    QObject page;
    // The worker receives only the page, so this holder, created with the page as its parent, is
    // where its states arrive. The page also deletes it.
    auto *cubit = new AppActionsCubit(nullptr, &page);
    std::vector<AppActionsState> states;
    QObject::connect(cubit, &AppActionsCubit::stateChanged, [&](const AppActionsState &s) { states.push_back(s); });
    // Hidden and system files are listed too, so a temporary file left by a refused export would
    // not go unnoticed.
    const auto exportedFiles = [&] { return QDir(exports).entryList(QDir::Files | QDir::Hidden | QDir::System); };

    auto release = std::make_shared<bool>(false);
    StartedTask<void> importing(importHeldUntil(release));
    // The import has already written its first row and is waiting in a pause, so everything up to
    // the release happens under an open transaction.
    ASSERT_TRUE(LongWrite::isHeld());

    awaitTask(ActionWorkers::find(ConfigActions::kExportDatabase)(&page, {}));
    ASSERT_FALSE(states.empty());
    // The worker reports the refusal as a state and does not throw, while databaseSnapshot, called
    // directly below, throws a DbError.
    EXPECT_EQ(states.back().kind, AppActionsState::Kind::UpdateError) << states.back().message.toStdString();
    EXPECT_TRUE(states.back().message.contains(LongWrite::busyText(kLongImport))) << states.back().message.toStdString();
    EXPECT_TRUE(exportedFiles().isEmpty()) << "no copy of the unfinished transaction";
    EXPECT_THROW((void)ConfigResets::databaseSnapshot(database()), DbError);

    try {
        connection().reInitializeDb();
        // Unlike FAIL, ADD_FAILURE does not leave the function, so the test still goes on to
        // release the waiting import.
        ADD_FAILURE() << "the factory reset ran under the long write";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), LongWrite::busyText(kLongImport));
    }
    // The reset has to be refused before it closes anything, or the import would lose its
    // connection.
    EXPECT_TRUE(connection().isOpen());
    EXPECT_TRUE(LongWrite::isHeld()) << "the long write goes on";

    *release = true;
    // Lets the event loop run until the import sees the flag, adds its last row and commits.
    // result() would then throw whatever the import had thrown.
    ASSERT_TRUE(importing.wait(awaiting::kPatience));
    EXPECT_NO_THROW(importing.result());
    ASSERT_FALSE(LongWrite::isHeld());

    // Cleared so that the last state can only come from the second export.
    states.clear();
    awaitTask(ActionWorkers::find(ConfigActions::kExportDatabase)(&page, {}));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().kind, AppActionsState::Kind::Updated) << states.back().message.toStdString();
    const QStringList files = exportedFiles();
    ASSERT_EQ(files, QStringList{QStringLiteral("zandoro_erp.txt")});
    const std::vector<std::string> groups =
        exportedGroups(QDir(exports).filePath(files.front()), m_dir.filePath(QStringLiteral("exported.db")));
    // Other groups, such as the one from SetUp, come first, so only the last two are compared. The
    // size check makes end() - 2 valid.
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(groups.end() - 2, groups.end()), (std::vector<std::string>{"first slice", "last slice"}))
        << "the whole import is in the copy";

    // The same call that was refused before now runs, which shows that the hold ended with the
    // import.
    EXPECT_NO_THROW(connection().reInitializeDb());
    EXPECT_TRUE(connection().findBySQL(QStringLiteral("SELECT id FROM navigation_group WHERE group_name = 'last slice'")).empty())
        << "the reset put the initial database in place";
}

// The catalogue finds each entry's worker by its label; a worker reports through the page's
// holder: Updating, then Updated with the outcome.
TEST_F(ConfigResetsTest, EveryEntryHasAWorkerThatReportsThroughThePagesHolder)
{
    ConfigActions::install();
    // find gives something callable that is empty when no worker has the label, so a label without
    // a registration fails here by name.
    for (const QString &label : {ConfigActions::kExportToServer, ConfigActions::kExportLocally, ConfigActions::kExportToOneFile,
                                 ConfigActions::kImportFromServer, ConfigActions::kImportFromLocalDevice,
                                 ConfigActions::kStartLocalServer, ConfigActions::kResetConfig, ConfigActions::kDeleteAllConfigs,
                                 ConfigActions::kDeleteAllPersonalization, ConfigActions::kExportDatabase})
        EXPECT_TRUE(ActionWorkers::find(label)) << label.toStdString();

    QObject page;
    auto *cubit = new AppActionsCubit(nullptr, &page);
    std::vector<AppActionsState> states;
    QObject::connect(cubit, &AppActionsCubit::stateChanged, [&](const AppActionsState &s) { states.push_back(s); });
    awaitTask(ActionWorkers::find(ConfigActions::kDeleteAllPersonalization)(&page, {}));
    // At least two, because a worker may report further progress in between; only the first and
    // the last state are fixed.
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.front().kind, AppActionsState::Kind::Updating);
    EXPECT_EQ(states.front().message, ConfigActions::kDeleteAllPersonalization);
    EXPECT_EQ(states.back().kind, AppActionsState::Kind::Updated);
    EXPECT_EQ(countOf(QStringLiteral("user_favourite")), 0);

    states.clear();
    awaitTask(ActionWorkers::find(ConfigActions::kStartLocalServer)(&page, {}));
    ASSERT_FALSE(states.empty());
#if !defined(Q_OS_WIN)
    // On Windows the test asks only that some state arrives; elsewhere the worker must end in an
    // error and not stay silent.
    EXPECT_EQ(states.back().kind, AppActionsState::Kind::UpdateError);
    EXPECT_TRUE(states.back().message.contains(QStringLiteral("not available on this platform")));
#endif
}

// An import whose source setting is empty ends, after the user's Yes, in an error that names the
// setting and where it is set; nothing is imported.
struct EmptySourceCase {
    // Only a suffix for the test's name. The entry is the label that finds the worker, and the
    // setting is the name shown to the user, which the error has to quote.
    const char *name;
    QString entry;
    QString setting;
};
class EmptyImportSource : public ConfigResetsTest, public testing::WithParamInterface<EmptySourceCase> {};

TEST_P(EmptyImportSource, EndsInAnErrorNamingTheSetting)
{
    ConfigActions::install();
    SettingsState::instance().prefs = std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // The user's name for the setting is not used as its key in the store, so it is translated
    // here. Three spaces are stored to show that blank counts as empty.
    SettingsState::instance().prefs->setValue(GetParam().setting == QLatin1String("Config Import URL")
                                                  ? ConfigTransfer::kImportSourceSetting
                                                  : ConfigTransfer::kImportLocalSetting,
                                              QStringLiteral("   "));
    const auto before = counts();
    QObject page;
    auto *cubit = new AppActionsCubit(nullptr, &page);
    std::vector<AppActionsState> states;
    QObject::connect(cubit, &AppActionsCubit::stateChanged, [&](const AppActionsState &s) { states.push_back(s); });
    awaitTask(ActionWorkers::find(GetParam().entry)(&page, {}));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().kind, AppActionsState::Kind::UpdateError);
    // Expects the name in quotes, as in "Config Import URL" is empty, so that the user can look
    // for exactly that text.
    EXPECT_TRUE(states.back().message.contains(QLatin1Char('"') + GetParam().setting + QStringLiteral("\" is empty")))
        << states.back().message.toStdString();
    EXPECT_TRUE(states.back().message.contains(QStringLiteral("Settings screen"))) << states.back().message.toStdString();
    // The refusal comes before any write: every counted table has as many rows as it had before
    // the worker ran.
    EXPECT_EQ(counts(), before);
    // The settings object is shared by the whole process, so it is dropped here; a later test
    // would otherwise inherit a store in this test's directory.
    SettingsState::instance().prefs.reset();
}

INSTANTIATE_TEST_SUITE_P(Entries, EmptyImportSource,
                         testing::Values(EmptySourceCase{"server", ConfigActions::kImportFromServer, QStringLiteral("Config Import URL")},
                                         EmptySourceCase{"local_device", ConfigActions::kImportFromLocalDevice,
                                                         QStringLiteral("Config Import Local Path")}),
                         [](const testing::TestParamInfo<EmptySourceCase> &info) { return std::string(info.param.name); });

} // namespace
