#pragma once

#include <QByteArray>
#include <QString>

class Database;

// The database shipped with the app: every table of the local schema, the upgrade log with its
// first version row, the terminal table, and the menu entries and form fields through which a
// new user opens and edits the local configuration tables. The shipped file also lists the
// installable applications (none installed but the local configuration) and holds the sample
// instance (id 0) of the sample application, to which a new user signs in without any server
// once that application is installed.
namespace InitialDatabase {

// The code of the sample application; its instance and menus carry it.
inline constexpr const char *kSampleApplicationCode = "Sample";

// The sample configuration: the menu paths (with their form fields) of the sample application, a
// module of menus over local tables. Not part of the initial database: its standard
// configuration file ships beside it and installing the application loads it.
void writeSampleMenus(Database &db);

// The installable applications of the shipped database, in their shipped order (ids 1, 2, ...):
// the local configuration (code "Local", installed), the sample application, then the back-end
// kinds whose configuration files are not shipped.
void writeApplications(Database &db);

// schema: the tables and the local menus only (what tests build on); shipped: with the sample
// instance as well.
enum class Contents { schema, shipped };

// The tab of a chart's form that lists the chart's label and value columns (chart_field rows
// linked by the chart's id), written into a database made before the shipped menus had it:
// nothing when the tab's entry is there already.
void addChartFieldsTab(Database &db);

// Brings the shipped local menus of a database file written by an older version of the app up
// to this one's (the database connection runs it when it opens such a file).
void upgradeLocalMenus(Database &db, int storedVersion);
// Installs upgradeLocalMenus as the database connection's version upgrade.
void installVersionUpgrade();

// The icon name of a local table's menu entry; "table_chart" for a table without one of its own.
[[nodiscard]] QString iconOfLocalTable(const QString &tableName);

// Writes a new database file at path (replacing any file there); throws DbError on failure.
void write(const QString &path, Contents contents = Contents::schema);
// The same database as gzip bytes, the form in which the app ships it.
[[nodiscard]] QByteArray gzipped(Contents contents = Contents::schema);

} // namespace InitialDatabase
