#include "core/db/background_reads.h"
#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/db/search_indexes.h"
#include "db_fixture.h"
#include "read_gate.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;


class BackgroundSearch : public DbFixture
{
protected:
    void TearDown() override
    {
        // No read may outlive the test: its answer would reach the next one's connection.
        const auto deadline = std::chrono::steady_clock::now() + awaiting::kPatience;
        while (BackgroundReads::pending() > 0 && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(BackgroundReads::pending(), 0);
        DbFixture::TearDown();
    }

    // rest_type rows 1..count; every seventh has no description, the others one of 100 texts.
    void fillRestTypes(qint64 count)
    {
        database().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count)
                        + ") INSERT INTO rest_type (rest_type_name, rest_type_code, update_type, description) "
                          "SELECT 'name ' || i, 'R' || i, CASE i % 3 WHEN 0 THEN 'PATCH' ELSE 'PUT' END, "
                          "CASE WHEN i % 7 = 0 THEN NULL ELSE 'd' || (i % 100) END FROM n");
    }
    void fillLarge() { fillRestTypes(SearchIndexes::kLargeTable + 1000); }

    std::vector<Value> awaited(const ColumnSearch &search, const QString &table = QStringLiteral("rest_type"))
    {
        return awaitTask(connection().findByColumnValuesAwaited(table, search));
    }
    std::vector<Value> direct(const ColumnSearch &search, const QString &table = QStringLiteral("rest_type"))
    {
        return connection().findByColumnValues(table, search);
    }

    bool hasIndex(const QString &name)
    {
        Statement st(database(), "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?1");
        st.bind(1, value::fromQString(name));
        return st.step() && st.column(0) == Value(1);
    }
};

struct SearchCase {
    const char *name;
    std::vector<ColumnSearch> pages; // read one after the other, as a user pages
};

std::ostream &operator<<(std::ostream &os, const SearchCase &c) { return os << c.name; }

TEST_F(BackgroundSearch, ALargeTableGivesTheRowsOfTheDirectRoad)
{
    fillLarge();
    const std::vector<SearchCase> cases{
        {"contained text", {{.values = {{"rest_type_name", "name 12"}}, .limit = 50}}},
        {"absent text", {{.values = {{"rest_type_name", "no such name"}}, .limit = 50}}},
        {"text with wildcards", {{.values = {{"rest_type_name", "e_1%"}}, .limit = 50}}},
        {"exact value", {{.values = {{"rest_type_code", "R4242"}}, .exactMatch = true, .limit = 50}}},
        {"no limit: every row", {{.values = Value::object()}}},
        {"descending with nulls last, paged",
         {{.sort = {{"desc", "description"}}, .limit = 2000, .offset = 0},
          {.sort = {{"desc", "description"}}, .limit = 2000, .offset = 1},
          {.sort = {{"desc", "description"}}, .limit = 2000, .offset = 2},
          {.sort = {{"desc", "description"}}, .limit = 2000, .offset = 3}}},
        {"ascending, paged without an order of its own",
         {{.limit = 2500, .offset = 0}, {.limit = 2500, .offset = 1}, {.limit = 2500, .offset = 2}}},
        {"criteria",
         {{.sort = {{"asc", "update_type"}},
           .limit = 100,
           .criteria = std::vector<SearchCriteria>{{QStringLiteral("rest_type_name"), QStringLiteral("name 3"), QStringLiteral("STARTS_WITH")},
                                                   {QStringLiteral("description"), std::nullopt, QStringLiteral("NOT_NULL")},
                                                   {QStringLiteral("update_type"), QStringLiteral("PUT"), QStringLiteral("!=")}}}}},
        {"columns equal to each other",
         {{.values = {{"rest_type_name", "name"}}, .equalColumns = {{"rest_type_code", "rest_type_code"}}, .limit = 10}}},
    };
    for (const SearchCase &c : cases) {
        std::vector<std::vector<Value>> viaWorker;
        for (const ColumnSearch &page : c.pages)
            viaWorker.push_back(awaited(page));
        connection().close(); // forgets page ends and indexes looked at: the direct road starts afresh
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const std::vector<Value> expected = direct(c.pages[i]);
            EXPECT_EQ(viaWorker[i], expected) << c << ", page " << i;
        }
        connection().close();
    }
}

TEST_F(BackgroundSearch, TheWindowKeepsAnsweringWhileALargeTableIsRead)
{
    fillLarge();
    const ColumnSearch search{.values = {{"rest_type_name", "name 9"}}, .limit = 20};
    ReadGate gate;
    StartedTask<std::vector<Value>> running(connection().findByColumnValuesAwaited(QStringLiteral("rest_type"), search));
    ASSERT_TRUE(gate.reached());
    EXPECT_FALSE(running.wait(50ms)) << "the search waits on the worker while the event loop turns";
    EXPECT_EQ(BackgroundReads::pending(), 1);
    gate.release();
    ASSERT_TRUE(running.wait(awaiting::kPatience));
    EXPECT_EQ(running.result(), direct(search));
}

TEST_F(BackgroundSearch, ASmallTableIsReadAtOnce)
{
    fillRestTypes(SearchIndexes::kLargeTable - 1);
    const ColumnSearch search{.values = {{"rest_type_name", "name 9"}}, .limit = 20};
    ReadGate gate; // a read through the worker would wait here
    StartedTask<std::vector<Value>> running(connection().findByColumnValuesAwaited(QStringLiteral("rest_type"), search));
    ASSERT_TRUE(running.wait(0ms)) << "answered without waiting";
    EXPECT_EQ(running.result(), direct(search));
    EXPECT_EQ(BackgroundReads::pending(), 0);
}

TEST_F(BackgroundSearch, TheFirstExactSearchIndexesOnTheWorkerAndTheWindowsConnectionUsesIt)
{
    fillLarge();
    // A statement the window's connection prepared before the worker changed the schema.
    const ColumnSearch ordered{.sort = {{"asc", "update_type"}}, .limit = 10, .offset = 3};
    const std::vector<Value> before = direct(ordered);
    ASSERT_TRUE(hasIndex(QStringLiteral("pontum_search_rest_type_update_type")));

    const ColumnSearch exact{.values = {{"rest_type_code", "R77"}}, .exactMatch = true, .limit = 10};
    const std::vector<Value> found = awaited(exact);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().at("rest_type_name"), Value("name 77"));
    EXPECT_TRUE(hasIndex(QStringLiteral("pontum_search_rest_type_rest_type_code")));

    EXPECT_EQ(direct(ordered), before) << "the kept statement runs on after the schema changed";
    Statement plan(database(), "EXPLAIN QUERY PLAN SELECT * FROM rest_type WHERE rest_type_code = 'R77'");
    QString steps;
    while (plan.step())
        steps += value::toQString(plan.column(3)) + QLatin1Char('\n');
    EXPECT_TRUE(steps.contains(QStringLiteral("pontum_search_rest_type_rest_type_code"))) << steps.toStdString();
}

TEST_F(BackgroundSearch, FailuresAreReportedAsOnTheDirectRoad)
{
    fillLarge();
    // A column the table lacks is refused before anything runs, with the direct road's words.
    const ColumnSearch badColumn{.values = {{"no_such_column", "x"}}, .limit = 10};
    std::string directText;
    try {
        (void)direct(badColumn);
    } catch (const DbError &e) {
        directText = e.what();
    }
    ASSERT_FALSE(directText.empty());
    try {
        (void)awaited(badColumn);
        ADD_FAILURE() << "no failure";
    } catch (const DbError &e) {
        EXPECT_EQ(std::string(e.what()), directText);
    }

    // A failure on the worker (the table went while the read waited) comes back to the caller.
    ReadGate gate;
    StartedTask<std::vector<Value>> running(
        connection().findByColumnValuesAwaited(QStringLiteral("rest_type"), {.values = {{"rest_type_name", "x"}}, .limit = 10}));
    ASSERT_TRUE(gate.reached());
    connection().executeOrThrow(QStringLiteral("DROP TABLE rest_type"));
    gate.release();
    ASSERT_TRUE(running.wait(awaiting::kPatience));
    try {
        (void)running.result();
        ADD_FAILURE() << "no failure";
    } catch (const DbError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("no such table"))) << e.what();
    }
}

TEST_F(BackgroundSearch, ARepointedOrResetConnectionGetsNoRowsOfTheOldFile)
{
    struct Case {
        const char *name;
        std::function<void(DbConnection &, const QString &otherFolder)> meanwhile;
    };
    TempDir other;
    const std::vector<Case> cases{
        {"support folder changed", [](DbConnection &db, const QString &folder) { db.setSupportFolder(folder); }},
        {"connection closed", [](DbConnection &db, const QString &) { db.close(); }},
        {"factory reset", [](DbConnection &db, const QString &) { db.reInitializeDb(); }},
    };
    for (const Case &c : cases) {
        connection().setSupportFolder(m_dir.path());
        fillLarge();
        const ColumnSearch search{.values = {{"rest_type_name", "name 5"}}, .limit = 10};
        {
            ReadGate gate;
            StartedTask<std::vector<Value>> running(connection().findByColumnValuesAwaited(QStringLiteral("rest_type"), search));
            ASSERT_TRUE(gate.reached()) << c.name;
            c.meanwhile(connection(), other.path());
            gate.release();
            ASSERT_TRUE(running.wait(awaiting::kPatience)) << c.name;
            try {
                (void)running.result();
                ADD_FAILURE() << c.name << ": rows of a file no longer open";
            } catch (const DbError &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("closed"))) << c.name << ": " << e.what();
            }
        }
        // The connection goes on with the file it has now, and the worker reads that file too.
        const qint64 rows = countOf(QStringLiteral("rest_type"));
        EXPECT_EQ(direct({.limit = 100000}).size(), size_t(rows)) << c.name;
        if (rows < SearchIndexes::kLargeTable)
            fillLarge();
        EXPECT_EQ(awaited({.limit = 100000}).size(), size_t(countOf(QStringLiteral("rest_type")))) << c.name;
        connection().setSupportFolder(m_dir.path());
        connection().reInitializeDb();
    }
}

// A factory reset writes a new file over the old one, which some systems refuse while any handle
// on it is open: once the connection is closed, the worker holds the file no more.
TEST_F(BackgroundSearch, AClosedConnectionLeavesNoHandleOnTheFile)
{
    fillLarge();
    ASSERT_EQ(awaited({.values = {{"rest_type_name", "name 5"}}, .limit = 10}).size(), 10u);
    const QString path = QFileInfo(connection().dbPath()).canonicalFilePath();
    const auto handlesOnFile = [&] {
        int count = 0;
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == path)
                ++count;
        return count;
    };
    ASSERT_GT(handlesOnFile(), 0) << "the window's connection is open";
    connection().close();
    EXPECT_EQ(handlesOnFile(), 0);
}


// Reads run on the worker one after the other, so a read nobody waits for any more is cancelled
// by its owner: an endless read stops, the reads queued behind it (of other owners, and one
// without a cancel) answer their rows, and a cancel of a read that already ended reaches no later
// read of the same connection.
TEST_F(BackgroundSearch, ACancelledReadStopsAndOnlyIt)
{
    fillLarge();
    const auto readOf = [&](std::string sql, std::optional<ReadCancel> cancel) {
        return BackgroundReads::Read{.path = connection().dbPath(), .sql = std::move(sql), .cancel = std::move(cancel)};
    };
    // Counts for ever: only a stop ends it.
    const std::string endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n";
    const std::string names = "SELECT rest_type_name FROM rest_type WHERE rest_type_code LIKE 'R12%' ORDER BY id";
    const std::vector<Value> expectedNames = connection().findBySQL(QString::fromStdString(names));
    ASSERT_FALSE(expectedNames.empty());

    const ReadCancel endlessOwner;
    const ReadCancel otherOwner;
    const quint64 cancelledBefore = BackgroundReads::cancelledReads();
    std::optional<StartedTask<BackgroundReads::Answer>> old;
    {
        ReadGate gate;
        old.emplace(BackgroundReads::run(readOf(endless, endlessOwner)));
        ASSERT_TRUE(gate.reached());
    }
    StartedTask<BackgroundReads::Answer> ofOtherOwner(BackgroundReads::run(readOf(names, otherOwner)));
    StartedTask<BackgroundReads::Answer> withoutCancel(BackgroundReads::run(readOf(names, std::nullopt)));
    // The endless read never ends by itself, whatever the machine's speed; meanwhile it most
    // likely began to step, so the stop reaches it there (one before its first step ends it alike).
    EXPECT_FALSE(old->wait(50ms)) << "the endless read runs until it is cancelled";
    endlessOwner.cancel();

    ASSERT_TRUE(old->wait(awaiting::kPatience)) << "the cancelled read stopped";
    const BackgroundReads::Answer stopped = old->result();
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.stopped);
    EXPECT_TRUE(stopped.rows.empty());
    EXPECT_EQ(BackgroundReads::cancelledReads(), cancelledBefore + 1);
    for (StartedTask<BackgroundReads::Answer> *later : {&ofOtherOwner, &withoutCancel}) {
        ASSERT_TRUE(later->wait(awaiting::kPatience));
        const BackgroundReads::Answer answer = later->result();
        EXPECT_FALSE(answer.cancelled);
        EXPECT_FALSE(answer.stopped);
        EXPECT_EQ(answer.error, std::nullopt);
        EXPECT_EQ(answer.rows, expectedNames);
    }

    // A cancel after its read answered touches no read after it.
    otherOwner.cancel();
    endlessOwner.cancel();
    const BackgroundReads::Answer next = awaitTask(BackgroundReads::run(readOf(names, std::nullopt)));
    EXPECT_FALSE(next.cancelled);
    EXPECT_EQ(next.rows, expectedNames);
    EXPECT_EQ(BackgroundReads::cancelledReads(), cancelledBefore + 1);
}

// A search cancelled while it waits for the worker fails as cancelled; the index it asked for is
// made all the same, since the connection counts that column as indexed from now on.
TEST_F(BackgroundSearch, ACancelledSearchFailsAsCancelledAndStillMakesItsIndex)
{
    fillLarge();
    const ReadCancel owner;
    const ColumnSearch exact{.values = {{"rest_type_code", "R77"}}, .exactMatch = true, .limit = 10, .cancel = owner};
    ReadGate gate;
    StartedTask<std::vector<Value>> running(connection().findByColumnValuesAwaited(QStringLiteral("rest_type"), exact));
    ASSERT_TRUE(gate.reached());
    owner.cancel();
    gate.release();
    ASSERT_TRUE(running.wait(awaiting::kPatience));
    try {
        (void)running.result();
        ADD_FAILURE() << "rows of a cancelled search";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("the search of rest_type was cancelled"));
    }
    EXPECT_TRUE(hasIndex(QStringLiteral("pontum_search_rest_type_rest_type_code")));
    // The same search without a cancel is answered.
    const ColumnSearch again{.values = {{"rest_type_code", "R77"}}, .exactMatch = true, .limit = 10};
    ASSERT_EQ(awaited(again).size(), 1u);
}
