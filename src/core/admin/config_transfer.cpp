#include "core/admin/config_transfer.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_client.h"
#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/db/long_write.h"
#include "core/db/row_pages.h"
#include "core/foundation/regular_file_read.h"
#include "core/foundation/replacing_write.h"
#include "core/foundation/off_thread.h"
#include "core/login/config_export_file.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/menu_path_repository.h"
#include "core/search/result_export.h"
#include "core/session/settings_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

Q_LOGGING_CATEGORY(lcConfigTransfer, "pontum.admin.transfer")

namespace ConfigTransfer {

namespace {

// Replaces every text member that holds a JSON list by that list, at any depth; answers whether
// anything changed. A text that merely starts with "[" but is not a list stays text.
bool restoreLists(Value &node)
{
    bool changed = false;
    if (node.is_string()) {
        const std::string &text = node.get_ref<const std::string &>();
        const size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos || text[first] != '[')
            return false;
        std::optional<Value> list = value::parse(QByteArray::fromStdString(text));
        if (!list || !list->is_array())
            return false;
        node = std::move(*list);
        restoreLists(node);
        return true;
    }
    if (node.is_object() || node.is_array()) {
        for (Value &child : node)
            changed = restoreLists(child) || changed;
    }
    return changed;
}

QString textOfSetting(const QSettings &settings, const QString &key)
{
    return settings.value(key).toString().trimmed();
}

// Every credential column of an instance row: the protected ones and the two the file names.
QStringList credentialColumns()
{
    QStringList columns = AppInstance::secretColumnNames();
    for (const char *name : {"password", "secret"}) {
        if (!columns.contains(QLatin1String(name)))
            columns << QString::fromLatin1(name);
    }
    return columns;
}

std::vector<Value> tableRows(Database &db, const QString &table)
{
    // The table name is one of exportedClasses(), never text from outside.
    Statement statement(db, (QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) + QStringLiteral(" ORDER BY rowid")).toStdString());
    return statement.allRows();
}

QString pathsText(const QStringList &paths)
{
    return QLatin1Char('[') + paths.join(QStringLiteral(", ")) + QLatin1Char(']');
}

ServerAddress serverOf(const Options &options)
{
    if (options.server)
        return *options.server;
    if (options.settings)
        return ServerAddress::fromSettings(*options.settings);
    return {};
}

// The decoded file of an address; throws ConfigImportError, HttpError or TransferError.
QCoro::Task<Value> fetchExportFile(ImportAddress address)
{
    RestRequest request;
    request.method = "GET";
    request.url = address.url;
    if (address.toConfigurationServer)
        request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    const RawReply reply = co_await RestClient::shared().send(std::move(request));
    if (reply.statusCode < 200 || reply.statusCode > 299)
        throw TransferError(QStringLiteral("%1 answered HTTP %2")
                                .arg(address.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery))
                                .arg(reply.statusCode));
    // Base64, gzip and JSON of a whole configuration are pure data: a worker thread decodes them.
    auto decoding = task::offThread([body = reply.body] { return ConfigExportFile::decode(body); });
    Value map = co_await std::move(decoding);
    co_return map;
}

Value readLocalExportFile(const QString &path)
{
    // Base64 of gzip is far smaller than what it unpacks to; a larger file cannot be an export.
    QByteArray text;
    try {
        text = RegularFileRead::read(path, ConfigExportFile::kMaxUnpackedBytes);
    } catch (const std::runtime_error &e) {
        throw TransferError(QString::fromUtf8(e.what()));
    }
    return ConfigExportFile::decode(text);
}

void setPathSynced(const Options &options)
{
    if (options.settings) {
        options.settings->setValue(kPathSyncSetting, true);
        options.settings->sync();
    }
    SettingsState::instance().dataSyncStatus = true;
}

QString reportText(const ConfigImportReport &report)
{
    QStringList perClass;
    for (const auto &[className, count] : report.addedPerClass)
        perClass << QStringLiteral("%1 %2").arg(className).arg(count);
    QString text = perClass.isEmpty() ? QStringLiteral("\nRows added: %1.").arg(report.added)
                                      : QStringLiteral("\nRows added: %1 (%2).").arg(report.added).arg(perClass.join(QStringLiteral(", ")));
    for (const QString &warning : report.warnings)
        text += QLatin1Char('\n') + warning;
    return text;
}

// The reason a caught failure gives: an HTTP failure's plain text, any other failure's message.
// A request that reached no server ("Connection refused") also says which server it was and the
// setting that names it, `where`, for that is what the user puts right.
QString transferReasonOf(const std::exception &e, const QString &where = {})
{
    if (const auto *http = dynamic_cast<const HttpError *>(&e)) {
        if (http->status() == 0 && !where.isEmpty())
            return QStringLiteral("%1 (%2)").arg(http->text(), where);
        return http->text();
    }
    return QString::fromUtf8(e.what());
}

// Where the configuration server's address comes from, for a failure to reach it.
QString configurationServerNamed(const QUrl &base)
{
    return QStringLiteral("the configuration server %1, set by the settings %2, %3 and %4")
        .arg(base.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery), kServerHostSetting,
             kServerPortSetting, kServerSchemeSetting);
}

// A failure of the import or the server export as the action reports it: under the form-data
// heading, once.
TransferError transferFailure(QString reason)
{
    if (!reason.startsWith(kFormDataError))
        reason.prepend(kFormDataError);
    return TransferError(reason);
}

} // namespace

ServerAddress ServerAddress::fromSettings(const QSettings &settings)
{
    ServerAddress address;
    if (const QString scheme = textOfSetting(settings, kServerSchemeSetting).toLower(); !scheme.isEmpty()) {
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            throw TransferError(kFormDataError + QStringLiteral("the configuration server's scheme must be http or https, not \"%1\"").arg(scheme));
        address.scheme = scheme;
    }
    if (const QString host = textOfSetting(settings, kServerHostSetting); !host.isEmpty())
        address.host = host;
    if (const QString port = textOfSetting(settings, kServerPortSetting); !port.isEmpty()) {
        bool ok = false;
        const int number = port.toInt(&ok);
        if (!ok || number < 1 || number > 65535)
            throw TransferError(kFormDataError + QStringLiteral("the configuration server's port must be a number from 1 to 65535, not \"%1\"").arg(port));
        address.port = number;
    }
    return address;
}

QUrl ServerAddress::base() const
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    return url;
}

bool isProtected(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 || url.isLocalFile();
}

QString restoredEntityDefinition(const QString &text)
{
    std::optional<Value> definition = value::parse(text);
    if (!definition || !(definition->is_object() || definition->is_array()))
        return text;
    if (!restoreLists(*definition))
        return text;
    return value::dump(*definition);
}

namespace {

// What a reading export holds the database as, and the rows it reads between two looks at the clock.
const QString kExportHold = QStringLiteral("the configuration export");
constexpr int kExportRowsPerPage = 250;

// Puts the lists stored as texts inside each row's entity definition back (pure data).
void restoreDefinitions(std::vector<Value> &rows)
{
    for (Value &row : rows) {
        const auto definition = row.find("entity_definition");
        if (definition != row.end() && definition->is_string())
            *definition = restoredEntityDefinition(QString::fromStdString(definition->get<std::string>())).toStdString();
    }
}

void restoreDefinitions(Value &rows)
{
    if (!rows.is_array())
        return;
    for (Value &row : rows) {
        const auto definition = row.find("entity_definition");
        if (definition != row.end() && definition->is_string())
            *definition = restoredEntityDefinition(QString::fromStdString(definition->get<std::string>())).toStdString();
    }
}

// Adds every exported table to the map, in file order, menu_path as an empty list.
void addExportedTables(Database &db, Value &map);

} // namespace

std::vector<Value> menuPathRows(Database &db)
{
    std::vector<Value> rows = MenuPathRepository::allRows(db);
    restoreDefinitions(rows);
    return rows;
}

const std::vector<std::pair<QString, QString>> &exportedClasses()
{
    static const std::vector<std::pair<QString, QString>> classes = {
        {QStringLiteral("MenuPath"), QStringLiteral("menu_path")},
        {QStringLiteral("UserFavourite"), QStringLiteral("user_favourite")},
        {QStringLiteral("DashboardTab"), QStringLiteral("dashboard_tab")},
        {QStringLiteral("UserDashboard"), QStringLiteral("user_dashboard")},
        {QStringLiteral("SavedSearchResult"), QStringLiteral("saved_search_result")},
        {QStringLiteral("ChartDefinition"), QStringLiteral("chart_definition")},
        {QStringLiteral("NavigationGroup"), QStringLiteral("navigation_group")},
        {QStringLiteral("AppInstance"), QStringLiteral("app_instance")},
        {QStringLiteral("ReportHeader"), QStringLiteral("report_header")},
        {QStringLiteral("ReportLine"), QStringLiteral("report_line")},
        {QStringLiteral("ZandoroApplication"), QStringLiteral("zandoro_application")},
    };
    return classes;
}

namespace {

void addExportedTables(Database &db, Value &map)
{
    for (const auto &[className, table] : exportedClasses()) {
        const std::string key = className.toStdString();
        if (table == QLatin1String("menu_path")) {
            // Its place in file order, filled by the caller once the others are in: the ordered
            // map copies every value it holds each time it grows.
            map[key] = Value{{"items", Value::array()}};
            continue;
        }
        std::optional<std::vector<Value>> rows;
        try {
            rows = tableRows(db, table);
        } catch (const std::exception &e) {
            qCWarning(lcConfigTransfer) << "table" << table << "not exported:" << e.what();
        }
        if (!rows) {
            map[key] = Value{{"items", nullptr}};
            continue;
        }
        if (className == QLatin1String("AppInstance")) {
            static const QStringList credentials = credentialColumns();
            for (Value &row : *rows) {
                for (const QString &column : credentials) {
                    if (const auto it = row.find(column.toStdString()); it != row.end())
                        *it = nullptr;
                }
            }
        }
        map[key] = Value{{"items", std::move(*rows)}};
    }
}

} // namespace

ImportAddress importAddress(const QString &source, const ServerAddress &server)
{
    const QString text = source.trimmed();
    const QString base = server.base().toString();
    bool isNumber = false;
    text.toDouble(&isNumber);
    QString address;
    bool toServer = true;
    if (isNumber) {
        address = base + kResourcePath + QLatin1Char('/') + text;
    } else if (text.startsWith(QLatin1String("http"))) {
        address = text;
        toServer = false;
    } else if (text.startsWith(QLatin1Char('/'))) {
        address = base + text;
    } else {
        address = base + QLatin1Char('/') + text;
    }
    return {QUrl(address.trimmed(), QUrl::StrictMode), toServer};
}

namespace {

// The hosts a stored value sends requests to: a column that holds a bare host ("alternate_host",
// "host_name"), or any absolute web address inside a text (an end point, a path, an address in a
// hook).
QStringList hostsNamedBy(const QString &column, const QString &text)
{
    QStringList hosts;
    if (text.isEmpty())
        return hosts;
    if (column.endsWith(QLatin1String("host")) || column.endsWith(QLatin1String("host_name"))) {
        const QUrl url = QUrl::fromUserInput(text);
        const QString host = url.host().isEmpty() ? text : url.host();
        hosts << host;
        return hosts;
    }
    static const QRegularExpression address(QStringLiteral(R"(\b(?:https?|wss?|ftp)://(?:[^\s/@'"]*@)?(\[[^\]\s]+\]|[^\s/:?#'"\\]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QString host = it.next().captured(1).toLower();
        if (!host.isEmpty() && !hosts.contains(host))
            hosts << host;
    }
    return hosts;
}

} // namespace

QString ImportSummary::text() const
{
    QStringList lines;
    lines << QStringLiteral("Source: %1").arg(source);
    if (!isProtected)
        lines << QStringLiteral("Not protected: the file came over plain http, so anyone on the network could have read or "
                                "changed it.");
    QStringList counts;
    for (const auto &[className, count] : rowCounts) {
        if (count > 0)
            counts << QStringLiteral("%1 %2").arg(className).arg(count);
    }
    lines << QStringLiteral("Rows in the file: %1").arg(counts.isEmpty() ? QStringLiteral("none") : counts.join(QStringLiteral(", ")));
    lines << QStringLiteral("Instance hosts: %1")
                 .arg(instanceHosts.isEmpty() ? QStringLiteral("none") : instanceHosts.join(QStringLiteral(", ")));
    if (!otherHosts.isEmpty())
        lines << QStringLiteral("Other hosts it sends requests or credentials to: %1").arg(otherHosts.join(QStringLiteral(", ")));
    if (!skippedKeys.isEmpty())
        lines << QStringLiteral("Not imported: %1").arg(skippedKeys.join(QStringLiteral(", ")));
    if (!menuCodesInUse.isEmpty())
        lines << QStringLiteral("Menu codes already in use here, whose menu paths in the file differ from the stored ones: "
                                "%1. The stored menus are kept and the file's are added beside them, so each of these "
                                "codes will name two menus.")
                     .arg(menuCodesInUse.join(QStringLiteral(", ")));
    lines << QStringLiteral("Import them into the local configuration?");
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Everything of the summary but the menu codes in use: the file's rows alone, no database. Every
// text of every row is looked through for host names, so a large file is read on a worker thread.
ImportSummary summarizeRows(const Value &map, const QString &source, bool protectedSource)
{
    ImportSummary summary;
    summary.source = source;
    summary.isProtected = protectedSource;
    if (!map.is_object())
        return summary;
    for (const auto &entry : map.items()) {
        const QString className = QString::fromStdString(entry.key());
        if (!ConfigImport::acceptedClassNames().contains(className)) {
            summary.skippedKeys << className;
            continue;
        }
        const Value *items = value::find(entry.value(), "items");
        const int count = items && items->is_array() ? int(items->size()) : 0;
        summary.rowCounts.emplace_back(className, count);
        if (!items || !items->is_array())
            continue;
        const bool instances = className == QLatin1String("AppInstance");
        const auto listOtherHosts = [&summary, &className](const QString &column, const QStringList &hosts) {
            for (const QString &host : hosts) {
                const QString shown = QStringLiteral("%1 (%2 %3)").arg(host, className, column);
                if (!summary.instanceHosts.contains(host) && !summary.otherHosts.contains(shown))
                    summary.otherHosts << shown;
            }
        };
        for (const Value &row : *items) {
            if (!row.is_object())
                continue;
            for (const auto &[key, cell] : row.items()) {
                const QString column = QString::fromStdString(key);
                if (cell.is_object() || cell.is_array()) {
                    // A hand-made file may carry a column as an object or a list: it is stored as
                    // its JSON text, so the addresses in it are listed as any text's are.
                    listOtherHosts(column, hostsNamedBy(QString(), QString::fromStdString(cell.dump())));
                    continue;
                }
                if (!cell.is_string())
                    continue;
                const QString text = value::toQString(cell).trimmed();
                if (instances && column == QLatin1String("host_name")) {
                    if (!text.isEmpty() && !summary.instanceHosts.contains(text))
                        summary.instanceHosts << text;
                    continue;
                }
                listOtherHosts(column, hostsNamedBy(column, text));
            }
        }
    }
    return summary;
}

} // namespace

ImportSummary summarize(const Value &map, const QString &source, bool protectedSource)
{
    ImportSummary summary = summarizeRows(map, source, protectedSource);
    if (map.is_object())
        summary.menuCodesInUse = ConfigImport::menuCodesAddedBeside(map);
    return summary;
}

ExportFiles::ExportFiles(QString folder)
    : m_folder(folder.trimmed().isEmpty() ? ResultExport::exportFolder() : folder.trimmed())
    , m_files([this] {
        FileLocations locations;
        locations.road = FileLocations::Road::desktop;
        locations.downloads = [folder = m_folder]() -> std::optional<QString> {
            if (!QDir().mkpath(folder))
                return std::nullopt;
            return folder;
        };
        return locations;
    }())
{
}

QString ExportFiles::write(std::optional<FilePurpose> purpose, const std::optional<QString> &fileName, const QByteArray &bytes)
{
    const std::optional<QString> path = m_files.createFile(purpose, fileName, bytes);
    if (!path)
        throw TransferError(kFormDataError + QStringLiteral("cannot write a file into %1").arg(m_folder));
    return *path;
}

QString ExportFiles::replace(const QString &fileName, const QByteArray &bytes)
{
    const std::optional<QString> base = FileUtils::baseName(fileName);
    if (!base || FileUtils::isRefusedName(base))
        throw TransferError(kFormDataError + QStringLiteral("the file name %1 is refused").arg(fileName));
    if (!QDir().mkpath(m_folder))
        throw TransferError(kFormDataError + QStringLiteral("cannot write a file into %1").arg(m_folder));
    const QString path = m_folder + QLatin1Char('/') + *base;
    try {
        ReplacingWrite::write(path, bytes);
    } catch (const std::runtime_error &e) {
        throw TransferError(kFormDataError + QString::fromUtf8(e.what()));
    }
    return path;
}

QCoro::Task<QString> exportToOneFile(Options options, GenerationProgress::Sink progress)
{
    std::optional<QString> failure;
    QString path;
    try {
        if (progress)
            progress({QStringLiteral("Reading the configuration tables"), 0, 0});
        Value map = Value::object();
        {
            // Read a page at a time with turns of the event loop in between, while the export holds
            // the database: nothing is written between two pages, so they agree with each other.
            LongWrite hold(kExportHold);
            Value paths = Value::array();
            RowPages pages = MenuPathRepository::allRowPages();
            while (pages.readNext(hold.database(), kExportRowsPerPage, [&paths](Value &&row) { paths.push_back(std::move(row)); })) {
                auto turn = hold.pauseWhenDue();
                co_await std::move(turn);
            }
            {
                auto turn = hold.pauseWhenDue();
                co_await std::move(turn);
            }
            addExportedTables(hold.database(), map);
            map["MenuPath"]["items"] = std::move(paths);
            hold.commit();
        }
        if (progress)
            progress({QStringLiteral("Writing the file"), 0, 0});
        // Restoring the definitions and encoding are pure data: a worker thread does them while the
        // window answers. The file is then written under a temporary name and renamed, whole or not at all.
        auto encoding = task::offThread([map = std::move(map)]() mutable {
            restoreDefinitions(map["MenuPath"]["items"]);
            return ConfigExportFile::encode(map);
        });
        const QByteArray bytes = co_await std::move(encoding);
        ExportFiles files(options.exportFolder);
        path = files.write(FilePurpose::ExportConfig, std::nullopt, bytes);
    } catch (const std::exception &e) {
        failure = transferReasonOf(e);
    }
    if (failure)
        throw transferFailure(*failure);
    co_return kExportedTo + pathsText({path});
}

QCoro::Task<QString> importFrom(QString source, bool fromLocalPath, Options options, GenerationProgress::Sink progress)
{
    source = source.trimmed();
    std::optional<QString> failure;
    Value map;
    bool protectedSource = true;
    QString shownSource = source;
    QString where;
    try {
        if (source.isEmpty())
            throw TransferError(QStringLiteral("no source is set"));
        if (progress)
            progress({QStringLiteral("Reading the configuration file"), 0, 0});
        if (fromLocalPath) {
            // Reading and decoding the file touch no database: a worker thread does both.
            auto reading = task::offThread([source] { return readLocalExportFile(source); });
            map = co_await std::move(reading);
        } else {
            const ImportAddress address = importAddress(source, serverOf(options));
            if (!address.url.isValid() || address.url.host().isEmpty())
                throw TransferError(QStringLiteral("\"%1\" does not make a web address").arg(source));
            protectedSource = isProtected(address.url);
            shownSource = address.url.toDisplayString(QUrl::RemoveUserInfo);
            where = address.toConfigurationServer
                ? configurationServerNamed(address.url)
                : QStringLiteral("the address %1, set by the setting %2").arg(shownSource, kImportSourceSetting);
            auto fetch = fetchExportFile(address);
            map = co_await std::move(fetch);
        }
    } catch (const std::exception &e) {
        failure = transferReasonOf(e, where);
    }
    if (failure)
        throw transferFailure(*failure);

    if (options.confirm) {
        // The menu codes in use are read from the database here; the file's rows are looked
        // through on a worker thread, which hands the file back with its summary.
        QStringList codesInUse = map.is_object() ? ConfigImport::menuCodesAddedBeside(map) : QStringList();
        auto scanning = task::offThread([file = std::move(map), shownSource, protectedSource]() mutable {
            ImportSummary rows = summarizeRows(file, shownSource, protectedSource);
            return std::make_pair(std::move(file), std::move(rows));
        });
        std::pair<Value, ImportSummary> scanned = co_await std::move(scanning);
        map = std::move(scanned.first);
        ImportSummary summary = std::move(scanned.second);
        summary.menuCodesInUse = std::move(codesInUse);
        auto ask = options.confirm(std::move(summary));
        const bool confirmed = co_await std::move(ask);
        if (!confirmed)
            throw TransferError(kImportCancelled);
    }

    ConfigImportReport report;
    try {
        ConfigImport::Progress tables;
        if (progress) {
            tables = [progress](const QString &className, int done, int total) {
                progress({QStringLiteral("Importing %1").arg(className), done, total});
            };
        }
        auto import = ConfigImport::importMap(std::move(map), tables);
        report = co_await std::move(import);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        throw TransferError(kFormDataError + *failure);
    // Only an import that went in says the configuration was synchronised.
    setPathSynced(options);
    co_return kImportedFrom + shownSource + reportText(report);
}

QCoro::Task<QString> exportToServer(Options options, GenerationProgress::Sink progress)
{
    std::optional<QString> failure;
    QUrl url;
    QString where;
    try {
        const ServerAddress server = serverOf(options);
        url = QUrl(server.base().toString() + kResourcePath, QUrl::StrictMode);
        where = configurationServerNamed(server.base());
        if (progress)
            progress({QStringLiteral("Reading the menu paths"), 0, 0});
        const Value body{{"items", menuPathRows(DbConnection::instance().database())}};
        RestRequest request;
        request.method = "POST";
        request.url = url;
        request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        request.body = value::dump(body).toUtf8();
        if (progress)
            progress({QStringLiteral("Sending the menu paths"), 0, 0});
        const RawReply reply = co_await RestClient::shared().send(std::move(request));
        if (reply.statusCode < 200 || reply.statusCode > 299)
            throw TransferError(QStringLiteral("the configuration server answered HTTP %1").arg(reply.statusCode));
    } catch (const std::exception &e) {
        failure = transferReasonOf(e, where);
    }
    if (failure)
        throw transferFailure(*failure);
    co_return kExportedTo + url.toDisplayString(QUrl::RemoveUserInfo);
}

bool canStartLocalServer()
{
#if defined(Q_OS_WIN)
    return true;
#else
    return false;
#endif
}

QString startLocalServer(const LocalServerProgram &program)
{
#if defined(Q_OS_WIN)
    // The program itself with its own arguments: no command shell reads any of it.
    qint64 pid = 0;
    if (!QProcess::startDetached(program.program, program.arguments, QString(), &pid))
        throw TransferError(QStringLiteral("The local server program \"%1\" could not be started.").arg(program.program));
    return QStringLiteral("\nThe local server program \"%1\" is started.").arg(program.program);
#else
    Q_UNUSED(program)
    throw TransferError(QStringLiteral("Starting the local server is not available on this platform."));
#endif
}

} // namespace ConfigTransfer
