// The connectors with the application's own session state and header builders: what actually
// goes on the wire after a login.
#include "core/connectors/app_instance_view.h"
#include "core/connectors/connector_sessions.h"
#include "core/connectors/rest_service.h"
#include "core/connectors/sap_cloud_rest.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"
#include "core/shell/global_states.h"

#include "support/await_task.h"
#include "support/sent_to.h"
#include "support/fake_http_server.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// Builds the expected header independently of the session code: ann:pw1 becomes "Basic
// YW5uOnB3MQ==".
QByteArray basic(const char *userAndPassword) { return "Basic " + QByteArray(userAndPassword).toBase64(); }

class ConnectorsWithSessions : public testing::Test {
protected:
    ConnectorsWithSessions()
    {
        GlobalStates::reset();
        RestService::clearCache();
    }
    ~ConnectorsWithSessions() override
    {
        RestService::clearCache();
        GlobalStates::reset();
    }

    // Name and code follow from the id, so 3 gives I3 and C3. The port is taken from the given
    // fake server, which ties the instance to that host and lets a test aim a request at a
    // different one.
    std::shared_ptr<AppInstance> makeInstance(qint64 id, EntityType kind, const FakeHttpServer &host,
                                              AuthorizationType auth = AuthorizationType::basic)
    {
        auto instance = std::make_shared<AppInstance>(id, kind, QStringLiteral("I%1").arg(id), QStringLiteral("C%1").arg(id),
                                                      QStringLiteral("http://127.0.0.1"), host.port(), auth, std::nullopt);
        instance->baseApi = QStringLiteral("11.13.18.05");
        return instance;
    }
    // What the login road leaves behind for a session of a kind.
    void logIn(const std::shared_ptr<AppInstance> &instance, const QString &user, const QString &password)
    {
        // The map holds one session per kind, so a second login of the same kind replaces the
        // first. The session is stored before loggedIn drops the old login map, so headers built
        // afterwards can only come from the new user. The type is dereferenced, which makeInstance
        // makes valid by always setting it.
        SessionState::instance().activeSessionsMap[instance->type] = {user, password, instance};
        ConnectorSessions::loggedIn(*instance->type);
    }

    // Members are destroyed after the destructor body, so the server still exists while the cached
    // connectors are dropped.
    FakeHttpServer server;
};

} // namespace

TEST_F(ConnectorsWithSessions, OracleLoginGoesToTheOracleHostAndASecondUserSendsOnlyHisOwn)
{
    // Both servers run locally, so the port on the instance record is what sets the Oracle host
    // apart from this one.
    FakeHttpServer foreign;
    foreign.route("GET", "/items", FakeResponse::json("{}"));
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/items", FakeResponse::json("{}"));
    auto fusion = makeInstance(1, EntityType::oracleCloud, server);
    // The padding around the name is deliberate: the header expected below encodes ann:pw1, so the
    // name must be trimmed before encoding.
    logIn(fusion, QStringLiteral(" ann "), QStringLiteral("pw1"));
    const QString address = server.url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/items")).toString();

    const auto oracle = RestService::init(fusion);
    awaitTask(oracle->get(sentTo(address), ReadBudget::page()));
    // Same connector and same live session, but an absolute address on another host. The header
    // has to be withheld because of the destination, not because of who sends.
    awaitTask(oracle->get(sentTo(foreign.url(QStringLiteral("/items"))), ReadBudget::page()));
    EXPECT_EQ(server.requests().back().header("authorization"), basic("ann:pw1"));
    EXPECT_FALSE(foreign.requests().back().hasHeader("authorization"));
    // Another instance's connector never carries this session to its own host either.
    awaitTask(RestService::init(makeInstance(2, EntityType::oracleEBS, foreign))->get(sentTo(foreign.url(QStringLiteral("/items"))), ReadBudget::page()));
    // This instance has no user name or password of its own, and the only active session belongs
    // to oracleCloud.
    EXPECT_FALSE(foreign.requests().back().hasHeader("authorization"));

    // Once the session ends, no request carries it again: the map is not rebuilt from it.
    AppInstanceView view(fusion);
    ConnectorSessions::loggedOut(view);
    // The connector is fetched anew because logging out removes the cached one. The route answers
    // with or without credentials, so only the recorded header tells whether the session was sent.
    awaitTask(RestService::init(fusion)->get(sentTo(address), ReadBudget::page()));
    EXPECT_FALSE(server.requests().back().hasHeader("authorization"));
    EXPECT_TRUE(SessionState::instance().oracleCloudLoginMapData.value(QStringLiteral("authorization")).isEmpty());

    // A new record with the same id 1 as the first user's, so anything still kept under that id
    // would show up in place of bob:pw2.
    auto again = makeInstance(1, EntityType::oracleCloud, server);
    logIn(again, QStringLiteral("bob"), QStringLiteral("pw2"));
    awaitTask(RestService::init(again)->get(sentTo(address), ReadBudget::page()));
    EXPECT_EQ(server.requests().back().header("authorization"), basic("bob:pw2"));
}

TEST_F(ConnectorsWithSessions, JwtOfTheInstanceCodeAndBasicOfTheInstance)
{
    server.route("POST", "/ext", FakeResponse::json("{}", 201));
    server.route("GET", "/sn", FakeResponse::json("{}"));
    server.route("GET", "/d365", FakeResponse::json("{}"));
    // The key is the instance id, matching the 3 passed to makeInstance below.
    SessionState::instance().jwsToken[3] = QStringLiteral("jwt-three");
    awaitTask(RestService::init(makeInstance(3, EntityType::externalREST, server, AuthorizationType::JWT))
                  ->post(sentTo(server.url(QStringLiteral("/ext")).toString()), Value::parse(R"({"a":1})")));
    EXPECT_EQ(server.requests().back().header("authorization"), "Bearer jwt-three");

    // No session is logged in for this kind; the Basic header is built from the user name and
    // password on the record itself.
    auto serviceNow = makeInstance(4, EntityType::serviceNow, server);
    serviceNow->userName = QStringLiteral("admin");
    serviceNow->password = QStringLiteral("s3cret");
    awaitTask(RestService::init(serviceNow)->get(sentTo(server.url(QStringLiteral("/sn"))), ReadBudget::page()));
    EXPECT_EQ(server.requests().back().header("authorization"), basic("admin:s3cret"));

    // Also of type JWT, but the token is read from accessToken on the record; jwsToken has no
    // entry for id 5.
    auto dynamics = makeInstance(5, EntityType::msDynamics, server, AuthorizationType::JWT);
    dynamics->accessToken = QStringLiteral("d365-token");
    awaitTask(RestService::init(dynamics)->get(sentTo(server.url(QStringLiteral("/d365"))), ReadBudget::page()));
    EXPECT_EQ(server.requests().back().header("authorization"), "Bearer d365-token");
}

TEST_F(ConnectorsWithSessions, SapReadKeepsTheTokenAndTheWriteCarriesTheSessionAndTheInstanceKey)
{
    server.route("GET", "/sap/A_Item", FakeResponse::json("{}").withHeader("x-csrf-token", "tok"));
    // Unlike the read route, this one also sets a cookie, so a cookie on the write can only have
    // come from here.
    server.route("GET", "/sap/", FakeResponse::json("{}")
                                     .withHeader("x-csrf-token", "tok")
                                     .withHeader("Set-Cookie", "SAP_SESSIONID=1; path=/"));
    server.route("POST", "/sap/A_Item", FakeResponse::json("{}", 201));
    auto sapInstance = makeInstance(6, EntityType::sapHanaCloud, server);
    sapInstance->loginKey = QStringLiteral("api-key-6");
    logIn(sapInstance, QStringLiteral("sap"), QStringLiteral("pw"));
    const auto sap = RestService::init(sapInstance);
    const QString address = server.url(QStringLiteral("/sap/A_Item")).toString();

    awaitTask(sap->get(sentTo(address), ReadBudget::page()));
    // The token is picked out of the response to an ordinary read and kept in the shared session
    // state.
    EXPECT_EQ(SessionState::instance().currentCSRFToken, QStringLiteral("tok"));
    EXPECT_EQ(server.requests().back().header("apikey"), "api-key-6");

    awaitTask(sap->post(sentTo(address), Value::parse(R"({"Name":"A"})")));
    // The three requests are the read, a token fetch and the write. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(server.requests().size(), 3u);
    // The fetch goes to the parent of the written address, /sap/A_Item becoming /sap/, even though
    // a token is already stored from the read.
    EXPECT_EQ(server.requests()[1].target, "/sap/");
    const RecordedRequest &write = server.requests()[2];
    EXPECT_EQ(write.method, "POST");
    // Comparing the whole list also catches a token header that is sent twice.
    EXPECT_EQ(write.headerValues("x-csrf-token"), QList<QByteArray>{"tok"});
    // Only the name and value go back to the server: "SAP_SESSIONID=1; path=/" is cut after the
    // first semicolon, which is kept.
    EXPECT_EQ(write.header("cookie"), "SAP_SESSIONID=1;");
    EXPECT_EQ(write.header("apikey"), "api-key-6");
}
