#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/file_utils.h"
#include "core/foundation/value.h"
#include "core/login/config_import.h"
#include "core/shell/metadata_generators.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class Database;
class QSettings;

// Moving a configuration between installations: the configuration export file (every
// configuration table in one file), its import from the configuration server, a web address or a
// local file, and the exchange with the configuration server. UI thread only.
namespace ConfigTransfer {

// A failed transfer; the text is the whole message shown to the user.
class TransferError : public std::runtime_error {
public:
    explicit TransferError(const QString &why) : std::runtime_error(why.toStdString()) {}
    [[nodiscard]] QString text() const { return QString::fromUtf8(what()); }
};

inline const QString kExportConfiguration = QStringLiteral("Export Configuration");
inline const QString kImportConfiguration = QStringLiteral("Import Configuration");
inline const QString kFormDataError = QStringLiteral("Error in getting form data : ");
inline const QString kExportedTo = QStringLiteral("\nDocuments are successfully  exported to ");
inline const QString kImportedFrom = QStringLiteral("\nDocuments are successfully  imported from ");
inline const QString kImportCancelled = QStringLiteral("The import was cancelled; nothing was changed.");

// Settings of the import sources and of the configuration server.
inline const QString kImportSourceSetting = QStringLiteral("ConfigImport");
inline const QString kImportLocalSetting = QStringLiteral("ConfigImportLocal");
inline const QString kPathSyncSetting = QStringLiteral("PathSyncStatus");
inline const QString kServerSchemeSetting = QStringLiteral("ConfigServerScheme");
inline const QString kServerHostSetting = QStringLiteral("ConfigServerHost");
inline const QString kServerPortSetting = QStringLiteral("ConfigServerPort");
// The configuration server's resource of menu-path configurations.
inline const QString kResourcePath = QStringLiteral("/rest/qvm-menu-header");

// The configuration server's base address: plain http on port 8080 of this machine unless the
// settings say otherwise; https is allowed.
struct ServerAddress {
    QString scheme = QStringLiteral("http");
    QString host = QStringLiteral("localhost");
    int port = 8080;

    // The stored settings, each falling back to its default when unset or blank. Throws
    // TransferError for a scheme other than http or https, or a port outside 1..65535.
    [[nodiscard]] static ServerAddress fromSettings(const QSettings &settings);
    [[nodiscard]] QUrl base() const;
};

// Whether nobody on the way can read or change what an address carries: https, or a file.
[[nodiscard]] bool isProtected(const QUrl &url);

// The entity-definition text with the lists that were stored inside it as quoted JSON texts put
// back as lists (at any depth). Text that is not JSON, or holds no such list, is answered as it is.
[[nodiscard]] QString restoredEntityDefinition(const QString &text);
// Every menu_path row, in id order, with its entity definition restored. Throws DbError.
[[nodiscard]] std::vector<Value> menuPathRows(Database &db);

// The eleven classes of the configuration export file, in file order, and their tables.
[[nodiscard]] const std::vector<std::pair<QString, QString>> &exportedClasses();

// Where an import source is read from: the configuration server for a number, a server path or
// a bare name, or the address itself for a text that starts with "http". Only the configuration
// server is sent the JSON content type.
struct ImportAddress {
    QUrl url;
    bool toConfigurationServer = false;
};
[[nodiscard]] ImportAddress importAddress(const QString &source, const ServerAddress &server);

// What an import would add, shown before anything is written.
struct ImportSummary {
    QString source;
    bool isProtected = true;                         // false: it came over plain http
    std::vector<std::pair<QString, int>> rowCounts;  // class -> rows, in file order
    QStringList instanceHosts;                       // host names of the instances in the file
    // Every other host the imported rows would send requests or credentials to, each with where
    // the file names it ("pay.example.net (MenuPath alternate_host)"): a menu path's alternate
    // host receives the requests, with the credentials, of the instance it is opened for.
    QStringList otherHosts;
    QStringList skippedKeys;                         // keys of no importable class
    // Codes of the file's menu paths that would be added beside a stored menu path of that code.
    QStringList menuCodesInUse;
    [[nodiscard]] QString text() const;
};
[[nodiscard]] ImportSummary summarize(const Value &map, const QString &source, bool isProtected);

// Where exported files go: a folder given, else the export folder of the settings, else the
// downloads folder. A file never replaces another: a taken name gets a time stamp.
class ExportFiles {
public:
    explicit ExportFiles(QString folder = {});
    // The full path written. Throws TransferError when nothing could be written.
    QString write(std::optional<FilePurpose> purpose, const std::optional<QString> &fileName, const QByteArray &bytes);
    // Writes the file of that fixed name (reduced to its base name) in the folder, replacing one of
    // the same name: files a loader reads by name must never be left beside a renamed new copy.
    // The full path written. Throws TransferError when it cannot be written.
    QString replace(const QString &fileName, const QByteArray &bytes);
    [[nodiscard]] const QString &folder() const { return m_folder; }

private:
    QString m_folder;
    FileUtils m_files;
};

// Answers whether to go on with an import of that summary.
using ImportConfirmation = std::function<QCoro::Task<bool>(ImportSummary summary)>;

struct Options {
    QString exportFolder;                 // empty: the export folder of the settings
    std::optional<ServerAddress> server;  // none: the configuration server of `settings`
    ImportConfirmation confirm;           // none: imports without asking
    std::shared_ptr<QSettings> settings;  // where "PathSyncStatus" is set; none: not stored
};

// Writes the configuration export file; answers the success text listing the file.
[[nodiscard]] QCoro::Task<QString> exportToOneFile(Options options, GenerationProgress::Sink progress);
// Reads a configuration export file (from a local path, or from the address the source names),
// shows what it holds for confirmation, and imports it in one transaction. Sets "PathSyncStatus"
// after a successful import only. Answers the success text; throws TransferError with the whole
// message otherwise (nothing is written then).
[[nodiscard]] QCoro::Task<QString> importFrom(QString source, bool fromLocalPath, Options options,
                                              GenerationProgress::Sink progress);
// Posts every menu path to the configuration server; an answer with an error status is an error.
[[nodiscard]] QCoro::Task<QString> exportToServer(Options options, GenerationProgress::Sink progress);

// The local server program, started without a command shell. Answers what happened; throws
// TransferError where the platform has no such program or it cannot be started.
struct LocalServerProgram {
    QString program = QStringLiteral("ebs");
    QStringList arguments;
};
[[nodiscard]] QString startLocalServer(const LocalServerProgram &program = {});
// Whether this platform can start the local server program at all.
[[nodiscard]] bool canStartLocalServer();

} // namespace ConfigTransfer
