#include "core/reports/chart_loading.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_service.h"
#include "core/db/background_reads.h"
#include "core/db/db_connection.h"
#include "core/db/db_repository.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/off_thread.h"
#include "core/foundation/string_extension.h"
#include "core/loader/rest_cloud_gateway.h"
#include "core/lov/material_icons.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"
#include "core/metadata/module_group.h"
#include "core/net/entity_address.h"
#include "core/net/rest_result.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCharts, "pontum.charts")

namespace {

using Column = MenuPathQuery::Column;
using Condition = MenuPathQuery::Condition;

// A text LIKE pattern that finds `text` anywhere, its own %, _ and backslashes kept literal.
Value containsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return Value((QLatin1Char('%') + escaped + QLatin1Char('%')).toStdString());
}

std::shared_ptr<MenuPath> firstOf(std::vector<MenuPath> found)
{
    if (found.empty())
        return nullptr;
    return std::make_shared<MenuPath>(std::move(found.front()));
}

// Whether a reply is a web page (a sign-in page, a proxy's or a server's error page) rather than
// the records asked for.
bool isWebPage(const RestResponse &reply)
{
    const auto type = reply.headers.constFind(QStringLiteral("content-type"));
    if (type != reply.headers.cend() && (type->contains(QLatin1String("text/html")) || type->contains(QLatin1String("xhtml"))))
        return true;
    const QString start = reply.body.left(256).trimmed().toLower();
    return start.startsWith(QLatin1String("<!doctype html")) || start.startsWith(QLatin1String("<html"));
}

// The records of a reply, or the failure that keeps the chart from drawing them.
std::shared_ptr<const Value> recordsOf(const std::optional<RestResponse> &reply, std::optional<EntityType> kind,
                                       const QString &host)
{
    if (!reply)
        throw HttpError(0, QStringLiteral("The server did not answer the chart's records"), host);
    const int status = reply->statusCode;
    if (status == 401 || status == 403 || status == 407)
        throw HttpError(status, QStringLiteral("The server refused the chart's records: sign in again or ask for access"), host);
    if (isWebPage(*reply))
        throw HttpError(status, QStringLiteral("The server answered with a web page instead of the chart's records"), host);
    if (!reply->isSuccess())
        throw HttpError::fromResponse(*reply, host);
    // The text, not the bytes received: a read of several pages answers the merged rows in its
    // text, while its bytes are still those of the first page.
    const std::optional<Value> json = value::parse(reply->body);
    if (!json)
        throw HttpError(status, QStringLiteral("The chart's records are not readable: the reply is not JSON"), host);
    const Value rows = net::getDataFromRestResult(*json, kind).value("items", Value(nullptr));
    if (rows.is_null())
        return nullptr;
    return std::make_shared<const Value>(rows);
}

// At most kMaxRecords of what was read, and whether there was more.
ChartRecords capped(const Value &rows)
{
    constexpr auto cap = std::size_t(ChartHeaderIntegrator::kMaxRecords);
    if (!rows.is_array() || rows.size() <= cap)
        return {std::make_shared<const Value>(rows), false};
    Value kept = Value::array();
    for (std::size_t i = 0; i < cap; ++i)
        kept.push_back(rows[i]);
    return {std::make_shared<const Value>(std::move(kept)), true};
}

bool isSetText(const std::optional<QString> &text)
{
    return text && StringExtension::isNotNull(*text);
}

} // namespace

ChartHeaderIntegrator::ChartHeaderIntegrator(std::optional<QString> moduleName, std::optional<QString> applicationCode,
                                             std::shared_ptr<AppInstance> appInstance)
    : m_moduleName(std::move(moduleName)), m_applicationCode(std::move(applicationCode)),
      m_appInstance(std::move(appInstance))
{
}

std::shared_ptr<AppInstance> ChartHeaderIntegrator::instanceFor(const std::optional<QString> &applicationCode)
{
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!loaded)
        throw std::runtime_error("The instances are not loaded");
    std::shared_ptr<AppInstance> found;
    for (const std::shared_ptr<AppInstance> &instance : *loaded)
        if (instance && instance->applicationCode == applicationCode)
            found = instance; // the last one wins
    return found;
}

std::shared_ptr<MenuPath> ChartHeaderIntegrator::menuPathFor(const ChartHeader &header)
{
    const QString url = header.pathUrl.value_or(QString());
    const bool withCode = isSetText(header.pathCode);
    // Exact first: "invoices" must not find "invoicesLines" because that row came first.
    MenuPathQuery exact{Condition::equals(Column::pathUrl, Value(url.toStdString()))};
    if (withCode)
        exact.where(Condition::equals(Column::pathCode, Value(header.pathCode->toStdString())));
    exact.orderBy(Column::id);
    if (std::shared_ptr<MenuPath> hit = firstOf(MenuPathRepository::find(exact)))
        return hit;
    MenuPathQuery contained{Condition::likeEscaped(Column::pathUrl, containsPattern(url))};
    if (withCode)
        contained.where(Condition::likeEscaped(Column::pathCode, containsPattern(*header.pathCode)));
    contained.orderBy(Column::id);
    return firstOf(MenuPathRepository::find(contained));
}

std::optional<QString> ChartHeaderIntegrator::addressFor(const AppInstance &instance, const MenuPath &menuPath,
                                                         const ChartHeader &header)
{
    return net::getFullEntityUrl(&instance, menuPath.entityDefinition.get(), {.entityPath = header.pathUrl});
}

QString ChartHeaderIntegrator::cappedNotice()
{
    return QStringLiteral("Only the first %1 records are drawn: the source holds more.").arg(kMaxRecords);
}

QStringList ChartHeaderIntegrator::drawnColumns(const ChartHeader &header)
{
    QStringList columns;
    try {
        if (const std::optional<std::vector<ChartField>> fields = chartFieldsOf(header))
            for (const ChartField &field : *fields)
                if (field.fieldName && !field.fieldName->isEmpty() && !columns.contains(*field.fieldName))
                    columns << *field.fieldName;
    } catch (const std::exception &e) {
        qCWarning(lcCharts) << "the chart's fields could not be read:" << e.what();
        return {};
    }
    return columns;
}

namespace {

// At most `limit` rows of a local table with the given select list; throws DbError when the table
// cannot be read (a chart says why it could not be drawn, View Data that it shows less).
Value localRows(const QString &table, const QString &selectList, int limit)
{
    DbConnection &connection = DbConnection::instance();
    Database &db = connection.database();
    Value rows = Value::array();
    connection.eachRowOfSQL(QStringLiteral("SELECT %1 FROM %2 LIMIT ?1").arg(selectList, connection.schema().quotedTable(db, table)),
                            {Value(limit)}, [&rows](const Value &row) { rows.push_back(row); });
    return rows;
}

// Those of `columns` the table has, quoted as the table spells them (so the rows carry the keys a
// whole read gives), as a select list; empty when it has none of them.
QString drawnSelectList(const QString &table, const QStringList &columns)
{
    DbConnection &connection = DbConnection::instance();
    Database &db = connection.database();
    QStringList selected;
    for (const QString &column : columns)
        if (const std::optional<QString> spelled = connection.schema().spelledColumn(db, table, column))
            if (const QString quoted = quoteIdentifier(*spelled); !selected.contains(quoted))
                selected << quoted;
    return selected.join(QStringLiteral(", "));
}

} // namespace

QCoro::Task<Value> ChartHeaderIntegrator::wholeLocalRows(QString table)
{
    DbConnection &connection = DbConnection::instance();
    // The name is checked and quoted here, by the window's connection, before the read is queued.
    const QString sql = QStringLiteral("SELECT * FROM %1 LIMIT ?1").arg(connection.schema().quotedTable(connection.database(), table));
    // Filled by the serving thread alone while the read runs, and read here only after its answer
    // came back: the read's answer is the hand-over, so the list has one owner at a time.
    auto rows = std::make_shared<Value>(Value::array());
    BackgroundReads::Read read;
    read.path = connection.dbPath();
    read.sql = sql.toStdString();
    read.params = {Value(kMaxRecords)};
    read.eachRow = [rows](const Value &row) { rows->push_back(row); };
    auto reading = BackgroundReads::run(std::move(read));
    const BackgroundReads::Answer answer = co_await std::move(reading);
    if (answer.stopped)
        throw DbError(QStringLiteral("the database was closed while the records were read"));
    if (answer.error)
        throw DbError(*answer.error);
    co_return std::move(*rows);
}

QCoro::Task<Value> ChartHeaderIntegrator::copyOfDrawnRecords(std::shared_ptr<const Value> drawn)
{
    auto copying = task::offThread([drawn] { return Value(*drawn); });
    Value copy = co_await std::move(copying);
    co_return copy;
}

QCoro::Task<ChartRecords> ChartHeaderIntegrator::dataForAddress(QString address, std::shared_ptr<AppInstance> instance,
                                                                QStringList columns)
{
    if (instance && instance->type == EntityType::local) {
        // A local instance's address is its table: the rows are read afresh at every load, as
        // local report sections are, and never cached (they change on this device). Only the
        // columns drawn are read: a wide table's other columns would cost a map entry per cell.
        const QString drawn = columns.isEmpty() ? QString() : drawnSelectList(address, columns);
        ChartRecords records = capped(localRows(address, drawn.isEmpty() ? QStringLiteral("*") : drawn, kMaxRecords + 1));
        if (!drawn.isEmpty())
            records.narrowedTable = address;
        co_return records;
    }
    auto &cache = CacheState::instance().genericDataCacheWithUrl;
    // The cache keeps the rows as read, one beyond the cap when the source held more.
    if (const auto hit = cache.constFind(address); hit != cache.constEnd() && hit->is_array() && !hit->empty())
        co_return capped(*hit);
    if (!instance)
        throw std::runtime_error("A chart needs an instance to fetch its records");
    // A chart sums the whole set: the server's pages are followed in whichever style it pages
    // (one row past the cap tells that there is more).
    // The chart's configured address.
    auto request = RestCloudGateway::getWholeSet(instance, ConfiguredAddress::fromConfiguration(address), kMaxRecords + 1);
    const std::optional<RestResponse> reply = co_await std::move(request);
    const std::shared_ptr<const Value> records = recordsOf(reply, instance->type, QUrl(address.trimmed()).host());
    CacheState::instance().genericDataCacheWithUrl[address] = records ? *records : Value(nullptr);
    if (!records)
        co_return ChartRecords{};
    co_return capped(*records);
}

QCoro::Task<std::optional<ChartHeaderWithData>> ChartHeaderIntegrator::getChartData(ChartHeader header) const
{
    // The run owns copies: the integrator may be gone when the fetch answers.
    return chartDataFor(m_appInstance, std::move(header));
}

QCoro::Task<std::optional<ChartHeaderWithData>> ChartHeaderIntegrator::chartDataFor(std::shared_ptr<AppInstance> given,
                                                                                  ChartHeader header)
{
    std::shared_ptr<AppInstance> instance = given ? given : instanceFor(header.applicationCode);
    if (!instance)
        co_return std::nullopt;
    std::shared_ptr<MenuPath> menuPath = menuPathFor(header);
    if (!menuPath)
        throw std::runtime_error("No menu path describes the chart's address " +
                                 header.pathUrl.value_or(QStringLiteral("null")).toStdString());
    ChartRecords records;
    if (const std::optional<QString> address = addressFor(*instance, *menuPath, header)) {
        auto fetch = dataForAddress(*address, instance, drawnColumns(header));
        records = co_await std::move(fetch);
    }
    co_return ChartHeaderWithData{std::move(header), std::move(records.rows), std::move(menuPath), records.capped,
                                  std::move(records.narrowedTable)};
}

std::vector<ChartHeader> ChartHeaderIntegrator::listedHeaders() const
{
    try {
        if (m_moduleName && m_applicationCode)
            return LocalDataRepository::getRecordsAsObjectsFromSQL<ChartHeader>(
                QStringLiteral("SELECT * FROM chart_header WHERE module_name = ?1 AND application_code = ?2"),
                {Value(m_moduleName->toStdString()), Value(m_applicationCode->toStdString())});
        return LocalDataRepository::getAllRecordsAsObjects<ChartHeader>();
    } catch (const std::exception &e) {
        qCWarning(lcCharts) << "ChartHeaderIntegrator getAllListWidgets error " << e.what();
        return {};
    }
}

QString ChartHeaderIntegrator::noChartsMessage() const
{
    return QStringLiteral("No charts found") + (m_moduleName ? QStringLiteral(" for ") + *m_moduleName : QString()) +
           QStringLiteral(" .");
}

QString ChartHeaderIntegrator::iconOf(const ChartHeader &header)
{
    const QStringList &names = MaterialIcons::baseNames();
    if (header.icon && std::binary_search(names.cbegin(), names.cend(), *header.icon))
        return *header.icon;
    return QStringLiteral("bubble_chart");
}

std::optional<std::vector<ChartField>> ChartHeaderIntegrator::chartFieldsOf(const ChartHeader &header)
{
    if (!header.id)
        return std::nullopt;
    Value values = Value::object();
    values["chart_definition_id"] = QString::number(*header.id).toStdString();
    return LocalDataRepository::searchRecordsAsObjects<ChartField>(values, QStringLiteral("chart_field"), Value::object(),
                                                                   true);
}

namespace ModuleCharts {

namespace {

bool selects(const ModuleChartQuery &query)
{
    if (!query.moduleGroupType && !isSetText(query.moduleName))
        return false;
    return query.appInstance && query.appInstance->applicationCode;
}

} // namespace

std::vector<ChartHeader> headersFor(const ModuleChartQuery &query)
{
    if (!selects(query))
        return {};
    const Value application(query.appInstance->applicationCode->toStdString());
    if (query.moduleGroupType) {
        // DISTINCT: a chart whose module sits in several matching groups is drawn once.
        return LocalDataRepository::getRecordsAsObjectsFromSQL<ChartHeader>(
            QStringLiteral("SELECT DISTINCT ch.* FROM chart_header ch, module_group mg, module_group_assignment mga "
                           "WHERE mg.id = mga.module_group_id AND mga.module_code = ch.module_name "
                           "AND ch.application_code = ?1 "
                           "AND (mg.module_group_type = ?2 OR ch.show_in_all_dashboards IN (1, '1', 'true')) "
                           "AND mg.type = ?3 "
                           "AND (ch.show_in_dashboard IN (1, '1', 'true') OR ch.show_in_all_dashboards IN (1, '1', 'true')) "
                           "ORDER BY ch.sequence DESC, ch.id"),
            {application, Value(ModuleGroupIntegrator::getModuleGroupTypeAsString(*query.moduleGroupType).toStdString()),
             Value(EntityDefinition::getEntityTypeAsString(query.appInstance->type).value_or(QStringLiteral("null")).toStdString())});
    }
    return LocalDataRepository::getRecordsAsObjectsFromSQL<ChartHeader>(
        QStringLiteral("SELECT * FROM chart_header WHERE application_code = ?1 "
                       "AND (module_name = ?2 OR show_in_all_navigators IN (1, '1', 'true')) "
                       "AND (show_in_navigator IN (1, '1', 'true') OR show_in_all_navigators IN (1, '1', 'true')) "
                       "ORDER BY sequence DESC, id"),
        {application, Value(query.moduleName->toStdString())});
}

QCoro::Task<std::optional<std::vector<ChartHeaderWithData>>> load(ModuleChartQuery query)
{
    if (!selects(query))
        co_return std::nullopt;
    std::vector<ChartHeaderWithData> loaded;
    for (ChartHeader &header : headersFor(query)) {
        std::shared_ptr<MenuPath> menuPath = ChartHeaderIntegrator::menuPathFor(header);
        if (!menuPath)
            continue;
        ChartRecords records;
        if (const std::optional<QString> address = ChartHeaderIntegrator::addressFor(*query.appInstance, *menuPath, header)) {
            auto fetch = ChartHeaderIntegrator::dataForAddress(*address, query.appInstance,
                                                               ChartHeaderIntegrator::drawnColumns(header));
            records = co_await std::move(fetch);
        }
        loaded.push_back({std::move(header), std::move(records.rows), std::move(menuPath), records.capped,
                          std::move(records.narrowedTable)});
    }
    co_return loaded;
}

std::optional<QString> hide(ChartHeader header)
{
    if (!header.id)
        return QStringLiteral("it is not stored");
    header.showInDashboard = 0;
    header.showInNavigator = 0;
    try {
        DbRepository repository;
        repository.initEntity(QString::fromLatin1(ChartHeader::kClassName));
        const Value saved = repository.save(header, false);
        if (const Value *error = value::find(saved, "error"))
            return value::toQString(*error);
        return std::nullopt;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace ModuleCharts
