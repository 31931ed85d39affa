// Credentials go to the instance's own origin only: every kind of credential, on every road a
// connector sends by, to a foreign host or to the same server reached under another host name.
#include "connector_fakes.h"

#include "core/connectors/credential_gate.h"
#include "core/session/alternate_hosts.h"
#include "core/connectors/http_error.h"

#include "support/await_task.h"
#include "support/sent_to.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// A request counts as carrying a credential when one of these headers is on it. Both origin tests
// judge by this list, so a connector that gains another kind of credential header needs it added
// here, or a leak of it would pass unnoticed.
const QList<QByteArray> kCredentialHeaders{"authorization", "apikey", "cookie", "x-csrf-token", "proxy-authorization"};

// How the instance signs in, and so which credential its requests carry at home.
enum class Road { Own, OAuth, SapApiKey };

// One row of the table at the end of the suite. The auth type and the road are set apart because
// one kind with one auth type can still sign in by two roads, as sapHanaCloud with basic does by
// Own and by SapApiKey.
struct RoadCase {
    EntityType kind;
    AuthorizationType auth;
    Road road;
};

// GoogleTest prints the parameter of a failing case through this operator, for example as
// kind.auth.oauth. It has to stay in the namespace of RoadCase, where the lookup by argument type
// finds it.
std::ostream &operator<<(std::ostream &os, const RoadCase &c)
{
    // The two special roads are tested by name and whatever is left prints as "own", so a new Road
    // value would print as "own" until it gets a branch here.
    const char *road = c.road == Road::OAuth ? "oauth" : c.road == Road::SapApiKey ? "apikey" : "own";
    return os << toValue(c.kind).toStdString() << "." << toValue(c.auth).toStdString() << "." << road;
}

void serveEverything(FakeHttpServer &server)
{
    // A read hands out what the writes need (an entity tag, a CSRF token and a session cookie),
    // so every write road runs to the end.
    const FakeResponse read = FakeResponse::json(R"({"@odata.etag":"W/\"1\"","items":[]})")
                                  .withHeader("x-csrf-token", "server-token")
                                  .withHeader("Set-Cookie", "SESSION=1; path=/");
    // The loop variable is a plain C string, so strcmp compares its text where == would compare
    // pointers. GET alone gets the reply with tag, token and cookie; the four writes are answered
    // with an empty object.
    for (const char *method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
        server.route(method, "/r", std::strcmp(method, "GET") == 0 ? read : FakeResponse::json("{}"));
}

// Every operation of the connector on one address; failures of the back end do not matter here.
void sendEverything(RestService &connector, const QString &address)
{
    // The payload holds a real value, since a payload of nulls alone can leave a write with no
    // body.
    const Value payload = Value::parse(R"({"name":"A"})");
    // Takes a function that starts the task, not the task itself, so that an exception thrown
    // while starting lands in the same try block as one thrown while waiting. Each operation is
    // therefore attempted even if the one before it failed.
    const auto attempt = [](auto start) {
        try {
            (void)awaitTask(start());
        } catch (const std::exception &) {
        }
    };
    // The read comes first, so by the time the writes run the connector has seen the token, the
    // cookie and the entity tag this server hands out.
    attempt([&] { return connector.get(sentTo(address), ReadBudget::page()); });
    attempt([&] { return connector.post(sentTo(address), payload); });
    attempt([&] { return connector.put(sentTo(address), payload); });
    attempt([&] { return connector.patch(sentTo(address), payload); });
    attempt([&] { return connector.delete_(sentTo(address)); });
}

// Counts requests, not headers: a request with both an authorization and a cookie header adds one.
// Zero therefore means that no recorded request carried any header of the list.
int withCredentials(const std::vector<RecordedRequest> &requests)
{
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const RecordedRequest &seen) {
        return std::any_of(kCredentialHeaders.begin(), kCredentialHeaders.end(),
                           [&](const QByteArray &name) { return seen.hasHeader(name); });
    }));
}

// WithParamInterface adds the table row to a fixture that already exists; TestWithParam would
// bring in a second testing::Test base beside the one of ConnectorTest.
class CredentialOrigin : public ConnectorTest, public testing::WithParamInterface<RoadCase> {
protected:
    // Builds the instance for a row, but no connector yet, so a test can still change the hosts in
    // the returned data before it calls RestService::init.
    std::shared_ptr<ConnectorInstanceData> prepared(const RoadCase &c)
    {
        // The id follows from the kind, so kinds with different values do not share one, and from
        // 100 up it stays clear of the small ids 5, 6 and 7 that the tests below use.
        auto data = instance(c.kind, 100 + static_cast<int>(c.kind), c.auth);
        if (c.road == Road::OAuth) {
            // The client is held by the fixture as well as by the instance, because the tests read
            // its count of sent requests after the connector has worked with it.
            m_client = std::make_shared<RecordingOAuthClient>(QStringLiteral("ACCESS"));
            data->m_oAuthClient = m_client;
        }
        // Set for each row, true or false, so the fake's choice of sign-in follows from the row
        // alone and not from a default.
        fake->sapUsesApiKey = c.road == Road::SapApiKey;
        return data;
    }
    // Gives 0 on the roads without an OAuth client, so the same assertions on the count hold for
    // each row of the table.
    int clientSent() const { return m_client ? m_client->sent : 0; }

    // Stays null unless the row's road is OAuth.
    std::shared_ptr<RecordingOAuthClient> m_client;
};

} // namespace

// One connector sends first to its own host and then to the foreign one. The order matters: after
// the first round it has already been handed a token and a session cookie, which it could then
// carry along to the wrong host.
TEST_P(CredentialOrigin, ForeignHostGetsNothingAndTheOwnHostGetsItsCredentials)
{
    const RoadCase &c = GetParam();
    FakeHttpServer foreign;
    serveEverything(server);
    serveEverything(foreign);
    const auto connector = RestService::init(prepared(c));

    sendEverything(*connector, url(QStringLiteral("/r")));
    // Guards the second half of the test: a connector that sent no credentials anywhere would pass
    // the foreign check without proving anything.
    EXPECT_GT(withCredentials(server.requests()), 0) << "the instance's own host must get its credentials";

    // On the OAuth road the round at home has already raised this count, so the foreign round is
    // judged by the difference and not by zero.
    const int sentBefore = clientSent();
    // A foreign address, as a reply's "self" or "next" link may hold.
    sendEverything(*connector, foreign.url(QStringLiteral("/r")).toString());
    // Without a request on record the loop below would check nothing and pass. The requests must
    // arrive, only without credentials.
    ASSERT_FALSE(foreign.requests().empty());
    for (const RecordedRequest &seen : foreign.requests()) {
        for (const QByteArray &name : kCredentialHeaders)
            EXPECT_FALSE(seen.hasHeader(name)) << seen.method.toStdString() << " carried " << name.toStdString();
    }
    EXPECT_EQ(clientSent(), sentBefore) << "the OAuth client must not send to a foreign host";
}

TEST_P(CredentialOrigin, SameServerUnderAnotherHostNameIsAnotherOrigin)
{
    const RoadCase &c = GetParam();
    serveEverything(server);
    auto data = prepared(c);
    data->m_hostAddress = QStringLiteral("http://localhost:%1").arg(server.port());
    fake->oracleHost = data->m_hostAddress;
    fake->sapHost = data->m_hostAddress;
    fake->similarHost = data->m_hostAddress;

    sendEverything(*RestService::init(data), url(QStringLiteral("/r")));  // 127.0.0.1

    ASSERT_FALSE(server.requests().empty());
    // The counterpart of the check at home in the test above: there the same operations must give
    // more than zero, here exactly zero.
    EXPECT_EQ(withCredentials(server.requests()), 0);
    EXPECT_EQ(clientSent(), 0);
}

// Each row runs through both tests above, so 19 rows make 38 cases. A new kind or way to sign in
// is covered only once it has a row here; externalREST takes its OAuth row with OAuth2Local, the
// other OAuth rows use OAuth2.
INSTANTIATE_TEST_SUITE_P(
    EveryKindAndRoad, CredentialOrigin,
    testing::Values(RoadCase{EntityType::oracleCloud, AuthorizationType::basic, Road::Own},
                    RoadCase{EntityType::oracleEBS, AuthorizationType::basic, Road::Own},
                    RoadCase{EntityType::oracleCloudSimilar, AuthorizationType::JWT, Road::Own},
                    RoadCase{EntityType::externalREST, AuthorizationType::JWT, Road::Own},
                    RoadCase{EntityType::msDynamics, AuthorizationType::JWT, Road::Own},
                    RoadCase{EntityType::msDynamicsBusiness, AuthorizationType::JWT, Road::Own},
                    RoadCase{EntityType::salesForce, AuthorizationType::basic, Road::Own},
                    RoadCase{EntityType::quickBooks, AuthorizationType::basic, Road::Own},
                    RoadCase{EntityType::serviceNow, AuthorizationType::basic, Road::Own},
                    RoadCase{EntityType::sapHanaCloud, AuthorizationType::basic, Road::Own},
                    RoadCase{EntityType::sapHanaCloud, AuthorizationType::basic, Road::SapApiKey},
                    RoadCase{EntityType::oracleCloud, AuthorizationType::OAuth2, Road::OAuth},
                    RoadCase{EntityType::oracleCloudSimilar, AuthorizationType::OAuth2, Road::OAuth},
                    RoadCase{EntityType::externalREST, AuthorizationType::OAuth2Local, Road::OAuth},
                    RoadCase{EntityType::msDynamics, AuthorizationType::OAuth2, Road::OAuth},
                    RoadCase{EntityType::salesForce, AuthorizationType::OAuth2, Road::OAuth},
                    RoadCase{EntityType::quickBooks, AuthorizationType::OAuth2, Road::OAuth},
                    RoadCase{EntityType::serviceNow, AuthorizationType::OAuth2, Road::OAuth},
                    RoadCase{EntityType::sapHanaCloud, AuthorizationType::OAuth2, Road::OAuth}));

// The upload is expected to reach the foreign host exactly once, without an authorization header
// and without passing through the OAuth client, whose count stays at 0.
TEST_F(ConnectorTest, UploadThroughTheOAuthClientStaysOnTheInstancesHost)
{
    FakeHttpServer foreign;
    foreign.route("POST", "/upload", FakeResponse::json("{}"));
    auto data = instance(EntityType::oracleCloudSimilar, 5, AuthorizationType::OAuth2);
    auto client = std::make_shared<RecordingOAuthClient>(QStringLiteral("ACCESS"));
    data->m_oAuthClient = client;

    (void)awaitTask(RestService::init(data)->fileUpload(sentTo(foreign.url(QStringLiteral("/upload")).toString()),
                                                        {QStringLiteral("a.pdf"), "pdf"}));

    // Stops the test when the count is wrong, since the next line reads the first element.
    ASSERT_EQ(foreign.requests().size(), 1u);
    EXPECT_FALSE(foreign.requests()[0].hasHeader("authorization"));
    EXPECT_EQ(client->sent, 0);
}

// The same connector sends the same read twice, before and after the host is allowed. That the
// second one carries credentials shows that the list of alternate hosts is consulted when sending,
// not copied when the connector is made.
TEST_F(ConnectorTest, AnAlternateHostOfTheInstanceIsItsOriginToo)
{
    FakeHttpServer alternate;
    alternate.route("GET", "/r", FakeResponse::json("{}"));
    auto data = instance(EntityType::serviceNow, 6, AuthorizationType::basic);
    const auto connector = RestService::init(data);

    (void)awaitTask(connector->get(sentTo(alternate.url(QStringLiteral("/r"))), ReadBudget::page()));
    EXPECT_FALSE(alternate.requests().back().hasHeader("authorization"));

    // The allowance is filed under the instance id, so the 6 has to match the id given to
    // instance() above. Stripping the slash leaves scheme, host and port.
    AlternateHosts::allow(6, alternate.url().toString(QUrl::StripTrailingSlash));
    (void)awaitTask(connector->get(sentTo(alternate.url(QStringLiteral("/r"))), ReadBudget::page()));
    EXPECT_TRUE(alternate.requests().back().hasHeader("authorization"));
    // The list is reached through static calls and outlives this test, so the entry is taken out
    // again; otherwise a later test with id 6 would start with an extra origin.
    AlternateHosts::forget(6);
}

TEST_F(ConnectorTest, AHostWithoutSchemeNeverReceivesCredentials)
{
    server.route("GET", "/r", FakeResponse::json("{}"));
    auto data = instance(EntityType::serviceNow, 7, AuthorizationType::basic);
    data->m_hostAddress = server.hostAndPort();
    (void)awaitTask(RestService::init(data)->get(sentTo(url(QStringLiteral("/r"))), ReadBudget::page()));
    EXPECT_FALSE(server.requests().back().hasHeader("authorization"));
}

// Each of the three values would end or split the header line on the wire. The client has to throw
// from send, before a connection carries anything, so the server's list stays empty.
TEST(CredentialGate, HeaderValuesWithLineBreaksOrNulAreRefusedBeforeSending)
{
    FakeHttpServer server;
    server.route("GET", "/r", FakeResponse::json("{}"));
    RestClient client;
    // The last value needs its length of 3 spelled out: built from the bare literal, the array
    // would stop at the NUL and hold just "k", which is a valid header value.
    for (const QByteArray &value : {QByteArray("key\r\nX-Injected: 1"), QByteArray("key\nX: 1"), QByteArray("k\0y", 3)}) {
        RestRequest request;
        request.url = server.url(QStringLiteral("/r"));
        request.setHeader(QByteArray("APIKey"), value);
        EXPECT_THROW(awaitTask(client.send(request)), ConnectorError) << value.toStdString();
    }
    EXPECT_TRUE(server.requests().empty());
}
