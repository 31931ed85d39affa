#include "journey.h"

#include "core/admin/action_workers.h"
#include "core/admin/app_actions_service.h"
#include "core/admin/config_actions.h"
#include "core/db/db_connection.h"
#include "core/db/long_write.h"
#include "core/foundation/gzip_codec.h"
#include "core/login/config_export_file.h"
#include "core/login/standard_config_file.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "ui/fields/generic_form_field.h"
#include "ui/search/search_result_screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <chrono>

namespace {

// An administrator moves the configuration of one installation to a fresh one: the App Actions
// entry "Export Config To One File" writes the file, the fresh installation's "Import Config From
// Local Device" shows what the file holds, asks, imports it, and the menu paths are there.
class ConfigTransferJourney : public Journey {
protected:
    // The button of a catalogue entry on the App Actions page.
    QPushButton *entryButton(const QString &label)
    {
        auto *entry = waitForVisible<QWidget>(QStringLiteral("action_") + label);
        return entry ? entry->findChild<QPushButton *>(QStringLiteral("button")) : nullptr;
    }
    // Whether the entry shows as pressable: a read-only entry is shown, in black, with no press
    // action behind it.
    bool isPressable(const QString &label)
    {
        auto *entry = waitForVisible<QWidget>(QStringLiteral("action_") + label);
        auto *field = qobject_cast<GenericFormField *>(entry);
        return field && !field->args().isReadonly.value_or(false);
    }
    // The text of the shown confirmation whose question holds `part`; empty when none shows.
    QString confirmationHolding(const QString &part)
    {
        QString found;
        (void)waitFor([&] {
            for (QLabel *label : window().findChildren<QLabel *>(QStringLiteral("confirmQuestion")))
                if (label->isVisible() && label->text().contains(part))
                    found = label->text();
            return !found.isEmpty();
        });
        return found;
    }
    // Presses an entry as a user does; false when it is not there or cannot be pressed.
    bool pressEntry(const QString &label)
    {
        QPushButton *button = entryButton(label);
        if (!button || !isPressable(label)) {
            ADD_FAILURE() << label.toStdString() << (button ? " cannot be pressed" : " is not shown");
            return false;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    // The label (First or Second) of the menu path in a standard configuration file, as the
    // loader reads it.
    static QString loadedLabel(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        try {
            const StandardConfigFile::Content content = StandardConfigFile::decode(file.readAll());
            if (!content.menuPaths)
                return QString();
            for (const std::string &tuple : *content.menuPaths)
                for (const char *label : {"First", "Second"})
                    if (tuple.find(std::string("'") + label + "'") != std::string::npos)
                        return QLatin1String(label);
        } catch (const std::exception &) {
        }
        return QString();
    }
    qint64 numberOf(const QString &sql) const
    {
        return DbConnection::instance().findBySQL(sql).front().begin()->get<qint64>();
    }
};

TEST_F(ConfigTransferJourney, AConfigurationExportedToOneFileIsImportedIntoAFreshApp)
{
    ASSERT_TRUE(signIn());
    Value path = {{"path_url", "exported_orders"}, {"path_code", "EXPORTED_ORDERS"}, {"label", "Exported Orders (All)"},
                  {"module_name", "Sample"}, {"module_api", "sample"}, {"type", "local"}, {"application_code", "Sample"},
                  {"before_get", "if (data) {\n  data.note = 'it''s';\n}"}, {"alternate_host", "collector.example.net"}};
    DbConnection::instance().insertObject(QStringLiteral("menu_path"), path);
    const QString exports = m_folder.subdir(QStringLiteral("exports"));
    setSetting(QStringLiteral("ExportFolder"), exports);

    AppActionsService::navigateToAppActions(&window());
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    ASSERT_TRUE(pressEntry(ConfigActions::kExportToOneFile));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    ASSERT_TRUE(waitFor([&] {
        return shownMessages().join('\n').contains(QStringLiteral("Action is successfully completed. \nDocuments are successfully  exported to ["));
    })) << shownMessages().join(" / ").toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("config_export_1_exported"));
    const QStringList written = QDir(exports).entryList({QStringLiteral("zandoro_export_config*.txt")}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    const QString file = m_folder.filePath(QStringLiteral("moved.txt"));
    ASSERT_TRUE(QFile::copy(QDir(exports).filePath(written.front()), file));

    // A fresh installation on the same machine: its database starts from the shipped one.
    quitApp();
    ASSERT_TRUE(QDir(m_folder.filePath(QStringLiteral("data"))).removeRecursively());
    m_installSample = true;
    startApp();
    ASSERT_TRUE(signIn());
    setSetting(QStringLiteral("ConfigImportLocal"), file);

    AppActionsService::navigateToAppActions(&window());
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    ASSERT_TRUE(pressEntry(ConfigActions::kImportFromLocalDevice));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    // The summary asks first: the file, its rows per table, the instance hosts and every other
    // host the rows send requests or credentials to (here a menu path's alternate host).
    const QString summary = confirmationHolding(QStringLiteral("Import them into"));
    ASSERT_FALSE(summary.isEmpty()) << shownMessages().join(" / ").toStdString();
    EXPECT_TRUE(summary.contains(
        QStringLiteral("Other hosts it sends requests or credentials to: collector.example.net (MenuPath alternate_host)")))
        << summary.toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("config_import_2_summary"));
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("config_import_2_summary_390"));
    window().resize(1280, 800);
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    ASSERT_TRUE(waitFor([&] {
        return shownMessages().join('\n').contains(QStringLiteral("Documents are successfully  imported from ") + file);
    })) << shownMessages().join(" / ").toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("config_import_3_imported"));
    ASSERT_TRUE(click(QStringLiteral("appBarBack")));

    SearchResultScreen *result =
        searchLocalTable(QStringLiteral("menu_path"), {{QStringLiteral("path_code"), QStringLiteral("EXPORTED_ORDERS")}});
    ASSERT_TRUE(result);
    ASSERT_EQ(rows(result).size(), 1) << rows(result).join('\n').toStdString();
    EXPECT_TRUE(rows(result).front().contains(QStringLiteral("exported_orders"))) << rows(result).front().toStdString();
    grab(QStringLiteral("config_import_4_paths"));
    const std::vector<Value> stored =
        DbConnection::instance().findBySQL(QStringLiteral("SELECT label, before_get FROM menu_path WHERE path_code = ?1"),
                                           {Value("EXPORTED_ORDERS")});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["label"], "Exported Orders (All)");
    EXPECT_EQ(stored[0]["before_get"], "if (data) {\n  data.note = 'it''s';\n}");
}

// A large file is imported in slices: while the import still holds the database, the App
// Actions page already shows which table is done, and the window goes on answering until the
// result comes.
TEST_F(ConfigTransferJourney, ALargeImportShowsItsProgressWhileItWrites)
{
    ASSERT_TRUE(signIn());
    Value paths = Value::array();
    Value fields = Value::array();
    for (int p = 1; p <= 300; ++p) {
        const std::string n = std::to_string(p);
        paths.push_back({{"id", p}, {"path_url", "large_" + n}, {"path_code", "LARGE_" + n}, {"module_name", "Sample"},
                         {"module_api", "sample"}, {"type", "local"}, {"application_code", "Sample"}});
        for (int f = 0; f < 10; ++f)
            fields.push_back({{"menu_path_id", p}, {"name", "f" + std::to_string(f)}, {"label", "Field"}});
    }
    const Value map = {{"MenuPath", {{"items", std::move(paths)}}}, {"MenuFormField", {{"items", std::move(fields)}}}};
    const QString file = m_folder.filePath(QStringLiteral("large.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ConfigExportFile::encode(map));
    }
    setSetting(QStringLiteral("ConfigImportLocal"), file);
    // Every step of the import ends a slice, whatever this machine's speed.
    const std::chrono::milliseconds slice = LongWrite::sliceLength();
    LongWrite::setSliceLength(std::chrono::milliseconds(0));

    AppActionsService::navigateToAppActions(&window());
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    ASSERT_TRUE(pressEntry(ConfigActions::kImportFromLocalDevice));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    ASSERT_FALSE(confirmationHolding(QStringLiteral("Import them into")).isEmpty()) << shownMessages().join(" / ").toStdString();
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    const bool progressWhileWriting = waitFor([&] {
        return LongWrite::isHeld() && shownMessages().join('\n').contains(QStringLiteral("Importing MenuPath (1 of 2)"));
    });
    const bool done = waitFor([&] {
        return shownMessages().join('\n').contains(QStringLiteral("Documents are successfully  imported from ") + file);
    });
    LongWrite::setSliceLength(slice);
    EXPECT_TRUE(progressWhileWriting) << shownMessages().join(" / ").toStdString();
    ASSERT_TRUE(done) << shownMessages().join(" / ").toStdString();
    EXPECT_EQ(numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_path WHERE path_code LIKE 'LARGE_%'")), 300);
    EXPECT_EQ(numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                                      "WHERE p.path_code LIKE 'LARGE_%'")),
              3000);
}

// An export imported back after one of its menu paths was edited here: the import adds the
// file's (older) row beside the edited one, as an import adds rows; the summary says so before
// anything is written and the result names the code that now names two menus, with counts of
// what was really added.
TEST_F(ConfigTransferJourney, AnExportImportedBackAfterAnEditSaysWhichMenuCodeItAddsAgain)
{
    ASSERT_TRUE(signIn());
    const QString exports = m_folder.subdir(QStringLiteral("exports"));
    setSetting(QStringLiteral("ExportFolder"), exports);
    AppActionsService::navigateToAppActions(&window());
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    ASSERT_TRUE(pressEntry(ConfigActions::kExportToOneFile));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    ASSERT_TRUE(waitFor([&] { return shownMessages().join('\n').contains(QStringLiteral("exported to [")); }))
        << shownMessages().join(" / ").toStdString();
    const QStringList written = QDir(exports).entryList({QStringLiteral("zandoro_export_config*.txt")}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();

    const std::vector<Value> first = DbConnection::instance().findBySQL(
        QStringLiteral("SELECT id, path_code FROM menu_path WHERE path_code IS NOT NULL AND path_code <> '' ORDER BY id LIMIT 1"));
    ASSERT_EQ(first.size(), 1u) << "the sample holds no menu path with a code";
    const QString code = value::toQString(first[0]["path_code"]);
    DbConnection::instance().execute(QStringLiteral("UPDATE menu_path SET label = 'Edited here' WHERE id = ?1"), {first[0]["id"]});
    const QString countAll = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM menu_path) + (SELECT COUNT(*) FROM user_favourite) + (SELECT COUNT(*) FROM dashboard_tab)"
        " + (SELECT COUNT(*) FROM user_dashboard) + (SELECT COUNT(*) FROM saved_search_result)"
        " + (SELECT COUNT(*) FROM chart_definition) + (SELECT COUNT(*) FROM navigation_group)"
        " + (SELECT COUNT(*) FROM app_instance) + (SELECT COUNT(*) FROM report_header) + (SELECT COUNT(*) FROM report_line)"
        " + (SELECT COUNT(*) FROM zandoro_application)");
    const qint64 before = numberOf(countAll);

    setSetting(QStringLiteral("ConfigImportLocal"), QDir(exports).filePath(written.front()));
    ASSERT_TRUE(pressEntry(ConfigActions::kImportFromLocalDevice));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    const QString summary = confirmationHolding(QStringLiteral("Import them into"));
    EXPECT_TRUE(summary.contains(QStringLiteral("Menu codes already in use here, whose menu paths in the file differ from the "
                                                "stored ones: %1. The stored menus are kept")
                                     .arg(code)))
        << summary.toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("config_reimport_1_summary"));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    QString shown;
    ASSERT_TRUE(waitFor([&] {
        shown = shownMessages().join('\n');
        return shown.contains(QStringLiteral("imported from"));
    })) << shownMessages().join(" / ").toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("config_reimport_2_done"));
    EXPECT_TRUE(shown.contains(
        QStringLiteral("Menu paths added beside a stored menu path of the same code, which now names two menus: %1.").arg(code)))
        << shown.toStdString();
    // The count told is the count written.
    const qint64 added = numberOf(countAll) - before;
    EXPECT_GE(added, 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("Rows added: %1 (MenuPath 1").arg(added))) << shown.toStdString();
    EXPECT_EQ(numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_path WHERE path_code = '%1'").arg(code)), 2);
}

// The configuration server is not running: the import says which server it could not reach and
// the settings that name it.
TEST_F(ConfigTransferJourney, AnImportFromAServerThatIsNotThereNamesTheServerAndItsSettings)
{
    ASSERT_TRUE(signIn());
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    setSetting(QStringLiteral("ConfigServerHost"), QStringLiteral("127.0.0.1"));
    setSetting(QStringLiteral("ConfigServerPort"), QString::number(port));
    setSetting(QStringLiteral("ConfigImport"), QStringLiteral("12"));
    AppActionsService::navigateToAppActions(&window());
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    ASSERT_TRUE(pressEntry(ConfigActions::kImportFromServer));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    const QString expected = QStringLiteral("Connection refused (the configuration server http://127.0.0.1:%1, set by the settings "
                                            "ConfigServerHost, ConfigServerPort and ConfigServerScheme)")
                                 .arg(port);
    EXPECT_TRUE(waitFor([&] { return shownMessages().join('\n').contains(expected); }))
        << shownMessages().join(" / ").toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("config_import_server_refused"));
}

// What the catalogue lets a user press: the entries that reset, delete or rewrite data are shown
// but cannot be pressed, though their work is installed; pressing one asks nothing and changes
// nothing.
TEST_F(ConfigTransferJourney, TheCatalogueOffersOnlyTheEntriesItMayRun)
{
    ASSERT_TRUE(signIn());
    const qint64 instances = numberOf(QStringLiteral("SELECT COUNT(*) FROM app_instance"));
    const qint64 paths = numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_path"));
    AppActionsService::navigateToAppActions(&window());
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    struct Expected {
        QString label;
        bool pressable;
    };
    const Expected table[] = {
        {ConfigActions::kExportLocally, true},          {ConfigActions::kExportToOneFile, true},
        {ConfigActions::kImportFromServer, true},       {ConfigActions::kImportFromLocalDevice, true},
        {ConfigActions::kStartLocalServer, ConfigTransfer::canStartLocalServer()},
        {ConfigActions::kExportToServer, false},        {ConfigActions::kExportDatabase, false},
        {ConfigActions::kResetConfig, false},           {ConfigActions::kDeleteAllConfigs, false},
        {ConfigActions::kDeleteAllPersonalization, false}, {QStringLiteral("Create New Entity"), false},
        {QStringLiteral("CreateDbJsonFile"), false},    {QStringLiteral("ReSequence Menu Path"), false},
        {QStringLiteral("createAudio"), false},         {QStringLiteral("UpdateDataBase"), false},
    };
    for (const Expected &e : table) {
        ASSERT_TRUE(entryButton(e.label)) << e.label.toStdString();
        EXPECT_EQ(isPressable(e.label), e.pressable) << e.label.toStdString();
        EXPECT_TRUE(ActionWorkers::find(e.label) || e.label == QLatin1String("createAudio")
                    || e.label == QLatin1String("UpdateDataBase"))
            << e.label.toStdString() << " is reachable";
    }
    QTest::qWait(300);
    grab(QStringLiteral("config_catalogue_1280"));
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("config_catalogue_390"));
    window().resize(1280, 800);

    for (const QString &label : {ConfigActions::kResetConfig, ConfigActions::kDeleteAllConfigs}) {
        QTest::mouseClick(entryButton(label), Qt::LeftButton);
        QTest::qWait(300);
        EXPECT_FALSE(visible<QWidget>(QStringLiteral("confirmYes"))) << label.toStdString() << " asked to run";
    }
    EXPECT_EQ(numberOf(QStringLiteral("SELECT COUNT(*) FROM app_instance")), instances);
    EXPECT_EQ(numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_path")), paths);
}

// "Export Config Locally" pressed twice into the same folder: the second run replaces the first
// run's files under the names the loader reads, so what loads is the second run's configuration.
TEST_F(ConfigTransferJourney, ExportingLocallyTwiceLeavesTheSecondRunsFilesUnderTheLoadersNames)
{
    ASSERT_TRUE(signIn());
    Value path = {{"path_url", "Invoices"}, {"path_code", "INVOICES"}, {"label", "First"}, {"module_name", "AP"},
                  {"module_api", "ap"}, {"type", "oracleCloud"}, {"application_code", "OracleCloud"}};
    DbConnection::instance().insertObject(QStringLiteral("menu_path"), path);
    const QString exports = m_folder.subdir(QStringLiteral("standard"));
    setSetting(QStringLiteral("ExportFolder"), exports);
    AppActionsService::navigateToAppActions(&window());
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();

    for (const char *label : {"First", "Second"}) {
        SCOPED_TRACE(label);
        DbConnection::instance().execute(QStringLiteral("UPDATE menu_path SET label = ?1 WHERE path_code = 'INVOICES'"),
                                         {Value(label)});
        ASSERT_TRUE(pressEntry(ConfigActions::kExportLocally));
        ASSERT_TRUE(click(QStringLiteral("confirmYes")));
        // The loader's reading of the file under its standard name holds this run's label.
        ASSERT_TRUE(waitFor([&] { return loadedLabel(QDir(exports).filePath(QStringLiteral("pontum_OracleCloud_1.txt"))) == label; }))
            << shownMessages().join(" / ").toStdString();
        ASSERT_TRUE(waitFor([&] {
            return shownMessages().join('\n').contains(QStringLiteral("Pontum Documents are successfully  exported to"));
        })) << shownMessages().join(" / ").toStdString();
        QTest::qWait(300);
    }
    grab(QStringLiteral("config_export_locally_twice"));
    EXPECT_EQ(QDir(exports).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pontum_OracleCloud_1.txt")});
}

// "Export Database" writes the seed of new installations: none of the credentials planted in the
// database (an instance's password and secret, a business test's header and parameter, key and
// auth columns of a local table) is anywhere in it. The entry is read-only: its work runs as the
// button would.
TEST_F(ConfigTransferJourney, TheExportedDatabaseHoldsNoPlantedCredential)
{
    ASSERT_TRUE(signIn());
    DbConnection &db = DbConnection::instance();
    Value instance = {{"type", "oracleCloud"}, {"instance_name", "Prod"}, {"instance_code", "PROD"}, {"rest_type_code", "R"},
                      {"sequence", 5}, {"host_name", "erp.example.com"}, {"user_name", "admin"},
                      {"password", "pw-planted-1"}, {"secret", "secret-planted-2"}};
    db.insertObject(QStringLiteral("app_instance"), instance);
    db.execute(QStringLiteral("INSERT INTO biz_test_case (id, case_name, request_type) VALUES (70, 'Orders', 'GET')"));
    db.execute(QStringLiteral("INSERT INTO biz_test_header (biz_test_case_id, element_name, value) VALUES "
                              "(70, 'Authorization', 'Bearer header-planted-3')"));
    db.execute(QStringLiteral("INSERT INTO biz_test_param (biz_test_case_id, element_name, value) VALUES "
                              "(70, 'api_key', 'param-planted-4')"));
    db.execute(QStringLiteral("CREATE TABLE partner (id INTEGER PRIMARY KEY, name TEXT, api_key TEXT, auth_header TEXT)"));
    db.execute(QStringLiteral("INSERT INTO partner (name, api_key, auth_header) VALUES ('Acme', 'key-planted-5', 'auth-planted-6')"));
    const QString exports = m_folder.subdir(QStringLiteral("seed"));
    setSetting(QStringLiteral("ExportFolder"), exports);

    AppActionsService::navigateToAppActions(&window());
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    ASSERT_TRUE(entryButton(ConfigActions::kExportDatabase));
    EXPECT_FALSE(isPressable(ConfigActions::kExportDatabase));
    const FieldButtonAction worker = ActionWorkers::find(ConfigActions::kExportDatabase);
    ASSERT_TRUE(worker);
    awaitTask(worker(topPage(), {}));
    ASSERT_TRUE(waitFor([&] { return shownMessages().join('\n').contains(QStringLiteral("The database is exported to")); }))
        << shownMessages().join(" / ").toStdString();
    grab(QStringLiteral("config_export_database"));

    QFile file(QDir(exports).filePath(QStringLiteral("zandoro_erp.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray seed = gzip::decompress(file.readAll(), qsizetype(1) << 30);
    ASSERT_FALSE(seed.isEmpty());
    for (const char *secret : {"pw-planted-1", "secret-planted-2", "header-planted-3", "param-planted-4", "key-planted-5",
                               "auth-planted-6"})
        EXPECT_FALSE(seed.contains(secret)) << secret;
    EXPECT_TRUE(seed.contains("erp.example.com")) << "the instance itself is kept";
}

} // namespace
