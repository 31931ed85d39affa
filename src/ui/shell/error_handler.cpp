#include "ui/shell/error_handler.h"

#include "core/foundation/service_slot.h"
#include "core/foundation/task.h"
#include "core/shell/screen_state.h"
#include "ui/shell/error_page.h"

#include <QLabel>
#include <QLoggingCategory>

#include <cstdio>
#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcErrorHandler, "pontum.errors.handler")

namespace ErrorWidget {
namespace {
ServiceSlot<Builder> g_builder("error page");
} // namespace

Builder current()
{
    return g_builder.get();
}

Builder set(Builder builder)
{
    return g_builder.set(std::move(builder));
}

QWidget *build(const ErrorDetails &details)
{
    if (const Builder &builder = g_builder.get()) {
        try {
            if (QWidget *w = builder(details))
                return w;
        } catch (const std::exception &e) {
            qCCritical(lcErrorHandler) << "the error screen itself failed:" << e.what();
        }
    }
    auto *fallback = new QLabel(QStringLiteral("Error"));
    fallback->setAlignment(Qt::AlignCenter);
    return fallback;
}

QWidget *buildOrReplace(const std::function<QWidget *()> &make)
{
    try {
        QWidget *part = make();
        if (!part)
            throw std::runtime_error("the page factory made no page");
        return part;
    } catch (const std::exception &e) {
        const ErrorDetails details = ErrorDetails::fromException(e, QStringLiteral("widgets library"));
        ErrorCallback::report(details);
        return build(details);
    }
}

} // namespace ErrorWidget

namespace {

ErrorHandler *g_handler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;
QtMessageHandler g_previousMessageHandler = nullptr;

void onTerminate()
{
    // Last chance: write what is known to the log before the process ends.
    QString what = QStringLiteral("terminate called");
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
            what = QStringLiteral("unknown exception");
        }
    }
    const ErrorDetails details{what, {}, QStringLiteral("error_handler")};
    ErrorReport::writeLog(ErrorReport::reportText(details));
    ErrorCallback::report(details);
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        const ErrorDetails details{message, {}, QStringLiteral("error_handler")};
        ErrorReport::writeLog(ErrorReport::reportText(details));
    }
    if (g_previousMessageHandler) {
        g_previousMessageHandler(type, context, message);
    } else {
        // Qt's own output, which installing a handler would otherwise silence.
        const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
    }
}

} // namespace

ErrorHandler::ErrorHandler() : m_previousCallback(ErrorCallback::current()), m_previousBuilder(ErrorWidget::current())
{
    g_handler = this;
    ErrorCallback::set([this](const ErrorDetails &details) { guardedCallback(details); });
}

ErrorHandler::~ErrorHandler()
{
    if (g_handler == this) {
        g_handler = nullptr;
        ErrorCallback::set(m_previousCallback);
        ErrorWidget::set(m_previousBuilder);
    }
}

void ErrorHandler::setBuilder(ErrorWidget::Builder builder)
{
    ErrorWidget::set(std::move(builder));
    ErrorCallback::set([this](const ErrorDetails &details) { guardedCallback(details); });
}

void ErrorHandler::guardedCallback(const ErrorDetails &details)
{
    if (m_reporting)
        return; // re-entrant: an error raised while reporting another one
    m_reporting = true;
    struct Release {
        bool &flag;
        ~Release() { flag = false; }
    } release{m_reporting};
    if (!m_previousCallback)
        return;
    try {
        m_previousCallback(details);
    } catch (const std::exception &e) {
        qCCritical(lcErrorHandler) << "reporting an error failed:" << e.what();
    } catch (...) {
        qCCritical(lcErrorHandler) << "reporting an error failed";
    }
}

void ErrorHandler::runApp(const std::function<void()> &startApp)
{
    bool &started = ScreenState::instance().appStarted;
    if (started)
        return;
    started = true;
    static bool listening = false; // once per process, even when tests start the app again
    if (!listening) {
        listening = true;
        task::setUnhandledReporter(
            [](const std::exception &e) { reportError(QString::fromUtf8(e.what()), QString()); });
        g_previousTerminate = std::set_terminate(onTerminate);
        g_previousMessageHandler = qInstallMessageHandler(onMessage);
    }
    try {
        startApp();
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()), QString());
    }
}

bool ErrorHandler::ranApp()
{
    return ScreenState::instance().appStarted;
}

void ErrorHandler::reportError(const QString &error, const QStringList &stack)
{
    ErrorCallback::report({error, stack, QStringLiteral("error_handler")});
}

void ErrorHandler::reportError(const QString &error, const QString &stackText)
{
    ErrorCallback::report(ErrorDetails::fromText(error, stackText, QStringLiteral("error_handler")));
}

PontumApplication::PontumApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool PontumApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool deliverGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &e) {
        ErrorHandler::reportError(QString::fromUtf8(e.what()), QString());
    } catch (...) {
        ErrorHandler::reportError(QStringLiteral("unknown exception"), QString());
    }
    return false;
}

QWidget *ZanErrorWidgetWithAppBar::showWidget() const
{
    return new ErrorPage(ErrorReport::reportText(m_details));
}
