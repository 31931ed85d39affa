#include "core/lov/lov_picker_query.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_response.h"
#include "core/connectors/rest_service.h"
#include "core/connectors/server_paging.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/db/schema_inspector.h"
#include "core/foundation/back_end_profile.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/off_thread.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/net/entity_address.h"
#include "core/net/path_params.h"
#include "core/net/query_dialects.h"
#include "core/net/rest_result.h"
#include "core/net/search_paging.h"
#include "core/session/session_state.h"
#include "core/shell/common_utils_colors.h"

#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcLovPicker, "pontum.lov.picker")

namespace LovPickerQuery {

Conditions conditionsFromBoxes(const QStringList &names, const QHash<QString, QString> &values,
                               const QHash<QString, QString> &conditions)
{
    Conditions found;
    for (const QString &name : names) {
        const QString text = values.value(name);
        if (!StringExtension::isNotNull(text))
            continue;
        const QString condition = conditions.value(name);
        found.push_back({QString(name).remove(QLatin1Char('|')), text,
                         condition.isEmpty() ? QStringLiteral("=") : condition});
    }
    return found;
}
namespace {

std::optional<QString> joinedSpec(const Value &row, const QString &spec)
{
    const auto separator = shell::getSeparator(spec);
    if (!separator) {
        const auto it = row.find(spec.toStdString());
        if (it == row.end() || it->is_null())
            return std::nullopt;
        return value::toQString(*it);
    }
    QString out;
    for (const QString &part : spec.split(*separator)) {
        const auto it = row.find(part.toStdString());
        if (it == row.end())
            continue;
        out += (it->is_null() ? QStringLiteral("null") : value::toQString(*it)) + *separator;
    }
    if (out.size() > 1 && out.contains(*separator))
        out.chop(1);
    return out;
}

} // namespace

namespace {

// The address with its Salesforce query ("q=") read as plain SOQL, changed, and written back
// through the query writer; every other item of the address kept byte for byte. Absent when the
// address carries no query.
std::optional<QString> withSoqlQuery(const QString &address, const std::function<QString(const QString &)> &change)
{
    const qsizetype start = address.indexOf(QLatin1Char('?'));
    if (start < 0)
        return std::nullopt;
    QStringList items = address.mid(start + 1).split(QLatin1Char('&'));
    for (QString &item : items) {
        if (!item.startsWith(QLatin1String("q=")))
            continue;
        item = QStringLiteral("q=") + SearchDialects::soqlQueryValue(change(SearchDialects::soqlQueryOfValue(item.mid(2))));
        return address.left(start + 1) + items.join(QLatin1Char('&'));
    }
    return std::nullopt;
}

bool writesSoql(std::optional<EntityType> kind)
{
    return backend::profile(kind).search == backend::SearchDialect::soql;
}

} // namespace

QString withPaging(std::optional<EntityType> kind, QString address, int pageIndex)
{
    const int offset = pageSize * std::max(pageIndex, 0);
    if (writesSoql(kind)) {
        const auto paged = withSoqlQuery(address, [offset](const QString &query) {
            return SearchDialects::soqlQuery(query, std::nullopt, pageSize, offset);
        });
        if (paged)
            return *paged;
    }
    return SearchPaging::listPageAddress(kind, std::move(address), pageSize, offset);
}

QString withConditions(std::optional<EntityType> kind, const QString &address,
                       const std::vector<SearchCriteria> &conditions, std::optional<int> odataVersion)
{
    if (conditions.empty())
        return address;
    const backend::Profile &profile = backend::profile(kind);
    const QString start = address.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
    if (profile.search == backend::SearchDialect::serviceNow)
        return address + start + QStringLiteral("sysparm_query=") +
               SearchDialects::findQueryStringSearchCriteriaListForServiceNow(conditions);
    if (profile.family == backend::Family::sap || profile.family == backend::Family::dynamics)
        return address + start + QStringLiteral("$filter=") +
               SearchDialects::findQueryStringSearchCriteriaListForODATA(conditions, kind, odataVersion);
    if (profile.search == backend::SearchDialect::soql) {
        const auto filtered = withSoqlQuery(address, [&conditions](const QString &query) {
            return SearchDialects::soqlQuery(query, conditions);
        });
        if (!filtered)
            throw net::UnsafeQueryValue(
                QStringLiteral("The list address holds no query for the condition on %1").arg(conditions.front().fieldName).toStdString());
        return *filtered;
    }
    if (profile.search == backend::SearchDialect::quickBooksQuery) {
        // The conditions belong to the query text, before its page-size part.
        const bool hasWhere = address.contains(QLatin1String("+WHERE+"), Qt::CaseInsensitive) ||
                              address.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive);
        return address + (hasWhere ? QStringLiteral("+AND") : QStringLiteral("+WHERE")) +
               SearchDialects::findQueryStringSearchCriteriaList(conditions);
    }
    const QString text = SearchDialects::findQueryStringSearchCriteriaListForOracleCloudSimilar(conditions, kind);
    if (kind == EntityType::oracleCloud && address.contains(QLatin1String("?q=")))
        return address + QLatin1Char(';') + text;
    return address + (address.contains(QLatin1String("?q=")) ? QStringLiteral("&") : QStringLiteral("?q=")) + text;
}

void typeConditions(Conditions &conditions, const EntityDefinition *definition)
{
    if (!definition || !definition->formFields)
        return;
    for (SearchCriteria &condition : conditions) {
        if (condition.valueKind != SearchCriteria::ValueKind::unknown)
            continue;
        for (const auto &field : std::as_const(*definition->formFields))
            if (field && field->name == condition.fieldName) {
                condition.valueKind = SearchDialects::valueKindOf(field->inputType);
                break;
            }
    }
}

std::optional<std::pair<QString, QString>> fieldValueAndText(const Value &row, const QString &labelSpec,
                                                             const QString &valueSpec)
{
    const auto value = joinedSpec(row, valueSpec);
    if (!value)
        return std::nullopt;
    return std::pair{*value, joinedSpec(row, labelSpec).value_or(QString())};
}

LovValueMap displayTexts(const std::vector<Value> &rows, const MenuFormField *field)
{
    LovValueMap values;
    const bool byValueSpec = field && field->selectPathCodeFieldName && !field->selectPathCodeFieldName->isEmpty();
    for (const Value &row : rows) {
        if (!row.is_object())
            continue;
        if (byValueSpec) {
            const QString valueSpec = *field->selectPathCodeFieldName;
            const QString labelSpec = field->selectPathCodeFieldLabel.value_or(valueSpec);
            if (const auto entry = fieldValueAndText(row, labelSpec, valueSpec))
                values.push_back({row, entry->second});
        } else if (row.contains("LookupCode")) {
            values.push_back({row, value::toQString(row.value("Meaning", Value()))});
        } else if (field && field->name && row.contains(field->name->toStdString())) {
            const QString key = field->selectPathCodeFieldLabel.value_or(*field->name);
            values.push_back({row, value::toQString(row.value(key.toStdString(), Value()))});
        }
    }
    return values;
}

std::vector<Value> localPage(const QString &table, const std::vector<SearchCriteria> &conditions, int pageIndex)
{
    try {
        DbConnection &connection = DbConnection::instance();
        Database &db = connection.database();
        SchemaInspector &schema = connection.schema();
        // Names come from configuration and links: only what the catalogue lists reaches the SQL.
        if (!schema.hasTable(db, table)) {
            qCWarning(lcLovPicker) << "list of values refused: no table" << table;
            return {};
        }
        QString sql = QStringLiteral("SELECT * FROM ") + schema.quotedTable(db, table);
        SqlParams params;
        QStringList where;
        for (const SearchCriteria &c : conditions) {
            if (!schema.hasColumn(db, table, c.fieldName)) {
                qCWarning(lcLovPicker) << "list of values refused: no column" << c.fieldName << "in" << table;
                return {};
            }
            params.push_back(Value(c.fieldValue.value_or(QString()).toStdString()));
            where << schema.quotedColumn(db, table, c.fieldName) + QStringLiteral(" = ?") +
                         QString::number(params.size());
        }
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(pageSize).arg(pageSize * std::max(pageIndex, 0));
        return LocalDataRepository::runSQL(sql, params);
    } catch (const std::exception &e) {
        qCWarning(lcLovPicker) << "list of values page failed:" << e.what();
        return {};
    }
}

QCoro::Task<std::vector<Value>> externalPage(std::shared_ptr<AppInstance> instance, std::optional<EntityType> kind,
                                             QString address, std::vector<SearchCriteria> conditions, int pageIndex)
{
    if (!instance)
        co_return std::vector<Value>{Value{{"error", "Login to the instance"}}};
    // The list's address is the field's configured list path; its conditions and page are written
    // onto it and may not move it (a typed value stays in the query).
    std::optional<ConfiguredAddress> paged;
    try {
        paged = ConfiguredAddress::fromConfiguration(address).extendedBy(
            [&](const QString &configured) { return withPaging(kind, withConditions(kind, configured, conditions), pageIndex); });
    } catch (const net::UnsafeQueryValue &e) {
        // Shown like the other failures of the list: nothing is sent.
        co_return std::vector<Value>{Value{{"error", e.what()}}};
    }
    if (!paged)
        co_return std::vector<Value>{Value{{"error", "The list's conditions would move its address; nothing was sent"}}};
    const QString url = paged->text();
    // The list's address is read only on the instance's hosts, and one page within the same byte
    // budget as a whole read: a reply past it is cut off as it arrives and refused, never read whole.
    const std::optional<net::RequestAddress> target = net::RequestAddress::ofStoredAddress(*instance, nullptr, *paged);
    if (!target)
        co_return std::vector<Value>{Value{{"error", "The list's address is not on the instance's hosts"}}};
    auto reading = RestService::init(instance)->get(*target, ReadBudget::page());
    const std::optional<RestResponse> reply = co_await std::move(reading);
    if (!reply)
        throw std::runtime_error("The list of values could not be read: the server did not answer");
    // Parsed off the window's thread: a server that ignores the page size may send 100,000 rows
    // for a page of 20, and reading them would freeze the window.
    auto parsing = task::offThread(
        [answer = *reply, kind, host = QUrl(url).host()] { return pageRowsOfReply(answer, kind, host); });
    std::vector<Value> rows = co_await std::move(parsing);
    co_return rows;
}

std::vector<Value> pageRowsOfReply(const RestResponse &reply, std::optional<EntityType> kind, const QString &host)
{
    const QString what = QStringLiteral("the list of values");
    // A refusal, a web page or an empty reply says why, rather than showing an empty list.
    Value decoded = jsonOfData(reply, what, host);
    const Value *list = net::rowListOf(decoded, kind);
    if (!list)
        throw HttpError(reply.statusCode,
                        QStringLiteral("The server's answer to %1 holds no list of rows (it is JSON of another shape: %2)")
                            .arg(what, reply.body.left(120).simplified()),
                        host);
    // The page asked for, whatever the server sent: a reply of 100,000 rows shows 20.
    const auto kept = std::min<std::size_t>(list->size(), static_cast<std::size_t>(pageSize));
    std::vector<Value> rows;
    rows.reserve(kept);
    auto &all = const_cast<Value &>(*list);
    for (std::size_t i = 0; i < kept; ++i)
        rows.push_back(std::move(all[i]));
    return rows;
}

std::optional<LovSource> findSource(const MenuFormField *field, std::optional<EntityType> kind)
{
    if (!field || !field->selectPathCode || field->selectPathCode->isEmpty())
        return std::nullopt;
    Value where{{"path_code", field->selectPathCode->toStdString()}};
    if (kind)
        where["type"] = toValue(*kind).toStdString();
    auto paths = LocalDataRepository::searchRecordsAsObjects<MenuPath>(where, QStringLiteral("menu_path"),
                                                                        Value::object(), true);
    if (paths.empty())
        return std::nullopt;
    LovSource source;
    source.menuPath = std::make_shared<MenuPath>(std::move(paths.front()));
    if (const auto fields = MenuPathRepository::getMenuFields(source.menuPath->id)) {
        for (const MenuFormField &f : *fields) {
            if (!f.name)
                continue;
            const bool usable = f.label && StringExtension::isNotNull(*f.label);
            source.fieldLabels.append({*f.name, usable ? *f.label : foundation::getCapitalWords(*f.name)});
        }
    }
    return source;
}

} // namespace LovPickerQuery

QCoro::Task<CompletedSearchData> LovPageSearch::completeSearch(LovSearchRequest request)
{
    CompletedSearchData data;
    if (request.lovMenuPath && request.lovMenuPath->entityDefinition)
        data.entityDefinition = request.lovMenuPath->entityDefinition;
    else
        data.entityDefinition = std::make_shared<EntityDefinition>(request.lovPath, std::nullopt, request.kind);
    if (request.kind == EntityType::local) {
        QString table = request.lovPath;
        if (request.lovMenuPath)
            table = request.lovMenuPath->restTableName.value_or(request.lovMenuPath->pathCode.value_or(QString()));
        data.rows = LovPickerQuery::localPage(table, request.conditions, request.pageIndex);
    } else {
        auto instance = request.instance ? request.instance : SessionState::getAppInstance(request.kind);
        QString address = request.lovPath;
        if (!address.startsWith(QLatin1String("http")))
            address = net::getEntitySearchUrl(instance.get(), data.entityDefinition.get()).value_or(QString());
        LovPickerQuery::typeConditions(request.conditions, data.entityDefinition.get());
        data.rows = co_await LovPickerQuery::externalPage(instance, request.kind, address, request.conditions,
                                                          request.pageIndex);
    }
    data.values = LovPickerQuery::displayTexts(data.rows, request.field.get());
    co_return data;
}

namespace LovFieldSearches {
namespace {
ServiceSlot<LovFieldSearch *> g_search("list-of-values look-ups");
} // namespace

LovFieldSearch *set(LovFieldSearch *search)
{
    return g_search.set(search);
}

LovFieldSearch &get()
{
    static LovPageSearch pageSearch;
    return g_search.get() ? *g_search.get() : pageSearch;
}

} // namespace LovFieldSearches
