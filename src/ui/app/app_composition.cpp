#include "ui/app/app_composition.h"

#include "core/admin/app_actions_catalogue.h"
#include "core/admin/config_actions.h"
#include "core/dashboard/menu_quick_search.h"
#include "core/form/form_header_repository.h"
#include "core/form/form_header_service.h"
#include "core/form/serial_control_checks.h"
#include "core/foundation/error_report.h"
#include "core/foundation/file_utils.h"
#include "core/generation/metadata_generation_service.h"
#include "core/login/loopback_tls_identity.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/record_classes.h"
#include "core/search/controller_post_override.h"
#include "core/search/form_service_maker.h"
#include "core/search/search_engine.h"
#include "core/biztest/biz_test_records.h"
#include "core/reports/print_service.h"
#include "core/reports/print_template.h"
#include "core/pos/pos_product.h"
#include "core/reports/report_records.h"
#include "core/rules/oracle_scm_overrides.h"
#include "ui/admin/app_actions_page.h"
#include "ui/admin/application_list_screen.h"
#include "ui/app/developer_tools.h"
#include "ui/biztest/biz_test_screen.h"
#include "ui/charts/chart_screens.h"
#include "ui/pos/pos_screen.h"
#include "ui/dashboard/dashboard_pages.h"
#include "ui/dashboard/quick_search_screen.h"
#include "ui/fields/field_cell_delegate.h"
#include "ui/fields/rest_dialog.h"
#include "ui/form/entity_form_screen.h"
#include "ui/lists/local_lists.h"
#include "ui/login/home_page.h"
#include "ui/search/search_screens.h"
#include "ui/shell/desktop_sharing.h"
#include "ui/shell/app_config_page.h"
#include "ui/shell/barcode_scan_page.h"
#include "ui/shell/download_notices.h"
#include "ui/shell/error_handler.h"
#include "ui/shell/root_widget.h"
#include "ui/shell/navigation_screens.h"
#include "ui/shell/open_in_browser_page.h"
#include "ui/shell/stand_in_pages.h"
#include "ui/kit/wheel_guard.h"

#include <utility>

namespace AppComposition {

void install(const QString &dataFolder, std::shared_ptr<CredentialStore> store)
{
    // Error logs go to the platform's folders; until this runs they do too, by default.
    ErrorReport::setFileUtils(&FileUtils::instance());
    ErrorWidget::set([](const ErrorDetails &details) { return ZanErrorWidgetWithAppBar(details).showWidget(); });
    // Stand-ins first: the real screens registered after them replace their pages.
    ApplicationFrame::installServices();
    WheelGuard::install();
    registerStandInPages();
    registerLoginScreens();
    ApplicationListScreen::install();
    AppActionsPage::install();
    AppActionsCatalogue::install();
    registerNavigationScreens();
    OpenInBrowserPage::install();
    DashboardScreens::install();
    // After the dashboards: the chart pages replace what the dashboards would fall back to.
    ChartScreens::install();
    SearchEngine::install();
    FormHeaderService::setRepositoryFactory(&FormHeaderRepository::make);
    SearchFormServiceMaker::install();
    DesktopSharing::install();
    PrintService::install();
    DownloadNotices::install();
    SerialControlChecks::install();
    OracleScmOverrides::install();
    MenuQuickSearch::install();
    MetadataGenerationService::install();
    DeveloperTools::install();
    ConfigActions::install();
    QuickSearchScreen::install();
    AppConfigPage::install();
    SearchScreens::install();
    EntityFormScreen::install();
    BizTestScreen::install();
    BarcodeScan::install();
    PosScreen::install();
    // After the dashboards and charts: the list, session log and report pages replace stand-ins.
    LocalLists::install();
    RestDialog::registerAsLovPicker();
    FieldCellDelegate::install();
    registerRecordClasses();
    registerBizTestRecords();
    registerPrintTemplateRecord();
    registerPosRecords();
    registerChartAndReportRecords();
    // Before the database is first opened: a file of an older version gets the shipped menus it lacks.
    InitialDatabase::installVersionUpgrade();
    // Instance passwords and client secrets are stored protected; their key is found (or made)
    // before the first instances are read.
    AppInstanceSecrets::setKeyLocation(dataFolder, store);
    // The secure OAuth redirect server makes its own certificate there on first use.
    LoopbackTlsIdentity::installDefault(dataFolder, std::move(store));
}

} // namespace AppComposition
