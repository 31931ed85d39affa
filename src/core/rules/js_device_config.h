#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

// The one JavaScript engine of the application, in which the hooks of menu paths run on form
// data. Hook scripts come from installable configuration, so the engine is a sandbox: no module
// loader and no std or os module (nothing that reaches files, processes or the network), a
// memory limit, a stack limit, and a deadline after which a running script is stopped.
//
// Every run gets a fresh runtime and context on a worker thread of its own: no hook sees what
// another defined or changed (globals, shared prototypes), and the calling thread never runs
// script code. The deadline stays armed until the answer is converted (a `toJSON` or getter
// that loops is stopped too). Some built-ins of the engine (regular-expression backtracking,
// array methods over huge lengths) never check the deadline; a watchdog on the calling side
// gives up on such a run shortly after the deadline, reports it stopped and leaves the worker
// to end on its own (it is interrupted as soon as it is back in script code). While a few such
// workers are still running, further hooks are refused rather than piling up.
//
// The worker is a thread of its own, detached, and not the pool of task::offThread: a run given
// up on may go on inside such a built-in for a long time, and on the shared pool it would hold a
// thread that the app's other off-thread work (a commit, a drawing, a file read) then waits for.
// Detached, but counted: the process waits for every worker before it ends (waitForWorkers).
//
// The script talks back through `sendMessage(channel, message)` (and `console.log`, which sends
// on "consoleLog"); the messages reach the handlers registered per channel on the calling
// thread, in order, once the run is over. Used from the UI thread.
class JsDeviceConfig {
public:
    struct Limits {
        std::size_t memoryBytes = std::size_t(64) * 1024 * 1024;
        std::size_t stackBytes = std::size_t(1) * 1024 * 1024;
        std::chrono::milliseconds deadline{2000};
    };
    using MessageHandler = std::function<void(const QString &message)>;

    ~JsDeviceConfig();
    JsDeviceConfig(const JsDeviceConfig &) = delete;
    JsDeviceConfig &operator=(const JsDeviceConfig &) = delete;

    // The holder, made on first use.
    [[nodiscard]] static JsDeviceConfig &instance();
    // Drops the holder with its handlers and limits; the next instance() makes a new one (tests).
    static void reset();

    // Makes `data` the object decoded from dataText (JSON.parse, never evaluated as source),
    // evaluates the script and answers the value of its last expression as JSON data (objects
    // as maps, arrays as lists; undefined and functions as null). A script that throws, runs
    // past the deadline or exceeds the memory limit answers null; the failure is logged with
    // hookName. Throws std::invalid_argument for an empty script or a data text that is no JSON.
    // Blocks the calling thread until the run ends, at most a little past the deadline.
    Value run(const QString &dataText, const QString &script, const QString &hookName = QStringLiteral("script"));

    // The same without blocking: the calling thread's event loop goes on while the hook runs.
    [[nodiscard]] QCoro::Task<Value> runAsync(const QString &dataText, const QString &script,
                                              const QString &hookName = QStringLiteral("script"));

    // Registers the handler of a channel unless one is registered already.
    void addMessageHandler(const QString &channel, MessageHandler handler);
    // Replaces the handler of a channel (tests capture the console with it).
    void setMessageHandler(const QString &channel, MessageHandler handler);

    void setLimits(const Limits &limits);
    [[nodiscard]] const Limits &limits() const;

    // How long the watchdog waits past the deadline before it gives up on a run.
    static constexpr std::chrono::milliseconds kWatchdogGrace{250};
    // Runs given up on that may still be running; past kMaxStoppingRuns new hooks are refused.
    [[nodiscard]] static int stoppingRuns();
    static constexpr int kMaxStoppingRuns = 4;
    // Waits until every worker started so far has ended, the ones given up on included (they end
    // at their next check of the deadline, or when the built-in they are in returns); false when
    // some still run after `limit`. The process calls it before it ends.
    static bool waitForWorkers(std::chrono::milliseconds limit);
    // Workers running now (a caller may already have given up on some).
    [[nodiscard]] static int runningWorkers();

private:
    JsDeviceConfig();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The holder (made on first use); login calls it so the engine exists before the first hook.
JsDeviceConfig &createJsBase();
JsDeviceConfig &JsClient();
