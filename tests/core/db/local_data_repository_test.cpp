/*
 * Exercises the static calls of LocalDataRepository, which find their table through a record
 * class, an entity path or a table name. The fixture registers a reader for each record class
 * used, and rows then pass from SQLite through that reader into typed records. Failure takes
 * several forms that callers must tell apart: an error map from a save, an empty or absent answer
 * from a lookup, a thrown DbError when no table can be told, and a failure text from massInsert.
 * Written rows are often checked by reading the table directly.
 */
#include "core/db/local_data_repository.h"
#include "db_fixture.h"
#include "support/printers.h"
#include "test_module_record.h"

namespace {

// Minimal stand-ins of the form-field and menu-path records: what the facade's own queries need.
struct TestField : GenericEntity {
    // The same text is registered in SetUp; the two have to agree, or rows of this class would
    // find no reader.
    static constexpr const char *kClassName = "MenuFormField";
    QString className() const override { return QString::fromLatin1(kClassName); }
    std::optional<QString> name;
    static TestField fromMap(const Value &map)
    {
        TestField f;
        // Takes the name alone from the row. Sequence and path id are not kept, so a test can see
        // the order of the fields only through their names.
        record::readTexts(map, {{"name", &f.name}});
        return f;
    }
};

struct TestPath : GenericEntity {
    static constexpr const char *kClassName = "MenuPath";
    QString className() const override { return QString::fromLatin1(kClassName); }
    std::optional<QString> pathUrl;
    static TestPath fromMap(const Value &map)
    {
        TestPath p;
        record::readTexts(map, {{"path_url", &p.pathUrl}});
        return p;
    }
};

// A class the schema does not know.
struct Orphan : GenericEntity {
    static constexpr const char *kClassName = "Orphan";
    QString className() const override { return QString::fromLatin1(kClassName); }
    static Orphan fromMap(const Value &) { return {}; }
};

// An absent result does not count as an error here, so a test that needs an answer must check for
// its presence separately.
bool isError(const std::optional<Value> &result)
{
    return result && result->contains("error");
}

} // namespace

class LocalDataRepositoryTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Readers are kept by class name and outlive a single test; adding one again replaces the
        // entry, so each test starts with these three whatever the one before it registered.
        TestModule::registerForTests();
        RecordRegistry::add(QStringLiteral("MenuFormField"), RecordRegistry::entryFor<TestField>());
        RecordRegistry::add(QStringLiteral("MenuPath"), RecordRegistry::entryFor<TestPath>());
    }

    // Type and parent are taken as Value so that a test can store a null in them. The ASSERT
    // leaves only this helper when it fails; the calling test goes on.
    void addPath(const char *url, const Value &type, const Value &parentCode, const Value &parentUrl)
    {
        Value row = {{"path_url", url}, {"module_name", "m"}, {"module_api", "a"}, {"type", type},
                     {"parent_path_code", parentCode}, {"parent_path_url", parentUrl}};
        ASSERT_FALSE(isError(LocalDataRepository::saveEntity<TestPath>(row, std::nullopt, true)));
    }
};

TEST_F(LocalDataRepositoryTest, SaveAndSaveEntityBindByClassOrByEntityPath)
{
    TestModule m;
    m.moduleName = QStringLiteral("n");
    m.moduleCode = QStringLiteral("c");
    m.moduleType = QStringLiteral("t");
    EXPECT_TRUE(isError(LocalDataRepository::save(m)));          // no id, not new: nothing written
    EXPECT_FALSE(isError(LocalDataRepository::save(m, true)));
    EXPECT_EQ(countOf(QStringLiteral("module")), 1);

    // The initial database may bring menu paths of its own, so the check below counts from this
    // number and not from zero.
    const qint64 shipped = countOf(QStringLiteral("menu_path"));
    // What follows the question mark is dropped, so both paths lead to the table menu_path.
    for (const QString &path : {QStringLiteral("menu_path"), QStringLiteral("menu_path?q=label=x")}) {
        Value row = {{"path_url", "p"}, {"module_name", "m"}, {"module_api", "a"}};
        const auto saved = LocalDataRepository::saveEntity<GenericEntity>(row, path, true);
        ASSERT_TRUE(saved);
        EXPECT_FALSE(isError(saved)) << saved->dump();
    }
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), shipped + 2);
    Value row = {{"path_url", "p"}};
    // Neither the generic class nor a path names a table here, so the call throws instead of
    // answering an error.
    EXPECT_THROW(LocalDataRepository::saveEntity<GenericEntity>(row), DbError);
    EXPECT_EQ(LocalDataRepository::classNameOfPath(QStringLiteral("app_instance?q=x")), QStringLiteral("AppInstance"));
}

TEST_F(LocalDataRepositoryTest, LookupsFallBackInsteadOfThrowing)
{
    // No row: a record with every field at its default; a class without a table: absent.
    const auto missing = LocalDataRepository::findEntityById<TestModule>(42);
    // The optional tells whether the lookup could be made, not whether the row exists: id 42 has
    // no row and still gives a record, while Orphan gives nothing.
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, TestModule{});
    EXPECT_FALSE(LocalDataRepository::findEntityById<Orphan>(1));
    EXPECT_FALSE(LocalDataRepository::findAllRecords<Orphan>());
    EXPECT_TRUE(LocalDataRepository::getAllRecordsAsObjects<Orphan>().empty());
    // The data holds no id to look up, which answers an empty map.
    EXPECT_EQ(LocalDataRepository::findObjectByData<TestModule>({{"name", "x"}}), Value::object());
    EXPECT_FALSE(LocalDataRepository::deleteEntityOfClass(QStringLiteral("Orphan"), {{"id", 1}}));

    EXPECT_TRUE(LocalDataRepository::runSQL(QStringLiteral("SELECT * FROM nowhere")).empty());
    // An empty answer does not mean failure: this statement succeeds, as the check for table y at
    // the end shows, while the insert after it fails and answers the same.
    EXPECT_TRUE(LocalDataRepository::executeSQL(QStringLiteral("CREATE TABLE y (a)")).empty());
    EXPECT_TRUE(LocalDataRepository::executeSQL(QStringLiteral("INSERT INTO nowhere VALUES (1)")).empty());
    // A hostile table name is refused inside the guard: an empty answer, and nothing dropped.
    EXPECT_TRUE(LocalDataRepository::searchRecords({}, QStringLiteral("module; DROP TABLE y")).empty());
    // Table y was made above, so finding it here proves that the second statement inside the table
    // name never ran.
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("y")));
}

TEST_F(LocalDataRepositoryTest, SearchesAnswerRowsOfTheNamedTableByPage)
{
    // Seventy inserts share one transaction, which spares SQLite a commit for each row.
    Transaction tx(database());
    for (int i = 1; i <= 70; ++i) {
        Value row = {{"module_name", "n"}, {"module_code", "C" + std::to_string(i)}, {"module_type", "t"}};
        connection().insertObject(QStringLiteral("module"), row);
    }
    tx.commit();
    // Matching is by contained text, so "C7" finds C7 and C70.
    EXPECT_EQ(LocalDataRepository::searchRecords({{"module_code", "C7"}}, QStringLiteral("module")).size(), 2u);
    // Pages count from 0: page 2 of twenty rows skips forty and holds C41 to C60. The sort by id
    // makes this the order of insertion.
    const auto page = LocalDataRepository::newSearchRecords({}, QStringLiteral("module"), 20, 2, {{"asc", "id"}});
    ASSERT_EQ(page.size(), 20u);
    EXPECT_EQ(page.front()["module_code"], Value("C41"));
    EXPECT_EQ(page.back()["module_code"], Value("C60"));
    // A page index without a page size no longer empties the answer.
    EXPECT_EQ(LocalDataRepository::newSearchRecords({}, QStringLiteral("module"), std::nullopt, 0).size(), 70u);
    // The last argument asks for an exact match.
    const auto records = LocalDataRepository::searchRecordsAsObjects<TestModule>({{"module_code", "C70"}}, QStringLiteral("module"), {}, true);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].moduleCode, QStringLiteral("C70"));
}

TEST_F(LocalDataRepositoryTest, RecordsFromSqlAreReadByTheRegisteredReader)
{
    Value row = {{"module_name", "n"}, {"module_code", "C1"}, {"module_type", "t"}};
    connection().insertObject(QStringLiteral("module"), row);
    const QString sql = QStringLiteral("SELECT * FROM module WHERE module_code = 'C1'");
    // The class's own reader: the record as its fromMap reads it.
    auto records = LocalDataRepository::getRecordsAsObjectsFromSQL<TestModule>(sql);
    ASSERT_EQ(records.size(), 1u);
    // The same query is run once more for its raw row, and the class's fromMap is applied by hand;
    // both ways must give an equal record.
    EXPECT_EQ(records[0], TestModule::fromMap(LocalDataRepository::runSQL(sql).front()));
    // Another reader registered under the class name is the one that reads the rows.
    RecordRegistry::add(QString::fromLatin1(TestModule::kClassName),
                        {[](const Value &map) -> std::unique_ptr<GenericEntity> {
                             // Reads the row as the class would and then changes one field, so the
                             // marker text alone shows which reader was used.
                             auto record = std::make_unique<TestModule>(TestModule::fromMap(map));
                             record->moduleType = QStringLiteral("read by the registered reader");
                             return record;
                         },
                         {}});
    records = LocalDataRepository::getRecordsAsObjectsFromSQL<TestModule>(sql);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].moduleType, QStringLiteral("read by the registered reader"));
    // Puts the usual reader back, since the registry is shared and later reads of this class would
    // otherwise carry the marker text.
    TestModule::registerForTests();
    // A class without a table reads nothing, even where the query has rows.
    EXPECT_TRUE(LocalDataRepository::getRecordsAsObjectsFromSQL<Orphan>(sql).empty());
}

TEST_F(LocalDataRepositoryTest, MenuFieldsComeInNumericSequenceOrder)
{
    // No path id gives an absent answer, whereas an id without fields gives an empty list.
    EXPECT_FALSE(LocalDataRepository::getMenuFields<TestField>(std::nullopt));
    EXPECT_TRUE(LocalDataRepository::getMenuFields<TestField>(9003)->empty());
    // Sequences are stored as text, where "10" would sort before "2"; the expected order shows
    // that they are compared as numbers, with the null first. The field of the other path has
    // sequence 0 and would stand out near the front if the path were not filtered.
    const std::vector<std::pair<const char *, Value>> fields = {
        {"two", "2"}, {"ten", "10"}, {"one", "1"}, {"none", nullptr}, {"other path", "0"}};
    for (const auto &[name, sequence] : fields) {
        // The name is turned into a string for the comparison because comparing two char pointers
        // would compare addresses.
        Value row = {{"menu_path_id", std::string(name) == "other path" ? 9004 : 9003}, {"name", name}, {"sequence", sequence}};
        ASSERT_FALSE(isError(LocalDataRepository::saveEntity<TestField>(row, std::nullopt, true)));
    }
    const auto found = LocalDataRepository::getMenuFields<TestField>(9003);
    ASSERT_TRUE(found);
    std::vector<QString> names;
    for (const TestField &f : *found)
        names.push_back(*f.name);
    EXPECT_EQ(names, (std::vector<QString>{"none", "one", "two", "ten"}));
}

TEST_F(LocalDataRepositoryTest, ChildMenusShareTheParentAndNeverNameThemselves)
{
    // Each row after the first two differs from them in one respect that matters to the search:
    // its own address, the parent address, the type or the parent code.
    addPath("a", "oracleCloud", "P", "root");
    addPath("b", "oracleCloud", "P", "root");
    addPath("root", "oracleCloud", "P", "root");   // names itself as parent
    addPath("c", "oracleCloud", "P", "elsewhere");
    addPath("d", "sapHana", "P", "root");
    addPath("e", "oracleCloud", "Q", "root");
    addPath("f", "oracleCloud", "P", nullptr);       // no parent address: never answered

    // Dereferencing is sound here because addPath gives each row a path_url.
    const auto urls = [](const std::vector<TestPath> &paths) {
        std::vector<QString> out;
        for (const TestPath &p : paths)
            out.push_back(*p.pathUrl);
        return out;
    };
    // Only a and b remain: root is its own parent, c has another parent address, d another type, e
    // another parent code and f no parent address.
    EXPECT_EQ(urls(LocalDataRepository::getChildMenus<TestPath>(QStringLiteral("oracleCloud"), QStringLiteral("P"), QStringLiteral("root"))),
              (std::vector<QString>{"a", "b"}));
    // Without a parent address that condition falls away and c joins in. The row naming itself and
    // the one with a null parent address stay out.
    EXPECT_EQ(urls(LocalDataRepository::getChildMenus<TestPath>(QStringLiteral("oracleCloud"), QStringLiteral("P"), std::nullopt)),
              (std::vector<QString>{"a", "b", "c"}));
    // The text "null" is treated like an absent address, not as an address to compare with.
    EXPECT_EQ(urls(LocalDataRepository::getChildMenus<TestPath>(QStringLiteral("oracleCloud"), QStringLiteral("P"), QStringLiteral("null"))),
              (std::vector<QString>{"a", "b", "c"}));
}

TEST_F(LocalDataRepositoryTest, MassInsertWritesEveryRowInOneGoStoringValuesAsGiven)
{
    using Col = LocalDataRepository::BulkColumn;
    // The flag on item_number leaves the column out of the insert: N1 and N2 are given, yet the
    // stored value is null. The id column is left out without a flag, which is why a later call
    // with just these two columns writes nothing.
    const std::vector<Col> columns = {{"id"}, {"item_number", true}, {"item_description"}, {"mdm_category_id"},
                                      {"created_by"}, {"creation_date"}, {"last_updated_by"}, {"last_update_date"}};
    // Keys are the camelCase forms of the column names, so item_description is read from
    // itemDescription. The entry that is no map is skipped, leaving two rows; the apostrophe must
    // arrive as part of the value.
    const Value rows = Value::parse(R"js([
        {"itemNumber": "N1", "itemDescription": "O'Brien (large)", "mdmCategoryId": 5},
        "not a map",
        {"itemNumber": "N2", "mdmCategoryId": 6}
    ])js");
    // An absent answer means that nothing failed; a failure would come back as text.
    EXPECT_EQ(LocalDataRepository::massInsert(columns, rows), std::nullopt);
    const auto stored = rowsOf(QStringLiteral("pos_product"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["item_description"], Value("O'Brien (large)"));
    EXPECT_EQ(stored[0]["item_number"], Value(nullptr));
    EXPECT_EQ(stored[0]["mdm_category_id"], Value(5));
    // A column that takes part but has no key in the row gets the empty text, unlike the left-out
    // item_number, which stays null.
    EXPECT_EQ(stored[1]["item_description"], Value(""));

    // Nothing to write: no maps, or no kept column.
    EXPECT_EQ(LocalDataRepository::massInsert(columns, Value::parse(R"(["x", 1])")), std::nullopt);
    EXPECT_EQ(LocalDataRepository::massInsert(std::vector<Col>{{"id"}, {"item_number", true}}, rows), std::nullopt);
    EXPECT_EQ(countOf(QStringLiteral("pos_product")), 2);
    // A column named "null" is refused by throwing, not through the failure text.
    EXPECT_THROW((void)LocalDataRepository::massInsert(std::vector<Col>{{"null"}}, rows), DbError);
}

// Every row's own values reach its row, whichever keys and key order the rows have: rows that
// share their keys, then keys in another order, the same count of keys under other names, fewer
// keys and more keys.
TEST_F(LocalDataRepositoryTest, MassInsertReadsEachRowUnderItsOwnKeys)
{
    using Col = LocalDataRepository::BulkColumn;
    const std::vector<Col> columns = {{"item_number"}, {"item_description"}, {"mdm_category_id"}, {"created_by"},
                                      {"creation_date"}, {"last_updated_by"}, {"last_update_date"}};
    // The fourth row has as many keys as the third but under other names. If the lookup made for
    // one row were reused on the count alone, "snake" could land in a column it does not belong
    // to.
    const Value rows = Value::parse(R"js([
        {"itemNumber": "A1", "itemDescription": "first", "mdmCategoryId": 1, "createdBy": "u1"},
        {"itemNumber": "A2", "itemDescription": "second", "mdmCategoryId": 2, "createdBy": "u2"},
        {"mdmCategoryId": 3, "createdBy": "u3", "itemNumber": "A3", "itemDescription": "third"},
        {"mdmCategoryId": 4, "createdBy": "u4", "item_number": "snake", "uomCode": "Ea"},
        {"itemNumber": "A5", "mdmCategoryId": null},
        {"itemNumber": "A6", "itemDescription": "sixth", "mdmCategoryId": 6, "createdBy": "u6", "lastUpdatedBy": "v6",
         "creationDate": "2024-01-06", "lastUpdateDate": "2024-02-06"}
    ])js");
    ASSERT_EQ(LocalDataRepository::massInsert(columns, rows), std::nullopt);

    struct Expected {
        Value itemNumber, itemDescription, mdmCategoryId, createdBy, creationDate, lastUpdatedBy;
    };
    // In the fifth row the category is an explicit null, and it is stored as the empty text just
    // like a missing key.
    const std::vector<Expected> expected = {
        {"A1", "first", 1, "u1", "", ""},
        {"A2", "second", 2, "u2", "", ""},
        {"A3", "third", 3, "u3", "", ""},
        {"", "", 4, "u4", "", ""}, // a snake_case key is no camelCase key: the column gets the empty text
        {"A5", "", "", "", "", ""},
        {"A6", "sixth", 6, "u6", "2024-01-06", "v6"},
    };
    // Read in rowid order, so stored[i] belongs to the i-th row given.
    const auto stored = rowsOf(QStringLiteral("pos_product"));
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Adds the row number to any failure message inside the loop.
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(stored[i]["item_number"], expected[i].itemNumber);
        EXPECT_EQ(stored[i]["item_description"], expected[i].itemDescription);
        EXPECT_EQ(stored[i]["mdm_category_id"], expected[i].mdmCategoryId);
        EXPECT_EQ(stored[i]["created_by"], expected[i].createdBy);
        EXPECT_EQ(stored[i]["creation_date"], expected[i].creationDate);
        EXPECT_EQ(stored[i]["last_updated_by"], expected[i].lastUpdatedBy);
    }
    // Checked apart from the loop because Expected has no field for this column; the sixth row
    // alone supplies a value for it.
    EXPECT_EQ(stored[5]["last_update_date"], Value("2024-02-06"));
}

TEST_F(LocalDataRepositoryTest, MassInsertWritesAllRowsOrNone)
{
    // ABORT undoes just the statement that failed. Were the rows written by separate statements
    // outside a transaction, the first row, "fine", would remain in the table.
    database().exec("CREATE TRIGGER refuse BEFORE INSERT ON pos_product WHEN NEW.item_description = 'boom' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    using Col = LocalDataRepository::BulkColumn;
    const std::vector<Col> columns = {{"item_description"}, {"mdm_category_id"}, {"created_by"}, {"creation_date"},
                                      {"last_updated_by"}, {"last_update_date"}};
    const std::optional<QString> failure =
        LocalDataRepository::massInsert(columns, Value::parse(R"([{"itemDescription":"fine"},{"itemDescription":"boom"}])"));
    ASSERT_TRUE(failure.has_value()) << "a failed bulk insert must tell its caller";
    // The trigger's own message has to reach the caller within the failure text.
    EXPECT_TRUE(failure->contains(QLatin1String("refused"))) << failure->toStdString();
    // Zero rows, not one: the acceptable row is gone together with the refused one.
    EXPECT_EQ(countOf(QStringLiteral("pos_product")), 0);
}
