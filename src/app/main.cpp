#include "core/foundation/error_report.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/record_classes.h"
#include "core/session/local_app_instance_source.h"
#include "core/session/settings_state.h"
#include "ui/shell/error_handler.h"
#include "ui/shell/main_window.h"
#include "ui/shell/stand_in_pages.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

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

} // namespace

int main(int argc, char **argv)
{
    PontumApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZanDoro"));
    QApplication::setApplicationName(QStringLiteral("Pontum"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pontum"));

    try {
        SettingsState::instance().prefs = openPreferences();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Pontum cannot start: %s\n", e.what());
        return 1;
    }

    ErrorHandler handler;
    handler.setBuilder([](const ErrorDetails &details) { return ZanErrorWidgetWithAppBar(details).showWidget(); });
    registerStandInPages();
    registerRecordClasses();
    // Instance passwords and client secrets are stored protected; their key is found (or made)
    // before the first instances are read.
    AppInstanceSecrets::setKeyLocation(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    LocalAppInstanceSource instances;
    GlobalStates::setAppInstanceSource(&instances);

    std::unique_ptr<MainWindow> window;
    ErrorHandler::runApp([&window] {
        window = std::make_unique<MainWindow>();
        window->show();
    });
    return QApplication::exec();
}
