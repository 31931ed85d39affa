#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class FileUtils;

// One failure as the error capture hands it around: what was thrown, where, and which part of the
// program reported it.
struct ErrorDetails {
    QString exception;
    QStringList stack; // one entry per frame; may be empty
    QString library;

    // Details of a caught exception (its what() text) for the given library.
    static ErrorDetails fromException(const std::exception &error, const QString &library);
    // Details whose stack arrives as one text (from a listener): split into lines.
    static ErrorDetails fromText(const QString &error, const QString &stackText, const QString &library);
};

namespace ErrorReport {

// The four fixed lines shown on the error screen and written first into the log file.
[[nodiscard]] QString fixedExplanation();
// Fixed explanation, a blank line, the exception, then each stack line followed by a line break.
[[nodiscard]] QString reportText(const ErrorDetails &details);
// The text shown once the log is written: the explanation and where the log file is ("null"
// when none could be written).
[[nodiscard]] QString errorMessage(const std::optional<QString> &path);

// The file service error logs are written through (not owned); the platform's by default. Tests
// pass one on their own folders. Answers the previous one (null for the default).
FileUtils *setFileUtils(FileUtils *files);
// Writes the text to a new "zandoro_log_<milliseconds>.txt" in the first log folder that can be
// found, never replacing an existing file; answers its path, or absent when none could be written.
std::optional<QString> writeLog(const QString &text);

} // namespace ErrorReport

// The current error callback of the program: every reported failure goes through it. The
// default logs the details.
namespace ErrorCallback {

using Callback = std::function<void(const ErrorDetails &)>;

[[nodiscard]] Callback current();
// Installs a callback (empty: none) and answers the previous one.
Callback set(Callback callback);
// Hands the details to the current callback, if any.
void report(const ErrorDetails &details);
// The callback in force at start: writes the details to the error log category.
void presentToLog(const ErrorDetails &details);

} // namespace ErrorCallback
