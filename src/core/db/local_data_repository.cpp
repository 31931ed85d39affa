#include "core/db/local_data_repository.h"

#include "core/foundation/string_extension.h"

#include <algorithm>
#include <stdexcept>

void LocalDataRepository::logFailure(const char *text, const std::exception &e)
{
    // DbError texts name statements with placeholders, never bound values or credentials.
    qCWarning(lcDb).noquote() << text << e.what();
}

DbRepository LocalDataRepository::bound(const QString &className)
{
    DbRepository repo = getClientRepository();
    repo.initEntity(className);
    return repo;
}

QString LocalDataRepository::classNameOfPath(const std::optional<QString> &entityPath)
{
    if (!entityPath)
        throw DbError(QStringLiteral("saving a generic row needs an entity path"));
    const qsizetype query = entityPath->indexOf(QStringLiteral("?q"));
    const QString className = StringExtension::snakeToPascalCase(query < 0 ? *entityPath : entityPath->left(query));
    qCDebug(lcDb) << "saveWithFormHeader className " << *entityPath << " :  " << className;
    return className;
}

std::optional<Value> LocalDataRepository::saveRecord(const QString &className, const GenericEntity &record,
                                                     std::optional<bool> isNewEntity)
{
    DbRepository repo = bound(className);
    return guarded<std::optional<Value>>("Error save  ", std::nullopt, [&] { return std::optional<Value>(repo.save(record, isNewEntity)); });
}

std::optional<Value> LocalDataRepository::saveEntityOfClass(const QString &className, Value &row, std::optional<bool> isNewEntity)
{
    DbRepository repo = bound(className);
    return guarded<std::optional<Value>>("Error saveEntity  ", std::nullopt,
                                         [&] { return std::optional<Value>(repo.saveEntity(row, isNewEntity)); });
}

std::optional<Value> LocalDataRepository::newSaveEntity(Value &row)
{
    DbRepository repo = getClientRepository();
    return guarded<std::optional<Value>>("Error saveEntity  ", std::nullopt, [&] {
        return std::optional<Value>(repo.newSaveEntity(row, true, QStringLiteral("pos_product")));
    });
}

std::optional<bool> LocalDataRepository::deleteEntityOfClass(const QString &className, const Value &row)
{
    DbRepository repo = bound(className);
    return guarded<std::optional<bool>>("deleteEntity error  ", std::nullopt, [&] { return std::optional<bool>(repo.deleteEntity(row)); });
}

std::optional<std::vector<Value>> LocalDataRepository::findAllRecordsOfClass(const QString &className)
{
    DbRepository repo = bound(className);
    return guarded<std::optional<std::vector<Value>>>("findAllRecords  ", std::nullopt, [&] { return repo.findAllRecords(); });
}

Value LocalDataRepository::findObjectByDataOfClass(const QString &className, const Value &data)
{
    DbRepository repo = bound(className);
    return guarded<Value>("findObjectByData  ", Value::object(), [&] { return repo.findObjectByData(data); });
}

Value LocalDataRepository::newFindObjectByData(const Value &data, const QString &tableName)
{
    DbRepository repo = getClientRepository();
    return guarded<Value>("findObjectByData  ", Value::object(), [&] { return repo.newFindObjectByData(data, tableName); });
}

std::vector<Value> LocalDataRepository::searchRecords(const Value &values, const QString &tableName,
                                                      std::optional<bool> exactMatch, std::optional<int> limit)
{
    DbRepository repo = getClientRepository();
    return guarded<std::vector<Value>>("searchRecords  ", {}, [&] {
        return repo.searchRecords(values, tableName, exactMatch, limit);
    });
}

std::vector<Value> LocalDataRepository::newSearchRecords(const Value &values, const QString &tableName, std::optional<int> limit,
                                                         std::optional<int> offset, const Value &orderBy,
                                                         std::optional<std::vector<SearchCriteria>> criteria)
{
    DbRepository repo = getClientRepository();
    return guarded<std::vector<Value>>("searchRecords  ", {}, [&] {
        return repo.newSearchRecords(values, tableName, limit, offset, orderBy, std::move(criteria));
    });
}

QCoro::Task<std::vector<Value>> LocalDataRepository::newSearchRecordsAwaited(Value values, QString tableName,
                                                                            std::optional<int> limit, std::optional<int> offset,
                                                                            Value orderBy,
                                                                            std::optional<std::vector<SearchCriteria>> criteria,
                                                                            std::optional<ReadCancel> cancel)
{
    ColumnSearch search{.values = std::move(values),
                        .sort = std::move(orderBy),
                        .limit = limit,
                        .offset = offset,
                        .criteria = std::move(criteria),
                        .cancel = cancel};
    std::vector<Value> rows;
    std::optional<std::string> failure;
    try {
        auto reading = DbConnection::instance().findByColumnValuesAwaited(std::move(tableName), std::move(search));
        rows = co_await std::move(reading);
    } catch (const std::exception &e) {
        failure = e.what();
    }
    // Logged outside the handler: a coroutine's catch block does no more than note the failure.
    // A search its owner cancelled failed nobody.
    if (failure && !(cancel && cancel->isCancelled()))
        logFailure("searchRecords  ", std::runtime_error(*failure));
    co_return rows;
}

std::vector<Value> LocalDataRepository::runSQL(const QString &sql, const SqlParams &params)
{
    return guarded<std::vector<Value>>("runSQL error  ", {}, [&] {
        // Through the throwing road, so that a failed statement is reported here once.
        return DbConnection::instance().findBySQL(sql, params);
    });
}

std::vector<Value> LocalDataRepository::executeSQL(const QString &sql, const SqlParams &params)
{
    guarded<int>("runSQL error  ", 0, [&] {
        DbConnection::instance().executeOrThrow(sql, params);
        return 0;
    });
    return {};
}

QString LocalDataRepository::childMenusSql(const std::optional<QString> &typeText, const std::optional<QString> &parentPathCode,
                                           const std::optional<QString> &parentPathUrl, SqlParams &params)
{
    params = {value::fromQString(typeText.value_or(QStringLiteral("null"))),
              value::fromQString(parentPathCode.value_or(QStringLiteral("null")))};
    QString sql = QStringLiteral("SELECT * FROM menu_path WHERE type = ?1 AND parent_path_code = ?2 "
                                 "AND parent_path_url != path_url");
    if (parentPathUrl && StringExtension::isNotNull(*parentPathUrl)) {
        sql += QStringLiteral(" AND parent_path_url = ?3");
        params.push_back(value::fromQString(*parentPathUrl));
    }
    return sql;
}

std::optional<QString> LocalDataRepository::massInsert(const std::vector<BulkColumn> &columns, const Value &rows)
{
    QStringList names;
    std::vector<std::string> keys;
    for (const BulkColumn &column : columns) {
        if (column.name == QLatin1String("id") || column.isNotPosted)
            continue;
        if (!StringExtension::isNotNull(column.name))
            throw DbError(QStringLiteral("a bulk-insert field has no name"));
        names << column.name;
        keys.push_back(StringExtension::snakeToCamelCase(column.name).value_or(QString()).toStdString());
    }
    if (keys.empty() || !rows.is_array())
        return std::nullopt;
    const bool anyMap = std::any_of(rows.begin(), rows.end(), [](const Value &r) { return r.is_object(); });
    if (!anyMap)
        return std::nullopt;
    try {
        DbConnection &connection = DbConnection::instance();
        Database &db = connection.database();
        const QString sql = connection.schema().insertSql(db, QStringLiteral("pos_product"), names);
        Transaction tx(db);
        Statement st(db, sql.toStdString());
        for (const Value &row : rows) {
            if (!row.is_object())
                continue;
            // Texts are bound where they lie in the rows (alive until the reset drops the
            // bindings): a copy of every text of every row cost as much as writing it.
            int index = 1;
            for (const std::string &key : keys) {
                const Value *value = value::find(row, key);
                if (!value || value->is_null())
                    st.bindKeptText(index++, std::string_view(""));
                else if (value->is_string())
                    st.bindKeptText(index++, value->get_ref<const std::string &>());
                else
                    st.bind(index++, *value);
            }
            st.run();
            st.reset();
        }
        tx.commit();
        return std::nullopt;
    } catch (const std::exception &e) {
        logFailure("runSQL error  ", e);
        return QStringLiteral("The products could not be saved, none was written: %1").arg(QString::fromUtf8(e.what()));
    }
}
