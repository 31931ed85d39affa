#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

// One load that several callers await. The first caller starts it; a caller that comes while it
// runs awaits the same run (no second request, no polling) and gets the same value or the same
// exception. Once the run has ended, the next caller starts a new one.
//
// run() is not a coroutine: it picks or starts the run at once and answers a task that holds the
// run's shared outcome, never `this`. The holder may therefore go while callers still wait.
namespace task {

namespace detail {

template <typename T>
struct SharedOutcome {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool done = false;
    std::optional<Stored> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

template <typename T>
struct OutcomeAwaiter {
    std::shared_ptr<SharedOutcome<T>> outcome;

    bool await_ready() const noexcept { return outcome->done; }
    void await_suspend(std::coroutine_handle<> waiter) { outcome->waiters.push_back(waiter); }
    T await_resume() const
    {
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<T>)
            return *outcome->value; // a copy for each caller
    }
};

template <typename T>
QCoro::Task<void> runShared(std::shared_ptr<SharedOutcome<T>> outcome, std::function<QCoro::Task<T>()> start)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await start();
            outcome->value.emplace();
        } else {
            outcome->value.emplace(co_await start());
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    const std::vector<std::coroutine_handle<>> waiters = std::move(outcome->waiters);
    for (const std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

template <typename T>
QCoro::Task<T> awaitOutcome(std::shared_ptr<SharedOutcome<T>> outcome)
{
    OutcomeAwaiter<T> awaiter{std::move(outcome)};
    if constexpr (std::is_void_v<T>)
        co_await awaiter;
    else
        co_return co_await awaiter;
}

template <typename T>
std::shared_ptr<SharedOutcome<T>> startShared(std::function<QCoro::Task<T>()> start)
{
    auto outcome = std::make_shared<SharedOutcome<T>>();
    // A dropped QCoro task keeps its coroutine running to its end.
    (void)runShared<T>(outcome, std::move(start));
    return outcome;
}

} // namespace detail

template <typename T>
class SharedLoad {
public:
    using Start = std::function<QCoro::Task<T>()>;

    [[nodiscard]] QCoro::Task<T> run(Start start)
    {
        if (!isRunning())
            m_current = detail::startShared<T>(std::move(start));
        return detail::awaitOutcome<T>(m_current);
    }

    [[nodiscard]] bool isRunning() const { return m_current && !m_current->done; }

private:
    std::shared_ptr<detail::SharedOutcome<T>> m_current;
};

// SharedLoad per key: loads of different keys run side by side.
template <typename Key, typename T>
class SharedLoads {
public:
    using Start = std::function<QCoro::Task<T>()>;

    [[nodiscard]] QCoro::Task<T> run(const Key &key, Start start)
    {
        std::erase_if(m_running, [](const auto &entry) { return entry.second->done; });
        auto found = m_running.find(key);
        if (found == m_running.end())
            found = m_running.emplace(key, detail::startShared<T>(std::move(start))).first;
        return detail::awaitOutcome<T>(found->second);
    }

    [[nodiscard]] bool isRunning(const Key &key) const
    {
        const auto found = m_running.find(key);
        return found != m_running.end() && !found->second->done;
    }

private:
    std::map<Key, std::shared_ptr<detail::SharedOutcome<T>>> m_running;
};

} // namespace task
