#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The worker threads of task::offThread. Qt's global pool would run the same work, but it keeps
// its queue and its waiting threads in Qt's own arrays under a QMutex that waits on a futex, which
// a thread checker cannot follow: every run then looks like a race inside Qt, and a checker told
// to look away from Qt would also miss a race of ours on a text or list of ours. Here every
// hand-over is a std::mutex and std::condition_variable, which it follows.
//
// Runs start in the order given, on up to one thread a core (at least two); a thread waits for
// the next run until waitForDone() ends it.
class WorkPool {
public:
    static WorkPool &instance();

    WorkPool(const WorkPool &) = delete;
    WorkPool &operator=(const WorkPool &) = delete;
    ~WorkPool();

    // Queues `run`, which must not throw.
    void start(std::function<void()> run);

    // Waits until every run queued so far has ended, then ends the threads and joins them; a
    // later start() makes new ones. False (and the threads left running) when runs are still
    // going after `limit`. From the thread that owns the process's work (the window's).
    bool waitForDone(std::chrono::milliseconds limit);

private:
    WorkPool();
    void serve();

    // All below under m_mutex. m_threads is changed by start() and waitForDone(); the workers
    // only read the queue and the counts.
    std::mutex m_mutex;
    std::condition_variable m_wake; // a run was queued, or the threads are to end
    std::condition_variable m_idle; // the queue is empty and no run is going
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    int m_waiting = 0; // threads waiting for a run
    int m_running = 0; // runs going now
    bool m_ending = false;
    const int m_maxThreads;
};
