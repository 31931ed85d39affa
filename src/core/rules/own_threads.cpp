/*
 * Waits for the process's own threads in turn, all under one shared deadline.
 */
#include "core/rules/own_threads.h"

#include "core/db/background_reads.h"
#include "core/foundation/work_pool.h"
#include "core/rules/js_device_config.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace OwnThreads {

bool waitForAll(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // Each wait gets only what is left of `limit`: if the pool took 3 of 5 seconds, the hooks get
    // at most 2.
    const auto remaining = [&deadline] { return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())); };
    const bool poolDone = WorkPool::instance().waitForDone(remaining());
    BackgroundReads::stop();
    const bool hooksDone = JsDeviceConfig::waitForWorkers(remaining());
    return poolDone && hooksDone;
}

} // namespace OwnThreads
