// Prepares a home for the start-up measurement of an installed application: installs the sample
// application into the data folder the app itself would use (the same organisation and
// application names, so the same folders under HOME and the XDG variables), as a user does on
// the Applications screen. Exits 0 when the sample application is installed.
#include "core/admin/zandoro_application_service.h"
#include "core/db/db_connection.h"
#include "core/metadata/initial_database.h"
#include "core/session/settings_state.h"
#include "ui/app/app_composition.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZanDoro"));
    QApplication::setApplicationName(QStringLiteral("Pontum"));

    QString configFolder = qEnvironmentVariable("PONTUM_CONFIG_DIR");
    if (configFolder.isEmpty())
        configFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(configFolder) || !QDir().mkpath(dataFolder)) {
        std::fprintf(stderr, "cannot make the settings and data folders\n");
        return 1;
    }
    SettingsState::instance().prefs =
        std::make_shared<QSettings>(QDir(configFolder).filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // The files the app ships lie beside the app, not beside this program.
    DbConnection::instance().setAssetLoader([](const QString &assetPath) -> std::optional<QByteArray> {
        QFile file(QDir(QStringLiteral(PONTUM_APP_DIR)).filePath(assetPath));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    });
    AppComposition::install(dataFolder);

    for (const ZandoroApplication &application : ZandoroApplicationService::allApplications()) {
        if (application.code != QLatin1String(InitialDatabase::kSampleApplicationCode))
            continue;
        const std::optional<QString> failure =
            QCoro::waitFor(ZandoroApplicationService().installApplication(application, ZandoroApplicationService::kInstall));
        if (failure && !failure->isEmpty()) {
            std::fprintf(stderr, "the sample application did not install: %s\n", qPrintable(*failure));
            return 1;
        }
        SettingsState::instance().prefs->sync();
        return 0;
    }
    std::fprintf(stderr, "the database lists no sample application\n");
    return 1;
}
