#include "core/db/db_connection.h"
#include "core/foundation/error_report.h"
#include "core/foundation/start_up_heap.h"
#include "core/session/local_app_instance_source.h"
#include "core/session/settings_state.h"
#include "ui/app/app_composition.h"
#include "ui/kit/material_icon.h"
#include "ui/shell/error_handler.h"
#include "ui/shell/main_window.h"
#include "ui/shell/theme.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#include <locale.h>
#define PONTUM_EARLY_FONTCONFIG 1
#endif

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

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

// The folder of the database and the secrets key file.
QString writableDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        throw std::runtime_error("the data folder " + folder.toStdString() + " cannot be written");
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

// The start's heap settings end once the first screen is painted (its window's pixels are taken
// from the heap made ready for it).
class StartUpHeapRelease : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { StartUpHeap::release(); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// The fonts are read on a thread of their own while Qt starts, as soon as the program runs:
// fontconfig's configuration (dozens of XML files), then, once the application object exists,
// Qt's font database and the icon font. Both are thread-safe, and every first screen needs them
// before its first text is measured; on the main thread they were about a fifth of the time to the
// first screen. Fontconfig reads in the environment's locale, as it would under Qt, set for its
// thread alone: the program's own locale is Qt's to set, later, while the reader may still run.
// Before the fonts the thread faults in the heap reserved for the first screen (StartUpHeap).
class EarlyFonts {
public:
    static EarlyFonts &instance()
    {
        static EarlyFonts fonts;
        return fonts;
    }

    void start() { m_thread = std::thread([this] { read(); }); }

    // The application object exists: Qt's font database may be read.
    void applicationReady()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_next = Next::qtFonts;
        }
        m_changed.notify_one();
    }

    // Before the first text is measured. Without the application object (a start that failed
    // first) the reader stops after fontconfig.
    void wait()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_next == Next::waiting)
                m_next = Next::stop;
        }
        m_changed.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    ~EarlyFonts() { wait(); }
    EarlyFonts(const EarlyFonts &) = delete;
    EarlyFonts &operator=(const EarlyFonts &) = delete;

private:
    EarlyFonts() = default;

    void read()
    {
        (void)StartUpHeap::prefault();
#ifdef PONTUM_EARLY_FONTCONFIG
        locale_t environmentLocale = newlocale(LC_ALL_MASK, "", locale_t{});
        if (environmentLocale)
            uselocale(environmentLocale);
        FcInit();
        if (environmentLocale) {
            uselocale(LC_GLOBAL_LOCALE);
            freelocale(environmentLocale);
        }
#endif
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_next != Next::waiting; });
        if (m_next != Next::qtFonts)
            return;
        lock.unlock();
        (void)QFontDatabase::families();
        (void)MaterialIcon::family();
    }

    enum class Next { waiting, qtFonts, stop };
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Next m_next = Next::waiting;
};

// The heap is reserved and the reader started before the libraries' own static initialisers run
// (about 5 ms of a start, Qt's among them): an ELF program's pre-initialisers run once everything
// is loaded and the C library is ready, before any library constructor. Elsewhere, before the
// program's other statics.
void startEarlyFonts()
{
    (void)StartUpHeap::reserve();
    EarlyFonts::instance().start();
}
#if defined(__ELF__)
void startEarlyFontsFirst(int, char **, char **)
{
    startEarlyFonts();
}
__attribute__((section(".preinit_array"), used)) void (*const kStartEarlyFonts)(int, char **, char **) = &startEarlyFontsFirst;
#else
__attribute__((constructor(101))) void startEarlyFontsBeforeStatics()
{
    startEarlyFonts();
}
#endif

} // namespace

int main(int argc, char **argv)
{
    PontumApplication app(argc, argv);
    EarlyFonts::instance().applicationReady();
    QApplication::setOrganizationName(QStringLiteral("ZanDoro"));
    QApplication::setApplicationName(QStringLiteral("Pontum"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pontum"));

    QString dataFolder;
    try {
        SettingsState::instance().prefs = openPreferences();
        dataFolder = writableDataFolder();
    } catch (const std::exception &e) {
        EarlyFonts::instance().wait();
        return cannotStart(QString::fromUtf8(e.what()));
    }

    ErrorHandler handler;
    handler.setBuilder([](const ErrorDetails &details) { return ZanErrorWidgetWithAppBar(details).showWidget(); });
    StartUpHeapRelease heapRelease;
    app.installEventFilter(&heapRelease);
    StartUpProbe probe;
    if (qEnvironmentVariableIsSet("PONTUM_STARTUP_PROBE"))
        app.installEventFilter(&probe);
    AppComposition::install(dataFolder);
    LocalAppInstanceSource instances(/*keyAfterFirstRead=*/true);
    session::setAppInstanceSource(&instances);

    // The database opens while fontconfig may still be reading: the first screen reads it anyway.
    // A file that cannot be opened is told as before, by the start-up tasks and the error page
    // below (each use tries the open again; the failure is logged once).
    try {
        (void)DbConnection::instance().database();
    } catch (const std::exception &) {
    }
    EarlyFonts::instance().wait(); // before the first text is measured
    // The app's font before the first widget: widgets made under the platform's font would each
    // load a font engine of it, measured once and never shown.
    applyAppFont();
    std::unique_ptr<MainWindow> window;
    ErrorHandler::runApp([&window] {
        window = std::make_unique<MainWindow>();
        window->show();
        // A database that cannot be opened shows the error page now, not at some later screen.
        // The error page writes the failure's log file; the connection does not write a second one.
        (void)DbConnection::instance().databaseReportedByCaller();
        if (const std::optional<QString> notice = DbConnection::instance().takeRecoveryNotice()) {
            auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Database"), *notice, QMessageBox::Ok,
                                        window.get());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
    });
    return QApplication::exec();
}
