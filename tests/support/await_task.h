#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// Runs the event loop until the task finishes and answers its result (rethrowing its exception).
// Unlike QCoro::waitFor it gives up after a timeout, so a hung request fails one test instead of
// stalling the whole run. Tests only: production code never spins a nested loop.
namespace awaiting {

// How long a test waits for what must happen before it calls it a failure. Only a hang should
// reach it: a busy two-core machine running a sanitizer build is many times slower than a quiet
// one, and a test must not pass or fail by the machine's speed.
inline constexpr std::chrono::seconds kPatience{120};

struct TaskTimeout : std::runtime_error {
    TaskTimeout() : std::runtime_error("task did not finish in time") {}
};

template <typename T>
struct Outcome {
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    // The loop spinning for the task right now, if any: it stops as soon as the task ends.
    QPointer<QEventLoop> loop;
};

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

} // namespace awaiting

// A task started at once and waited for later, each wait with a time limit of its own. A test
// that gives up waiting (a deliberately short limit) waits again until the task has ended: a task
// left running when the test ends stays suspended for ever, a leak that LeakSanitizer reports.
template <typename T>
class StartedTask {
public:
    explicit StartedTask(QCoro::Task<T> task) : m_outcome(std::make_shared<awaiting::Outcome<T>>())
    {
        // If every wait gives up, the runner outlives this object; it holds the outcome itself.
        (void)awaiting::drive(std::move(task), m_outcome);
    }

    // Runs the event loop until the task ends or the time is up; true once the task has ended.
    bool wait(std::chrono::milliseconds timeout)
    {
        if (m_outcome->done)
            return true;
        QEventLoop loop;
        m_outcome->loop = &loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeout);
        loop.exec();
        return m_outcome->done;
    }

    // The ended task's result, or its exception rethrown.
    T result()
    {
        if (!m_outcome->done)
            throw std::logic_error("the task has not ended");
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_outcome->value);
    }

private:
    std::shared_ptr<awaiting::Outcome<T>> m_outcome;
};

template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = awaiting::kPatience)
{
    StartedTask<T> started(std::move(task));
    if (!started.wait(timeout))
        throw awaiting::TaskTimeout();
    return started.result();
}
