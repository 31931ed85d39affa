/*
 * Runs hook scripts in QuickJS, each on a detached thread with an engine of its own, and returns
 * the answer as a Value. run blocks its caller and runAsync waits on the event loop, but both
 * begin with Impl::start and end with endedOrAbandoned and then finishRun. Caller and worker share
 * a HookRun, whose mutex settles whether the run ended or was given up on. The interrupt handler
 * stops script code at the deadline; the longer watchdog wait covers built-in functions that do
 * not return in time. Messages are collected on the worker and reach their handlers on the waiting
 * side after the run.
 */
#include "core/rules/js_device_config.h"

extern "C" {
#include <quickjs.h>
}

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QHash>
#include <QLoggingCategory>
#include <QPromise>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

Q_LOGGING_CATEGORY(lcJs, "pontum.rules.js")

namespace {

using JsClock = std::chrono::steady_clock;

// A message may be sent in a loop: what is kept of them until the run ends is bounded.
constexpr std::size_t kMaxKeptMessages = 1000;
// Counted in QString's 16-bit units. With the bound above, the texts kept for one run come to at
// most 1000 x 10000 units, about 20 MB.
constexpr qsizetype kMaxMessageChars = 10000;

// One message of a script, kept until finishRun looks up the handler of its channel.
struct HookMessage {
    QString channel;
    QString text;
};

// What a run on its worker came to.
struct HookOutcome {
    // badData reaches the caller as an exception; failed and stopped become a warning and a null
    // Value. An answer of null or undefined still counts as answered.
    enum class Kind { answered, failed, stopped, badData };
    Kind kind = Kind::failed;
    Value answer = Value(nullptr);
    QString error;
    std::vector<HookMessage> messages;
};

// Shared by the caller and the worker. The worker fills `outcome` and sets `done` once; a caller
// that stopped waiting sets `abandoned`, after which nobody reads the outcome.
struct HookRun {
    // Guards done, abandoned and outcome. abandoned is set only while done is false, but the
    // worker still sets done later on an abandoned run.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
    HookOutcome outcome;
    QPromise<void> finished; // for callers that wait on their event loop
};

// Runs given up on whose workers have not ended yet.
std::atomic<int> g_stoppingRuns{0};

// Workers started and not yet ended, so that the process can wait for them before it tears down
// what they might still touch. Counted up by the caller before the thread starts and down by the
// worker as its very last step; waiters sleep on `ended`.
struct LiveWorkers {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

LiveWorkers &liveWorkers()
{
    // Never destroyed: a worker that outlived every wait still counts down into it at exit.
    static auto *workers = new LiveWorkers;
    return *workers;
}

QString jsText(JSContext *ctx, JSValueConst v)
{
    // Converting an object can run its toString, which is script code. A value that cannot be
    // converted, such as a Symbol, gives an empty text.
    const char *chars = JS_ToCString(ctx, v);
    if (!chars)
        return {};
    QString out = QString::fromUtf8(chars);
    // The characters belong to the engine and must be given back, which is possible only after the
    // copy above.
    JS_FreeCString(ctx, chars);
    return out;
}

// One runtime and context for one run, made, used and freed on the worker thread (the engine
// measures its stack from where the runtime was made).
class HookEngine {
public:
    HookEngine(const JsDeviceConfig::Limits &limits, JsClock::time_point deadline) : m_deadline(deadline)
    {
        m_runtime = JS_NewRuntime();
        if (!m_runtime)
            throw std::runtime_error("the JavaScript runtime could not be made");
        // The limits and the interrupt handler are set before the context is made, so the
        // context's own memory counts and no script code runs without them.
        JS_SetMemoryLimit(m_runtime, limits.memoryBytes);
        JS_SetMaxStackSize(m_runtime, limits.stackBytes);
        JS_SetInterruptHandler(m_runtime, &HookEngine::interrupt, this);
        m_context = JS_NewContext(m_runtime);
        if (!m_context) {
            // The destructor does not run when a constructor throws, so the runtime has to be
            // freed here.
            JS_FreeRuntime(m_runtime);
            throw std::runtime_error("the JavaScript context could not be made");
        }
        // The native functions receive only the context and find this object through it.
        JS_SetContextOpaque(m_context, this);
        installMessaging();
    }

    ~HookEngine()
    {
        // The order matters: a runtime may be freed only after its contexts.
        JS_FreeContext(m_context);
        JS_FreeRuntime(m_runtime);
    }

    // A copy would free the same runtime twice, and the engine holds the address of this object.
    HookEngine(const HookEngine &) = delete;
    HookEngine &operator=(const HookEngine &) = delete;

    // Makes the data the global "data", evaluates the script and converts the value of its last
    // expression: with data {"a": 2}, the script "data.a * 3" answers 6. It serves one run, since
    // the messages are moved out at the end.
    HookOutcome run(const QByteArray &data, const QByteArray &script, const QByteArray &name)
    {
        HookOutcome outcome;
        // The buffers end in NUL, as the engine expects.
        JSValue parsed = JS_ParseJSON(m_context, data.constData(), static_cast<size_t>(data.size()), "<data>");
        if (JS_IsException(parsed)) {
            outcome.kind = m_interrupted ? HookOutcome::Kind::stopped : HookOutcome::Kind::badData;
            outcome.error = takeException();
            return outcome;
        }
        JSValue global = JS_GetGlobalObject(m_context);
        JS_SetPropertyStr(m_context, global, "data", parsed); // takes the value
        JS_FreeValue(m_context, global);

        JSValue result = JS_Eval(m_context, script.constData(), static_cast<size_t>(script.size()), name.constData(),
                                 JS_EVAL_TYPE_GLOBAL);
        if (JS_IsException(result)) {
            // A stop by the deadline arrives as an exception like any other; only the flag set by
            // the interrupt handler tells the two apart.
            outcome.kind = m_interrupted ? HookOutcome::Kind::stopped : HookOutcome::Kind::failed;
            outcome.error = takeException();
        } else {
            // Still under the deadline: a toJSON or getter of the answer is script code too.
            convertAnswer(result, outcome);
        }
        // convertAnswer only borrows the result, so it is freed after the conversion.
        JS_FreeValue(m_context, result);
        // Messages sent before a script failed are handed on too, and often help to explain the
        // failure.
        outcome.messages = std::move(m_messages);
        return outcome;
    }

private:
    // The engine calls this now and then while script code runs. A non-zero answer raises an
    // exception that the script's own try and catch cannot hold back. A built-in function that
    // does not poll it runs on past the deadline.
    static int interrupt(JSRuntime *, void *opaque)
    {
        auto *self = static_cast<HookEngine *>(opaque);
        if (JsClock::now() < self->m_deadline)
            return 0;
        self->m_interrupted = true;
        return 1;
    }

    void keep(const QString &channel, QString text)
    {
        // The first messages are kept and later ones dropped without telling the script.
        if (m_messages.size() >= kMaxKeptMessages)
            return;
        if (text.size() > kMaxMessageChars)
            text.truncate(kMaxMessageChars);
        m_messages.push_back({channel, std::move(text)});
    }

    // Only stores the message. The handler runs after the script has ended, so a script gets
    // undefined and no reply. A missing text becomes empty, and a call without arguments does
    // nothing.
    static JSValue sendMessage(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
    {
        auto *self = static_cast<HookEngine *>(JS_GetContextOpaque(ctx));
        if (argc >= 1 && self)
            self->keep(jsText(ctx, argv[0]), argc >= 2 ? jsText(ctx, argv[1]) : QString());
        return JS_UNDEFINED;
    }

    // Joins the arguments with spaces into one message: console.log("n", 3) gives "n 3" on the
    // channel "consoleLog".
    static JSValue consoleLog(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
    {
        auto *self = static_cast<HookEngine *>(JS_GetContextOpaque(ctx));
        QStringList parts;
        for (int i = 0; i < argc; ++i)
            parts << jsText(ctx, argv[i]);
        if (self)
            self->keep(QStringLiteral("consoleLog"), parts.join(QLatin1Char(' ')));
        return JS_UNDEFINED;
    }

    // JS_SetPropertyStr takes over the value it is given, so the functions and the console object
    // are not freed here. The global object is a reference of our own and is.
    void installMessaging()
    {
        JSValue global = JS_GetGlobalObject(m_context);
        JS_SetPropertyStr(m_context, global, "sendMessage",
                          JS_NewCFunction(m_context, &HookEngine::sendMessage, "sendMessage", 2));
        JSValue console = JS_NewObject(m_context);
        JS_SetPropertyStr(m_context, console, "log", JS_NewCFunction(m_context, &HookEngine::consoleLog, "log", 1));
        JS_SetPropertyStr(m_context, global, "console", console);
        JS_FreeValue(m_context, global);
    }

    // The pending exception's message and stack, and the exception cleared.
    QString takeException()
    {
        JSValue exception = JS_GetException(m_context);
        QString message = jsText(m_context, exception);
        // A script can throw any value: "throw 5" gives the message "5" and has no stack to add.
        if (JS_IsObject(exception)) {
            JSValue stack = JS_GetPropertyStr(m_context, exception, "stack");
            if (!JS_IsUndefined(stack))
                message += QLatin1Char('\n') + jsText(m_context, stack);
            JS_FreeValue(m_context, stack);
        }
        JS_FreeValue(m_context, exception);
        return message.trimmed();
    }

    // undefined, null and functions have no data to give and count as an answer of null. Other
    // values pass through JSON text, so only what JSON can hold arrives: a member that is a
    // function is left out, and a Date becomes a text.
    void convertAnswer(JSValueConst v, HookOutcome &outcome)
    {
        outcome.kind = HookOutcome::Kind::answered;
        if (JS_IsUndefined(v) || JS_IsNull(v) || JS_IsFunction(m_context, v))
            return;
        JSValue json = JS_JSONStringify(m_context, v, JS_UNDEFINED, JS_UNDEFINED);
        // An object that contains itself or a BigInt cannot be written as JSON and ends up here,
        // as does a toJSON that throws or is stopped.
        if (JS_IsException(json)) {
            outcome.kind = m_interrupted ? HookOutcome::Kind::stopped : HookOutcome::Kind::failed;
            outcome.error = QStringLiteral("the answer is no JSON data: ") + takeException();
            return;
        }
        // A Symbol has no JSON form and gives undefined without an exception; the answer then
        // stays null.
        if (!JS_IsUndefined(json)) {
            if (const std::optional<Value> parsed = value::parse(jsText(m_context, json)))
                outcome.answer = *parsed;
        }
        JS_FreeValue(m_context, json);
    }

    JSRuntime *m_runtime = nullptr;
    JSContext *m_context = nullptr;
    const JsClock::time_point m_deadline;
    // Set and read on the worker thread only, so it needs no lock.
    bool m_interrupted = false;
    std::vector<HookMessage> m_messages;
};

void runHook(const std::shared_ptr<HookRun> &run, const QByteArray &data, const QByteArray &script,
             const QByteArray &name, const JsDeviceConfig::Limits &limits, JsClock::time_point deadline)
{
    HookOutcome outcome;
    try {
        // The engine is freed at the end of this block, before done is set, so a caller that sees
        // done knows that the engine is gone.
        HookEngine engine(limits, deadline);
        outcome = engine.run(data, script, name);
    } catch (const std::exception &e) {
        // An exception that left the thread's function would end the whole process, so it becomes
        // an outcome instead.
        outcome.kind = HookOutcome::Kind::failed;
        outcome.error = QString::fromUtf8(e.what());
    }
    {
        const std::lock_guard lock(run->mutex);
        run->outcome = std::move(outcome);
        run->done = true;
        // Read under the same lock as in endedOrAbandoned. If the caller gave up first, it has
        // counted this run, and the worker takes that count back; otherwise neither side counts.
        if (run->abandoned)
            --g_stoppingRuns;
    }
    run->ended.notify_all();
    // The worker does not know which kind of caller waits, so it wakes both: the condition
    // variable serves run, the promise runAsync.
    run->finished.finish();
}

// The thread's body: everything it holds is gone before it counts itself ended.
void runOnWorker(std::shared_ptr<HookRun> run, QByteArray data, QByteArray script, QByteArray name,
                 JsDeviceConfig::Limits limits, JsClock::time_point deadline)
{
    {
        // Parameters would live until the function returns, which is after the count goes down.
        // Moving them into this block lets them go first.
        const std::shared_ptr<HookRun> held = std::move(run);
        const QByteArray heldData = std::move(data), heldScript = std::move(script), heldName = std::move(name);
        runHook(held, heldData, heldScript, heldName, limits, deadline);
    }
    LiveWorkers &workers = liveWorkers();
    const std::lock_guard lock(workers.mutex);
    --workers.count;
    workers.ended.notify_all();
}

} // namespace

struct JsDeviceConfig::Impl {
    // Workers get a copy of the limits and never see the handlers, so neither member needs a lock
    // against them.
    Limits limits;
    QHash<QString, MessageHandler> handlers;

    // Starts the run on a worker of its own; null when it cannot start (logged).
    std::shared_ptr<HookRun> start(const QString &dataText, const QString &script, const QString &hookName) const
    {
        // A thread cannot be ended from outside, so a worker stuck in a built-in function keeps
        // its memory and processor time. Once kMaxStoppingRuns of them remain, new runs are
        // refused rather than added.
        if (g_stoppingRuns.load() >= kMaxStoppingRuns) {
            qCWarning(lcJs).noquote() << "JavaScript hook" << hookName << "was not run:" << g_stoppingRuns.load()
                                      << "hooks stopped earlier are still ending";
            return {};
        }
        auto run = std::make_shared<HookRun>();
        run->finished.start();
        // The time runs from here, so starting the thread and making the engine use up part of it.
        const JsClock::time_point deadline = JsClock::now() + limits.deadline;
        LiveWorkers &workers = liveWorkers();
        {
            // If the worker counted itself, waitForWorkers could see zero while a thread was just
            // starting.
            const std::lock_guard lock(workers.mutex);
            ++workers.count;
        }
        try {
            // std::thread keeps its own copies of the arguments, so the worker does not depend on
            // the caller's strings or on this object. Nobody joins a detached thread;
            // waitForWorkers takes the place of a join.
            std::thread(runOnWorker, run, dataText.toUtf8(), script.toUtf8(), hookName.toUtf8(), limits, deadline).detach();
        } catch (const std::system_error &e) {
            qCWarning(lcJs).noquote() << "JavaScript hook" << hookName << "was not run: no thread:" << e.what();
            const std::lock_guard lock(workers.mutex);
            // No worker exists to count down, so the count is taken back here.
            --workers.count;
            workers.ended.notify_all();
            return {};
        }
        return run;
    }

    [[nodiscard]] JsClock::duration watchdogWait() const { return limits.deadline + kWatchdogGrace; }
};

namespace {

// Gives up on a run that has not ended: answers true when it has ended after all.
bool endedOrAbandoned(HookRun &run)
{
    // Decided under the lock, so a run that ended just after the wait timed out still counts as
    // ended and its answer is used. Call it once per run: a second call on an unfinished run would
    // count it twice, while the worker takes back only one.
    const std::lock_guard lock(run.mutex);
    if (run.done)
        return true;
    run.abandoned = true;
    ++g_stoppingRuns;
    return false;
}

// The answer of an ended or abandoned run: logs its failure, hands its messages to the handlers.
Value finishRun(HookRun &run, bool ended, const QString &hookName, std::chrono::milliseconds deadline,
                const QHash<QString, JsDeviceConfig::MessageHandler> &handlers)
{
    // The worker may still write the outcome of an abandoned run, so it is not touched here. The
    // messages of such a run are lost.
    if (!ended) {
        qCWarning(lcJs).noquote() << "JavaScript hook" << hookName << "was stopped after" << deadline.count()
                                  << "ms: it ran past its time inside a built-in function";
        return Value(nullptr);
    }
    HookOutcome outcome;
    {
        // Only the move happens under the lock; the handlers below are called without it.
        const std::lock_guard lock(run.mutex);
        outcome = std::move(run.outcome);
    }
    // The messages go out in the order they were sent and before the outcome is judged, so those
    // of a failed run arrive too. A message on a channel without a handler is dropped.
    for (const HookMessage &message : outcome.messages) {
        const auto handler = handlers.constFind(message.channel);
        if (handler != handlers.cend() && *handler)
            (*handler)(message.text);
    }
    switch (outcome.kind) {
    case HookOutcome::Kind::answered:
        return outcome.answer;
    case HookOutcome::Kind::badData:
        // The data comes from the caller and not from the script, so this is the one outcome that
        // is thrown.
        throw std::invalid_argument("the data of a script is no JSON: " + outcome.error.toStdString());
    case HookOutcome::Kind::stopped:
        qCWarning(lcJs).noquote() << "JavaScript hook" << hookName << "was stopped after" << deadline.count()
                                  << "ms:" << outcome.error;
        return Value(nullptr);
    case HookOutcome::Kind::failed:
        qCWarning(lcJs).noquote() << "JavaScript hook" << hookName << "failed:" << outcome.error;
        return Value(nullptr);
    }
    return Value(nullptr);
}

// Owns everything it touches: the run, a copy of the handlers, the texts.
QCoro::Task<Value> awaitRun(std::shared_ptr<HookRun> run, QHash<QString, JsDeviceConfig::MessageHandler> handlers,
                            QString hookName, std::chrono::milliseconds deadline)
{
    // start has already logged why there is no run.
    if (!run)
        co_return Value(nullptr);
    QFutureWatcher<void> watcher;
    watcher.setFuture(run->finished.future());
    // The same length as watchdogWait, but taken from the copied deadline, as the shared object
    // may be reset while this waits.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline + JsDeviceConfig::kWatchdogGrace);
    bool waiting = false;
    {
        const std::lock_guard lock(run->mutex);
        // A run that has ended needs no wait. One that ends between this check and the wait is not
        // missed, because the watcher emits finished from this thread's event loop.
        waiting = !run->done;
    }
    if (waiting) {
        auto finished = qCoro(&watcher, &QFutureWatcherBase::finished, wait);
        // Resumes on the signal or when the time is up. Which of the two it was is not asked here;
        // endedOrAbandoned finds out from done.
        co_await std::move(finished);
    }
    const bool ended = endedOrAbandoned(*run);
    Value answer = finishRun(*run, ended, hookName, deadline, handlers);
    co_return answer;
}

std::unique_ptr<JsDeviceConfig> &holder()
{
    static std::unique_ptr<JsDeviceConfig> config;
    return config;
}

} // namespace

JsDeviceConfig::JsDeviceConfig() : m_impl(std::make_unique<Impl>())
{
    // Sends console.log to the application's log by default. setMessageHandler can replace this
    // handler, while addMessageHandler cannot.
    addMessageHandler(QStringLiteral("consoleLog"), [](const QString &message) { qCInfo(lcJs).noquote() << message; });
}

JsDeviceConfig::~JsDeviceConfig() = default;

JsDeviceConfig &JsDeviceConfig::instance()
{
    std::unique_ptr<JsDeviceConfig> &config = holder();
    if (!config)
        config.reset(new JsDeviceConfig());
    return *config;
}

// References obtained from instance() are invalid afterwards. The next instance() begins with
// default limits and only the "consoleLog" handler. Workers already running do not use the object
// and go on.
void JsDeviceConfig::reset()
{
    holder().reset();
}

int JsDeviceConfig::stoppingRuns()
{
    return g_stoppingRuns.load();
}

// Counts every worker that has not ended, including those of abandoned runs, which stoppingRuns
// counts as well.
int JsDeviceConfig::runningWorkers()
{
    LiveWorkers &workers = liveWorkers();
    const std::lock_guard lock(workers.mutex);
    return workers.count;
}

// True as soon as no worker is left, at once if there is none; false when the limit passes first.
// Runs started during the wait are waited for too.
bool JsDeviceConfig::waitForWorkers(std::chrono::milliseconds limit)
{
    LiveWorkers &workers = liveWorkers();
    std::unique_lock lock(workers.mutex);
    return workers.ended.wait_for(lock, limit, [&workers] { return workers.count == 0; });
}

// The first handler of a channel stays: adding another for the same channel changes nothing.
void JsDeviceConfig::addMessageHandler(const QString &channel, MessageHandler handler)
{
    if (!m_impl->handlers.contains(channel))
        m_impl->handlers.insert(channel, std::move(handler));
}

// Replaces the handler of the channel if there is one.
void JsDeviceConfig::setMessageHandler(const QString &channel, MessageHandler handler)
{
    m_impl->handlers.insert(channel, std::move(handler));
}

// Takes effect for runs started later; a worker keeps the limits it was started with.
void JsDeviceConfig::setLimits(const Limits &limits)
{
    m_impl->limits = limits;
}

const JsDeviceConfig::Limits &JsDeviceConfig::limits() const
{
    return m_impl->limits;
}

// Blocks the calling thread for at most the deadline and the grace time, and then calls the
// message handlers on that thread before it returns.
Value JsDeviceConfig::run(const QString &dataText, const QString &script, const QString &hookName)
{
    if (script.trimmed().isEmpty())
        throw std::invalid_argument("a script run needs a script");
    const std::shared_ptr<HookRun> run = m_impl->start(dataText, script, hookName);
    if (!run)
        return Value(nullptr);
    {
        std::unique_lock lock(run->mutex);
        // The condition covers a worker that ended before the wait began, as well as wake-ups
        // without a cause.
        run->ended.wait_for(lock, m_impl->watchdogWait(), [&run] { return run->done; });
    }
    const bool ended = endedOrAbandoned(*run);
    return finishRun(*run, ended, hookName, m_impl->limits.deadline, m_impl->handlers);
}

// The script starts with this call, not when the task is awaited. An empty script throws right
// here, while data that is no JSON throws from the awaited task.
QCoro::Task<Value> JsDeviceConfig::runAsync(const QString &dataText, const QString &script, const QString &hookName)
{
    // Not a coroutine: the checks run now, and the waiting frame owns copies of what it needs.
    if (script.trimmed().isEmpty())
        throw std::invalid_argument("a script run needs a script");
    std::shared_ptr<HookRun> run = m_impl->start(dataText, script, hookName);
    // The handlers are copied now, so one set while the script runs is not used for it.
    return awaitRun(std::move(run), m_impl->handlers, hookName, m_impl->limits.deadline);
}

// createJsBase and JsClient both give the one shared object, so a handler or limit set through
// either holds for both.
JsDeviceConfig &createJsBase()
{
    return JsDeviceConfig::instance();
}

JsDeviceConfig &JsClient()
{
    return JsDeviceConfig::instance();
}
