#include "core/foundation/off_thread.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QThread>

#include <stdexcept>
#include <string>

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

} // namespace
