#include "core/net/search_address.h"

#include "core/metadata/entity_definition.h"

#include <gtest/gtest.h>

namespace {

struct SearchAddressCase {
    EntityType kind;
    const char *expected;
};

// One query, written by each kind's search dialect after the same base.
TEST(SearchAddress, EachKindWritesTheQueryInItsProfilesDialect)
{
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("Account"), std::nullopt, EntityType::salesForce);
    definition->elementNames = std::make_shared<EntityDefinition::OptionalTexts>(EntityDefinition::OptionalTexts{QStringLiteral("Name")});
    definition->elementValues = std::make_shared<EntityDefinition::OptionalTexts>(EntityDefinition::OptionalTexts{QStringLiteral("x")});
    const net::SearchRequest query{.definition = definition, .orderBy = Value{{"asc", "Name"}}, .pageSize = 5, .odataVersion = 2};
    const QString base = QStringLiteral("https://h/e?");
    const std::vector<SearchAddressCase> cases{
        {EntityType::oracleCloud, "https://h/e?&limit=5&ascOrderBy=Name"},
        {EntityType::oracleCloudSimilar, "https://h/e?&limit=5&ascOrderBy=Name"},
        {EntityType::sapHanaCloud, "https://h/e?$top=5&$orderby=Name%20asc"},
        {EntityType::msDynamicsBusiness, "https://h/e?$top=5&$orderby=Name%20asc"},
        {EntityType::serviceNow, "https://h/e?&sysparm_limit=5"},
        {EntityType::salesForce, "https://h/e?q=SELECT+FIELDS(ALL)+from+Account+LIMIT+5"},
        {EntityType::zanREST, "https://h/e?q=Name=ANEQx&limit=5"},
        {EntityType::local, "https://h/e?"},
    };
    for (const SearchAddressCase &c : cases)
        EXPECT_EQ(net::searchAddress(c.kind, base, query), QString::fromLatin1(c.expected)) << toValue(c.kind).toStdString();

    // QuickBooks pages inside its query text and knows no LIMIT.
    const QString quickBooks = net::searchAddress(EntityType::quickBooks, base, query);
    EXPECT_TRUE(quickBooks.startsWith(QStringLiteral("https://h/e?query=SELECT+*+from+Account+STARTPOSITION"))) << quickBooks.toStdString();
    EXPECT_FALSE(quickBooks.contains(QStringLiteral("limit"), Qt::CaseInsensitive)) << quickBooks.toStdString();
}

TEST(SearchAddress, ConditionsFollowTheDialectAndTheServicesODataVersion)
{
    net::SearchRequest query;
    query.criteria = std::vector<SearchCriteria>{{QStringLiteral("Name"), QStringLiteral("it's"), QStringLiteral("LIKE")}};
    query.pageSize = 3;
    const QString base = QStringLiteral("b?");
    query.odataVersion = 4;
    const QString v4 = net::searchAddress(EntityType::sapHanaCloud, base, query);
    query.odataVersion = 2;
    const QString v2 = net::searchAddress(EntityType::sapHanaCloud, base, query);
    EXPECT_TRUE(v4.startsWith(QStringLiteral("b?$filter=")) && v4.contains(QStringLiteral("contains"))) << v4.toStdString();
    EXPECT_TRUE(v2.contains(QStringLiteral("substringof"))) << v2.toStdString();
    for (const QString &address : {v4, v2}) {
        EXPECT_TRUE(address.endsWith(QStringLiteral("&$top=3"))) << address.toStdString();
        EXPECT_FALSE(address.contains(QStringLiteral("it's"))) << "the value is escaped: " << address.toStdString();
    }
}

} // namespace
