/*
 * Checks how an instance's kind, its dashboard name and the user's preference decide which
 * dashboard page opens and in what way. The first test hands a table of inputs straight to
 * choose() and compares the page, the way of opening and the instance passed on. The second goes
 * through openDashboard() and reads the outcome from the lists of the recording navigation and
 * notices. Those lists are not emptied between its steps, so each expected count includes the
 * earlier ones.
 */
#include "core/dashboard/dashboard_choice.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/dashboard_tab.h"
#include "core/session/settings_state.h"
#include "dashboard_fixture.h"

namespace {

// An empty optional leaves the kind or name unset, which is a different input from the text "NULL"
// used in one case. Each call makes a new object, so comparing pointers later shows whether the
// very same instance was passed on.
std::shared_ptr<AppInstance> choiceInstance(std::optional<EntityType> type, std::optional<QString> dashboardName)
{
    auto instance = std::make_shared<AppInstance>();
    instance->type = type;
    instance->dashboardName = std::move(dashboardName);
    instance->instanceCode = QStringLiteral("I1");
    return instance;
}

class DashboardChoiceTest : public DashboardTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it opens the test database that the inserts below
        // write to.
        DashboardTest::SetUp();
        exec("INSERT INTO user_dashboard (dashboard_name, sequence, tab1) VALUES ('Stores', 1, 'FIRST')");
        exec("INSERT INTO user_dashboard (dashboard_name, sequence, tab1) VALUES ('Stores', 2, 'SECOND')");
    }
};

// The cases show the order of precedence: a name found in user_dashboard, then the kind, then the
// preference, then the main dashboard. Oracle EBS with the preference "DefaultDashboardSAP" still
// gives the ERP page, so a kind outweighs a preference; the same preference without a kind gives
// the SAP page.
TEST_F(DashboardChoiceTest, DecisionTableOfKindNameAndPreference)
{
    using DashboardChoice::Opening;
    struct Case {
        const char *name;
        std::optional<EntityType> type;
        std::optional<QString> dashboardName;
        std::optional<QString> preference;
        QString page;
        Opening opening;
        // False means the choice carries something other than the instance passed in, be it null
        // or another object.
        bool keepsInstance;
    };
    const Case cases[] = {
        {"named dashboard wins over the kind", EntityType::oracleCloud, "Stores", std::nullopt,
         PageNames::userDashboard, Opening::replaceAll, true},
        {"unknown name falls to the kind", EntityType::msDynamics, "Missing", std::nullopt,
         PageNames::defaultDashboardErp, Opening::replaceAll, true},
        {"the text NULL is no name", EntityType::zanREST, "NULL", std::nullopt, PageNames::defaultDashboardErp,
         Opening::replaceAll, true},
        {"SAP kind replaces only when it can go back", EntityType::sapHana, std::nullopt, std::nullopt,
         PageNames::defaultDashboardErp, Opening::replaceIfCanPop, true},
        {"Oracle EBS as well", EntityType::oracleEBS, std::nullopt, "DefaultDashboardSAP",
         PageNames::defaultDashboardErp, Opening::replaceIfCanPop, true},
        {"local kind", EntityType::local, std::nullopt, std::nullopt, PageNames::defaultDashboardErp,
         Opening::replaceAll, true},
        {"no kind, SAP preference", std::nullopt, std::nullopt, "DefaultDashboardSAP", PageNames::defaultDashboardSap,
         Opening::replaceAll, true},
        {"no kind, Oracle preference", std::nullopt, std::nullopt, "DefaultDashboardOracle",
         PageNames::defaultDashboardOracle, Opening::replaceAll, true},
        {"no kind, EBS preference gives no instance", std::nullopt, std::nullopt, "DefaultDashboardEbs",
         PageNames::defaultDashboardEbs, Opening::replaceAll, false},
        {"preference compared exactly", std::nullopt, std::nullopt, "defaultdashboardoracle", PageNames::mainDashboard,
         Opening::pushOnTop, false},
        {"no kind, no preference", std::nullopt, std::nullopt, std::nullopt, PageNames::mainDashboard,
         Opening::pushOnTop, false},
    };
    for (const Case &c : cases) {
        const auto instance = choiceInstance(c.type, c.dashboardName);
        const DashboardChoice::Choice choice = DashboardChoice::choose(instance, c.preference);
        EXPECT_EQ(choice.page, c.page) << c.name;
        EXPECT_EQ(choice.opening, c.opening) << c.name;
        // Compares the pointers and not the fields, so an equal copy would count as not kept.
        EXPECT_EQ(choice.instance == instance, c.keepsInstance) << c.name;
    }
    // The kind is local, which alone leads to the ERP page, so a filled userDashboard can only
    // come from the name.
    const auto named = DashboardChoice::choose(choiceInstance(EntityType::local, "Stores"), std::nullopt);
    ASSERT_TRUE(named.userDashboard);
    EXPECT_EQ(named.userDashboard->tab1, "FIRST"); // the first of two rows of that name
}

// The steps build on each other: one replace, then one push, then a second replace.
TEST_F(DashboardChoiceTest, OpensThroughTheNavigatorAndTellsWhenItCannot)
{
    // The settings are shared by the whole process, so a preference left there by an earlier test
    // is cleared before anything is opened.
    SettingsState::instance().defaultMainDashboard = std::nullopt;
    DashboardChoice::openDashboard(choiceInstance(EntityType::local, std::nullopt), nullptr);
    // Has to be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(navigation.replaced.size(), 1);
    EXPECT_EQ(navigation.replaced.front().page, PageNames::defaultDashboardErp);

    // An SAP instance from a screen that is the only page: pushed on top; with a page below: replaced.
    DashboardChoice::setCanGoBack([](QObject *) { return false; });
    // The kind gives replaceIfCanPop, and the hook just set answers false, so the page lands in
    // pushed while replaced stays at 1.
    DashboardChoice::openDashboard(choiceInstance(EntityType::sapHana, std::nullopt), nullptr);
    EXPECT_EQ(navigation.pushed.size(), 1);
    DashboardChoice::setCanGoBack([](QObject *) { return true; });
    DashboardChoice::openDashboard(choiceInstance(EntityType::sapHana, std::nullopt), nullptr);
    EXPECT_EQ(navigation.replaced.size(), 2);
    // The hook is not among the services TearDown puts back, so it is emptied here and does not
    // carry over into later tests.
    DashboardChoice::setCanGoBack({});

    // Without a window to open it in, the user is told instead of being left where they were.
    ShellServices::setNavigation(nullptr);
    // The same kind of instance opened without trouble in the first step, so the missing navigator
    // is what leads to the sheet.
    DashboardChoice::openDashboard(choiceInstance(EntityType::local, std::nullopt), nullptr);
    ASSERT_EQ(notices.sheets.size(), 1);
    // Compares the beginning only, which leaves room for details after the fixed message.
    EXPECT_TRUE(notices.sheets.front().startsWith(DashboardChoice::kOpenFailedMessage));
}

} // namespace
