#include "core/foundation/error_report.h"

#include "core/foundation/file_utils.h"
#include "core/foundation/service_slot.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcErrors, "pontum.errors")

ErrorDetails ErrorDetails::fromException(const std::exception &error, const QString &library)
{
    return {QString::fromUtf8(error.what()), {}, library};
}

ErrorDetails ErrorDetails::fromText(const QString &error, const QString &stackText, const QString &library)
{
    QStringList lines = stackText.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return {error, lines, library};
}

namespace ErrorReport {
namespace {
ServiceSlot<FileUtils *> g_files("file service of the error logs");
} // namespace

QString fixedExplanation()
{
    return QStringLiteral("An unknown error has occurred.\n"
                          "You can view the details in the log file.\n"
                          "Click on the back button to navigate back to the last screen.\n"
                          "If the back button is not visible or does not work, then reopen the application");
}

QString reportText(const ErrorDetails &details)
{
    try {
        QString text = fixedExplanation() + QStringLiteral("\n\n") + details.exception;
        for (const QString &line : details.stack)
            text += line + QLatin1Char('\n');
        return text;
    } catch (...) {
        return QStringLiteral("Error");
    }
}

QString errorMessage(const std::optional<QString> &path)
{
    return fixedExplanation() + QStringLiteral("\nLog file is available at ") + path.value_or(QStringLiteral("null"));
}

FileUtils *setFileUtils(FileUtils *files)
{
    return g_files.set(files);
}

std::optional<QString> writeLog(const QString &text)
{
    try {
        FileUtils &files = g_files.get() ? *g_files.get() : FileUtils::instance();
        auto path = files.createFile(FilePurpose::WriteLog, std::nullopt, text.toUtf8());
        if (!path)
            qCWarning(lcErrors) << "no folder could take the error log";
        return path;
    } catch (const std::exception &e) {
        qCWarning(lcErrors) << "writing the error log failed:" << e.what();
        return std::nullopt;
    }
}

} // namespace ErrorReport

namespace ErrorCallback {
namespace {
ServiceSlot<Callback> g_callback("error callback", presentToLog);
} // namespace

Callback current()
{
    return g_callback.get();
}

Callback set(Callback callback)
{
    return g_callback.set(std::move(callback));
}

void report(const ErrorDetails &details)
{
    if (const Callback &callback = g_callback.get())
        callback(details);
}

void presentToLog(const ErrorDetails &details)
{
    qCCritical(lcErrors).noquote() << "[" + details.library + "]" << details.exception
                                   << details.stack.join(QLatin1Char('\n'));
}

} // namespace ErrorCallback
