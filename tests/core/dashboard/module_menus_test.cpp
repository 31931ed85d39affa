/*
 * Tests how a module's menu paths are grouped for its dashboard tabs, along with captions, layout
 * choices and the lists of module groups. setAllTabContents reads menu_path once and keeps the
 * grouping in CacheState under a key made from instance and module, so another service object for
 * the same pair gets it without a read. A failed read is not kept, which leaves the next visit
 * free to try again. Captions and layouts come from static functions that need neither a service
 * object nor stored rows.
 */
#include "core/dashboard/module_groups.h"
#include "core/dashboard/module_menus.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/navigation_group.h"
#include "dashboard_fixture.h"

namespace {

class ModuleMenusTest : public DashboardTest {
protected:
    // The path doubles as path code and label, and the module is INV throughout. The default
    // application and type fit the EBS instance used below, so a test spells out only what departs
    // from it. Null arguments are bound as null and not as text.
    static void addPath(const char *path, const char *group, const char *sequence, const char *parent = nullptr,
                        const char *application = "EBS", const char *type = "oracleEBS")
    {
        exec("INSERT INTO menu_path (path_url, parent_path_url, path_code, module_name, navigation_group, sequence, "
             "application_code, type, label, module_api) VALUES (?1, ?2, ?1, 'INV', ?3, ?4, ?5, ?6, ?1, 'api')",
             {Value(path), parent ? Value(parent) : Value(nullptr), group ? Value(group) : Value(nullptr),
              sequence ? Value(sequence) : Value(nullptr), Value(application), Value(type)});
    }
    // A menu path without a URL becomes an empty entry, so the list keeps the length of the group.
    static QStringList pathsOf(const QList<std::shared_ptr<MenuPath>> &paths)
    {
        QStringList names;
        for (const auto &p : paths)
            names << p->pathUrl.value_or(QString());
        return names;
    }
};

TEST_F(ModuleMenusTest, GroupsInOrderWithUnlabeledFirstAndLeavesOutHiddenPaths)
{
    // Group B is stored first and the unlabeled paths before A, so the expected key order cannot
    // come from insertion.
    addPath("b_path", "B", "10");
    addPath("unset_path", nullptr, "20");
    addPath("null_path", "null", "30");
    addPath("a_path", "A", "40");
    addPath("hidden_child", "A", "9999", "parent"); // neither top-level nor in sequence
    addPath("top_level", "A", "9999", "top_level");  // top-level paths stay whatever their sequence
    // This row and the next two vary application and type: another application is left out, a
    // local path is kept although its application differs, and the right application with another
    // type is left out.
    addPath("other_app", "A", "50", nullptr, "SCM");
    addPath("local_path", "A", "60", nullptr, "Local", "local");
    addPath("other_kind", "A", "70", nullptr, "EBS", "sapHana");

    auto instance = std::make_shared<AppInstance>();
    instance->instanceCode = QStringLiteral("EBS1");
    instance->applicationCode = QStringLiteral("EBS");
    MainDashBoardService service(QStringLiteral("INV"), instance);
    // The instance code is part of the key, so one module opened in two instances has two
    // groupings. Without an instance the key is the module alone, as in the next test.
    EXPECT_EQ(service.moduleKeyName(), "EBS1_INV");
    const MenuGrouping &grouping = service.setAllTabContents(EntityType::oracleEBS);
    EXPECT_EQ(grouping.keys(), (QStringList{kUnlabeledGroup, "A", "B"}));
    // A group that was never set and one holding the word "null" are treated alike.
    EXPECT_EQ(pathsOf(grouping.value(kUnlabeledGroup)), (QStringList{"unset_path", "null_path"}));
    QStringList inA = pathsOf(grouping.value("A"));
    // The order inside the group is left open here; only its members are compared.
    inA.sort();
    EXPECT_EQ(inA, (QStringList{"a_path", "local_path", "top_level"}));

    // A second visit reads nothing: the database is gone and the grouping is still there.
    exec("DROP TABLE menu_path");
    // A new object, so the grouping can only come from the shared cache and not from a member of
    // the first service.
    MainDashBoardService again(QStringLiteral("INV"), instance);
    EXPECT_EQ(again.setAllTabContents(EntityType::oracleEBS).keys(), grouping.keys());
}

TEST_F(ModuleMenusTest, AFailedReadIsNotKeptAsAnEmptyGrouping)
{
    // Renaming makes the read fail but can be undone, which the second half of the test needs.
    exec("ALTER TABLE menu_path RENAME TO menu_path_away");
    MainDashBoardService service(QStringLiteral("INV"), nullptr);
    EXPECT_TRUE(service.setAllTabContents(std::nullopt).isEmpty());
    // An empty grouping kept here would be served on later visits and hide the menus after the
    // table was back.
    EXPECT_FALSE(CacheState::instance().groupedMenusForModules.contains("INV"));
    exec("ALTER TABLE menu_path_away RENAME TO menu_path");
    addPath("a_path", "A", "10");
    MainDashBoardService later(QStringLiteral("INV"), nullptr);
    // With neither instance nor type given, the EBS path is listed all the same.
    EXPECT_EQ(later.setAllTabContents(std::nullopt).keys(), QStringList{"A"});
}

TEST_F(ModuleMenusTest, CaptionsTitlesAndElementForms)
{
    MenuPath lov;
    lov.label = QStringLiteral("  List of Values ");
    lov.pathUrl = QStringLiteral("lov_values");
    // The blanks around the label do not stop it from being recognised. It is replaced by "LOV : "
    // and the path in words, lov_values becoming "Lov Values".
    EXPECT_EQ(MainDashBoardService::elementCaption(lov), "LOV : Lov Values");
    EXPECT_EQ(MainDashBoardService::groupCaption("ITEM_GROUPS"), "Item groups");
    // Here the underscore is dropped, giving "Itemgroups", whereas groupCaption above turns it
    // into a blank, giving "Item groups".
    EXPECT_EQ(MainDashBoardService::moduleTitle("local_admin", QStringLiteral("ITEM_GROUPS")),
              " ZanDoro :  Localadmin :  Itemgroups");
    // 900 is the first wide width. At 899 the list wins even over a requested box; at 900 a box is
    // the default when nothing was asked for.
    EXPECT_EQ(MainDashBoardService::elementTypeFor(899, MenuElementType::box), MenuElementType::list);
    EXPECT_EQ(MainDashBoardService::elementTypeFor(900, std::nullopt), MenuElementType::box);
    EXPECT_FALSE(MainDashBoardService::groupsAsCaptions(900));
    EXPECT_TRUE(MainDashBoardService::wideLayout(900));
    // An unknown code falls back to the unlabeled group, so the caller always has a name and an
    // icon to show.
    EXPECT_EQ(MainDashBoardService::navigationGroupFor("UNKNOWN").groupName, "Unlabeled Menus");
    EXPECT_EQ(MainDashBoardService::groupIcon(MainDashBoardService::navigationGroupFor(kUnlabeledGroup)), "label_off");
}

TEST(SpringBoard, CellAndColumnsFollowTheWidth)
{
    struct Case {
        double given, screen;
        double width, cell;
        int columns;
    };
    // The columns are the whole cells that fit the width: 940.8 / 140 is 6.72 and gives 6, 390 /
    // 98 is 3.98 and gives 3, 250 / 84 is 2.98 and gives 2. The last two cases give up the width
    // they were given and use the screen's.
    const Case cases[] = {
        {588, 1200, 588, 98, 6},      // 0.49 of a 1200 screen
        {940.8, 1920, 940.8, 140, 6}, // 0.49 of a 1920 screen
        {300, 390, 390, 98, 3},       // 300 falls back to the screen
        {200, 250, 250, 84, 2},
    };
    for (const Case &c : cases) {
        const auto layout = ModuleGroups::springBoard(c.given, c.screen, 14);
        EXPECT_DOUBLE_EQ(layout.width, c.width) << c.given;
        EXPECT_DOUBLE_EQ(layout.cell, c.cell) << c.given;
        EXPECT_EQ(layout.columns, c.columns) << c.given;
        // Twice the 14 passed in, whatever the width.
        EXPECT_DOUBLE_EQ(layout.gap, 28);
    }
}

TEST_F(ModuleMenusTest, ModuleGroupsAndTheirModules)
{
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'G1', 'SCM', 'sapHana')");
    const qint64 scm = lastId();
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'G2', 'FIN', 'sapHana')");
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'G3', 'SCM', 'oracleCloud')");
    exec("INSERT INTO module (module_name, module_code, module_type) VALUES ('Inventory', 'INV', 'SCM')");
    exec("INSERT INTO module (module_name, module_code, module_type) VALUES ('Ledger', 'GL', 'FIN')");
    exec("INSERT INTO module_group_assignment (module_group_id, module_code) VALUES (?1, 'INV')", {Value(scm)});
    // The ledger is assigned to the SCM group although its own type is FIN, so the assignment
    // alone must not be enough to list it.
    exec("INSERT INTO module_group_assignment (module_group_id, module_code) VALUES (?1, 'GL')", {Value(scm)});

    const auto groups = ModuleGroups::moduleGroupsFor(EntityType::sapHana);
    // G3 has the type SCM as well but belongs to oracleCloud, so it is left out by its kind.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].groupCode, "G1");
    EXPECT_EQ(groups[1].groupCode, "G2");
    // With no instance the dashboard falls back to a fixed kind.
    EXPECT_EQ(ModuleGroups::dashboardKind(nullptr), EntityType::oracleCloudSimilar);

    const auto modules = ModuleGroups::modulesOfGroup(EntityType::sapHana, ModuleGroupType::SCM);
    ASSERT_EQ(modules.size(), 1u); // the ledger is of another type
    EXPECT_EQ(modules[0].moduleCode, "INV");
    // G3 matches this kind and type but has no module assigned, so the result is empty and INV is
    // not borrowed from G1.
    EXPECT_TRUE(ModuleGroups::modulesOfGroup(EntityType::oracleCloud, ModuleGroupType::SCM).empty());
    // The buttons are there even for an empty argument; adding or removing one means changing this
    // count.
    EXPECT_EQ(ModuleGroups::configurationButtons({}).size(), 18);
}

} // namespace
