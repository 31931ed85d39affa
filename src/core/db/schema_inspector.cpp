#include "core/db/schema_inspector.h"

#include "core/db/database.h"
#include "core/db/db_error.h"

const QStringList &SchemaInspector::columns(Database &db, const QString &table)
{
    const QString key = table.toLower();
    auto it = m_columns.find(key);
    if (it != m_columns.end())
        return *it;
    QStringList names;
    Statement st(db, "SELECT name FROM pragma_table_info(?1)");
    st.bind(1, value::fromQString(table));
    while (st.step())
        names << value::toQString(st.column(0));
    // Only existing tables are cached, so a table created later is still found.
    if (names.isEmpty()) {
        static const QStringList none;
        return none;
    }
    return *m_columns.insert(key, names);
}

bool SchemaInspector::hasTable(Database &db, const QString &table)
{
    if (table.isEmpty())
        return false;
    if (m_columns.contains(table.toLower()))
        return true;
    Statement st(db,
                 "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE");
    st.bind(1, value::fromQString(table));
    return st.step();
}

QString SchemaInspector::quotedTable(Database &db, const QString &table)
{
    if (!hasTable(db, table))
        throw DbError(QStringLiteral("no such table: %1").arg(table));
    return quoteIdentifier(table);
}

bool SchemaInspector::hasColumn(Database &db, const QString &table, const QString &column)
{
    return columns(db, table).contains(column, Qt::CaseInsensitive);
}

QString SchemaInspector::quotedColumn(Database &db, const QString &table, const QString &column)
{
    // A miss reads the catalogue once more: a column may have been added since it was cached.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const QString &name : columns(db, table)) {
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                return quoteIdentifier(name);
        }
        m_columns.remove(table.toLower());
    }
    throw DbError(QStringLiteral("no such column: %1.%2").arg(table, column));
}
