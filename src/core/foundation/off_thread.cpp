#include "core/foundation/off_thread.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace task {

namespace detail {

// The window's end of the way back: a pipe whose read end a QSocketNotifier of the window's thread
// watches. A worker puts the number of its hand-back in the list under the mutex, then writes a
// byte; the window's thread reads the bytes, takes the list under the same mutex and wakes each
// hand-back still waited for. The mutex orders everything the worker did before it against what
// the window's thread does after, in a way a thread checker follows. Made on the window's thread
// on first use and kept for the process's life: a late worker may still write into it at exit.
class WakeQueue : public QObject {
public:
    static WakeQueue &instance()
    {
        static auto *queue = new WakeQueue;
        return *queue;
    }

    // Window's thread.
    quint64 add(HandBackWaker *waker)
    {
        const quint64 number = ++m_last;
        m_waiting.emplace(number, waker);
        return number;
    }
    void forget(quint64 number) { m_waiting.erase(number); }

    // Any thread; the worker's last step.
    void post(quint64 number)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_posted.push_back(number);
        }
        const char byte = 1;
        while (::write(m_pipe[1], &byte, 1) < 0 && errno == EINTR) {
        }
        // A full pipe (EAGAIN) already holds a wake-up that has not been read.
    }

private:
    WakeQueue()
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error("no pipe for the hand-back of work done off the window's thread");
        m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &WakeQueue::wake);
    }

    void wake()
    {
        char bytes[256];
        while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
        }
        std::vector<quint64> posted;
        {
            const std::lock_guard lock(m_mutex);
            posted.swap(m_posted);
        }
        for (const quint64 number : posted) {
            const auto found = m_waiting.find(number);
            if (found == m_waiting.end())
                continue; // nobody waits any more
            HandBackWaker *waker = found->second;
            m_waiting.erase(found);
            waker->wake();
        }
    }

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    std::mutex m_mutex;
    std::vector<quint64> m_posted;                           // under m_mutex
    std::unordered_map<quint64, HandBackWaker *> m_waiting;  // window's thread only
    quint64 m_last = 0;                                      // window's thread only
};

void HandBackWaker::wake()
{
    m_woken = true;
    Q_EMIT woken();
}

} // namespace detail

HandBack::HandBack() : m_waker(std::make_unique<detail::HandBackWaker>())
{
    m_number = detail::WakeQueue::instance().add(m_waker.get());
}

HandBack::~HandBack()
{
    if (!m_waker->isWoken())
        detail::WakeQueue::instance().forget(m_number);
}

void HandBack::post(quint64 number)
{
    detail::WakeQueue::instance().post(number);
}

namespace {

// Static, holding what it awaits: a coroutine on `this` of an object made per call is the kind
// that dangles (see developer notes).
QCoro::Task<void> awaitWake(QPointer<detail::HandBackWaker> waker)
{
    if (!waker || waker->isWoken())
        co_return;
    auto woken = qCoro(waker.data(), &detail::HandBackWaker::woken);
    co_await std::move(woken);
}

} // namespace

QCoro::Task<void> HandBack::done() const
{
    return awaitWake(m_waker.get());
}

} // namespace task
