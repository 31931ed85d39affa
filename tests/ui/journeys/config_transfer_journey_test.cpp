#include "journey.h"

#include "core/admin/action_workers.h"
#include "core/admin/app_actions_service.h"
#include "core/admin/config_actions.h"
#include "core/db/db_connection.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "ui/search/search_result_screen.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// An administrator moves the configuration of one installation to a fresh one: the App Actions
// entry "Export Config To One File" writes the file, the fresh installation's "Import Config From
// Local Device" shows what the file holds, asks, imports it, and the menu paths are there.
using ConfigTransferJourney = Journey;

TEST_F(ConfigTransferJourney, AConfigurationExportedToOneFileIsImportedIntoAFreshApp)
{
    ASSERT_TRUE(signIn());
    Value path = {{"path_url", "exported_orders"}, {"path_code", "EXPORTED_ORDERS"}, {"label", "Exported Orders (All)"},
                  {"module_name", "Sample"}, {"module_api", "sample"}, {"type", "local"}, {"application_code", "Sample"},
                  {"before_get", "if (data) {\n  data.note = 'it''s';\n}"}};
    DbConnection::instance().insertObject(QStringLiteral("menu_path"), path);
    const QString exports = m_folder.subdir(QStringLiteral("exports"));
    setSetting(QStringLiteral("ExportFolder"), exports);

    // The entry's worker, as the catalogue runs it when its button is pressed on the page.
    AppActionsService::navigateToAppActions(&window());
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    const FieldButtonAction exportWorker = ActionWorkers::find(ConfigActions::kExportToOneFile);
    ASSERT_TRUE(exportWorker) << "the running app installs the export";
    awaitTask(exportWorker(topPage(), {}));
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
    const FieldButtonAction importWorker = ActionWorkers::find(ConfigActions::kImportFromLocalDevice);
    ASSERT_TRUE(importWorker);
    auto import = importWorker(topPage(), {});
    // The summary asks first: the file, its rows per table, the instance hosts.
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("confirmYes"))) << shownMessages().join(" / ").toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("config_import_2_summary"));
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("config_import_2_summary_390"));
    window().resize(1280, 800);
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    awaitTask(std::move(import));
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

} // namespace
