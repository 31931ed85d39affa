#pragma once

#include "core/foundation/error_report.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>

// Replaces a part of the window whose construction failed.
namespace ErrorWidget {

using Builder = std::function<QWidget *(const ErrorDetails &)>;

[[nodiscard]] Builder current();
Builder set(Builder builder);
// The replacement for a failed part: the installed builder's, or a plain text without one.
[[nodiscard]] QWidget *build(const ErrorDetails &details);
// Makes a part of the screen; one whose construction throws (or that comes back empty) is
// reported and replaced by the error screen, so a failing part never leaves a blank or stuck view.
[[nodiscard]] QWidget *buildOrReplace(const std::function<QWidget *()> &make);

} // namespace ErrorWidget

// Error capture for the whole run. Made once at start-up: it keeps the error callback and widget
// builder that were in force and installs a guarded callback that drops only re-entrant reports
// (an error raised while an earlier one is being reported); the guard is released on every exit,
// so one failure never silences the errors that follow.
class ErrorHandler {
public:
    ErrorHandler();
    ~ErrorHandler();
    ErrorHandler(const ErrorHandler &) = delete;
    ErrorHandler &operator=(const ErrorHandler &) = delete;

    // Makes builder the error-widget builder and installs the guarded callback again.
    void setBuilder(ErrorWidget::Builder builder);
    [[nodiscard]] bool isReporting() const { return m_reporting; }

    // Starts the application once per process: installs the listeners for uncaught errors
    // (detached tasks, terminate, fatal messages) and runs startApp, reporting what it throws.
    static void runApp(const std::function<void()> &startApp);
    [[nodiscard]] static bool ranApp();
    // Reports an uncaught error with the library "error_handler".
    static void reportError(const QString &error, const QStringList &stack);
    static void reportError(const QString &error, const QString &stackText);

private:
    void guardedCallback(const ErrorDetails &details);

    ErrorCallback::Callback m_previousCallback;
    ErrorWidget::Builder m_previousBuilder; // kept, never used again
    bool m_reporting = false;
};

// Runs one event delivery; an exception escaping it is reported (library "error_handler") and the
// delivery answers false, so the event loop goes on.
bool deliverGuarded(const std::function<bool()> &deliver);

// The application object: an exception that escapes an event handler is reported instead of
// ending the program.
class PontumApplication : public QApplication {
    Q_OBJECT
public:
    PontumApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The error screen of one failure: a page titled "Error" that writes the log file and then says
// where it is.
class ZanErrorWidgetWithAppBar {
public:
    explicit ZanErrorWidgetWithAppBar(ErrorDetails details) : m_details(std::move(details)) {}
    [[nodiscard]] QWidget *showWidget() const;

private:
    ErrorDetails m_details;
};
