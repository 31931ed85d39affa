/*
 * Pins down which active session getAppInstance answers, the single default local instance, and
 * the search title made from an entity definition. getAppInstance depends on two parts of
 * SessionState together, the list activeSessions and the map activeSessionsMap keyed by kind, so
 * the tests fill them by hand. The fixture resets the shared state around each test.
 */
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/search/search_title.h"
#include "core/session/session_state.h"
#include "core/shell/global_states.h"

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
    SessionState &s = SessionState::instance();
    auto oracle = instance("ORA1", EntityType::oracleCloud);
    s.activeSessions = {oracle};
    // The list and the map have to name the same instance; the next test fills the map alone and
    // gets nothing back.
    s.activeSessionsMap[EntityType::oracleCloud] = {"user", "secret", oracle};

    EXPECT_EQ(SessionState::getAppInstance(EntityType::oracleCloud, QStringLiteral("ORA1")), oracle);
    // An unknown code gives null; it does not fall back to the oracleCloud session that the kind
    // alone would find.
    EXPECT_EQ(SessionState::getAppInstance(EntityType::oracleCloud, QStringLiteral("OTHER")), nullptr);
    EXPECT_EQ(SessionState::getAppInstance(EntityType::oracleCloud), oracle);
    EXPECT_EQ(SessionState::getAppInstance(EntityType::sapHana), nullptr);
    EXPECT_EQ(SessionState::getAppInstance(std::nullopt), nullptr);
}

TEST_F(SessionsAndTitles, WithoutActiveSessionsThereIsNoInstance)
{
    SessionState &s = SessionState::instance();
    s.activeSessionsMap[EntityType::oracleCloud] = {"user", "secret", instance("ORA1", EntityType::oracleCloud)};
    EXPECT_EQ(SessionState::getAppInstance(EntityType::oracleCloud), nullptr);
    EXPECT_EQ(SessionState::getAppInstance(EntityType::oracleCloud, QStringLiteral("ORA1")), nullptr);
}

TEST_F(SessionsAndTitles, DefaultLocalInstanceIsMadeOnce)
{
    const auto local = SessionState::defaultLocalInstance();
    EXPECT_EQ(local->id, 999);
    EXPECT_EQ(local->instanceCode, "local");
    EXPECT_EQ(local->instanceName, "Local");
    EXPECT_EQ(local->authorizationType, AuthorizationType::basic);
    EXPECT_EQ(local->type, EntityType::local);
    // The second call must return the same object, not just an equal one: comparing shared_ptr
    // values compares addresses.
    EXPECT_EQ(SessionState::defaultLocalInstance(), local);
}

TEST_F(SessionsAndTitles, SearchTitleFromNameOrPathWithSapServicePathsCut)
{
    struct Case {
        EntityType type;
        std::optional<QString> name;
        std::optional<QString> path;
        QString expected;
    };
    // For the SAP kinds the service path up to and including "/A " is cut, so sap/opu/API_BP/A
    // BusinessPartner leaves BusinessPartner, which is split at the capital into Business Partner.
    // Where the name is absent the path is the source; purchaseOrders also gets its first letter
    // raised.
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
        EXPECT_EQ(searchTitleOf(definition).trimmed(), c.expected);
    }
}

} // namespace
