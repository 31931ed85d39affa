#include "core/db/background_reads.h"
#include "core/db/db_error.h"
#include "core/db/db_fixture.h"
#include "core/db/long_write.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kWork = QStringLiteral("the probe import");
const QString kTable = QStringLiteral("module_group");

Value groupRow(const char *name)
{
    return Value{{"group_name", name}, {"group_code", name}, {"module_group_type", "menu"}, {"type", "local"}};
}

// A long write of two slices: a row, a turn of the event loop (when the test's outside writes
// run), another row; commits unless told not to.
QCoro::Task<void> twoSlices(bool commit)
{
    LongWrite write(kWork);
    Value first = groupRow("slice one");
    DbConnection::instance().insertObject(kTable, first);
    auto turn = write.pause();
    co_await std::move(turn);
    Value second = groupRow("slice two");
    DbConnection::instance().insertObject(kTable, second);
    if (commit)
        write.commit();
}

// A long write of one slice committed off the window's thread.
QCoro::Task<void> committedOffThread()
{
    LongWrite write(kWork);
    Value row = groupRow("slice one");
    DbConnection::instance().insertObject(kTable, row);
    auto committing = write.commitOffThread();
    co_await std::move(committing);
}

// A long write that goes on slice by slice until no background read is left (at least `slices`
// slices). Answers the slices.
QCoro::Task<int> slicesWhileReadsRun(int slices)
{
    LongWrite write(kWork);
    int done = 0;
    while (done < slices || BackgroundReads::pending() > 0) {
        Value row = groupRow("slice");
        DbConnection::instance().insertObject(kTable, row);
        auto turn = write.pause();
        co_await std::move(turn);
        ++done;
    }
    write.commit();
    co_return done;
}

class LongWriteTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        database().exec("DELETE FROM module_group");
    }

    std::vector<std::string> groupNames()
    {
        std::vector<std::string> names;
        for (const Value &row : rowsOf(kTable))
            names.push_back(row["group_name"].get<std::string>());
        return names;
    }
};

// Between two slices, every kind of write from elsewhere is refused with the busy text instead
// of joining the held transaction; reads go on and see the first slice's row. The long write's
// own slices still write, and it commits exactly its own rows.
TEST_F(LongWriteTest, WritesFromElsewhereBetweenSlicesAreRefusedReadsGoOn)
{
    // The same insert made once before: the connection keeps its statement, prepared while
    // nothing was refused.
    Value before = groupRow("before");
    const qint64 beforeId = connection().insertObject(kTable, before);

    const std::vector<std::pair<const char *, std::function<void()>>> outsideWrites = {
        {"insert of a kept shape", [&] {
             Value row = groupRow("outside");
             connection().insertObject(kTable, row);
         }},
        {"update", [&] {
             Value row = groupRow("renamed");
             connection().updateObject(kTable, row, beforeId);
         }},
        {"delete", [&] { connection().deleteObject(kTable, QStringLiteral("id"), beforeId); }},
        {"statement of its own", [&] { connection().executeOrThrow(QStringLiteral("DELETE FROM module_group")); }},
        {"transaction of its own", [&] {
             Transaction transaction(database());
             database().exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) "
                           "VALUES ('outside', 'o', 'menu', 'local')");
             transaction.commit();
         }},
        {"commit of the held transaction", [&] { database().exec("COMMIT"); }},
        {"schema change", [&] { database().exec("CREATE TABLE outside_probe (id INTEGER)"); }},
        {"another long write", [] { LongWrite other(QStringLiteral("another import")); }},
    };

    StartedTask<void> running(twoSlices(true));
    ASSERT_TRUE(LongWrite::isHeld());
    for (const auto &[name, write] : outsideWrites) {
        SCOPED_TRACE(name);
        try {
            write();
            ADD_FAILURE() << "a write from elsewhere went into the held transaction";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), LongWrite::busyText(kWork));
        }
    }
    // Reads go on, and see what the long write wrote so far.
    EXPECT_EQ(connection().findBySQL(QStringLiteral("SELECT group_name FROM module_group ORDER BY id")).size(), 2U);

    ASSERT_TRUE(running.wait(awaiting::kPatience));
    EXPECT_NO_THROW(running.result());
    EXPECT_FALSE(LongWrite::isHeld());
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"before", "slice one", "slice two"}));
    EXPECT_TRUE(connection().findBySQL(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'outside_probe'")).empty());

    // Once it ended, writes go through again, the kept insert included.
    Value after = groupRow("after");
    EXPECT_GT(connection().insertObject(kTable, after), 0);
    EXPECT_EQ(groupNames().back(), "after");
}

// A long write that ends without committing (its coroutine failed or was left) takes back every
// slice it wrote, and the connection takes writes again.
TEST_F(LongWriteTest, EndingWithoutCommitTakesEverySliceBack)
{
    StartedTask<void> running(twoSlices(false));
    ASSERT_TRUE(running.wait(awaiting::kPatience));
    running.result();
    EXPECT_TRUE(groupNames().empty());
    Value after = groupRow("after");
    connection().insertObject(kTable, after);
    EXPECT_EQ(groupNames(), std::vector<std::string>{"after"});
}

// The app ends between two slices: closing the connection ends its transaction with it. The file
// opened again holds none of the first slice's rows; the long write, resumed, writes nothing into
// the new connection and fails with the reason; the new connection takes writes as usual.
TEST_F(LongWriteTest, AConnectionClosedBetweenSlicesKeepsNothingAndTheRestIsNotWritten)
{
    Value before = groupRow("before");
    connection().insertObject(kTable, before);
    StartedTask<void> running(twoSlices(true));
    connection().close();
    EXPECT_EQ(groupNames(), std::vector<std::string>{"before"});

    ASSERT_TRUE(running.wait(awaiting::kPatience));
    try {
        running.result();
        ADD_FAILURE() << "a long write whose connection was closed was reported as done";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("The database was closed while the probe import ran; nothing of it was kept."));
    }
    EXPECT_FALSE(LongWrite::isHeld());
    EXPECT_EQ(groupNames(), std::vector<std::string>{"before"});
    Value after = groupRow("after");
    connection().insertObject(kTable, after);
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"before", "after"}));
}

// Inside a transaction a caller already holds, a long write never gives the event loop a turn
// (the caller expects nothing in between): it runs to its end at once, and the caller's rollback
// takes its rows back with the caller's own.
TEST_F(LongWriteTest, InsideACallersTransactionItRunsThroughAndFollowsThatTransaction)
{
    {
        Transaction outer(database());
        Value own = groupRow("caller");
        connection().insertObject(kTable, own);
        StartedTask<void> running(twoSlices(true));
        ASSERT_TRUE(running.wait(std::chrono::milliseconds(0)));
        running.result();
        EXPECT_EQ(groupNames(), (std::vector<std::string>{"caller", "slice one", "slice two"}));
    }
    EXPECT_TRUE(groupNames().empty());
}

// While the commit runs on its pool thread, a write of the window's thread waits for it and is
// then refused, not run in a transaction a failed commit could have left open; the commit keeps
// the long write's rows and lifts the refusal.
TEST_F(LongWriteTest, ACommitOffTheWindowsThreadKeepsTheRowsAndRefusesWritesMeanwhile)
{
    StartedTask<void> running(committedOffThread());
    ASSERT_TRUE(LongWrite::isHeld());
    try {
        Value outside = groupRow("outside");
        connection().insertObject(kTable, outside);
        ADD_FAILURE() << "a write went through while the long write committed";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), LongWrite::busyText(kWork));
    }
    ASSERT_TRUE(running.wait(awaiting::kPatience));
    EXPECT_NO_THROW(running.result());
    EXPECT_FALSE(LongWrite::isHeld());
    EXPECT_EQ(groupNames(), std::vector<std::string>{"slice one"});
    Value after = groupRow("after");
    connection().insertObject(kTable, after);
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"slice one", "after"}));
}

// The app ends while the commit runs: closing the connection waits for it, and what it committed
// stands; the long write reports it done.
TEST_F(LongWriteTest, ClosingTheConnectionWaitsForTheCommitWhichStands)
{
    StartedTask<void> running(committedOffThread());
    connection().close();
    ASSERT_TRUE(running.wait(awaiting::kPatience));
    EXPECT_NO_THROW(running.result());
    EXPECT_FALSE(LongWrite::isHeld());
    EXPECT_EQ(groupNames(), std::vector<std::string>{"slice one"});
}

// A commit that fails (another reader holds the file) is reported with its reason, and nothing of
// the long write is kept.
TEST_F(LongWriteTest, ACommitThatFailsIsReportedAndKeepsNothing)
{
    Database reader = Database::openReadOnly(connection().dbPath());
    reader.exec("BEGIN");
    Statement reading(reader, "SELECT * FROM module_group");
    (void)reading.step(); // the reader's lock stays until its transaction ends
    sqlite3_busy_timeout(database().handle(), 0);

    StartedTask<void> running(committedOffThread());
    ASSERT_TRUE(running.wait(awaiting::kPatience));
    try {
        running.result();
        ADD_FAILURE() << "a commit that failed was reported as done";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("the probe import could not be saved: "))) << e.text().toStdString();
    }
    EXPECT_FALSE(LongWrite::isHeld());
    reading.reset();
    reader.exec("COMMIT");
    EXPECT_TRUE(groupNames().empty());
    Value after = groupRow("after");
    connection().insertObject(kTable, after);
    EXPECT_EQ(groupNames(), std::vector<std::string>{"after"});
}

} // namespace

// Background reads of two files, one after the other, so that the worker closes its connection
// and opens another at every read, while a long write refuses and lifts writes on the window's
// connection at every slice: the two threads share nothing, each read answers its rows and every
// refused write says the long write's reason. (Run under ThreadSanitizer in CI.)
TEST_F(LongWriteTest, BackgroundReadsOpenAndCloseTheirConnectionWhileALongWriteRefusesWrites)
{
    const QString other = m_dir.filePath(QStringLiteral("other.db"));
    database().backupTo(other);
    const QString files[] = {connection().dbPath(), other};

    std::vector<std::unique_ptr<StartedTask<BackgroundReads::Answer>>> reads;
    for (int i = 0; i < 40; ++i) {
        BackgroundReads::Read read;
        read.path = files[i % 2];
        read.sql = "SELECT count(*) AS n FROM rest_type";
        reads.push_back(std::make_unique<StartedTask<BackgroundReads::Answer>>(BackgroundReads::run(std::move(read))));
    }
    // Between two slices (the event loop's turns) the window's thread tries to write: every try
    // must meet the long write's reason.
    int refused = 0;
    QTimer outside;
    QObject::connect(&outside, &QTimer::timeout, [&] {
        if (!LongWrite::isHeld())
            return;
        try {
            Value row = groupRow("outside");
            connection().insertObject(kTable, row);
            ADD_FAILURE() << "a write went through between two slices";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), LongWrite::busyText(kWork));
            ++refused;
        }
    });
    outside.start(0);
    StartedTask<int> writing(slicesWhileReadsRun(5));
    ASSERT_TRUE(writing.wait(awaiting::kPatience));
    outside.stop();
    const int slices = writing.result();
    EXPECT_GE(slices, 5);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(groupNames(), std::vector<std::string>(size_t(slices), "slice"));
    for (const auto &read : reads) {
        ASSERT_TRUE(read->wait(awaiting::kPatience));
        const BackgroundReads::Answer answer = read->result();
        EXPECT_FALSE(answer.error.has_value()) << answer.error.value_or(QString()).toStdString();
        EXPECT_FALSE(answer.stopped);
        ASSERT_EQ(answer.rows.size(), 1u);
    }
    EXPECT_FALSE(LongWrite::isHeld());
    Value after = groupRow("after");
    EXPECT_GT(connection().insertObject(kTable, after), 0);
}
