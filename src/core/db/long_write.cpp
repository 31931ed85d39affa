#include "core/db/long_write.h"

#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/foundation/off_thread.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/timer_wait.h"

#include <QFuture>
#include <QPromise>

#include <sqlite3.h>

#include <optional>

namespace {

// The long write holding the connection; one at a time.
LongWrite *s_holder = nullptr;
// How long a slice may run: a slot, so that tests make every pause a turn of the event loop.
// 15 ms: a turn that runs a slice often paints too (a page's fade, a spinner), in the same pass
// of the loop, and on a busy machine the paint alone took 30-50 ms; 30 ms slices with such a
// paint held the window 75-100 ms while 10,000 saved lines were written.
ServiceSlot<std::optional<std::chrono::milliseconds>> g_sliceLength("length of a long write's slice",
                                                                    std::chrono::milliseconds(15));
// The commit running on a pool thread, if any: closing the connection waits for it.
QFuture<void> s_commitRunning;

struct Committed {
    int code = SQLITE_OK;
    QString error;
};

// Steps the prepared COMMIT and finalizes it, all under the connection's mutex, so that the
// error read is this statement's and no statement of the window's thread runs in between.
Committed stepCommit(sqlite3 *db, sqlite3_stmt *commit)
{
    sqlite3_mutex *mutex = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(mutex);
    Committed outcome;
    outcome.code = sqlite3_step(commit);
    if (outcome.code != SQLITE_DONE)
        outcome.error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(commit);
    sqlite3_mutex_leave(mutex);
    return outcome;
}

} // namespace

LongWrite::LongWrite(QString what)
    : m_what(std::move(what))
{
    if (s_holder)
        throw DbError(busyText(s_holder->m_what));
    Database &db = DbConnection::instance().database();
    m_nested = sqlite3_get_autocommit(db.handle()) == 0;
    db.exec(m_nested ? "SAVEPOINT pontum_long_write" : "BEGIN");
    m_db = &db;
    s_holder = this;
    m_sliceStart = std::chrono::steady_clock::now();
}

LongWrite::~LongWrite()
{
    if (s_holder == this)
        s_holder = nullptr;
    if (m_lost)
        return; // the transaction ended with the handle it was on
    try {
        refuse(false);
        if (!m_done)
            m_db->exec(m_nested ? "ROLLBACK TO pontum_long_write; RELEASE pontum_long_write" : "ROLLBACK");
    } catch (...) {
        // A failed statement may already have ended the transaction; nothing more to undo.
    }
}

Database &LongWrite::database() const
{
    checkConnection();
    return *m_db;
}

QString LongWrite::busyText(const QString &what)
{
    return QStringLiteral("The database is busy with %1; try again when it ends.").arg(what);
}

bool LongWrite::isHeld()
{
    return s_holder != nullptr;
}

std::optional<QString> LongWrite::heldFor()
{
    return s_holder ? std::optional<QString>(s_holder->m_what) : std::nullopt;
}

void LongWrite::refuseWhileHeld()
{
    if (s_holder)
        throw DbError(busyText(s_holder->m_what));
}

void LongWrite::connectionClosing()
{
    s_commitRunning.waitForFinished();
    if (s_holder)
        s_holder->m_lost = true;
}

void LongWrite::setSliceLength(std::chrono::milliseconds length)
{
    g_sliceLength.set(length);
}

std::chrono::milliseconds LongWrite::sliceLength()
{
    return *g_sliceLength.require();
}

bool LongWrite::sliceIsOver() const
{
    return !m_nested && (m_beforeFirstTurn || std::chrono::steady_clock::now() - m_sliceStart >= sliceLength());
}

QCoro::Task<void> LongWrite::pause()
{
    checkConnection();
    if (m_nested)
        co_return;
    refuse(true);
    co_await task::waitFor(std::chrono::milliseconds(0));
    checkConnection();
    refuse(false);
    m_beforeFirstTurn = false;
    m_sliceStart = std::chrono::steady_clock::now();
}

QCoro::Task<void> LongWrite::pauseWhenDue()
{
    if (sliceIsOver()) {
        auto turn = pause();
        co_await std::move(turn);
    }
}

void LongWrite::commit()
{
    checkConnection();
    m_db->exec(m_nested ? "RELEASE pontum_long_write" : "COMMIT");
    m_done = true;
    if (s_holder == this)
        s_holder = nullptr;
}

QCoro::Task<void> LongWrite::commitOffThread()
{
    checkConnection();
    if (m_nested) {
        commit();
        co_return;
    }
    // The refusal stays: a write that waited for the connection is refused after the commit
    // instead of running in a transaction left open by a failed one.
    refuse(true);
    sqlite3 *db = m_db->handle();
    sqlite3_stmt *statement = m_db->prepareDespiteRefusal("COMMIT");
    // The pool thread owns the statement from here: it finalizes it even when this coroutine is
    // destroyed while waiting. Until it has, closing the connection waits for it.
    auto running = std::make_shared<QPromise<void>>();
    running->start();
    s_commitRunning = running->future();
    auto committing = task::offThread([db, statement, running] {
        const Committed outcome = stepCommit(db, statement);
        running->finish();
        return outcome;
    });
    const Committed outcome = co_await std::move(committing);
    s_commitRunning = {};
    if (outcome.code != SQLITE_DONE) {
        checkConnection();
        throw DbError(QStringLiteral("%1 could not be saved: %2").arg(m_what, outcome.error), outcome.code);
    }
    m_done = true;
    if (s_holder == this)
        s_holder = nullptr;
    if (!m_lost)
        refuse(false);
}

void LongWrite::checkConnection() const
{
    if (m_lost)
        throw DbError(QStringLiteral("The database was closed while %1 ran; nothing of it was kept.").arg(m_what));
}

void LongWrite::refuse(bool on)
{
    m_db->refuseWrites(on ? busyText(m_what) : QString());
}
