#include "core/foundation/task.h"

#include "core/foundation/service_slot.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcTask, "pontum.task")

namespace task {
namespace {
ServiceSlot<UnhandledReporter> g_unhandledReporter("reporter of errors in detached tasks");

const UnhandledReporter &reporterSlot()
{
    return g_unhandledReporter.get();
}
} // namespace

UnhandledReporter setUnhandledReporter(UnhandledReporter reporter)
{
    return g_unhandledReporter.set(std::move(reporter));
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
