/*
 * Passes a report line to the caller's sink, or to a Qt logging category when the sink is empty,
 * since calling an empty std::function throws.
 */
#include "core/generation/developer_log.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDeveloperTools, "pontum.generation.developer")

void DeveloperLog::write(const DeveloperLogSink &sink, const QString &line)
{
    if (sink)
        sink(line);
    else
        qCInfo(lcDeveloperTools).noquote() << line;
}
