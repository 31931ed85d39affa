#include "core/foundation/timer_wait.h"

#include "support/await_task.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

QCoro::Task<qint64> timedWait(std::chrono::milliseconds delay)
{
    QElapsedTimer clock;
    clock.start();
    co_await task::waitFor(delay);
    co_return clock.elapsed();
}

// Appends its number to the shared order once its wait is over.
QCoro::Task<void> waitThenRecord(std::chrono::milliseconds delay, int number, std::shared_ptr<std::vector<int>> order)
{
    co_await task::waitFor(delay);
    order->push_back(number);
}

} // namespace

TEST(TimerWait, ResumesNoSoonerThanItsDelay)
{
    EXPECT_GE(awaitTask(timedWait(40ms)), 40);
}

TEST(TimerWait, AZeroWaitStillLetsTheEventLoopRunFirst)
{
    auto order = std::make_shared<std::vector<int>>();
    auto waiting = waitThenRecord(0ms, 1, order);
    EXPECT_TRUE(order->empty()) << "a zero wait must not resume inside the call that started it";
    awaitTask(std::move(waiting));
    EXPECT_EQ(*order, std::vector<int>{1});
}

// A zero wait is a turn of the loop in which the timers already due fire too: a long write pauses
// with it between two slices, and the window's own timers (a blinking caret, a repaint) must get
// their turn there.
TEST(TimerWait, AZeroWaitLetsATimerAlreadyDueFireFirst)
{
    bool fired = false;
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&fired] { fired = true; });
    due.start(0);
    auto waiting = [&fired]() -> QCoro::Task<bool> {
        co_await task::waitFor(0ms);
        co_return fired;
    };
    auto run = waiting();
    EXPECT_TRUE(awaitTask(std::move(run)));
}

TEST(TimerWait, WaitsRunSideBySideAndEndInTheOrderOfTheirDelays)
{
    auto order = std::make_shared<std::vector<int>>();
    auto slow = waitThenRecord(60ms, 2, order);
    auto quick = waitThenRecord(10ms, 1, order);
    awaitTask(std::move(slow));
    awaitTask(std::move(quick));
    EXPECT_EQ(*order, (std::vector<int>{1, 2}));
}
