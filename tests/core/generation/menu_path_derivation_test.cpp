/*
 * Checks how a table descriptor becomes a menu path with its label, groups, base table, module,
 * icon, permissions and first form field. pathOf parses the JSON and calls
 * MenuPathDerivation::createNewMenuPath with the context built by context(), which supplies the
 * application's values and a fixed choice in place of a random one. The module and navigation
 * group rules are also called directly, since their order of precedence is easier to pin without a
 * whole path around them.
 */
#include "core/generation/descriptor_reading.h"
#include "core/generation/menu_path_derivation.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

PathDerivationContext context(QList<std::shared_ptr<NavigationGroup>> groups = {})
{
    PathDerivationContext c;
    c.applicationCode = QStringLiteral("BRX");
    c.applicationName = QStringLiteral("Brelix");
    c.basePath = QStringLiteral("api/brx");
    c.navGroups = std::move(groups);
    // A constant index makes the icon predictable: it is the entry at position 3 of iconChoices().
    c.randomIndex = [](int) { return 3; };
    return c;
}

// The context is taken by value, so a test can alter its own copy, for example the index function,
// without affecting others.
std::shared_ptr<MenuPath> pathOf(const char *json, PathDerivationContext c = context())
{
    return MenuPathDerivation::createNewMenuPath(Value::parse(json), 20, std::nullopt, c);
}

std::shared_ptr<NavigationGroup> group(const char *name, const char *code)
{
    NavigationGroup::Params p;
    // A null name leaves groupName unset, which is how a test makes a group without a name.
    if (name)
        p.groupName = QString::fromLatin1(name);
    p.groupCode = QString::fromLatin1(code);
    return std::make_shared<NavigationGroup>(p);
}

TEST(MenuPathNames, TableNamesGiveLabelsGroupsAndBaseTables)
{
    struct Case {
        const char *table;
        const char *label;
        const char *navigationGroup;
        const char *baseTable;
    } cases[] = {
        // Three segments ending "_v": the final "V " goes, two blanks stand before "View".
        {"am_asset_v", "Am Asset  View", "VIEWS", "am_asset"},
        // Four or more segments ending "_ev": the words start after the first segment.
        {"am_asset_header_line_ev", "Asset  Line", "DOCUMENTS", "am_asset_header_line"},
        {"inv_item_master", "Inv Item Master", "DEFAULT", "inv_item_master"},
        {"wo", "Work Order", "DEFAULT", "wo"},
        {"bom", "Bill Of Materials", "DEFAULT", "bom"},
        {"sys_user", "Sys User", "ADMIN", "sys_user"},
    };
    for (const Case &c : cases) {
        // The temporary byte array lives until the end of this full expression, so the pointer is
        // valid for the whole call to pathOf but must not be kept beyond it.
        const auto path = pathOf(QStringLiteral(R"({"restTableName":"%1","columnName":"id"})").arg(QLatin1String(c.table)).toUtf8().constData());
        EXPECT_EQ(path->label, QString::fromLatin1(c.label)) << c.table;
        EXPECT_EQ(path->navigationGroup, QString::fromLatin1(c.navigationGroup)) << c.table;
        EXPECT_EQ(path->baseTableName, QString::fromLatin1(c.baseTable)) << c.table;
    }
}

TEST(MenuPathNames, ThePathIsItsOwnParentAndCarriesItsFirstField)
{
    const auto path = pathOf(R"({"restTableName":"am_asset_header","columnName":"asset_id","columnKey":"PRI"})");
    for (const auto &text : {path->pathUrl, path->pathCode, path->parentPathUrl, path->parentPathCode})
        EXPECT_EQ(text, QStringLiteral("AmAssetHeader"));
    // The two blanks before "For" belong to the expected text and must not be tidied away.
    EXPECT_EQ(path->description, QStringLiteral("Am Asset Header  For Brelix"));
    EXPECT_EQ(path->moduleApi, QStringLiteral("BRX"));
    EXPECT_EQ(path->applicationCode, QStringLiteral("BRX"));
    // The descriptor gives no prefix, so the context's base path is used.
    EXPECT_EQ(path->pathPreFix, QStringLiteral("api/brx"));
    EXPECT_EQ(path->type, EntityType::oracleCloudSimilar);
    EXPECT_EQ(path->sequence, 20);
    EXPECT_EQ(path->icon, MenuPathDerivation::iconChoices().value(3));
    ASSERT_TRUE(path->entityDefinition);
    const EntityDefinition &d = *path->entityDefinition;
    EXPECT_EQ(d.entityPath, QStringLiteral("AmAssetHeader"));
    EXPECT_EQ(d.entityHierarchyType, EntityHierarchyType::parent);
    EXPECT_EQ(d.entityModule, QStringLiteral("BRX"));
    ASSERT_TRUE(d.formFields);
    ASSERT_EQ(d.formFields->size(), 1);
    EXPECT_EQ(d.formFields->front()->name, QStringLiteral("assetId"));
    // The field starts at 10 on its own count; the 20 passed in is the sequence of the path.
    EXPECT_EQ(d.formFields->front()->sequence, 10);
    // The count stays 0 although the definition already holds one field.
    EXPECT_EQ(d.elementCount, 0);
}

TEST(MenuPathIcons, TheIconIsPickedAmongTheFirstNineHundredNames)
{
    const QStringList &icons = MenuPathDerivation::iconChoices();
    ASSERT_EQ(icons.size(), 900);
    EXPECT_EQ(icons.first(), QStringLiteral("abc"));
    EXPECT_EQ(icons.value(1), QStringLiteral("abc_outlined"));
    // Records the limit handed to the index function. The limit is exclusive: answering with limit
    // - 1, here 899, must give the last icon.
    int bound = 0;
    PathDerivationContext c = context();
    c.randomIndex = [&](int b) {
        bound = b;
        return b - 1;
    };
    EXPECT_EQ(pathOf(R"({"restTableName":"t","columnName":"c"})", c)->icon, icons.last());
    EXPECT_EQ(bound, 900);
}

// isView counts as the boolean true or the exact text "true", not "TRUE", and leaves reading as
// the one allowed operation. The doNotAllow flags count as the text "1" alone, so the number 1
// changes nothing.
TEST(MenuPathFlags, DescriptorFlagsCountOnlyAsTheTextOne)
{
    struct Case {
        // Starts with a comma because it is inserted after the columnName member.
        const char *extra;
        qint64 get, post, patch, del;
    } cases[] = {
        {"", 1, 1, 1, 1},
        {R"(,"isView":true)", 1, 0, 0, 0},
        {R"(,"isView":"true")", 1, 0, 0, 0},
        {R"(,"isView":"TRUE")", 1, 1, 1, 1},
        {R"(,"doNotAllowGet":1)", 1, 1, 1, 1},
        {R"(,"doNotAllowGet":"1","doNotAllowDelete":"1")", 0, 1, 1, 0},
        {R"(,"doNotAllowPost":"1","doNotAllowPatch":"1")", 1, 0, 0, 1},
    };
    for (const Case &c : cases) {
        const auto path = pathOf(QStringLiteral(R"({"restTableName":"t","columnName":"c"%1})").arg(QLatin1String(c.extra)).toUtf8().constData());
        EXPECT_EQ(path->allowGet, c.get) << c.extra;
        EXPECT_EQ(path->allowPost, c.post) << c.extra;
        EXPECT_EQ(path->allowPatch, c.patch) << c.extra;
        EXPECT_EQ(path->allowDelete, c.del) << c.extra;
    }
    const auto path = pathOf(R"j({"restTableName":"t","columnName":"c","postUrl":"u","postPathCode":"P","singleEntityForPost":"1",
                                "enableSingleFormSubmission":"1","asChildShowInMain":1,"beforeGet":"js()","afterPost":"null",
                                "pathPreFix":"x","applicationCode":"OTHER","baseTableName":"base"})j");
    // The post path code takes the place of the given URL "u", and postPathCode itself stays
    // unset.
    EXPECT_EQ(path->postUrl, QStringLiteral("P"));
    EXPECT_EQ(path->postPathCode, std::nullopt);
    EXPECT_EQ(path->singleEntityForPost, 1);
    EXPECT_EQ(path->enableSingleFormSubmission, 1);
    // This flag is stored twice, on the path and on its entity definition, and both must agree.
    EXPECT_EQ(path->entityDefinition->enableSingleFormSubmission, 1);
    // Given as the number 1, not the text "1", so it does not count.
    EXPECT_EQ(path->asChildShowInMain, 0);
    EXPECT_EQ(path->beforeGet, QStringLiteral("js()"));
    // The text "null" is read as no script at all.
    EXPECT_EQ(path->afterPost, std::nullopt);
    EXPECT_EQ(path->pathPreFix, QStringLiteral("x"));
    EXPECT_EQ(path->applicationCode, QStringLiteral("OTHER"));
    // The descriptor's application code replaces that of the path, while moduleApi still comes
    // from the context.
    EXPECT_EQ(path->moduleApi, QStringLiteral("BRX"));
    EXPECT_EQ(path->baseTableName, QStringLiteral("base"));
    // A table name that is a number is refused, not turned into text.
    EXPECT_THROW((void)pathOf(R"({"restTableName":5,"columnName":"c"})"), GenerationError);
}

TEST(MenuPathModules, ModuleComesFromDescriptorPrefixOrKeywords)
{
    // A null name stands for a descriptor without a module name, which lets the prefix and keyword
    // rules take over.
    auto module = [](const char *name, const char *first, const char *path, const char *description) {
        return MenuPathDerivation::moduleNameOf(name ? std::optional<QString>(QString::fromLatin1(name)) : std::nullopt,
                                                QString::fromLatin1(first), QString::fromLatin1(path),
                                                QString::fromLatin1(description));
    };
    // The descriptor's module wins even though the prefix "inv" would give INV.
    EXPECT_EQ(module("MINE", "inv", "InvItem", ""), QStringLiteral("MINE"));
    EXPECT_EQ(module(nullptr, "inv", "InvItem", ""), QStringLiteral("INV"));
    EXPECT_EQ(module(nullptr, "wms", "WmsTask", ""), QStringLiteral("INV")); // upper-cased prefix
    EXPECT_EQ(module(nullptr, "Sd", "SdOrder", ""), QStringLiteral("OM"));  // lower-cased prefix
    // Keywords are walked in order: "Product" stands before "Production" and wins.
    EXPECT_EQ(module(nullptr, "zz", "ZzProductionLine", ""), QStringLiteral("INV"));
    EXPECT_EQ(module(nullptr, "zz", "ZzLedgerLine", ""), QStringLiteral("GL"));
    // A keyword in the application's name (inside the description) matches every path.
    EXPECT_EQ(module(nullptr, "zz", "ZzThing", "Zz Thing For Talent Suite"), QStringLiteral("HR"));
    // Neither the prefix nor a keyword fits, so this function reports no module.
    EXPECT_EQ(module(nullptr, "zz", "ZzThing", "Zz Thing For Nothing"), std::nullopt);
    // The finished path does not stay without a module: here it carries DOC.
    EXPECT_EQ(pathOf(R"({"restTableName":"zz_thing","columnName":"c"})")->moduleName, QStringLiteral("DOC"));
}

TEST(MenuPathGroups, NavigationGroupsMatchWordsAndTheLastMatchWins)
{
    const QList<std::shared_ptr<NavigationGroup>> groups{group("Asset", "ASSETS"), group(nullptr, "BROKEN"),
                                                         group("Maintenance Header", "MAINT")};
    // "Header" is inside the second named group's name; it comes after "Asset" and so wins.
    EXPECT_EQ(MenuPathDerivation::navigationGroupOf(QStringLiteral("AmAssetHeader"), groups), QStringLiteral("MAINT"));
    // No word of "Maintenance Header" occurs in AmAssetLine, so the earlier match on "Asset"
    // stands.
    EXPECT_EQ(MenuPathDerivation::navigationGroupOf(QStringLiteral("AmAssetLine"), groups), QStringLiteral("ASSETS"));
    // A group without a name is skipped, not a failure.
    EXPECT_EQ(MenuPathDerivation::navigationGroupOf(QStringLiteral("SysThing"), groups), QStringLiteral("ADMIN"));
    // The descriptor's group counts unless the table is a view; a view's own group wins.
    EXPECT_EQ(pathOf(R"({"restTableName":"am_asset","columnName":"c","navGroup":"MINE"})", context(groups))->navigationGroup,
              QStringLiteral("MINE"));
    EXPECT_EQ(pathOf(R"({"restTableName":"am_asset_v","columnName":"c","navGroup":"MINE"})", context(groups))->navigationGroup,
              QStringLiteral("VIEWS"));
}

} // namespace
