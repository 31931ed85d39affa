/*
 * Runs queued functions on worker threads made on demand. start() queues a run and wakes a worker;
 * serve() is each worker's loop, taking runs from the front. waitForDone() waits for the work to
 * drain, then ends and joins the workers.
 */
#include "core/foundation/work_pool.h"

#include <algorithm>
#include <utility>

WorkPool &WorkPool::instance()
{
    static WorkPool pool;
    return pool;
}

// hardware_concurrency() may answer 0 when the count is unknown: 0 or 1 gives 2 threads, 8 gives
// 8.
WorkPool::WorkPool() : m_maxThreads(std::max(2, int(std::thread::hardware_concurrency()))) {}

WorkPool::~WorkPool()
{
    (void)waitForDone(std::chrono::milliseconds::max());
}

void WorkPool::start(std::function<void()> run)
{
    const std::lock_guard lock(m_mutex);
    // Queued before the comparison below: with one thread waiting and one run already queued, this
    // makes 1 < 2, so another thread is made.
    m_queue.push_back(std::move(run));
    // A thread is made when none waits: the queue's runs would otherwise wait behind long ones.
    if (m_waiting < int(m_queue.size()) && int(m_threads.size()) < m_maxThreads)
        m_threads.emplace_back([this] { serve(); });
    m_wake.notify_one();
}

bool WorkPool::waitForDone(std::chrono::milliseconds limit)
{
    std::vector<std::thread> threads;
    {
        std::unique_lock lock(m_mutex);
        const auto done = [this] { return m_queue.empty() && m_running == 0; };
        if (limit == std::chrono::milliseconds::max())
            m_idle.wait(lock, done);
        else if (!m_idle.wait_for(lock, limit, done))
            return false;
        m_ending = true;
        // Taken out to be joined without the mutex, which each worker needs to leave its wait.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    const std::lock_guard lock(m_mutex);
    m_ending = false;
    return true;
}

void WorkPool::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_waiting;
        m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
        --m_waiting;
        if (m_queue.empty())
            return; // ending
        std::function<void()> run = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        run();
        run = nullptr; // what the run holds goes before the pool counts it ended
        lock.lock();
        --m_running;
        if (m_queue.empty() && m_running == 0)
            m_idle.notify_all();
    }
}
