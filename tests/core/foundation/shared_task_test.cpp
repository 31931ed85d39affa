#include "core/foundation/shared_task.h"

#include "support/await_task.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A load that answers after a short wait and counts how often it was started.
struct CountingLoad {
    int started = 0;
    bool fail = false;

    QCoro::Task<int> operator()()
    {
        const int number = ++started;
        const bool failing = fail;
        co_await QCoro::sleepFor(20ms);
        if (failing)
            throw std::runtime_error("the load failed");
        co_return number * 10;
    }
};

QCoro::Task<std::pair<int, int>> bothOf(QCoro::Task<int> first, QCoro::Task<int> second)
{
    const int a = co_await std::move(first);
    const int b = co_await std::move(second);
    co_return std::pair{a, b};
}

TEST(SharedLoad, TwoCallersShareOneRequestAndItsValue)
{
    CountingLoad load;
    task::SharedLoad<int> shared;
    QCoro::Task<int> first = shared.run([&load] { return load(); });
    EXPECT_TRUE(shared.isRunning());
    QCoro::Task<int> second = shared.run([&load] { return load(); });
    const auto [a, b] = awaitTask(bothOf(std::move(first), std::move(second)));
    EXPECT_EQ(load.started, 1);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 10);
    EXPECT_FALSE(shared.isRunning());

    // Once the run has ended, the next caller loads afresh.
    EXPECT_EQ(awaitTask(shared.run([&load] { return load(); })), 20);
    EXPECT_EQ(load.started, 2);
}

TEST(SharedLoad, EveryWaitingCallerGetsTheFailure)
{
    CountingLoad load;
    load.fail = true;
    task::SharedLoad<int> shared;
    QCoro::Task<int> first = shared.run([&load] { return load(); });
    QCoro::Task<int> second = shared.run([&load] { return load(); });
    EXPECT_THROW(awaitTask(std::move(first)), std::runtime_error);
    EXPECT_THROW(awaitTask(std::move(second)), std::runtime_error);
    EXPECT_EQ(load.started, 1);
}

TEST(SharedLoad, CallersMayOutliveTheHolder)
{
    CountingLoad load;
    QCoro::Task<int> waiting = [&load] {
        task::SharedLoad<int> shortLived;
        return shortLived.run([&load] { return load(); });
    }();
    EXPECT_EQ(awaitTask(std::move(waiting)), 10);
}

TEST(SharedLoad, VoidLoadsAreSharedToo)
{
    int started = 0;
    task::SharedLoad<void> shared;
    const auto start = [&started]() -> QCoro::Task<void> {
        ++started;
        co_await QCoro::sleepFor(10ms);
    };
    QCoro::Task<void> first = shared.run(start);
    QCoro::Task<void> second = shared.run(start);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(started, 1);
}

TEST(SharedLoads, OneRunPerKeyAndKeysRunSideBySide)
{
    CountingLoad a;
    CountingLoad b;
    task::SharedLoads<QString, int> loads;
    QCoro::Task<int> a1 = loads.run(QStringLiteral("a"), [&a] { return a(); });
    QCoro::Task<int> b1 = loads.run(QStringLiteral("b"), [&b] { return b(); });
    QCoro::Task<int> a2 = loads.run(QStringLiteral("a"), [&a] { return a(); });
    EXPECT_TRUE(loads.isRunning(QStringLiteral("a")));
    EXPECT_EQ(awaitTask(std::move(a1)), 10);
    EXPECT_EQ(awaitTask(std::move(a2)), 10);
    EXPECT_EQ(awaitTask(std::move(b1)), 10);
    EXPECT_EQ(a.started, 1);
    EXPECT_EQ(b.started, 1);
    EXPECT_FALSE(loads.isRunning(QStringLiteral("a")));
}

} // namespace
