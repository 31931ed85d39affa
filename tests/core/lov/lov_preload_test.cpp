/*
 * Tests the steps that fill the cached lists of values at start-up. List rows and menu paths go
 * into the database, indexListOfValues reads the list rows into CacheState, and getCommonLovs or a
 * queued request then fetches the lists of one instance from the fake server. The tests await the
 * indexing before they start a preload. The schedule program is a single shared object, so the
 * fixture resets it before and after each test. Some fetches outlive the call that began them, and
 * those tests wait with a deadline.
 */
#include "core/loader/backend_fixture.h"
#include "core/lov/local_schedule_program.h"
#include "core/lov/lov_cache.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/list_of_value.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kIconKey = QStringLiteral("EntityType.local-icon");

class LovPreloadTest : public BackendFixture {
protected:
    LovPreloadTest()
    {
        LocalScheduleProgram::instance().reset();

        // Of these six rows, only Uom and Carrier can be fetched for an oracleCloud instance.
        // Carrier writes its type with the "EntityType." prefix, which must match just as the
        // short form does. NoCode has a null code, and Ghost has a code that no menu path below
        // holds.
        addList("Uom", "oracleCloud", "UOM", "unitsOfMeasure", "UOMCode");
        addList("Carrier", "EntityType.oracleCloud", "CARR", "carriers", "CarrierId");
        addList("Similar", "oracleCloudSimilar", "SIM", "similarThings", "Code");
        addList("NoCode", "oracleCloud", std::nullopt, "x", "Code");
        addList("Ghost", "oracleCloud", "GHOST", "ghosts", "Code");
        addList("Bc", "msDynamicsBusiness", "BC", "customers", "number");
        addMenuPath("UOM", "oracleCloud", "unitsOfMeasure");
        addMenuPath("CARR", "oracleCloud", "carriers");
        addMenuPath("SIM", "oracleCloudSimilar", "similarThings");
        addMenuPath("BC", "msDynamicsBusiness", "customers");
    }
    ~LovPreloadTest() override { LocalScheduleProgram::instance().reset(); }

    static void addList(const char *field, const char *type, std::optional<const char *> code, const char *path,
                        const char *dbField)
    {
        DbConnection::instance().executeOrThrow(
            QStringLiteral("INSERT INTO list_of_value (form_field_name, form_field_label, db_field_name, "
                           "menu_path_code, type, lov_type, entity_path) VALUES (?1, 'Name', ?2, ?3, ?4, 'REST', ?5)"),
            {Value(field), Value(dbField), code ? Value(*code) : Value(nullptr), Value(type), Value(path)});
    }
    static void addMenuPath(const char *code, const char *type, const char *path)
    {
        // The qualified name is required: this function hides the one in the base class, so a bare
        // call with one argument would not compile.
        BackendFixture::addMenuPath(Value{{"path_url", path}, {"type", type}, {"path_code", code}});
    }
    QList<QByteArray> requestedPaths() const
    {
        QList<QByteArray> paths;
        for (const RecordedRequest &r : server.requests())
            paths.append(r.path());
        return paths;
    }
};

TEST_F(LovPreloadTest, StartUpIndexesTheTableOnceAndKeepsAnIconList)
{
    LocalScheduleProgram &program = LocalScheduleProgram::instance();
    awaitTask(program.indexListOfValues());
    EXPECT_EQ(CacheState::instance().lovFieldNames,
              (QStringList{"Uom", "Carrier", "Similar", "NoCode", "Ghost", "Bc"}));
    ASSERT_EQ(CacheState::instance().lovList.size(), 6);
    EXPECT_EQ(CacheState::instance().lovList.at(1)->entityPath, QStringLiteral("carriers"));
    EXPECT_TRUE(LovCache::hasNonEmptyList(kIconKey));

    // A later start-up reads nothing again and leaves a replaced icon list alone.
    addList("Later", "oracleCloud", "L", "later", "Code");
    // A marker that can be told apart from the list stored by the first run: finding it afterwards
    // shows that the second run did not write over it.
    LovCache::store(kIconKey, Value{{"home", "home"}});
    awaitTask(program.indexListOfValues());
    EXPECT_EQ(CacheState::instance().lovFieldNames.size(), 6);
    EXPECT_EQ(LovCache::find(kIconKey), (Value{{"home", "home"}}));
}

TEST_F(LovPreloadTest, PreloadsTheListsOfExactlyTheInstancesKind)
{
    // One body serves all three paths, because its single item holds each code field in use.
    // similarThings is routed too, although no request for it may arrive. The QByteArray type lets
    // the path be joined to the literal with "+".
    for (const QByteArray path : {"unitsOfMeasure", "carriers", "similarThings"})
        server.route("GET", "/fscmRestApi/resources/11.13.18.05/" + path,
                     FakeResponse::json(R"({"items":[{"UOMCode":"EA","CarrierId":1,"Code":"C","Name":"n"}]})"));
    LocalScheduleProgram &program = LocalScheduleProgram::instance();
    awaitTask(program.indexListOfValues());
    awaitTask(program.getCommonLovs(instanceOf(EntityType::oracleCloud)));

    // Rows without a code, or whose code names no menu path of their kind, are skipped; the
    // Oracle-similar rows belong to another kind of system.
    QList<QByteArray> paths = requestedPaths();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (QList<QByteArray>{"/fscmRestApi/resources/11.13.18.05/carriers",
                                        "/fscmRestApi/resources/11.13.18.05/unitsOfMeasure"}));
    // The cache key is "ORA-", the entity path and the field name. Codes become text keys, so the
    // number 1 in CarrierId is stored under "1".
    EXPECT_EQ(LovCache::find(QStringLiteral("ORA-unitsOfMeasure-Uom")), (Value{{"EA", "n"}}));
    EXPECT_EQ(LovCache::find(QStringLiteral("ORA-carriers-Carrier")), (Value{{"1", "n"}}));
}

TEST_F(LovPreloadTest, FinanceAndOperationsNeverAsksForBusinessCentralLists)
{
    LocalScheduleProgram &program = LocalScheduleProgram::instance();
    awaitTask(program.indexListOfValues());
    awaitTask(program.getCommonLovs(instanceOf(EntityType::msDynamics)));
    // The "Bc" row has a matching menu path, so its kind is what keeps it out. "msDynamics" is
    // also the start of "msDynamicsBusiness", so matching by prefix would send a request here.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(LovPreloadTest, QueuedRequestRunsThePreloadOfItsInstance)
{
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/unitsOfMeasure", FakeResponse::json(R"({"items":[]})"));
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/carriers", FakeResponse::json(R"({"items":[]})"));
    LocalScheduleProgram &program = LocalScheduleProgram::instance();
    awaitTask(program.indexListOfValues());
    program.addRequest(Request::forInstance(instanceOf(EntityType::oracleCloud)));
    EXPECT_EQ(program.requests().last().type, QStringLiteral("oracleCloud"));
    // Completed says that the request was handled, not that the lists have arrived.
    EXPECT_EQ(program.requests().last().status, RequestStatus::completed);
    // The preload runs on after addRequest returns.
    QDeadlineTimer deadline(5000);
    // qWait keeps the event loop turning so that the fetches can move on. This wait and the next
    // share one limit of 5 seconds.
    while (server.requests().size() < 2 && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_EQ(server.requests().size(), 2u);
    // Seen to its end: a preload left running when the test ends would never be resumed.
    while (program.runningPreloads() > 0 && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_EQ(program.runningPreloads(), 0);

    // A null instance is still entered in the queue, with the text "null" as its type.
    program.addRequest(Request::forInstance(nullptr));
    EXPECT_EQ(program.requests().last().type, QStringLiteral("null"));
}

} // namespace

namespace {

TEST_F(LovPreloadTest, TwoRowsOfOneFieldAreBothFetched)
{
    // The field name "Uom" now stands on two rows with different codes. With "Carrier", three rows
    // match the instance's kind, hence the three requests awaited below.
    addList("Uom", "oracleCloud", "CARR", "carriers", "CarrierId");
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/unitsOfMeasure", FakeResponse::json(R"({"items":[]})"));
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/carriers", FakeResponse::json(R"({"items":[]})"));
    LocalScheduleProgram &program = LocalScheduleProgram::instance();
    awaitTask(program.indexListOfValues());
    awaitTask(program.getCommonLovs(instanceOf(EntityType::oracleCloud)));
    // The preload waits for the later "Uom" fetch only; the earlier one still runs to its end.
    QDeadlineTimer deadline(5000);
    while (server.requests().size() < 3 && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_EQ(server.requestsTo("/fscmRestApi/resources/11.13.18.05/unitsOfMeasure").size(), 2u);
    EXPECT_EQ(server.requestsTo("/fscmRestApi/resources/11.13.18.05/carriers").size(), 1u);
}

} // namespace
