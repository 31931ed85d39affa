#include "connector_fakes.h"

#include "core/connectors/http_error.h"
#include "core/connectors/odata_paging.h"
#include "core/net/odata_reply.h"

#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class ODataPagingTest : public ConnectorTest {
protected:
    std::shared_ptr<RestService> dynamics() { return RestService::init(instance(EntityType::msDynamics, 21)); }
    std::shared_ptr<RestService> sap() { return RestService::init(instance(EntityType::sapHanaCloud, 22)); }

    static QList<int> ids(const RestResponse &reply)
    {
        QList<int> out;
        const Value decoded = Value::parse(reply.body.toStdString());
        for (const Value &row : *ODataReply::rowsOf(decoded))
            out.append(row["ID"].get<int>());
        return out;
    }
};

} // namespace

TEST_F(ODataPagingTest, FollowsRelativeV4LinksUntilTheLastPage)
{
    server.route("GET", "/data/Orders(2)/Lines",
                 FakeResponse::json(R"({"@odata.context":"../$metadata#Lines","value":[{"ID":1},{"ID":2}],)"
                                    R"("@odata.nextLink":"Orders(2)/Lines?$skiptoken=2"})"));
    server.route("GET", "/data/Orders(2)/Lines?$skiptoken=2",
                 FakeResponse::json(R"({"value":[{"ID":3},{"ID":4}],"@odata.nextLink":"Orders(2)/Lines?$skiptoken=4"})"));
    server.route("GET", "/data/Orders(2)/Lines?$skiptoken=4", FakeResponse::json(R"({"value":[{"ID":5}]})"));

    const auto reply = awaitTask(ODataPaging::getAllPages(dynamics(), url(QStringLiteral("/data/Orders(2)/Lines"))));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ids(*reply), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(reply->body.contains(QStringLiteral("nextLink")));
    ASSERT_EQ(server.requests().size(), 3u);
    for (const RecordedRequest &seen : server.requests())
        EXPECT_EQ(seen.header("authorization"), "Bearer INSTANCE-AUTH");
}

TEST_F(ODataPagingTest, V2LinkNamingTheGatewaysOwnHostNameIsReadFromTheInstanceHost)
{
    server.route("GET", "/sap/API_SO/A_Order('1')/to_Item",
                 FakeResponse::json(R"({"d":{"results":[{"ID":1}],)"
                                    R"("__next":"https://gateway.internal:44300/sap/API_SO/A_Order('1')/to_Item?$skiptoken=1"}})"));
    server.route("GET", "/sap/API_SO/A_Order('1')/to_Item?$skiptoken=1", FakeResponse::json(R"({"d":{"results":[{"ID":2}]}})"));

    const auto reply = awaitTask(ODataPaging::getAllPages(sap(), url(QStringLiteral("/sap/API_SO/A_Order('1')/to_Item"))));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ids(*reply), (QList<int>{1, 2}));
    EXPECT_EQ(server.requests().back().header("authorization"), "Basic SAP-LOGIN");
}

TEST_F(ODataPagingTest, ALinkOutOfTheServiceOrInACircleEndsTheReadInsteadOfFollowing)
{
    server.route("GET", "/data/A", FakeResponse::json(R"({"value":[{"ID":1}],"@odata.nextLink":"https://elsewhere.example/collect"})"));
    server.route("GET", "/data/B", FakeResponse::json(R"({"value":[{"ID":1}],"@odata.nextLink":"B?$skiptoken=1"})"));
    server.route("GET", "/data/B?$skiptoken=1", FakeResponse::json(R"({"value":[{"ID":2}],"@odata.nextLink":"B?$skiptoken=1"})"));
    const auto connector = dynamics();

    EXPECT_THROW((void)awaitTask(ODataPaging::getAllPages(connector, url(QStringLiteral("/data/A")))), ConnectorError);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_THROW((void)awaitTask(ODataPaging::getAllPages(connector, url(QStringLiteral("/data/B")))), ConnectorError);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(ODataPagingTest, AFailedLaterPageFailsTheReadAndAFailedFirstOneIsAnswered)
{
    server.route("GET", "/data/C", FakeResponse::json(R"({"value":[{"ID":1}],"@odata.nextLink":"C?$skiptoken=1"})"));
    server.route("GET", "/data/C?$skiptoken=1", FakeResponse::json(R"({"error":{"message":"busy"}})", 503));
    server.route("GET", "/data/D", FakeResponse::json(R"({"error":{"message":"denied"}})", 403));
    server.route("GET", "/data/E", FakeResponse::json(R"({"ID":7,"@odata.etag":"W/\"1\""})"));
    const auto connector = dynamics();

    EXPECT_THROW((void)awaitTask(ODataPaging::getAllPages(connector, url(QStringLiteral("/data/C")))), HttpError);
    const auto denied = awaitTask(ODataPaging::getAllPages(connector, url(QStringLiteral("/data/D"))));
    ASSERT_TRUE(denied.has_value());
    EXPECT_EQ(denied->statusCode, 403);
    const auto single = awaitTask(ODataPaging::getAllPages(connector, url(QStringLiteral("/data/E"))));
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->body, QStringLiteral(R"({"ID":7,"@odata.etag":"W/\"1\""})"));
}
