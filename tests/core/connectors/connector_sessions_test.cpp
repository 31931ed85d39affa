/*
 * Checks how a connector follows the login state of its instance record, and what logging in or
 * out does to the state that connectors and header builders share. The tests fill the singletons
 * by hand, call RestService::init or a ConnectorSessions hook, and read the same singletons back,
 * so no request is sent. Those singletons outlive a test, which is why the fixture clears them
 * both before and after it. The last test does the same for entity details, written through
 * ConnectorEnvironment and cleared through CacheState.
 */
#include "core/connectors/app_instance_view.h"
#include "core/connectors/connector_environment.h"
#include "core/connectors/connector_sessions.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/oracle_cloud_rest.h"
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/session/rest_headers.h"
#include "core/session/session_state.h"
#include "core/shell/global_states.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class ConnectorSessionsTest : public testing::Test {
protected:
    // Tests reuse instance id 1 and code FA1, so a connector or login left by an earlier test
    // could pass for this one's own.
    ConnectorSessionsTest()
    {
        GlobalStates::reset();
        RestService::clearCache();
    }
    ~ConnectorSessionsTest() override
    {
        RestService::clearCache();
        GlobalStates::reset();
    }

    // Each credential gets its own prefix, so an assertion shows which one was used: FA1 yields
    // access-FA1, id-FA1 and oauth-FA1. The port stays unset unless a test assigns hostPort.
    static std::shared_ptr<AppInstance> oracleInstance(qint64 id, const QString &code)
    {
        auto instance = std::make_shared<AppInstance>(id, EntityType::oracleCloud, QStringLiteral("Fusion"), code,
                                                      QStringLiteral("https://fa.example"), std::nullopt,
                                                      AuthorizationType::OAuth2, std::nullopt);
        instance->accessToken = QStringLiteral("access-") + code;
        instance->idToken = QStringLiteral("id-") + code;
        instance->oAuthClient = std::make_shared<BearerOAuthClient>(QStringLiteral("oauth-") + code);
        return instance;
    }
};

} // namespace

TEST_F(ConnectorSessionsTest, ConnectorOfAnInstanceRecordReadsItsLoginStateLive)
{
    auto instance = oracleInstance(1, QStringLiteral("FA1"));
    instance->hostPort = 8443;
    const auto connector = RestService::init(instance);
    EXPECT_NE(dynamic_cast<OracleCloudRest *>(connector.get()), nullptr);
    EXPECT_EQ(connector->appInstance().record(), instance.get());
    EXPECT_EQ(connector->appInstance().hostAddress(), QStringLiteral("https://fa.example:8443"));
    ASSERT_NE(connector->getClient(), nullptr);
    // The token comes from the client object, since accessToken on the record would have given
    // access-FA1.
    EXPECT_EQ(connector->getClient()->accessToken(), QStringLiteral("oauth-FA1"));

    // Swapping the client after init shows that the connector looks it up on the record at each
    // call. The cached connector therefore survives a token renewal.
    instance->oAuthClient = std::make_shared<BearerOAuthClient>(QStringLiteral("renewed"));
    EXPECT_EQ(connector->getClient()->accessToken(), QStringLiteral("renewed"));
    EXPECT_EQ(RestService::init(instance), connector);
}

TEST_F(ConnectorSessionsTest, EndedSessionLeavesNoCredentialForTheNextUser)
{
    auto first = oracleInstance(1, QStringLiteral("FA1"));
    SessionState &state = SessionState::instance();
    state.activeSessionsMap[EntityType::oracleCloud] = {QStringLiteral("ann"), QStringLiteral("pw"), first};
    state.oracleCloudLoginMapData = {{QStringLiteral("authorization"), QStringLiteral("Basic ann")},
                                     {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    state.jwsToken[1] = QStringLiteral("jwt-ann");
    // Only id 1 logs out below, so this entry must survive; clearing the whole map would fail the
    // test.
    state.jwsToken[2] = QStringLiteral("jwt-other-instance-same-code");
    state.oAuthValues[1] = std::make_shared<BearerOAuthClient>(QStringLiteral("registered"));
    const auto connector = RestService::init(first);

    // The view wraps the shared record, so what loggedOut clears through it is visible on first.
    AppInstanceView view(first);
    ConnectorSessions::loggedOut(view);

    EXPECT_FALSE(first->accessToken.has_value());
    EXPECT_FALSE(first->idToken.has_value());
    EXPECT_EQ(first->oAuthClient, nullptr);
    EXPECT_EQ(state.jwsToken.count(1), 0u);
    EXPECT_EQ(state.jwsToken.at(2), QStringLiteral("jwt-other-instance-same-code"));
    EXPECT_EQ(state.oAuthValues.count(1), 0u);
    EXPECT_TRUE(state.oracleCloudLoginMapData.isEmpty());
    // The session itself is gone: nothing can rebuild the login map from it.
    EXPECT_EQ(state.activeSessionsMap.count(EntityType::oracleCloud), 0u);
    // A null QString equals an empty one, so this accepts a missing header as well as a blank one.
    EXPECT_EQ(session::getRESTHeaderForJson(true).value(QStringLiteral("authorization")), QString());
    // The old connector is still held here, so its address cannot be reused and a different
    // pointer proves a new object.
    EXPECT_NE(RestService::init(first), connector);
}

TEST_F(ConnectorSessionsTest, LoginMapIsRebuiltAtEachLoginOfItsKindOnly)
{
    SessionState &state = SessionState::instance();
    state.oracleCloudLoginMapData = {{QStringLiteral("authorization"), QStringLiteral("Basic first-user")},
                                     {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    state.sapCloudLoginMapData = {{QStringLiteral("Accept"), QStringLiteral("application/json")},
                                  {QStringLiteral("Authorization"), QStringLiteral("Basic first-sap")}};

    // A login empties the map of its own kind and does not fill it; the two Oracle entries stay
    // untouched.
    ConnectorSessions::loggedIn(EntityType::sapHanaCloud);
    EXPECT_TRUE(state.sapCloudLoginMapData.isEmpty());
    EXPECT_EQ(state.oracleCloudLoginMapData.size(), 2);

    ConnectorSessions::loggedIn(EntityType::oracleCloud);
    EXPECT_TRUE(state.oracleCloudLoginMapData.isEmpty());
}

TEST_F(ConnectorSessionsTest, EntityDetailsCacheGoesWithTheOtherCaches)
{
    ConnectorEnvironment &env = ConnectorEnvironment::current();
    const QString url = QStringLiteral("https://fa.example/fscmRestApi/resources/11/itemsV2?q=x");
    env.cacheEntityDetails(url, Value::parse(R"({"items":[1]})"));
    // Stops the test if nothing was cached, because the next line dereferences what the map
    // returns for this url.
    ASSERT_TRUE(env.cachedEntityDetails(url).has_value());
    EXPECT_EQ(*CacheState::instance().formHeaderMap.value(url)->formData, Value::parse(R"({"items":[1]})"));
    // Clearing CacheState alone must be enough, so the environment may not keep a second copy of
    // the details.
    CacheState::clearAllCaches();
    EXPECT_FALSE(env.cachedEntityDetails(url).has_value());
}
