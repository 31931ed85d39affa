#include "core/shell/session_log.h"

#include "core/foundation/value.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/screen_state.h"

#include <chrono>

namespace GlobalStates {

QString sessionLogTimeStamp(qint64 microsecondsSinceEpoch)
{
    const qint64 ms = microsecondsSinceEpoch / 1000;
    const int micros = static_cast<int>(microsecondsSinceEpoch % 1000);
    QString stamp = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (micros != 0)
        stamp += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return stamp;
}

QString getSessionLogKey(const std::optional<QString> &entity)
{
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return QStringLiteral("Action of - ") + entity.value_or(QStringLiteral("Unknown Entity")) +
           QStringLiteral(" - at - ") + sessionLogTimeStamp(now);
}

} // namespace GlobalStates

namespace shell {

void updateSessionLog(const QString &message, const std::optional<QColor> &, const std::optional<QString> &url)
{
    ScreenState::instance().sessionLog[toStd(GlobalStates::getSessionLogKey(url))] = toStd(message);
}

void showLastSessionLog()
{
    const Value &log = ScreenState::instance().sessionLog;
    if (log.empty())
        return;
    ScreenState::changeNotifiers().setFormMessage(value::toQString(log.back()));
}

} // namespace shell
