#include "core/db/long_write.h"

#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/foundation/timer_wait.h"

#include <sqlite3.h>

namespace {

// The long write holding the connection; one at a time.
LongWrite *s_holder = nullptr;
std::chrono::milliseconds s_sliceLength{30};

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

void LongWrite::connectionClosing()
{
    if (s_holder)
        s_holder->m_lost = true;
}

void LongWrite::setSliceLength(std::chrono::milliseconds length)
{
    s_sliceLength = length;
}

std::chrono::milliseconds LongWrite::sliceLength()
{
    return s_sliceLength;
}

bool LongWrite::sliceIsOver() const
{
    return !m_nested && std::chrono::steady_clock::now() - m_sliceStart >= s_sliceLength;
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

void LongWrite::checkConnection() const
{
    if (m_lost)
        throw DbError(QStringLiteral("The database was closed while %1 ran; nothing of it was kept.").arg(m_what));
}

void LongWrite::refuse(bool on)
{
    m_db->refuseWrites(on ? busyText(m_what) : QString());
}
