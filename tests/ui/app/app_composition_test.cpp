#include "core/admin/action_workers.h"
#include "core/admin/app_actions_service.h"
#include "core/admin/action_workers.h"
#include "core/admin/config_actions.h"
#include "core/admin/zandoro_application_service.h"
#include "core/dashboard/menu_quick_search.h"
#include "core/device/barcode_and_svg_plugin.h"
#include "ui/kit/camera_feed.h"
#include "core/document/save_payload_override.h"
#include "core/rules/oracle_scm_overrides.h"
#include "core/dashboard/menu_tap.h"
#include "core/document/form_header.h"
#include "core/form/field_quick_search.h"
#include "core/form/field_text.h"
#include "core/form/form_validation.h"
#include "core/form/form_header_repository.h"
#include "core/form/href_link_actions.h"
#include "core/form/serial_control_checks.h"
#include "core/generation/metadata_generation_service.h"
#include "core/rules/form_override_controller.h"
#include "core/search/controller_post_override.h"
#include "core/search/post_form_builder.h"
#include "core/form/form_header_service.h"
#include "core/form/form_service_outputs.h"
#include "core/lov/lov_picker_query.h"
#include "core/reports/print_service.h"
#include "core/reports/print_template.h"
#include "core/reports/pdf_file.h"
#include "core/session/app_instance_source.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "core/shell/shell_services.h"
#include "core/foundation/plugin_loader.h"
#include "core/foundation/service_slot.h"
#include "core/metadata/initial_database.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "core/db/db_connection.h"
#include "core/db/record_registry.h"
#include "ui/admin/app_actions_page.h"
#include "ui/biztest/biz_test_screen.h"
#include "ui/pos/pos_screen.h"
#include "core/dashboard/menu_tap.h"
#include "core/reports/chart_pages.h"
#include "ui/charts/chart_canvas.h"
#include "ui/charts/chart_from_header.h"
#include "ui/charts/generic_chart.h"
#include "ui/admin/application_list_screen.h"
#include "ui/app/app_composition.h"
#include "ui/app/app_start.h"
#include "ui/dashboard/quick_search_screen.h"
#include "ui/kit/embedded_dialogs.h"
#include "ui/lists/local_list_screen.h"
#include "ui/lists/report_screen.h"
#include "ui/lists/session_log_screen.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/zan_data_table.h"
#include "ui/shell/app_config_page.h"
#include "ui/shell/barcode_scan_page.h"
#include "ui/shell/download_notices.h"
#include "ui/shell/form_screens.h"
#include "ui/shell/main_window.h"
#include "ui/shell/navigator.h"
#include "ui/shell/open_in_browser_page.h"

#include <QLabel>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes a slot's service out and puts it back: answers whether one was installed.
template <typename Setter, typename Empty>
bool installedIn(Setter set, Empty empty)
{
    auto installed = set(empty);
    const bool present = static_cast<bool>(installed);
    set(std::move(installed));
    return present;
}

class AppCompositionTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        // The screens made here read the database: the test's own, never the user's.
        useTestDatabaseIn(m_dir.subdir("data"));
        AppComposition::install(m_dir.path(), std::make_shared<FakeCredentialStore>());
    }
    void TearDown() override
    {
        DbConnection::instance().close();
        GlobalStates::reset();
    }

    TempDir m_dir;
};

TEST_F(AppCompositionTest, EveryServiceSlotHoldsTheRealImplementation)
{
    EXPECT_EQ(FormHeaderService::repositoryFactory(), &FormHeaderRepository::make);
    EXPECT_NE(ShellServices::formLinks(), nullptr);
    EXPECT_TRUE(installedIn([](LovFieldSearch *s) { return LovFieldSearches::set(s); }, nullptr))
        << "list-of-values look-ups";
    EXPECT_TRUE(installedIn([](FormSharing *s) { return FormOutputs::setSharing(s); }, nullptr)) << "sharing";
    EXPECT_TRUE(dynamic_cast<PrintService *>(FormOutputs::printing())) << "printing and export of documents";
    EXPECT_TRUE(RecordRegistry::find(QString::fromLatin1(PrintTemplate::kClassName))) << "the print template record";
    EXPECT_TRUE(installedIn([](FormScreens::Maker m) { return FormScreens::setMaker(std::move(m)); },
                            FormScreens::Maker{}))
        << "the form screen that search opens";
    EXPECT_TRUE(installedIn([](EmbeddedScreens::FormScreenMaker m) { return EmbeddedScreens::setFormScreen(std::move(m)); },
                            EmbeddedScreens::FormScreenMaker{}))
        << "the form of the form dialog (menus of path type DATA)";
    EXPECT_TRUE(installedIn([](EmbeddedScreens::SearchScreenMaker m) { return EmbeddedScreens::setSearchScreen(std::move(m)); },
                            EmbeddedScreens::SearchScreenMaker{}))
        << "the search screen of the search dialog";
    EXPECT_TRUE(installedIn([](EmbeddedScreens::LovPickerMaker m) { return EmbeddedScreens::setLovPicker(std::move(m)); },
                            EmbeddedScreens::LovPickerMaker{}))
        << "the list-of-values picker";
    EXPECT_TRUE(dynamic_cast<ControllerPostOverride *>(PostOverrides::get())) << "the lines of a posted document";
    EXPECT_TRUE(dynamic_cast<OracleScmOverrides *>(SavePayloadOverrides::get())) << "the clean-up of a posted payload";
    EXPECT_TRUE(dynamic_cast<AssignedOrganisationCheck *>(ItemOrganisationChecks::get())) << "the item field's check";
    EXPECT_TRUE(dynamic_cast<MenuQuickSearch *>(QuickSearchServices::get())) << "the field controls' quick search";
    EXPECT_TRUE(dynamic_cast<MetadataGenerationService *>(MetadataGeneratorServices::get()))
        << "the metadata generators the administrator's actions start";
    LinkActionNotices *notices = HrefLinkActions::setDefaultNotices(nullptr);
    HrefLinkActions::setDefaultNotices(notices);
    EXPECT_TRUE(dynamic_cast<DownloadNotices *>(notices)) << "the \"File DownLoad\" dialog";
    EXPECT_TRUE(installedIn([](GridCellEditors::Maker m) { return GridCellEditors::setMaker(std::move(m)); },
                            GridCellEditors::Maker{}))
        << "the field controls of the grids' cells";
    EXPECT_TRUE(installedIn([](ZandoroApplicationService::ProgressOpener o) { return ZandoroApplicationService::setProgressOpener(std::move(o)); },
                            ZandoroApplicationService::ProgressOpener{}))
        << "the installer's progress pop-up with its hints";
}

// The catalogue's developer tools find their work by the entry's label.
TEST_F(AppCompositionTest, TheDeveloperToolsHaveTheirWorkers)
{
    for (const char *label : {"Create New Entity", "REST Doc Import", "CompareDatabase", "ParseXML", "CreateDbJsonFile",
                              "ReSequence Menu Path", "Create REST Files", "Create Ebs Menus"})
        EXPECT_TRUE(ActionWorkers::find(QString::fromLatin1(label))) << label;
}

// The configuration entries of the App Actions catalogue find their workers by their labels.
TEST_F(AppCompositionTest, TheConfigurationActionsHaveTheirWorkers)
{
    for (const QString &label : {ConfigActions::kExportToServer, ConfigActions::kExportLocally, ConfigActions::kExportToOneFile,
                                 ConfigActions::kImportFromServer, ConfigActions::kImportFromLocalDevice,
                                 ConfigActions::kStartLocalServer, ConfigActions::kResetConfig, ConfigActions::kDeleteAllConfigs,
                                 ConfigActions::kDeleteAllPersonalization, ConfigActions::kExportDatabase})
        EXPECT_TRUE(ActionWorkers::find(label)) << label.toStdString();
}

// The override controller's serial-control validation is a function: it is installed when a line
// of a posted document under serial control leaves its condition on the document.
TEST_F(AppCompositionTest, PostedLinesRecordTheirSerialControlOnTheDocument)
{
    auto document = FormHeader::path(QStringLiteral("inventoryTransactions"));
    FormOverrideController controller(document, Value::array(), nullptr);
    awaitTask(controller.validate(document, QStringLiteral("ItemNumber"), std::nullopt,
                                  QStringLiteral("serialGenerationValue"), QStringLiteral("Predefined serial numbers")));
    ASSERT_TRUE(document->formValidationConditions);
    ASSERT_EQ(document->formValidationConditions->size(), 1u);
    EXPECT_EQ(document->formValidationConditions->front()->description, QStringLiteral("Predefined serial numbers"));
}

TEST_F(AppCompositionTest, ThePagesTheCoreOpensByNameAreRegistered)
{
    for (const QString &name : {PageNames::homePage, PageNames::applicationList, PageNames::applicationTab,
                                PageNames::entitySearch, PageNames::mainDashboard, PageNames::userDashboard,
                                PageNames::bizTestScreen, PageNames::posScreen, PageNames::appActions})
        EXPECT_TRUE(PageRegistry::contains(name)) << name.toStdString();
    // The Applications and App Actions screens are the real ones, not stand-ins.
    std::unique_ptr<QWidget> applications(PageRegistry::create({.page = PageNames::applicationList}));
    EXPECT_TRUE(qobject_cast<ApplicationListScreen *>(applications.get()));
    std::unique_ptr<QWidget> actions(PageRegistry::create({.page = PageNames::appActions}));
    EXPECT_TRUE(qobject_cast<AppActionsPage *>(actions.get()));
    std::unique_ptr<QWidget> browser(PageRegistry::create({.page = PageNames::openInBrowser, .title = QStringLiteral("Guide")}));
    EXPECT_TRUE(qobject_cast<OpenInBrowserPage *>(browser.get())) << "the browser page, not its stand-in";
    SettingsState::instance().prefs = std::make_shared<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    std::unique_ptr<QWidget> settings(PageRegistry::create({.page = PageNames::appConfig}));
    EXPECT_TRUE(qobject_cast<AppConfigPage *>(settings.get())) << "the Settings screen, not its stand-in";
    std::unique_ptr<QWidget> quick(PageRegistry::create({.page = DashboardPages::quickSearch}));
    EXPECT_TRUE(qobject_cast<QuickSearchScreen *>(quick.get())) << "the quick search, not its stand-in";
}

// The App Actions screen shows the whole catalogue of administrative actions, and a form action's
// button opens that action's input form.
TEST_F(AppCompositionTest, TheAppActionsScreenShowsTheWholeCatalogueAndTheFormActions)
{
    SessionState::instance().allAplications.emplace();
    AppActionsService catalogue;
    QStringList names;
    for (const FieldArgs &field : catalogue.getAllFormFields(std::nullopt))
        names << field.eName;
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("CreateAllPathsForOracleEBS"));
    for (const char *name : {"Make Read Only ", "Export Config To Server", "Update Query Table", "createAudio",
                             "UpdateDataBase", "Create Ebs Menus"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(names.size(), 1 + 8 + 21);

    AppActionsService form;
    QStringList inputs;
    for (const FieldArgs &field : form.getAllFormFields(QStringLiteral("MakeHidden")))
        inputs << field.eName.trimmed();
    EXPECT_EQ(inputs, (QStringList{"Application Code", "Path Url", "Field Name", "Select Criteria Type", "Make Hidden"}));
}

// A menu path whose default display is a test case opens the business-test screen itself.
TEST_F(AppCompositionTest, TheBusinessTestPageIsTheTestScreen)
{
    std::unique_ptr<QWidget> page(PageRegistry::create(PageRequest{.page = PageNames::bizTestScreen}));
    EXPECT_TRUE(qobject_cast<BizTestScreen *>(page.get())) << "the business test screen, not its stand-in";
    EXPECT_TRUE(RecordRegistry::find(QStringLiteral("BizTestValidation"))) << "the test records are known by class name";
}

// Barcodes and SVG logos are drawn by a plugin the running app loads on first use, not at start:
// it is found from here, reads and writes barcodes and draws the built-in logo.
TEST_F(AppCompositionTest, TheBarcodeAndSvgPluginIsFoundOnFirstUse)
{
    const BarcodeAndSvgPlugin &plugin = BarcodeAndSvg::plugin();
    EXPECT_TRUE(BarcodeAndSvg::isLoaded());
    const BarcodeMatrix made = plugin.encodePdf417(QStringLiteral("INV-2026-000123"));
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    EXPECT_GT(made.width, 0);
    EXPECT_EQ(made.dark.size(), size_t(made.width) * size_t(made.height));
    const std::unique_ptr<SvgDrawing> logo = plugin.openSvg(PdfFile::builtInLogo());
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->naturalSize(), QSizeF(713, 623));
    EXPECT_FALSE(plugin.openSvg("<svg")) << "a broken drawing is refused, not drawn empty";
    QImage blank(64, 64, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    EXPECT_TRUE(plugin.readLuminance(blank.constBits(), 64, 64, int(blank.bytesPerLine())).isEmpty());
}

// The scan page's feed comes from the camera plugin the running app loads when a scan first opens.
TEST_F(AppCompositionTest, TheCameraPluginIsFoundOnFirstUse)
{
    const CameraFeeds::Maker previous = CameraFeeds::setMaker({});
    EXPECT_TRUE(CameraFeeds::make()) << "the camera plugin could not be loaded";
    CameraFeeds::setMaker(previous);
}

// A menu entry of the scan kind opens the camera scanner, not a page saying it is missing.
TEST_F(AppCompositionTest, TheScanPageIsTheCameraScanner)
{
    std::unique_ptr<QWidget> page(PageRegistry::create(PageRequest{.page = DashboardPages::barcodeScan}));
    EXPECT_TRUE(qobject_cast<BarcodeScan *>(page.get())) << "the barcode scan page, not its stand-in";
    EXPECT_TRUE(dynamic_cast<DeviceScanner *>(DialogServices::scanner())) << "scan buttons read through the camera page";
}

// The side drawer's "Point of sale" opens the real screen, not the "not available yet" page.
TEST_F(AppCompositionTest, ThePointOfSalePageIsThePosScreen)
{
    std::unique_ptr<QWidget> page(PageRegistry::create(PageRequest{.page = PageNames::posScreen}));
    EXPECT_TRUE(qobject_cast<PosScreen *>(page.get())) << "the point of sale, not its stand-in";
    EXPECT_TRUE(RecordRegistry::find(QStringLiteral("PosProduct"))) << "the product record is known by class name";
}

// Charts open on their real pages: the result bar's chart, the chart list's chart page and the
// sample charts of chart menu entries; the chart and report records are known by class name.
TEST_F(AppCompositionTest, TheChartPagesAreTheRealScreens)
{
    const Value header{{"id", 5}, {"chart_name", "Orders"}, {"chart_type", "Pie"}};
    std::unique_ptr<QWidget> result(PageRegistry::create({.page = ChartPages::genericChart,
                                                           .data = Value{{"chartHeader", header}, {"items", Value::array()}}}));
    EXPECT_TRUE(qobject_cast<GenericChart *>(result.get())) << "the chart of a result page";
    std::unique_ptr<QWidget> chartPage(PageRegistry::create({.page = ChartPages::independentChart,
                                                              .data = Value{{"chartHeader", header}}}));
    EXPECT_TRUE(qobject_cast<IndependentChartScreen *>(chartPage.get())) << "the page a chart list entry opens";
    std::unique_ptr<QWidget> sample(PageRegistry::create({.page = DashboardPages::sampleChart,
                                                           .data = Value{{"chartKey", "line_chart"}}}));
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->findChild<ChartCanvas *>()) << "a sample chart, not its stand-in";
    for (const char *name : {"ChartHeader", "ChartField", "ReportHeader", "ReportLine"})
        EXPECT_TRUE(RecordRegistry::find(QString::fromLatin1(name))) << name;
}

// The side drawer's lists, the session log and the report screen are the real screens: none of
// them is a stand-in or the "not available yet" page any more.
TEST_F(AppCompositionTest, TheListSessionLogAndReportPagesAreTheRealScreens)
{
    for (const QString &name : {PageNames::dashboardList, PageNames::userFavourites, PageNames::chartList,
                                PageNames::reportList, PageNames::tabList, PageNames::savedQueryList,
                                PageNames::appDefaultList}) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QWidget> page(PageRegistry::create({.page = name}));
        EXPECT_TRUE(qobject_cast<LocalListScreen *>(page.get())) << "the list screen, not its stand-in";
    }
    std::unique_ptr<QWidget> configuration(PageRegistry::create({.page = PageNames::customizationList}));
    EXPECT_EQ(configuration->objectName(), PageNames::customizationList);
    EXPECT_TRUE(configuration->findChild<QWidget *>(QStringLiteral("listSearch")));
    std::unique_ptr<QWidget> log(PageRegistry::create({.page = PageNames::sessionLog}));
    EXPECT_TRUE(qobject_cast<SessionLogScreen *>(log.get())) << "the session log screen, not its stand-in";
    std::unique_ptr<QWidget> report(PageRegistry::create({.page = ChartPages::reportScreen, .data = Value{{"reportHeaderId", 1}}}));
    EXPECT_TRUE(qobject_cast<ReportScreen *>(report.get())) << "the report screen, not the \"not available yet\" page";
}

// The app started as `main` starts it, on the shipped database written into `dir`, with a fake
// credential store.
std::unique_ptr<RunningApp> startAppIn(const TempDir &dir, std::optional<QSize> windowSize = std::nullopt)
{
    GlobalStates::reset();
    SettingsState::instance().prefs = std::make_shared<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat);
    useTestDatabaseIn(dir.subdir("data"), InitialDatabase::Contents::shipped);
    return RunningApp::start({.dataFolder = dir.subdir("data"),
                              .pluginFolder = Plugins::folder(),
                              .credentialStore = std::make_shared<FakeCredentialStore>(),
                              .windowSize = windowSize});
}

// The app started as `main` starts it, window and all, leaves no service slot empty: an empty slot
// is a service some road of the user's would find missing. Dropping the app takes its instance
// source out of the session again.
TEST(AppStartTest, LeavesNoServiceSlotEmpty)
{
    TempDir dir;
    std::unique_ptr<RunningApp> app = startAppIn(dir);
    ASSERT_TRUE(app->window());

    QStringList names;
    QStringList empty;
    for (const ServiceSlotBase *slot : ServiceSlots::all()) {
        names << QString::fromUtf8(slot->name());
        if (slot->isEmpty())
            empty << QString::fromUtf8(slot->name());
    }
    EXPECT_TRUE(empty.isEmpty()) << "empty slots: " << empty.join(QStringLiteral(", ")).toStdString();
    // The walk sees the slots of every floor, from the database to the window's pages.
    for (const char *name : {"row protector", "dialog service", "form repository", "source of the instances",
                             "list-of-values picker", "error page", "title bar actions"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;

    app.reset();
    EXPECT_EQ(session::appInstanceSource(), nullptr) << "the instance source of a closed app";
    DbConnection::instance().close();
    GlobalStates::reset();
}

// The first screen of a start on a new database, the Applications screen, gives its title and
// buttons fonts and colours, not style sheets: the first style sheet of a start builds the style
// sheet machinery, and each widget with one gets a style of its own to parse and polish, all
// before the first screen is painted.
TEST(AppStartTest, TheApplicationsScreenStylesNoWidgetWithASheet)
{
    TempDir dir;
    std::unique_ptr<RunningApp> app = startAppIn(dir, QSize(1280, 800));
    ASSERT_TRUE(app->window());
    MainWindow &window = *app->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<ApplicationListScreen *>() != nullptr; }));
    for (const QWidget *widget : window.findChildren<QWidget *>())
        EXPECT_EQ(widget->styleSheet(), QString()) << widget->metaObject()->className() << " "
                                                   << widget->objectName().toStdString();

    const auto *title = window.findChild<QWidget *>(QStringLiteral("applicationsTitle"));
    ASSERT_TRUE(title);
    const TextStyle header = DeviceDetails::headerText();
    EXPECT_EQ(title->font().pixelSize(), qRound(header.size));
    EXPECT_EQ(title->font().weight(), QFont::Weight(header.weight));
    EXPECT_EQ(title->palette().color(QPalette::WindowText), header.color.value_or(Qt::white));
    const auto *reinitialize = window.findChild<QWidget *>(QStringLiteral("reinitializeApplication"));
    ASSERT_TRUE(reinitialize);
    const auto *button = reinitialize->findChild<FilledButton *>(QStringLiteral("button"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Reinitialize Application");
    EXPECT_EQ(button->background(), SettingsState::schemeColor(QStringLiteral("button")));

    app.reset();
    DbConnection::instance().close();
    GlobalStates::reset();
}

} // namespace
