#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The one way to run work that would freeze the window: on a thread of Qt's global pool while the
// caller's event loop turns on: `QByteArray pdf = co_await task::offThread(std::move(draw));`. The
// work owns copies of what it reads (capture by value) and reaches no widget or process-wide
// state, nor the database, except a statement handed over whole that it steps under the
// connection's own mutex (LongWrite's commit). Its answer, or the exception it threw, comes back
// to the awaiting coroutine on the caller's thread. The work runs to its end even when the
// awaiting coroutine is destroyed meanwhile; only its answer is dropped. Make the task in a local
// first and await that (see developer notes).
namespace task {

namespace detail {

// Shared by the caller and the pool thread. The caller fills `work` and hands it over; the thread
// takes it, fills `answer` or `error`, hands them back and then finishes the promise; the caller
// reads them only after that. The pool's queue and the promise order these steps too, but inside
// Qt, where a thread checker cannot see it: the two flags say it in the open.
template <typename T>
struct OffThreadRun {
    std::function<T()> work;
    std::optional<T> answer;
    std::exception_ptr error;
    std::atomic<bool> handedOver{false};
    std::atomic<bool> answered{false};
    QPromise<void> finished;
};

} // namespace detail

template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> offThread(Work work)
{
    using T = std::invoke_result_t<Work>;
    auto run = std::make_shared<detail::OffThreadRun<T>>();
    run->work = std::move(work);
    QFuture<void> finished = run->finished.future();
    run->finished.start();
    run->handedOver.store(true, std::memory_order_release);
    QThreadPool::globalInstance()->start([run] {
        (void)run->handedOver.load(std::memory_order_acquire);
        try {
            run->answer.emplace(run->work());
        } catch (...) {
            run->error = std::current_exception();
        }
        run->work = nullptr; // what the work holds goes on the thread that used it
        run->answered.store(true, std::memory_order_release);
        run->finished.finish();
    });
    co_await finished;
    (void)run->answered.load(std::memory_order_acquire);
    if (run->error)
        std::rethrow_exception(run->error);
    T answer = std::move(*run->answer);
    co_return answer;
}

} // namespace task
