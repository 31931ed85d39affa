#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// Values bound to the placeholders of one statement, in order (?1, ?2, ...).
using SqlParams = std::vector<Value>;

// Owns one open SQLite handle and what belongs to it. Every failure throws DbError.
//
// The process's connections and their thread rules (each is also described where it is kept):
// - the window's connection (DbConnection): the window's thread, and a long write's commit on a
//   pool thread; opened ThreadUse::shared.
// - the background reading connection (BackgroundReads): used by its worker thread only, closed by
//   the window's thread between two reads under the worker's lock; ThreadUse::oneAtATime.
// - the background index writer (BackgroundReads): opened, used and closed within one read on the
//   worker thread.
// - files opened for one task (a copy, the initial database, a snapshot): opened, used and closed
//   by the one thread that runs the task.
// A Database holds no state shared with another Database: the refusal text of refuseWrites()
// lives with its own connection.
class Database
{
public:
    // Opens an existing file read-write; `create` also makes a missing file.
    [[nodiscard]] static Database open(const QString &path, bool create = false);
    // How a connection is used across threads. Shared: possibly by two threads at once, so SQLite
    // locks around every call (serialized). One at a time: by one thread at a time, handed over
    // between uses, so no lock around every call (SQLite's multi-thread mode); stopping it from
    // another thread (sqlite3_interrupt) stays safe.
    enum class ThreadUse { shared, oneAtATime };
    // Opens an existing file for reading only: any write through the handle fails.
    [[nodiscard]] static Database openReadOnly(const QString &path, ThreadUse use = ThreadUse::shared);

    Database() = default;
    Database(Database &&) noexcept = default;
    Database &operator=(Database &&) noexcept = default;

    [[nodiscard]] bool isOpen() const { return m_handle != nullptr; }
    [[nodiscard]] sqlite3 *handle() const;
    void close();

    // Runs a script of statements in order; the first failing statement throws and the rest
    // does not run. Statements before it stay applied unless a transaction surrounds the call.
    void exec(std::string_view script);
    // One statement with bound values and no result rows.
    void exec(std::string_view sql, const SqlParams &params);

    [[nodiscard]] qint64 lastInsertRowId() const;
    [[nodiscard]] int changes() const;
    // Rows inserted, updated or deleted through this handle since it was opened.
    [[nodiscard]] qint64 totalChanges() const;
    // Copies the whole database, page by page through SQLite's backup, into a new file at `path`
    // (replacing one there): a consistent state even while statements of this handle are open.
    void backupTo(const QString &path) const;
    [[nodiscard]] int userVersion();
    void setUserVersion(int version);

    // While `refusal` is set, every statement that would change the database, its schema or its
    // transaction fails with DbError(refusal); reads go on. Statements prepared before are checked
    // again when they next run. An empty text lifts the refusal. (The long write of
    // core/db/long_write.h sets it between its slices.)
    void refuseWrites(const QString &refusal);
    // Prepares `sql` so that a refusal in force lets it through: the long write's own commit,
    // stepped while writes from elsewhere stay refused. The caller finalizes the statement.
    [[nodiscard]] sqlite3_stmt *prepareDespiteRefusal(std::string_view sql);

private:
    [[nodiscard]] static Database openWith(const QString &path, int flags, ThreadUse use = ThreadUse::shared);
    struct Closer {
        void operator()(sqlite3 *db) const;
    };
    // Why writes are refused now (refuseWrites), absent while they are not. It belongs to this
    // connection alone: set and replaced by the thread that owns the connection, read by SQLite's
    // authorizer under the connection's lock on whichever thread prepares a statement. Declared
    // before the handle, so it outlives it.
    std::unique_ptr<const QString> m_refusal;
    std::unique_ptr<sqlite3, Closer> m_handle;
};

// One prepared statement, finalized on every path.
class Statement
{
public:
    Statement(sqlite3 *db, std::string_view sql);
    Statement(const Database &db, std::string_view sql)
        : Statement(db.handle(), sql)
    {
    }

    // Booleans bind as 1 and 0; objects and arrays as their JSON text.
    Statement &bind(int index, const Value &value);
    Statement &bindAll(const SqlParams &params);
    // Typed binds for bulk loads that hold their values outside Value; the text is copied.
    Statement &bindText(int index, std::string_view text);
    // The text is read where it lies when the statement runs: the caller keeps it alive and
    // unchanged until the statement is reset (which drops the binding).
    Statement &bindKeptText(int index, std::string_view text);
    Statement &bindInt64(int index, qint64 value);
    Statement &bindDouble(int index, double value);
    Statement &bindNull(int index);

    // True when a row is ready, false when the statement is done.
    [[nodiscard]] bool step();
    // Runs a statement that yields no rows to its end.
    void run();
    // Binds the members of `row` in order from the first parameter and runs the statement to its
    // end, then resets it and drops the bindings. Texts are read where they lie instead of being
    // copied, which is why no binding may outlive the call.
    // `last`, when given, binds the parameter after the row's members (the key of an update).
    void runWithMembersOf(const Value &row, const Value *last = nullptr);
    // Makes the statement ready to be bound and run again.
    void reset();

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] QString columnName(int column) const;
    [[nodiscard]] Value column(int column) const;
    // The column's value as SQLite holds it, for a reader that turns it into something other than
    // a Value (an import's comparison keys); valid until the next step.
    [[nodiscard]] sqlite3_value *cell(int column) const;
    // The current row as an object keyed by column name, in column order.
    [[nodiscard]] Value row() const;
    [[nodiscard]] std::vector<Value> allRows();
    // Hands each row to `visit` in turn, as row() makes it. The map is one and the same for every
    // row, filled anew in place (its keys and texts keep their storage), so `visit` copies what
    // it keeps; a reader that turns each row into a record builds no map per row.
    void eachRow(const std::function<void(const Value &row)> &visit);

    [[nodiscard]] QString sql() const;
    // True when running the statement cannot change the database.
    [[nodiscard]] bool isReadOnly() const;

private:
    [[noreturn]] void fail(int code) const;
    [[nodiscard]] Value rowWithKeys(const std::optional<std::vector<std::string>> &keys) const;
    // Puts the value of a column into `cell`, writing a text into the text `cell` holds.
    void refillCell(Value &cell, int column) const;

    sqlite3 *m_db = nullptr;
    struct Finalizer {
        void operator()(sqlite3_stmt *stmt) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
};

// BEGIN on construction; ROLLBACK on destruction unless commit() ran. Inside a transaction that
// is already open it becomes a savepoint, so a save that wraps several writes in one transaction
// can call repository operations that open their own: the inner one releases into the outer one,
// and rolling back the outer one undoes both.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_done = false;
    bool m_nested = false;
};

// Quotes an identifier for SQL text. Only for names already checked against the schema.
[[nodiscard]] QString quoteIdentifier(const QString &name);
