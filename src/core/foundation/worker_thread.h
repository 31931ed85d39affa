#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <exception>
#include <thread>
#include <type_traits>
#include <utility>

namespace task {

// Runs `work` on a thread of its own and answers its result once it ends, or throws what it threw;
// the event loop turns meanwhile. Only for pure data: `work` owns everything it touches (capture
// by value) and reaches no database, widget or process-wide state. A work still running when the
// program ends is cut off with it, so `work` leaves nothing half done that outlives the process
// (a file is written under a temporary name and renamed, or not at all).
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> onWorkerThread(Work work)
{
    using Result = std::invoke_result_t<Work>;
    QPromise<Result> promise;
    QFuture<Result> future = promise.future();
    promise.start();
    std::thread([promise = std::move(promise), work = std::move(work)]() mutable {
        try {
            promise.addResult(work());
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
    }).detach();
    // The watcher reports the end through the event loop, also when it came before setFuture.
    QFutureWatcher<Result> watcher;
    watcher.setFuture(future);
    if (!future.isFinished()) {
        auto finished = qCoro(&watcher, &QFutureWatcherBase::finished);
        co_await std::move(finished);
    }
    Result result = future.result(); // throws what the work threw
    co_return result;
}

} // namespace task
