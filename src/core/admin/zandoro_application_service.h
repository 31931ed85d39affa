#pragma once

#include "core/foundation/enums.h"
#include "core/login/home_screen_service.h"
#include "core/metadata/zandoro_application.h"
#include "core/shell/dialog_service.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What pressing an application's button came to.
struct [[gnu::abi_tag("cxx11")]] InstallOutcome {
    UserAction answer = UserAction::No;  // the confirmation's answer
    QString button;                      // "Install", "Uninstall"
    bool succeeded = false;              // confirmed, and the action did all it had to
    QString message;                     // why it failed (the load's own words), empty on success
};

// The installer of the Applications screen: installs an application's standard configuration,
// uninstalls it, and resets the local database to the one shipped with the app.
//
// Installing loads the application's standard configuration in one transaction that replaces only
// that application's menu paths (of its kind and code) with their form fields; a load that reports
// a problem changes nothing and leaves the application not installed. Uninstalling deletes the same
// paths and fields and marks the application not installed, together. Paths of other applications
// of the same kind stay either way.
//
// The object only holds its options: each operation runs on a copy of them, so it may outlive the
// screen that started it.
class ZandoroApplicationService {
public:
    // Opens the progress pop-up (message, title); the Applications screen installs one that also
    // shows the installer's hints. The dialog service's plain pop-up by default.
    using ProgressOpener = std::function<std::unique_ptr<ProgressHandle>(QObject *context, const QString &message,
                                                                         const QString &title)>;
    static ProgressOpener setProgressOpener(ProgressOpener opener);
    // Opens the installer's progress pop-up through the installed opener.
    [[nodiscard]] static std::unique_ptr<ProgressHandle> openProgressPopUp(QObject *context, const QString &message,
                                                                         const QString &title);

    struct Options {
        ConfigFileSources sources;
        std::function<QString()> updateSchema;  // the schema upgrade run before installing
    };
    // The app's sources (the files shipped with it, the file server of the settings) and the local
    // schema upgrade.
    [[nodiscard]] static Options appOptions();

    explicit ZandoroApplicationService(Options options = appOptions());

    static inline const QString kInstall = QStringLiteral("Install");
    static inline const QString kUninstall = QStringLiteral("Uninstall");
    static inline const QString kViewOnly = QStringLiteral("ViewOnly");
    // The button of an application's row: "ViewOnly" for the local configuration (code "local" in
    // any case), else "Uninstall" when installed, else "Install".
    [[nodiscard]] static QString buttonText(const ZandoroApplication &application);
    [[nodiscard]] static QColor buttonColor(const QString &buttonText);
    // The installer's fifteen hints, shown one after another while it works.
    [[nodiscard]] static const QStringList &progressTexts();

    // Asks "Do you really want to <button> <name>"; on Yes shows the progress pop-up, brings the
    // schema up to date, installs or uninstalls, reloads the installed applications and their
    // instances, and closes the pop-up it opened (only that one, only when still open). On any
    // other answer shows "<button> action is cancelled" and changes nothing. "ViewOnly" does
    // nothing. Never throws: a failure comes back as the outcome's message.
    [[nodiscard]] QCoro::Task<InstallOutcome> btnOnPress(QObject *context, QString btnName, ZandoroApplication application) const;
    // Installs ("Install") or uninstalls (any other button). Answers nothing on success, else why
    // it failed; the application is marked installed only when its load succeeded.
    [[nodiscard]] QCoro::Task<std::optional<QString>> installApplication(ZandoroApplication application, QString btnName) const;
    // The outcome's notice on the page of `context`: green "Action is complete " on success, the
    // red error notice with the reason on failure; nothing for a cancelled or view-only press.
    static void showOutcome(QObject *context, const InstallOutcome &outcome);

    // Every stored application in table order; empty (and logged) when they cannot be read.
    [[nodiscard]] static std::vector<ZandoroApplication> allApplications();

    // Factory reset: the shipped database replaces the local one; caches and the loaded
    // applications and instances start afresh.
    static QCoro::Task<void> reInitialize();

private:
    static QCoro::Task<InstallOutcome> pressed(Options options, QObject *context, QString btnName, ZandoroApplication application);
    static QCoro::Task<std::optional<QString>> install(Options options, ZandoroApplication application, QString btnName);

    Options m_options;
};
