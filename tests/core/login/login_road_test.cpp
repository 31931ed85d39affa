// The login road per authorisation type, against a scripted server: what is sent, what the
// session state holds afterwards, and what the user is shown.
#include "login_fixture.h"

#include "core/login/active_sessions.h"
#include "core/metadata/cache_state.h"
#include "core/session/user_session.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/printers.h"

#include <QTcpServer>

namespace {

// Drives a whole login through LoginRoad::press and compares three outcomes: the requests a local
// fake server received, the session state, and the ordered list of effects. A typical test routes
// an answer, loads its instances, builds a road with typed credentials and presses it. Press is a
// coroutine that the helper awaits to its end, so the expectations see the final state. The
// session state keeps userSessionMap by instance code, activeSessions as a list of instances, and
// activeSessionsMap with one slot per kind, and the tests tell these apart.
class LoginRoadTest : public LoginTest {
protected:
    // A JWT instance of the own REST ERP whose login address is on server.
    std::shared_ptr<AppInstance> jwtInstance(qint64 id, const FakeHttpServer &on,
                                             EntityType kind = EntityType::oracleCloudSimilar)
    {
        auto made = instance(id, kind, AuthorizationType::JWT, QStringLiteral("http://127.0.0.1"), on.port());
        // The login address is complete in itself and carries the fake server's port, so each test
        // can place an instance on a server of its own.
        made->loginUrl = on.url(QStringLiteral("/login")).toString();
        return made;
    }

    void press(const std::shared_ptr<LoginRoad> &road) { awaitTask(road->press()); }

    static QByteArray allOf(const RecordedRequest &request)
    {
        // Joins target, body and headers into one text, so a single search finds a token or
        // password wherever it was put.
        QByteArray text = request.target + '\n' + request.body;
        for (const auto &[name, value] : request.headers)
            text += '\n' + name + ": " + value;
        return text;
    }

    FakeHttpServer server;
};

struct AnswerCase {
    // Becomes part of the test's name, for which GoogleTest accepts just letters, digits and
    // underscores, without duplicates.
    const char *name;
    int status;
    QByteArray body;
    std::optional<QString> token; // stored when the login succeeds
};

class JwtAnswers : public LoginRoadTest, public testing::WithParamInterface<AnswerCase> {};

// The expected token decides the branch. On success the dashboard follows the spinner with no
// "close" between them; on failure the spinner is closed before the message is shown. In both
// cases "js" comes last, and exactly one request was sent.
TEST_P(JwtAnswers, OnlyAnAnswerWithATokenLogsInAndAFailureLeavesNothingBehind)
{
    const AnswerCase &c = GetParam();
    server.route("POST", "/login", FakeResponse::json(c.body, c.status));
    auto erp = jwtInstance(7, server);
    load({erp});
    SessionState &session = SessionState::instance();

    press(road(erp, QStringLiteral("ann"), QStringLiteral("pw-ann")));

    // Has to stop the test on failure, because front() of an empty container is undefined.
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest &sent = server.requests().front();
    EXPECT_EQ(sent.body, R"({"username":"ann","password":"pw-ann"})");
    if (c.token) {
        EXPECT_EQ(m_effects->events, QStringList({"modal+spinner: Processing ...", "dashboard: C7", "js"}));
        EXPECT_EQ(erp->accessToken, c.token);
        EXPECT_EQ(session.userSessionMap.size(), 1);
        EXPECT_TRUE(session.activeSessions.contains(erp));
        EXPECT_EQ(session.activeSessionsMap.at(EntityType::oracleCloudSimilar).username, "ann");
        EXPECT_EQ(session.activeSessionsMap.at(EntityType::oracleCloudSimilar).password, "pw-ann");
    } else {
        EXPECT_EQ(m_effects->events, QStringList({"modal+spinner: Processing ...", "close",
                                                  "sheet: Unable to login. Wrong Credentials", "js"}));
        EXPECT_FALSE(erp->accessToken);
        // The road has to leave no trace of the attempt. The case NullTokenWithLists matters most
        // here: its answer carries organisations and user details, and neither may remain once the
        // token turns out to be null.
        EXPECT_TRUE(session.jwsToken.empty());
        EXPECT_TRUE(session.userSessionMap.isEmpty());
        EXPECT_TRUE(session.activeSessions.isEmpty());
        EXPECT_TRUE(session.activeSessionsMap.empty()) << "the failed user's password stays in memory";
        EXPECT_FALSE(CacheState::instance().lovMapValues.contains("orgId"));
        EXPECT_TRUE(session.userDetailsFormServer.empty());
    }
}

// A text token decides, not the status: 500 with a token logs in, and 200 with a web page, an
// array or the number 42 does not. The token may also sit one level deeper, as in
// {"token":{"token":"t-1"}}. A good token is not enough when the user details cannot be decoded.
INSTANTIATE_TEST_SUITE_P(
    Answers, JwtAnswers,
    testing::Values(AnswerCase{"TokenText", 200, R"({"token":"t-1"})", "t-1"},
                    AnswerCase{"TokenObject", 200, R"({"token":{"token":"t-1"}})", "t-1"},
                    AnswerCase{"ServerErrorWithToken", 500, R"({"token":"t-1"})", "t-1"},
                    AnswerCase{"UnauthorisedWithoutToken", 401, R"({"message":"no"})", std::nullopt},
                    AnswerCase{"NotJson", 200, "<html>login</html>", std::nullopt},
                    AnswerCase{"JsonArray", 200, R"([{"token":"t-1"}])", std::nullopt},
                    AnswerCase{"NullTokenWithLists", 200, R"({"token":null,"buOrgs":{"1":"A"},"userDetails":{"a":1}})",
                               std::nullopt},
                    AnswerCase{"UndecodableUserDetails", 200, R"({"token":"t-1","userDetails":"not json"})",
                               std::nullopt},
                    AnswerCase{"TokenNotText", 200, R"({"token":42})", std::nullopt}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST_F(LoginRoadTest, ARefusedConnectionIsToldAsAConnectionErrorAndLeavesNoSession)
{
    quint16 closedPort = 0;
    {
        // Listening without a port number lets the system pick a free one. The probe closes at the
        // end of this block, so the number then belongs to a port with no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // The own REST ERP's connector reports a transport failure as such.
    auto erp = instance(3, EntityType::zanREST, AuthorizationType::JWT, QStringLiteral("http://127.0.0.1"), closedPort);
    erp->loginUrl = QStringLiteral("http://127.0.0.1:%1/login").arg(closedPort);
    load({erp});

    press(road(erp, QStringLiteral("ann"), QStringLiteral("pw-ann")));

    // Stops here on a wrong count, since the lines below index into the list. The whole list is
    // printed to show which effect was missing or extra.
    ASSERT_EQ(m_effects->events.size(), 5) << m_effects->events.join('\n').toStdString();
    EXPECT_EQ(m_effects->events[0], "modal+spinner: Processing ...");
    // Compared by its beginning, because the rest is the text of the transport error. This message
    // comes while the spinner is still open; the road closes the spinner and then shows its own.
    EXPECT_TRUE(m_effects->events[1].startsWith("sheet: Unable to login  : ")) << m_effects->events[1].toStdString();
    EXPECT_EQ(m_effects->events[2], "close");
    EXPECT_EQ(m_effects->events[3], "sheet: Unable to login. Connection Error : Make sure you are online");
    const SessionState &session = SessionState::instance();
    EXPECT_TRUE(session.activeSessions.isEmpty());
    EXPECT_TRUE(session.activeSessionsMap.empty());
    EXPECT_TRUE(session.userSessionMap.isEmpty());
}

TEST_F(LoginRoadTest, ASecondUserNeverSendsTheFirstUsersTokenOrPassword)
{
    FakeHttpServer foreign;
    // Answers according to the user name in the body, so the token received shows whose
    // credentials reached the server: "T-ann" for ann, "T-bob" for anyone else.
    server.route("POST", "/login", [](const RecordedRequest &request) {
        const bool ann = request.body.contains("\"ann\"");
        return FakeResponse::json(ann ? R"({"token":"T-ann"})" : R"({"token":"T-bob"})");
    });
    foreign.route("POST", "/login", FakeResponse::json(R"({"token":"T-foreign"})"));
    auto erp = jwtInstance(1, server);
    auto other = jwtInstance(2, foreign); // another instance of the same kind, on another host
    load({erp, other});

    press(road(erp, QStringLiteral("ann"), QStringLiteral("pw-ann")));
    // Without a token for Ann the searches below would succeed without proving anything.
    ASSERT_EQ(erp->accessToken, "T-ann");

    // Bob signs in to the other instance while Ann's session lasts.
    press(road(other, QStringLiteral("bob"), QStringLiteral("pw-bob")));
    ASSERT_EQ(foreign.requests().size(), 1u);
    const QByteArray toForeign = allOf(foreign.requests().front());
    EXPECT_FALSE(toForeign.contains("T-ann")) << toForeign.toStdString();
    EXPECT_FALSE(toForeign.contains("pw-ann"));
    // The closing quote ties the search to the end of a JSON text value, here the user name "ann".
    EXPECT_FALSE(toForeign.contains("ann\""));

    // Ann's session ends; Bob signs in to her instance.
    ActiveSessions::removeSession(QStringLiteral("C1"));
    // C1 is the code of the instance with id 1. Ending the session must also clear the token on
    // the shared instance object, because Bob's login uses that same object next.
    EXPECT_FALSE(erp->accessToken);
    press(road(erp, QStringLiteral("bob"), QStringLiteral("pw-bob")));
    // Ann's login and Bob's, so back() is the request to inspect.
    ASSERT_EQ(server.requests().size(), 2u);
    const QByteArray second = allOf(server.requests().back());
    EXPECT_FALSE(second.contains("T-ann")) << second.toStdString();
    EXPECT_FALSE(second.contains("pw-ann"));
    EXPECT_EQ(erp->accessToken, "T-bob");
    // The slot belongs to the kind, so it has to hold the password of the latest login.
    EXPECT_EQ(SessionState::instance().activeSessionsMap.at(EntityType::oracleCloudSimilar).password, "pw-bob");
}

TEST_F(LoginRoadTest, AnOracleCloudJwtLoginCarriesOnlyItsOwnUsersBasicCredentials)
{
    FakeHttpServer first;
    first.route("POST", "/login", FakeResponse::json(R"({"token":"T-ann"})"));
    server.route("POST", "/login", FakeResponse::json(R"({"token":"T-bob"})"));
    // Both instances are of the same kind but have different servers, so anything kept per kind
    // from the first login could slip into the second one's request.
    auto fusionA = jwtInstance(1, first, EntityType::oracleCloud);
    auto fusionB = jwtInstance(2, server, EntityType::oracleCloud);
    load({fusionA, fusionB});

    press(road(fusionA, QStringLiteral("ann"), QStringLiteral("pw-ann")));
    press(road(fusionB, QStringLiteral("bob"), QStringLiteral("pw-bob")));

    ASSERT_EQ(server.requests().size(), 1u);
    const QByteArray sent = allOf(server.requests().front());
    // HTTP basic authentication sends "user:password" in Base64. The encoded form has to be
    // searched for, since the plain text would not show up in the header.
    EXPECT_FALSE(sent.contains(QByteArray("ann:pw-ann").toBase64())) << sent.toStdString();
    EXPECT_FALSE(sent.contains("T-ann"));
    // Only one Oracle Cloud session remains: the second.
    EXPECT_EQ(SessionState::instance().activeSessions, QList<std::shared_ptr<AppInstance>>({fusionB}));
}

TEST_F(LoginRoadTest, TheSampleInstanceLogsInWithoutAnyRequestOrBuiltInCredentials)
{
    auto sample = instance(0, EntityType::local, AuthorizationType::noAuth);
    // Replaces the code "C0" that the helper derives from the id, so the events and the session
    // map show "SAMPLE".
    sample->instanceCode = QStringLiteral("SAMPLE");
    load({sample});

    auto once = road(sample, QStringLiteral("typed"), QStringLiteral("typed"));
    press(once);

    EXPECT_EQ(m_effects->events, QStringList({"modal+spinner: Processing ...", "dashboard: SAMPLE", "js"}));
    // Both fields held "typed" before the press. The road overwrites them with the sample
    // credentials from the settings, and this test's settings file has none.
    EXPECT_EQ(m_userName.text(), "") << "the sample instance has no built-in user";
    EXPECT_EQ(m_password.text(), "");
    const SessionState &session = SessionState::instance();
    EXPECT_EQ(session.userSessionMap.keys(), QList<QString>({"SAMPLE"}));
    // The sample login gets a row in userSessionMap but is kept out of the two active session
    // stores.
    EXPECT_TRUE(session.activeSessions.isEmpty());
    EXPECT_TRUE(session.activeSessionsMap.empty());
    // Signing in again simply starts a new login.
    press(once);
    // The row for SAMPLE exists by now, and for another instance such a row makes the road refuse.
    // The fields are empty as well, yet the second press goes through. The events were not
    // cleared, hence two.
    EXPECT_EQ(m_effects->events.count("dashboard: SAMPLE"), 2);
}

TEST_F(LoginRoadTest, TheSampleInstanceTakesItsCredentialsFromTheSettingsWhenSomeoneSetsThem)
{
    // Set before the press, which copies it into the field. No password is set, so that field
    // stays empty.
    m_prefs->setValue(LoginRoad::kSampleUserNameSetting, QStringLiteral("demo"));
    auto sample = instance(0, EntityType::local, AuthorizationType::noAuth);
    load({sample});
    press(road(sample));
    EXPECT_EQ(m_userName.text(), "demo");
    EXPECT_EQ(m_password.text(), "");
}

TEST_F(LoginRoadTest, PressesThatStopBeforeAnyRequest)
{
    // The route answers with a token, so a request that slipped through would end in a login and
    // not just in an error.
    server.route("POST", "/login", FakeResponse::json(R"({"token":"t"})"));
    auto erp = jwtInstance(4, server);
    load({erp});

    // No instance chosen: nothing at all.
    press(road(nullptr, QStringLiteral("ann"), QStringLiteral("pw")));
    EXPECT_TRUE(m_effects->events.isEmpty());

    // Missing or "null" credentials.
    for (const auto &[user, password] : {std::pair{"ann", ""}, std::pair{"", "pw"}, std::pair{"null", "pw"},
                                         std::pair{"ann", "{}"}}) {
        // The four cases share one recorder, so each needs an empty list to compare against.
        m_effects->events.clear();
        press(road(erp, QString::fromLatin1(user), QString::fromLatin1(password)));
        // The texts "null" and "{}" count as missing, just like an empty field. The road stops
        // before the spinner, so there is neither a "close" nor a "js" line.
        EXPECT_EQ(m_effects->events, QStringList({"modal: Enter login credentials for the selected instance"}))
            << user << "/" << password;
    }

    // An existing session of the instance.
    SessionState::instance().userSessionMap.insert(QStringLiteral("C4"), std::make_shared<UserSession>(UserSession{erp}));
    m_effects->events.clear();
    press(road(erp, QStringLiteral("ann"), QStringLiteral("pw")));
    // This refusal comes later than the two above: the spinner is already open, so it has to be
    // closed before the message, and "js" still follows. A row in userSessionMap is enough to
    // cause it, as activeSessions is empty here.
    EXPECT_EQ(m_effects->events, QStringList({"modal+spinner: Processing ...", "close",
                                              "sheet: An active session exists for the instance. Exit the session to re-login", "js"}));
    // Covers the presses of the whole test, as the recorded requests are not cleared in between.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(SessionState::instance().activeSessions.isEmpty());
}

TEST_F(LoginRoadTest, BasicAndUnauthenticatedInstancesReachTheDashboardWithoutARequest)
{
    // The host is the fake server, so a request sent to it during the login would be noticed
    // below.
    auto basic = instance(5, EntityType::msDynamics, AuthorizationType::basic, server.url().toString());
    auto keyed = instance(6, EntityType::sapHanaCloud, AuthorizationType::basic, server.url().toString());
    keyed->loginKey = QStringLiteral("api-key");
    // Has neither a kind nor an authorisation type. The road still lets it in and writes the kind
    // it assumes back into this same object.
    auto untyped = instance(8, std::nullopt, std::nullopt, server.url().toString());
    load({basic, keyed, untyped});

    press(road(basic, QStringLiteral("ann"), QStringLiteral("anything")));
    press(road(keyed)); // a login key needs no user name or password
    press(road(untyped, QStringLiteral("bob"), QStringLiteral("pw")));

    EXPECT_TRUE(server.requests().empty());
    // Counts the lines that contain the word, whichever instance they name. The three instances
    // log in as different kinds, so none replaces another.
    EXPECT_EQ(m_effects->events.filter("dashboard").size(), 3) << m_effects->events.join('\n').toStdString();
    EXPECT_EQ(untyped->type, EntityType::oracleCloud) << "an instance without a kind logs in as Oracle Cloud";
    EXPECT_EQ(SessionState::instance().userSessionMap.keys(), QList<QString>({"C5", "C6", "C8"}));
}

TEST_F(LoginRoadTest, OnlyTheSingleSessionKindsDropTheEarlierSessionOfTheirKind)
{
    auto fusion1 = instance(11, EntityType::oracleCloud, AuthorizationType::basic, server.url().toString());
    auto fusion2 = instance(12, EntityType::oracleCloud, AuthorizationType::basic, server.url().toString());
    auto own1 = instance(13, EntityType::oracleCloudSimilar, AuthorizationType::basic, server.url().toString());
    auto own2 = instance(14, EntityType::oracleCloudSimilar, AuthorizationType::basic, server.url().toString());
    load({fusion1, fusion2, own1, own2});
    // The instance code doubles as the user name, which later shows whose credentials a slot
    // holds.
    for (const auto &chosen : {fusion1, fusion2, own1, own2})
        press(road(chosen, chosen->instanceCode.value_or(QString()), QStringLiteral("pw")));

    const SessionState &session = SessionState::instance();
    // The second Oracle Cloud login removes the first, while the two of the other kind stay side
    // by side, in the order of their logins.
    EXPECT_EQ(session.activeSessions, QList<std::shared_ptr<AppInstance>>({fusion2, own1, own2}));
    // Although both sessions of this kind are active, the map has one slot for them, so the later
    // login, C14, has overwritten C13.
    EXPECT_EQ(session.activeSessionsMap.at(EntityType::oracleCloudSimilar).username, "C14");
    EXPECT_EQ(session.activeSessionsMap.at(EntityType::oracleCloud).instance, fusion2);
    EXPECT_EQ(session.userSessionMap.size(), 4) << "every login keeps its row in the sessions list";
}

TEST_F(LoginRoadTest, AnOAuthInstanceOpensItsLoginPageAndReplacesItsKindsCredentials)
{
    auto basic = instance(21, EntityType::salesForce, AuthorizationType::basic, server.url().toString());
    auto oauth = instance(22, EntityType::salesForce, AuthorizationType::OAuth2Local, server.url().toString());
    oauth->userName = QStringLiteral("stored");
    load({basic, oauth});
    // Fills the slot of this kind with Ann's password, so that the next press has something to
    // replace.
    press(road(basic, QStringLiteral("ann"), QStringLiteral("pw-ann")));
    m_effects->events.clear();

    press(road(oauth));

    // The road hands over to the login page and ends there, so no dashboard line appears, although
    // no credentials were typed and none are asked for.
    EXPECT_EQ(m_effects->events, QStringList({"modal+spinner: Processing ...", "auth: C22", "js"}));
    const ActiveSession &kind = SessionState::instance().activeSessionsMap.at(EntityType::salesForce);
    EXPECT_EQ(kind.instance, oauth);
    // The slot now names the OAuth instance. Ann's password must be gone from it, or it would be
    // paired with an instance it does not belong to.
    EXPECT_TRUE(kind.password.isEmpty());
    // Opening the page is not yet a login, so no session row exists at this point.
    EXPECT_FALSE(SessionState::instance().userSessionMap.contains("C22"));
}

TEST_F(LoginRoadTest, AnInvalidFormEndsTheAttemptWithoutASession)
{
    server.route("POST", "/login", FakeResponse::json(R"({"token":"t"})"));
    auto erp = jwtInstance(9, server);
    load({erp});
    // The credentials below are filled in, so the press gets past the check for missing ones and
    // fails because of the form's answer alone.
    m_form->valid = false;
    press(road(erp, QStringLiteral("ann"), QStringLiteral("pw")));
    EXPECT_TRUE(server.requests().empty());
    // Nothing follows the full stop and blank, as this failure has no further reason to give. The
    // search matches a whole event, not a part of one.
    EXPECT_TRUE(m_effects->events.contains("sheet: Unable to login. ")) << m_effects->events.join('\n').toStdString();
    EXPECT_TRUE(SessionState::instance().activeSessions.isEmpty());
    EXPECT_TRUE(SessionState::instance().activeSessionsMap.empty());
}

TEST_F(LoginRoadTest, NoLogLineEverHoldsThePassword)
{
    // A Qt message handler is a plain function pointer, so the lambda cannot capture and needs a
    // static list. Being static, the list survives a repeated run and is cleared first.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        lines << text;
    });
    FakeHttpServer plain;
    // The user details cannot be decoded, so the login fails after the password was sent, and the
    // messages of that path are collected too.
    plain.route("POST", "/login", FakeResponse::json(R"({"token":"t","userDetails":"broken"})"));
    auto erp = jwtInstance(10, plain);
    load({erp});
    press(road(erp, QStringLiteral("ann"), QStringLiteral("s3cret-pw")));
    // Put back before the expectations, so that later messages no longer go into the static list.
    qInstallMessageHandler(previous);
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains("s3cret-pw")) << line.toStdString();
}

// Needs no fixture, since plainHttpWarning is static and judges the instance it is given.
TEST(LoginRoadRules, PlainHttpLoginsOffThisMachineAreWarnedAbout)
{
    struct Case {
        const char *loginUrl;
        bool warned;
    };
    // The scheme is compared without regard to case, and an address in a private network still
    // counts as another machine. Plain HTTP passes without a warning for the IPv4 and IPv6
    // loopback addresses and for localhost.
    for (const Case c : {Case{"http://erp.example.com/login", true}, Case{"HTTP://10.0.0.5:8080/login", true},
                         Case{"https://erp.example.com/login", false}, Case{"http://127.0.0.1:8080/login", false},
                         Case{"http://localhost/login", false}, Case{"http://[::1]/login", false}}) {
        AppInstance erp;
        erp.instanceCode = QStringLiteral("ERP");
        erp.loginUrl = QString::fromLatin1(c.loginUrl);
        const std::optional<QString> warning = LoginRoad::plainHttpWarning(erp);
        EXPECT_EQ(warning.has_value(), c.warned) << c.loginUrl;
    }
}

} // namespace
