#include "core/db/database.h"
#include "core/db/db_error.h"
#include "support/printers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

#include <sqlite3.h>

namespace {

struct ScratchDb {
    TempDir dir;
    Database db = Database::open(dir.filePath(QStringLiteral("t.db")), true);
    qint64 count(const char *table)
    {
        Statement st(db, std::string("SELECT COUNT(*) FROM ") + table);
        return st.step() ? st.column(0).get<qint64>() : -1;
    }
};

} // namespace

TEST(DatabaseTest, BoundValuesComeBackAsTheirStoredKinds)
{
    ScratchDb s;
    s.db.exec("CREATE TABLE t (v)");
    struct Case {
        Value bound;
        Value stored;
    };
    const std::vector<Case> cases = {
        {Value(nullptr), Value(nullptr)},
        {Value(true), Value(1)},
        {Value(false), Value(0)},
        {Value(-42), Value(-42)},
        {Value(2.5), Value(2.5)},
        {Value("O'Brien; DROP TABLE t; --"), Value("O'Brien; DROP TABLE t; --")},
        {Value("Grüße"), Value("Grüße")},
        {Value::parse(R"({"b":1,"a":[2]})"), Value(R"({"b":1,"a":[2]})")},
    };
    for (const Case &c : cases) {
        s.db.exec("DELETE FROM t");
        s.db.exec("INSERT INTO t (v) VALUES (?1)", {c.bound});
        Statement st(s.db, "SELECT v FROM t");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.column(0), c.stored) << c.bound.dump();
    }
}

// A row's members are bound in place of copies: once the run is over, the statement must hold
// nothing of the row, whether the run ended or failed.
TEST(DatabaseTest, RunWithMembersOfARowBindsThemInOrderAndKeepsNoneAfterwards)
{
    ScratchDb s;
    s.db.exec("CREATE TABLE t (a, b TEXT NOT NULL, c)");
    Statement st(s.db, "INSERT INTO t (a, b, c) VALUES (?1, ?2, ?3)");
    {
        Value row = {{"a", std::string(40, 'x')}, {"b", "Grüße"}, {"c", Value::parse(R"({"k":[1]})")}};
        st.runWithMembersOf(row);
        row["a"] = "overwritten";
    }
    EXPECT_THROW(st.runWithMembersOf(Value{{"a", "kept?"}, {"b", nullptr}, {"c", 3}}), DbError);
    st.runWithMembersOf(Value{{"a", true}, {"b", ""}, {"c", 2.5}});
    EXPECT_THROW(st.run(), DbError) << "a run without new values found bindings left over";

    Statement read(s.db, "SELECT a, b, c FROM t ORDER BY rowid");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.row(), Value({{"a", std::string(40, 'x')}, {"b", "Grüße"}, {"c", R"({"k":[1]})"}}));
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.row(), Value({{"a", 1}, {"b", ""}, {"c", 2.5}}));
    EXPECT_FALSE(read.step());
}

// eachRow fills one map in place for every row: what each visit sees must equal the row that
// allRows makes, while a column changes kind, length or nullness from row to row.
TEST(DatabaseTest, EachRowHandsOverWhatAllRowsAnswers)
{
    ScratchDb s;
    s.db.exec("CREATE TABLE t (a, b)");
    const std::vector<std::pair<Value, Value>> stored = {
        {Value("short"), Value(1)},
        {Value(std::string(300, 'x')), Value(nullptr)},
        {Value(nullptr), Value("now text")},
        {Value(7), Value(2.5)},
        {Value(""), Value("a longer text than the one before it")},
        {Value("b"), Value("x")},
    };
    for (const auto &[a, b] : stored)
        s.db.exec("INSERT INTO t (a, b) VALUES (?1, ?2)", {a, b});
    for (const char *sql : {"SELECT a, b FROM t ORDER BY rowid", "SELECT a, b, a FROM t ORDER BY rowid",
                            "SELECT a FROM t WHERE 0"}) {
        Statement all(s.db, sql);
        const std::vector<Value> expected = all.allRows();
        std::vector<Value> seen;
        Statement each(s.db, sql);
        each.eachRow([&seen](const Value &row) { seen.push_back(row); });
        EXPECT_EQ(seen, expected) << sql;
    }
}

TEST(DatabaseTest, ScriptStopsAtTheFirstFailingStatement)
{
    ScratchDb s;
    EXPECT_THROW(s.db.exec("CREATE TABLE a (x); INSERT INTO missing VALUES (1); CREATE TABLE b (x);"), DbError);
    EXPECT_EQ(s.count("a"), 0);
    EXPECT_THROW((void)s.count("b"), DbError);
}

TEST(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    ScratchDb s;
    s.db.exec("CREATE TABLE t (v INTEGER NOT NULL)");
    try {
        Transaction tx(s.db);
        s.db.exec("INSERT INTO t VALUES (1)");
        s.db.exec("INSERT INTO t VALUES (NULL)"); // throws: NOT NULL
        tx.commit();
    } catch (const DbError &) {
    }
    EXPECT_EQ(s.count("t"), 0);
    {
        Transaction tx(s.db);
        s.db.exec("INSERT INTO t VALUES (2)");
        tx.commit();
    }
    EXPECT_EQ(s.count("t"), 1);
}

TEST(DatabaseTest, TransactionInsideATransactionIsUndoneWithTheOuterOne)
{
    ScratchDb s;
    s.db.exec("CREATE TABLE t (v INTEGER NOT NULL)");
    {
        Transaction outer(s.db);
        s.db.exec("INSERT INTO t VALUES (1)");
        {
            Transaction inner(s.db);
            s.db.exec("INSERT INTO t VALUES (2)");
            inner.commit();
        }
        {
            Transaction failed(s.db); // rolled back alone: the outer one goes on
            s.db.exec("INSERT INTO t VALUES (3)");
        }
        EXPECT_EQ(s.count("t"), 2);
    } // the outer one is not committed: the released inner rows go with it
    EXPECT_EQ(s.count("t"), 0);
    {
        Transaction outer(s.db);
        Transaction inner(s.db);
        s.db.exec("INSERT INTO t VALUES (4)");
        inner.commit();
        outer.commit();
    }
    EXPECT_EQ(s.count("t"), 1);
}

TEST(DatabaseTest, StatementRefusesASecondStatementAndSurplusValues)
{
    ScratchDb s;
    s.db.exec("CREATE TABLE t (v)");
    EXPECT_THROW(Statement(s.db, "SELECT 1; DROP TABLE t"), DbError);
    Statement st(s.db, "SELECT ?1");
    EXPECT_THROW(st.bindAll({Value(1), Value(2)}), DbError);
    EXPECT_EQ(s.count("t"), 0);
}

TEST(DatabaseTest, OpeningAMissingFileWithoutCreateFails)
{
    TempDir dir;
    EXPECT_THROW((void)Database::open(dir.filePath(QStringLiteral("none.db"))), DbError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.db"))));
}

// A connection two threads may use at once (the window's, whose commit runs on a pool thread)
// has SQLite's lock around every call; one handed between threads one at a time (the background
// reads') has none, and a read through it still works.
TEST(DatabaseTest, ASharedConnectionIsSerializedAndOneUsedOneAtATimeIsNot)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("threads.db"));
    Database shared = Database::open(path, true);
    shared.exec("CREATE TABLE t (v); INSERT INTO t VALUES (7)");
    EXPECT_NE(sqlite3_db_mutex(shared.handle()), nullptr);
    EXPECT_NE(sqlite3_db_mutex(Database::openReadOnly(path).handle()), nullptr);

    Database alone = Database::openReadOnly(path, Database::ThreadUse::oneAtATime);
    EXPECT_EQ(sqlite3_db_mutex(alone.handle()), nullptr);
    Statement read(alone, "SELECT v FROM t");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.column(0), Value(7));
}

// Each connection refuses writes with its own reason, and lifting one refusal leaves the other;
// a write prepared before a refusal is refused when it runs again.
TEST(DatabaseTest, EachConnectionRefusesWritesWithItsOwnReason)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("refusals.db"));
    Database first = Database::open(path, true);
    first.exec("CREATE TABLE t (v)");
    Database second = Database::open(path);
    Statement keptInsert(first, "INSERT INTO t VALUES (1)");

    first.refuseWrites(QStringLiteral("first is busy"));
    second.refuseWrites(QStringLiteral("second is busy"));
    const auto refusalOf = [](const std::function<void()> &write) {
        try {
            write();
        } catch (const DbError &e) {
            return e.text();
        }
        return QStringLiteral("(written)");
    };
    EXPECT_EQ(refusalOf([&] { keptInsert.run(); }), QStringLiteral("first is busy"));
    EXPECT_EQ(refusalOf([&] { second.exec("INSERT INTO t VALUES (2)"); }), QStringLiteral("second is busy"));

    second.refuseWrites(QString());
    EXPECT_EQ(refusalOf([&] { second.exec("INSERT INTO t VALUES (2)"); }), QStringLiteral("(written)"));
    EXPECT_EQ(refusalOf([&] { first.exec("INSERT INTO t VALUES (3)"); }), QStringLiteral("first is busy"));
    Statement read(first, "SELECT count(*) FROM t");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.column(0), Value(1));
}
