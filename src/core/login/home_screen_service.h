#pragma once

#include "core/db/app_assets.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/login/config_import.h"
#include "core/metadata/zandoro_application.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <vector>

class QSettings;

Q_DECLARE_LOGGING_CATEGORY(lcConfigLoad)

// Where the standard configuration files come from.
struct ConfigFileSources {
    AppAssets::Loader assets = &AppAssets::load;
    // Base address of the standard-configuration file server; empty when this installation has
    // none, in which case the server files of a standard set are left out.
    QString fileServer;

    // The preference that holds the file server's base address.
    static inline const QString kFileServerSetting = QStringLiteral("StandardConfigServer");
    [[nodiscard]] static ConfigFileSources fromSettings(const QSettings &settings);
};

// One file of an application's standard set.
struct StandardConfigFileRef {
    bool onServer = false;
    QString path;  // asset path, or the file name on the file server ("/pontum_x_3.txt")
    friend bool operator==(const StandardConfigFileRef &, const StandardConfigFileRef &) = default;
};

// A load that cannot start: no application given, or none stored under its id.
class ConfigLoadError : public std::runtime_error
{
public:
    explicit ConfigLoadError(const QString &why)
        : std::runtime_error(why.toStdString())
    {
    }
};

// Fills the local configuration tables with an application's menu paths and form fields from
// its standard configuration files, and imports configuration export files.
//
// A load replaces the application's own menu paths (those of its back-end kind and its code) and
// their form fields in one transaction; other applications' paths of the same kind stay. Every
// file is fetched and checked first, then the old rows are deleted and the new ones inserted; any failure rolls all of it back, so the configuration that was there stays
// as it was, and the answer says why. The tuples of the files are read as data and bound to one
// prepared statement per table; no text of a file ever becomes SQL.
//
// UI thread only. The object holds only its sources; each call copies them, so a call may
// outlive the object.
class HomeScreenService
{
public:
    explicit HomeScreenService(ConfigFileSources sources = {});

    // Loads the configuration of the application stored under zandoroApplication's id. Answers
    // nothing on success, else a message for the user. Throws ConfigLoadError when no application
    // is given or none is stored under its id (nothing changes then).
    //   - a custom application ("External") loads the addresses of its configFilePath;
    //   - any other application with a configFilePath loads those addresses;
    //   - otherwise the standard set of applicationType, or of the application type that
    //     entityType stands for, then the local menus are repaired.
    // When entityType is given, the application's menu paths of that kind and their form fields
    // are replaced. Loaded rows get new ids; form fields follow their menu paths.
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    completeInitialDataLoad(std::optional<ApplicationType> applicationType, std::optional<EntityType> entityType,
                            std::optional<ZandoroApplication> zandoroApplication) const;

    // Adds the rows of a decoded configuration export file (see ConfigImport).
    [[nodiscard]] QCoro::Task<ConfigImportReport> completeInitialDataLoadFromMap(Value map) const;

    // Repairs the entity definitions of local menu paths whose text is not JSON because objects
    // inside it were stored as quoted texts. A text that parses is left alone; a repair is saved
    // only when its result parses. Answers how many rows were repaired.
    static int validateLocalMenus();

    [[nodiscard]] static std::optional<ApplicationType> getApplicationTypeFromEntityType(std::optional<EntityType> type);
    // The files of an application type's standard set, menu paths first; empty for types
    // without one.
    [[nodiscard]] static std::vector<StandardConfigFileRef> standardSet(ApplicationType type);

    // Why an address may not be fetched, or nothing: configuration files come over https with
    // the certificate checked; plain http only from this machine.
    [[nodiscard]] static std::optional<QString> refusedAddress(const QUrl &url);

    static inline const QString kMissingPathMessage = QStringLiteral(
        "Configuration file path is missing. Please provide the full path of the configuration file of your custom "
        "applications.Ex: https://config.example.com/pontum/my_application_1.txt");
    static inline const QString kMissingTypeMessage = QStringLiteral("Application Type is missing. Enter application and try again ");
    static inline const QString kServerFailurePrefix = QStringLiteral("Unable to load configuration file from server : ");

private:
    ConfigFileSources m_sources;
};
