#pragma once

#include <atomic>
#include <memory>

// The hold of a read's owner on it (a search form on its search): cancel() says its answer is no
// longer wanted, and the worker that reads it (BackgroundReads) drops it before it starts or
// stops it at its next step. Only the read this token was handed to stops; copies share one
// state. Any thread may cancel; the worker reads the flag on its own thread.
class ReadCancel
{
public:
    ReadCancel() : m_cancelled(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { m_cancelled->store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool isCancelled() const { return m_cancelled->load(std::memory_order_relaxed); }

    // The flag itself, for a check that SQLite calls while the read steps; it lives as long as a
    // copy of this token does.
    [[nodiscard]] const std::atomic<bool> *flag() const { return m_cancelled.get(); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
