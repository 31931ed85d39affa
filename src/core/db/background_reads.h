#pragma once

#include "core/db/database.h"
#include "core/db/read_cancel.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reads of the local database file that take long enough to freeze the window (a whole-table
// search of a large table, the first index on one of its columns) run here, on one thread of the
// process's own, through a connection of that thread's own; the caller's event loop keeps turning
// meanwhile. Reads run one at a time in the order they were asked for, so a read nobody waits for
// any more is cancelled by its owner (Read::cancel) rather than left to hold up the ones behind it.
//
// This is a serving thread of its own, not the pool of task::offThread: the reading connection is
// kept from one read to the next and only this thread uses it, the reads queue in the order they
// were asked for, and closeConnections() must know the one thread that may still be inside the
// file. Pool threads that came and went would each need a connection of their own, opened per read.
//
// The reading connection is opened read-only: DbConnection stays the one writer of the app. Only
// the indexes a read asks for are made, through a read-write connection opened for them and closed
// at once. Statement texts come finished from the caller, whose connection checked and quoted every
// name in them; values are always bound.
namespace BackgroundReads {

struct Read {
    QString path;                           // the database file
    std::vector<std::string> indexes;       // CREATE INDEX statements made before the read
    std::string sql;
    SqlParams params;
    // Read after `sql` when it gave fewer than `limit` rows, with the value at `limitParam` set to
    // the rows still missing; empty when there is no such second read.
    std::string tailSql;
    size_t limitParam = 0;
    qint64 limit = 0;
    // When set, each row of `sql` is handed to it on the worker's thread (one map refilled per
    // row) instead of being collected into the answer, whose rows stay empty; no second read.
    // A reader that makes records of its own from the rows: it may touch nothing of the window's.
    std::function<void(const Value &row)> eachRow;
    // The owner's hold on this read; absent: it runs to its end. A cancelled read still makes its
    // `indexes` (the caller counts them as made, and the next search needs them), then is dropped
    // before it starts or stopped at its next step.
    std::optional<ReadCancel> cancel;
};

struct [[gnu::abi_tag("cxx11")]] Answer {
    std::vector<Value> rows;
    // The failure of the read (an index that could not be made is logged, not reported here).
    std::optional<QString> error;
    // The read was stopped because the file was closed meanwhile (closeConnections()).
    bool stopped = false;
    // The owner cancelled the read (Read::cancel): no rows, whether it was dropped before it ran
    // or stopped in it.
    bool cancelled = false;
};

// Queues the read and answers once it ran. Never throws; a failure is in the answer.
QCoro::Task<Answer> run(Read read);

// The file may be closed, replaced or moved: the connections the worker holds are dropped before
// its next read, and a read running now is stopped (answered `stopped`).
void closeConnections();

// Ends the serving thread (reads still queued are answered `stopped`) and waits for it; a later
// read starts it again. The process calls it before its statics go, which the thread may touch.
void stop();

// Reads asked for and not answered yet (tests wait for none to be left).
[[nodiscard]] int pending();
// Reads answered `cancelled` since the process started (tests see a read of theirs go unread).
[[nodiscard]] quint64 cancelledReads();

// Runs on the worker's thread before each read (empty: nothing). Tests hold reads back with it, to
// act while one is under way.
void setGate(std::function<void()> gate);

// The rows of `read` on `db`: `first` (prepared from read.sql on `db`) with the read's values, then
// the second read when there is room for it. `first` is reset on every path, so a kept statement
// never holds its read open. Throws DbError. Both the worker and the caller's own connection read
// a search through here.
[[nodiscard]] std::vector<Value> readWith(Database &db, Statement &first, const Read &read);

} // namespace BackgroundReads
