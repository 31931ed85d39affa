/*
 * Fetches the rows and replies that tabs are filled from, over HTTP or from the local database.
 * For instance reads, a stored address is first resolved to one on the instance's hosts, then a
 * RestService connector sends a single GET or ServerPaging follows the pages. Oracle session reads
 * go through the shared RestClient instead, with headers chosen by where the address points. Local
 * links become SQL with checked names and bound values. The coroutines take their parameters by
 * value, so the data stays alive in the coroutine while a reply is awaited.
 */
#include "core/loader/rest_cloud_gateway.h"

#include "core/connectors/server_paging.h"
#include "core/connectors/rest_client.h"
#include "core/connectors/rest_service.h"
#include "core/db/db_connection.h"
#include "core/foundation/back_end_profile.h"
#include "core/db/schema_inspector.h"
#include "core/loader/form_data_shaping.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/net/server_link.h"
#include "core/session/host_address.h"
#include "core/session/rest_headers.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>
#include <QUrl>

#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcRestCloud)

namespace {

// A local query built from a link: statement text whose identifiers were checked against the
// schema and quoted, and the values bound to its placeholders.
struct LocalQuery {
    // Uses numbered placeholders, where ?n stands for params[n - 1]; the two members must be built
    // and passed on together.
    QString sql;
    std::vector<Value> params;
};

// The local query of a link "table" or "table?q=col=value;...": the table and every column must
// exist (else DbError), values are bound. Throws std::invalid_argument for a condition without "=".
LocalQuery getSqlFromLink(Database &db, SchemaInspector &schema, const QString &link)
{
    // For "T?q=A=1;B=2" the text becomes SELECT * FROM T WHERE A = ?1 AND B = ?2, with T, A and B
    // in quoted form and the params "1" and "2". Names cannot be bound like values, so they go
    // through the schema check instead.
    const FormDataShaping::LocalLink parsed = FormDataShaping::parseLocalLink(link);
    LocalQuery query;
    query.sql = QStringLiteral("SELECT * FROM ") + schema.quotedTable(db, parsed.table);
    QStringList conditions;
    for (const FormDataShaping::LinkCondition &condition : parsed.conditions) {
        // The value is added before its placeholder is written: the size of the list is then the
        // placeholder's number, starting at 1.
        query.params.push_back(Value(condition.value.toStdString()));
        conditions.append(schema.quotedColumn(db, parsed.table, condition.column) + QStringLiteral(" = ?")
                          + QString::number(query.params.size()));
    }
    // Without conditions the WHERE is left out and the query answers the whole table.
    if (!conditions.isEmpty())
        query.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return query;
}

} // namespace

namespace RestCloudGateway {

QList<std::shared_ptr<MenuPath>> menuPaths(const MenuPathQuery &query)
{
    QList<std::shared_ptr<MenuPath>> paths;
    try {
        const std::optional<std::vector<Value>> rows = MenuPathRepository::findRows(query);
        if (!rows)
            return paths;
        for (const Value &row : *rows) {
            auto path = std::make_shared<MenuPath>(MenuPath::fromMap(row));
            // The stored definition carries the form fields; the one derived from the columns does not.
            const Value *stored = value::find(row, "entity_definition");
            // When the stored definition is absent, not text or empty, the path keeps what fromMap
            // gave it.
            if (stored && stored->is_string() && !stored->get<std::string>().empty()) {
                auto definition = std::make_shared<EntityDefinition>(
                    EntityDefinition::fromString(QString::fromStdString(stored->get<std::string>())));
                // Fills the gap before the stored definition replaces the one from fromMap; a
                // definition that names its own entity path keeps it.
                if (!definition->entityPath)
                    definition->entityPath = path->pathUrl;
                path->entityDefinition = std::move(definition);
            }
            paths.append(std::move(path));
        }
    } catch (const std::exception &e) {
        // An error ends the reading at that row. The paths appended before it are still returned,
        // and only the log tells of the failure.
        qCWarning(lcRestCloud, "reading menu paths failed: %s", e.what());
    }
    return paths;
}

namespace {

// The address a read of the instance is sent to: a plain address on one of its hosts, else none
// (the connector then sends nothing).
RestAddress onInstance(const AppInstance &instance, const std::optional<ConfiguredAddress> &address)
{
    if (!address)
        return std::nullopt;
    return net::RequestAddress::ofStoredAddress(instance, nullptr, *address);
}

// Single read behind both get overloads. As this is a coroutine, the exception for a missing
// instance is held in the task and reaches the caller when the task is awaited, not at the call.
QCoro::Task<std::optional<RestResponse>> getAt(std::shared_ptr<AppInstance> instance, RestAddress target)
{
    if (!instance)
        throw std::invalid_argument("no instance to read the tab data from");
    const std::shared_ptr<RestService> connector = RestService::init(instance);
    auto reading = connector->get(std::move(target), ReadBudget::page());
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RestResponse>> getCollectionAt(std::shared_ptr<AppInstance> instance, RestAddress target,
                                                         std::optional<int> rowLimit)
{
    if (!instance)
        throw std::invalid_argument("no instance to read the tab data from");
    const std::shared_ptr<RestService> connector = RestService::init(instance);
    // Pages are followed only for a present address on a back end whose profile asks for it.
    // Otherwise the single read below is used, and rowLimit plays no part in it.
    if (!target.isAbsent() && backend::profile(instance->type).followsServerPaging)
        co_return co_await ServerPaging::getAllPages(connector, std::move(target), rowLimit);
    auto reading = connector->get(std::move(target), ReadBudget::page());
    co_return co_await std::move(reading);
}

} // namespace

QCoro::Task<std::optional<RestResponse>> get(std::shared_ptr<AppInstance> instance, std::optional<ConfiguredAddress> address)
{
    // The address must be worked out before instance is moved into getAt. With no instance it
    // stays absent, and getAt then throws.
    RestAddress target = instance ? onInstance(*instance, address) : RestAddress();
    auto reading = getAt(std::move(instance), std::move(target));
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RestResponse>> get(std::shared_ptr<AppInstance> instance, net::RequestAddress address)
{
    // A RequestAddress needs no onInstance step, unlike the stored address of the other overload,
    // so it is passed straight on.
    auto reading = getAt(std::move(instance), RestAddress(std::move(address)));
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RestResponse>> getCollection(std::shared_ptr<AppInstance> instance,
                                                       std::optional<ConfiguredAddress> address, std::optional<int> rowLimit)
{
    // Resolved before instance is moved away, as in get; a missing instance is reported by
    // getCollectionAt.
    RestAddress target = instance ? onInstance(*instance, address) : RestAddress();
    auto reading = getCollectionAt(std::move(instance), std::move(target), rowLimit);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RestResponse>> getCollection(std::shared_ptr<AppInstance> instance, net::RequestAddress address,
                                                       std::optional<int> rowLimit)
{
    auto reading = getCollectionAt(std::move(instance), RestAddress(std::move(address)), rowLimit);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RestResponse>> getWholeSet(std::shared_ptr<AppInstance> instance, ConfiguredAddress address,
                                                     std::optional<int> rowLimit)
{
    if (!instance)
        throw std::invalid_argument("no instance to read the records from");
    // Pages are followed here without asking the back end's profile, unlike in getCollection.
    co_return co_await ServerPaging::getAllPages(RestService::init(instance), onInstance(*instance, address), rowLimit);
}

Value runLocalQuery(const QString &link)
{
    DbConnection &connection = DbConnection::instance();
    // Throws before any query on the table's rows is run if the link names an unknown table or
    // column, or has a condition without "=".
    const LocalQuery query = getSqlFromLink(connection.database(), connection.schema(), link);
    const std::optional<std::vector<Value>> rows = connection.runSQL(query.sql, query.params);
    Value list = Value::array();
    // When runSQL answers no row set, the list stays empty, so callers get a list in either case.
    if (rows) {
        for (const Value &row : *rows)
            list.push_back(row);
    }
    return list;
}

namespace {

// A GET of `url` with `headers`, naming the Oracle session's host as the only origin its
// credentials may go to.
QCoro::Task<std::optional<RestResponse>> sendForOracleSession(QUrl url, HeaderMap headers)
{
    RestRequest request;
    request.method = "GET";
    request.url = std::move(url);
    // The host is looked up here rather than passed in, so both getWithOracleSession overloads get
    // the same limit on where credentials may go.
    if (const std::optional<QString> sessionHost = session::getHostDetails(EntityType::oracleCloud))
        request.credentialOrigins.append(*sessionHost);
    request.addHeaders(headers);
    co_return co_await RestClient::shared().sendForResponse(std::move(request));
}

} // namespace

QCoro::Task<std::optional<RestResponse>> getWithOracleSession(net::RequestAddress address)
{
    HeaderMap headers;
    const std::optional<QString> sessionHost = session::getHostDetails(EntityType::oracleCloud);
    // With no session, or with an address of another origin, the request is still sent, but with
    // the content type alone.
    if (sessionHost && ServerLink::sameOrigin(address.url(), *sessionHost))
        headers = session::getRESTHeaderForJson(true);
    else
        headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    auto sending = sendForOracleSession(address.url(), std::move(headers));
    co_return co_await std::move(sending);
}

QCoro::Task<std::optional<RestResponse>> getWithOracleSession(ConfiguredAddress address)
{
    QUrl url(address.text().trimmed());
    // A relative address has no host to compare with the session's, so it is refused before any
    // header is chosen.
    if (!url.isValid() || url.isRelative())
        throw std::invalid_argument("not an absolute address");
    HeaderMap headers;
    // The session's credentials go only to a plain address on the session's own hosts (a
    // net::RequestAddress); one on its host that is not plain is not read at all. Elsewhere the
    // request carries the content type alone.
    const std::optional<QString> sessionHost = session::getHostDetails(EntityType::oracleCloud);
    const SessionState &state = SessionState::instance();
    const auto active = state.activeSessionsMap.find(EntityType::oracleCloud);
    // Without an active Oracle session this is null, own stays empty and the choice falls to the
    // later branches.
    const AppInstance *sessionInstance = active == state.activeSessionsMap.end() ? nullptr : active->second.instance.get();
    const std::optional<net::RequestAddress> own =
        sessionInstance ? net::RequestAddress::ofStoredAddress(*sessionInstance, nullptr, address) : std::nullopt;
    if (own) {
        headers = session::getRESTHeaderForJson(true);
        // The resolved address replaces the raw text, so the session headers travel to the very
        // address that was accepted.
        url = own->url();
    } else if (sessionHost && ServerLink::sameOrigin(url, *sessionHost)) {
        // This test has to come before the last branch, which would otherwise send the refused
        // address to the session's host without credentials.
        throw std::invalid_argument("not a plain address on the session's host");
    } else {
        headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    }
    auto sending = sendForOracleSession(std::move(url), std::move(headers));
    co_return co_await std::move(sending);
}

} // namespace RestCloudGateway
