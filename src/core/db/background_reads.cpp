#include "core/db/background_reads.h"

#include "core/db/db_error.h"
#include "core/db/db_logging.h"
#include "core/foundation/off_thread.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// SQLite virtual-machine steps between two looks at a read's cancel flag: a few microseconds of
// reading, so a cancelled read stops at once for a user and the check costs nothing measurable.
constexpr int kStepsPerCancelCheck = 1000;

int stopWhenCancelled(void *flag)
{
    return static_cast<const std::atomic<bool> *>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

// While it lives, statements of `db` stop (SQLITE_INTERRUPT) once the read's own flag is set. The
// check is installed for one read and removed after it, so a cancel never reaches another read of
// the same connection, before or after.
class CancelCheck
{
public:
    CancelCheck(sqlite3 *db, const std::optional<ReadCancel> &cancel) : m_db(cancel ? db : nullptr)
    {
        if (m_db)
            sqlite3_progress_handler(m_db, kStepsPerCancelCheck, &stopWhenCancelled, const_cast<std::atomic<bool> *>(cancel->flag()));
    }
    ~CancelCheck()
    {
        if (m_db)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    CancelCheck(const CancelCheck &) = delete;
    CancelCheck &operator=(const CancelCheck &) = delete;

private:
    sqlite3 *m_db;
};

bool isCancelled(const BackgroundReads::Read &read)
{
    return read.cancel && read.cancel->isCancelled();
}

// One read, shared by the caller that awaits it and the worker that answers it, handed back as
// task::HandBack says: the worker fills `answer`, drops the job and then posts `handBack`; the
// caller reads the answer only after that.
struct ReadJob {
    BackgroundReads::Read read;
    quint64 closings = 0; // closeConnections() calls made before the read was asked for
    BackgroundReads::Answer answer;
    quint64 handBack = 0;
};

class ReadWorker
{
public:
    static ReadWorker &instance()
    {
        static ReadWorker worker;
        return worker;
    }

    ReadWorker(const ReadWorker &) = delete;
    ReadWorker &operator=(const ReadWorker &) = delete;

    ~ReadWorker() { stop(); }

    // Stops the serving thread and waits for it: a read running now is stopped at its next step,
    // the ones queued are answered `stopped`. A read asked for later starts the thread again.
    // Only the window's thread starts and stops it, so `m_thread` itself is that thread's alone.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            if (m_running)
                sqlite3_interrupt(m_running);
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        const std::lock_guard lock(m_mutex);
        m_stopping = false;
    }

    void queue(const std::shared_ptr<ReadJob> &job)
    {
        ++m_pending;
        {
            const std::lock_guard lock(m_mutex);
            job->closings = m_closings;
            m_jobs.push_back(job);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { serve(); });
        }
        m_wake.notify_one();
    }

    // Answers once the worker holds the file no more: a statement stepping now is stopped at its
    // next step and waited for, and the kept reading connection is closed here (the worker is
    // between uses of it then). Only then may the caller replace or move the file: some systems
    // refuse to rename a file that is open.
    void closeConnections()
    {
        std::unique_lock lock(m_mutex);
        ++m_closings;
        if (m_running)
            sqlite3_interrupt(m_running);
        m_idle.wait(lock, [this] { return !m_inUse; });
        m_reading.close();
    }

    [[nodiscard]] int pending() const { return m_pending.load(); }
    [[nodiscard]] quint64 cancelledReads() const { return m_cancelledReads.load(); }

    void setGate(std::function<void()> gate)
    {
        const std::lock_guard lock(m_mutex);
        m_gate = std::move(gate);
    }

private:
    ReadWorker() = default;

    void serve()
    {
        for (;;) {
            std::shared_ptr<ReadJob> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                if (m_stopping)
                    job->answer.stopped = true;
            }
            if (!job->answer.stopped)
                answer(*job);
            const quint64 handBack = job->handBack;
            job.reset();
            --m_pending;
            task::HandBack::post(handBack);
        }
        const std::lock_guard lock(m_mutex);
        m_reading.close();
    }

    // The worker's use of the file: begun only while the job's file is still the one the app keeps
    // open (false otherwise), ended before closeConnections() may close it.
    bool beginUse(const ReadJob &job)
    {
        const std::lock_guard lock(m_mutex);
        if (job.closings != m_closings || m_stopping)
            return false;
        m_inUse = true;
        return true;
    }
    // Ends the use; false when the file was closed meanwhile.
    bool endUse(const ReadJob &job)
    {
        const std::lock_guard lock(m_mutex);
        m_inUse = false;
        m_running = nullptr;
        m_idle.notify_all();
        return job.closings == m_closings && !m_stopping;
    }
    // Makes `db` the connection that closeConnections() interrupts (null: none); false, and none,
    // when the file was closed since the job was asked for.
    bool runOn(const ReadJob &job, sqlite3 *db)
    {
        const std::lock_guard lock(m_mutex);
        const bool current = job.closings == m_closings && !m_stopping;
        m_running = current ? db : nullptr;
        return current;
    }

    void answer(ReadJob &job)
    {
        std::function<void()> gate;
        {
            const std::lock_guard lock(m_mutex);
            gate = m_gate;
        }
        if (gate)
            gate();
        if (!beginUse(job)) {
            job.answer.stopped = true;
            return;
        }
        // Made even for a cancelled read: its caller counts these columns as indexed from now on.
        makeIndexes(job);
        std::vector<Value> rows;
        std::optional<QString> error;
        bool interrupted = false;
        if (!isCancelled(job.read)) {
            try {
                rows = read(job);
            } catch (const std::exception &e) {
                const auto *dbError = dynamic_cast<const DbError *>(&e);
                interrupted = dbError && (dbError->code() & 0xff) == SQLITE_INTERRUPT;
                error = QString::fromUtf8(e.what());
            }
        }
        if (!endUse(job))
            job.answer.stopped = true;
        else if (isCancelled(job.read))
            job.answer.cancelled = true;
        if (job.answer.cancelled)
            ++m_cancelledReads;
        else if (interrupted)
            job.answer.stopped = true;
        else if (error)
            job.answer.error = std::move(error);
        else
            job.answer.rows = std::move(rows);
    }

    // Between beginUse() and endUse() only.
    std::vector<Value> read(const ReadJob &job)
    {
        const BackgroundReads::Read &read = job.read;
        if (!m_reading.isOpen() || m_readingPath != read.path) {
            m_reading.close();
            // Used by this worker only; the window's thread closes it between reads, under the lock.
            m_reading = Database::openReadOnly(read.path, Database::ThreadUse::oneAtATime);
            m_readingPath = read.path;
        }
        Statement first(m_reading, read.sql);
        if (!runOn(job, m_reading.handle()))
            return {};
        const CancelCheck cancelCheck(m_reading.handle(), read.cancel);
        std::vector<Value> rows = BackgroundReads::readWith(m_reading, first, read);
        (void)runOn(job, nullptr);
        return rows;
    }

    // The indexes are made through a connection of their own, opened read-write for them only.
    // Its page cache does not spill while an index is built: a spill would lock the file against
    // the window's own reads for the rest of the build, while unspilled pages lock it only for the
    // commit. An index that cannot be made is logged, and the read runs without it.
    // Between beginUse() and endUse() only.
    void makeIndexes(const ReadJob &job)
    {
        if (job.read.indexes.empty())
            return;
        try {
            Database writer = Database::open(job.read.path);
            writer.exec("PRAGMA cache_spill = OFF");
            for (const std::string &statement : job.read.indexes) {
                if (!runOn(job, writer.handle()))
                    break;
                try {
                    writer.exec(statement);
                } catch (const std::exception &e) {
                    qCWarning(lcDb).noquote() << "no index made:" << e.what();
                }
                (void)runOn(job, nullptr);
            }
        } catch (const std::exception &e) {
            qCWarning(lcDb).noquote() << "no index made:" << e.what();
        }
        (void)runOn(job, nullptr);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle; // m_inUse fell
    bool m_inUse = false;           // the worker uses the file now (its connections may be open)
    std::deque<std::shared_ptr<ReadJob>> m_jobs;
    quint64 m_closings = 0;
    bool m_stopping = false;
    sqlite3 *m_running = nullptr; // the connection stepping a statement of the worker now
    std::atomic<int> m_pending{0};
    std::atomic<quint64> m_cancelledReads{0};
    std::function<void()> m_gate;
    std::thread m_thread;

    // The reading connection, kept between reads of the same file; used by the worker thread
    // between beginUse() and endUse(), closed by closeConnections() outside them.
    Database m_reading;
    QString m_readingPath;
};

} // namespace

namespace BackgroundReads {

QCoro::Task<Answer> run(Read read)
{
    auto job = std::make_shared<ReadJob>();
    job->read = std::move(read);
    const task::HandBack handBack;
    job->handBack = handBack.number();
    ReadWorker::instance().queue(job);
    auto answering = handBack.done();
    co_await std::move(answering);
    Answer answer = std::move(job->answer);
    co_return answer;
}

void closeConnections()
{
    ReadWorker::instance().closeConnections();
}

void stop()
{
    ReadWorker::instance().stop();
}

int pending()
{
    return ReadWorker::instance().pending();
}

quint64 cancelledReads()
{
    return ReadWorker::instance().cancelledReads();
}

void setGate(std::function<void()> gate)
{
    ReadWorker::instance().setGate(std::move(gate));
}

std::vector<Value> readWith(Database &db, Statement &first, const Read &read)
{
    std::vector<Value> rows;
    try {
        first.bindAll(read.params);
        if (read.eachRow) {
            first.eachRow(read.eachRow);
            first.reset();
            return rows;
        }
        rows = first.allRows();
    } catch (...) {
        first.reset(); // a kept statement left mid-way would hold its read open
        throw;
    }
    first.reset();
    if (!read.tailSql.empty() && qint64(rows.size()) < read.limit) {
        Statement tail(db, read.tailSql);
        SqlParams tailParams = read.params;
        tailParams[read.limitParam] = Value(read.limit - qint64(rows.size()));
        tail.bindAll(tailParams);
        for (Value &row : tail.allRows())
            rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace BackgroundReads
