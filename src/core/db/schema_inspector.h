#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Checks table and column names that come from metadata, links, forms or files against the
// database's own catalogue before they are written into SQL text. Answers the names quoted.
// Column lists are cached per table; call forget() after anything that may change the schema.
class SchemaInspector
{
public:
    [[nodiscard]] bool hasTable(Database &db, const QString &table);
    // Columns of a table or view in column order; empty when there is no such table.
    [[nodiscard]] const QStringList &columns(Database &db, const QString &table);
    // The quoted name; throws DbError when the database has no such table or view.
    [[nodiscard]] QString quotedTable(Database &db, const QString &table);
    // The quoted column as the table spells it (SQLite compares column names without regard
    // to letter case); throws DbError when the table has no such column.
    [[nodiscard]] QString quotedColumn(Database &db, const QString &table, const QString &column);
    [[nodiscard]] bool hasColumn(Database &db, const QString &table, const QString &column);
    // "INSERT INTO <table> (<columns>) VALUES (?1, ...)" with the table and every column checked
    // and quoted as above (throws DbError for a name the database does not hold); DEFAULT VALUES
    // when no column is given.
    [[nodiscard]] QString insertSql(Database &db, const QString &table, const QStringList &columns);
    // The column that is the table's own integer row key (an INTEGER PRIMARY KEY of a rowid
    // table), as the table spells it; absent for views, other keys and unknown tables.
    [[nodiscard]] std::optional<QString> integerKey(Database &db, const QString &table);
    // The column as the table spells it; absent when the table has no such column.
    [[nodiscard]] std::optional<QString> spelledColumn(Database &db, const QString &table, const QString &column);
    // The column's declared type in upper case ("INTEGER", "TEXT", "" when none was declared);
    // absent when the table has no such column.
    [[nodiscard]] std::optional<QString> declaredType(Database &db, const QString &table, const QString &column);

    // Whether the column refuses NULL (declared NOT NULL). The table's own integer row key is not
    // counted: a NULL there asks for a new key. False when the table has no such column.
    [[nodiscard]] bool refusesNull(Database &db, const QString &table, const QString &column);

    void forget() { m_columns.clear(); }

private:
    struct TableColumns {
        QStringList names;             // column order
        QHash<QString, QString> quoted; // lower-case name -> quoted name as the table spells it
        QHash<QString, QString> types;  // lower-case name -> declared type in upper case
        QStringList notNull;            // lower-case names of the NOT NULL columns
        std::optional<QString> integerKey;
    };
    const TableColumns *load(Database &db, const QString &table);

    QHash<QString, TableColumns> m_columns; // key: table name in lower case
};
