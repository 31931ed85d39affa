#include "core/foundation/task.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcTask, "pontum.task")

namespace task {
namespace {
UnhandledReporter &reporterSlot()
{
    static UnhandledReporter reporter;
    return reporter;
}
} // namespace

UnhandledReporter setUnhandledReporter(UnhandledReporter reporter)
{
    return std::exchange(reporterSlot(), std::move(reporter));
}

void reportUnhandled(const std::exception &error)
{
    if (const auto &reporter = reporterSlot()) {
        reporter(error);
        return;
    }
    qCWarning(lcTask, "Unhandled error in a detached task: %s", error.what());
}

void reportUnknownUnhandled()
{
    reportUnhandled(std::runtime_error("unknown error"));
}

} // namespace task
