/*
 * Writes messages into the session log in ScreenState and shows the latest one as the form
 * message. updateSessionLog gets the readable part of a key from getSessionLogKey, which reads the
 * replaceable clock, and then adds a separator and a number; visibleSessionLogKey cuts that tail
 * off again. Showing the last message relies on the log keeping insertion order.
 */
#include "core/shell/session_log.h"

#include "core/foundation/service_slot.h"
#include "core/foundation/value.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/screen_state.h"

#include <chrono>

namespace {

constexpr QChar kSequenceSeparator(0x1F);

qint64 systemMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ServiceSlot<std::function<qint64()>> g_clock("clock of the session log", &systemMicroseconds);

} // namespace

namespace GlobalStates {

void setSessionLogClock(std::function<qint64()> clock)
{
    // Calling an empty std::function throws, so an empty clock is exchanged for the system one
    // before it reaches the slot.
    g_clock.set(clock ? std::move(clock) : std::function<qint64()>(&systemMicroseconds));
}

QString visibleSessionLogKey(const QString &storedKey)
{
    // A key without the separator is returned whole.
    const qsizetype cut = storedKey.indexOf(kSequenceSeparator);
    return cut < 0 ? storedKey : storedKey.left(cut);
}

QString sessionLogTimeStamp(qint64 microsecondsSinceEpoch)
{
    const qint64 ms = microsecondsSinceEpoch / 1000;
    // The remainder below one millisecond: 1234567 splits into 1234 ms and 567, so the stamp ends
    // in ".234567". A remainder of 7 is padded to "007", which keeps the digits in their places; 0
    // adds nothing.
    const int micros = static_cast<int>(microsecondsSinceEpoch % 1000);
    QString stamp = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (micros != 0)
        stamp += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return stamp;
}

QString getSessionLogKey(const std::optional<QString> &entity)
{
    const qint64 now = g_clock.require()();
    return QStringLiteral("Action of - ") + entity.value_or(QStringLiteral("Unknown Entity")) +
           QStringLiteral(" - at - ") + sessionLogTimeStamp(now);
}

} // namespace GlobalStates

namespace shell {

void updateSessionLog(const QString &message, const std::optional<QColor> &, const std::optional<QString> &url)
{
    Value &log = ScreenState::instance().sessionLog;
    const QString visible = GlobalStates::getSessionLogKey(url);
    // The log only grows, so its size numbers the entries; the loop guards a log someone trimmed.
    std::size_t sequence = log.size();
    std::string key;
    do {
        // The number moves on with each try: in a log of 3 entries the first key tried ends in 3,
        // and if that is taken the next ends in 4.
        key = toStd(visible + kSequenceSeparator + QString::number(sequence++));
    } while (log.contains(key));
    log[key] = toStd(message);
}

void showLastSessionLog()
{
    const Value &log = ScreenState::instance().sessionLog;
    if (log.empty())
        return;
    ScreenState::changeNotifiers().setFormMessage(value::toQString(log.back()));
}

} // namespace shell
