#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The session log: messages about server actions, keyed by entity and time, in insertion order.
// It grows for the whole run.
namespace GlobalStates {

// "Action of - " + entity (or "Unknown Entity") + " - at - " + local time stamp. The stamp carries
// microseconds so two messages within one millisecond keep apart.
[[nodiscard]] QString getSessionLogKey(const std::optional<QString> &entity);
// The stamp as written in keys: "yyyy-MM-dd HH:mm:ss.zzz" and three more digits of microseconds
// when there are any.
[[nodiscard]] QString sessionLogTimeStamp(qint64 microsecondsSinceEpoch);
// Two messages written in the same instant (a clock's resolution is coarser than a save of two
// documents) would share a key and the second would replace the first. A stored key is therefore
// the visible key, a unit separator and a sequence number; this gives the part a user reads.
[[nodiscard]] QString visibleSessionLogKey(const QString &storedKey);
// The clock the keys are stamped with, in microseconds since the epoch (tests fix it); an empty
// function restores the system clock.
void setSessionLogClock(std::function<qint64()> clock);

} // namespace GlobalStates

namespace shell {

// Stores the message under the key of url; the colour is accepted for callers and not used.
void updateSessionLog(const QString &message, const std::optional<QColor> &color = std::nullopt,
                      const std::optional<QString> &url = std::nullopt);
// Shows the last message of the log as the form message; an empty log changes nothing.
void showLastSessionLog();

} // namespace shell
