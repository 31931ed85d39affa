#include "core/connectors/connector_fakes.h"
#include "core/lov/lov_cache.h"
#include "core/lov/lov_cloud.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/list_of_value.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kUomPath = "/fscmRestApi/resources/11.13.18.05/unitsOfMeasure";

class LovCloudTest : public ConnectorTest {
protected:
    LovCloudTest()
    {
        GlobalStates::reset();
        m_instance = std::make_shared<AppInstance>();
        m_instance->id = 7;
        m_instance->type = EntityType::oracleCloud;
        m_instance->instanceName = QStringLiteral("Oracle");
        m_instance->instanceCode = QStringLiteral("ORA");
        m_instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
        m_instance->baseApi = QStringLiteral("11.13.18.05");
        configureList(QStringLiteral("UomCode"), QStringLiteral("unitsOfMeasure"), QStringLiteral("UOMCode"));
    }
    ~LovCloudTest() override { GlobalStates::reset(); }

    // A list_of_value row as the start-up index leaves it in the process state.
    static void configureList(const QString &field, const QString &entityPath, const QString &dbField)
    {
        auto row = std::make_shared<ListOfValue>();
        row->formFieldName = field;
        row->entityPath = entityPath;
        row->dbFieldName = dbField;
        CacheState::instance().lovFieldNames.append(field);
        CacheState::instance().lovList.append(row);
    }

    std::optional<Value> find(LovCloud &lov, const QString &field, std::optional<QString> labels = {},
                              std::optional<EntityType> kind = EntityType::oracleCloud)
    {
        return awaitTask(lov.findLOVValue(field, QStringLiteral("receiptLines"), std::move(labels), kind));
    }

    std::shared_ptr<AppInstance> m_instance;
};

TEST_F(LovCloudTest, FetchesTheConfiguredEntityOnceAndCachesIt)
{
    server.route("GET", kUomPath,
                 FakeResponse::json(R"({"items":[{"UOMCode":"EA","UnitOfMeasure":"Each","Description":"Unit"},)"
                                    R"({"UOMCode":"BX","UnitOfMeasure":"Box","Description":"Pack"}]})"));
    LovCloud lov(m_instance);
    const std::optional<Value> list = find(lov, QStringLiteral("UomCode"), QStringLiteral("UnitOfMeasure|Description"));
    ASSERT_TRUE(list);
    EXPECT_EQ(value::dump(*list), QStringLiteral(R"({"EA":"Each : Unit","BX":"Box : Pack"})"));

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().target, kUomPath + "?limit=200&orderBy=UOMCode");
    EXPECT_EQ(LovCache::find(QStringLiteral("ORA-unitsOfMeasure-UomCode")), list);

    // Asked again from another entity: answered from the cache of the list entity.
    LovCloud again(m_instance);
    EXPECT_EQ(awaitTask(again.findLOVValue(QStringLiteral("UomCode"), QStringLiteral("shipments"), {},
                                           EntityType::oracleCloud)),
              list);
    EXPECT_EQ(server.requests().size(), 1u);
}

QCoro::Task<std::pair<std::optional<Value>, std::optional<Value>>> bothLists(QCoro::Task<std::optional<Value>> first,
                                                                              QCoro::Task<std::optional<Value>> second)
{
    std::optional<Value> a = co_await std::move(first);
    std::optional<Value> b = co_await std::move(second);
    co_return std::pair{std::move(a), std::move(b)};
}

TEST_F(LovCloudTest, ListsAskedForAtOnceThroughShortLivedLookUpsBothArrive)
{
    FakeResponse slow = FakeResponse::json(R"({"items":[{"UOMCode":"EA"}]})");
    slow.delayMs = 50;
    server.route("GET", kUomPath, slow);
    // Two fields of two forms ask at once, each through its own short-lived look-up.
    QCoro::Task<std::optional<Value>> first = LovCloud(m_instance).findLOVValue(
        QStringLiteral("UomCode"), QStringLiteral("receiptLines"), std::nullopt, EntityType::oracleCloud);
    QCoro::Task<std::optional<Value>> second = LovCloud(m_instance).findLOVValue(
        QStringLiteral("UomCode"), QStringLiteral("shipments"), std::nullopt, EntityType::oracleCloud);
    // The look-up objects are gone before the replies come: each read holds what it needs.
    const auto [a, b] = awaitTask(bothLists(std::move(first), std::move(second)));
    ASSERT_TRUE(a);
    EXPECT_EQ(value::dump(*a), QStringLiteral(R"({"EA":"EA"})"));
    EXPECT_EQ(a, b);
}

struct EmptyReplyCase {
    const char *name;
    FakeResponse response;
    EntityType kind = EntityType::oracleCloud;
};

void PrintTo(const EmptyReplyCase &c, std::ostream *os) { *os << c.name; }

class LovCloudEmptyReply : public LovCloudTest, public testing::WithParamInterface<EmptyReplyCase> {};

TEST_P(LovCloudEmptyReply, CachesNothingAndNeverAsksAgain)
{
    server.route("GET", kUomPath, GetParam().response);
    LovCloud lov(m_instance);
    EXPECT_FALSE(find(lov, QStringLiteral("UomCode")));
    const std::optional<Value> cached = LovCache::find(QStringLiteral("ORA-unitsOfMeasure-UomCode"));
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->is_null());
    EXPECT_FALSE(find(lov, QStringLiteral("UomCode")));
    EXPECT_EQ(server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LovCloudEmptyReply,
    testing::Values(EmptyReplyCase{"NotFound", FakeResponse::json(R"({"items":[{"UOMCode":"EA"}]})", 404)},
                    EmptyReplyCase{"Created", FakeResponse::json(R"({"items":[{"UOMCode":"EA"}]})", 201)},
                    EmptyReplyCase{"NoBody", FakeResponse::json("")}),
    [](const testing::TestParamInfo<EmptyReplyCase> &info) { return std::string(info.param.name); });

class LovCloudRefusedReply : public LovCloudTest, public testing::WithParamInterface<EmptyReplyCase> {};

// A refusal says who asked, not what the list holds: after the sign-in the list is asked for again.
TEST_P(LovCloudRefusedReply, FailsAndIsAskedForAgainLater)
{
    m_instance->type = GetParam().kind;
    const QByteArray path = GetParam().kind == EntityType::msDynamics ? QByteArray("/unitsOfMeasure") : kUomPath;
    server.routeSequence("GET", path,
                         {GetParam().response, FakeResponse::json(R"({"items":[{"UOMCode":"EA"}],"value":[{"UOMCode":"EA"}]})")});
    LovCloud lov(m_instance);
    EXPECT_ANY_THROW(find(lov, QStringLiteral("UomCode"), std::nullopt, GetParam().kind));
    EXPECT_FALSE(LovCache::find(QStringLiteral("ORA-unitsOfMeasure-UomCode")));

    const std::optional<Value> list = find(lov, QStringLiteral("UomCode"), std::nullopt, GetParam().kind);
    ASSERT_TRUE(list);
    EXPECT_EQ(value::dump(*list), QStringLiteral(R"({"EA":"EA"})"));
    EXPECT_EQ(server.requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LovCloudRefusedReply,
    testing::Values(EmptyReplyCase{"DynamicsNotSignedIn", FakeResponse::text("", 401), EntityType::msDynamics},
                    EmptyReplyCase{"DynamicsForbidden", FakeResponse::json(R"({"error":{}})", 403), EntityType::msDynamics},
                    EmptyReplyCase{"OracleServerDown", FakeResponse::text("down", 503)},
                    EmptyReplyCase{"OracleLoginPage", FakeResponse::json("<html>login</html>").withHeader("Content-Type",
                                                                                                         "text/html")}),
    [](const testing::TestParamInfo<EmptyReplyCase> &info) { return std::string(info.param.name); });

TEST_F(LovCloudTest, ConnectorFailuresPropagateAndLeaveTheCacheAlone)
{
    FakeResponse dropped;
    dropped.dropConnection = true;
    server.route("GET", kUomPath, dropped);
    LovCloud lov(m_instance);
    EXPECT_ANY_THROW(find(lov, QStringLiteral("UomCode")));
    EXPECT_FALSE(LovCache::find(QStringLiteral("ORA-unitsOfMeasure-UomCode")));

    server.route("GET", kUomPath, FakeResponse::json("{not json"));
    EXPECT_ANY_THROW(find(lov, QStringLiteral("UomCode")));
    EXPECT_FALSE(LovCache::find(QStringLiteral("ORA-unitsOfMeasure-UomCode")));
}

TEST_F(LovCloudTest, SapErrorReplyIsAFailureAndIsNeverCached)
{
    m_instance->type = EntityType::sapHanaCloud;
    server.routeSequence("GET", "/unitsOfMeasure",
                         {FakeResponse::json(R"({"error":{"code":"500","message":"down"}})", 500),
                          FakeResponse::json(R"({"value":[{"UOMCode":"EA","UnitOfMeasure":"Each"}]})")});
    LovCloud lov(m_instance);
    EXPECT_ANY_THROW(find(lov, QStringLiteral("UomCode"), QStringLiteral("UnitOfMeasure"), EntityType::sapHanaCloud));
    EXPECT_FALSE(LovCache::find(QStringLiteral("ORA-unitsOfMeasure-UomCode")));

    const std::optional<Value> list =
        find(lov, QStringLiteral("UomCode"), QStringLiteral("UnitOfMeasure"), EntityType::sapHanaCloud);
    ASSERT_TRUE(list);
    EXPECT_EQ(value::dump(*list), QStringLiteral(R"({"EA":"Each"})"));
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(LovCloudTest, CachedKeysAnswerInOrderWithoutRequests)
{
    LovCloud lov(m_instance);
    // The entity's own key wins over the instance-wide one; a key cached without a list answers nothing.
    LovCache::store(QStringLiteral("receiptLines-Carrier"), Value{{"A", "From path"}});
    LovCache::store(QStringLiteral("ORA-Carrier"), Value{{"B", "From instance"}});
    EXPECT_EQ(find(lov, QStringLiteral("Carrier")), (Value{{"A", "From path"}}));
    LovCache::store(QStringLiteral("ORA-receiptLines-Carrier"), Value(nullptr));
    EXPECT_FALSE(find(lov, QStringLiteral("Carrier")));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(LovCloudTest, BuiltInListsAreCachedUnderEachSharingField)
{
    LovCloud lov(m_instance);
    const std::optional<Value> lists = find(lov, QStringLiteral("FromDispatchState"));
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->size(), 3u);
    for (const char *name : {"DispatchState", "FromDispatchState", "ToDispatchState"})
        EXPECT_EQ(LovCache::find(QString::fromLatin1(name)), (*lists)[name]) << name;

    // ActionCode applies to shipments only: elsewhere an empty answer and nothing cached.
    const std::optional<Value> action = find(lov, QStringLiteral("ActionCode"));
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->empty());
    EXPECT_FALSE(LovCache::find(QStringLiteral("ActionCode")));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(LovCloudTest, NoRequestWithoutInstanceOrKind)
{
    LovCloud withoutInstance(nullptr, std::make_shared<EntityDefinition>());
    EXPECT_FALSE(find(withoutInstance, QStringLiteral("UomCode")));
    LovCloud withoutKind(m_instance);
    EXPECT_FALSE(find(withoutKind, QStringLiteral("UomCode"), {}, std::nullopt));
    EXPECT_FALSE(awaitTask(withoutInstance.getLovValueFromPathCode(QStringLiteral("Code"), QStringLiteral("items"), {},
                                                                   QStringLiteral("Item"), QStringLiteral("ORA"))));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(CacheState::instance().lovMapValues.isEmpty());
}

TEST_F(LovCloudTest, PathCodeLookUpUsesTheGivenEntityAndKey)
{
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/carriers",
                 FakeResponse::json(R"({"items":[{"CarrierId":1,"Name":"Fast"}]})"));
    LovCloud lov(m_instance);
    const std::optional<Value> list = awaitTask(lov.getLovValueFromPathCode(
        QStringLiteral("CarrierId"), QStringLiteral("carriers"), QStringLiteral("Name"), QStringLiteral("Carrier"),
        QStringLiteral("OTHER")));
    EXPECT_EQ(list, (Value{{"1", "Fast"}}));
    EXPECT_EQ(server.requests().front().target, "/fscmRestApi/resources/11.13.18.05/carriers?limit=200&orderBy=CarrierId");
    EXPECT_EQ(LovCache::find(QStringLiteral("OTHER-carriers-Carrier")), list);
}

TEST_F(LovCloudTest, TransactionTypeGetsTheFixedExtraValues)
{
    configureList(QStringLiteral("TransactionType"), QStringLiteral("transactionTypes"), QStringLiteral("Code"));
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/transactionTypes",
                 FakeResponse::json(R"({"items":[{"Code":"RECEIVE","Name":"Receive"}]})"));
    LovCache::store(QStringLiteral("TransactionType"), Value{{"RECEIVE", "Receive"}});
    LovCloud lov(m_instance);
    (void)find(lov, QStringLiteral("TransactionType"), QStringLiteral("Name"));
    const std::optional<Value> bare = LovCache::find(QStringLiteral("TransactionType"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(value::dump(*bare),
              QStringLiteral(R"({"RECEIVE":"Receive","DELIVER":"Deliver","ACCEPT":"Accept","REJECT":"Reject",)"
                             R"("RETURNS":"Return","CORRECTIONS":"Correction"})"));
}

TEST_F(LovCloudTest, RowsAreReadInTheShapeOfTheAskingEntitysKind)
{
    // A ServiceNow definition reads "result" even from an Oracle Cloud instance's reply.
    auto definition = std::make_shared<EntityDefinition>();
    definition->entityType = EntityType::serviceNow;
    LovCloud lov(m_instance, definition);
    const Value reply = Value::parse(R"({"items":[{"c":"1","n":"x"}],"result":[{"c":"2","n":"y"}]})");
    EXPECT_EQ(lov.findLovValuesFromRestData(QStringLiteral("n"), QStringLiteral("c"), EntityType::oracleCloud, reply),
              (Value{{"2", "y"}}));
    LovCloud plain(m_instance);
    EXPECT_EQ(plain.findLovValuesFromRestData(QStringLiteral("n"), QStringLiteral("c"), EntityType::oracleCloud, reply),
              (Value{{"1", "x"}}));
}

} // namespace
