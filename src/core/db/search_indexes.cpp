#include "core/db/search_indexes.h"

#include "core/db/database.h"
#include "core/db/db_logging.h"
#include "core/db/local_schema.h"
#include "core/db/schema_inspector.h"

#include <optional>

void SearchIndexes::indexConfigurationLookups(Database &db)
{
    // One transaction for all of them: on an older file that lacks them, each on its own would
    // wait for the disk once more.
    Transaction transaction(db);
    for (const LocalSchema::SearchedColumn &searched : LocalSchema::kSearchedColumns) {
        const std::string table = searched.table;
        const std::string column = searched.column;
        // A file without the table (or the column) still opens: it has nothing to index there.
        try {
            db.exec("CREATE INDEX IF NOT EXISTS pontum_" + table + "_" + column + " ON " + table + " (" + column + ")");
        } catch (const std::exception &e) {
            qCDebug(lcDb) << "no index on" << searched.table << searched.column << ":" << e.what();
        }
    }
    transaction.commit();
}

void SearchIndexes::indexLargeTable(Database &db, SchemaInspector &schema, const QString &table, const QStringList &columns)
{
    for (const std::string &statement : largeTableIndexes(db, schema, table, columns)) {
        try {
            db.exec(statement);
        } catch (const std::exception &e) {
            qCWarning(lcDb) << "no index made:" << e.what();
        }
    }
}

namespace {

bool largeByKey(Database &db, SchemaInspector &schema, const QString &table)
{
    Statement rows(db, (QStringLiteral("SELECT max(rowid) FROM ") + schema.quotedTable(db, table)).toStdString());
    return rows.step() && rows.column(0).is_number_integer() && rows.column(0).get<qint64>() >= SearchIndexes::kLargeTable;
}

} // namespace

bool SearchIndexes::isLarge(Database &db, SchemaInspector &schema, const QString &table)
{
    return schema.integerKey(db, table) && largeByKey(db, schema, table);
}

std::vector<std::string> SearchIndexes::largeTableIndexes(Database &db, SchemaInspector &schema, const QString &table,
                                                          const QStringList &columns)
{
    // Without an index, a page ordered by the column sorts the whole table, and an exact value is
    // looked for in every row.
    std::vector<std::string> statements;
    const std::optional<QString> key = columns.isEmpty() ? std::nullopt : schema.integerKey(db, table);
    if (!key)
        return statements;
    std::optional<bool> large;
    for (const QString &column : columns) {
        const std::optional<QString> spelled = schema.spelledColumn(db, table, column);
        if (!spelled || *spelled == *key)
            continue;
        const QString indexed = table.toLower() + QLatin1Char('.') + spelled->toLower();
        if (m_lookedAt.contains(indexed))
            continue;
        m_lookedAt.insert(indexed);
        if (!large)
            large = largeByKey(db, schema, table);
        if (!*large)
            return statements;
        const QString name = QStringLiteral("pontum_search_") + table.toLower() + QLatin1Char('_') + spelled->toLower();
        statements.push_back((QStringLiteral("CREATE INDEX IF NOT EXISTS ") + quoteIdentifier(name) + QStringLiteral(" ON ")
                              + schema.quotedTable(db, table) + QStringLiteral(" (") + quoteIdentifier(*spelled) + QLatin1Char(')'))
                                 .toStdString());
    }
    return statements;
}
