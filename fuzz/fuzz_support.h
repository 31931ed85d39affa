#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

// What the fuzz targets share: failing a property, taking an input apart, and running the
// core's coroutines to their end.
namespace fuzzing {

// Prints the failed property and aborts: libFuzzer keeps the input as a crash, the replay fails.
[[noreturn]] void fail(const char *property, const char *file, int line, const QString &detail = {});

// Reads an input front to back; past its end every read answers zero or empty.
class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size))
    {
    }

    std::uint8_t byte();
    std::uint16_t u16();
    std::int64_t i64();
    // Up to `limit` bytes, ending early at a NUL byte (which is consumed).
    QByteArray field(qsizetype limit = 4096);
    QString text(qsizetype limit = 4096) { return QString::fromUtf8(field(limit)); }
    QByteArray rest();
    [[nodiscard]] bool atEnd() const { return m_at >= m_bytes.size(); }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// The one application object the core's event-driven parts need; made on first use.
void ensureApplication();

namespace detail {
void runEventsUntil(const bool &done);

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, bool &done)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}
} // namespace detail

// Runs the event loop until the task finishes; answers its result or rethrows its exception.
template <typename T>
T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::drive(std::move(task), result, error, done);
    detail::runEventsUntil(done);
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

} // namespace fuzzing

#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzzing::fail(#condition, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__);            \
    } while (false)
