#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/session/global_states.h"

#include <gtest/gtest.h>

namespace {

class SessionsAndTitles : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }

    static std::shared_ptr<AppInstance> instance(const QString &code, EntityType type)
    {
        auto i = std::make_shared<AppInstance>();
        i->instanceCode = code;
        i->type = type;
        return i;
    }
};

TEST_F(SessionsAndTitles, InstanceCodeDecidesWhenGivenWhateverTheKind)
{
    auto &s = GlobalStates::state();
    auto oracle = instance("ORA1", EntityType::oracleCloud);
    s.activeSessions = {oracle};
    s.activeSessionsMap[EntityType::oracleCloud] = {"user", "secret", oracle};

    EXPECT_EQ(GlobalStates::getAppInstance(EntityType::oracleCloud, QStringLiteral("ORA1")), oracle);
    EXPECT_EQ(GlobalStates::getAppInstance(EntityType::oracleCloud, QStringLiteral("OTHER")), nullptr);
    EXPECT_EQ(GlobalStates::getAppInstance(EntityType::oracleCloud), oracle);
    EXPECT_EQ(GlobalStates::getAppInstance(EntityType::sapHana), nullptr);
    EXPECT_EQ(GlobalStates::getAppInstance(std::nullopt), nullptr);
}

TEST_F(SessionsAndTitles, WithoutActiveSessionsThereIsNoInstance)
{
    auto &s = GlobalStates::state();
    s.activeSessionsMap[EntityType::oracleCloud] = {"user", "secret", instance("ORA1", EntityType::oracleCloud)};
    EXPECT_EQ(GlobalStates::getAppInstance(EntityType::oracleCloud), nullptr);
    EXPECT_EQ(GlobalStates::getAppInstance(EntityType::oracleCloud, QStringLiteral("ORA1")), nullptr);
}

TEST_F(SessionsAndTitles, DefaultLocalInstanceIsMadeOnce)
{
    const auto local = GlobalStates::defaultLocalInstance();
    EXPECT_EQ(local->id, 999);
    EXPECT_EQ(local->instanceCode, "local");
    EXPECT_EQ(local->instanceName, "Local");
    EXPECT_EQ(local->authorizationType, AuthorizationType::basic);
    EXPECT_EQ(local->type, EntityType::local);
    EXPECT_EQ(GlobalStates::defaultLocalInstance(), local);
}

TEST_F(SessionsAndTitles, DocTitleFromNameOrPathWithSapServicePathsCut)
{
    struct Case {
        EntityType type;
        std::optional<QString> name;
        std::optional<QString> path;
        QString expected;
    };
    const Case cases[] = {
        {EntityType::sapHanaCloud, "API_PRODUCT_SRV/A Product", std::nullopt, "Product"},
        {EntityType::sapHana, std::nullopt, "sap/opu/API_BP/A BusinessPartner", "Business Partner"},
        {EntityType::oracleCloud, std::nullopt, "purchaseOrders", "Purchase Orders"},
        {EntityType::oracleCloud, "Work Orders", "workOrders", "Work Orders"},
    };
    for (const auto &c : cases) {
        EntityDefinition definition;
        definition.entityType = c.type;
        definition.entityName = c.name;
        definition.entityPath = c.path;
        GlobalStates::setDocTitle(definition);
        ASSERT_TRUE(GlobalStates::state().docTitle);
        EXPECT_EQ(GlobalStates::state().docTitle->trimmed(), c.expected);
    }
}

} // namespace
