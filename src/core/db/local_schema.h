#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct ColumnDefinition {
    QString name;
    QString type; // "INTEGER" or "TEXT"
    bool notNull = false;
    bool primaryKey = false;
};

// One local table and the record class that is stored in it.
struct TableSchema {
    QString className;
    QString tableName;
    std::vector<ColumnDefinition> columns; // table order
    // The column list that the class and its repository work with. It follows the table
    // order unless the class says otherwise, and for menu_form_field names control_field
    // twice: never build an UPDATE (or anything keyed by column) from it.
    QStringList columnNames;
    QString createSql; // CREATE TABLE IF NOT EXISTS ...
};

// The shared schema of the local database: the tables of every stored record class, plus the
// two tables that only come with the initial database (the upgrade log and the terminals).
namespace LocalSchema {

[[nodiscard]] const std::vector<TableSchema> &tables();
[[nodiscard]] const TableSchema *byClassName(const QString &className); // exact, case-sensitive
[[nodiscard]] const TableSchema *byTableName(const QString &tableName);

// Tables that no record class declares; the initial database holds them.
[[nodiscard]] QString sysDbVersionCreateSql();
[[nodiscard]] QString posTerminalCreateSql();

// The columns the configuration's own look-ups search by: a menu's fields by their menu, a menu
// path by its code, address or parent. Each gets an index when the database is opened.
struct SearchedColumn {
    const char *table;
    const char *column;
};
inline constexpr SearchedColumn kSearchedColumns[] = {
    {"menu_form_field", "menu_path_id"}, {"menu_path", "path_code"},        {"menu_path", "path_url"},
    {"menu_path", "parent_path_code"},   {"menu_path", "parent_path_url"},
};

// Schema version number handed to every open of the database file.
inline constexpr int kUserVersion = 13;
// Version number of the schema snapshot in the database definition file.
inline constexpr int kDefinitionVersion = 21;

} // namespace LocalSchema
