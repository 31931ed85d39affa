#include "core/db/db_fixture.h"
#include "core/menus/constants.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/shell/shell_services.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList codesOf(const QList<ButtonDetails> &buttons)
{
    QStringList codes;
    for (const ButtonDetails &b : buttons)
        codes.append(b.code);
    return codes;
}

QStringList labelsOf(const QList<ButtonDetails> &buttons)
{
    QStringList labels;
    for (const ButtonDetails &b : buttons)
        labels.append(b.label);
    return labels;
}

struct ListCase {
    const char *name;
    const QList<ButtonDetails> &(*list)();
    int size;
    const char *firstCode;
    const char *lastCode;
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class ButtonLists : public testing::TestWithParam<ListCase> {};

TEST_P(ButtonLists, SizeEndsAndCommonRules)
{
    const ListCase &c = GetParam();
    const QList<ButtonDetails> &buttons = c.list();
    ASSERT_EQ(buttons.size(), c.size);
    EXPECT_EQ(buttons.front().code, QString::fromUtf8(c.firstCode));
    EXPECT_EQ(buttons.back().code, QString::fromUtf8(c.lastCode));
    for (const ButtonDetails &b : buttons) {
        EXPECT_FALSE(b.isCloud) << b.code.toStdString();
        EXPECT_FALSE(b.icon.isEmpty()) << b.code.toStdString();
        // Module buttons are handled by the menu-tap dispatcher and never carry their own action.
        if (b.entityType == EntityType::modulePath)
            EXPECT_FALSE(b.onPressed) << b.code.toStdString();
        else
            EXPECT_EQ(b.entityType, EntityType::local) << b.code.toStdString();
    }
    // The same list object is answered every time.
    EXPECT_EQ(&c.list(), &buttons);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ButtonLists,
    testing::Values(ListCase{"scm", &constants::scmButtons, 16, "INV", "Logistics"},
                    ListCase{"scm_sap", &constants::scmButtonsSAP, 6, "MM", "Logistics"},
                    ListCase{"fin", &constants::finButtons, 16, "GL", "ASSET"},
                    ListCase{"fin_sap", &constants::finButtonsSAP, 5, "Payment", "ASSET"},
                    ListCase{"other", &constants::otherButtons, 14, "PO", "OTHER"},
                    ListCase{"other_sap", &constants::otherButtonsSAP, 7, "Analytics", "LOCAL_ADMIN"},
                    ListCase{"customization", &constants::customizationButtons, 18, "LOCAL_ADMIN", "app_actions"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Constants, SapListsRepeatRowsOfTheMainLists)
{
    EXPECT_EQ(codesOf(constants::scmButtonsSAP()), codesOf(constants::scmButtons().mid(10)));
    EXPECT_EQ(codesOf(constants::otherButtonsSAP()), codesOf(constants::otherButtons().mid(5, 7)));
    EXPECT_EQ(labelsOf(constants::otherButtonsSAP()),
              (QStringList{"Analytic", "PO", "HR", "PLM", "Document", "Oracle", "Local"}));
    EXPECT_EQ(constants::otherButtons()[6].label, QStringLiteral("Purchasing"));
    EXPECT_EQ(codesOf(constants::finButtonsSAP()),
              (QStringList{"Payment", "ContractManagement ", "Project", "Billing", "ASSET"}));
    // The contract module's code keeps its final blank: the module screen looks up that exact code.
    EXPECT_EQ(constants::finButtons()[13].code, QStringLiteral("ContractManagement "));
}

TEST(Constants, AdminListStartsWithTheLocalAdminModule)
{
    const QList<ButtonDetails> &admin = constants::customizationButtons();
    EXPECT_EQ(admin[0].entityType, EntityType::modulePath);
    EXPECT_EQ(admin[0].moduleCode, QStringLiteral("LOCAL_ADMIN"));
    const auto withModuleCode = std::count_if(admin.cbegin(), admin.cend(), [](const auto &b) { return b.moduleCode.has_value(); });
    EXPECT_EQ(withModuleCode, 1);
    EXPECT_EQ(labelsOf(admin).mid(13, 2), (QStringList{"Queries", "Dashboard"}));
    // "Queries" and "Dashboard" go to the menu-tap dispatcher: no action of their own.
    EXPECT_FALSE(admin[13].onPressed);
    EXPECT_FALSE(admin[14].onPressed);
}

// Records what the buttons ask the window to open.
class RecordingNavigation : public ShellNavigation {
public:
    void push(QObject *, const PageRequest &request) override { record("push", request); }
    void replaceAll(QObject *, const PageRequest &request) override { record("replaceAll", request); }
    struct Opened {
        QString how;
        QString page;
        std::optional<QString> path; // the request's path, else the code of its menu path
        friend bool operator==(const Opened &, const Opened &) = default;
    };
    QList<Opened> opened;
    QList<PageRequest> requests;

private:
    void record(const char *how, const PageRequest &request)
    {
        std::optional<QString> path = request.path;
        if (!path && request.menuPath)
            path = request.menuPath->pathCode;
        opened.append({QString::fromLatin1(how), request.page, path});
        requests.append(request);
    }
};

// The buttons on the database a new installation starts with.
class ConstantsOnTheInitialDatabase : public DbFixture {};

TEST_F(ConstantsOnTheInitialDatabase, LocalButtonsOpenTheirScreens)
{
    RecordingNavigation navigation;
    ShellNavigation *previous = ShellServices::setNavigation(&navigation);
    const auto press = [](const QList<ButtonDetails> &list, const QString &code) {
        const auto it = std::find_if(list.cbegin(), list.cend(), [&](const auto &b) { return b.code == code; });
        ASSERT_NE(it, list.cend()) << code.toStdString();
        ASSERT_TRUE(it->onPressed) << code.toStdString();
        it->onPressed(nullptr, it->code);
    };
    press(constants::customizationButtons(), QStringLiteral("app_config"));
    press(constants::customizationButtons(), QStringLiteral("session_log"));
    press(constants::customizationButtons(), QStringLiteral("app_actions"));
    press(constants::otherButtonsSAP(), QStringLiteral("default_dashboard_oracle"));
    ShellServices::setNavigation(previous);

    using O = RecordingNavigation::Opened;
    EXPECT_EQ(navigation.opened, (QList<O>{O{"push", PageNames::appConfig, std::nullopt},
                                           O{"push", PageNames::sessionLog, std::nullopt},
                                           O{"push", QStringLiteral("AppActionsScreen"), std::nullopt},
                                           O{"replaceAll", PageNames::defaultDashboardOracle, std::nullopt}}));
}

TEST_F(ConstantsOnTheInitialDatabase, EveryTableButtonOpensTheSearchOfItsTableWithItsFields)
{
    RecordingNavigation navigation;
    ShellNavigation *previous = ShellServices::setNavigation(&navigation);
    const QStringList tables{"menu_path",      "app_instance", "user_favourite", "print_template", "message_box",
                             "biz_test_case",  "module_group", "navigation_group", "tab_header",   "app_default",
                             "chart_header",   "report_header"};
    for (const ButtonDetails &button : constants::customizationButtons()) {
        if (!tables.contains(button.code))
            continue;
        ASSERT_TRUE(button.onPressed) << button.code.toStdString();
        button.onPressed(nullptr, button.code);
    }
    ShellServices::setNavigation(previous);

    ASSERT_EQ(navigation.requests.size(), tables.size());
    for (int i = 0; i < tables.size(); ++i) {
        const PageRequest &request = navigation.requests[i];
        SCOPED_TRACE(tables[i].toStdString());
        EXPECT_EQ(request.page, PageNames::entitySearch);
        ASSERT_TRUE(request.menuPath && request.entityDefinition);
        EXPECT_EQ(request.menuPath->pathCode, tables[i]);
        EXPECT_EQ(request.entityDefinition->entityType, EntityType::local);
        ASSERT_TRUE(request.entityDefinition->formFields);
        EXPECT_FALSE(request.entityDefinition->formFields->isEmpty()) << "the search has fields to search by";
    }
}

TEST_F(ConstantsOnTheInitialDatabase, ATableWithoutAMenuSaysSoAndOpensNothing)
{
    RecordingNavigation navigation;
    ShellNavigation *previous = ShellServices::setNavigation(&navigation);
    database().exec("DELETE FROM menu_path WHERE path_code = 'print_template'");
    const QList<ButtonDetails> &buttons = constants::customizationButtons();
    const auto it = std::find_if(buttons.cbegin(), buttons.cend(), [](const auto &b) { return b.code == "print_template"; });
    ASSERT_NE(it, buttons.cend());
    it->onPressed(nullptr, it->code);
    ShellServices::setNavigation(previous);
    EXPECT_TRUE(navigation.requests.isEmpty());
}

TEST(Constants, DefaultNavigationGroup)
{
    const NavigationGroup &group = constants::defaultNavigationGroup();
    EXPECT_EQ(group.groupName, QStringLiteral("Unlabeled Menus"));
    EXPECT_EQ(group.icon, QStringLiteral("label_off"));
    EXPECT_TRUE(group.description->startsWith(QStringLiteral("This list shows all the menus")));
    EXPECT_FALSE(group.id || group.groupCode || group.sequence);
}

} // namespace
