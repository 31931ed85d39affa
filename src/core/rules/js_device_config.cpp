#include "core/rules/js_device_config.h"

extern "C" {
#include <quickjs.h>
}

#include <QHash>
#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcJs, "pontum.rules.js")

struct JsDeviceConfig::Impl {
    JSRuntime *runtime = nullptr;
    JSContext *context = nullptr;
    Limits limits;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool interrupted = false;
    QHash<QString, MessageHandler> handlers;
    // Compiled scripts by their text: hooks run again and again, and compiling is most of a
    // small hook's cost. Bounded; emptied when full.
    QHash<QString, JSValue> compiled;
    static constexpr int kCompiledLimit = 128;

    Impl()
    {
        runtime = JS_NewRuntime();
        if (!runtime)
            throw std::runtime_error("the JavaScript runtime could not be made");
        applyLimits();
        JS_SetInterruptHandler(runtime, &Impl::interrupt, this);
        context = JS_NewContext(runtime);
        if (!context) {
            JS_FreeRuntime(runtime);
            throw std::runtime_error("the JavaScript context could not be made");
        }
        JS_SetContextOpaque(context, this);
        installMessaging();
    }

    ~Impl()
    {
        dropCompiled();
        JS_FreeContext(context);
        JS_FreeRuntime(runtime);
    }

    void applyLimits()
    {
        JS_SetMemoryLimit(runtime, limits.memoryBytes);
        JS_SetMaxStackSize(runtime, limits.stackBytes);
    }

    void dropCompiled()
    {
        for (JSValue function : std::as_const(compiled))
            JS_FreeValue(context, function);
        compiled.clear();
    }

    // The compiled script (a new reference), or an exception value.
    JSValue compile(const QString &script, const QByteArray &name)
    {
        if (const auto found = compiled.constFind(script); found != compiled.cend())
            return JS_DupValue(context, *found);
        const QByteArray source = script.toUtf8();
        JSValue function = JS_Eval(context, source.constData(), static_cast<size_t>(source.size()), name.constData(),
                                   JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_COMPILE_ONLY);
        if (JS_IsException(function))
            return function;
        if (compiled.size() >= kCompiledLimit)
            dropCompiled();
        compiled.insert(script, JS_DupValue(context, function));
        return function;
    }

    static int interrupt(JSRuntime *, void *opaque)
    {
        auto *self = static_cast<Impl *>(opaque);
        if (std::chrono::steady_clock::now() < self->deadline)
            return 0;
        self->interrupted = true;
        return 1;
    }

    static QString text(JSContext *ctx, JSValueConst v)
    {
        const char *chars = JS_ToCString(ctx, v);
        if (!chars)
            return {};
        QString out = QString::fromUtf8(chars);
        JS_FreeCString(ctx, chars);
        return out;
    }

    void deliver(const QString &channel, const QString &message)
    {
        const auto handler = handlers.constFind(channel);
        if (handler != handlers.cend() && *handler)
            (*handler)(message);
    }

    static JSValue sendMessage(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
    {
        auto *self = static_cast<Impl *>(JS_GetContextOpaque(ctx));
        if (argc >= 1 && self)
            self->deliver(text(ctx, argv[0]), argc >= 2 ? text(ctx, argv[1]) : QString());
        return JS_UNDEFINED;
    }

    static JSValue consoleLog(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
    {
        auto *self = static_cast<Impl *>(JS_GetContextOpaque(ctx));
        QStringList parts;
        for (int i = 0; i < argc; ++i)
            parts << text(ctx, argv[i]);
        if (self)
            self->deliver(QStringLiteral("consoleLog"), parts.join(QLatin1Char(' ')));
        return JS_UNDEFINED;
    }

    void installMessaging()
    {
        JSValue global = JS_GetGlobalObject(context);
        JS_SetPropertyStr(context, global, "sendMessage", JS_NewCFunction(context, &Impl::sendMessage, "sendMessage", 2));
        JSValue console = JS_NewObject(context);
        JS_SetPropertyStr(context, console, "log", JS_NewCFunction(context, &Impl::consoleLog, "log", 1));
        JS_SetPropertyStr(context, global, "console", console);
        JS_FreeValue(context, global);
    }

    // The pending exception's message and stack, and the exception cleared.
    QString takeException()
    {
        JSValue exception = JS_GetException(context);
        QString message = text(context, exception);
        if (JS_IsObject(exception)) {
            JSValue stack = JS_GetPropertyStr(context, exception, "stack");
            if (!JS_IsUndefined(stack))
                message += QLatin1Char('\n') + text(context, stack);
            JS_FreeValue(context, stack);
        }
        JS_FreeValue(context, exception);
        return message.trimmed();
    }

    Value toValue(JSValueConst v)
    {
        if (JS_IsUndefined(v) || JS_IsNull(v) || JS_IsFunction(context, v))
            return Value(nullptr);
        JSValue json = JS_JSONStringify(context, v, JS_UNDEFINED, JS_UNDEFINED);
        if (JS_IsException(json)) {
            qCWarning(lcJs).noquote() << "the answer of a script is no JSON data:" << takeException();
            return Value(nullptr);
        }
        Value out(nullptr);
        if (!JS_IsUndefined(json)) {
            if (const std::optional<Value> parsed = value::parse(text(context, json)))
                out = *parsed;
        }
        JS_FreeValue(context, json);
        return out;
    }
};

namespace {

std::unique_ptr<JsDeviceConfig> &holder()
{
    static std::unique_ptr<JsDeviceConfig> config;
    return config;
}

} // namespace

JsDeviceConfig::JsDeviceConfig() : m_impl(std::make_unique<Impl>()) {}

JsDeviceConfig::~JsDeviceConfig() = default;

JsDeviceConfig &JsDeviceConfig::instance()
{
    std::unique_ptr<JsDeviceConfig> &config = holder();
    if (!config)
        config.reset(new JsDeviceConfig());
    return *config;
}

void JsDeviceConfig::reset()
{
    holder().reset();
}

void JsDeviceConfig::addMessageHandler(const QString &channel, MessageHandler handler)
{
    if (!m_impl->handlers.contains(channel))
        m_impl->handlers.insert(channel, std::move(handler));
}

void JsDeviceConfig::setMessageHandler(const QString &channel, MessageHandler handler)
{
    m_impl->handlers.insert(channel, std::move(handler));
}

void JsDeviceConfig::setLimits(const Limits &limits)
{
    m_impl->limits = limits;
    m_impl->applyLimits();
}

const JsDeviceConfig::Limits &JsDeviceConfig::limits() const
{
    return m_impl->limits;
}

void *JsDeviceConfig::context() const
{
    return m_impl->context;
}

Value JsDeviceConfig::run(const QString &dataText, const QString &script, const QString &hookName)
{
    if (script.trimmed().isEmpty())
        throw std::invalid_argument("a script run needs a script");
    addMessageHandler(QStringLiteral("consoleLog"),
                      [](const QString &message) { qCInfo(lcJs).noquote() << message; });

    JSContext *ctx = m_impl->context;
    const QByteArray data = dataText.toUtf8();
    JSValue parsed = JS_ParseJSON(ctx, data.constData(), static_cast<size_t>(data.size()), "<data>");
    if (JS_IsException(parsed)) {
        const QString error = m_impl->takeException();
        throw std::invalid_argument("the data of a script is no JSON: " + error.toStdString());
    }
    JSValue global = JS_GetGlobalObject(ctx);
    JS_SetPropertyStr(ctx, global, "data", parsed); // takes the value
    JS_FreeValue(ctx, global);

    const QByteArray name = hookName.toUtf8();
    m_impl->interrupted = false;
    m_impl->deadline = std::chrono::steady_clock::now() + m_impl->limits.deadline;
    JSValue function = m_impl->compile(script, name);
    // JS_EvalFunction takes the function's reference.
    JSValue result = JS_IsException(function) ? function : JS_EvalFunction(ctx, function);
    m_impl->deadline = std::chrono::steady_clock::time_point::max();

    Value answer(nullptr);
    if (JS_IsException(result)) {
        const QString error = m_impl->takeException();
        if (m_impl->interrupted)
            qCWarning(lcJs).noquote() << "JavaScript hook" << hookName << "was stopped after"
                                      << m_impl->limits.deadline.count() << "ms:" << error;
        else
            qCWarning(lcJs).noquote() << "JavaScript hook" << hookName << "failed:" << error;
    } else {
        answer = m_impl->toValue(result);
    }
    JS_FreeValue(ctx, result);
    return answer;
}

JsDeviceConfig &createJsBase()
{
    return JsDeviceConfig::instance();
}

JsDeviceConfig &JsClient()
{
    return JsDeviceConfig::instance();
}
