#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

// Waiting a while inside a coroutine: `co_await task::waitFor(std::chrono::milliseconds(20));`
//
// Our own awaiter instead of awaiting `QTimer::timeout` through `qCoro(&timer, &QTimer::timeout)`:
// `timeout` is a private signal, and QCoro 0.8 hands its hidden `QPrivateSignal` argument to its
// slot through a null pointer (undefined behaviour, reported by UBSan). Nor does the wait resume
// from inside a `QTimer` that its own frame owns: the resumed coroutine may end and destroy that
// timer while the timer is still delivering its event. Here a single-shot timer that deletes
// itself once it fired calls back into a context object of the waiting frame; a frame that goes
// takes the context with it, and the call is dropped. A timer even for no delay:
// `QTimer::singleShot(0)` is a queued call, run with the posted events before any timer of the
// window is due, so a long write's pause between two slices let no timer fire in between.
namespace task {

class TimerWait {
public:
    explicit TimerWait(std::chrono::milliseconds delay) : m_delay(delay) {}
    TimerWait(const TimerWait &) = delete;
    TimerWait &operator=(const TimerWait &) = delete;

    // The awaiter refers to this object: g++ 12 copies an awaited lvalue.
    struct Awaiter {
        TimerWait *wait;
        // Even a zero delay goes round the event loop once, as a timer of zero does.
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) const
        {
            auto *timer = new QTimer;
            timer->setSingleShot(true);
            // As QTimer::singleShot chooses: a coarse timer may fire a few percent early.
            timer->setTimerType(wait->m_delay >= std::chrono::seconds(2) ? Qt::CoarseTimer : Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
            QObject::connect(timer, &QTimer::timeout, &wait->m_context, [waiting] { waiting.resume(); });
            timer->start(wait->m_delay);
        }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Awaiter operator co_await() { return Awaiter{this}; }

private:
    std::chrono::milliseconds m_delay;
    QObject m_context;
};

// A task of its own, so that the awaiter lives in that task's frame and never as a temporary of
// the caller's `co_await` expression (g++ 12 may destroy such a temporary twice).
inline QCoro::Task<void> waitFor(std::chrono::milliseconds delay)
{
    TimerWait wait(delay);
    co_await wait;
}

} // namespace task
