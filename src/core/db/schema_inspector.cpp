#include "core/db/schema_inspector.h"

#include "core/db/database.h"
#include "core/db/db_error.h"

const SchemaInspector::TableColumns *SchemaInspector::load(Database &db, const QString &table)
{
    const QString key = table.toLower();
    auto it = m_columns.constFind(key);
    if (it != m_columns.constEnd())
        return &*it;
    TableColumns columns;
    Statement st(db, "SELECT name, upper(type), pk, \"notnull\" FROM pragma_table_info(?1)");
    st.bind(1, value::fromQString(table));
    int keyColumns = 0;
    std::optional<QString> integerKey;
    while (st.step()) {
        const QString name = value::toQString(st.column(0));
        columns.names << name;
        columns.quoted.insert(name.toLower(), quoteIdentifier(name));
        columns.types.insert(name.toLower(), value::toQString(st.column(1)));
        if (st.column(3).get<qint64>() != 0)
            columns.notNull << name.toLower();
        if (st.column(2).get<qint64>() > 0) {
            ++keyColumns;
            if (value::toQString(st.column(1)) == QLatin1String("INTEGER"))
                integerKey = name;
        }
    }
    // Only existing tables are cached, so a table created later is still found.
    if (columns.names.isEmpty())
        return nullptr;
    if (keyColumns == 1 && integerKey) {
        // Only in a rowid table is an INTEGER PRIMARY KEY the row key itself.
        Statement kind(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        kind.bind(1, value::fromQString(table));
        if (kind.step() && !value::toQString(kind.column(0)).contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
            columns.integerKey = integerKey;
    }
    return &*m_columns.insert(key, std::move(columns));
}

const QStringList &SchemaInspector::columns(Database &db, const QString &table)
{
    static const QStringList none;
    const TableColumns *columns = load(db, table);
    return columns ? columns->names : none;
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
    const TableColumns *columns = load(db, table);
    return columns && columns->quoted.contains(column.toLower());
}

QString SchemaInspector::insertSql(Database &db, const QString &table, const QStringList &columns)
{
    const QString quotedTable = this->quotedTable(db, table);
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" DEFAULT VALUES");
    QStringList quoted;
    QStringList marks;
    for (const QString &column : columns) {
        quoted << quotedColumn(db, table, column);
        marks << QStringLiteral("?%1").arg(marks.size() + 1);
    }
    return QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" (") + quoted.join(QLatin1Char(','))
        + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString SchemaInspector::quotedColumn(Database &db, const QString &table, const QString &column)
{
    // A miss reads the catalogue once more: a column may have been added since it was cached.
    const QString key = column.toLower();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const TableColumns *columns = load(db, table)) {
            const auto it = columns->quoted.constFind(key);
            if (it != columns->quoted.constEnd())
                return *it;
        }
        m_columns.remove(table.toLower());
    }
    throw DbError(QStringLiteral("no such column: %1.%2").arg(table, column));
}

std::optional<QString> SchemaInspector::integerKey(Database &db, const QString &table)
{
    const TableColumns *columns = load(db, table);
    return columns ? columns->integerKey : std::nullopt;
}

std::optional<QString> SchemaInspector::spelledColumn(Database &db, const QString &table, const QString &column)
{
    if (const TableColumns *columns = load(db, table)) {
        for (const QString &name : columns->names)
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                return name;
    }
    return std::nullopt;
}

bool SchemaInspector::refusesNull(Database &db, const QString &table, const QString &column)
{
    const TableColumns *columns = load(db, table);
    if (!columns || !columns->notNull.contains(column.toLower()))
        return false;
    return !columns->integerKey || columns->integerKey->compare(column, Qt::CaseInsensitive) != 0;
}

std::optional<QString> SchemaInspector::declaredType(Database &db, const QString &table, const QString &column)
{
    const TableColumns *columns = load(db, table);
    if (!columns)
        return std::nullopt;
    const auto it = columns->types.constFind(column.toLower());
    if (it == columns->types.constEnd())
        return std::nullopt;
    return *it;
}
