/*
 * Runs the session and navigation code against a real local database, from inserted rows to the
 * loaded instances or the page request that results. The fixture sets up the database first, then
 * clears the global state and installs a navigation that records requests instead of opening
 * windows; tests insert rows with its helpers and inspect what was loaded or recorded. Instances
 * reach the session either through LocalAppInstanceSource or by being placed in SessionState
 * directly. The last test needs no database and checks the field list of the settings form.
 */
#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/dashboard_tab.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/rest_type.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/app_config_model.h"
#include "core/session/local_app_instance_source.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/dashboard_routes.h"
#include "core/shell/global_states.h"
#include "core/shell/search_navigation.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"

namespace {

// Records every page the core asks the window to open.
class RecordingNavigation : public ShellNavigation {
public:
    // The first argument is ignored, which lets the tests pass null where the application would
    // hand over an object of its own.
    void push(QObject *, const PageRequest &request) override { pushed.append(request); }
    void replaceAll(QObject *, const PageRequest &request) override { replaced.append(request); }
    QList<PageRequest> pushed;
    QList<PageRequest> replaced;
};

class LocalSources : public DbFixture {
protected:
    void SetUp() override
    {
        // The database comes up before the state is reset and goes down after it in TearDown, so
        // it is there during both resets.
        DbFixture::SetUp();
        GlobalStates::reset();
        ShellServices::setNavigation(&m_navigation);
    }
    void TearDown() override
    {
        // The shell keeps a pointer to a member of this fixture, which must not stay registered
        // after the test.
        ShellServices::setNavigation(nullptr);
        GlobalStates::reset();
        DbFixture::TearDown();
    }

    // The code also serves as the name, because ?1 is bound twice. Every row gets the same
    // sequence, so that column does not tell the instances apart.
    void insertInstance(const QString &code, const QString &applicationCode, const QString &restTypeCode = "none")
    {
        LocalDataRepository::executeSQL(
            QStringLiteral("INSERT INTO app_instance (instance_code, instance_name, application_code, rest_type_code,"
                           " type, host_name, sequence) VALUES (?1, ?1, ?2, ?3, 'oracleCloud', 'h', 1)"),
            {toStd(code), toStd(applicationCode), toStd(restTypeCode)});
    }
    // The one text fills both name and code, so two calls with "ORA" and "Ora" make two records
    // that differ only in letter case.
    void insertApplication(const QString &code, int installed)
    {
        LocalDataRepository::executeSQL(
            QStringLiteral("INSERT INTO zandoro_application (name, code, type, is_installed) VALUES (?1, ?1, 'Oracle', ?2)"),
            {toStd(code), installed});
    }
    // Saves through the repository rather than by plain SQL because the new row's id is needed to
    // attach form fields. A failed save shows as an absent result or as an "error" entry in the
    // returned row.
    qint64 insertMenuPath(const QString &code, const QString &applicationCode)
    {
        Value row = {{"path_url", "purchaseOrders"}, {"type", "oracleCloud"},       {"path_code", toStd(code)},
                     {"module_name", "Buy"},         {"module_api", "fscmRestApi"}, {"application_code", toStd(applicationCode)}};
        const auto saved = LocalDataRepository::saveEntity<MenuPath>(row, std::nullopt, true);
        EXPECT_TRUE(saved && !saved->contains("error"));
        return value::toQString((*saved)["id"]).toLongLong();
    }
    // The sequence is passed in separately from the insertion order, so a test can make the two
    // disagree.
    void insertField(qint64 menuPathId, const QString &name, int sequence)
    {
        LocalDataRepository::executeSQL(
            QStringLiteral("INSERT INTO menu_form_field (menu_path_id, name, sequence) VALUES (?1, ?2, ?3)"),
            {menuPathId, toStd(name), sequence});
    }

    RecordingNavigation m_navigation;
};

TEST_F(LocalSources, InstancesComeWithTheirApplicationAndRestFlavour)
{
    insertApplication("ORA", 1);
    // The lower-case "ora" must still find the application ORA, while "NONE" matches no record and
    // leaves the application null.
    insertInstance("ERP1", "ora");
    insertInstance("ERP2", "NONE");
    LocalDataRepository::executeSQL(QStringLiteral("INSERT INTO rest_type (rest_type_code, rest_type_name, update_type) VALUES ('V2', 'Version 2', 'PATCH')"));
    // Sets both instances to the lower-case code, which matches the stored flavour V2 once that
    // side is lowered.
    LocalDataRepository::executeSQL(QStringLiteral("UPDATE app_instance SET rest_type_code = 'v2'"));

    LocalAppInstanceSource source;
    const auto instances = awaitTask(source.findExistingAppInstanceRecords());
    ASSERT_EQ(instances.size(), 2);
    ASSERT_TRUE(instances[0]->application);
    EXPECT_EQ(instances[0]->application->code, "ORA");
    // An instance without a matching application is still returned by the source; leaving it out
    // is the session's task.
    EXPECT_FALSE(instances[1]->application);
    ASSERT_TRUE(instances[0]->restType);
    EXPECT_EQ(instances[0]->restType->restTypeCode, "V2");
}

// The REST flavour decides PUT or PATCH: an instance names it by the flavour's code in lower
// case (only the flavour's side is lowered), and of several matches the last row counts. The
// application is named in any letter case, the last match counting too.
TEST_F(LocalSources, InstancesTakeTheLastMatchingRestFlavourByItsLowerCaseCode)
{
    // V2 and v2 become the same code once lowered, so the pair shows which row wins: the later
    // one, with PUT. Ords shows that a single mixed-case flavour is found too.
    for (const char *row : {"('V2', 'Patch flavour', 'PATCH')", "('v2', 'Put flavour', 'PUT')", "('Ords', 'Ords', 'PUT')"})
        LocalDataRepository::executeSQL(
            QStringLiteral("INSERT INTO rest_type (rest_type_code, rest_type_name, update_type) VALUES ") + QLatin1String(row));
    insertApplication("ORA", 1);
    insertApplication("Ora", 1);
    const struct {
        const char *instanceRestCode;
        std::optional<QString> flavourName;
    } cases[] = {
        {"v2", QStringLiteral("Put flavour")}, // both flavours lower to "v2": the later one
        {"V2", std::nullopt},                  // the instance's side is not lowered
        {"ords", QStringLiteral("Ords")},
        {"Ords", std::nullopt},
        {"", std::nullopt},
    };
    // The rest code becomes part of the instance code, which keeps the five rows distinct, for
    // example I_v2 and I_V2.
    for (const auto &c : cases)
        insertInstance(QStringLiteral("I_") + QLatin1String(c.instanceRestCode), "ora", QLatin1String(c.instanceRestCode));

    LocalAppInstanceSource source;
    const auto instances = awaitTask(source.findExistingAppInstanceRecords());
    // The loop below pairs instances and cases by index, so the counts must agree first, and the
    // rows must come back in the order of insertion.
    ASSERT_EQ(instances.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Adds the rest code to a failure message, since the checks are the same for all cases.
        SCOPED_TRACE(cases[i].instanceRestCode);
        const auto &instance = instances[qsizetype(i)];
        if (cases[i].flavourName) {
            ASSERT_TRUE(instance->restType);
            EXPECT_EQ(instance->restType->restTypeName, cases[i].flavourName);
        } else {
            EXPECT_FALSE(instance->restType);
        }
        ASSERT_TRUE(instance->application);
        EXPECT_EQ(instance->application->code, "Ora") << "the later application of the same code";
    }
}

// Follows the whole start-up path: rows in the database, the local source, the filter by installed
// application, and the list in SessionState. S4 is dropped because SAP has installed 0.
TEST_F(LocalSources, StartUpLoadsOnlyInstancesOfInstalledApplications)
{
    insertApplication("ORA", 1);
    insertApplication("SAP", 0);
    insertInstance("ERP1", "ORA");
    insertInstance("S4", "SAP");
    LocalAppInstanceSource source;
    session::setAppInstanceSource(&source);
    EXPECT_TRUE(awaitTask(session::futureTasks()));
    // The source is a local variable, so it is withdrawn before the checks; a failed ASSERT leaves
    // the test at once and would skip a later call.
    session::setAppInstanceSource(nullptr);
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    // The list is optional: absent means that nothing has been loaded yet, so this is checked
    // before its size is read.
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1);
    EXPECT_EQ(loaded->at(0)->instanceCode, "ERP1");
}

TEST_F(LocalSources, SearchByPathCodeReadsTheFieldsInSequence)
{
    const qint64 id = insertMenuPath("PO", "ORA");
    // Inserted in reverse, so that "First" can only come out on top when the fields are sorted by
    // sequence, 10 before 20.
    insertField(id, "Second", 20);
    insertField(id, "First", 10);
    ASSERT_TRUE(GlobalStates::navigateToSearchScreen(nullptr, QStringLiteral("PO")));
    ASSERT_EQ(m_navigation.pushed.size(), 1);
    const PageRequest &request = m_navigation.pushed[0];
    EXPECT_EQ(request.page, PageNames::entitySearch);
    // No instances have been loaded in this test, so the request carries none, and the page is
    // opened all the same.
    EXPECT_FALSE(request.instance);
    ASSERT_TRUE(request.menuPath);
    EXPECT_EQ(request.menuPath->pathCode, "PO");
    ASSERT_TRUE(request.entityDefinition && request.entityDefinition->formFields);
    ASSERT_EQ(request.entityDefinition->formFields->size(), 2);
    EXPECT_EQ(request.entityDefinition->formFields->at(0)->name, "First");
}

// A failed lookup must answer false and also leave the navigation untouched; the return value
// alone would not show that a page was opened.
TEST_F(LocalSources, UnknownPathCodeOrIdOpensNothing)
{
    insertMenuPath("PO", "ORA");
    // A code that looks like SQL is only ever a bound value.
    EXPECT_FALSE(GlobalStates::navigateToSearchScreen(nullptr, QStringLiteral("x' OR '1'='1")));
    // Only one menu path exists, and its id is not 4242.
    EXPECT_FALSE(GlobalStates::navigateToSearchScreenFromPathId(nullptr, 4242));
    EXPECT_TRUE(m_navigation.pushed.isEmpty());
}

TEST_F(LocalSources, SearchByIdTakesTheLastLoadedInstanceOfTheApplication)
{
    const qint64 id = insertMenuPath("PO", "ORA");
    auto first = std::make_shared<AppInstance>();
    first->instanceCode = "first";
    first->applicationCode = "ORA";
    auto second = std::make_shared<AppInstance>();
    second->instanceCode = "second";
    second->applicationCode = "ORA";
    auto other = std::make_shared<AppInstance>();
    other->applicationCode = "SAP";
    // The SAP instance stands last on purpose: taking simply the last entry would pick it, and
    // taking the first match would pick "first". Only the last match for ORA gives "second".
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{first, second, other};
    ASSERT_TRUE(GlobalStates::navigateToSearchScreenFromPathId(nullptr, id));
    ASSERT_EQ(m_navigation.pushed.size(), 1);
    // Compares pointers, so the request must hold the loaded instance itself and not a copy.
    EXPECT_EQ(m_navigation.pushed[0].instance, second);
}

// Walks through the order in which a dashboard is chosen: a stored dashboard with the instance's
// name, then the kind of the instance, and the default setting when the instance has neither name
// nor kind.
TEST_F(LocalSources, DashboardRouteByNameThenKindThenDefaultSetting)
{
    LocalDataRepository::executeSQL(
        QStringLiteral("INSERT INTO user_dashboard (dashboard_name, sequence) VALUES ('Stores', 1)"));
    auto make = [](std::optional<EntityType> type, std::optional<QString> dashboardName) {
        auto i = std::make_shared<AppInstance>();
        i->type = type;
        i->dashboardName = dashboardName;
        return i;
    };
    struct Case {
        const char *name;
        std::shared_ptr<AppInstance> instance;
        std::optional<QString> defaultDashboard;
        std::optional<QString> page; // absent: the kind's own dashboard choice
        bool replaceAll;
        bool withInstance;
    };
    // Only "Stores" has a row, so "named" opens it. "Missing" and the text "null" find none and
    // end at the ERP default. SAP and Oracle EBS instances without a name get no route at all.
    // Without name and kind the setting decides, and with no setting the main dashboard opens.
    const Case cases[] = {
        {"named", make(EntityType::oracleCloud, "Stores"), std::nullopt, PageNames::userDashboard, true, true},
        {"nameNotFound", make(EntityType::serviceNow, "Missing"), std::nullopt, PageNames::defaultDashboardErp, true,
         true},
        {"nullName", make(EntityType::zanREST, "null"), std::nullopt, PageNames::defaultDashboardErp, true, true},
        {"sapKind", make(EntityType::sapHanaCloud, std::nullopt), std::nullopt, std::nullopt, true, true},
        {"oracleKind", make(EntityType::oracleEBS, std::nullopt), std::nullopt, std::nullopt, true, true},
        {"noKindSap", make(std::nullopt, std::nullopt), "DefaultDashboardSAP", PageNames::defaultDashboardSap, true,
         true},
        {"noKindOracle", make(std::nullopt, std::nullopt), "DefaultDashboardOracle",
         PageNames::defaultDashboardOracle, true, true},
        {"noKindEbs", make(std::nullopt, std::nullopt), "DefaultDashboardEbs", PageNames::defaultDashboardEbs, true,
         false},
        {"noKindOther", make(std::nullopt, std::nullopt), std::nullopt, PageNames::mainDashboard, false, false},
    };
    for (const auto &c : cases) {
        // Set for every case, absent values too, because the setting is process-wide and the one
        // from the case before would still apply.
        SettingsState::instance().defaultMainDashboard = c.defaultDashboard;
        const auto route = GlobalStates::dashboardRouteFor(c.instance);
        if (!c.page) {
            // No route is an expected answer here, so the remaining checks, which read the route,
            // are skipped.
            EXPECT_FALSE(route) << c.name;
            continue;
        }
        ASSERT_TRUE(route) << c.name;
        EXPECT_EQ(route->request.page, *c.page) << c.name;
        EXPECT_EQ(route->replaceAll, c.replaceAll) << c.name;
        // Works in both directions: the EBS default and the main dashboard must not carry the
        // instance, all other routes must.
        EXPECT_EQ(route->request.instance == c.instance, c.withInstance) << c.name;
    }
    // The table compares only the page, so the named route is built once more to see that the
    // dashboard record comes with it.
    const auto named = GlobalStates::dashboardRouteFor(make(EntityType::oracleCloud, "Stores"));
    ASSERT_TRUE(named && named->request.userDashboard);
    EXPECT_EQ(named->request.userDashboard->dashboardName, "Stores");
    GlobalStates::openDashboardRoute(nullptr, *named);
    // The route asks for replaceAll, so opening it must land in `replaced`, not in `pushed`.
    EXPECT_EQ(m_navigation.replaced.size(), 1);
}

// The order of the fields is part of the check, and the indexes used further down rely on it: 1 is
// the colour scheme, 6 the terminal and 17 the installed application count. A field added in
// between shifts them.
TEST(SettingsForm, FieldsInFormOrderWithTheirKindsAndDefaults)
{
    const AppConfigModel model;
    QStringList names;
    for (const auto &f : model.formFields)
        names.append(*f.name);
    EXPECT_EQ(names, QStringList({"ApplicationName", "SelectedColorSchemeName", "SearchResultDisplayType",
                                  "DefaultMainDashboard", "SearchResultLimit", "NoOfElementsOnTitle", "PosTerminalId",
                                  "ShowExpansionTileForMenus", "UseMultiColorTheme", "ShowBackGroundImage",
                                  "DefaultEmployeeName", "DefaultEmployeeId", "DefaultOrganizationCode",
                                  "ShowOnlyDefinedTabsOracle", "ShowOnlyDefinedTabsSap", "ShowOnlyDefinedTabsEbs",
                                  "PathSyncStatus", "InstalledApplicationCount", "D365bcCompanyName",
                                  "D365bcCompanyId", "JavaScriptUrl", "ConfigExport", "ConfigImport",
                                  "ConfigImportLocal", "ConfigServerScheme", "ConfigServerHost", "ConfigServerPort"}));
    const auto &scheme = model.formFields[1];
    EXPECT_EQ(scheme.inputType, InputType::select);
    EXPECT_EQ(scheme.label, "Color Scheme");
    EXPECT_EQ(scheme.defaultValue, "DarkBlue");
    // The list maps the stored scheme name to the text shown, so picking "Dark" saves "Black". Its
    // ten entries equal the number of colour schemes.
    EXPECT_EQ((*scheme.selectList)["Black"], "Dark");
    EXPECT_EQ(scheme.selectList->size(), 10u);
    const auto &terminal = model.formFields[6];
    EXPECT_EQ(terminal.inputType, InputType::defferedSelect);
    EXPECT_EQ(terminal.selectPathCode, "pos_terminal");
    // One string names three fields, separated by bars.
    EXPECT_EQ(terminal.selectPathCodeFieldLabel, "terminal_name|terminal_code|id");
    EXPECT_EQ(terminal.entityType, EntityType::local);
    EXPECT_EQ(model.formFields[17].isReadonly, true);
    // Label and read-only flag are optional; a field that does not set them leaves them absent
    // instead of holding empty text or false.
    EXPECT_FALSE(model.formFields[0].label);
    EXPECT_FALSE(model.formFields[0].isReadonly);
    // The import fields form a list of their own, although ConfigImport also appears among the
    // main fields.
    ASSERT_EQ(model.importFormFields.size(), 2u);
    EXPECT_EQ(model.importFormFields[0].name, "ConfigImport");
    EXPECT_EQ(model.importFormFields[0].defaultValue, AppConfigModel::defaultConfigAddress());
    EXPECT_EQ(model.importFormFields[1].label, "Config Import Local Path");
}

} // namespace
