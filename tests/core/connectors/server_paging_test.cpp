#include "connector_fakes.h"

#include "core/connectors/http_error.h"
#include "core/connectors/server_paging.h"
#include "core/net/odata_reply.h"

#include "support/await_task.h"
#include "support/printers.h"
#include "support/sent_to.h"

#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ServerPagingTest : public ConnectorTest {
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

TEST_F(ServerPagingTest, FollowsRelativeV4LinksUntilTheLastPage)
{
    server.route("GET", "/data/Orders(2)/Lines",
                 FakeResponse::json(R"({"@odata.context":"../$metadata#Lines","value":[{"ID":1},{"ID":2}],)"
                                    R"("@odata.nextLink":"Orders(2)/Lines?$skiptoken=2"})"));
    server.route("GET", "/data/Orders(2)/Lines?$skiptoken=2",
                 FakeResponse::json(R"({"value":[{"ID":3},{"ID":4}],"@odata.nextLink":"Orders(2)/Lines?$skiptoken=4"})"));
    server.route("GET", "/data/Orders(2)/Lines?$skiptoken=4", FakeResponse::json(R"({"value":[{"ID":5}]})"));

    const auto reply = awaitTask(ServerPaging::getAllPages(dynamics(), sentTo(url(QStringLiteral("/data/Orders(2)/Lines")))));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ids(*reply), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(reply->body.contains(QStringLiteral("nextLink")));
    ASSERT_EQ(server.requests().size(), 3u);
    for (const RecordedRequest &seen : server.requests())
        EXPECT_EQ(seen.header("authorization"), "Bearer INSTANCE-AUTH");
}

TEST_F(ServerPagingTest, V2LinkNamingTheGatewaysOwnHostNameIsReadFromTheInstanceHost)
{
    server.route("GET", "/sap/API_SO/A_Order('1')/to_Item",
                 FakeResponse::json(R"({"d":{"results":[{"ID":1}],)"
                                    R"("__next":"https://gateway.internal:44300/sap/API_SO/A_Order('1')/to_Item?$skiptoken=1"}})"));
    server.route("GET", "/sap/API_SO/A_Order('1')/to_Item?$skiptoken=1", FakeResponse::json(R"({"d":{"results":[{"ID":2}]}})"));

    const auto reply = awaitTask(ServerPaging::getAllPages(sap(), sentTo(url(QStringLiteral("/sap/API_SO/A_Order('1')/to_Item")))));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ids(*reply), (QList<int>{1, 2}));
    EXPECT_EQ(server.requests().back().header("authorization"), "Basic SAP-LOGIN");
}

TEST_F(ServerPagingTest, ALinkOutOfTheServiceOrInACircleEndsTheReadInsteadOfFollowing)
{
    server.route("GET", "/data/A", FakeResponse::json(R"({"value":[{"ID":1}],"@odata.nextLink":"https://elsewhere.example/collect"})"));
    server.route("GET", "/data/B", FakeResponse::json(R"({"value":[{"ID":1}],"@odata.nextLink":"B?$skiptoken=1"})"));
    server.route("GET", "/data/B?$skiptoken=1", FakeResponse::json(R"({"value":[{"ID":2}],"@odata.nextLink":"B?$skiptoken=1"})"));
    const auto connector = dynamics();

    try {
        (void)awaitTask(ServerPaging::getAllPages(connector, sentTo(url(QStringLiteral("/data/A")))));
        ADD_FAILURE() << "a link to another host was followed";
    } catch (const ConnectorError &e) {
        EXPECT_NE(std::string(e.what()).find("to another host: elsewhere.example"), std::string::npos) << e.what();
    }
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_THROW((void)awaitTask(ServerPaging::getAllPages(connector, sentTo(url(QStringLiteral("/data/B"))))), ConnectorError);
    EXPECT_EQ(server.requests().size(), 3u);
}

// A next link is followed only inside the service that was read: one climbing out of it ("..",
// "%2E%2E") or into another service on the same host ends the read before anything is asked there.
TEST_F(ServerPagingTest, ANextLinkOutOfTheServiceIsNotFollowed)
{
    for (const char *link : {"/sap/API_SO/../OTHER_SRV/A_Order?$skiptoken=1", "/sap/API_SO/%2E%2E/OTHER_SRV/A_Order?$skiptoken=1",
                             "/sap/API_SO/..;/OTHER_SRV/A_Order?$skiptoken=1",
                             "/sap/API_SO/..%2F..%2Fsap/OTHER_SRV/A_Order?$skiptoken=1",
                             "/sap/API_SO/%252E%252E/OTHER_SRV/A_Order?$skiptoken=1", "/sap/OTHER_SRV/A_Order?$skiptoken=1",
                             "../OTHER_SRV/A_Order?$skiptoken=1"}) {
        SCOPED_TRACE(link);
        server.clearRequests();
        server.route("GET", "/sap/API_SO/A_Order",
                     FakeResponse::json(QStringLiteral(R"({"value":[{"ID":1}],"@odata.nextLink":"%1"})").arg(QString::fromLatin1(link)).toUtf8()));
        server.route("GET", "/sap/OTHER_SRV/A_Order", FakeResponse::json(R"({"value":[{"ID":99}]})"));
        try {
            (void)awaitTask(ServerPaging::getAllPages(sap(), sentTo(url(QStringLiteral("/sap/API_SO/A_Order")))));
            ADD_FAILURE() << "a link into another service was followed";
        } catch (const ConnectorError &e) {
            // The refusal names its cause: the host is the instance's own, the service is not.
            EXPECT_NE(std::string(e.what()).find("to another service"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("another host"), std::string::npos) << e.what();
        }
        EXPECT_EQ(server.requests().size(), 1u) << "nothing is asked of the other service";
    }
}

// The first page counts against the budget as every later one does: a single page over it is
// refused whole, whatever its paging style, and no part of it is answered.
TEST_F(ServerPagingTest, AFirstPageOverTheBudgetIsRefused)
{
    server.route("GET", "/data/Three", FakeResponse::json(R"({"value":[{"ID":1},{"ID":2},{"ID":3}]})"));
    server.route("GET", "/sf/three", FakeResponse::json(R"({"done":true,"records":[{"ID":1},{"ID":2},{"ID":3}]})"));
    server.route("GET", "/now/three", FakeResponse::json(R"({"result":[{"ID":1},{"ID":2},{"ID":3}]})"));
    server.route("GET", "/ords/three", FakeResponse::json(R"({"items":[{"ID":1},{"ID":2},{"ID":3}],"hasMore":false})"));
    server.route("GET", "/sap/API_SO/Three", FakeResponse::json(R"({"d":{"results":[{"ID":1},{"ID":2},{"ID":3}]}})"));
    struct Case {
        const char *name;
        EntityType kind;
        const char *address;
    };
    const Case cases[] = {
        {"OData", EntityType::msDynamics, "/data/Three"},
        {"Salesforce", EntityType::salesForce, "/sf/three"},
        {"ServiceNow", EntityType::serviceNow, "/now/three"},
        {"offset paging", EntityType::oracleEBS, "/ords/three"},
        {"OData V2", EntityType::sapHanaCloud, "/sap/API_SO/Three"},
    };
    for (const Case &c : cases) {
        for (const auto &[over, budget, told] :
             {std::tuple{"records", ServerPaging::Budget{.maxRecords = 2, .maxBytes = 1 << 20}, "more than the 2 records"},
              std::tuple{"bytes", ServerPaging::Budget{.maxRecords = 1000, .maxBytes = 20}, "its first page alone"}}) {
            SCOPED_TRACE(std::string(c.name) + " over its " + over);
            try {
                (void)awaitTask(ServerPaging::getAllPages(RestService::init(instance(c.kind, 30)), sentTo(url(QString::fromLatin1(c.address))),
                                                          std::nullopt, budget));
                ADD_FAILURE() << "a first page past the budget answered";
            } catch (const ServerPaging::BudgetReached &e) {
                EXPECT_NE(std::string(e.what()).find(told), std::string::npos) << e.what();
            }
        }
        // Within the budget the same page is the answer.
        EXPECT_TRUE(awaitTask(ServerPaging::getAllPages(RestService::init(instance(c.kind, 30)), sentTo(url(QString::fromLatin1(c.address))),
                                                        std::nullopt, ServerPaging::Budget{.maxRecords = 3, .maxBytes = 1 << 20}))
                        .has_value());
    }
}

// The budget is held while a reply arrives: a first page far past it (70 MiB for 4) is refused
// whether or not the server says its length beforehand, and nothing of it is answered; one whose
// length is not said is cut off after little more than the budget came in (bytes the server got
// out, not time).
TEST_F(ServerPagingTest, AFirstPagePastTheByteBudgetIsCutOffAsItArrives)
{
    constexpr qint64 budget = 4LL * 1024 * 1024;
    QByteArray huge = R"({"value":[)";
    const QByteArray row = R"({"ID":1,"Name":"a row of the catalogue padded out to a hundred bytes or so......."},)";
    while (huge.size() < 70LL * 1024 * 1024)
        huge += row;
    huge += R"({"ID":2}]})";
    for (const bool untilClose : {true, false}) {
        SCOPED_TRACE(untilClose ? "length unknown" : "length said");
        FakeResponse reply = FakeResponse::json(huge);
        reply.untilClose = untilClose;
        server.route("GET", "/data/Huge", reply);
        const qint64 sentBefore = server.bytesSent();
        try {
            (void)awaitTask(ServerPaging::getAllPages(dynamics(), sentTo(url(QStringLiteral("/data/Huge"))), std::nullopt,
                                                      ServerPaging::Budget{.maxRecords = 10'000'000, .maxBytes = budget}));
            ADD_FAILURE() << "a first page past the budget answered";
        } catch (const ServerPaging::BudgetReached &e) {
            EXPECT_NE(std::string(e.what()).find("its first page alone is larger"), std::string::npos) << e.what();
        }
        // What the server got out while the client read (a streamed answer goes out only as fast
        // as it is taken in; the system's socket buffers hold a little more).
        QTest::qWait(100);
        const qint64 sent = server.bytesSent() - sentBefore;
        if (untilClose)
            EXPECT_LT(sent, budget + 16LL * 1024 * 1024) << "bytes sent of " << huge.size();
    }
}

// A later page that takes the read past its byte budget is cut off as it arrives; the refusal says
// how many pages were read whole before it.
TEST_F(ServerPagingTest, ALaterPagePastTheByteBudgetIsCutOffAndThePagesReadAreCounted)
{
    server.route("GET", "/data/F", FakeResponse::json(R"({"value":[{"ID":1}],"@odata.nextLink":"F?$skiptoken=1"})"));
    server.route("GET", "/data/F?$skiptoken=1", FakeResponse::json(R"({"value":[{"ID":2}],"@odata.nextLink":"F?$skiptoken=2"})"));
    FakeResponse big = FakeResponse::json(R"({"value":[{"ID":3,"Name":")" + QByteArray(4096, 'x') + R"("}]})");
    big.untilClose = true;
    server.route("GET", "/data/F?$skiptoken=2", big);
    try {
        (void)awaitTask(ServerPaging::getAllPages(dynamics(), sentTo(url(QStringLiteral("/data/F"))), std::nullopt,
                                                  ServerPaging::Budget{.maxRecords = 1000, .maxBytes = 1024}));
        ADD_FAILURE() << "a read past the budget answered";
    } catch (const ServerPaging::BudgetReached &e) {
        EXPECT_NE(std::string(e.what()).find("stopped after 2 pages, the next one cut off"), std::string::npos) << e.what();
    }
    // The network stack may send a read again on a connection the server closed; no page past
    // the third is asked for.
    QSet<QByteArray> asked;
    for (const RecordedRequest &request : server.requests())
        asked.insert(request.target);
    EXPECT_EQ(asked, (QSet<QByteArray>{"/data/F", "/data/F?$skiptoken=1", "/data/F?$skiptoken=2"}));
}

TEST_F(ServerPagingTest, AFailedLaterPageFailsTheReadAndAFailedFirstOneIsAnswered)
{
    server.route("GET", "/data/C", FakeResponse::json(R"({"value":[{"ID":1}],"@odata.nextLink":"C?$skiptoken=1"})"));
    server.route("GET", "/data/C?$skiptoken=1", FakeResponse::json(R"({"error":{"message":"busy"}})", 503));
    server.route("GET", "/data/D", FakeResponse::json(R"({"error":{"message":"denied"}})", 403));
    server.route("GET", "/data/E", FakeResponse::json(R"({"ID":7,"@odata.etag":"W/\"1\""})"));
    const auto connector = dynamics();

    EXPECT_THROW((void)awaitTask(ServerPaging::getAllPages(connector, sentTo(url(QStringLiteral("/data/C"))))), HttpError);
    const auto denied = awaitTask(ServerPaging::getAllPages(connector, sentTo(url(QStringLiteral("/data/D")))));
    ASSERT_TRUE(denied.has_value());
    EXPECT_EQ(denied->statusCode, 403);
    const auto single = awaitTask(ServerPaging::getAllPages(connector, sentTo(url(QStringLiteral("/data/E")))));
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->body, QStringLiteral(R"({"ID":7,"@odata.etag":"W/\"1\""})"));
}

namespace {

// The item numbers of a whole-set answer, whichever key holds its rows.
QStringList itemsOf(const RestResponse &reply, const char *rowsKey)
{
    QStringList out;
    const Value decoded = Value::parse(reply.body.toStdString());
    for (const Value &row : decoded[rowsKey])
        out << QString::fromStdString(row["item"].get<std::string>());
    return out;
}

} // namespace

// Each paging style a server may use is followed to its end, and the answer no longer says that
// more follows: a reader of the answer takes it for the whole set, which it now is.
TEST_F(ServerPagingTest, EveryPagingStyleIsFollowedToTheLastPage)
{
    const QByteArray nextOfLink = "<" + url(QStringLiteral("/now/table/item?sysparm_offset=2")).toUtf8() + ">;rel=\"next\"";
    server.route("GET", "/sf/query", FakeResponse::json(R"({"totalSize":3,"done":false,"nextRecordsUrl":"/sf/query/01g-2",)"
                                                        R"("records":[{"item":"S-1"},{"item":"S-2"}]})"));
    server.route("GET", "/sf/query/01g-2", FakeResponse::json(R"({"totalSize":3,"done":true,"records":[{"item":"S-3"}]})"));
    server.route("GET", "/now/table/item",
                 FakeResponse::json(R"({"result":[{"item":"N-1"},{"item":"N-2"}]})")
                     .withHeader("Link", nextOfLink + ",<" + url(QStringLiteral("/now/table/item?sysparm_offset=0")).toUtf8()
                                             + ">;rel=\"first\""));
    server.route("GET", "/now/table/item?sysparm_offset=2", FakeResponse::json(R"({"result":[{"item":"N-3"}]})"));
    server.route("GET", "/ords/items?q=name%3D'a%20b'&limit=2",
                 FakeResponse::json(R"({"items":[{"item":"O-1"},{"item":"O-2"}],"hasMore":true,"limit":2,"offset":0,"count":2})"));
    server.route("GET", "/ords/items?q=name%3D'a%20b'&limit=2&offset=2",
                 FakeResponse::json(R"({"items":[{"item":"O-3"}],"hasMore":false,"limit":2,"offset":2,"count":1})"));

    struct Case {
        const char *name;
        EntityType kind;
        const char *address;
        const char *rowsKey;
        QStringList items;
        const char *leftOver; // what must no longer be in the answer
    };
    const Case cases[] = {
        {"Salesforce", EntityType::salesForce, "/sf/query", "records", {"S-1", "S-2", "S-3"}, "nextRecordsUrl"},
        {"ServiceNow", EntityType::serviceNow, "/now/table/item", "result", {"N-1", "N-2", "N-3"}, nullptr},
        {"offset paging", EntityType::oracleEBS, "/ords/items?q=name%3D'a%20b'&limit=2", "items", {"O-1", "O-2", "O-3"},
         "\"hasMore\":true"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = server.requests().size();
        const auto reply = awaitTask(ServerPaging::getAllPages(RestService::init(instance(c.kind, 30)),
                                                               sentTo(url(QString::fromLatin1(c.address)))));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(itemsOf(*reply, c.rowsKey), c.items);
        if (c.leftOver)
            EXPECT_FALSE(reply->body.contains(QString::fromLatin1(c.leftOver))) << reply->body.toStdString();
        EXPECT_FALSE(reply->headers.contains(QStringLiteral("link")));
        EXPECT_EQ(server.requests().size() - before, 2u);
    }
    EXPECT_TRUE(awaitTask(ServerPaging::getAllPages(RestService::init(instance(EntityType::salesForce, 30)),
                                                    sentTo(url(QStringLiteral("/sf/query")))))
                    ->body.contains(QStringLiteral("\"done\":true")));
}

// One read takes at most its budget of records and bytes, whatever the server keeps linking; past
// it the read fails and says so instead of answering part of the set as all of it.
TEST_F(ServerPagingTest, AReadStopsAtItsBudgetAndSaysSo)
{
    server.route("GET", "/data/Big", [](const RecordedRequest &request) {
        const QString target = QString::fromUtf8(request.target);
        const int page = target.contains(QStringLiteral("skiptoken=")) ? target.section(QLatin1Char('='), -1).toInt() : 0;
        return FakeResponse::json(QStringLiteral(R"({"value":[{"ID":%1},{"ID":%2}],"@odata.nextLink":"Big?$skiptoken=%3"})")
                                      .arg(page * 2)
                                      .arg(page * 2 + 1)
                                      .arg(page + 1)
                                      .toUtf8());
    });
    const auto connector = dynamics();
    struct Case {
        const char *name;
        ServerPaging::Budget budget;
        const char *told;
    };
    const Case cases[] = {
        {"records", {.maxRecords = 7, .maxBytes = 1 << 20}, "more than the 7 records"},
        {"bytes", {.maxRecords = 1000, .maxBytes = 300}, "more than one read takes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)awaitTask(ServerPaging::getAllPages(connector, sentTo(url(QStringLiteral("/data/Big"))), std::nullopt, c.budget));
            ADD_FAILURE() << "a read past its budget answered";
        } catch (const ServerPaging::BudgetReached &e) {
            EXPECT_NE(std::string(e.what()).find(c.told), std::string::npos) << e.what();
        }
    }
    // A row limit within the budget ends the read quietly.
    const auto limited = awaitTask(ServerPaging::getAllPages(connector, sentTo(url(QStringLiteral("/data/Big"))), 6,
                                                             ServerPaging::Budget{.maxRecords = 7, .maxBytes = 1 << 20}));
    ASSERT_TRUE(limited.has_value());
    EXPECT_EQ(ids(*limited), (QList<int>{0, 1, 2, 3, 4, 5}));
}
