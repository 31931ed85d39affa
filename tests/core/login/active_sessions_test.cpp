// The sessions list: its rows, and what ending a session takes away.
#include "login_fixture.h"

#include "core/connectors/oauth_client.h"
#include "core/login/active_sessions.h"
#include "core/session/rest_headers.h"
#include "core/session/user_session.h"

#include "support/fake_http_server.h"
#include "support/printers.h"
#include "support/sent_to.h"

namespace {

class ActiveSessionsTest : public LoginTest {
protected:
    // Fills only the map of listed sessions, under the instance code, or under an empty key when
    // there is none; a second instance with the same code replaces the first. activeSessions is
    // separate and has to be set by the test.
    void addSession(const std::shared_ptr<AppInstance> &made)
    {
        SessionState::instance().userSessionMap.insert(made->instanceCode.value_or(QString()),
                                                       std::make_shared<UserSession>(UserSession{made}));
    }
};

TEST_F(ActiveSessionsTest, RowsAndHeading)
{
    EXPECT_EQ(ActiveSessions::heading(), "No active sessions found");
    EXPECT_TRUE(ActiveSessions::rows().isEmpty());

    auto named = instance(1, EntityType::oracleCloud, AuthorizationType::basic);
    named->description = QStringLiteral("Production");
    auto bare = instance(2, EntityType::oracleCloud, AuthorizationType::basic);
    // Without a name the row falls back to "Instance 1". That number is neither the id (2) nor the
    // place in the list (second); the instance is the only entry of activeSessions.
    bare->instanceName.reset();
    addSession(named);
    addSession(bare);
    // Only the second Oracle Cloud instance is active, yet both sessions are listed.
    SessionState::instance().activeSessions = {bare};

    EXPECT_EQ(ActiveSessions::heading(), "Active Sessions");
    const QList<SessionRow> rows = ActiveSessions::rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, "Instance 1");
    EXPECT_EQ(rows[0].subtitle, "Production");
    EXPECT_EQ(rows[1].name, "Instance 1") << "an instance without a name";
    EXPECT_EQ(rows[1].subtitle, "C2") << "an instance without a description shows its code";
}

// The heading says whether there is a session at all: a listed row (the sample instance signs in
// without an active session of its kind) or an active session without a row (an OAuth sign-in).
TEST_F(ActiveSessionsTest, TheHeadingNeverDeniesASessionTheListOrTheLoginHolds)
{
    struct Case {
        const char *what;
        bool listed;
        bool active;
        const char *heading;
    };
    const Case cases[] = {
        {"nothing", false, false, "No active sessions found"},
        {"a listed session only", true, false, "Active Sessions"},
        {"an active session only", false, true, "Active Sessions"},
        {"both", true, true, "Active Sessions"},
    };
    // The session state is one object for the whole process, so both collections are cleared on
    // each turn; otherwise a session from the previous case would decide the heading.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SessionState &session = SessionState::instance();
        session.userSessionMap.clear();
        session.activeSessions.clear();
        auto made = instance(1, EntityType::oracleCloud, AuthorizationType::basic);
        if (c.listed)
            addSession(made);
        if (c.active)
            session.activeSessions = {made};
        EXPECT_EQ(ActiveSessions::heading(), c.heading);
    }
}

TEST_F(ActiveSessionsTest, EndingASessionTakesEveryCredentialOfItAway)
{
    // This instance gets credentials in every place the test checks, while the other one shows
    // that only the ended session loses its own.
    auto fusion = instance(1, EntityType::oracleCloud, AuthorizationType::JWT, QStringLiteral("https://fusion.example.com"));
    auto other = instance(2, EntityType::oracleCloudSimilar, AuthorizationType::basic);
    SessionState &session = SessionState::instance();
    addSession(fusion);
    addSession(other);
    fusion->accessToken = QStringLiteral("T-1");
    fusion->idToken = QStringLiteral("ID-1");
    session.jwsToken[fusion->id] = QStringLiteral("T-1");
    session.oAuthValues[fusion->id] = std::make_shared<BearerOAuthClient>(QStringLiteral("O-1"));
    session.oAuthValues[other->id] = std::make_shared<BearerOAuthClient>(QStringLiteral("O-2"));
    session.activeSessions = {fusion, other};
    // This entry is kept per kind of entity, not per instance, and holds the user name and
    // password in plain form.
    session.activeSessionsMap[EntityType::oracleCloud] = {QStringLiteral("ann"), QStringLiteral("pw-ann"), fusion};
    (void)session::getRESTHeaderForJson(true); // builds the Oracle login map from Ann's session
    // Guards the header check below: with an empty login map there would be nothing for the
    // removal to take away, and that check would prove nothing.
    ASSERT_FALSE(session.oracleCloudLoginMapData.isEmpty());

    ActiveSessions::removeSession(QStringLiteral("C1"));

    EXPECT_EQ(session.userSessionMap.keys(), QList<QString>({"C2"}));
    EXPECT_FALSE(fusion->accessToken);
    EXPECT_FALSE(fusion->idToken);
    EXPECT_TRUE(session.jwsToken.empty());
    EXPECT_FALSE(session.oAuthValues.contains(fusion->id));
    EXPECT_TRUE(session.oAuthValues.contains(other->id));
    // The entry goes because the instance it holds is the one whose session ended.
    EXPECT_FALSE(session.activeSessionsMap.contains(EntityType::oracleCloud));
    // Headers are built afresh after the removal, so a login map left behind would show up here.
    // Every header value is searched for the encoded user and password, whatever the header's name
    // or prefix.
    const auto headers = session::getRESTHeaderForJson(true);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        EXPECT_FALSE(it.value().contains(QByteArray("ann:pw-ann").toBase64())) << it.key().toStdString();
    // Removing a code that has no session changes nothing.
    ActiveSessions::removeSession(QStringLiteral("nope"));
    EXPECT_EQ(session.userSessionMap.size(), 1);
}

// A form left open after its Basic instance was signed out holds the instance's connector; what
// it sends after the sign-out carries none of the instance's stored credentials, by either header
// road, until the instance signs in again.
TEST_F(ActiveSessionsTest, AfterSigningOutAFormLeftOpenSendsNoCredentials)
{
    FakeHttpServer server;
    server.route("GET", "/api/now/table/incident", FakeResponse::json(R"({"result":[]})"));
    auto now = instance(4, EntityType::serviceNow, AuthorizationType::basic, QStringLiteral("http://127.0.0.1"),
                        server.port());
    now->userName = QStringLiteral("ann");
    now->password = QStringLiteral("pw-stored");
    load({now});
    // Basic authorization is the word "Basic" and the base64 form of "user:password"; this is the
    // exact value expected while signed in.
    const QByteArray stored = "Basic " + QByteArray("ann:pw-stored").toBase64();
    const QString address = server.url(QStringLiteral("/api/now/table/incident")).toString();
    // Requests are cleared first, so the last one belongs to this call. "nothing sent" keeps a
    // request that never left apart from one that arrived without the header, which gives an empty
    // value.
    const auto sentAuthorization = [&](const std::shared_ptr<RestService> &connector) {
        server.clearRequests();
        (void)QCoro::waitFor(connector->get(sentTo(address), ReadBudget::page()));
        return server.requests().empty() ? QByteArray("nothing sent") : server.requests().back().header("Authorization");
    };
    // The second road builds the header directly from the session functions, without a connector;
    // a missing header reads as empty.
    const auto headerRoad = [&] {
        return session::getRESTHeaderForJson(false, {.appInstance = now.get(), .authorizationType = AuthorizationType::basic})
            .value(QStringLiteral("authorization"));
    };

    auto signingIn = road(now, QStringLiteral("ann"), QStringLiteral("pw-stored"));
    QCoro::waitFor(signingIn->press());
    ASSERT_TRUE(m_effects->events.contains("dashboard: C4")) << m_effects->events.join(" / ").toStdString();
    // Made while signed in and held to the end of the test, as an open form would hold it.
    const std::shared_ptr<RestService> openForm = RestService::init(now);
    EXPECT_EQ(sentAuthorization(openForm), stored);
    EXPECT_FALSE(headerRoad().isEmpty());

    ActiveSessions::removeSession(QStringLiteral("C4"));
    // The empty value means the request did go out, only without authorization; a blocked request
    // would give "nothing sent" and fail here.
    EXPECT_EQ(sentAuthorization(openForm), QByteArray()) << "the form left open";
    EXPECT_EQ(sentAuthorization(RestService::init(now)), QByteArray()) << "a connector made anew";
    EXPECT_TRUE(headerRoad().isEmpty());

    // The first sign-in left the same "dashboard: C4" event, so without clearing, the check after
    // the second press would pass by itself.
    m_effects->events.clear();
    QCoro::waitFor(signingIn->press());
    ASSERT_TRUE(m_effects->events.contains("dashboard: C4")) << m_effects->events.join(" / ").toStdString();
    // The same connector sent the credentials, then none, then the credentials again, so they must
    // not be fixed at the moment it is made.
    EXPECT_EQ(sentAuthorization(openForm), stored) << "signed in again";
}

TEST_F(ActiveSessionsTest, ARemovedSessionMayLogInAgain)
{
    auto erp = instance(3, EntityType::msDynamics, AuthorizationType::basic, QStringLiteral("https://d365.example.com"));
    load({erp});
    auto first = road(erp, QStringLiteral("ann"), QStringLiteral("pw"));
    QCoro::waitFor(first->press());
    // The second press meets the session opened by the first and is answered with the message
    // instead of a new login.
    QCoro::waitFor(first->press());
    EXPECT_TRUE(m_effects->events.contains("sheet: An active session exists for the instance. Exit the session to re-login"));
    ActiveSessions::removeSession(QStringLiteral("C3"));
    // Drops the dashboard event of the first login, which would otherwise satisfy the check after
    // the last press.
    m_effects->events.clear();
    QCoro::waitFor(first->press());
    EXPECT_TRUE(m_effects->events.contains("dashboard: C3"));
    // The new login leaves one session under the code, not a second beside the old.
    EXPECT_EQ(SessionState::instance().userSessionMap.size(), 1);
}

} // namespace
