#include "core/metadata/app_instance.h"
#include "core/metadata/record_reads.h"

#include "support/printers.h"
#include "record_reads_test_support.h"

#include <gtest/gtest.h>

TEST(AppInstanceFromMap, PortIdKindAndAuthorisation)
{
    struct Case {
        const char *json;
        std::optional<int> port;
        std::optional<qint64> id;
        std::optional<EntityType> type;
        std::optional<AuthorizationType> auth;
    };
    const std::vector<Case> cases{
        {R"({"host_port":8080})", 8080, std::nullopt, std::nullopt, std::nullopt},
        {R"({"hostPort":443,"host_port":8443})", 8443, std::nullopt, std::nullopt, std::nullopt},
        {R"({"hostPort":443,"host_port":"x"})", 443, std::nullopt, std::nullopt, std::nullopt},
        {R"({"id":"42","type":"EntityType.sapHana"})", std::nullopt, 42, EntityType::sapHana, std::nullopt},
        {R"({"id":"x","type":"sapHana"})", std::nullopt, std::nullopt, EntityType::sapHana, std::nullopt},
        {R"({"type":"scan"})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({"authorization_type":null,"authorizationType":"JWT"})", std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {R"({"authorizationType":"AuthorizationType.OAuth2Local"})", std::nullopt, std::nullopt, std::nullopt,
         AuthorizationType::OAuth2Local},
        {R"({"authorization_type":"OAuth2Local"})", std::nullopt, std::nullopt, std::nullopt,
         AuthorizationType::OAuth2Local},
        {R"({"authorization_type":"oauth2"})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const AppInstance i = AppInstance::fromMap(parsed(c.json));
        EXPECT_EQ(i.hostPort, c.port) << c.json;
        EXPECT_EQ(i.id, c.id) << c.json;
        EXPECT_EQ(i.type, c.type) << c.json;
        EXPECT_EQ(i.authorizationType, c.auth) << c.json;
    }
}

TEST(AppInstanceFromMap, TextFieldsUnderEitherKeyLaterWins)
{
    const AppInstance i = AppInstance::fromMap(parsed(R"({"instance_name":"A","instanceName":"B","sequence":7,
        "host_name":"erp.example.com","baseApi":"/api","desktopRedirectUrl":"http://127.0.0.1/cb",
        "password":"p","secret":"s","auth_scopes":"a,b"})"));
    EXPECT_EQ(i.instanceName, QStringLiteral("B"));
    EXPECT_EQ(i.hostName, QStringLiteral("erp.example.com"));
    EXPECT_EQ(i.baseApi, QStringLiteral("/api"));
    EXPECT_EQ(i.desktopRedirectUrl, QStringLiteral("http://127.0.0.1/cb"));
    EXPECT_EQ(i.password, QStringLiteral("p"));
    EXPECT_EQ(i.secret, QStringLiteral("s"));
    EXPECT_EQ(i.authScopes, QStringLiteral("a,b"));
    EXPECT_TRUE(i.oauthParameters.is_object() && i.oauthParameters.empty());
}

TEST(AppInstanceFromMap, WrongKindsFailTheRecord)
{
    for (const char *json : {R"({"host_name":5})", R"({"type":1})", R"({"authorization_type":true})",
                             R"({"authorization_type":null,"authorizationType":3})"}) {
        if (std::string(json).find("null") != std::string::npos) {
            // the snake_case key decides; the camelCase value is never looked at
            EXPECT_NO_THROW((void)AppInstance::fromMap(parsed(json))) << json;
            continue;
        }
        EXPECT_THROW((void)AppInstance::fromMap(parsed(json)), RecordTypeError) << json;
    }
}
