#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class Database;

// A write too long for one turn of the event loop (a configuration import, a generation run): it
// runs in slices inside one transaction of the connection and gives the event loop a turn between
// them, so the window keeps answering. All or nothing as before: destroyed without commit(), it
// rolls back.
//
// While it lives it holds the connection: between its slices every write from elsewhere (a
// timer, another screen, another long write) is refused with DbError "The database is busy with
// <what>; try again when it ends." instead of slipping into the held transaction and being rolled
// back with it. Reads go on, and see the rows written so far. When the connection is closed
// between two slices (the app quits, a factory reset), SQLite rolls the transaction back with it;
// the next pause() or commit() then throws DbError and nothing more is written.
//
// Inside a transaction that is already open (a caller's own) it writes in a savepoint of it and
// never pauses: that caller expects no other work in between. UI thread only.
class LongWrite
{
public:
    // Opens the transaction on DbConnection's connection, opening the connection first when needed.
    // `what` names the work in the refusal ("the configuration import"). Throws DbError when
    // another long write holds the connection or the transaction cannot begin.
    explicit LongWrite(QString what);
    ~LongWrite();
    LongWrite(const LongWrite &) = delete;
    LongWrite &operator=(const LongWrite &) = delete;

    // How long a slice may run before sliceIsOver() says so: 15 ms unless set. Tests set 0, so
    // that every pauseWhenDue() gives the event loop a turn, whatever the machine's speed.
    static void setSliceLength(std::chrono::milliseconds length);
    [[nodiscard]] static std::chrono::milliseconds sliceLength();

    [[nodiscard]] Database &database() const;
    [[nodiscard]] const QString &what() const { return m_what; }

    // True once the current slice has run sliceLength() (never inside a caller's transaction). The
    // first slice is over as soon as it begins: the work was started by an event the window is
    // still handling (a click), and the window shows that it began before the work takes a slice.
    [[nodiscard]] bool sliceIsOver() const;
    // Gives the event loop one turn and starts a new slice; writes from elsewhere are refused
    // meanwhile. Throws DbError when the connection was closed in between. Inside a caller's
    // transaction it returns at once.
    [[nodiscard]] QCoro::Task<void> pause();
    // pause() when the slice is over; otherwise returns at once.
    [[nodiscard]] QCoro::Task<void> pauseWhenDue();
    // Commits; throws DbError when the connection was closed meanwhile (nothing was kept).
    void commit();
    // Commits on a pool thread while the event loop turns: a commit of many rows writes the pages
    // out and waits for the disk, which on a busy machine takes longer than a turn of the loop
    // may (an import's commit blocked the window 117-250 ms there). Writes from elsewhere stay
    // refused until it ends; a statement of the window's thread meanwhile waits for the connection
    // (the window's connection is opened serialized, SQLITE_OPEN_FULLMUTEX, see Database). Closing
    // the connection waits for the commit, whose outcome stands. Throws DbError as commit() does.
    [[nodiscard]] QCoro::Task<void> commitOffThread();

    // The refusal text for `what`.
    [[nodiscard]] static QString busyText(const QString &what);
    // Whether a long write holds the connection now.
    [[nodiscard]] static bool isHeld();
    // What the long write holding the connection does ("the save of 10000 lines"); absent when none.
    [[nodiscard]] static std::optional<QString> heldFor();
    // Throws DbError(busyText) while a long write holds the connection. For work on the database
    // file as a whole (a copy of it, a factory reset), which between two slices would copy the
    // unfinished transaction or end it: such work waits for no slice, it is refused.
    static void refuseWhileHeld();

    // Called by DbConnection right before it closes its handle: the transaction ends with it. A
    // commit running on its pool thread is waited for first.
    static void connectionClosing();

private:
    void checkConnection() const;
    void refuse(bool on);

    QString m_what;
    Database *m_db = nullptr;
    bool m_nested = false;
    bool m_done = false;
    bool m_lost = false;
    bool m_beforeFirstTurn = true;
    std::chrono::steady_clock::time_point m_sliceStart;
};
