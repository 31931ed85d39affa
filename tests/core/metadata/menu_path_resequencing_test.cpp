#include "core/db/db_connection.h"
#include "core/db/db_fixture.h"
#include "core/metadata/menu_path_resequencing.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

namespace {

// A database whose menu tables hold only the rows a test puts there, with the ids it chooses.
class ResequenceTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path; DELETE FROM user_favourite; "
                        "DELETE FROM saved_search_result; DELETE FROM action_assignment");
    }

    void addPath(qint64 id, const QString &code, const Value &applicationCode = Value("App"))
    {
        database().exec("INSERT INTO menu_path (id, path_url, path_code, module_name, module_api, application_code, "
                        "entity_definition) VALUES (?1, ?2, ?2, 'MOD', 'API', ?3, '{\"entityPath\":\"x\"}')",
                        SqlParams{Value(id), Value(code.toStdString()), applicationCode});
    }
    void addField(qint64 id, qint64 pathId, const QString &name, const Value &applicationCode = Value("App"))
    {
        database().exec("INSERT INTO menu_form_field (id, menu_path_id, name, application_code) VALUES (?1, ?2, ?3, ?4)",
                        SqlParams{Value(id), Value(pathId), Value(name.toStdString()), applicationCode});
    }

    // Every field as "field name -> code of its path" ("-" when its path id names no path).
    std::map<std::string, std::string> links()
    {
        std::map<std::string, std::string> out;
        Statement st(database(), "SELECT f.name, COALESCE(p.path_code, '-') FROM menu_form_field f "
                                 "LEFT JOIN menu_path p ON p.id = f.menu_path_id");
        while (st.step())
            out[st.column(0).is_null() ? "<null>" : st.column(0).get<std::string>()] = st.column(1).get<std::string>();
        return out;
    }
    std::vector<qint64> ids(const char *table)
    {
        std::vector<qint64> out;
        Statement st(database(), std::string("SELECT id FROM ") + table + " ORDER BY id");
        while (st.step())
            out.push_back(st.column(0).get<qint64>());
        return out;
    }
    qint64 single(const std::string &sql)
    {
        Statement st(database(), sql);
        EXPECT_TRUE(st.step()) << sql;
        return st.column(0).is_null() ? -1 : st.column(0).get<qint64>();
    }
    bool tableExists(const char *name)
    {
        return single(std::string("SELECT COUNT(*) FROM sqlite_master WHERE name = '") + name + "'") > 0;
    }
};

TEST_F(ResequenceTest, RenumbersPathsAndFieldsInTheirOrderAndRelinksTheFields)
{
    addPath(3, "Three");
    addPath(7, "Seven");
    addPath(20, "Twenty");
    addPath(25, "NoFields");
    addField(40, 20, "c");
    addField(11, 3, "a");
    addField(30, 7, "b");
    addField(50, 99, "orphan"); // names no path

    const RefreshMenuPaths::Outcome outcome = RefreshMenuPaths::completeAllActivities();

    EXPECT_EQ(ids("menu_path"), (std::vector<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(ids("menu_form_field"), (std::vector<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(single("SELECT id FROM menu_path WHERE path_code = 'Three'"), 1);
    EXPECT_EQ(single("SELECT id FROM menu_path WHERE path_code = 'Twenty'"), 3);
    EXPECT_EQ(single("SELECT id FROM menu_path WHERE path_code = 'NoFields'"), 4);
    // Field ids follow their old order: a (11) 1, b (30) 2, c (40) 3, orphan (50) 4.
    EXPECT_EQ(single("SELECT id FROM menu_form_field WHERE name = 'c'"), 3);
    EXPECT_EQ(single("SELECT menu_path_id FROM menu_form_field WHERE name = 'a'"), 1);
    EXPECT_EQ(single("SELECT menu_path_id FROM menu_form_field WHERE name = 'b'"), 2);
    EXPECT_EQ(single("SELECT menu_path_id FROM menu_form_field WHERE name = 'c'"), 3);
    EXPECT_EQ(single("SELECT menu_path_id FROM menu_form_field WHERE name = 'orphan'"), 99);
    // The old ids stay for whoever needs to trace a row back.
    EXPECT_EQ(single("SELECT old_id FROM menu_path WHERE path_code = 'Twenty'"), 20);
    EXPECT_EQ(single("SELECT old_id FROM menu_form_field WHERE name = 'c'"), 20);
    EXPECT_EQ(single("SELECT COUNT(*) FROM menu_path WHERE entity_definition <> ''"), 0);
    EXPECT_FALSE(tableExists("menu_id_map"));
    EXPECT_FALSE(tableExists("menu_form_field_id_map"));
    EXPECT_EQ(outcome.paths, 4);
    EXPECT_EQ(outcome.fields, 4);
    EXPECT_EQ(outcome.relinkedFields, 3);
    // A new row continues after the last id, not after the highest id handed out before.
    database().exec("INSERT INTO menu_path (path_url, path_code, module_name, module_api) VALUES ('N', 'New', 'M', 'A')");
    EXPECT_EQ(single("SELECT id FROM menu_path WHERE path_code = 'New'"), 5);
}

// Rows the live schema accepts (no application code, no field name) are kept as they are: the
// run never applies constraints stricter than the tables' own.
TEST_F(ResequenceTest, RowsWithoutApplicationCodeKeepEveryPathAndField)
{
    addPath(5, "Loose", Value(nullptr));
    addPath(9, "Kept");
    addField(4, 5, "nocode", Value(nullptr));
    database().exec("INSERT INTO menu_form_field (id, menu_path_id, name, application_code) VALUES (8, 9, NULL, NULL)");
    addField(12, 9, "named");

    RefreshMenuPaths::completeAllActivities();

    EXPECT_EQ(ids("menu_path"), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(ids("menu_form_field"), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(links(), (std::map<std::string, std::string>{{"nocode", "Loose"}, {"<null>", "Kept"}, {"named", "Kept"}}));
    EXPECT_EQ(single("SELECT COUNT(*) FROM menu_path WHERE application_code IS NULL"), 1);
    EXPECT_EQ(single("SELECT COUNT(*) FROM menu_form_field WHERE application_code IS NULL"), 2);
}

// A second run (also one meeting the old_id columns and a map left behind) gives the same ids
// and links as the first.
TEST_F(ResequenceTest, RunningTwiceGivesTheSameLinks)
{
    for (int i = 0; i < 6; ++i) {
        addPath(10 + i * 7, QStringLiteral("P%1").arg(i));
        addField(100 - i * 3, 10 + i * 7, QStringLiteral("f%1").arg(i));
        addField(200 + i, 10 + ((i + 2) % 6) * 7, QStringLiteral("g%1").arg(i));
    }
    RefreshMenuPaths::completeAllActivities();
    const auto firstLinks = links();
    const auto firstPaths = ids("menu_path");
    const auto firstFields = ids("menu_form_field");
    database().exec("CREATE TABLE menu_id_map (old_id INTEGER, new_menu_path_id INTEGER); "
                    "INSERT INTO menu_id_map VALUES (1, 6), (6, 1)");

    RefreshMenuPaths::completeAllActivities();

    EXPECT_EQ(links(), firstLinks);
    EXPECT_EQ(ids("menu_path"), firstPaths);
    EXPECT_EQ(ids("menu_form_field"), firstFields);
    EXPECT_EQ(single("SELECT COUNT(*) FROM menu_path WHERE old_id <> id"), 0);
    EXPECT_FALSE(tableExists("menu_id_map"));
}

// Favourites, saved queries and action assignments point at paths by id; they follow their
// paths, and one that named no path keeps what it held.
TEST_F(ResequenceTest, FavouritesSavedQueriesAndAssignmentsFollowTheirPaths)
{
    addPath(4, "Orders");
    addPath(9, "Items");
    database().exec("INSERT INTO user_favourite (id, link_name, path_id) VALUES (1, 'My items', 9), (2, 'Gone', 77)");
    database().exec("INSERT INTO saved_search_result (id, saved_result_name, saved_result_code, menu_path_id) "
                    "VALUES (1, 'Open orders', 'OO', 4)");
    database().exec("INSERT INTO action_assignment (id, action_header_id, menu_path_code, menu_path_id) "
                    "VALUES (1, 1, 'Items', 9)");

    const RefreshMenuPaths::Outcome outcome = RefreshMenuPaths::completeAllActivities();

    EXPECT_EQ(single("SELECT p.path_code = 'Items' FROM user_favourite f JOIN menu_path p ON p.id = f.path_id "
                     "WHERE f.link_name = 'My items'"),
              1);
    EXPECT_EQ(single("SELECT path_id FROM user_favourite WHERE link_name = 'Gone'"), 77);
    EXPECT_EQ(single("SELECT menu_path_id FROM saved_search_result"), 1);
    EXPECT_EQ(single("SELECT menu_path_id FROM action_assignment"), 2);
    EXPECT_EQ(outcome.favourites, 1);
    EXPECT_EQ(outcome.savedQueries, 1);
    EXPECT_EQ(outcome.actionAssignments, 1);
}

// The first statement that fails rolls back the whole run, added columns included, and the run
// reports why; a later run then works.
TEST_F(ResequenceTest, AFailingStatementLeavesEverythingAsItWas)
{
    addPath(3, "A");
    addPath(8, "B");
    addField(5, 3, "a");
    addField(6, 8, "b");
    database().exec("INSERT INTO user_favourite (id, link_name, path_id) VALUES (1, 'fav', 8)");
    database().exec("CREATE TRIGGER refuse_relink BEFORE UPDATE OF menu_path_id ON menu_form_field "
                    "WHEN NEW.menu_path_id = 2 BEGIN SELECT RAISE(ABORT, 'relink refused'); END");

    try {
        RefreshMenuPaths::completeAllActivities();
        ADD_FAILURE() << "the run did not report the refused statement";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("relink refused"), std::string::npos) << e.what();
    }

    EXPECT_EQ(ids("menu_path"), (std::vector<qint64>{3, 8}));
    EXPECT_EQ(ids("menu_form_field"), (std::vector<qint64>{5, 6}));
    EXPECT_EQ(single("SELECT COUNT(*) FROM pragma_table_info('menu_path') WHERE name = 'old_id'"), 0);
    EXPECT_EQ(single("SELECT COUNT(*) FROM menu_path WHERE entity_definition = ''"), 0);
    EXPECT_EQ(single("SELECT path_id FROM user_favourite"), 8);
    EXPECT_FALSE(tableExists("menu_id_map"));

    database().exec("DROP TRIGGER refuse_relink");
    RefreshMenuPaths::completeAllActivities();
    EXPECT_EQ(links(), (std::map<std::string, std::string>{{"a", "A"}, {"b", "B"}}));
    EXPECT_EQ(single("SELECT path_id FROM user_favourite"), 2);
}

struct BatchCase {
    int pathsWithFields;
    int statements;
};

class ResequenceBatches : public ResequenceTest, public testing::WithParamInterface<BatchCase> {};

// One re-link statement per hundred paths that own fields; paths without fields need none.
TEST_P(ResequenceBatches, RelinksAHundredPathsPerStatement)
{
    Transaction fill(database());
    for (int i = 0; i < GetParam().pathsWithFields; ++i) {
        addPath(1000 + 2 * i, QStringLiteral("P%1").arg(i));
        addField(5000 + i, 1000 + 2 * i, QStringLiteral("f%1").arg(i));
    }
    addPath(9000, "Bare");
    fill.commit();

    const RefreshMenuPaths::Outcome outcome = RefreshMenuPaths::completeAllActivities();

    EXPECT_EQ(outcome.batches, GetParam().statements);
    EXPECT_EQ(outcome.relinkedFields, GetParam().pathsWithFields);
    EXPECT_EQ(single("SELECT COUNT(*) FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                     "WHERE p.path_code = 'P' || substr(f.name, 2)"),
              GetParam().pathsWithFields);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResequenceBatches,
                         testing::Values(BatchCase{0, 0}, BatchCase{1, 1}, BatchCase{100, 1}, BatchCase{101, 2},
                                         BatchCase{250, 3}));

constexpr const char *kChildFolderVariable = "PONTUM_RESEQUENCE_CHILD_FOLDER";

// Run by the test below in a child process: starts a re-sequencing on the given folder's
// database and, once inside its transaction, says so and waits to be killed.
TEST(ResequenceChild, StopsInsideTheRun)
{
    const QByteArray folder = qgetenv(kChildFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of ResequenceKill";
    DbConnection::instance().setSupportFolder(QString::fromLocal8Bit(folder));
    RefreshMenuPaths::completeAllActivities([](const QString &step, int, int) {
        if (step != QLatin1String("Re-linking form fields"))
            return;
        fputs("inside\n", stdout);
        fflush(stdout);
        for (;;)
            QThread::sleep(1);
    });
}

// A process killed halfway through loses nothing: the next opening finds the rows as they were.
TEST_F(ResequenceTest, AKilledRunLosesNothing)
{
    Transaction fill(database());
    for (int i = 0; i < 300; ++i) {
        addPath(10 + 3 * i, QStringLiteral("P%1").arg(i));
        addField(10 + 5 * i, 10 + 3 * i, QStringLiteral("f%1").arg(i));
    }
    database().exec("INSERT INTO user_favourite (id, link_name, path_id) VALUES (1, 'fav', 610)");
    fill.commit();
    const auto before = links();
    const auto pathIds = ids("menu_path");
    DbConnection::instance().close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildFolderVariable), m_dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ResequenceChild.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    for (int i = 0; i < 300 && !said.contains("inside"); ++i) {
        child.waitForReadyRead(100);
        said += child.readAllStandardOutput();
        if (child.state() == QProcess::NotRunning)
            break;
    }
    ASSERT_TRUE(said.contains("inside")) << said.toStdString() << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL: no destructor, no rollback by the child itself
    ASSERT_TRUE(child.waitForFinished(10000));

    EXPECT_EQ(links(), before);
    EXPECT_EQ(ids("menu_path"), pathIds);
    EXPECT_EQ(single("SELECT COUNT(*) FROM pragma_table_info('menu_path') WHERE name = 'old_id'"), 0);
    EXPECT_FALSE(tableExists("menu_id_map"));
    EXPECT_EQ(single("SELECT path_id FROM user_favourite"), 610);

    RefreshMenuPaths::completeAllActivities();
    EXPECT_EQ(links(), before);
    EXPECT_EQ(single("SELECT path_id FROM user_favourite"), 201);
}

} // namespace
