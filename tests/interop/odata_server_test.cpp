// The SAP and Dynamics connectors against a real OData server (tests/odata_server: orders with
// lines, basic auth, entity tags that must match and must be sent, a page cap of 5 rows), started
// once for this executable on a free loopback port. A scripted fake answers what the code expects;
// this server answers what OData servers do. It serves the same orders on three ports: plain, behind
// an SAP-style CSRF session, and behind one whose first token of each session has always expired.
#include "core/connectors/http_error.h"
#include "core/connectors/server_paging.h"
#include "core/connectors/rest_service.h"
#include "core/loader/rest_cloud_gateway.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/net/entity_address.h"
#include "core/net/odata_reply.h"
#include "core/net/paging_params.h"
#include "core/net/url_encoding.h"
#include "core/session/session_state.h"
#include "core/shell/global_states.h"

#include "odata_server.h"
#include "support/await_task.h"
#include "support/sent_to.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// One way of reaching the service: a connector kind, the server's port and the service path.
struct Road {
    const char *name;
    EntityType kind;
    ODataServer::Port port;
    const char *service;  // module of the SAP address; Dynamics addresses its entities under "data/"
    int firstOrderId;     // orders this road creates, apart from every other road's
};

void PrintTo(const Road &road, std::ostream *os) { *os << road.name; }

class RealODataServer : public testing::TestWithParam<Road> {
protected:
    void SetUp() override
    {
        ASSERT_GT(ODataServer::ports[GetParam().port], 0);
        GlobalStates::reset();
        RestService::clearCache();
        m_instance = ordersInstance(7, GetParam().kind, ODataServer::ports[GetParam().port]);
        m_instance->userName = QStringLiteral("clerk");
        m_instance->password = QStringLiteral("clerk-secret");
        SessionState::instance().activeSessionsMap[GetParam().kind] = {QStringLiteral("clerk"), QStringLiteral("clerk-secret"),
                                                                     m_instance};
    }
    void TearDown() override
    {
        RestService::clearCache();
        GlobalStates::reset();
    }

    // The address of an entity path ("Orders(2)/Lines") built as the loaders build it.
    QString address(const QString &path) const
    {
        const Road &road = GetParam();
        if (road.kind == EntityType::sapHanaCloud)
            return net::getEntityFullURLForSAP(QString::fromUtf8(road.service), path).value_or(QString());
        EntityDefinition definition(path, std::nullopt, road.kind);
        return net::getFullEntityUrl(m_instance.get(), &definition).value_or(QString());
    }
    std::shared_ptr<RestService> connector() const { return RestService::init(m_instance); }

    static Value rows(const RestResponse &reply)
    {
        const std::optional<Value> decoded = value::parse(reply.body);
        const Value *found = decoded ? ODataReply::rowsOf(*decoded) : nullptr;
        return found ? *found : Value::array();
    }
    static QList<qint64> numbers(const Value &rowList, const char *key)
    {
        QList<qint64> out;
        for (const Value &row : rowList)
            out.append(value::toQString(row[key]).toLongLong());
        return out;
    }
    // The status and the entity tag of one order as it is on the server now.
    std::pair<int, std::optional<QString>> load(int id) const
    {
        const std::optional<RestResponse> reply =
            awaitTask(connector()->get(sentTo(address(QStringLiteral("Orders(%1)").arg(id))), ReadBudget::page()), kCallTimeout);
        if (!reply)
            return {0, std::nullopt};
        const auto header = reply->headers.constFind(QStringLiteral("etag"));
        return {reply->statusCode,
                ODataReply::entityTag(header == reply->headers.cend() ? std::nullopt : std::optional(*header),
                                      value::parse(reply->body).value_or(Value()))};
    }
    QString statusOf(int id) const
    {
        const std::optional<RestResponse> reply =
            awaitTask(connector()->get(sentTo(address(QStringLiteral("Orders(%1)").arg(id))), ReadBudget::page()), kCallTimeout);
        const Value record = value::parse(reply->body).value_or(Value());
        const Value *d = value::find(record, "d");
        return value::toQString((d ? *d : record)["status"]);
    }

    std::shared_ptr<AppInstance> m_instance;
};

} // namespace

TEST_P(RealODataServer, FilterHoldingAQuoteAndAnAmpersandFindsTheOneOrder)
{
    const QString filter = QStringLiteral("customer eq '") + UrlEncoding::odataLiteralBody(QStringLiteral("O'Brien & Sons")) +
                           QLatin1Char('\'');
    const std::optional<RestResponse> reply = awaitTask(
        connector()->get(sentTo(address(QStringLiteral("Orders?$filter=") + UrlEncoding::encodeComponent(filter))), ReadBudget::page()),
        kCallTimeout);
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->statusCode, 200) << reply->body.toStdString();
    const Value found = rows(*reply);
    ASSERT_EQ(found.size(), 1u) << reply->body.toStdString();
    EXPECT_EQ(found[0]["customer"], "O'Brien & Sons");
}

TEST_P(RealODataServer, SecondPageStartsWhereTheFirstEnded)
{
    // Page size and order as the search asks for them; the server caps a page at 5 rows.
    const EntityType kind = GetParam().kind;
    const QString pageTwo = net::getPathWithLimitAndOrderBy(address(QStringLiteral("Orders")), kind,
                                                                     QStringLiteral("ID")) +
                            QLatin1Char('&') + net::getQueryOffset(kind) + QStringLiteral("=5");
    const std::optional<RestResponse> reply = awaitTask(connector()->get(sentTo(pageTwo), ReadBudget::page()), kCallTimeout);
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->statusCode, 200) << reply->body.toStdString();
    EXPECT_EQ(numbers(rows(*reply), "ID"), (QList<qint64>{6, 7, 8, 9, 10})) << pageTwo.toStdString();
}

TEST_P(RealODataServer, ChildTabLongerThanThePageCapComesWhole)
{
    const std::optional<RestResponse> reply = awaitTask(
        RestCloudGateway::getCollection(m_instance, ConfiguredAddress::fromConfiguration(address(QStringLiteral("Orders(2)/Lines")))),
        kCallTimeout);
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->statusCode, 200) << reply->body.toStdString();
    EXPECT_EQ(numbers(rows(*reply), "lineNo"), (QList<qint64>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_P(RealODataServer, ChangesCarryTheLoadedTagAndAStaleOneIsRefused)
{
    const int id = GetParam().firstOrderId;
    const QString record = address(QStringLiteral("Orders(%1)").arg(id));
    const auto connector = this->connector();

    const RestResponse created = awaitTask(
        connector->post(sentTo(address(QStringLiteral("Orders"))),
                        Value{{"ID", id}, {"customer", "Road test"}, {"status", "NEW"}}),
        kCallTimeout);
    ASSERT_EQ(created.statusCode, 201) << created.body.toStdString();

    const auto [loadedStatus, loadedTag] = load(id);
    ASSERT_EQ(loadedStatus, 200);
    ASSERT_TRUE(loadedTag.has_value());

    const std::optional<RestResponse> updated =
        awaitTask(connector->patch(sentTo(record), Value{{"status", "CONFIRMED"}}, loadedTag), kCallTimeout);
    ASSERT_TRUE(updated.has_value());
    EXPECT_TRUE(updated->isSuccess()) << updated->statusCode << " " << updated->body.toStdString();

    // Someone saved since that tag was loaded: the change is refused and says why.
    try {
        (void)awaitTask(connector->patch(sentTo(record), Value{{"status", "STALE"}}, loadedTag), kCallTimeout);
        ADD_FAILURE() << "a change with a stale entity tag was accepted";
    } catch (const StaleRecordError &e) {
        EXPECT_EQ(e.status(), 412);
        EXPECT_EQ(QString::fromUtf8(e.what()), StaleRecordError::message);
    }
    EXPECT_EQ(statusOf(id), QStringLiteral("CONFIRMED"));

    const auto [status2, tag2] = load(id);
    ASSERT_TRUE(tag2.has_value());
    EXPECT_NE(tag2, loadedTag);
    const std::optional<RestResponse> replaced = awaitTask(
        connector->put(sentTo(record), Value{{"ID", id}, {"customer", "Road test"}, {"status", "REPLACED"}}, tag2),
        kCallTimeout);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_TRUE(replaced->isSuccess()) << replaced->statusCode << " " << replaced->body.toStdString();
    EXPECT_EQ(statusOf(id), QStringLiteral("REPLACED"));

    if (GetParam().kind == EntityType::sapHanaCloud) {
        // The S/4HANA Cloud connector deletes nothing: refused at the call, the order still there.
        EXPECT_THROW((void)connector->delete_(sentTo(record), tag2), NotImplementedError);
        EXPECT_EQ(load(id).first, 200);
        return;
    }
    EXPECT_THROW((void)awaitTask(connector->delete_(sentTo(record), tag2), kCallTimeout), StaleRecordError);
    const auto [status3, tag3] = load(id);
    const RestResponse deleted = awaitTask(connector->delete_(sentTo(record), tag3), kCallTimeout);
    EXPECT_EQ(deleted.statusCode, 204) << deleted.body.toStdString();
    EXPECT_EQ(load(id).first, 404);
}

TEST_P(RealODataServer, ChangeWithoutALoadedTagSendsTheCurrentOne)
{
    const int id = GetParam().firstOrderId + 1;
    const auto connector = this->connector();
    const RestResponse created =
        awaitTask(connector->post(sentTo(address(QStringLiteral("Orders"))), Value{{"ID", id}, {"customer", "No tag"}}),
                  kCallTimeout);
    ASSERT_EQ(created.statusCode, 201) << created.body.toStdString();
    const QString record = address(QStringLiteral("Orders(%1)").arg(id));

    const std::optional<RestResponse> updated =
        awaitTask(connector->patch(sentTo(record), Value{{"status", "CHECKED"}}), kCallTimeout);
    ASSERT_TRUE(updated.has_value());
    EXPECT_TRUE(updated->isSuccess()) << updated->statusCode << " " << updated->body.toStdString();
    EXPECT_EQ(statusOf(id), QStringLiteral("CHECKED"));
    if (GetParam().kind != EntityType::sapHanaCloud)
        EXPECT_EQ(awaitTask(connector->delete_(sentTo(record)), kCallTimeout).statusCode, 204);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, RealODataServer,
    testing::Values(Road{"SapV2", EntityType::sapHanaCloud, ODataServer::plain, "odata/v2/orders", 100},
                    Road{"SapV2WithCsrfSession", EntityType::sapHanaCloud, ODataServer::csrf, "odata/v2/orders", 110},
                    Road{"SapV2WithExpiringCsrfToken", EntityType::sapHanaCloud, ODataServer::expiringCsrf,
                         "odata/v2/orders", 120},
                    Road{"SapV4WithCsrfSession", EntityType::sapHanaCloud, ODataServer::csrf, "odata/v4/orders", 130},
                    Road{"DynamicsV4", EntityType::msDynamics, ODataServer::plain, "", 140}),
    [](const testing::TestParamInfo<Road> &info) { return std::string(info.param.name); });

// Started once for the executable, before the first test (the shared test main runs them all).
namespace {
[[maybe_unused]] testing::Environment *const kServer = testing::AddGlobalTestEnvironment(new ODataServer);
} // namespace
