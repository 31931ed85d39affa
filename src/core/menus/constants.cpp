#include "core/menus/constants.h"

#include "core/shell/navigation_helpers.h"
#include "core/shell/search_navigation.h"
#include "core/shell/shell_services.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConstants, "pontum.constants")

namespace constants {

namespace {

ButtonDetails module(const char *label, const char *code, const char *icon)
{
    return ButtonDetails(QString::fromUtf8(icon), QString::fromUtf8(code), QString::fromUtf8(label),
                         EntityType::modulePath);
}

ButtonDetails local(const char *label, const char *code, const char *icon, ButtonDetails::Action action = {})
{
    return ButtonDetails(QString::fromUtf8(icon), QString::fromUtf8(code), QString::fromUtf8(label),
                         EntityType::local, std::move(action));
}

void push(QObject *context, PageRequest request)
{
    if (ShellNavigation *navigation = ShellServices::navigation())
        navigation->push(context, request);
    else
        qCWarning(lcConstants) << "no navigator installed; cannot open" << request.page;
}

// Opens the search screen of the local table named by the button's code, through the menu path
// of that code with its form fields (a search screen without them has nothing to search by).
void openTableSearch(QObject *context, const QString &code)
{
    if (!GlobalStates::navigateToSearchScreen(context, code))
        GlobalStates::showBottomSheet(context, QStringLiteral("There is no menu for the table %1.").arg(code));
}

void openAppActions(QObject *context, const QString &)
{
    push(context, {.page = PageNames::appActions});
}

ButtonDetails table(const char *label, const char *code, const char *icon)
{
    return local(label, code, icon, &openTableSearch);
}

QList<ButtonDetails> rows(const QList<ButtonDetails> &list, qsizetype first, qsizetype last)
{
    return list.mid(first - 1, last - first + 1);
}

} // namespace

const QList<ButtonDetails> &scmButtons()
{
    static const QList<ButtonDetails> buttons{
        module("Inv", "INV", "dashboard"),
        module("OM", "OM", "business_center"),
        module("Mfg", "MFG", "rv_hookup"),
        module("SCCV", "SCCV", "collections_bookmark"),
        module("PLM", "PLM", "blur_on"),
        module("Common", "SCMC", "view_comfortable"),
        module("SCM", "SCM", "call_to_action"),
        module("Maint.", "EAM", "build"),
        module("SCP", "SCP", "calendar_view_day"),
        module("Logistics", "SLOG", "local_taxi"),
        module("MM", "MM", "inventory"),
        module("Production", "Production", "precision_manufacturing_sharp"),
        module("Whs", "Warehousing", "house_outlined"),
        module("Master Data", "MasterData", "data_usage_rounded"),
        module("Sales", "SALES", "point_of_sale_outlined"),
        module("Logistics", "Logistics", "local_shipping_outlined")};
    return buttons;
}

const QList<ButtonDetails> &scmButtonsSAP()
{
    static const QList<ButtonDetails> buttons = rows(scmButtons(), 11, 16);
    return buttons;
}

const QList<ButtonDetails> &finButtons()
{
    // "ContractManagement " keeps its final blank: the module screen looks up that exact code.
    static const QList<ButtonDetails> buttons{
        module("GL", "GL", "view_agenda"),
        module("AP", "AP", "money_off"),
        module("AR", "AR", "attach_money"),
        module("Projects", "PRJ", "pages"),
        module("PrjCost", "PRJ_COSTING", "money_off"),
        module("PrjBilling", "PRJ_BILLING", "monetization_on"),
        module("Tax", "TAX", "payment"),
        module("Fin", "FIN", "business_center"),
        module("Expense", "EXP", "exposure"),
        module("CM", "CM", "monetization_on"),
        module("Costing", "CST", "corporate_fare"),
        module("FA", "FA", "business"),
        module("Payment", "Payment", "payment_outlined"),
        module("Contract", "ContractManagement ", "insert_drive_file"),
        module("Billing", "Billing", "attach_money"),
        module("Asset", "ASSET", "web_asset")};
    return buttons;
}

const QList<ButtonDetails> &finButtonsSAP()
{
    static const QList<ButtonDetails> buttons{
        module("Payment", "Payment", "payment_outlined"),
        module("Contract", "ContractManagement ", "insert_drive_file"),
        module("Project", "Project", "view_agenda"),
        module("Billing", "Billing", "attach_money"),
        module("Asset", "ASSET", "web_asset")};
    return buttons;
}

const QList<ButtonDetails> &otherButtons()
{
    static const QList<ButtonDetails> buttons{
        module("PO", "PO", "dashboard"),
        module("Risk", "RISK", "blur_circular"),
        module("HCM", "HCM", "people"),
        module("Common", "COM", "all_out"),
        module("Srvs", "SERV", "all_out"),
        module("Analytic", "Analytics", "analytics_outlined"),
        module("Purchasing", "PUR", "shop"),
        module("HR", "HR", "supervised_user_circle_outlined"),
        module("PLM", "PLM", "now_widgets"),
        module("Document", "DOC", "pages"),
        local("Oracle", "default_dashboard_oracle", "track_changes",
              [](QObject *context, const QString &) { GlobalStates::navigateToDefaultOracleDashboard(context); }),
        module("Local", "LOCAL_ADMIN", "admin_panel_settings_outlined"),
        module("Admin", "ADMIN", "admin_panel_settings"),
        module("Others", "OTHER", "devices_other")};
    return buttons;
}

const QList<ButtonDetails> &otherButtonsSAP()
{
    static const QList<ButtonDetails> buttons = [] {
        QList<ButtonDetails> list = rows(otherButtons(), 6, 12);
        list[1].label = QStringLiteral("PO"); // row 7: "Purchasing" is shown as "PO" on SAP dashboards
        return list;
    }();
    return buttons;
}

const QList<ButtonDetails> &customizationButtons()
{
    static const QList<ButtonDetails> buttons = [] {
        // The admin list starts with a module button: a tap opens the module screen of LOCAL_ADMIN.
        ButtonDetails localAdmin = module("Local", "LOCAL_ADMIN", "admin_panel_settings_outlined");
        localAdmin.moduleCode = QStringLiteral("LOCAL_ADMIN");
        return QList<ButtonDetails>{
            localAdmin,
            local("Settings", "app_config", "settings",
                  [](QObject *context, const QString &) { GlobalStates::navigateToAppSettings(context); }),
            local("Session Log", "session_log", "logo_dev_outlined",
                  [](QObject *context, const QString &) { GlobalStates::navigateToSessionLog(context); }),
            table("Menu", "menu_path", "menu"),
            table("Instance", "app_instance", "link"),
            table("Favourites", "user_favourite", "add_to_queue_sharp"),
            table("Print Templates", "print_template", "print"),
            table("Message Box", "message_box", "message"),
            table("Business Test", "biz_test_case", "animation"),
            table("Module Group", "module_group", "group_work"),
            table("NavGroup", "navigation_group", "label_important"),
            table("Tabs", "tab_header", "tab_outlined"),
            table("Defaults", "app_default", "featured_play_list"),
            local("Queries", "saved_search_result", "search"),
            local("Dashboard", "user_dashboard", "dashboard_customize"),
            table("Charts", "chart_header", "insert_chart"),
            table("Reports", "report_header", "data_usage"),
            local("Actions", "app_actions", "change_history", &openAppActions)};
    }();
    return buttons;
}

const NavigationGroup &defaultNavigationGroup()
{
    static const NavigationGroup group(NavigationGroup::Params{
        .groupName = QStringLiteral("Unlabeled Menus"),
        .description = QStringLiteral("This list shows all the menus that are assigned to any group/level. You can "
                                      "create new menu groups or assign existing groups to these menus"),
        .icon = QStringLiteral("label_off")});
    return group;
}

} // namespace constants
