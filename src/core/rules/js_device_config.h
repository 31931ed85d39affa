#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

// The one JavaScript engine of the application, in which the hooks of menu paths run on form
// data. Hook scripts come from installable configuration, so the engine is a sandbox: no module
// loader and no std or os module (nothing that reaches files, processes or the network), a
// memory limit, a stack limit, and a deadline after which a running script is interrupted.
//
// Globals survive from one run to the next (one runtime, one context for the life of the
// application); each run assigns `data` afresh. Runs are synchronous and never overlap. Used on
// the UI thread only.
//
// The script talks back through `sendMessage(channel, message)` (and `console.log`, which sends
// on "consoleLog"); the application registers handlers per channel.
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

    // The holder, creating the runtime on first use.
    [[nodiscard]] static JsDeviceConfig &instance();
    // Drops the runtime and its globals; the next instance() makes a new one (tests).
    static void reset();

    // Makes `data` the object decoded from dataText (JSON.parse, never evaluated as source),
    // evaluates the script and answers the value of its last expression as JSON data (objects
    // as maps, arrays as lists; undefined and functions as null). A script that throws, runs
    // past the deadline or exceeds the memory limit answers null; the failure is logged with
    // hookName. Throws std::invalid_argument for an empty script or a data text that is no JSON.
    Value run(const QString &dataText, const QString &script, const QString &hookName = QStringLiteral("script"));

    // Registers the handler of a channel unless one is registered already.
    void addMessageHandler(const QString &channel, MessageHandler handler);
    // Replaces the handler of a channel (tests capture the console with it).
    void setMessageHandler(const QString &channel, MessageHandler handler);

    void setLimits(const Limits &limits);
    [[nodiscard]] const Limits &limits() const;

    // The raw engine, for the benchmark's baseline; opaque here so QuickJS stays out of headers.
    [[nodiscard]] void *context() const;

private:
    JsDeviceConfig();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The holder (made on first use); login calls it so the engine exists before the first hook.
JsDeviceConfig &createJsBase();
JsDeviceConfig &JsClient();
