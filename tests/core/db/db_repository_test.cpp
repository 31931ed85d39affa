/*
 * Exercises saving, finding, searching and deleting of rows through DbRepository against a real
 * SQLite file. Before a test body runs, the fixture points the shared connection at a fresh
 * temporary folder, registers the record class TestModule and ties m_repo to the entity name
 * Module. Many tests write through the repository and then read the table with the fixture's plain
 * SQL, so an answer that merely reports success is not enough. Failed writes come back as a map
 * holding error, whereas saving a bare map with no table known throws. The timestamp test needs no
 * database and checks the stamp text against the local clock.
 */
#include "core/db/db_repository.h"
#include "core/db/timestamp_text.h"
#include "db_fixture.h"
#include "support/printers.h"
#include "test_module_record.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

// Name, code and type are filled in, so a test that expects a failed write gets it from what it
// changed itself and not from a missing value. The id stays absent unless given: module("A") has
// the name "Name A" and no id.
TestModule module(const char *code, std::optional<qint64> id = std::nullopt)
{
    TestModule m;
    m.id = id;
    m.moduleName = QStringLiteral("Name ") + QString::fromLatin1(code);
    m.moduleCode = QString::fromLatin1(code);
    m.moduleType = QStringLiteral("SCM");
    return m;
}

// Exactly one key is required, so a stored row with its several columns is not taken for a
// failure.
bool isError(const Value &result)
{
    return result.is_object() && result.size() == 1 && result.contains("error");
}

} // namespace

class DbRepositoryTest : public DbFixture
{
protected:
    void SetUp() override
    {
        // The base step has to come first: it sets the folder and the initial database that the
        // shared connection opens on first use.
        DbFixture::SetUp();
        TestModule::registerForTests();
        m_repo.initEntity(QStringLiteral("Module"));
    }

    // The map is held in a variable because saveEntity writes the new id into it. The answer
    // carries the id as text, hence the conversion back to a number.
    qint64 insertModule(const char *code)
    {
        Value row = module(code).toMapFromEntity();
        const Value result = m_repo.saveEntity(row, true);
        return QString::fromStdString(result["id"].get<std::string>()).toLongLong();
    }

    DbRepository m_repo;
};

TEST_F(DbRepositoryTest, SaveOfARecordByItsNewFlag)
{
    // No id: absent flag inserts, false refuses, true inserts.
    EXPECT_FALSE(isError(m_repo.save(module("A"), std::nullopt)));
    EXPECT_TRUE(isError(m_repo.save(module("B"), false)));
    // One row after two calls: A was written and the refused B left nothing behind.
    EXPECT_EQ(countOf(QStringLiteral("module")), 1);
    // With an id: true inserts a new row (the id is dropped), false updates that row.
    const Value inserted = m_repo.save(module("C", 1), true);
    // Id 1 already belongs to A. Had the record's own id been kept, the insert would have collided
    // with it; the new row gets 2 instead, given back as text.
    EXPECT_EQ(inserted["id"], Value("2"));
    TestModule changed = module("A2", 1);
    // Called without a flag, a record with an id updates its row: row 1 goes from A to A2, and the
    // plain read below confirms that the table changed too.
    EXPECT_EQ(m_repo.save(changed)["module_code"], Value("A2"));
    EXPECT_EQ(rowsOf(QStringLiteral("module")).at(0)["module_code"], Value("A2"));
    // A record whose repository names no table writes into the record's own table.
    DbRepository unbound;
    EXPECT_EQ(unbound.save(module("D"), std::nullopt)["id"], Value("3"));
}

TEST_F(DbRepositoryTest, SaveEntityChoosesInsertOrUpdateByTheRowsId)
{
    const qint64 first = insertModule("A");
    struct Case {
        const char *name;
        Value id;
        bool inserts;
        bool fails;
    };
    // At most five rows are ever inserted in this test, so id 999 stays free and stands for a row
    // that does not exist.
    const std::vector<Case> cases = {
        {"text null", Value("null"), true, false},
        {"empty text", Value(""), true, false},
        {"null", Value(nullptr), true, false},
        // An id, whatever its number, asks for an update; -1 and 0 name no row, so the update
        // fails (the insert is asked for with the new flag).
        {"minus one is an update of no row", Value(-1), false, true},
        {"zero is an update of no row", Value(0), false, true},
        {"minus one as text", Value("-1"), false, true},
        {"id text updates", Value(QString::number(first).toStdString()), false, false},
        {"id number updates", Value(first), false, false},
        {"id text that is no integer", Value("12a"), false, true},
        {"id of no row", Value(999), false, true},
    };
    // The cases below set the id to some value, null included; a map without the key at all is
    // tried here on its own.
    Value noId = module("X").toMapFromEntity();
    noId.erase("id");
    EXPECT_FALSE(isError(m_repo.saveEntity(noId))) << "a row without an id is inserted";
    for (const Case &c : cases) {
        // Counted anew for each case, since rows inserted by earlier cases stay in the table.
        const qint64 before = countOf(QStringLiteral("module"));
        Value row = module("X").toMapFromEntity();
        row["id"] = c.id;
        const Value result = m_repo.saveEntity(row);
        EXPECT_EQ(isError(result), c.fails) << c.name << " " << result.dump();
        EXPECT_EQ(countOf(QStringLiteral("module")), before + (c.inserts ? 1 : 0)) << c.name;
        if (c.inserts) {
            // The caller's own map now holds the new id as text.
            EXPECT_TRUE(row["id"].is_string()) << c.name;
            EXPECT_EQ(row["id"], result["id"]) << c.name;
        }
    }
}

TEST_F(DbRepositoryTest, AFailedWriteAnswersAnErrorAndLeavesTheTableAsItWas)
{
    insertModule("A");
    // The three failed writes below must leave the table equal to this copy, values included, not
    // just the same number of rows.
    const std::vector<Value> before = rowsOf(QStringLiteral("module"));
    Value missingRequired = {{"module_name", "n"}}; // module_code and module_type are NOT NULL
    EXPECT_TRUE(isError(m_repo.saveEntity(missingRequired, true)));
    // The required columns are all given here, which leaves the unknown column as the cause of the
    // error.
    Value unknownColumn = {{"module_name", "n"}, {"module_code", "c"}, {"module_type", "t"}, {"bogus", 1}};
    EXPECT_TRUE(isError(m_repo.saveEntity(unknownColumn, true)));
    // Row 1 exists, so the update fails because of the null in a NOT NULL column and not for want
    // of a row.
    Value nullingRequired = {{"id", 1}, {"module_code", nullptr}};
    EXPECT_TRUE(isError(m_repo.saveEntity(nullingRequired)));
    EXPECT_EQ(rowsOf(QStringLiteral("module")), before);

    // A bare map carries no class name to find a table by, unlike the record that an unbound
    // repository could save in the first test. Here the call throws instead of answering an error
    // map.
    DbRepository unbound;
    Value row = module("Z").toMapFromEntity();
    EXPECT_THROW(unbound.saveEntity(row), DbError);
    EXPECT_THROW(unbound.init(), DbError);
}

TEST_F(DbRepositoryTest, TrackingColumnsAreStampedOnlyWhereTheRowHasThem)
{
    // The fraction may have three digits or six, so both millisecond and microsecond stamps pass.
    const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"));
    DbRepository products;
    // On insert the values given for the tracking columns do not survive: the null and "me" both
    // become "UnKnown", and "old" becomes a stamp.
    Value row = {{"mdm_category_id", 1}, {"item_number", "I1"}, {"created_by", nullptr}, {"creation_date", "old"},
                 {"last_updated_by", "me"}, {"last_update_date", "old"}};
    const Value inserted = products.newSaveEntity(row, true, QStringLiteral("pos_product"));
    ASSERT_FALSE(isError(inserted)) << inserted.dump();
    EXPECT_EQ(inserted["created_by"], Value("UnKnown"));
    EXPECT_EQ(inserted["last_updated_by"], Value("UnKnown"));
    EXPECT_TRUE(stamp.match(QString::fromStdString(inserted["creation_date"].get<std::string>())).hasMatch());

    // An update keeps the creation columns as given and renews last_update_date alone. The table
    // is not named again, as the repository still writes to the one named for the insert.
    Value update = {{"id", inserted["id"]}, {"created_by", "me"}, {"creation_date", "kept"}, {"last_update_date", "old"}};
    const Value updated = products.newSaveEntity(update);
    EXPECT_EQ(updated["created_by"], Value("me"));
    EXPECT_EQ(updated["creation_date"], Value("kept"));
    EXPECT_TRUE(stamp.match(QString::fromStdString(updated["last_update_date"].get<std::string>())).hasMatch());
    // The stored row has this column, but the update map did not name it: stamping adds no key,
    // and the answer is not the full stored row.
    EXPECT_FALSE(updated.contains("last_updated_by"));

    Value plain = module("P").toMapFromEntity();
    EXPECT_FALSE(m_repo.saveEntity(plain, true).contains("created_by"));
}

// Stamps are written from a text kept per second: across a change of second each stamp must
// still lie between the local clock's reading before and after it.
TEST(TimestampTextTest, StampsFollowTheLocalClockAcrossSeconds)
{
    const auto clock = [] { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); };
    const QString first = clock();
    int secondsSeen = 0;
    QString lastSecond;
    QElapsedTimer timer;
    timer.start();
    // Two changes of second take a little over a second; the bound is only against a clock that
    // never moves, so a busy machine's slowness cannot fail it.
    while (secondsSeen < 2 && timer.elapsed() < 60'000) {
        const QString before = clock();
        const QString stamp = localTimestampText();
        const QString after = clock();
        // The first 23 characters run to the milliseconds, the same width as the clock's text.
        // Fields of fixed width make text order equal to time order.
        ASSERT_LE(before, stamp.left(23));
        ASSERT_GE(after, stamp.left(23));
        // The first 19 characters end at the seconds. Since lastSecond starts empty, the first
        // stamp already counts as one second seen.
        if (stamp.left(19) != lastSecond) {
            lastSecond = stamp.left(19);
            ++secondsSeen;
        }
    }
    EXPECT_EQ(secondsSeen, 2) << "no change of second seen after " << first.toStdString();
}

TEST_F(DbRepositoryTest, DeleteEntityNeedsAPositiveNumericId)
{
    const qint64 id = insertModule("A");
    // Missing, zero, negative, not a number and null: none gives a positive id, so each is
    // refused.
    const std::vector<Value> refused = {Value::object(), Value{{"id", "0"}}, Value{{"id", -3}}, Value{{"id", "abc"}},
                                        Value{{"id", nullptr}}};
    for (const Value &row : refused)
        EXPECT_FALSE(m_repo.deleteEntity(row)) << row.dump();
    // A valid id that no row has also answers false, and the row that does exist stays.
    EXPECT_FALSE(m_repo.deleteEntity({{"id", id + 5}}));
    EXPECT_EQ(countOf(QStringLiteral("module")), 1);
    EXPECT_TRUE(m_repo.deleteEntity({{"id", QString::number(id).toStdString()}}));
    EXPECT_EQ(countOf(QStringLiteral("module")), 0);
}

TEST_F(DbRepositoryTest, FindingRecordsAndObjectMaps)
{
    EXPECT_TRUE(m_repo.getAllRecordsAsObjects().empty());
    const qint64 id = insertModule("A");
    insertModule("B");

    auto found = m_repo.findEntityById(id);
    ASSERT_TRUE(found);
    // The cast to a reference throws if the record is of another class, so this checks the
    // registered class as well as the field.
    EXPECT_EQ(dynamic_cast<TestModule &>(*found).moduleCode, QStringLiteral("A"));
    // An id without a row gives a record with default fields, not absent.
    auto missing = m_repo.findEntityById(77);
    ASSERT_TRUE(missing);
    EXPECT_EQ(dynamic_cast<TestModule &>(*missing), TestModule{});

    EXPECT_EQ(m_repo.findObjectByData({{"id", QString::number(id).toStdString()}})["module_code"], Value("A"));
    // Data without a usable id answers an empty map, neither null nor an error.
    for (const Value &data : {Value(nullptr), Value::object(), Value{{"id", "x"}}})
        EXPECT_EQ(m_repo.findObjectByData(data), Value::object()) << data.dump();

    const std::vector<TestModule> all = recordsAs<TestModule>(m_repo.getAllRecordsAsObjects());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].moduleCode, QStringLiteral("B"));
    const auto viaSql = recordsAs<TestModule>(
        m_repo.getRecordsAsObjectsFromSQL(QStringLiteral("SELECT * FROM module WHERE module_code = ?1"), {Value("B")}));
    ASSERT_EQ(viaSql.size(), 1u);

    // A class nobody registered converts no row, even where its table holds one. (A schema class
    // would do only until some test of this program registers the record classes.)
    DbRepository unknown;
    unknown.initEntity(QStringLiteral("NeverRegisteredRecord"));
    unknown.bindToTable(QStringLiteral("module"), QStringLiteral("id"));
    // The row is there, so the absent answer comes from the missing reader; with a registered
    // class even id 77 gave a record.
    EXPECT_FALSE(unknown.findEntityById(id));
}

TEST_F(DbRepositoryTest, SearchesUseTheTableTheyAreGiven)
{
    insertModule("AA");
    insertModule("AB");
    insertModule("B");
    DbRepository unbound;
    // Without the exact flag a value matches anywhere in the text: "A" finds AA and AB. With the
    // flag, next, no code equals "A".
    EXPECT_EQ(unbound.searchRecords({{"module_code", "A"}}, QStringLiteral("module")).size(), 2u);
    EXPECT_EQ(unbound.searchRecords({{"module_code", "A"}}, QStringLiteral("module"), true).size(), 0u);
    EXPECT_EQ(unbound.searchRecords({}, QStringLiteral("module"), std::nullopt, 1).size(), 1u);
    // Pages count from 0: with two rows a page, page 1 skips AA and AB and holds B alone.
    const auto page = unbound.newSearchRecords({}, QStringLiteral("module"), 2, 1, {{"asc", "module_code"}});
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0]["module_code"], Value("B"));
    const auto records = recordsAs<TestModule>(m_repo.searchRecordsAsObjects({{"module_code", "AB"}}, QStringLiteral("module"), {}, true));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].moduleCode, QStringLiteral("AB"));
}
