/*
 * Checks which HTTP headers getRESTHeaderForJson and getRESTHeaderForSAP produce and which host
 * getHostDetails answers. The first argument of the JSON call chooses the road: with false the
 * headers are worked out per request from the instance or its id, with true they normally come
 * from a login map kept in SessionState. Such a map is filled from the active session, by the
 * first request that needs it or by setLoginMapData, and then stays until it is rebuilt. The tests
 * share that singleton state, so the fixture resets it around each one.
 */
#include "core/metadata/app_instance.h"
#include "core/session/host_address.h"
#include "core/session/rest_headers.h"
#include "core/session/session_state.h"
#include "core/shell/global_states.h"
#include "support/printers.h"
#include "support/signed_in_session.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>


namespace {

const QString kJson = QStringLiteral("application/json");
const QString kAction = QStringLiteral("application/vnd.oracle.adf.action+json");

class SessionHeaders : public testing::Test {
protected:
    // Tokens, sessions and login maps live in process-wide state. A map left over from an earlier
    // test would be answered as already built.
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

// Per-request headers by authorisation road.
struct HeaderCase {
    // Becomes the last part of the test's name through the lambda below, so it has to be unique in
    // the suite and made of letters, digits and underscores only; GoogleTest rejects other
    // characters.
    const char *name;
    std::optional<AuthorizationType> auth;
    std::optional<QString> accessToken;
    std::optional<QString> idToken;
    bool storedJwt;
    std::optional<HrefLinkType> linkType;
    HeaderMap expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure;
// without it the struct would be shown as raw bytes.
void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.name; }

class RequestHeaders : public SessionHeaders, public testing::WithParamInterface<HeaderCase> {};

TEST_P(RequestHeaders, HoldContentTypeAndTheInstancesAuthorisation)
{
    const HeaderCase &c = GetParam();
    auto erp = sessionInstance(QStringLiteral("https://erp.example.com"));
    erp->authorizationType = c.auth;
    erp->userName = QStringLiteral("ann");
    // Contains a colon itself: the encoded text must be ann:pa:ss, whose Base64 is YW5uOnBhOnNz,
    // with nothing cut or escaped at the second colon.
    erp->password = QStringLiteral("pa:ss");
    erp->accessToken = c.accessToken;
    erp->idToken = c.idToken;
    if (c.storedJwt)
        SessionState::instance().jwsToken[41] = QStringLiteral("jwt-from-login");

    EXPECT_EQ(session::getRESTHeaderForJson(false, {.appInstance = erp.get(), .linkType = c.linkType}),
              c.expected);
}

// OAuth2 sends the id token even though an access token is present, and OAuth2Local without an id
// token sends no authorization at all. JWT prefers the instance's access token, then the token
// stored at login, then nothing. noAuth still sends an access token if it has one. An action link
// changes the content type and leaves the credentials alone.
INSTANTIATE_TEST_SUITE_P(
    Roads, RequestHeaders,
    testing::Values(
        HeaderCase{"basic", AuthorizationType::basic, std::nullopt, std::nullopt, false, std::nullopt,
                   {{"Content-Type", kJson}, {"authorization", "Basic YW5uOnBhOnNz"}}},
        HeaderCase{"oauth_uses_id_token", AuthorizationType::OAuth2, QStringLiteral("access"), QStringLiteral("idt"),
                   false, std::nullopt, {{"Content-Type", kJson}, {"authorization", "Bearer idt"}}},
        HeaderCase{"oauth_local_without_id_token", AuthorizationType::OAuth2Local, QStringLiteral("access"),
                   std::nullopt, false, std::nullopt, {{"Content-Type", kJson}}},
        HeaderCase{"jwt_access_token_wins", AuthorizationType::JWT, QStringLiteral("live"), std::nullopt, true,
                   std::nullopt, {{"Content-Type", kJson}, {"authorization", "Bearer live"}}},
        HeaderCase{"jwt_stored_token", AuthorizationType::JWT, std::nullopt, std::nullopt, true, std::nullopt,
                   {{"Content-Type", kJson}, {"authorization", "Bearer jwt-from-login"}}},
        HeaderCase{"jwt_without_token", AuthorizationType::JWT, std::nullopt, std::nullopt, false, std::nullopt,
                   {{"Content-Type", kJson}}},
        HeaderCase{"no_auth_with_token", AuthorizationType::noAuth, QStringLiteral("t"), std::nullopt, false,
                   std::nullopt, {{"Content-Type", kJson}, {"authorization", "Bearer t"}}},
        HeaderCase{"action_link", AuthorizationType::basic, std::nullopt, std::nullopt, false, HrefLinkType::action,
                   {{"Content-Type", kAction}, {"authorization", "Basic YW5uOnBhOnNz"}}},
        HeaderCase{"child_link", std::nullopt, std::nullopt, std::nullopt, false, HrefLinkType::child,
                   {{"Content-Type", kJson}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Basic credentials are user, colon, password, so an empty password leaves "ann:", encoded as
// YW5uOg==. Without the colon the server could not split the pair.
TEST_F(SessionHeaders, BasicWithEmptyPasswordKeepsTheColon)
{
    auto erp = sessionInstance(QStringLiteral("https://erp"));
    erp->authorizationType = AuthorizationType::basic;
    erp->userName = QStringLiteral("ann");
    const HeaderMap headers = session::getRESTHeaderForJson(false, {.appInstance = erp.get()});
    EXPECT_EQ(headers.value(QStringLiteral("authorization")), QStringLiteral("Basic YW5uOg=="));
}

TEST_F(SessionHeaders, StoredTokenIsFoundByInstanceIdNeverByCode)
{
    SessionState::instance().jwsToken[7] = QStringLiteral("tok");
    EXPECT_EQ(session::getRESTHeaderForJson(false, {.instanceId = 7}),
              (HeaderMap{{"Content-Type", kJson}, {"authorization", "Bearer tok"}}));
    EXPECT_EQ(session::getRESTHeaderForJson(false, {.instanceId = 8}), (HeaderMap{{"Content-Type", kJson}}));
    // Two instances may share a code: the code alone finds nothing.
    EXPECT_EQ(session::getRESTHeaderForJson(false, {.instanceCode = QStringLiteral("ERP1")}),
              (HeaderMap{{"Content-Type", kJson}}));
    // A given instance's id replaces the named one.
    auto erp = sessionInstance(QStringLiteral("https://erp"));
    // The lookup uses the id of erp, under which nothing is stored; the token of id 7 must not be
    // attached to a request for another instance.
    EXPECT_EQ(session::getRESTHeaderForJson(false, {.appInstance = erp.get(), .instanceId = 7}),
              (HeaderMap{{"Content-Type", kJson}}));
    auto sameCode = sessionInstance(QStringLiteral("https://other"));
    sameCode->id = 7;
    EXPECT_EQ(session::getRESTHeaderForJson(false, {.appInstance = sameCode.get()}),
              (HeaderMap{{"Content-Type", kJson}, {"authorization", "Bearer tok"}}));
}

TEST_F(SessionHeaders, OracleSessionMapIsBuiltOnceAndAnsweredAsACopy)
{
    startSession(EntityType::oracleCloud, sessionInstance(QStringLiteral("https://fa.example.com")));
    const HeaderMap action = session::getRESTHeaderForJson(true, {.linkType = HrefLinkType::action});
    EXPECT_EQ(action, (HeaderMap{{"authorization", "Basic YW5uOnMzY3JldA=="}, {"Content-Type", kAction}}));

    const HeaderMap plain = session::getRESTHeaderForJson(true);
    EXPECT_EQ(plain.value(QStringLiteral("Content-Type")), kJson);
    // The earlier request keeps the content type it was built with.
    EXPECT_EQ(action.value(QStringLiteral("Content-Type")), kAction);
    EXPECT_EQ(SessionState::instance().oracleCloudLoginMapData.value(QStringLiteral("Content-Type")), kJson);

    // A second login of the kind does not leak into the map until it is rebuilt.
    startSession(EntityType::oracleCloud, sessionInstance(QStringLiteral("https://fa.example.com")), "bob", "pw");
    // Still ann:s3cret: a filled map is answered without looking at the session again, so after a
    // new login setLoginMapData has to run before the new credentials are sent.
    EXPECT_EQ(session::getRESTHeaderForJson(true).value(QStringLiteral("authorization")),
              QStringLiteral("Basic YW5uOnMzY3JldA=="));
    session::setLoginMapData(EntityType::oracleCloud);
    EXPECT_EQ(session::getRESTHeaderForJson(true).value(QStringLiteral("authorization")),
              QStringLiteral("Basic Ym9iOnB3"));
}

TEST_F(SessionHeaders, OracleSimilarTakesThePerRequestRoad)
{
    startSession(EntityType::oracleCloud, sessionInstance(QStringLiteral("https://fa")));
    // oracleCloudSimilar overrides the true argument: the request neither uses nor fills the
    // oracleCloud map, and with no instance or id given it carries no credentials, despite the
    // active session.
    const HeaderMap headers = session::getRESTHeaderForJson(true, {.entityType = EntityType::oracleCloudSimilar});
    EXPECT_EQ(headers, (HeaderMap{{"Content-Type", kJson}}));
    EXPECT_TRUE(SessionState::instance().oracleCloudLoginMapData.isEmpty());
}

TEST_F(SessionHeaders, WithoutSessionTheOracleMapHoldsOnlyTheContentType)
{
    // A map built without a session has no credentials and must not count as finished, otherwise
    // requests after the login would go on without authorization.
    EXPECT_EQ(session::getRESTHeaderForJson(true), (HeaderMap{{"Content-Type", kJson}}));
    // Rebuilt at the next request once a session exists.
    startSession(EntityType::oracleCloud, sessionInstance(QStringLiteral("https://fa")));
    EXPECT_EQ(session::getRESTHeaderForJson(true).size(), 2);
}

TEST_F(SessionHeaders, SapMapKeepsBothCsrfEntriesAndAnswersCopies)
{
    auto sap = sessionInstance(QStringLiteral("https://sap.example.com"));
    startSession(EntityType::sapHanaCloud, sap);
    const HeaderMap read = session::getRESTHeaderForSAP();
    EXPECT_EQ(read, (HeaderMap{{"Accept", kJson}, {"Authorization", "Basic YW5uOnMzY3JldA=="}, {"x-csrf-token", "fetch"}}));

    SessionState::instance().currentCSRFToken = QStringLiteral("tok-1");
    // With true the received token is added under X-CSRF-Token. The keys of the map are
    // case-sensitive, so it sits beside the lower-case entry rather than replacing it.
    const HeaderMap write = session::getRESTHeaderForSAP(true);
    EXPECT_EQ(write.value(QStringLiteral("X-CSRF-Token")), QStringLiteral("tok-1"));
    EXPECT_EQ(write.value(QStringLiteral("x-csrf-token")), QStringLiteral("fetch"));
    EXPECT_FALSE(read.contains(QStringLiteral("X-CSRF-Token")));

    SessionState::instance().currentCSRFToken = QStringLiteral("tok-2");
    (void)session::getRESTHeaderForSAP(true);
    // A new token reaches later requests only; the map handed out with tok-1 is a separate copy,
    // so a request already prepared is not altered.
    EXPECT_EQ(write.value(QStringLiteral("X-CSRF-Token")), QStringLiteral("tok-1"));
}

TEST_F(SessionHeaders, SapTokenNotYetReceivedIsNotSent)
{
    startSession(EntityType::sapHanaCloud, sessionInstance(QStringLiteral("https://sap")));
    // Before a token arrives the shared map already has an X-CSRF-Token entry, but the answered
    // copy leaves it out, so the server gets no token header without a token.
    const HeaderMap write = session::getRESTHeaderForSAP(true);
    EXPECT_FALSE(write.contains(QStringLiteral("X-CSRF-Token")));
    EXPECT_TRUE(SessionState::instance().sapCloudLoginMapData.contains(QStringLiteral("X-CSRF-Token")));
}

TEST_F(SessionHeaders, SapApiKeyReplacesBasicCredentials)
{
    auto sap = sessionInstance(QStringLiteral("https://sandbox.api.sap.com"));
    sap->loginKey = QStringLiteral("key-123");
    startSession(EntityType::sapHanaCloud, sap);
    // Builds the map directly, without a request. With loginKey set the key goes out as APIKey and
    // no Authorization entry is made, although the session has a user and password.
    session::setLoginMapData(EntityType::sapHanaCloud);
    const auto &map = SessionState::instance().sapCloudLoginMapData;
    EXPECT_EQ(map.value(QStringLiteral("APIKey")), QStringLiteral("key-123"));
    EXPECT_FALSE(map.contains(QStringLiteral("Authorization")));
}

TEST_F(SessionHeaders, LoginMapsOfOtherKindsOrWithoutSessionStayAsTheyWere)
{
    SessionState::instance().oracleCloudLoginMapData = {{QStringLiteral("x"), QStringLiteral("y")}};
    // With no oracleCloud session there is nothing to build from, so the call leaves the x entry
    // in place instead of clearing the map.
    session::setLoginMapData(EntityType::oracleCloud);
    startSession(EntityType::sapHana, sessionInstance(QStringLiteral("https://onprem")));
    session::setLoginMapData(EntityType::sapHana);
    EXPECT_EQ(SessionState::instance().oracleCloudLoginMapData, (HeaderMap{{"x", "y"}}));
    EXPECT_TRUE(SessionState::instance().sapCloudLoginMapData.isEmpty());
}

// Basic credentials over plain http to another machine are announced, never shown.
struct CapturedLog {
    // Static because qInstallMessageHandler takes a plain function pointer, which can carry no
    // object; each case clears the list before it installs the handler.
    static inline QStringList lines;
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { lines.append(message); }
};

TEST_F(SessionHeaders, PlainHttpBasicCredentialsAreWarnedAboutWithoutTheSecret)
{
    struct Case {
        QString host;
        bool warns;
    };
    const QList<Case> cases{{"http://erp.example.com", true},   {"HTTP://erp.example.com:8080/x", true},
                            {"https://erp.example.com", false}, {"http://127.0.0.1:8080", false},
                            {"http://localhost", false},        {"http://[::1]:9000", false}};
    QLoggingCategory::setFilterRules(QStringLiteral("pontum.session.warning=true"));
    for (const Case &c : cases) {
        CapturedLog::lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&CapturedLog::handler);
        auto erp = sessionInstance(c.host);
        erp->authorizationType = AuthorizationType::basic;
        erp->userName = QStringLiteral("ann");
        erp->password = QStringLiteral("TopSecret");
        (void)session::getRESTHeaderForJson(false, {.appInstance = erp.get()});
        qInstallMessageHandler(previous);
        EXPECT_EQ(CapturedLog::lines.size(), c.warns ? 1 : 0) << c.host.toStdString();
        for (const QString &line : CapturedLog::lines) {
            EXPECT_FALSE(line.contains(QStringLiteral("TopSecret")));
            EXPECT_FALSE(line.contains(QStringLiteral("YW5u"))); // no Base64 of the credentials
        }
    }
}

// Hosts of the active sessions.
TEST_F(SessionHeaders, HostDetailsUseOnePortRuleWithOrWithoutAnInstance)
{
    auto withPort = sessionInstance(QStringLiteral("https://fa.example.com"), 8443);
    auto withoutPort = sessionInstance(QStringLiteral("https://fa.example.com"));
    EXPECT_EQ(session::getHostDetails(EntityType::oracleCloud, withPort.get()),
              QStringLiteral("https://fa.example.com:8443"));
    EXPECT_EQ(session::getHostDetails(EntityType::oracleCloud, withoutPort.get()),
              QStringLiteral("https://fa.example.com"));
    EXPECT_EQ(session::getHostDetails(EntityType::oracleCloud), std::nullopt);

    startSession(EntityType::oracleCloud, withPort);
    EXPECT_EQ(session::getHostDetails(EntityType::oracleCloud), QStringLiteral("https://fa.example.com:8443"));
    EXPECT_EQ(session::getHostDetails(EntityType::sapHanaCloud), std::nullopt);

    // Without a host there is no address to answer: the port alone gives std::nullopt, and the
    // host of the active session is not used instead.
    auto noHost = std::make_shared<AppInstance>();
    noHost->hostPort = 1;
    EXPECT_EQ(session::getHostDetails(EntityType::oracleCloud, noHost.get()), std::nullopt);
}

} // namespace
