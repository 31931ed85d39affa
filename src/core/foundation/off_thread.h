#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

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

// Shared by the caller and the pool thread: the thread fills `answer` or `error`, then finishes
// the promise; the caller reads them only after that.
template <typename T>
struct OffThreadRun {
    std::function<T()> work;
    std::optional<T> answer;
    std::exception_ptr error;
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
    QThreadPool::globalInstance()->start([run] {
        try {
            run->answer.emplace(run->work());
        } catch (...) {
            run->error = std::current_exception();
        }
        run->work = nullptr; // what the work holds goes on the thread that used it
        run->finished.finish();
    });
    co_await finished;
    if (run->error)
        std::rethrow_exception(run->error);
    T answer = std::move(*run->answer);
    co_return answer;
}

} // namespace task
