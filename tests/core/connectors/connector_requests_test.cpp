/*
 * Checks what the connectors made by RestService::init put on the wire and what they hand back,
 * with real HTTP to fake servers. A table of RequestCase rows feeds one parameterised test: run()
 * turns the row's operation into a connector call, and the recorded request is compared with the
 * row. The remaining tests build their own instances for the choice and caching of connectors, the
 * hosts that credentials may reach, OAuth clients, read budgets and failures. State lives in the
 * ConnectorTest fixture, and awaitTask ends a call before its requests are inspected.
 */
#include "connector_fakes.h"

#include "core/connectors/basic_auth_rest.h"
#include "core/metadata/app_instance.h"
#include "core/connectors/external_rest.h"
#include "core/connectors/http_error.h"
#include "core/connectors/ms_dynamics_rest.h"
#include "core/connectors/oracle_cloud_rest.h"
#include "core/connectors/oracle_cloud_similar_rest.h"
#include "core/connectors/sap_cloud_rest.h"

#include "support/await_task.h"
#include "support/sent_to.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace {

// PostAction and PostEmpty are POSTs as well; they differ from Post in the link type and in the
// payload.
enum class Op { Get, Post, PostAction, PostEmpty, Put, Patch, Delete };

const char *opName(Op op)
{
    switch (op) {
    case Op::Get: return "get";
    case Op::Post: return "post";
    case Op::PostAction: return "postAction";
    case Op::PostEmpty: return "postEmpty";
    case Op::Put: return "put";
    case Op::Patch: return "patch";
    case Op::Delete: return "delete";
    }
    return "";
}

// A payload with entries that cleaning drops and ones it keeps.
const Value kPayload = Value::parse(R"({"name":"A","gone":null,"blank":"","@odata.context":"x","qty":0})");
// Cleaning drops null, empty texts, the text "NULL" and the @odata.context entry but keeps the
// number 0, so kPayload shrinks to name and qty, and nothing remains of this one.
const Value kEmptyAfterCleaning = Value::parse(R"({"gone":null,"blank":"NULL"})");

// The url is taken by value, so the coroutine owns its text however long it is suspended. The
// connector is taken by reference and has to be kept alive by the caller until the task ends.
QCoro::Task<std::optional<RestResponse>> run(RestService &connector, Op op, QString url)
{
    switch (op) {
    case Op::Get: co_return co_await connector.get(sentTo(url), ReadBudget::page());
    case Op::Post: co_return co_await connector.post(sentTo(url), kPayload);
    case Op::PostAction: co_return co_await connector.post(sentTo(url), kPayload, HrefLinkType::action);
    case Op::PostEmpty: co_return co_await connector.post(sentTo(url), kEmptyAfterCleaning);
    case Op::Put: co_return co_await connector.put(sentTo(url), kPayload);
    case Op::Patch: co_return co_await connector.patch(sentTo(url), kPayload);
    case Op::Delete: co_return co_await connector.delete_(sentTo(url));
    }
    co_return std::nullopt;
}

constexpr const char *kAbsent = "<absent>";
// Bodies are compared byte for byte, so these texts fix the order of the keys and the compact
// spacing too. kUncleaned is kPayload written out again unchanged.
constexpr const char *kCleaned = R"({"name":"A","qty":0})";
constexpr const char *kUncleaned = R"({"name":"A","gone":null,"blank":"","@odata.context":"x","qty":0})";
constexpr const char *kBasic = "Basic YW5uOnB3";  // ann:pw

struct RequestCase {
    EntityType kind;
    Op op;
    const char *method;
    const char *body;           // "" for no body
    const char *authorization;  // kAbsent when the request must not carry one
    const char *contentType;    // kAbsent likewise
};

// gtest prints the parameter of a failing row through this operator, so the message names the kind
// and the operation.
std::ostream &operator<<(std::ostream &os, const RequestCase &c)
{
    return os << toValue(c.kind).toStdString() << "." << opName(c.op);
}

class ConnectorRequests : public ConnectorTest, public testing::WithParamInterface<RequestCase> {};

} // namespace

TEST_P(ConnectorRequests, SendExactMethodHeadersAndBody)
{
    const RequestCase &c = GetParam();
    // Only the expected method has a route, and the status 200 checked below shows that the
    // request met it.
    server.route(c.method, "/api/items", FakeResponse::json(R"({"ok":1})"));
    const auto connector = RestService::init(instance(c.kind));

    const std::optional<RestResponse> reply = awaitTask(run(*connector, c.op, url(QStringLiteral("/api/items"))));

    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->statusCode, 200);
    // Exactly one request: a connector that read something first or sent again would fail here.
    // The check is fatal because the next line takes the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest &seen = server.requests().front();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.target, "/api/items");
    EXPECT_EQ(seen.body, QByteArray(c.body));
    const auto expectHeader = [&](const char *name, const char *expected) {
        // Converted to QByteArray to compare the texts; two const char pointers would be compared
        // by address. The marker demands that the header is missing, which is not the same as an
        // empty value.
        if (QByteArray(expected) == kAbsent)
            EXPECT_FALSE(seen.hasHeader(name)) << name << ": " << seen.header(name).toStdString();
        else
            EXPECT_EQ(seen.header(name), QByteArray(expected)) << name;
    };
    expectHeader("authorization", c.authorization);
    expectHeader("content-type", c.contentType);
}

constexpr const char *kJson = "application/json";
// gtest builds a new fixture for each row, so the count of one request starts from an empty
// server. The body column shows which operations clean the payload: for Oracle Cloud PUT sends
// kCleaned while PATCH sends kUncleaned, nulls included; for external REST just the creations are
// cleaned. When cleaning leaves nothing, a connector sends either no body or "{}", depending on
// the kind.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectorRequests,
    testing::Values(
        // Oracle Cloud: the Oracle login map for reads and writes, the instance map for delete.
        RequestCase{EntityType::oracleCloud, Op::Get, "GET", "", "Basic ORACLE-LOGIN", kJson},
        RequestCase{EntityType::oracleCloud, Op::Post, "POST", kCleaned, "Basic ORACLE-LOGIN", kJson},
        RequestCase{EntityType::oracleCloud, Op::PostAction, "POST", kCleaned, "Basic ORACLE-LOGIN",
                    "application/vnd.oracle.adf.action+json"},
        RequestCase{EntityType::oracleCloud, Op::PostEmpty, "POST", "", "Basic ORACLE-LOGIN", kJson},
        RequestCase{EntityType::oracleCloud, Op::Put, "PUT", kCleaned, "Basic ORACLE-LOGIN", kJson},
        RequestCase{EntityType::oracleCloud, Op::Patch, "PATCH", kUncleaned, "Basic ORACLE-LOGIN", kJson},
        RequestCase{EntityType::oracleCloud, Op::Delete, "DELETE", "", "Bearer INSTANCE-JWT", kJson},
        RequestCase{EntityType::oracleEBS, Op::Get, "GET", "", "Basic ORACLE-LOGIN", kJson},
        // External REST: no headers of its own for reads and changes; the instance JWT for the rest.
        RequestCase{EntityType::externalREST, Op::Get, "GET", "", kAbsent, kAbsent},
        RequestCase{EntityType::externalREST, Op::Post, "POST", kCleaned, "Bearer INSTANCE-JWT", kJson},
        RequestCase{EntityType::externalREST, Op::PostEmpty, "POST", "{}", "Bearer INSTANCE-JWT", kJson},
        RequestCase{EntityType::externalREST, Op::Put, "PUT", kUncleaned, kAbsent, kAbsent},
        RequestCase{EntityType::externalREST, Op::Patch, "PATCH", kUncleaned, kAbsent, kAbsent},
        RequestCase{EntityType::externalREST, Op::Delete, "DELETE", "", "Bearer INSTANCE-JWT", kJson},
        // Oracle-similar: the instance JWT everywhere; an empty creation still sends "{}".
        RequestCase{EntityType::oracleCloudSimilar, Op::Get, "GET", "", "Bearer INSTANCE-JWT", kJson},
        RequestCase{EntityType::oracleCloudSimilar, Op::PostEmpty, "POST", "{}", "Bearer INSTANCE-JWT", kJson},
        RequestCase{EntityType::oracleCloudSimilar, Op::Put, "PUT", kUncleaned, "Bearer INSTANCE-JWT", kJson},
        RequestCase{EntityType::oracleCloudSimilar, Op::Patch, "PATCH", kUncleaned, "Bearer INSTANCE-JWT", kJson},
        RequestCase{EntityType::oracleCloudSimilar, Op::Delete, "DELETE", "", "Bearer INSTANCE-JWT", kJson},
        // Dynamics: the instance's authorisation header; an empty creation has no body.
        RequestCase{EntityType::msDynamics, Op::Get, "GET", "", "Bearer INSTANCE-AUTH", kJson},
        RequestCase{EntityType::msDynamics, Op::Post, "POST", kCleaned, "Bearer INSTANCE-AUTH", kJson},
        RequestCase{EntityType::msDynamics, Op::PostEmpty, "POST", "", "Bearer INSTANCE-AUTH", kJson},
        // Salesforce, QuickBooks, ServiceNow: Basic credentials, content type only where a body goes.
        RequestCase{EntityType::salesForce, Op::Get, "GET", "", "Bearer INSTANCE-AUTH", kJson},
        RequestCase{EntityType::salesForce, Op::Post, "POST", kCleaned, kBasic, kJson},
        RequestCase{EntityType::salesForce, Op::PostEmpty, "POST", "", kBasic, kJson},
        RequestCase{EntityType::salesForce, Op::Put, "PUT", kUncleaned, kBasic, kJson},
        RequestCase{EntityType::salesForce, Op::Patch, "PATCH", kUncleaned, kBasic, kJson},
        RequestCase{EntityType::salesForce, Op::Delete, "DELETE", "", kBasic, kAbsent},
        RequestCase{EntityType::quickBooks, Op::Get, "GET", "", "Bearer INSTANCE-AUTH", kJson},
        RequestCase{EntityType::quickBooks, Op::Put, "PUT", kUncleaned, kBasic, kJson},
        RequestCase{EntityType::quickBooks, Op::Delete, "DELETE", "", kBasic, kAbsent},
        RequestCase{EntityType::serviceNow, Op::Get, "GET", "", kBasic, kAbsent},
        RequestCase{EntityType::serviceNow, Op::Put, "PUT", kUncleaned, kBasic, kJson},
        RequestCase{EntityType::serviceNow, Op::Post, "POST", kCleaned, kBasic, kJson},
        RequestCase{EntityType::serviceNow, Op::Delete, "DELETE", "", kBasic, kAbsent}));

TEST_F(ConnectorTest, FactoryChoosesConnectorByKind)
{
    // The answer is the first class in the chain that the object can be cast to. dynamic_cast also
    // succeeds for classes derived from the target, so a class derived from another one here has
    // to be asked before it.
    const auto kindOf = [&](std::optional<EntityType> kind, qint64 id) {
        const auto connector = RestService::init(instance(kind, id));
        const RestService *c = connector.get();
        if (dynamic_cast<const OracleCloudSimilarRest *>(c)) return "OracleCloudSimilarRest";
        if (dynamic_cast<const OracleCloudRest *>(c)) return "OracleCloudRest";
        if (dynamic_cast<const SapCloudRest *>(c)) return "SapCloudRest";
        if (dynamic_cast<const MsDynamicsRest *>(c)) return "MsDynamicsRest";
        if (dynamic_cast<const ExternalRest *>(c)) return "ExternalRest";
        if (dynamic_cast<const SalesForceRest *>(c)) return "SalesForceRest";
        if (dynamic_cast<const QuickBooksRest *>(c)) return "QuickBooksRest";
        if (dynamic_cast<const ServiceNowRest *>(c)) return "ServiceNowRest";
        return "?";
    };
    // Kinds without a connector class of their own, and an instance without a kind, get
    // OracleCloudRest; the two Dynamics kinds share MsDynamicsRest. The expected names are
    // std::string, so that the comparison is by text.
    const std::vector<std::pair<std::optional<EntityType>, std::string>> table{
        {EntityType::oracleCloud, "OracleCloudRest"},       {EntityType::sapHanaCloud, "SapCloudRest"},
        {EntityType::oracleCloudSimilar, "OracleCloudSimilarRest"}, {EntityType::serviceNow, "ServiceNowRest"},
        {EntityType::salesForce, "SalesForceRest"},         {EntityType::quickBooks, "QuickBooksRest"},
        {EntityType::msDynamics, "MsDynamicsRest"},         {EntityType::msDynamicsBusiness, "MsDynamicsRest"},
        {EntityType::externalREST, "ExternalRest"},         {EntityType::oracleEBS, "OracleCloudRest"},
        {EntityType::sapHana, "OracleCloudRest"},           {EntityType::sapHanaCloudSimilar, "OracleCloudRest"},
        {EntityType::zanREST, "OracleCloudRest"},           {EntityType::local, "OracleCloudRest"},
        {std::nullopt, "OracleCloudRest"}};
    // Counted up from 101 so that no row can be served by a connector cached for the row before
    // it.
    qint64 id = 100;
    for (const auto &[kind, expected] : table)
        EXPECT_EQ(kindOf(kind, ++id), expected) << (kind ? toValue(*kind).toStdString() : "none");
}

TEST_F(ConnectorTest, CacheKeepsOneConnectorPerInstanceAndRebuildsForAnotherBackEnd)
{
    // first and connector stay in scope to the end, so the later objects cannot get their
    // addresses and the pointer comparisons mean what they say.
    const auto first = instance(EntityType::oracleCloud, 7);
    const auto connector = RestService::init(first);
    EXPECT_EQ(RestService::init(first), connector);

    // The same row read again is a new record, which may carry a newer login: it gets a connector
    // that reads that record, never the stale copy.
    const auto reread = instance(EntityType::oracleCloud, 7);
    const auto fresh = RestService::init(reread);
    EXPECT_NE(fresh, connector);
    // Compares addresses: the connector must refer to this very record, not to a copy or to an
    // equal one.
    EXPECT_EQ(&fresh->appInstance(), reread.get());
    EXPECT_EQ(RestService::init(reread), fresh);

    // The record moved to another host in place: a connector of its own, never the old one.
    reread->m_hostAddress = QStringLiteral("https://other.example");
    // The record is the same object as before, so its identity alone would not show the change;
    // the host has to be part of what the cache checks.
    const auto rebuilt = RestService::init(reread);
    EXPECT_NE(rebuilt, fresh);
    EXPECT_EQ(&rebuilt->appInstance(), reread.get());
    // Id 7 again, now with another kind: the cast shows that the entry made for Oracle Cloud is
    // not reused.
    const auto otherKind = instance(EntityType::externalREST, 7);
    EXPECT_NE(dynamic_cast<ExternalRest *>(RestService::init(otherKind).get()), nullptr);

    // Different ids with the same name are different instances.
    const auto a = instance(EntityType::oracleCloud, 8);
    const auto b = instance(EntityType::oracleCloud, 9);
    b->m_instanceName = a->m_instanceName;
    EXPECT_NE(RestService::init(a), RestService::init(b));

    // Without an id the name is the key; another record under that name replaces the entry.
    const auto unsaved = instance(EntityType::oracleCloud, 0);
    unsaved->m_id.reset();
    const auto unsavedConnector = RestService::init(unsaved);
    EXPECT_EQ(RestService::init(unsaved), unsavedConnector);
    // Same generated name, "Instance 0", and no id, so it meets the entry of unsaved; a different
    // kind must still get its own connector.
    const auto sameName = instance(EntityType::sapHanaCloud, 0);
    sameName->m_id.reset();
    EXPECT_NE(dynamic_cast<SapCloudRest *>(RestService::init(sameName).get()), nullptr);

    // A null record is refused with ConnectorError for either pointer type, before a connector is
    // made.
    EXPECT_THROW(RestService::init(std::shared_ptr<ConnectorInstance>()), ConnectorError);
    EXPECT_THROW(RestService::init(std::shared_ptr<AppInstance>()), ConnectorError);
}

TEST_F(ConnectorTest, OracleLoginCredentialsGoOnlyToTheOracleHost)
{
    // A second server has another port and so another address than the oracleHost in the session,
    // although the instance itself is of an Oracle kind.
    FakeHttpServer foreign;
    foreign.route("GET", "/x", FakeResponse::json("{}"));
    foreign.route("POST", "/x", FakeResponse::json("{}"));
    const auto ebs = RestService::init(instance(EntityType::oracleEBS, 3));

    awaitTask(ebs->get(sentTo(foreign.url(QStringLiteral("/x"))), ReadBudget::page()));
    awaitTask(ebs->post(sentTo(foreign.url(QStringLiteral("/x")).toString()), kPayload, HrefLinkType::action));

    ASSERT_EQ(foreign.requests().size(), 2u);
    for (const RecordedRequest &seen : foreign.requests())
        EXPECT_FALSE(seen.hasHeader("authorization")) << seen.method.toStdString();
    // The content type of an action call is kept; just the credentials are held back.
    EXPECT_EQ(foreign.requests()[1].header("content-type"), "application/vnd.oracle.adf.action+json");

    // Without any Oracle Cloud login nothing but the content type goes out either.
    fake->oracleHost.reset();
    server.route("GET", "/y", FakeResponse::json("{}"));
    // ebs was built while the host was still set. That the login is missing now shows that the
    // host is looked up anew and not kept from construction.
    awaitTask(ebs->get(sentTo(url(QStringLiteral("/y"))), ReadBudget::page()));
    EXPECT_FALSE(server.requests().back().hasHeader("authorization"));
}

TEST_F(ConnectorTest, SapLoginCredentialsGoOnlyToTheSapHost)
{
    FakeHttpServer foreign;
    foreign.route("GET", "/x", FakeResponse::json("{}"));
    const auto sap = RestService::init(instance(EntityType::sapHanaCloud, 4));
    // The login map for a read holds both Authorization and an x-csrf-token of "fetch"; neither
    // may reach a foreign host.
    awaitTask(sap->get(sentTo(foreign.url(QStringLiteral("/x"))), ReadBudget::page()));
    ASSERT_EQ(foreign.requests().size(), 1u);
    EXPECT_FALSE(foreign.requests()[0].hasHeader("authorization"));
    EXPECT_FALSE(foreign.requests()[0].hasHeader("x-csrf-token"));
}

TEST_F(ConnectorTest, OAuthClientCarriesEveryRequestWithItsBearerToken)
{
    for (EntityType kind : {EntityType::oracleCloud, EntityType::oracleCloudSimilar, EntityType::externalREST,
                            EntityType::msDynamics, EntityType::salesForce, EntityType::quickBooks,
                            EntityType::serviceNow, EntityType::sapHanaCloud}) {
        SCOPED_TRACE(toValue(kind).toStdString());
        server.clearRequests();
        server.route("GET", "/o", FakeResponse::json(R"({"@odata.etag":"W/\"1\""})"));
        server.route("DELETE", "/o", FakeResponse::json("{}"));
        server.route("PATCH", "/o", FakeResponse::json("{}"));
        // The kind is added to 50, so each round has an id of its own and no cached connector of
        // another kind is met.
        auto data = instance(kind, 50 + static_cast<int>(kind), AuthorizationType::OAuth2);
        auto client = std::make_shared<RecordingOAuthClient>(QStringLiteral("ACCESS"));
        data->m_oAuthClient = client;
        const auto connector = RestService::init(data);

        const auto read = awaitTask(connector->get(sentTo(url(QStringLiteral("/o"))), ReadBudget::page()));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->statusCode, 200);
        // A change: S/4HANA Cloud deletes nothing, so its change is an update.
        const bool sap = kind == EntityType::sapHanaCloud;
        if (sap)
            awaitTask(connector->patch(sentTo(url(QStringLiteral("/o"))), Value::object()));
        else
            awaitTask(connector->delete_(sentTo(url(QStringLiteral("/o")))));

        ASSERT_FALSE(server.requests().empty());
        // Checked over the whole list, so a read that a connector makes on its own before the
        // change is covered too.
        for (const RecordedRequest &seen : server.requests()) {
            EXPECT_EQ(seen.header("authorization"), "Bearer ACCESS") << seen.method.toStdString();
            EXPECT_FALSE(seen.hasHeader("x-csrf-token"));
        }
        // Equal counts show that no request bypassed the OAuth client; one sent through the
        // session's plain client would reach the server without being counted.
        EXPECT_EQ(client->sent, static_cast<int>(server.requests().size()));
        EXPECT_EQ(server.requests().back().method, sap ? "PATCH" : "DELETE");
        EXPECT_FALSE(connector->serverResponse().has_value());
    }
}

TEST_F(ConnectorTest, RegisteredOAuthClientServesOnlyTheConnectorsThatLookItUp)
{
    server.route("GET", "/o", FakeResponse::json("{}"));
    auto registered = std::make_shared<RecordingOAuthClient>(QStringLiteral("REGISTERED"));
    // The client is registered in the session under three ids, while the instances themselves
    // carry none; whether it is used depends on the connector asking the environment for it.
    fake->registered[21] = registered;
    fake->registered[22] = registered;
    fake->registered[23] = registered;
    awaitTask(RestService::init(instance(EntityType::msDynamicsBusiness, 21))->get(sentTo(url(QStringLiteral("/o"))), ReadBudget::page()));
    awaitTask(RestService::init(instance(EntityType::quickBooks, 22))->get(sentTo(url(QStringLiteral("/o"))), ReadBudget::page()));
    awaitTask(RestService::init(instance(EntityType::serviceNow, 23))->get(sentTo(url(QStringLiteral("/o"))), ReadBudget::page()));
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer REGISTERED");
    EXPECT_EQ(server.requests()[1].header("authorization"), "Bearer REGISTERED");
    EXPECT_EQ(server.requests()[2].header("authorization"), kBasic);  // ServiceNow: own client only
    EXPECT_EQ(registered->sent, 2);

    // A client kept under no id belongs to no instance in particular: an instance that has no id
    // yet must not borrow another unsaved instance's token.
    auto unsaved = std::make_shared<RecordingOAuthClient>(QStringLiteral("UNSAVED"));
    fake->registered[std::nullopt] = unsaved;
    auto withoutId = instance(EntityType::quickBooks, 24);
    withoutId->m_id.reset();
    awaitTask(RestService::init(withoutId)->get(sentTo(url(QStringLiteral("/o"))), ReadBudget::page()));
    ASSERT_EQ(server.requests().size(), 4u);
    EXPECT_NE(server.requests()[3].header("authorization"), "Bearer UNSAVED");
    EXPECT_EQ(unsaved->sent, 0);
}

TEST_F(ConnectorTest, OAuthInstanceWithoutClientTakesPlainRoadExceptSap)
{
    server.route("GET", "/o", FakeResponse::json("{}"));
    // Set to OAuth2, but neither the instance nor the session holds a client for it.
    const auto external = RestService::init(instance(EntityType::externalREST, 31, AuthorizationType::OAuth2));
    EXPECT_EQ(external->getClient(), nullptr);
    EXPECT_TRUE(awaitTask(external->get(sentTo(url(QStringLiteral("/o"))), ReadBudget::page())).has_value());

    const auto sap = RestService::init(instance(EntityType::sapHanaCloud, 32, AuthorizationType::OAuth2Local));
    // SAP refuses instead of falling back to the login header. The count of one below is the
    // external read, so the refusal came before anything was sent.
    EXPECT_THROW(awaitTask(sap->get(sentTo(url(QStringLiteral("/o"))), ReadBudget::page())), ConnectorError);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ConnectorTest, UnsupportedOperationsFailAtTheCall)
{
    const auto external = RestService::init(instance(EntityType::externalREST, 41));
    const auto sap = RestService::init(instance(EntityType::sapHanaCloud, 42));
    const auto oracle = RestService::init(instance(EntityType::oracleCloud, 43));
    const QString address = url(QStringLiteral("/n"));
    // The tasks are not awaited. A coroutine keeps its exception inside the task, so for these
    // checks to hold the exception must leave the call itself, before a task exists.
    EXPECT_THROW((void)external->fetchEntityDetails(sentTo(address), QStringLiteral("q")),
                 NotImplementedError);
    EXPECT_THROW((void)external->fileUpload(sentTo(address), {QStringLiteral("a.pdf"), "x"}), NotImplementedError);
    EXPECT_THROW((void)oracle->fileUpload(sentTo(address), {QStringLiteral("a.pdf"), "x"}), NotImplementedError);
    EXPECT_THROW((void)sap->fetchEntityDetails(sentTo(address), QStringLiteral("q")),
                 NotImplementedError);
    EXPECT_THROW((void)sap->delete_(sentTo(address)), NotImplementedError);
    EXPECT_THROW((void)sap->delete_(sentTo(address), QStringLiteral("W/\"1\"")), NotImplementedError);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ConnectorTest, AbsentAndNonHttpAddressesAnswerNothingWithoutSending)
{
    for (EntityType kind : {EntityType::oracleCloud, EntityType::msDynamics, EntityType::salesForce,
                            EntityType::quickBooks, EntityType::serviceNow, EntityType::externalREST,
                            EntityType::oracleCloudSimilar}) {
        const auto connector = RestService::init(instance(kind, 60 + static_cast<int>(kind)));
        // A default RestAddress stands for no address. The read answers with an empty optional and
        // no exception.
        EXPECT_FALSE(awaitTask(connector->get(RestAddress(), ReadBudget::page())).has_value()) << toValue(kind).toStdString();
    }
    // A typed endpoint that is no http(s) address is no address at all.
    EXPECT_FALSE(net::OpenAddress::typedByUser(QStringLiteral("ftp://127.0.0.1/x")).has_value());
    EXPECT_FALSE(net::OpenAddress::typedByUser(QStringLiteral("/relative/items")).has_value());
    EXPECT_TRUE(server.requests().empty());
}

// Every read carries its budget to the request it sends, through every connector: a reply that
// drips a byte at a time ends at the read's deadline, one past its bytes is cut off as it arrives,
// and so is a page past its rows. None is answered as a reply, nor as "nothing there", and each is
// a cut of the read (ReadCutOffError) to a caller that answers them alike.
TEST_F(ConnectorTest, EveryConnectorsReadKeepsToItsBudget)
{
    // The padding is blanks, which JSON allows before a value, so the reply is well formed and
    // just its slowness can stop the read. The same holds for the blanks in the large reply.
    FakeResponse drip = FakeResponse::json(QByteArray(2000, ' ') + "{}");
    drip.dripMs = 20; // forty seconds in all, a byte well within any transfer timeout
    server.route("GET", "/drip", drip);
    FakeResponse large = FakeResponse::json("[" + QByteArray(256 * 1024, ' ') + "]");
    large.untilClose = true;
    server.route("GET", "/large", large);
    // Fifty rows with ID 1 and a last one with ID 2 make 51, far past the ten that fewRows allows,
    // in well under its byte limit.
    QByteArray rows = R"({"value":[)";
    for (int i = 0; i < 50; ++i)
        rows += R"({"ID":1},)";
    server.route("GET", "/rows", FakeResponse::json(rows + R"({"ID":2}]})"));
    // Each budget is tight in the one measure its route breaks: quick allows 1 MiB but 300 ms,
    // about 15 of the dripped bytes; small allows a minute but 16 KiB of a reply of 256 KiB;
    // fewRows allows ten records.
    const ReadBudget quick{1024 * 1024, std::chrono::milliseconds(300)};
    const ReadBudget small{16 * 1024, std::chrono::minutes(1)};
    const ReadBudget fewRows{1024 * 1024, std::chrono::minutes(1), 10};
    int id = 90;
    for (EntityType kind : {EntityType::oracleCloud, EntityType::msDynamics, EntityType::salesForce, EntityType::quickBooks,
                            EntityType::serviceNow, EntityType::externalREST, EntityType::oracleCloudSimilar}) {
        SCOPED_TRACE(toValue(kind).toStdString());
        const auto connector = RestService::init(instance(kind, ++id));
        // Written as try and catch because the text is checked as well as the type: 300 ms has to
        // appear as 0.3 s.
        try {
            (void)awaitTask(connector->get(sentTo(url(QStringLiteral("/drip"))), quick));
            ADD_FAILURE() << "a dripping reply was read past its deadline";
        } catch (const ReadDeadlineError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("The answer had not ended within 0.3 s; the read was stopped"));
        }
        EXPECT_THROW((void)awaitTask(connector->get(sentTo(url(QStringLiteral("/large"))), small)), ReplyTooLargeError);
        EXPECT_THROW((void)awaitTask(connector->get(sentTo(url(QStringLiteral("/rows"))), fewRows)), ReplyTooManyRecordsError);
        // The same three reads again, now caught by ReadCutOffError. EXPECT_THROW accepts derived
        // types, so this shows that a caller can handle the three cuts with one catch.
        const struct {
            const char *path;
            const ReadBudget &budget;
        } cuts[] = {{"/drip", quick}, {"/large", small}, {"/rows", fewRows}};
        for (const auto &cut : cuts)
            EXPECT_THROW((void)awaitTask(connector->get(sentTo(url(QString::fromLatin1(cut.path))), cut.budget)), ReadCutOffError)
                << cut.path;
    }
}

// An endpoint typed for an instance without credentials is reached with none: not the login
// header, token or cookie the session holds for that very host.
TEST_F(ConnectorTest, ATypedEndpointIsSentNoCredentialOfAnyInstance)
{
    server.route("POST", "/hook", FakeResponse::json(R"({"ok":1})", 201));
    server.route("GET", "/hook", FakeResponse::json(R"({"ok":1})"));
    // The session's own instance on the same host, whose connector does send its login.
    (void)awaitTask(RestService::init(instance(EntityType::oracleCloud, 95))->get(sentTo(url(QStringLiteral("/hook"))), ReadBudget::page()));
    ASSERT_EQ(server.requests().size(), 1u);
    // Without this the absence checked below would prove nothing, as the session might have had no
    // login to send.
    ASSERT_TRUE(server.requests().front().hasHeader("authorization")) << "the fixture's session sends a login here";
    // Drops the control read, so that the two requests counted below are the ones without
    // credentials.
    server.clearRequests();
    const std::optional<net::OpenAddress> typed = net::OpenAddress::typedByUser(url(QStringLiteral("/hook")));
    ASSERT_TRUE(typed.has_value());
    const RestResponse created =
        awaitTask(RestService::sendWithoutCredentials("POST", *typed, Value{{"name", "A"}}, ReadBudget::page()));
    const RestResponse read = awaitTask(RestService::sendWithoutCredentials("GET", *typed, std::nullopt, ReadBudget::page()));
    EXPECT_EQ(created.statusCode, 201);
    EXPECT_EQ(read.statusCode, 200);
    ASSERT_EQ(server.requests().size(), 2u);
    for (const RecordedRequest &request : server.requests())
        for (const char *credential : {"authorization", "cookie", "x-csrf-token", "restrictedaccess"})
            EXPECT_FALSE(request.hasHeader(credential)) << request.method.constData() << " " << credential;
    // The POST was sent first, so it is at the front. Parsing both sides makes the comparison
    // independent of spacing.
    EXPECT_EQ(Value::parse(server.requests().front().body.toStdString()), (Value{{"name", "A"}}));
}

TEST_F(ConnectorTest, FailedSendingFollowsEachConnectorsRule)
{
    // The server takes the request and closes the connection without an answer, so the request has
    // gone out although no status comes back.
    FakeResponse drop;
    drop.dropConnection = true;
    server.route("GET", "/down", drop);
    server.route("POST", "/down", drop);
    server.route("PUT", "/down", drop);
    const QString address = url(QStringLiteral("/down"));

    // Reads of the external and Oracle-similar connectors answer nothing; others fail.
    EXPECT_FALSE(awaitTask(RestService::init(instance(EntityType::externalREST, 71))->get(sentTo(address), ReadBudget::page())).has_value());
    EXPECT_FALSE(awaitTask(RestService::init(instance(EntityType::oracleCloudSimilar, 72))->get(sentTo(address), ReadBudget::page())).has_value());
    EXPECT_THROW(awaitTask(RestService::init(instance(EntityType::oracleCloud, 73))->get(sentTo(address), ReadBudget::page())), HttpError);
    EXPECT_THROW(awaitTask(RestService::init(instance(EntityType::serviceNow, 74))->get(sentTo(address), ReadBudget::page())), HttpError);
    // The same kinds that swallow a failed read pass on a failed change, so the caller learns that
    // the change may not have been made.
    EXPECT_THROW(awaitTask(RestService::init(instance(EntityType::externalREST, 71))->post(sentTo(address), kPayload)), HttpError);
    EXPECT_THROW(awaitTask(RestService::init(instance(EntityType::oracleCloudSimilar, 72))->put(sentTo(address), kPayload)), HttpError);

    // The Oracle-similar creation turns a failure to send into an error reply naming it; one that
    // went out and whose answer was cut off may have been made, and says so.
    EXPECT_THROW(awaitTask(RestService::init(instance(EntityType::oracleCloudSimilar, 72))->post(sentTo(address), kPayload)),
                 OutcomeUnknownError);
    // Listening on port 0 makes the system pick a free port; once closed, nothing answers there
    // and the connection is refused before the request goes out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close(), because serverPort() is 0 for a server that is not listening.
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1/down").arg(closed.serverPort());
    closed.close();
    const RestResponse reply = awaitTask(RestService::init(instance(EntityType::oracleCloudSimilar, 72))->post(sentTo(nowhere), kPayload));
    // The 400 is made up by the connector, as no server was there to send one; the body is a map
    // with the one key error.
    EXPECT_EQ(reply.statusCode, 400);
    const std::optional<Value> body = value::parse(reply.body);
    ASSERT_TRUE(body && body->is_object());
    EXPECT_EQ(body->size(), 1u);
    EXPECT_FALSE(value::toQString(body->at("error")).isEmpty());

    // A creation needs a payload map, checked before anything is sent.
    const std::size_t sent = server.requests().size();
    // post is given a null Value, which is no map. The request count taken just before shows that
    // the refusal comes without sending.
    EXPECT_THROW(awaitTask(RestService::init(instance(EntityType::oracleCloud, 73))->post(sentTo(address), Value())), ConnectorError);
    // A text that is no address cannot even be handed to a change.
    EXPECT_FALSE(net::OpenAddress::typedByUser(QStringLiteral("not an address")).has_value());
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(ConnectorTest, ErrorStatusesAreRepliesForTheCallerToJudge)
{
    const auto connector = RestService::init(instance(EntityType::serviceNow, 90));
    for (int status : {401, 403, 404, 500}) {
        // The route for /s is set anew in each round, and the status in the body shows that the
        // reply belongs to this round.
        server.route("GET", "/s", FakeResponse::text("status text " + QByteArray::number(status), status));
        const std::optional<RestResponse> reply = awaitTask(connector->get(sentTo(url(QStringLiteral("/s"))), ReadBudget::page()));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->statusCode, status);
        EXPECT_EQ(reply->body, QStringLiteral("status text %1").arg(status));
        // get does not throw for an error status; ensureSuccess is the separate step that turns
        // such a reply into HttpError.
        EXPECT_THROW(ensureSuccess(*reply), HttpError);
    }
}
