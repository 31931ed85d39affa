#include "core/foundation/enums.h"
#include "support/printers.h"

#include <gtest/gtest.h>

TEST(EnumText, ShortAndFullForms)
{
    EXPECT_EQ(toValue(EntityType::sapHanaCloud), QStringLiteral("sapHanaCloud"));
    EXPECT_EQ(toValue(std::optional<EntityType>()), QStringLiteral("null"));
    EXPECT_EQ(toFullText(FormViewMode::noFormReadOnly), QStringLiteral("FormViewMode.noFormReadOnly"));
    EXPECT_EQ(toValue(HrefLinkAction::delete_), QStringLiteral("delete"));
    EXPECT_EQ(allValues<SearchResultDisplayType>().size(), 3);
    EXPECT_EQ(allValues<EntityType>().last(), EntityType::modulePath);
}

TEST(EnumText, ParsesShortOrFullFormExactly)
{
    EXPECT_EQ(parseEnum<EntityType>(QStringLiteral("zanREST")), EntityType::zanREST);
    EXPECT_EQ(parseEnum<EntityType>(QStringLiteral("EntityType.zanREST")), EntityType::zanREST);
    EXPECT_EQ(parseEnum<HrefLinkAction>(QStringLiteral("HrefLinkAction.delete")), HrefLinkAction::delete_);
    EXPECT_FALSE(parseEnum<EntityType>(QStringLiteral("ORACLECLOUD")));
    EXPECT_FALSE(parseEnum<EntityType>(QStringLiteral("InputType.local")));
    EXPECT_FALSE(parseEnum<EntityType>(QStringLiteral(" local")));
    EXPECT_FALSE(parseEnum<EntityType>(std::optional<QString>()));
}
