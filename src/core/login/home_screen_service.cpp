#include "core/login/home_screen_service.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_client.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/back_end_profile.h"
#include "core/foundation/loopback_host.h"
#include "core/foundation/string_extension.h"
#include "core/login/standard_config_file.h"
#include "core/metadata/menu_path_repository.h"

#include <QSettings>

#include <algorithm>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcConfigLoad, "pontum.login.config")

namespace {

using StandardConfigFile::Content;
using StandardConfigFile::Literal;
using StandardConfigFile::Table;

// Rows are counted and reported in groups of this many tuples.
constexpr size_t kBatchSize = 200;

const QString kExternalApplication = QStringLiteral("External");

// One file, fetched and decoded, ready to be inserted.
struct FetchedFile {
    QString name;  // asset path or address, for the log
    Content content;
    QString shown; // how the user's messages name it: the address, or the standard configuration
};

// A shipped file's path means nothing to the user: the messages name what it holds.
const QString kShippedConfiguration = QStringLiteral("The standard configuration of this application");


// Files gathered for one load, and what went wrong on the way.
struct Gathered {
    std::vector<FetchedFile> files;
    QStringList problems;
};

QString displayAddress(const QUrl &url)
{
    // Never the query or user part: either may hold a key.
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

// A decoded file's lists must hold rows, and it must have at least one of them: a load replaces
// the kind's configuration, and an empty or cut file must not replace it with nothing.
void checkContent(const Content &content)
{
    const auto checkList = [](const std::optional<std::vector<std::string>> &list, std::string_view key) {
        if (list && list->empty())
            throw StandardConfigFile::FileError(QStringLiteral("the list under \"%1\" is empty").arg(QString::fromLatin1(key)));
    };
    checkList(content.menuPaths, StandardConfigFile::kMenuPathKey);
    checkList(content.formFields, StandardConfigFile::kMenuFormFieldKey);
    if (!content.menuPaths && !content.formFields)
        throw StandardConfigFile::FileError(QStringLiteral("the file holds no \"MenuPath\" or \"MenuFormField\" list"));
}

void gatherAsset(const ConfigFileSources &sources, const QString &path, Gathered &gathered)
{
    const std::optional<QByteArray> text = sources.assets ? sources.assets(path) : std::nullopt;
    QString problem;
    if (!text) {
        problem = kShippedConfiguration + QStringLiteral(" is not part of this installation");
    } else {
        try {
            Content content = StandardConfigFile::decode(*text);
            checkContent(content);
            gathered.files.push_back({path, std::move(content), kShippedConfiguration});
        } catch (const StandardConfigFile::FileError &e) {
            problem = kShippedConfiguration + QStringLiteral(" cannot be read: ") + e.text();
        }
    }
    if (problem.isEmpty())
        return;
    qCWarning(lcConfigLoad) << "shipped configuration file" << path << "not loaded:" << problem;
    // Several shipped files may fail alike: the user is told once.
    if (!gathered.problems.contains(problem))
        gathered.problems << problem;
}

QCoro::Task<void> gatherAddress(QString address, Gathered &gathered)
{
    const QUrl url = QUrl(address.trimmed(), QUrl::StrictMode);
    const QString name = url.isValid() ? displayAddress(url) : QStringLiteral("an address");
    QString why;
    try {
        if (const auto refused = HomeScreenService::refusedAddress(url))
            throw StandardConfigFile::FileError(*refused);
        RestRequest request;
        request.method = "GET";
        request.url = url;
        const RawReply reply = co_await RestClient::shared().send(std::move(request));
        if (reply.statusCode < 200 || reply.statusCode > 299)
            throw StandardConfigFile::FileError(QStringLiteral("%1 answered HTTP %2").arg(name, QString::number(reply.statusCode)));
        Content content = StandardConfigFile::decode(reply.body);
        checkContent(content);
        gathered.files.push_back({name, std::move(content), name});
        co_return;
    } catch (const StandardConfigFile::FileError &e) {
        why = e.text();
    } catch (const HttpError &e) {
        why = e.text();
    }
    qCWarning(lcConfigLoad) << "configuration file not loaded:" << name << why;
    gathered.problems << HomeScreenService::kServerFailurePrefix + name + QStringLiteral(": ") + why;
}

// File ids of menu paths -> the ids the database gave them in this load.
using PathIds = std::unordered_map<qint64, qint64>;

std::optional<qint64> integerOf(const Literal &literal)
{
    if (literal.kind == Literal::Kind::Integer)
        return literal.integer;
    if (literal.kind == Literal::Kind::Text) {
        bool ok = false;
        const qint64 number = QString::fromUtf8(literal.text.data(), qsizetype(literal.text.size())).trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// Inserts tuples of one table through one prepared statement; counts batches and rejects.
//
// Rows get new ids from the database, never the file's: a file id that another row already holds
// would otherwise reject the load. The form fields follow their menu paths through `pathIds`; a
// field whose menu path is not part of this load is left out (and counted), since its file id
// would name some other row here.
class TupleInserter
{
public:
    TupleInserter(Database &db, Table table, PathIds &pathIds)
        : m_db(db)
        , m_table(table)
        , m_pathIds(pathIds)
        , m_statement(db, insertSql(table, m_parameterOf))
    {
    }

    // Inserts every tuple of the list, counting batches of kBatchSize tuples. A tuple that does
    // not read, holds the wrong number of values or is refused by the database rejects its batch:
    // the rest of that batch is passed over, and the caller rolls the whole load back.
    void insertAll(const std::vector<std::string> &tuples, const FetchedFile &file, QStringList &problems)
    {
        size_t batches = 0;
        size_t rejected = 0;
        QString firstReason;
        for (size_t start = 0; start < tuples.size(); start += kBatchSize) {
            ++batches;
            const QString reason = insertBatch(tuples, start, std::min(tuples.size(), start + kBatchSize));
            if (!reason.isEmpty()) {
                ++rejected;
                if (firstReason.isEmpty())
                    firstReason = reason;
            }
        }
        if (rejected > 0)
            problems << QStringLiteral("%1: %2 of %3 batches of \"%4\" were rejected (%5)")
                            .arg(file.shown, QString::number(rejected), QString::number(batches),
                                 QString::fromLatin1(StandardConfigFile::keyOf(m_table)), firstReason);
        if (m_withoutPath > 0)
            qCInfo(lcConfigLoad) << file.name << ":" << m_withoutPath << "form fields name a menu path this load does not hold; left out";
        m_withoutPath = 0;
    }

private:
    static constexpr size_t kIdPosition = 0;
    static constexpr size_t kPathIdPosition = 1;  // menu_path_id of a form-field tuple

    static std::string insertSql(Table table, std::vector<int> &parameterOf)
    {
        // Column names are the loader's own constants, never text of the file.
        std::vector<std::string_view> distinct;
        for (const std::string_view column : StandardConfigFile::tupleColumns(table)) {
            const auto seen = std::find(distinct.begin(), distinct.end(), column);
            if (column == "id" || seen != distinct.end()) {
                parameterOf.push_back(0);  // the database gives the id; a repeated column keeps its first value
            } else {
                distinct.push_back(column);
                parameterOf.push_back(static_cast<int>(distinct.size()));
            }
        }
        std::string sql = "INSERT INTO ";
        sql += StandardConfigFile::tableName(table);
        sql += " (";
        for (size_t i = 0; i < distinct.size(); ++i) {
            sql += i ? "," : "";
            sql += distinct[i];
        }
        sql += ") VALUES (";
        for (size_t i = 0; i < distinct.size(); ++i)
            sql += (i ? ",?" : "?") + std::to_string(i + 1);
        sql += ")";
        return sql;
    }

    void bind(int parameter, const Literal &literal)
    {
        switch (literal.kind) {
        case Literal::Kind::Null:
            m_statement.bindNull(parameter);
            break;
        case Literal::Kind::Text:
            m_statement.bindText(parameter, literal.text);
            break;
        case Literal::Kind::Integer:
            m_statement.bindInt64(parameter, literal.integer);
            break;
        case Literal::Kind::Real:
            m_statement.bindDouble(parameter, literal.real);
            break;
        }
    }

    QString insertBatch(const std::vector<std::string> &tuples, size_t start, size_t end)
    {
        const bool isPath = m_table == Table::MenuPath;
        for (size_t i = start; i < end; ++i) {
            if (!m_reader.read(tuples[i]))
                return QStringLiteral("tuple %1: %2").arg(i + 1).arg(m_reader.error());
            if (m_reader.values().size() != m_parameterOf.size())
                return QStringLiteral("tuple %1 holds %2 values instead of %3")
                    .arg(i + 1)
                    .arg(m_reader.values().size())
                    .arg(m_parameterOf.size());
            const std::vector<Literal> &values = m_reader.values();
            std::optional<qint64> pathId;
            if (!isPath) {
                const std::optional<qint64> fileOwner = integerOf(values[kPathIdPosition]);
                const auto owner = fileOwner ? m_pathIds.find(*fileOwner) : m_pathIds.end();
                if (owner == m_pathIds.end()) {
                    ++m_withoutPath;
                    continue;
                }
                pathId = owner->second;
            }
            try {
                for (size_t v = 0; v < values.size(); ++v) {
                    const int parameter = m_parameterOf[v];
                    if (parameter == 0)
                        continue;
                    if (pathId && v == kPathIdPosition)
                        m_statement.bindInt64(parameter, *pathId);
                    else
                        bind(parameter, values[v]);
                }
                m_statement.run();
                m_statement.reset();
                if (isPath) {
                    if (const std::optional<qint64> fileId = integerOf(values[kIdPosition]))
                        m_pathIds[*fileId] = m_db.lastInsertRowId();
                }
            } catch (const std::exception &e) {
                m_statement.reset();
                // The database's reason without the statement text, which names only our columns.
                QString why = QString::fromUtf8(e.what());
                if (const qsizetype statementAt = why.indexOf(QStringLiteral(" in: INSERT")); statementAt >= 0)
                    why.truncate(statementAt);
                return QStringLiteral("tuple %1: %2").arg(i + 1).arg(why);
            }
        }
        return {};
    }

    Database &m_db;
    Table m_table;
    PathIds &m_pathIds;
    std::vector<int> m_parameterOf;  // tuple position -> statement parameter; 0: not bound
    Statement m_statement;
    StandardConfigFile::TupleReader m_reader;
    size_t m_withoutPath = 0;
};

// The application whose menu paths a load replaces: its kind and code.
struct Replaced {
    EntityType kind;
    std::optional<QString> applicationCode;
};

// Replaces the application's menu paths (and their form fields) with the rows of the files, in one
// transaction. Answers what went wrong; on any problem nothing has changed.
QStringList applyFiles(const std::vector<FetchedFile> &files, std::optional<Replaced> replaced)
{
    QStringList problems;
    try {
        Database &db = DbConnection::instance().database();
        Transaction transaction(db);
        if (replaced)
            MenuPathRepository::deleteApplicationPaths(db, replaced->kind, replaced->applicationCode);
        PathIds pathIds;
        std::optional<TupleInserter> menuPaths;
        std::optional<TupleInserter> formFields;
        // Every file's menu paths first: the form fields of any file may belong to them.
        for (const FetchedFile &file : files) {
            if (file.content.menuPaths) {
                if (!menuPaths)
                    menuPaths.emplace(db, Table::MenuPath, pathIds);
                menuPaths->insertAll(*file.content.menuPaths, file, problems);
            }
            if (!file.content.otherKeys.isEmpty())
                qCInfo(lcConfigLoad) << file.name << "holds keys that name no table, left out:" << file.content.otherKeys;
        }
        for (const FetchedFile &file : files) {
            if (file.content.formFields) {
                if (!formFields)
                    formFields.emplace(db, Table::MenuFormField, pathIds);
                formFields->insertAll(*file.content.formFields, file, problems);
            }
        }
        if (problems.isEmpty())
            transaction.commit();
    } catch (const std::exception &e) {
        problems << QStringLiteral("the local database refused the load: %1").arg(QString::fromUtf8(e.what()));
    }
    return problems;
}

std::optional<QString> failureMessage(const QStringList &problems)
{
    if (problems.isEmpty())
        return std::nullopt;
    for (const QString &problem : problems)
        qCWarning(lcConfigLoad) << "configuration load:" << problem;
    return problems.join(QLatin1Char('\n')) + QStringLiteral("\nNothing was changed; the previous configuration is kept.");
}

// Fetches the addresses of a configFilePath: addresses separated by "|", and for a standard
// application also parts separated by ",". A custom application's addresses may hold commas.
QCoro::Task<Gathered> gatherAddresses(QString configFilePath, bool splitParts)
{
    Gathered gathered;
    const QStringList parts = splitParts ? configFilePath.split(QLatin1Char(',')) : QStringList{configFilePath};
    for (const QString &part : parts) {
        for (const QString &address : part.split(QLatin1Char('|'))) {
            if (address.trimmed().isEmpty())
                continue;
            co_await gatherAddress(address, gathered);
        }
    }
    co_return gathered;
}

QCoro::Task<Gathered> gatherStandardSet(ConfigFileSources sources, ApplicationType type)
{
    Gathered gathered;
    QString server = sources.fileServer.trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    for (const StandardConfigFileRef &file : HomeScreenService::standardSet(type)) {
        if (!file.onServer) {
            gatherAsset(sources, file.path, gathered);
        } else if (server.isEmpty()) {
            qCInfo(lcConfigLoad) << "no standard-configuration file server is set; left out" << file.path;
        } else {
            co_await gatherAddress(server + file.path, gathered);
        }
    }
    co_return gathered;
}

} // namespace

ConfigFileSources ConfigFileSources::fromSettings(const QSettings &settings)
{
    ConfigFileSources sources;
    sources.fileServer = settings.value(kFileServerSetting).toString().trimmed();
    return sources;
}

HomeScreenService::HomeScreenService(ConfigFileSources sources)
    : m_sources(std::move(sources))
{
}

std::optional<QString> HomeScreenService::refusedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("not a web address");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return std::nullopt;
    if (scheme == QLatin1String("http")) {
        const QString host = url.host();
        if (foundation::isLoopbackHost(host))
            return std::nullopt;
        return QStringLiteral("configuration files are fetched over https only");
    }
    return QStringLiteral("configuration files are fetched over https only");
}

std::optional<ApplicationType> HomeScreenService::getApplicationTypeFromEntityType(std::optional<EntityType> type)
{
    if (!type)
        return std::nullopt;
    return backend::profile(*type).application;
}

std::vector<StandardConfigFileRef> HomeScreenService::standardSet(ApplicationType type)
{
    const auto asset = [](const char *path) { return StandardConfigFileRef{false, QString::fromLatin1(path)}; };
    const auto server = [](const char *name) { return StandardConfigFileRef{true, QString::fromLatin1(name)}; };
    switch (type) {
    case ApplicationType::EBS:
        return {asset("assets/init/pontum_OracleEBS_1.txt"), asset("assets/init/pontum_OracleEBS_2.txt"),
                server("/pontum_OracleEBS_3.txt"), server("/pontum_OracleEBS_4.txt"), server("/pontum_OracleEBS_5.txt"),
                asset("assets/init/mff/pontum_OracleEBS_mff_1.txt"), asset("assets/init/mff/pontum_OracleEBS_mff_2.txt"),
                server("/pontum_OracleEBS_mff_3.txt")};
    case ApplicationType::Oracle:
        return {asset("assets/init/pontum_OracleCloud_1.txt"), asset("assets/init/pontum_OracleCloud_2.txt"),
                asset("assets/init/mff/pontum_OracleCloud_mff_1.txt")};
    case ApplicationType::SAP:
        return {asset("assets/init/pontum_SapHanaCloud_1.txt"), asset("assets/init/mff/pontum_SapHanaCloud_mff_1.txt")};
    case ApplicationType::D365:
        return {asset("assets/init/pontum_MsDynamics_1.txt"), asset("assets/init/pontum_MsDynamics_2.txt"),
                asset("assets/init/pontum_MsDynamics_mff_1.txt")};
    case ApplicationType::D365BC:
        return {asset("assets/init/pontum_MsDynamicsBusiness_1.txt"),
                asset("assets/init/mff/pontum_MsDynamicsBusiness_mff_1.txt")};
    case ApplicationType::QuickBooks:
        return {asset("assets/init/pontum_QuickBooks_1.txt"), asset("assets/init/mff/pontum_QuickBooks_mff_1.txt")};
    case ApplicationType::SalesForce:
        return {asset("assets/init/pontum_SalesForce_1.txt"), asset("assets/init/mff/pontum_SalesForce_mff_1.txt")};
    case ApplicationType::ServiceNow:
        return {asset("assets/init/pontum_ServiceNow_1.txt"), asset("assets/init/pontum_ServiceNow_2.txt"),
                asset("assets/init/mff/pontum_ServiceNow_mff_1.txt"), asset("assets/init/mff/pontum_ServiceNow_mff_2.txt")};
    case ApplicationType::Local:
        // The sample application: written from the sample configuration when the app is built.
        return {asset("assets/init/pontum_Sample_1.txt"), asset("assets/init/mff/pontum_Sample_mff_1.txt")};
    case ApplicationType::All:
    case ApplicationType::CustomApplication:
        return {};
    }
    return {};
}

QCoro::Task<std::optional<QString>>
HomeScreenService::completeInitialDataLoad(std::optional<ApplicationType> applicationType, std::optional<EntityType> entityType,
                                           std::optional<ZandoroApplication> zandoroApplication) const
{
    const ConfigFileSources sources = m_sources;  // the service may be gone once this awaits
    if (!zandoroApplication || !zandoroApplication->id)
        throw ConfigLoadError(QStringLiteral("no application was given to load"));
    const qint64 id = *zandoroApplication->id;
    const std::optional<ZandoroApplication> stored = LocalDataRepository::findEntityById<ZandoroApplication>(id);
    if (!stored || stored->id != id || id <= 0)
        throw ConfigLoadError(QStringLiteral("no application is stored under the id %1").arg(id));

    const QString configFilePath = stored->configFilePath.value_or(QString());
    // The load replaces this application's own menu paths of the kind, no other application's.
    std::optional<Replaced> replaced;
    if (entityType)
        replaced = Replaced{*entityType, stored->code};
    const bool hasAddresses = StringExtension::isNotNull(configFilePath);

    if (stored->applicationType == kExternalApplication) {
        if (!hasAddresses)
            co_return kMissingPathMessage;
        const Gathered gathered = co_await gatherAddresses(configFilePath, false);
        if (!gathered.problems.isEmpty())
            co_return failureMessage(gathered.problems);
        co_return failureMessage(applyFiles(gathered.files, replaced));
    }
    if (hasAddresses) {
        const Gathered gathered = co_await gatherAddresses(configFilePath, true);
        if (!gathered.problems.isEmpty())
            co_return failureMessage(gathered.problems);
        co_return failureMessage(applyFiles(gathered.files, replaced));
    }
    if (!stored->applicationType && entityType && backend::profile(*entityType).needsStoredApplicationType)
        co_return kMissingTypeMessage;

    const std::optional<ApplicationType> type = applicationType ? applicationType : getApplicationTypeFromEntityType(entityType);
    if (type && !standardSet(*type).empty()) {
        const Gathered gathered = co_await gatherStandardSet(sources, *type);
        if (!gathered.problems.isEmpty())
            co_return failureMessage(gathered.problems);
        if (const auto message = failureMessage(applyFiles(gathered.files, replaced)))
            co_return message;
    }
    validateLocalMenus();
    co_return std::nullopt;
}

QCoro::Task<ConfigImportReport> HomeScreenService::completeInitialDataLoadFromMap(Value map) const
{
    co_return co_await ConfigImport::importMap(std::move(map));
}

int HomeScreenService::validateLocalMenus()
{
    int repaired = 0;
    const std::vector<Value> rows = LocalDataRepository::searchRecords(Value{{"instance_name", "LOCAL"}}, QStringLiteral("menu_path"));
    for (const Value &row : rows) {
        const Value *definition = value::find(row, "entity_definition");
        if (!definition || !definition->is_string())
            continue;
        const QString text = QString::fromStdString(definition->get<std::string>());
        if (value::parse(text))
            continue;
        // Objects stored as quoted texts inside the definition: "{"a":1}" back to {"a":1}.
        QString repairedText = text;
        repairedText.replace(QStringLiteral("\"{\""), QStringLiteral("{\""));
        repairedText.replace(QStringLiteral("\"}\""), QStringLiteral("\"}"));
        if (!value::parse(repairedText)) {
            qCWarning(lcConfigLoad) << "the entity definition of menu path" << value::toQString(row.value("id", Value()))
                                    << "is not JSON and cannot be repaired";
            continue;
        }
        try {
            DbConnection::instance().executeOrThrow(QStringLiteral("UPDATE menu_path SET entity_definition = ?1 WHERE id = ?2"),
                                                    {Value(repairedText.toStdString()), row.value("id", Value())});
            ++repaired;
        } catch (const std::exception &e) {
            qCWarning(lcConfigLoad) << "cannot save the repaired entity definition:" << e.what();
        }
    }
    return repaired;
}
