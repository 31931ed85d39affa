// The configuration records stored in and read from a real local database file.
#include "core/biztest/biz_test_records.h"
#include "core/db/db_fixture.h"
#include "core/db/local_schema.h"
#include "core/db/record_registry.h"
#include "core/metadata/action_header.h"
#include "core/metadata/config_record_repository.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/tab_content.h"
#include "support/printers.h"
#include "support/value_keys.h"

namespace {

// The lookup by class name yields a pointer that is null for an unknown class. Throwing here makes
// the test fail with the class name in the message, so callers can use the reference without a
// check of their own.
const TableSchema &schemaOf(const char *className)
{
    const TableSchema *table = LocalSchema::byClassName(QString::fromLatin1(className));
    if (!table)
        throw std::logic_error(std::string("no table for ") + className);
    return *table;
}

// A row holding a distinct value in every column of the class's table, typed by the schema.
Value fullRowOf(const TableSchema &table)
{
    Value row = Value::object();
    // The counter also advances on the primary key, so a table whose id comes first gives its
    // second column n = 2. An INTEGER there gets 0, and one in the third column gets 1. Text
    // values depend on the column name instead: icon gets v'icon" ü, whose two kinds of quote and
    // non-ASCII letter show up any mistake in SQL quoting, JSON escaping or encoding.
    int n = 0;
    for (const ColumnDefinition &column : table.columns) {
        ++n;
        if (column.primaryKey)
            row[column.name.toStdString()] = -1;
        else if (column.type == QLatin1String("INTEGER"))
            row[column.name.toStdString()] = n % 2; // flags, ids and counts alike hold 0 or 1 here
        else
            row[column.name.toStdString()] = "v'" + column.name.toStdString() + "\" ü";
    }
    return row;
}


// Empty on purpose: the type parameter is what the typed tests need, and the database comes from
// the base. Since that base belongs to a template, the tests must reach its members through
// this->, as in this->rowsOf.
template <typename R>
class ConfigRecordStore : public DbFixture {};

using StoredKinds = testing::Types<Module, ModuleGroup, ModuleGroupAssignment, NavigationGroup, TabHeader, TabLine,
                                   DashboardTab, UserDashboard, SavedSearchResult, UserFavourite, MessageBox,
                                   AppDefault, RestType, ListOfValue, ActionHeader, ActionAssignment,
                                   ZandoroApplication, BizTestCase, BizTestHeader, BizTestParam, BizTestValidation,
                                   BizTestScenario>;
// Each typed test below runs once per listed kind. A kind added to the list needs a kClassName
// known to the schema and the registry, fromMap, toMapFromEntity, an id, equality, and at least
// one TEXT column for the update step.
TYPED_TEST_SUITE(ConfigRecordStore, StoredKinds);

// Follows one record through its whole life: built from a full row, inserted, compared column by
// column with the raw table row, read back as a typed record, then updated. The raw comparison
// comes first, so a fault in writing is told apart from one in reading.
TYPED_TEST(ConfigRecordStore, EveryColumnIsStoredAndReadBackUnchanged)
{
    const TableSchema &table = schemaOf(TypeParam::kClassName);
    const Value row = fullRowOf(table);
    const TypeParam record = TypeParam::fromMap(row);

    DbRepository repo;
    // Binds the repository to the class, and so to its table, before the first save.
    repo.initEntity(QString::fromLatin1(TypeParam::kClassName));
    const Value saved = repo.save(record, std::nullopt);
    // A failed save is reported under the "error" key of the result. Stopping here keeps the later
    // steps from indexing rows that were not stored.
    ASSERT_FALSE(saved.contains("error")) << saved.dump();

    const std::vector<Value> stored = this->rowsOf(table.tableName);
    ASSERT_EQ(stored.size(), 1u);
    for (const auto &[column, v] : row.items()) {
        // The id is left out because the input row carried the placeholder -1, while the stored
        // row has its own id.
        if (column != "id") {
            EXPECT_EQ(stored[0].at(column), v) << column;
        }
    }

    // Read back through the class-name mapping: the same record, now with its id.
    std::vector<TypeParam> back = recordsAs<TypeParam>(repo.getAllRecordsAsObjects());
    ASSERT_EQ(back.size(), 1u);
    TypeParam expected = record;
    expected.id = stored[0].at("id").get<qint64>();
    EXPECT_TRUE(back[0] == expected);

    // An update of the stored record changes its row in place.
    std::string textColumn;
    // Picks the first TEXT column in schema order; the empty() test keeps later ones from
    // replacing it.
    for (const ColumnDefinition &column : table.columns)
        if (column.type == QLatin1String("TEXT") && textColumn.empty())
            textColumn = column.name.toStdString();
    // Starting from the stored row brings its real id along, which is what lets the save find the
    // existing row. The row count below would be 2 if the save had inserted instead.
    Value changedRow = stored[0];
    changedRow[textColumn] = "changed";
    const Value updated = repo.save(TypeParam::fromMap(changedRow));
    ASSERT_FALSE(updated.contains("error")) << updated.dump();
    const std::vector<Value> after = this->rowsOf(table.tableName);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].at(textColumn), Value("changed"));
}

TYPED_TEST(ConfigRecordStore, RowKeysFollowTheClassColumnList)
{
    const TableSchema &table = schemaOf(TypeParam::kClassName);
    const QStringList keys = keysOf(TypeParam::fromMap(fullRowOf(table)).toMapFromEntity());
    // The list comparison depends on order, so a kind passes by writing its columns in schema
    // order unless it has a list of its own below.
    QStringList expected = table.columnNames;
    // Two kinds write their rows in an order of their own; they still write every column once.
    if (std::string(TypeParam::kClassName) == "UserFavourite")
        expected = {"id", "link_name", "icon", "path_id", "description"};
    if (std::string(TypeParam::kClassName) == "ZandoroApplication")
        expected = {"id", "name", "code", "description", "config_file_path", "type", "status", "is_installed",
                    "db_conn_name", "db_type", "application_type", "base_path", "action_history", "version",
                    "image_path", "icon", "search_result_key"};
    EXPECT_EQ(keys, expected);
    // Guards the handwritten lists: a column missing from both the record's map and its list would
    // pass the ordered check, but not this one against the schema. Copies are sorted because
    // sort() works in place.
    QStringList sortedKeys = keys, columns = table.columnNames;
    sortedKeys.sort();
    columns.sort();
    EXPECT_EQ(sortedKeys, columns);
}

TYPED_TEST(ConfigRecordStore, RegisteredUnderItsClassName)
{
    const RecordRegistry::Entry *entry = RecordRegistry::find(QString::fromLatin1(TypeParam::kClassName));
    ASSERT_NE(entry, nullptr);
    // An empty map is enough to build a record, so fromMap has to accept a row with no columns at
    // all. The cast then proves the concrete type, and className() the name.
    const std::unique_ptr<GenericEntity> made = entry->fromMap(Value::object());
    ASSERT_NE(dynamic_cast<TypeParam *>(made.get()), nullptr);
    EXPECT_EQ(made->className(), QString::fromLatin1(TypeParam::kClassName));
}

class ConfigRecordDatabase : public DbFixture {};

TEST_F(ConfigRecordDatabase, MetadataNamesTheTablesAndCreationStatements)
{
    EXPECT_EQ(ListOfValue::metadata().createTableSql, schemaOf("ListOfValue").createSql);
    EXPECT_EQ(ActionAssignment::metadata().createTableSql, schemaOf("ActionAssignment").createSql);
    EXPECT_EQ(ZandoroApplication().entityTableName(), QStringLiteral("zandoro_application"));
    // Module names no table of its own, so it depends on a repository bound by class name, unlike
    // the favourite saved below.
    EXPECT_EQ(Module().entityTableName(), std::nullopt);
    // A record that names its table is saved there by a repository bound to nothing.
    DbRepository unbound;
    UserFavourite favourite({.linkName = QStringLiteral("POs"), .pathId = 12});
    const Value saved = unbound.save(favourite, true);
    ASSERT_FALSE(saved.contains("error")) << saved.dump();
    EXPECT_EQ(rowsOf(QStringLiteral("user_favourite")).at(0).at("link_name"), Value("POs"));
}

TEST_F(ConfigRecordDatabase, NavigationGroupRepositoryReadsWithItsOwnRules)
{
    connection().execute(QStringLiteral("INSERT INTO navigation_group (group_name, group_code, sequence) VALUES "
                                        "('Inventory', 'INV', NULL), ('Orders', 'OM', 3)"));
    NavigationGroupRepository repo;
    const std::vector<NavigationGroup> own = recordsAs<NavigationGroup>(repo.findAllRecordsAsObjects());
    ASSERT_EQ(own.size(), 2u);
    // The NULL sequence becomes 100 on this path, while the stored 3 is kept. The rows are not
    // sorted again after the default is applied, or Orders would come first.
    EXPECT_EQ(own[0].sequence, 100);
    EXPECT_EQ(own[1].sequence, 3);
    EXPECT_EQ(own[0].groupName, QStringLiteral("Inventory"));
    // The class-name road reads the row as it is.
    const std::vector<NavigationGroup> plain = recordsAs<NavigationGroup>(repo.getAllRecordsAsObjects());
    EXPECT_EQ(plain[0].sequence, std::nullopt);
}

TEST(ConfigRecordRepository, EqualsOnlyTheSameClassOnTheSameTable)
{
    NavigationGroupRepository a, b;
    UserFavouriteRepository favourites;
    DashboardTabRepository tabs;
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(a.equals(a));
    EXPECT_FALSE(a.equals(favourites));
    EXPECT_FALSE(favourites.equals(a));
    // Both sides are bound to the DashboardTab class, yet they differ, because the plain
    // DbRepository is another C++ class. Sharing a table is not enough for equality.
    EXPECT_FALSE(tabs.equals(DbRepository(TableBinding::forClass(QStringLiteral("DashboardTab")))));
    // Two repositories that are not equal share one hash code, so a matching hash must not be
    // taken for equality.
    EXPECT_EQ(NavigationGroupRepository::hashCode(), UserFavouriteRepository::hashCode());
}

// The four rows get ids 1 to 4 in insertion order, which the lookups below rely on. They cover a
// readable descriptor, a missing one, one with a value that cannot be used, and one that needs
// converting.
TEST_F(ConfigRecordDatabase, DashboardTabLoadsItsDescriptorAndNeverFailsOnABadOne)
{
    connection().execute(QStringLiteral(
        "INSERT INTO dashboard_tab (tab_name, tab_code, sequence, content_type, tab_content) VALUES "
        "('Charts', 'C', 1, 'CHART', '{\"ChartList\":{\"tabName\":\"Mine\",\"enabledCharts\":{\"SALES\":2}}}'), "
        "('Empty', 'E', 2, 'CHART', NULL), "
        "('Broken', 'B', 3, 'NAV_MENU', '{\"NavigationList\":{\"enabledButtons\":{\"INV-Oracle\":1.5}}}'), "
        "('Queries', 'Q', 4, 'SAVED_QUERY', '{\"SavedSearchResultList\":{\"enabledQueries\":{\"OPEN\":\"7\"}}}')"));
    DashboardTabRepository repo;
    const Value charts = repo.findObjectById(1);
    EXPECT_EQ(value::dump(charts.at("tab_content")),
              QStringLiteral(R"({"ChartList":{"tabName":"Mine","enabledCharts":{"SALES":2}}})"));
    EXPECT_EQ(charts.at("tab_name"), Value("Charts"));
    // The parsed descriptor takes the place of the text under the same key, so the object map
    // keeps the columns and order of the raw row.
    EXPECT_EQ(keysOf(charts), keysOf(rowsOf(QStringLiteral("dashboard_tab")).at(0)));

    // This is the common fallback. Row 2 gets the navigation list although its type is CHART, and
    // row 3 gets it because 1.5 is not accepted as a button's number, which discards the whole
    // descriptor and not just that entry.
    const QString defaultNav = NavigationList().toStringForDb();
    EXPECT_EQ(value::dump(repo.findObjectById(2).at("tab_content")), defaultNav);
    EXPECT_EQ(value::dump(repo.findObjectById(3).at("tab_content")), defaultNav);
    // Here the text "7" is read as the number 7, and the absent tabName is filled with the list's
    // own name.
    EXPECT_EQ(value::dump(repo.findObjectById(4).at("tab_content")),
              QStringLiteral(R"({"SavedSearchResultList":{"tabName":"SavedSearchResultList","enabledQueries":{"OPEN":7}}})"));

    // A camelCase row is read the same way and keeps one content entry.
    const Value camel = dashboardTabObjectMap(
        *value::parse(QByteArray(R"({"tabName":"T","contentType":"CHART","tabContent":"{\"ChartList\":{}}"})")));
    // The camelCase key must be gone, or the map would hold the content twice. An empty ChartList
    // still comes out with both members: the default tabName, and enabledCharts as an explicit
    // null.
    EXPECT_FALSE(camel.contains("tabContent"));
    EXPECT_EQ(value::dump(camel.at("tab_content")), QStringLiteral(R"({"ChartList":{"tabName":"ChartList","enabledCharts":null}})"));
}

// The first search points at menu path 1, which must exist, and the second at 99, which must not.
// Without a matching menu path the entity_definition key is absent altogether, so callers should
// test for the key and not for null.
TEST_F(ConfigRecordDatabase, SavedSearchLoadsItsMenuPathDefinition)
{
    connection().execute(QStringLiteral("INSERT INTO menu_path (path_url, module_name, module_api, path_code, type) "
                                        "VALUES ('purchaseOrders', 'PO', 'fscmRestApi', 'PO_HEADERS', 'oracleCloud')"));
    connection().execute(QStringLiteral("INSERT INTO saved_search_result (saved_result_name, saved_result_code, "
                                        "menu_path_id) VALUES ('Open POs', 'OPEN', 1), ('Lost', 'LOST', 99)"));
    SavedSearchResultRepository repo;
    const Value found = repo.findObjectById(1);
    ASSERT_TRUE(found.contains("entity_definition")) << found.dump();
    EXPECT_TRUE(found.at("entity_definition").is_object());
    EXPECT_EQ(found.at("saved_result_code"), Value("OPEN"));
    EXPECT_FALSE(repo.findObjectById(2).contains("entity_definition"));
}

} // namespace
