#include "generation_db_fixture.h"
#include "core/generation/metadata_statements.h"
#include "core/generation/post_generation_rules.h"
#include "core/metadata/record_classes.h"
#include "generation_fixtures.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

using namespace generation_fixtures;

class PostRulesTest : public GenerationDbFixture {
protected:
    void SetUp() override
    {
        GenerationDbFixture::SetUp();
        registerRecordClasses();
    }

    std::shared_ptr<MenuPath> child(const char *url, const char *code, const char *parentUrl, const char *parentCode)
    {
        auto c = path(QString::fromLatin1(url), QStringLiteral("t"), {});
        c->pathCode = QString::fromLatin1(code);
        c->parentPathUrl = QString::fromLatin1(parentUrl);
        c->parentPathCode = QString::fromLatin1(parentCode);
        return c;
    }

    // parent address | parent code | sequence, by path code
    QMap<QString, QString> parents()
    {
        QMap<QString, QString> out;
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            out.insert(QString::fromStdString(row["path_code"]),
                       QStringLiteral("%1|%2|%3").arg(QString::fromStdString(row["parent_path_url"]),
                                                      QString::fromStdString(row["parent_path_code"]))
                           .arg(row["sequence"].get<int>()));
        return out;
    }
};

TEST_F(PostRulesTest, ChildrenBelowViewObjectsStayOnlyWhenAllowed)
{
    MenuPath::PathList paths{
        path("AmAssetGroup", "am_asset_group", {}),
        child("AmFaAssetV", "AmAssetGroup_AmFaAssetV", "AmAssetGroup", "AmAssetGroup"),
        child("AmMeterReadingEv", "AmAssetGroup_AmMeterReadingEv", "AmAssetGroup", "AmAssetGroup"),
        child("AmThing?q=a={{a}}", "AmAssetGroup_AmThing", "AmAssetGroup", "AmAssetGroup"),
        child("AmInvLotTransactionDocEv", "X_InvLotTransactionDocEv_Y", "AmAssetGroup", "AmAssetGroup"),
        // Another application's view object and a path outside the prefix are never read.
        child("AmOther", "Other_AmOther", "PoHeaderEv", "PoHeaderEv"),
    };
    MetadataStatements::insertMenuPaths(database(), paths, QStringLiteral("APP"));
    auto outside = path("PoHeaderEv", "po_header_ev", {});
    outside->applicationCode = QStringLiteral("APP");
    MetadataStatements::insertMenuPaths(database(), {outside}, QStringLiteral("APP"));

    PostGenerationRules rules(QStringLiteral("APP"), QStringLiteral("Am"));
    const auto outcome = rules.completePostMenuPathActions();
    EXPECT_EQ(outcome.detachedChildren, 1);
    const auto stored = parents();
    EXPECT_EQ(stored.value("AmAssetGroup_AmFaAssetV"), QStringLiteral("AmAssetGroup|AmAssetGroup|20"));
    EXPECT_EQ(stored.value("AmAssetGroup_AmMeterReadingEv"), QStringLiteral("XX_AmAssetGroup|XX_AmAssetGroup|9999"));
    EXPECT_EQ(stored.value("AmAssetGroup_AmThing"), QStringLiteral("AmAssetGroup|AmAssetGroup|20"));
    EXPECT_EQ(stored.value("X_InvLotTransactionDocEv_Y"), QStringLiteral("AmAssetGroup|AmAssetGroup|20"));
    EXPECT_EQ(stored.value("AmAssetGroup"), QStringLiteral("AmAssetGroup|AmAssetGroup|20")) << "its own name is allowed";
    EXPECT_EQ(stored.value("Other_AmOther"), QStringLiteral("PoHeaderEv|PoHeaderEv|20"));

    // A second run changes nothing more.
    EXPECT_EQ(rules.completePostMenuPathActions().detachedChildren, 0);
    EXPECT_EQ(parents(), stored);
}

TEST_F(PostRulesTest, SelectListsAndWithdrawnPostsAreSaved)
{
    auto adjustment = path("FaCostAdjustmentEv", "fa_cost_adjustment_ev", {{"transactionType"}});
    auto other = path("FaOther", "fa_other", {{"transactionType"}});
    auto notPosted = path("PoDetailEv(poHeaderId={{poHeaderId}})", "po_detail_ev", {});
    MetadataStatements::insertMenuPaths(database(), {adjustment, other, notPosted}, QStringLiteral("APP"));

    PostGenerationRules rules(QStringLiteral("APP"), std::nullopt);
    const auto outcome = rules.completePostMenuPathActions();
    EXPECT_EQ(outcome.selectFields, 1);
    EXPECT_EQ(outcome.withdrawnPosts, 1);

    Statement st(database(), "SELECT p.path_code, f.select_list FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                             "ORDER BY f.id");
    const auto rows = st.allRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["select_list"], R"({"cost_adjustment":"Cost Adjustment"})");
    EXPECT_EQ(rows[1]["select_list"], "{}") << "another path's field of that name is left alone";
    Statement posts(database(), "SELECT allow_post FROM menu_path WHERE path_code = 'PoDetailEv(poHeaderId={{poHeaderId}})'");
    EXPECT_EQ(posts.allRows().front()["allow_post"], 0);
}

TEST_F(PostRulesTest, APathWithoutFieldsReachesTheRulesWithEmptyLists)
{
    MetadataStatements::insertMenuPaths(database(), {path("AmEmpty", "am_empty", {})}, QStringLiteral("APP"));
    PostGenerationRules rules(QStringLiteral("APP"), QStringLiteral("Am"));
    const MenuPath::PathList paths = rules.readWorkingList();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(paths.front()->formFields.isEmpty());
    ASSERT_TRUE(paths.front()->entityDefinition->formFields);
    EXPECT_TRUE(paths.front()->entityDefinition->formFields->isEmpty());
    EXPECT_EQ(rules.completePostMenuPathActions().linkedFields, 0);
}

} // namespace
