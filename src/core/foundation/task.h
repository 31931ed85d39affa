#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

// Starting a task that nobody awaits. Its exception must not vanish or escape into the event
// loop: it goes to the process-wide unhandled-error reporter.
namespace task {

using UnhandledReporter = std::function<void(const std::exception &)>;

// Installs the reporter that detached tasks use (the error capture of the shell installs one at
// start-up); answers the previous one. Without a reporter the exception is logged.
UnhandledReporter setUnhandledReporter(UnhandledReporter reporter);
void reportUnhandled(const std::exception &error);

void reportUnknownUnhandled();

namespace detail {
// Takes the task by value so it lives in this coroutine's frame, not in a caller's temporary.
template <typename T>
QCoro::Task<void> runDetached(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        reportUnhandled(e);
    } catch (...) {
        reportUnknownUnhandled();
    }
}
} // namespace detail

// A dropped QCoro task keeps its coroutine alive until it finishes, so the runner's handle may go.
template <typename T>
void detach(QCoro::Task<T> &&task)
{
    (void)detail::runDetached(std::move(task));
}

} // namespace task
