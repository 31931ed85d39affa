#include "core/foundation/off_thread.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

struct ParseFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The work runs on another thread while the waiting side's event loop turns, and its answer
// comes back whole.
TEST(OffThread, TheWorkRunsElsewhereAndItsResultComesBack)
{
    QThread *const caller = QThread::currentThread();
    std::string text(100000, 'x');
    auto task = task::offThread([text, caller] {
        return std::pair<bool, size_t>(QThread::currentThread() != caller, text.size());
    });
    const auto [elsewhere, size] = awaitTask(std::move(task));
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(size, 100000U);
}

// What the work throws reaches the waiting side as the same exception, with its text.
TEST(OffThread, WhatTheWorkThrowsIsThrownToTheWaitingSide)
{
    auto task = task::offThread([]() -> int { throw ParseFailure("the file is not Base64 text"); });
    try {
        (void)awaitTask(std::move(task));
        ADD_FAILURE() << "a failed work was answered as done";
    } catch (const ParseFailure &e) {
        EXPECT_STREQ(e.what(), "the file is not Base64 text");
    }
}

// A task dropped while its work runs: the work still runs to its end on its thread, so what it
// owns (a statement it finalizes, a file it closes) is never left half done.
TEST(OffThread, WorkWhoseTaskIsDroppedStillRunsToItsEnd)
{
    auto release = std::make_shared<QSemaphore>();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        auto dropped = task::offThread([release, ended] {
            release->acquire();
            ended->store(true);
            return 0;
        });
    }
    EXPECT_FALSE(ended->load());
    release->release();
    EXPECT_TRUE(WorkPool::instance().waitForDone(awaiting::kPatience));
    EXPECT_TRUE(ended->load());
    QCoreApplication::processEvents(); // the dropped task's coroutine finishes and goes
}

// The pool's end waits for every run queued, also those queued behind runs that fill every
// thread, then ends its threads; a run started afterwards gets new ones. A wait with a limit
// gives up while a run still goes, and the threads stay for it.
TEST(WorkPoolTest, WaitsForEveryQueuedRunThenEndsItsThreadsAndStartsAgain)
{
    WorkPool &pool = WorkPool::instance();
    auto release = std::make_shared<QSemaphore>();
    auto ran = std::make_shared<std::atomic<int>>(0);
    const int runs = 4 * int(std::max(2u, std::thread::hardware_concurrency()));
    for (int i = 0; i < runs; ++i)
        pool.start([release, ran] {
            release->acquire();
            release->release();
            ++*ran;
        });
    EXPECT_FALSE(pool.waitForDone(std::chrono::milliseconds(0))) << "runs still held";
    release->release();
    ASSERT_TRUE(pool.waitForDone(awaiting::kPatience));
    EXPECT_EQ(ran->load(), runs);
    pool.start([ran] { ++*ran; });
    ASSERT_TRUE(pool.waitForDone(awaiting::kPatience));
    EXPECT_EQ(ran->load(), runs + 1);
}

} // namespace
