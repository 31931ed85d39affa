#pragma once

#include "core/db/background_reads.h"
#include "support/await_task.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Holds the worker's reads back until released (or destroyed), so that a test can act while a
// search is under way.
class ReadGate
{
public:
    ReadGate() : m_state(std::make_shared<State>())
    {
        BackgroundReads::setGate([state = m_state] {
            std::unique_lock lock(state->mutex);
            ++state->waiting;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->open; });
        });
    }
    ~ReadGate()
    {
        release();
        BackgroundReads::setGate({});
    }
    ReadGate(const ReadGate &) = delete;
    ReadGate &operator=(const ReadGate &) = delete;

    void release()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }
    // Waits until a read stands at the gate.
    bool reached()
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, awaiting::kPatience, [&] { return m_state->waiting > 0; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int waiting = 0;
    };
    std::shared_ptr<State> m_state;
};

