#pragma once

#include "core/db/background_reads.h"
#include "core/rules/own_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

// A test ends only when the threads it set going have ended: a pool run, a background read or a
// hook's worker left behind would run on into the next test's objects, or into the process's
// teardown. After each test this waits for them; one still running after a minute means the test
// lost track of it, which fails the run.
class OwnThreadsCheck : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo &test) override
    {
        using namespace std::chrono_literals;
        // A read still queued is waited for, not stopped: stopping would answer it and hide it.
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (BackgroundReads::pending() > 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(5ms);
        const bool ended = BackgroundReads::pending() == 0 && OwnThreads::waitForAll(60s);
        if (!ended) {
            std::fprintf(stderr, "%s.%s left work of its own running past its end\n", test.test_suite_name(), test.name());
            m_failed = true;
        }
    }

    [[nodiscard]] bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

// Runs the tests, then ends the process's own threads before main's statics go.
inline int runAllTestsAndEndOwnThreads()
{
    auto *check = new OwnThreadsCheck;
    testing::UnitTest::GetInstance()->listeners().Append(check); // owned by GoogleTest
    int result = RUN_ALL_TESTS();
    if (!OwnThreads::waitForAll(std::chrono::minutes(1))) {
        std::fprintf(stderr, "threads of the process still ran a minute after the last test\n");
        result = 1;
    }
    return result == 0 && check->failed() ? 1 : result;
}
