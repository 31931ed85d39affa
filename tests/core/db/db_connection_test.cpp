#include "core/db/db_error.h"
#include "core/foundation/gzip_codec.h"
#include "db_fixture.h"
#include "support/file_bytes.h"
#include "support/printers.h"

#include <QFileInfo>
#include <functional>
#include <map>

#include <QDir>
#include <QFile>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A database file of the given user version, gzipped as the app ships it.
QByteArray initialWithVersion(int version)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("v.db"));
    InitialDatabase::write(path);
    {
        Database db = Database::open(path);
        db.setUserVersion(version);
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return gzip::compress(file.readAll());
}

} // namespace

class DbConnectionTest : public DbFixture
{
};

TEST_F(DbConnectionTest, FirstUseCreatesTheFileFromTheInitialDatabase)
{
    const QString expected = m_dir.filePath(QStringLiteral("zandoro/db/zandoro_erp.db"));
    EXPECT_EQ(connection().dbPath(), expected);
    EXPECT_FALSE(QFile::exists(expected));
    EXPECT_EQ(database().userVersion(), 13);
    EXPECT_TRUE(QFile::exists(expected));
    // Nothing but the database itself is left in the folder.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("zandoro/db"))).entryList(QDir::Files),
              QStringList{QStringLiteral("zandoro_erp.db")});
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("sys_db_version")));
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("pos_terminal")));
}

TEST_F(DbConnectionTest, UserVersionIsBroughtToThirteenButANewerOneIsKept)
{
    struct Case {
        int stored;
        int after;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {5, 13, "DbVersion oldVersion: 5 newVersion : 13 \n"},
        {0, 13, "DbVersion oldVersion: 0 newVersion : 13 \n"},
        {13, 13, ""},
        {14, 14, ""},
    };
    for (const Case &c : cases) {
        connection().close();
        QFile::remove(connection().dbPath());
        const QByteArray gz = initialWithVersion(c.stored);
        connection().setAssetLoader([gz](const QString &) { return std::optional<QByteArray>(gz); });
        CaptureStdout();
        const int version = database().userVersion();
        EXPECT_EQ(GetCapturedStdout(), c.printed) << c.stored;
        EXPECT_EQ(version, c.after) << c.stored;
    }
}

// A database written before a chart's form had its Field tab (version 12) gets the tab's entry
// and its fields when it is opened, once; a failed upgrade leaves the file at its version, so the
// next opening tries again, and the file still opens.
TEST_F(DbConnectionTest, AnOlderFileGetsTheChartFieldsTabOnceWhenOpened)
{
    const auto tabEntries = [this] {
        Statement st(database(), "SELECT id, path_url, parent_path_url, parent_path_code, CAST(sequence AS TEXT) AS sequence FROM menu_path "
                                 "WHERE path_code = 'chart_header__chart_field'");
        return st.allRows();
    };
    const auto chartParent = [this] {
        Statement st(database(), "SELECT parent_path_url FROM menu_path WHERE type = 'local' AND path_code = 'chart_header'");
        const auto rows = st.allRows();
        return rows.empty() ? std::string("<no entry>") : rows[0].value("parent_path_url", std::string("<null>"));
    };
    // The file as the app wrote it before, with the chart table's entry as the user left it.
    TempDir dir;
    const auto olderFile = [&dir](const char *name, const char *chartParentUrl, const char *chartParentCode) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        InitialDatabase::write(path);
        {
            Database db = Database::open(path);
            db.exec("DELETE FROM menu_form_field WHERE menu_path_id IN "
                    "(SELECT id FROM menu_path WHERE path_code = 'chart_header__chart_field')");
            db.exec("DELETE FROM menu_path WHERE path_code = 'chart_header__chart_field'");
            db.exec("UPDATE menu_path SET parent_path_url = ?1, parent_path_code = ?2 WHERE path_code = 'chart_header'",
                    {chartParentUrl ? Value(chartParentUrl) : Value(), chartParentCode ? Value(chartParentCode) : Value()});
            db.setUserVersion(12);
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? gzip::compress(file.readAll()) : QByteArray();
    };
    const QByteArray gz = olderFile("old.db", nullptr, nullptr);
    ASSERT_FALSE(gz.isEmpty());
    const auto openOld = [&](const QByteArray &older) {
        connection().close();
        QFile::remove(connection().dbPath());
        connection().setAssetLoader([older](const QString &) { return std::optional<QByteArray>(older); });
    };

    // An upgrade that fails: the file opens at its old version, without the tab.
    DbConnection::VersionUpgrade previous =
        DbConnection::setVersionUpgrade([](Database &, int) { throw DbError(QStringLiteral("disk full")); });
    openOld(gz);
    EXPECT_EQ(database().userVersion(), 12);
    EXPECT_TRUE(tabEntries().empty());

    // The shipped upgrade: the tab, its fields, and the chart's entry as its parent.
    DbConnection::setVersionUpgrade(&InitialDatabase::upgradeLocalMenus);
    connection().close();
    EXPECT_EQ(database().userVersion(), 13);
    const auto entries = tabEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].value("path_url", ""), "chart_field?q=chart_definition_id={{id}}");
    EXPECT_EQ(entries[0].value("parent_path_url", ""), "chart_header");
    EXPECT_EQ(chartParent(), "chart_header");
    Statement fields(database(), "SELECT name, is_readonly, is_required FROM menu_form_field WHERE menu_path_id = ?1 "
                                 "ORDER BY CAST(sequence AS INTEGER)");
    fields.bindInt64(1, entries[0]["id"].get<qint64>());
    const auto rows = fields.allRows();
    ASSERT_EQ(rows.size(), 6u) << "one field per column of chart_field";
    EXPECT_EQ(rows[1].value("name", ""), "chart_definition_id");
    EXPECT_EQ(rows[1].value("is_readonly", -1), 1) << "the save fills the chart's id";
    EXPECT_EQ(rows[1].value("is_required", -1), 0);
    EXPECT_EQ(rows[2].value("is_required", -1), 1) << "field_name is asked for";

    // Opened again: nothing is added twice.
    connection().close();
    EXPECT_EQ(tabEntries().size(), 1u);
    // A new file has the tab from the start, written as the upgrade writes it.
    connection().close();
    QFile::remove(connection().dbPath());
    connection().setAssetLoader([](const QString &) { return std::optional<QByteArray>(InitialDatabase::gzipped()); });
    ASSERT_EQ(tabEntries().size(), 1u);
    EXPECT_EQ(tabEntries()[0].value("sequence", std::string()), "9999") << "not offered in the module's menus";

    // The upgrade adds what is missing and keeps what the user's data holds: a parent given to the
    // chart table's entry stays, column by column, and the tab is added all the same.
    const auto chartParents = [this] {
        Statement st(database(), "SELECT parent_path_url, parent_path_code FROM menu_path WHERE type = 'local' "
                                 "AND path_code = 'chart_header'");
        const auto rows = st.allRows();
        return rows.empty() ? std::pair<std::string, std::string>()
                            : std::pair(rows[0].value("parent_path_url", std::string("<null>")),
                                        rows[0].value("parent_path_code", std::string("<null>")));
    };
    struct Case {
        const char *name;
        const char *url, *code;
        std::pair<std::string, std::string> after;
    };
    const Case cases[] = {
        {"both edited", "admin_menu", "ADMIN", {"admin_menu", "ADMIN"}},
        {"the address edited, the code empty", "admin_menu", "", {"admin_menu", "chart_header"}},
        {"the code edited, the address written null", "null", "ADMIN", {"chart_header", "ADMIN"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray edited = olderFile((std::string("edited-") + c.name + ".db").c_str(), c.url, c.code);
        ASSERT_FALSE(edited.isEmpty());
        openOld(edited);
        EXPECT_EQ(database().userVersion(), 13);
        EXPECT_EQ(chartParents(), c.after);
        EXPECT_EQ(tabEntries().size(), 1u);
    }
    DbConnection::setVersionUpgrade(std::move(previous));
}

TEST_F(DbConnectionTest, AFailedFirstCopyLeavesNoFileBehind)
{
    QByteArray noise;
    for (int i = 0; i < 20000; ++i)
        noise.append(char((i * 7919) % 251));
    const std::vector<std::optional<QByteArray>> assets = {
        std::nullopt, QByteArray("not gzip at all"), gzip::compress(noise).left(200), // cut short
        gzip::compress(QByteArray("a complete gzip stream, but no database"))};
    for (const auto &asset : assets) {
        connection().setAssetLoader([asset](const QString &) { return asset; });
        EXPECT_THROW((void)database(), std::exception);
        EXPECT_FALSE(connection().isOpen());
        ASSERT_FALSE(m_openFailures.isEmpty());
        EXPECT_TRUE(m_openFailures.last().contains(QStringLiteral(" trace: ")));
        EXPECT_FALSE(QFile::exists(connection().dbPath()));
    }
    // Every use tries again; the same failure goes to the log once.
    const qsizetype logged = m_openFailures.size();
    EXPECT_THROW((void)database(), std::exception);
    EXPECT_THROW((void)database(), std::exception);
    EXPECT_EQ(m_openFailures.size(), logged);
}

TEST_F(DbConnectionTest, AFailureTheCallerReportsItselfIsNotLoggedAgain)
{
    // The start-up shows a failed opening on the error page, which writes the log file: the
    // connection writes none, now or when a later use meets the same failure.
    connection().setAssetLoader([](const QString &) { return std::optional<QByteArray>(QByteArray("not gzip")); });
    EXPECT_THROW((void)connection().databaseReportedByCaller(), std::exception);
    EXPECT_THROW((void)database(), std::exception);
    EXPECT_TRUE(m_openFailures.isEmpty()) << m_openFailures.join(QLatin1Char('\n')).toStdString();

    // A different failure later is the connection's to log.
    connection().setAssetLoader([](const QString &) { return std::optional<QByteArray>(); });
    EXPECT_THROW((void)database(), std::exception);
    EXPECT_EQ(m_openFailures.size(), 1);
}

TEST_F(DbConnectionTest, InsertTurnsBooleansIntoOneAndZeroInTheCallersMap)
{
    Value row = {{"name", "App"}, {"type", "Local"}, {"is_installed", true}};
    const qint64 id = connection().insertObject(QStringLiteral("zandoro_application"), row);
    EXPECT_EQ(row["is_installed"], Value(1));
    Value off = {{"name", "Other"}, {"type", "Local"}, {"is_installed", false}};
    connection().insertObject(QStringLiteral("zandoro_application"), off);
    EXPECT_EQ(off["is_installed"], Value(0));
    EXPECT_EQ(connection().findById(QStringLiteral("zandoro_application"), QStringLiteral("id"), Value(id))["is_installed"],
              Value(1));
}

TEST_F(DbConnectionTest, HostileNamesAreRefusedAndNothingRuns)
{
    Value seed = {{"group_name", "g"}, {"group_code", "G"}};
    connection().insertObject(QStringLiteral("navigation_group"), seed);
    const QString evilTable = QStringLiteral("navigation_group; DROP TABLE menu_path; --");
    const QString evilColumn = QStringLiteral("group_name) VALUES ('x'); DROP TABLE menu_path; --");
    Value evilRow = {{evilColumn.toStdString(), "x"}};
    Value plainRow = {{"group_name", "x"}, {"group_code", "X"}};

    EXPECT_THROW(connection().insertObject(evilTable, plainRow), DbError);
    EXPECT_THROW(connection().insertObject(QStringLiteral("navigation_group"), evilRow), DbError);
    EXPECT_THROW(connection().updateObject(QStringLiteral("navigation_group"), evilRow, 1), DbError);
    EXPECT_THROW(connection().deleteObject(QStringLiteral("navigation_group"), QStringLiteral("id OR 1=1"), 1), DbError);
    EXPECT_NE(connection().deleteAllRows(evilTable), QStringLiteral("SUCCESS"));
    EXPECT_EQ(connection().findById(evilTable, QStringLiteral("id"), Value(1)), Value::object());
    EXPECT_FALSE(connection().fetchAllRows(evilTable));
    EXPECT_THROW(connection().findByColumnValues(QStringLiteral("navigation_group"),
                                                 {.values = {{"1=1 OR group_name", "g"}}}),
                 DbError);
    EXPECT_THROW(connection().findByColumnValues(QStringLiteral("navigation_group"),
                                                 {.sort = {{"asc; DROP TABLE menu_path", "group_name"}}}),
                 DbError);
    EXPECT_THROW(connection().findByColumnValues(QStringLiteral("navigation_group"),
                                                 {.equalColumns = {{"group_name", "1 OR 1=1"}}}),
                 DbError);
    // An operator word that is not one of the known ones means "contains"; it never reaches SQL.
    EXPECT_EQ(connection()
                  .findByColumnValues(QStringLiteral("navigation_group"),
                                      {.criteria = std::vector<SearchCriteria>{{"group_code", "Z", "= 'G' OR 1=1 --"}}})
                  .size(),
              0u);

    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("menu_path")));
    EXPECT_EQ(countOf(QStringLiteral("navigation_group")), 1);
}

TEST_F(DbConnectionTest, UpdateMatchesOnIdAndAnswersTheCount)
{
    Value row = {{"group_name", "a"}, {"group_code", "A"}};
    const qint64 id = connection().insertObject(QStringLiteral("navigation_group"), row);
    Value change = {{"group_name", "b"}};
    EXPECT_EQ(connection().updateObject(QStringLiteral("navigation_group"), change, id), 1);
    EXPECT_EQ(connection().updateObject(QStringLiteral("navigation_group"), change, id + 100), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("navigation_group")).at(0)["group_name"], Value("b"));
}

// Updates reuse the statement of an earlier update of the same columns in the same order; each
// row still gets its own values, whatever shapes come between.
TEST_F(DbConnectionTest, UpdatesOfSeveralShapesEachWriteTheirOwnColumns)
{
    const QString table = QStringLiteral("navigation_group");
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i) {
        Value row = {{"group_name", "n" + std::to_string(i)}, {"group_code", "C" + std::to_string(i)}};
        ids.push_back(connection().insertObject(table, row));
    }
    struct Change {
        size_t row;
        Value members;
    };
    const std::vector<Change> changes = {
        {0, {{"group_name", "a0"}, {"group_code", "A0"}}},
        {1, {{"group_name", "a1"}, {"group_code", "A1"}}},
        {2, {{"group_code", "B2"}, {"group_name", "b2"}}}, // the same columns in another order
        {0, {{"group_name", "c0"}}},
        {1, {{"group_code", "C1"}, {"group_name", "c1"}}},
        {2, {{"group_name", "d2"}, {"group_code", "D2"}}},
    };
    for (const Change &change : changes) {
        Value members = change.members;
        EXPECT_EQ(connection().updateObject(table, members, ids[change.row]), 1);
        // A table of its own with the same column names in between.
        Value other = {{"module_name", "m"}};
        connection().updateObject(QStringLiteral("module"), other, 1);
    }
    std::map<qint64, std::pair<Value, Value>> stored;
    for (const Value &row : rowsOf(table))
        stored[row["id"].get<qint64>()] = {row["group_name"], row["group_code"]};
    EXPECT_EQ(stored[ids[0]], std::make_pair(Value("c0"), Value("A0")));
    EXPECT_EQ(stored[ids[1]], std::make_pair(Value("c1"), Value("C1")));
    EXPECT_EQ(stored[ids[2]], std::make_pair(Value("d2"), Value("D2")));

    // A column added meanwhile: a new shape is prepared, and a kept one still writes its row.
    database().exec("ALTER TABLE navigation_group ADD COLUMN extra TEXT");
    Value wider = {{"group_name", "e0"}, {"group_code", "E0"}, {"extra", "x"}};
    EXPECT_EQ(connection().updateObject(table, wider, ids[0]), 1);
    Value same = {{"group_name", "f1"}, {"group_code", "F1"}};
    EXPECT_EQ(connection().updateObject(table, same, ids[1]), 1);
    EXPECT_EQ(connection().findById(table, QStringLiteral("id"), Value(ids[0]))["extra"], Value("x"));
    EXPECT_EQ(connection().findById(table, QStringLiteral("id"), Value(ids[1]))["group_code"], Value("F1"));
}

TEST_F(DbConnectionTest, FindByIdAndDeleteAllRows)
{
    EXPECT_EQ(connection().findById(QStringLiteral("module"), QStringLiteral("id"), Value(nullptr)), Value::object());
    Value row = {{"module_name", "m"}, {"module_code", "M"}, {"module_type", "T"}};
    const qint64 id = connection().insertObject(QStringLiteral("module"), row);
    // The id is compared as text, so "7" and 7 find the same row.
    EXPECT_EQ(connection().findById(QStringLiteral("module"), QStringLiteral("id"), Value(QString::number(id).toStdString()))["module_code"],
              Value("M"));
    EXPECT_EQ(connection().deleteAllRows(QStringLiteral("module")), QStringLiteral("SUCCESS"));
    EXPECT_EQ(countOf(QStringLiteral("module")), 0);
    EXPECT_TRUE(connection().deleteAllRows(QStringLiteral("no_such_table")).contains(QStringLiteral("no such table")));
}

TEST_F(DbConnectionTest, ExecuteRunsScriptsAndSwallowsFailuresWhileExecuteOrThrowPassesThemOn)
{
    connection().execute(QStringLiteral("CREATE TABLE x1 (a); CREATE TABLE x2 (a);"));
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("x2")));
    CaptureStdout();
    connection().execute(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
    EXPECT_NE(GetCapturedStdout().find("Error in execute"), std::string::npos);
    EXPECT_THROW(connection().executeOrThrow(QStringLiteral("INSERT INTO nowhere VALUES (1)")), DbError);
    connection().execute(QStringLiteral("INSERT INTO x1 (a) VALUES (?1)"), {Value("it's")});
    EXPECT_EQ(connection().runSQL(QStringLiteral("SELECT a FROM x1 WHERE a = ?1"), {Value("it's")})->size(), 1u);
    EXPECT_FALSE(connection().runSQL(QStringLiteral("SELECT * FROM nowhere")));
}

TEST_F(DbConnectionTest, ANewColumnIsSeenAfterTheColumnsWereCached)
{
    Value row = {{"module_name", "m"}, {"module_code", "M"}, {"module_type", "T"}};
    connection().insertObject(QStringLiteral("module"), row);
    database().exec("ALTER TABLE module ADD COLUMN extra TEXT");
    Value wider = {{"module_name", "n"}, {"module_code", "N"}, {"module_type", "T"}, {"extra", "e"}};
    EXPECT_NO_THROW(connection().insertObject(QStringLiteral("module"), wider));
}

TEST_F(DbConnectionTest, FactoryResetDropsConfigurationAndWritesTheInitialDatabaseAgain)
{
    const qint64 shipped = countOf(QStringLiteral("menu_path"));
    Value path = {{"path_url", "p"}, {"module_name", "m"}, {"module_api", "a"}};
    connection().insertObject(QStringLiteral("menu_path"), path);
    connection().execute(QStringLiteral("CREATE TABLE leftover (a)"));
    const QString journal = connection().dbPath() + QStringLiteral("-journal");
    const QString wal = connection().dbPath() + QStringLiteral("-wal");
    // Stale side files of an earlier crash must not be replayed onto the new file.
    for (const QString &side : {journal, wal}) {
        QFile f(side);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }
    connection().reInitializeDb();
    EXPECT_FALSE(connection().isOpen());
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_FALSE(QFile::exists(wal));
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), shipped);
    EXPECT_FALSE(connection().schema().hasTable(database(), QStringLiteral("leftover")));
}

TEST_F(DbConnectionTest, AFailedFactoryResetLeavesTheOldDatabaseWhole)
{
    Value path = {{"path_url", "mine"}, {"module_name", "m"}, {"module_api", "a"}};
    connection().insertObject(QStringLiteral("menu_path"), path);
    const qint64 before = countOf(QStringLiteral("menu_path"));
    connection().setAssetLoader([](const QString &) { return std::optional<QByteArray>(); });

    EXPECT_THROW(connection().reInitializeDb(), std::exception);

    EXPECT_EQ(countOf(QStringLiteral("menu_path")), before);
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("app_instance")));
}

TEST_F(DbConnectionTest, AnEmptyOrTablelessFileIsMovedAsideAndStartedAfresh)
{
    const QString path = connection().dbPath();
    const QString folder = QFileInfo(path).absolutePath();
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"zero bytes", [&] { writeFileBytes(path, {}); }},
        {"no table", [&] { Database::open(path, true).exec("PRAGMA user_version = 3"); }},
    };
    for (const auto &[name, make] : cases) {
        connection().close();
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        make();
        ASSERT_TRUE(QFile::exists(path)) << name;

        EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("menu_path"))) << name;
        const std::optional<QString> notice = connection().takeRecoveryNotice();
        ASSERT_TRUE(notice.has_value()) << name;
        const QStringList aside = QDir(folder).entryList({QStringLiteral("zandoro_erp.db.unusable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << name;
        EXPECT_TRUE(notice->contains(aside.front())) << notice->toStdString();
        EXPECT_FALSE(connection().takeRecoveryNotice().has_value());
    }
    // A file that holds tables is never touched.
    connection().close();
    (void)database();
    EXPECT_FALSE(connection().takeRecoveryNotice().has_value());
}

TEST_F(DbConnectionTest, SecondUnusableFileWithinOneSecondIsMovedAsideUnderItsOwnName)
{
    const QString path = connection().dbPath();
    const QString folder = QFileInfo(path).absolutePath();
    connection().close();
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Every aside name the next second could give is taken already, as by three recoveries
    // in a row: the rename must find a free name rather than leave the database closed.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QDateTime &second : {now, now.addSecs(1)})
        writeFileBytes(path + QStringLiteral(".unusable-") + second.toString(QStringLiteral("yyyyMMdd-HHmmss")), "first");
    writeFileBytes(path, {});

    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("menu_path")));
    const std::optional<QString> notice = connection().takeRecoveryNotice();
    ASSERT_TRUE(notice.has_value());
    const QStringList aside = QDir(folder).entryList({QStringLiteral("zandoro_erp.db.unusable-*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 3);
    // The earlier copies keep their bytes; the notice names the new one.
    QStringList kept;
    QStringList moved;
    for (const QString &name : aside) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        (file.readAll() == "first" ? kept : moved) << QDir(folder).filePath(name);
    }
    EXPECT_EQ(kept.size(), 2);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_TRUE(notice->contains(moved.front() + QLatin1Char('.'))) << notice->toStdString();
}

TEST_F(DbConnectionTest, TheDatabaseFileIsReadableByItsOwnerOnly)
{
    (void)database();
    EXPECT_EQ(QFile::permissions(connection().dbPath()) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    connection().close();
    QFile::setPermissions(connection().dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    (void)database();
    EXPECT_FALSE(QFile::permissions(connection().dbPath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
}

TEST(GzipCodec, UnpackingStopsPastTheOutputCap)
{
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    const QByteArray packed = gzip::compress(zeros);
    ASSERT_LT(packed.size(), 64 * 1024);  // a small file that unpacks a thousandfold
    EXPECT_EQ(gzip::decompress(packed, zeros.size()), zeros);
    EXPECT_THROW((void)gzip::decompress(packed, 1024 * 1024), std::runtime_error);
}
