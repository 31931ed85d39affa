/*
 * Checks when the local database gets extra indexes for searching: some when it is opened, others
 * once a table has grown large. The fixture fills rest_type around the kLargeTable threshold, asks
 * for indexes on some columns, and then reads the index names back from sqlite_master.
 * SearchIndexes remembers which columns it has looked at, so the order of filling, indexing and
 * forgetting decides the outcome.
 */
#include "core/db/search_indexes.h"

#include "core/db/local_schema.h"
#include "core/db/schema_inspector.h"
#include "db_fixture.h"

#include <QSet>

class SearchIndexesTest : public DbFixture
{
protected:
    // rest_type rows with ids 1..count.
    void fillRestTypes(int count)
    {
        // The ids come from the table itself, so a second call appends rows. The recursion emits
        // its first row before it tests the limit, so count must be at least 1.
        database().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                            + std::to_string(count)
                            + ") INSERT INTO rest_type (rest_type_name, rest_type_code, update_type) "
                              "SELECT 'name ' || i, 'R' || i, 'PATCH' FROM n");
    }

    // The names of the indexes whose name starts with `prefix`.
    QSet<QString> indexNames(const std::string &prefix = "pontum")
    {
        QSet<QString> names;
        // A comparison by substr takes the prefix literally; in a LIKE pattern the underscores of
        // "pontum_search_" would match any character.
        Statement st(database(), "SELECT name FROM sqlite_master WHERE type = 'index' AND substr(name, 1, ?1) = ?2");
        st.bindAll({Value(prefix.size()), Value(prefix)});
        while (st.step())
            names.insert(value::toQString(st.column(0)));
        return names;
    }

    // Calls within a test share m_indexes, so what one call has looked at is still known to the
    // next.
    void index(const QStringList &columns) { m_indexes.indexLargeTable(database(), m_schema, QStringLiteral("rest_type"), columns); }

    SchemaInspector m_schema;
    SearchIndexes m_indexes;
};

TEST_F(SearchIndexesTest, OpeningIndexesTheConfigurationLookUps)
{
    // No index() call comes first: these indexes must exist once the fixture is set up.
    const QSet<QString> names = indexNames();
    for (const LocalSchema::SearchedColumn &searched : LocalSchema::kSearchedColumns)
        EXPECT_TRUE(names.contains(QStringLiteral("pontum_%1_%2").arg(searched.table, searched.column)))
            << searched.table << "." << searched.column;
}

TEST_F(SearchIndexesTest, ALargeTableGetsAnIndexOnEachSearchedColumnButItsKey)
{
    // Exactly kLargeTable rows already count as large; the next test shows that one row fewer does
    // not.
    fillRestTypes(int(SearchIndexes::kLargeTable));

    // The upper-case name yields an index named in lower case, the key "id" is passed over, and an
    // unknown column is skipped without an error.
    index({QStringLiteral("REST_TYPE_NAME"), QStringLiteral("id"), QStringLiteral("no_such_column"), QStringLiteral("update_type")});

    EXPECT_EQ(indexNames("pontum_search_"),
              (QSet<QString>{"pontum_search_rest_type_rest_type_name", "pontum_search_rest_type_update_type"}));
}

TEST_F(SearchIndexesTest, ASmallTableIsLookedAtOnceUntilForgotten)
{
    fillRestTypes(int(SearchIndexes::kLargeTable) - 1);
    index({QStringLiteral("rest_type_name")});
    EXPECT_FALSE(indexNames().contains(QStringLiteral("pontum_search_rest_type_rest_type_name"))) << "small table";

    fillRestTypes(1); // now past the threshold, but the column was looked at already
    index({QStringLiteral("rest_type_name")});
    EXPECT_FALSE(indexNames().contains(QStringLiteral("pontum_search_rest_type_rest_type_name"))) << "looked at once";

    // Forgetting makes the next call look at the table again, which now holds exactly kLargeTable
    // rows.
    m_indexes.forget();
    index({QStringLiteral("rest_type_name")});
    EXPECT_TRUE(indexNames().contains(QStringLiteral("pontum_search_rest_type_rest_type_name"))) << "after forget()";
}

TEST_F(SearchIndexesTest, AnOrderedSearchOfALargeTableIndexesItsOrderColumn)
{
    fillRestTypes(int(SearchIndexes::kLargeTable));
    // This goes through the connection and not through m_indexes, so the search itself has to
    // create the index on its sort column.
    const std::vector<Value> page = connection().findByColumnValues(
        QStringLiteral("rest_type"), {.sort = {{"desc", "rest_type_code"}}, .limit = 10});
    ASSERT_EQ(page.size(), 10u);
    EXPECT_TRUE(indexNames().contains(QStringLiteral("pontum_search_rest_type_rest_type_code")));
}
