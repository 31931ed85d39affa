#include "core/foundation/error_report.h"
#include "core/rules/own_threads.h"
#include "core/session/settings_state.h"
#include "ui/app/app_start.h"
#include "ui/shell/error_handler.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The preferences store: an INI file in the config folder (PONTUM_CONFIG_DIR overrides it).
std::shared_ptr<QSettings> openPreferences()
{
    QString folder = qEnvironmentVariable("PONTUM_CONFIG_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the settings folder " + folder.toStdString());
    auto prefs = std::make_shared<QSettings>(QDir(folder).filePath(QStringLiteral("settings.ini")),
                                             QSettings::IniFormat);
    if (prefs->status() != QSettings::NoError)
        throw std::runtime_error("cannot read the settings file " + prefs->fileName().toStdString());
    return prefs;
}

// Before the window exists a failure can only be told in a message box of its own; stderr alone
// is seen by nobody who started the app from a menu.
int cannotStart(const QString &why)
{
    std::fprintf(stderr, "Pontum cannot start: %s\n", why.toLocal8Bit().constData());
    QMessageBox::critical(nullptr, QStringLiteral("Pontum cannot start"), why);
    return 1;
}

// The folder of the database and the secrets key file. One made here is this user's alone,
// whatever the process's file mask: a folder others may write is refused at start.
QString writableDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const bool existed = !folder.isEmpty() && QFileInfo::exists(folder);
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        throw std::runtime_error("the data folder " + folder.toStdString() + " cannot be written");
    if (!existed)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// The process's own peak resident memory in KiB (VmHWM), for the start-up measurement.
long ownPeakKiB()
{
    long peak = 0;
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
                break;
        std::fclose(status);
    }
    return peak;
}

// The start-up measurement (bench/startup.sh) starts the app with PONTUM_STARTUP_PROBE set: once
// the first screen (the login card, or the Applications screen without instances) is painted,
// the app says so on its standard output with its peak memory, and quits.
class StartUpProbe : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && onFirstScreen(watched)) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("first-screen %ld\n", ownPeakKiB());
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A widget of the first screen: the screen itself or anything inside it. Qt sends no paint
    // event to a widget that its opaque children cover whole (the Applications screen's page).
    static bool onFirstScreen(QObject *watched)
    {
        for (QObject *o = watched; o; o = o->parent())
            if (o->objectName() == QLatin1String("loginCard") || o->objectName() == QLatin1String("ApplicationListScreen"))
                return true;
        return false;
    }

    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    PontumApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZanDoro"));
    QApplication::setApplicationName(QStringLiteral("Pontum"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pontum"));

    QString dataFolder;
    try {
        SettingsState::instance().prefs = openPreferences();
        dataFolder = writableDataFolder();
    } catch (const std::exception &e) {
        return cannotStart(QString::fromUtf8(e.what()));
    }

    ErrorHandler handler;
    StartUpProbe probe;
    if (qEnvironmentVariableIsSet("PONTUM_STARTUP_PROBE"))
        app.installEventFilter(&probe);
    const std::unique_ptr<RunningApp> running = RunningApp::start(
        {.dataFolder = dataFolder,
         .pluginFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"))});
    if (const std::optional<QString> refusal = running->refusal())
        return cannotStart(*refusal);
    const int exitCode = QApplication::exec();
    // The window is gone; what our threads still do must end before the app's objects and
    // statics go. A hook stuck in a built-in past its deadline does not hold the exit for long.
    if (!OwnThreads::waitForAll(std::chrono::seconds(10)))
        std::fprintf(stderr, "Pontum: work of its own still ran 10 s after the window closed\n");
    return exitCode;
}
