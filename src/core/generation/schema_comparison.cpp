/*
 * Compares two database schemas from a flat list of rows, one row per column, that a server
 * returns. compareDatabase drives the work: getData finds the instance and reads the rows from the
 * cache or the server, compare groups them into tables per schema and works out the differences,
 * and the result is logged and summed up in a sentence. compare needs no network or database, so
 * it can be run on any list of rows.
 */
#include "core/generation/schema_comparison.h"

#include "core/db/local_data_repository.h"
#include "core/generation/connector_fetch.h"
#include "core/generation/descriptor_reading.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/session/host_address.h"

#include <QHash>

namespace {

// Accepts any range whose items have toString(), so it serves tables and columns alike; an empty
// range gives "[]".
QString listText(const auto &items)
{
    QStringList texts;
    for (const auto &item : items)
        texts << item.toString();
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Numbers and nulls are refused as well as missing keys, so even precisions and lengths must
// arrive as text. The message includes the whole row to make it traceable.
QString textMember(const Value &row, const char *key)
{
    const Value *v = value::find(row, key);
    if (!v || !v->is_string())
        throw GenerationError(QStringLiteral("A schema row has no text \"%1\": %2").arg(QLatin1String(key), value::dump(row)));
    return value::toQString(*v);
}

DbEntity::DbColumn columnOf(const Value &row, const QString &tableName)
{
    DbEntity::DbColumn c;
    c.tableName = tableName;
    c.columnName = textMember(row, "columnName");
    c.characterMaximumLength = textMember(row, "characterMaximumLength");
    c.dataType = textMember(row, "dataType");
    c.datetimePrecision = textMember(row, "datetimePrecision");
    c.isNullable = textMember(row, "isNullable");
    c.numericPrecision = textMember(row, "numericPrecision");
    c.numericScale = textMember(row, "numericScale");
    return c;
}

// Tables by name in the order first met.
struct Tables {
    std::vector<DbEntity::DbTable> list;
    // Holds positions in the list and not pointers, because adding a table can move the vector's
    // elements.
    QHash<QString, size_t> index;
    // The pointer returned is valid only until the next table is added to the list.
    DbEntity::DbTable *find(const QString &name)
    {
        const auto it = index.constFind(name);
        return it == index.constEnd() ? nullptr : &list[*it];
    }
};

// Names are compared exactly, including case, and nothing else about the column is looked at.
bool hasColumn(const DbEntity::DbTable &table, const QString &name)
{
    return std::any_of(table.columns.begin(), table.columns.end(),
                       [&name](const DbEntity::DbColumn &c) { return c.columnName == name; });
}

} // namespace

QString DbEntity::DbColumn::toString() const
{
    // All values go into one arg() call, which replaces the markers in a single step. A "%1"
    // inside a column's own text is therefore not taken for a marker.
    return QStringLiteral("DbColumn{tableName: %1, columnName: %2, characterMaximumLength: %3, dataType: %4, "
                          "datetimePrecision: %5, isNullable: %6, numericPrecision: %7, numericScale: %8}")
        .arg(tableName, columnName, characterMaximumLength, dataType, datetimePrecision, isNullable, numericPrecision,
             numericScale);
}

QString DbEntity::DbTable::toString() const
{
    return QStringLiteral("DbTable{tableName: %1, schemaName: %2, isView: %3, columns: %4}")
        .arg(tableName, schemaName, isView ? QStringLiteral("true") : QStringLiteral("false"), listText(columns));
}

QStringList DbEntity::Comparison::logLines() const
{
    return {QStringLiteral("oldTables %1").arg(oldTables),
            QStringLiteral("currentTables %1").arg(currentTables),
            QStringLiteral("toBeDroppedTable ") + listText(toBeDroppedTable),
            QStringLiteral("toBeDroppedView ") + listText(toBeDroppedView),
            QStringLiteral("toBeCreatedView ") + listText(toBeCreatedView),
            QStringLiteral("toBeCreatedTable ") + listText(toBeCreatedTable),
            QStringLiteral("columnsToBeDropped ") + listText(columnsToBeDropped),
            QStringLiteral("columnsToBeCreated ") + listText(columnsToBeCreated)};
}

QString DbEntity::Comparison::summary() const
{
    return QStringLiteral("%1 tables and %2 views to create, %3 tables and %4 views to drop, %5 columns to add, %6 "
                          "columns to drop")
        .arg(toBeCreatedTable.size())
        .arg(toBeCreatedView.size())
        .arg(toBeDroppedTable.size())
        .arg(toBeDroppedView.size())
        .arg(columnsToBeCreated.size())
        .arg(columnsToBeDropped.size());
}

// Works in two steps: the rows are first gathered into tables for each schema, then the two sets
// are compared in both directions. The output follows the order in which tables and columns first
// appear in the rows.
DbEntity::Comparison DbEntity::compare(const std::vector<Value> &rows)
{
    Tables old;
    Tables current;
    for (const Value &row : rows) {
        if (!row.is_object())
            throw GenerationError(QStringLiteral("A schema row is not an object: %1").arg(value::dump(row)));
        // Both names are read before the schema is tested, so a row of an unrelated schema must
        // have them too, although it is then skipped.
        const QString name = textMember(row, "tableName");
        const QString schema = textMember(row, "tableSchema");
        Tables *tables = schema == kCurrentSchema ? &current : schema == kOldSchema ? &old : nullptr;
        if (!tables)
            continue;
        DbColumn column = columnOf(row, name);
        DbTable *table = tables->find(name);
        if (!table) {
            // The first row met for a table decides whether it is a view, and only the exact text
            // "true" makes it one.
            const Value *view = value::find(row, "isView");
            // The size before the push is the position the new table will take, so the index entry
            // has to be made first.
            tables->index.insert(name, tables->list.size());
            tables->list.push_back(DbTable{name, schema, view && view->is_string() && view->get<std::string>() == "true", {}});
            table = &tables->list.back();
        }
        table->columns.push_back(std::move(column));
    }
    Comparison out;
    out.oldTables = static_cast<int>(old.list.size());
    out.currentTables = static_cast<int>(current.list.size());
    for (const DbTable &was : old.list) {
        const DbTable *now = current.find(was.tableName);
        // A table missing from the current schema is listed whole, with its columns inside it.
        // Skipping the rest keeps those columns out of columnsToBeDropped.
        if (!now) {
            (was.isView ? out.toBeDroppedView : out.toBeDroppedTable).push_back(was);
            continue;
        }
        // For a table in both schemas only column names count. Old columns id and name against
        // current id and email give email to create and name to drop; a changed data type gives
        // nothing.
        for (const DbColumn &c : now->columns) {
            if (!hasColumn(was, c.columnName))
                out.columnsToBeCreated.push_back(c);
        }
        for (const DbColumn &c : was.columns) {
            if (!hasColumn(*now, c.columnName))
                out.columnsToBeDropped.push_back(c);
        }
    }
    // The reverse direction finds tables that only the current schema has; their columns are
    // likewise not listed separately.
    for (const DbTable &now : current.list) {
        if (!old.find(now.tableName))
            (now.isView ? out.toBeCreatedView : out.toBeCreatedTable).push_back(now);
    }
    return out;
}

// An absent result covers both a missing instance and an empty answer, which callers cannot tell
// apart. A reply that is neither an object nor a list throws.
QCoro::Task<std::optional<std::vector<Value>>> DbEntity::getData(QString baseAddress)
{
    const std::vector<AppInstance> instances = LocalDataRepository::searchRecordsAsObjects<AppInstance>(
        Value{{"application_code", kApplicationCode.toStdString()}}, QStringLiteral("app_instance"), Value::object(), true);
    if (instances.empty())
        co_return std::nullopt;
    auto instance = std::make_shared<AppInstance>(instances.front());
    // A given address takes precedence over the instance's host, but an instance is still required
    // because the request is made through it.
    if (baseAddress.trimmed().isEmpty())
        baseAddress = session::getHostDetails(instance->type.value_or(EntityType::Others), instance.get()).value_or(QString());
    // kResource starts with a slash, so trailing ones are removed: "host//" becomes
    // "host/api/...". This also gives such spellings one cache key.
    while (baseAddress.endsWith(QLatin1Char('/')))
        baseAddress.chop(1);
    const QString address = baseAddress + kResource;

    Value body;
    CacheState &cache = CacheState::instance();
    // Once read, the rows are reused for the same address, so a later comparison does not see
    // schema changes made on the server while the entry remains.
    if (const auto kept = cache.genericDataCacheWithUrl.constFind(address); kept != cache.genericDataCacheWithUrl.constEnd()) {
        body = *kept;
    } else {
        auto fetching = ConnectorFetch::fetchOrSayWhy(instance, address, QStringLiteral("The schema rows"));
        const std::optional<Value> parsed = co_await std::move(fetching);
        if (!parsed || (!parsed->is_object() && !parsed->is_array()))
            throw GenerationError(QStringLiteral("The reply of %1 is neither a JSON object nor a list").arg(address));
        body = *parsed;
        CacheState::instance().genericDataCacheWithUrl.insert(address, body);
    }
    // The rows may be the reply itself or sit under "result". The pointer refers into body, so
    // they are copied out before returning.
    const Value *rows = body.is_object() ? value::find(body, "result") : &body;
    if (!rows || !rows->is_array() || rows->empty())
        co_return std::nullopt;
    std::vector<Value> out(rows->begin(), rows->end());
    co_return out;
}

QCoro::Task<QString> DbEntity::compareDatabase(QString baseAddress, DeveloperLogSink log)
{
    auto reading = getData(std::move(baseAddress));
    const std::optional<std::vector<Value>> rows = co_await std::move(reading);
    // Having nothing to compare is reported as an ordinary result text, not as an error.
    if (!rows) {
        const QString nothing = QStringLiteral("No schema rows to compare: no Brelix instance is configured or its server "
                                               "reported none");
        co_return nothing;
    }
    DeveloperLog::write(log, QStringLiteral("results %1").arg(rows->size()));
    const Comparison comparison = compare(*rows);
    for (const QString &line : comparison.logLines())
        DeveloperLog::write(log, line);
    const QString summary = comparison.summary();
    co_return summary;
}
