/*
 * Splits an input into bytes, numbers and texts, stops the process on a broken property, and pumps
 * Qt's event loop for coroutines. Reads of one input share a cursor, so their order decides which
 * bytes mean what. A coroutine's driver sets a flag when it ends, and the loop tests it between
 * rounds of events.
 */
#include "fuzz_support.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzzing {

void fail(const char *property, const char *file, int line, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, property);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", qPrintable(detail.left(2000)));
    std::fflush(stderr);
    std::abort();
}

std::uint8_t Input::byte()
{
    return atEnd() ? 0 : static_cast<std::uint8_t>(m_bytes.at(m_at++));
}

std::uint16_t Input::u16()
{
    const std::uint16_t high = byte();
    return static_cast<std::uint16_t>((high << 8) | byte());
}

std::int64_t Input::i64()
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | byte();
    std::int64_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

QByteArray Input::field(qsizetype limit)
{
    QByteArray out;
    while (!atEnd() && out.size() < limit) {
        const char c = m_bytes.at(m_at++);
        if (c == '\0')
            break;
        out += c;
    }
    return out;
}

QByteArray Input::rest()
{
    const QByteArray out = m_bytes.mid(m_at);
    m_at = m_bytes.size();
    return out;
}

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps referring to argc and argv for as long as it lives, so they must be
    // static, not locals.
    static int argc = 1;
    static char name[] = "pontum_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    (void)app;
}

namespace detail {
void runEventsUntil(const bool &done)
{
    ensureApplication();
    // Tested before waiting: a task that is already done may leave no event to wake the loop.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
} // namespace detail

} // namespace fuzzing
