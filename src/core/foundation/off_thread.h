#pragma once

#include "core/foundation/work_pool.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The one way to run work that would freeze the window: on a thread of the WorkPool while the
// caller's event loop turns on: `QByteArray pdf = co_await task::offThread(std::move(draw));`. The
// work owns copies of what it reads (capture by value) and reaches no widget or process-wide
// state, nor the database, except a statement handed over whole that it steps under the
// connection's own mutex (LongWrite's commit). Its answer, or the exception it threw, comes back
// to the awaiting coroutine on the caller's thread. The work runs to its end even when the
// awaiting coroutine is destroyed meanwhile; only its answer is dropped. Make the task in a local
// first and await that (see developer notes).
namespace task {

namespace detail {

// What a HandBack's caller awaits: woken on the window's thread once the worker is done.
class HandBackWaker : public QObject {
    Q_OBJECT
public:
    void wake();
    [[nodiscard]] bool isWoken() const { return m_woken; }
Q_SIGNALS:
    void woken();

private:
    bool m_woken = false;
};

} // namespace detail

// The way back to the window's thread for work done on another one (the pool's runs, the
// background reads). Qt's own ways back (a finished QFuture, a queued signal) post an event that
// Qt makes on the worker and frees on the window's thread, ordered by a futex-based lock a thread
// checker cannot follow. This one is ordered by a std::mutex and wakes the window's thread through
// a pipe: so everything the worker did before its post() happened, for the checker too, before
// the caller goes on after done().
//
// Made on the window's thread before the work is handed over; the worker calls post(number()) as
// its very last step, after it let go of everything it shares with the caller. A caller that goes
// away first (the HandBack destroyed) is forgotten, and the post finds nobody.
class HandBack {
public:
    HandBack();
    ~HandBack();
    HandBack(const HandBack &) = delete;
    HandBack &operator=(const HandBack &) = delete;

    [[nodiscard]] quint64 number() const { return m_number; }
    // From any thread.
    static void post(quint64 number);
    // Ends once the worker posted. The HandBack must outlive the task.
    [[nodiscard]] QCoro::Task<void> done() const;

private:
    std::unique_ptr<detail::HandBackWaker> m_waker;
    quint64 m_number = 0;
};

namespace detail {

// Shared by the caller and the pool thread, handed over through the pool and back through the
// HandBack: the caller reads `answer` and `error` only after done().
template <typename T>
struct OffThreadRun {
    std::function<T()> work;
    std::optional<T> answer;
    std::exception_ptr error;
};

} // namespace detail

template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> offThread(Work work)
{
    using T = std::invoke_result_t<Work>;
    auto run = std::make_shared<detail::OffThreadRun<T>>();
    run->work = std::move(work);
    const HandBack handBack;
    WorkPool::instance().start([run, number = handBack.number()]() mutable {
        std::shared_ptr<detail::OffThreadRun<T>> held = std::move(run);
        try {
            held->answer.emplace(held->work());
        } catch (...) {
            held->error = std::current_exception();
        }
        held->work = nullptr; // what the work holds goes on the thread that used it
        held.reset();
        HandBack::post(number);
    });
    auto finishing = handBack.done();
    co_await std::move(finishing);
    if (run->error)
        std::rethrow_exception(run->error);
    T answer = std::move(*run->answer);
    co_return answer;
}

} // namespace task
