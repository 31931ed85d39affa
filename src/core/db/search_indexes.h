#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class Database;
class SchemaInspector;

// The indexes the database makes for itself on the columns searches find or order rows by, so
// that a search does not read every row: the configuration's look-up columns when the file is
// opened, and a large table's searched columns the first time such a search runs. The indexes
// are kept in the file; a failure to make one is logged and the search runs without it.
class SearchIndexes
{
public:
    // Indexes LocalSchema::kSearchedColumns (made once; later opens find them).
    static void indexConfigurationLookups(Database &db);

    // Indexes those of `columns` (as the search names them) that the table spells, on a table
    // with an integer row key and at least kLargeTable rows by that key, other than the key itself.
    // Each column is looked at once until forget().
    void indexLargeTable(Database &db, SchemaInspector &schema, const QString &table, const QStringList &columns);
    // The statements indexLargeTable runs, for a caller that runs them elsewhere; the columns count
    // as looked at all the same.
    [[nodiscard]] std::vector<std::string> largeTableIndexes(Database &db, SchemaInspector &schema, const QString &table,
                                                             const QStringList &columns);

    // True for a table with an integer row key and at least kLargeTable rows by that key.
    [[nodiscard]] static bool isLarge(Database &db, SchemaInspector &schema, const QString &table);

    // Looks at every column again: the schema may have changed.
    void forget() { m_lookedAt.clear(); }

    // Below this a whole-table read is cheap enough that an index would only cost its writes.
    static constexpr qint64 kLargeTable = 5000;

private:
    QSet<QString> m_lookedAt; // "table.column" in lower case
};
