/*
 * Runs installing and uninstalling against a fixture database, with an in-memory map in place of
 * the shipped files and scripted answers in place of real dialogs. SetUp seeds the menu rows and
 * two applications; a test then adjusts the map or the answers, gets a service from service()
 * whose callbacks read that fixture state, and waits for the task. Results are judged by reading
 * the tables back, not by the returned message alone.
 */
#include "core/admin/zandoro_application_service.h"
#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/login/standard_config_writer.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/scripted_dialogs.h"
#include "support/standard_config_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Fields = std::vector<std::string>;

// service() looks these strings up exactly, so they must equal the paths the installer asks for;
// another spelling would look like a file that is not there.
const QString kSapPaths = QStringLiteral("assets/init/pontum_SapHanaCloud_1.txt");
const QString kSapFields = QStringLiteral("assets/init/mff/pontum_SapHanaCloud_mff_1.txt");

// Two applications of one kind (SAP): A is installed with its menu path and field; B is not, and
// its standard set is served from the test's assets.
class Installer : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        GlobalStates::reset();
        // A pointer to a fixture member is handed out here, which is why TearDown has to reset it
        // before the fixture dies.
        DialogServices::setDialogs(&m_dialogs);
        ZandoroApplicationService::setProgressOpener({});
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
        // Path 2 is B's although its type is written 'EntityType.sapHanaCloud' and its code is a
        // lower-case 'b'. The install test expects B_OLD to be gone, so the installer has to match
        // both spellings.
        database().exec("INSERT INTO menu_path (id, path_url, type, application_code, path_code, module_name, module_api) "
                        "VALUES (1, 'a', 'sapHanaCloud', 'A', 'A_PATH', 'm', 'a'), "
                        "(2, 'b_old', 'EntityType.sapHanaCloud', 'b', 'B_OLD', 'm', 'a')");
        database().exec("INSERT INTO menu_form_field (menu_path_id, name) VALUES (1, 'a_field'), (2, 'b_old_field')");
        m_a = storeApplication("A", 1);
        m_b = storeApplication("B", 0);

        auto set = config_fixture::generate("sapHanaCloud", 1, 2, 1, 100);
        // B's code goes into the rows before menuPathTuples() is called; a later change would not
        // reach the file.
        for (auto &row : set.menuPaths)
            row[3] = "B";
        // Paths and fields sit in separate files, so a test can take one away and keep the other.
        m_assets[kSapPaths] = config_fixture::file(set.menuPathTuples(), std::nullopt);
        m_assets[kSapFields] = config_fixture::file(std::nullopt, set.formFieldTuples());
    }
    void TearDown() override
    {
        DialogServices::setDialogs(nullptr);
        DbFixture::TearDown();
    }

    ZandoroApplication storeApplication(const char *code, int installed)
    {
        Value row = {{"name", std::string("Application ") + code}, {"code", code}, {"type", "sapHanaCloud"}, {"is_installed", installed}};
        const qint64 id = connection().insertObject(QStringLiteral("zandoro_application"), row);
        return *LocalDataRepository::findEntityById<ZandoroApplication>(id);
    }

    ZandoroApplicationService service()
    {
        ZandoroApplicationService::Options options;
        // The map is consulted at each request, so an erase in a test body takes effect. An absent
        // path yields nullopt, not empty bytes.
        options.sources.assets = [this](const QString &path) -> std::optional<QByteArray> {
            const auto it = m_assets.find(path);
            return it == m_assets.end() ? std::nullopt : std::optional<QByteArray>(it->second);
        };
        // No schema is touched: the call is counted and a fixed string returned, which lets a test
        // tell whether the step ran.
        options.updateSchema = [this] {
            ++m_schemaUpdates;
            return QStringLiteral("20");
        };
        return ZandoroApplicationService(options);
    }

    std::map<std::string, Fields> fieldsByPath()
    {
        std::map<std::string, Fields> out;
        // Each path gets an entry before the fields are read; otherwise a path without fields
        // would be missing from the result and go unnoticed.
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            out[row["path_code"].get<std::string>()];
        // The inner join drops fields without a path, hence the separate count below.
        Statement st(database(), "SELECT p.path_code, f.name FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id ORDER BY f.id");
        for (const Value &row : st.allRows())
            out[row["path_code"].get<std::string>()].push_back(row["name"].get<std::string>());
        // A field whose path is gone would be left over here.
        Statement orphans(database(), "SELECT COUNT(*) AS n FROM menu_form_field WHERE menu_path_id NOT IN (SELECT id FROM menu_path)");
        EXPECT_EQ(orphans.allRows().front()["n"], 0);
        return out;
    }
    // Reads the flag afresh, since the object passed in still holds the value from SetUp. A null
    // flag becomes -1 and so equals neither 0 nor 1.
    qint64 installedFlag(const ZandoroApplication &application)
    {
        return LocalDataRepository::findEntityById<ZandoroApplication>(*application.id)->isInstalled.value_or(-1);
    }

    ScriptedDialogs m_dialogs;
    std::map<QString, QByteArray> m_assets;
    ZandoroApplication m_a;
    ZandoroApplication m_b;
    int m_schemaUpdates = 0;
};

TEST_F(Installer, InstallingAnApplicationKeepsTheOtherApplicationsPathsOfItsKind)
{
    const auto message = awaitTask(service().installApplication(m_b, ZandoroApplicationService::kInstall));

    EXPECT_FALSE(message) << message->toStdString();
    EXPECT_EQ(fieldsByPath(), (std::map<std::string, Fields>{
                                  {"A_PATH", {"a_field"}}, {"sapHanaCloud_1", {"field_0"}}, {"sapHanaCloud_2", {"field_0"}}}));
    EXPECT_EQ(installedFlag(m_b), 1);
    EXPECT_EQ(installedFlag(m_a), 1);
}

TEST_F(Installer, ALoadThatFailsLeavesTheMenusAsTheyWereAndTheApplicationNotInstalled)
{
    // The path file stays available, so the load fails with half of its set present: the old paths
    // must survive and none of the new ones may be left behind.
    m_assets.erase(kSapFields);
    const auto before = fieldsByPath();

    const auto message = awaitTask(service().installApplication(m_b, ZandoroApplicationService::kInstall));

    ASSERT_TRUE(message);
    // The user is told what is missing, never where the app keeps its shipped files.
    EXPECT_EQ(*message, QStringLiteral("The standard configuration of this application is not part of this installation\n"
                                       "Nothing was changed; the previous configuration is kept."));
    EXPECT_EQ(fieldsByPath(), before);
    EXPECT_EQ(installedFlag(m_b), 0);
}

TEST_F(Installer, UninstallingTakesOnlyTheApplicationsOwnPathsWithTheirFields)
{
    const auto message = awaitTask(service().installApplication(m_a, ZandoroApplicationService::kUninstall));

    EXPECT_TRUE(!message || message->isEmpty());
    // B_OLD is of the same kind as A's path, so a delete by kind instead of by application would
    // leave this map empty.
    EXPECT_EQ(fieldsByPath(), (std::map<std::string, Fields>{{"B_OLD", {"b_old_field"}}}));
    EXPECT_EQ(installedFlag(m_a), 0);
}

// The button road: the confirmation decides; on Yes the pop-up opens, the schema is brought up to
// date and the pop-up the installer opened is closed again; the outcome tells the real result.
TEST_F(Installer, PressingAsksFirstAndReportsTheRealOutcome)
{
    QObject page;
    m_dialogs.confirmAnswers = {UserAction::No};
    const InstallOutcome refused = awaitTask(service().btnOnPress(&page, ZandoroApplicationService::kInstall, m_b));
    EXPECT_EQ(refused.answer, UserAction::No);
    EXPECT_EQ(m_dialogs.progressOpened, 0);
    EXPECT_EQ(m_schemaUpdates, 0);
    EXPECT_EQ(m_dialogs.calls.front().text, QStringLiteral("Do you really want to Install Application B"));

    // With the path file gone the installation fails after the Yes. The counters below show that
    // the pop-up was still closed and that the schema step ran despite the failure.
    m_assets.erase(kSapPaths);
    m_dialogs.confirmAnswers = {UserAction::Yes};
    const InstallOutcome failed = awaitTask(service().btnOnPress(&page, ZandoroApplicationService::kInstall, m_b));
    EXPECT_EQ(failed.answer, UserAction::Yes);
    EXPECT_FALSE(failed.succeeded);
    EXPECT_TRUE(failed.message.contains(QStringLiteral("not part of this installation"))) << failed.message.toStdString();
    EXPECT_EQ(m_dialogs.progressOpened, 1);
    EXPECT_EQ(m_dialogs.openProgress(), 0);
    EXPECT_EQ(m_schemaUpdates, 1);

    m_dialogs.confirmAnswers = {UserAction::Yes};
    const InstallOutcome viewOnly = awaitTask(service().btnOnPress(&page, ZandoroApplicationService::kViewOnly, m_b));
    EXPECT_FALSE(viewOnly.succeeded);
    // The 1 is left from the press before, so view-only opened no pop-up even with a Yes scripted.
    EXPECT_EQ(m_dialogs.progressOpened, 1);
}

// Only a flag of 1 gives Uninstall; null and 2 both give Install. A code of 'local' in any of the
// tested spellings outranks the flag: LOCAL with 1 is still ViewOnly.
TEST(InstallerButtons, TheRowButtonFollowsTheInstallFlagAndTheLocalCode)
{
    const struct {
        const char *code;
        std::optional<qint64> installed;
        const char *button;
    } cases[] = {{"Shop", std::nullopt, "Install"}, {"Shop", 2, "Install"},   {"Shop", 1, "Uninstall"},
                 {"LOCAL", 1, "ViewOnly"},          {"local", 0, "ViewOnly"}, {"Local", std::nullopt, "ViewOnly"}};
    for (const auto &c : cases) {
        ZandoroApplication application;
        application.code = QString::fromLatin1(c.code);
        application.isInstalled = c.installed;
        EXPECT_EQ(ZandoroApplicationService::buttonText(application), QString::fromLatin1(c.button)) << c.code;
    }
    EXPECT_EQ(ZandoroApplicationService::progressTexts().size(), 15);
}

// The sample application's files are written from the sample configuration and load as they are.
TEST_F(Installer, TheSampleApplicationInstallsFromTheFilesThatShipWithTheApp)
{
    for (const auto &[path, bytes] : StandardConfigWriter::sampleApplicationFiles())
        m_assets[path] = bytes;
    Value row = {{"name", "Sample Application"}, {"code", "Sample"}, {"type", "local"}, {"is_installed", 0}};
    const qint64 id = connection().insertObject(QStringLiteral("zandoro_application"), row);
    const ZandoroApplication sample = *LocalDataRepository::findEntityById<ZandoroApplication>(id);

    const auto message = awaitTask(service().installApplication(sample, ZandoroApplicationService::kInstall));

    EXPECT_FALSE(message) << message->toStdString();
    const auto paths = fieldsByPath();
    // Asserted first because the at() calls below would throw on a missing key.
    ASSERT_TRUE(paths.count("SAMPLE_PRODUCTS") && paths.count("SAMPLE_MESSAGES"));
    EXPECT_FALSE(paths.at("SAMPLE_PRODUCTS").empty());
    EXPECT_EQ(paths.at("A_PATH"), (Fields{"a_field"}));
}

} // namespace
