#pragma once

// The app as a user starts it, for benchmarks of what a user opens: started as `main` starts it
// (RunningApp::start) on a data folder of its own, the shipped database with the sample
// application's configuration files, the real window offscreen and a credential store in memory.
#include "bench_support.h"

#include "core/admin/zandoro_application_service.h"
#include "core/db/app_assets.h"
#include "core/db/db_connection.h"
#include "core/foundation/plugin_loader.h"
#include "core/lov/local_schedule_program.h"
#include "core/login/standard_config_writer.h"
#include "core/metadata/initial_database.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "support/fake_credential_store.h"
#include "ui/app/app_composition.h"
#include "ui/app/app_start.h"
#include "ui/login/instance_list.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/shell/main_window.h"
#include "ui/shell/navigator.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace bench {

// A finger's tap on the widget: a press and a release at its middle.
inline void tap(QWidget *widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Turns the event loop `turns` times (a zero timer each), so that what a step posted (layouts,
// paints, deferred deletes) has run.
inline void turnLoop(int turns)
{
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

class AppOnScreen {
public:
    // Starts the app at the window size given; with `installSample`, the sample application is
    // installed first (the app opens on its login card), as a user installs it.
    explicit AppOnScreen(QSize size = QSize(1280, 800), bool installSample = false)
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        LocalScheduleProgram::instance().reset();
        m_prefs = std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        SettingsState::instance().prefs = m_prefs;
        const QString data = m_dir.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        static const std::map<QString, QByteArray> files = [] {
            std::map<QString, QByteArray> all = StandardConfigWriter::sampleApplicationFiles();
            all[AppAssets::kInitialDatabase] = InitialDatabase::gzipped(InitialDatabase::Contents::shipped);
            return all;
        }();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(data);
        db.setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
            const auto found = files.find(path);
            return found == files.end() ? std::nullopt : std::optional<QByteArray>(found->second);
        });
        const StartOptions options{.dataFolder = data,
                                   .pluginFolder = Plugins::folder(),
                                   .credentialStore = std::make_shared<FakeCredentialStore>(),
                                   .windowSize = size};
        if (installSample) {
            AppComposition::install(options.dataFolder, options.credentialStore);
            for (const ZandoroApplication &application : ZandoroApplicationService::allApplications())
                if (application.code == QLatin1String(InitialDatabase::kSampleApplicationCode)) {
                    const ZandoroApplicationService service; // outlives its task: the wait is below
                    auto done = std::make_shared<bool>(false);
                    auto installing = service.installApplication(application, ZandoroApplicationService::kInstall);
                    (void)flagDone(std::move(installing), done);
                    waitFor([&] { return *done; });
                }
        }
        m_app = RunningApp::start(options);
    }
    ~AppOnScreen()
    {
        m_app.reset();
        LocalScheduleProgram::instance().reset();
        DbConnection::instance().close();
        GlobalStates::reset();
    }
    AppOnScreen(const AppOnScreen &) = delete;
    AppOnScreen &operator=(const AppOnScreen &) = delete;

    [[nodiscard]] MainWindow *window() const { return m_app ? m_app->window() : nullptr; }
    [[nodiscard]] Navigator *navigator() const { return window() ? window()->findChild<Navigator *>() : nullptr; }
    [[nodiscard]] QWidget *topPage() const { return navigator() ? navigator()->top() : nullptr; }

    // The first visible widget of that class and name in the window.
    template <typename W>
    [[nodiscard]] W *visible(const QString &name) const
    {
        if (!window())
            return nullptr;
        for (W *w : window()->findChildren<W *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Turns the event loop until the condition holds; false when it never did.
    static bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    // Chooses the sample instance on the login card and signs in; true on its dashboard.
    bool signIn()
    {
        InstanceListWidget *card = nullptr;
        if (!waitFor([&] { return (card = visible<InstanceListWidget>(QStringLiteral("instanceLov"))) != nullptr; }))
            return false;
        card->choose(card->indexOfKey(QStringLiteral("Instance_Sample_0")));
        auto *button = visible<QAbstractButton>(QStringLiteral("loginBtn"));
        if (!button)
            return false;
        button->click();
        return waitFor([&] {
            return topPage() && topPage()->objectName().startsWith(QLatin1String("DefaultDashboard"));
        });
    }

    // Opens the side drawer of the page on top; answers its visible entry of that caption, or null.
    NavigationListTile *drawerEntry(const QString &caption)
    {
        auto *open = visible<QAbstractButton>(QStringLiteral("openDrawer"));
        if (!open)
            return nullptr;
        open->click();
        NavigationListTile *entry = nullptr;
        (void)waitFor([&] {
            for (NavigationListTile *tile : window()->findChildren<NavigationListTile *>())
                if (tile->isVisible() && tile->caption() == caption)
                    entry = tile;
            return entry != nullptr;
        }, std::chrono::seconds(10));
        return entry;
    }

private:
    template <typename T>
    static QCoro::Task<void> flagDone(QCoro::Task<T> task, std::shared_ptr<bool> done)
    {
        (void)co_await std::move(task);
        *done = true;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<QSettings> m_prefs;
    std::unique_ptr<RunningApp> m_app;
};

} // namespace bench
