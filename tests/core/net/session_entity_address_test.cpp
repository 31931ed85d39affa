#include "core/net/entity_address.h"
#include "core/session/host_address.h"
#include "core/shell/global_states.h"
#include "support/printers.h"
#include "support/signed_in_session.h"

#include <gtest/gtest.h>

// Addresses of entities on the logged-in session of their kind.
namespace {

class SessionAddress : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

struct UrlCase {
    const char *name;
    std::optional<QString> module;
    QString path;
    std::optional<EntityType> type;
    std::optional<QString> expected;
};

void PrintTo(const UrlCase &c, std::ostream *os) { *os << c.name; }

class SessionEntityUrl : public SessionAddress, public testing::WithParamInterface<UrlCase> {};

TEST_P(SessionEntityUrl, JoinsSessionHostModuleAndPath)
{
    startSession(EntityType::oracleCloud, sessionInstance(QStringLiteral("https://fa.example.com/")));
    startSession(EntityType::oracleCloudSimilar, sessionInstance(QStringLiteral("https://ebs.example.com"), 8000));
    startSession(EntityType::sapHanaCloud, sessionInstance(QStringLiteral("https://sap.example.com")));
    const UrlCase &c = GetParam();
    EXPECT_EQ(net::getEntityFullURL(c.module, c.path, c.type), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SessionEntityUrl,
    testing::Values(
        UrlCase{"oracle_no_doubled_slash", QStringLiteral("fscmRestApi"), "items", EntityType::oracleCloud,
                QStringLiteral("https://fa.example.com/fscmRestApi/resources/11.13.18.05/items")},
        UrlCase{"no_kind_is_oracle", QStringLiteral("crmRestApi"), "accounts", std::nullopt,
                QStringLiteral("https://fa.example.com/crmRestApi/resources/11.13.18.05/accounts")},
        UrlCase{"dynamics_reads_through_oracle", QStringLiteral("fscmRestApi"), "itemsV2", EntityType::msDynamics,
                QStringLiteral("https://fa.example.com/fscmRestApi/resources/11.13.18.05/itemsV2")},
        UrlCase{"similar_ignores_module", QStringLiteral("ignored"), "ebs/po", EntityType::oracleCloudSimilar,
                QStringLiteral("https://ebs.example.com:8000/ebs/po")},
        UrlCase{"sap_with_module", QStringLiteral("sap/opu/odata/sap/API_PRODUCT_SRV"), "A_Product",
                EntityType::sapHanaCloud,
                QStringLiteral("https://sap.example.com/sap/opu/odata/sap/API_PRODUCT_SRV/A_Product")},
        UrlCase{"sap_without_module", std::nullopt, "A_Product", EntityType::sapHanaCloud,
                QStringLiteral("https://sap.example.com/A_Product")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SessionAddress, SessionEntityUrlIsAbsentWithoutHostOrBaseApi)
{
    EXPECT_EQ(net::getEntityFullURL(QStringLiteral("m"), QStringLiteral("p"), EntityType::oracleCloud), std::nullopt);
    EXPECT_EQ(net::getEntityFullURL({}, QStringLiteral("p"), EntityType::oracleCloudSimilar), std::nullopt);
    EXPECT_EQ(net::getEntityFullURLForSAP({}, QStringLiteral("p")), std::nullopt);
    auto noBase = sessionInstance(QStringLiteral("https://fa"));
    noBase->baseApi.reset();
    startSession(EntityType::oracleCloud, noBase);
    EXPECT_EQ(session::getOracleCloudBaseApi(), std::nullopt);
    EXPECT_EQ(net::getEntityFullURL(QStringLiteral("m"), QStringLiteral("p"), EntityType::oracleCloud), std::nullopt);
}

} // namespace
