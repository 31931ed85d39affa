/*
 * Fills two lists of form fields when the model is constructed. File-local helpers do the shaping:
 * one turns a name, type, label and default into a field, one builds a fixed list of choices, and
 * one points a field at rows of another entity. A field that needs more than those four values is
 * finished as a local and then moved into its list, so the order of the push_back calls is the
 * order of the form. The colour scheme choices come from the ColorSchemes table, while the other
 * fixed choices are written out here.
 */
#include "core/session/app_config_model.h"

#include "core/session/color_schemes.h"

namespace {

// Filled by position, so a default without a label needs std::nullopt in the label's place:
// SearchResultLimit passes std::nullopt and then "10", which leaves the label unset. Defaults are
// text even where the input type is a number.
struct Spec {
    const char *name;
    InputType type;
    std::optional<QString> label = std::nullopt;
    std::optional<QString> defaultValue = std::nullopt;
};

MenuFormField field(const Spec &spec)
{
    MenuFormField f(QString::fromLatin1(spec.name));
    f.inputType = spec.type;
    f.label = spec.label;
    f.defaultValue = spec.defaultValue;
    return f;
}

// The first text of each pair becomes the key and the second its caption, so {"TILE", "Tile"}
// gives a member TILE holding Tile. If a key came twice, the later caption would replace the
// earlier one.
std::shared_ptr<Value> selectList(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    auto list = std::make_shared<Value>(Value::object());
    for (const auto &[value, caption] : entries)
        (*list)[value] = caption;
    return list;
}

// A deferred select over rows of another entity: list path and select path code, value column,
// shown columns, application code and kind.
void deferredSelect(MenuFormField &f, const QString &path, const QString &valueColumn, const QString &shownColumns,
                    const QString &applicationCode, std::optional<EntityType> kind)
{
    // One path serves as both the list path and the select path code, so the two cannot drift
    // apart for a field set up here.
    f.lovHrefPath = path;
    f.selectPathCode = path;
    f.selectPathCodeFieldName = valueColumn;
    f.selectPathCodeFieldLabel = shownColumns;
    f.applicationCode = applicationCode;
    f.entityType = kind;
}

// Shared by the settings form and the import form, so a change of name, label or default reaches
// both.
MenuFormField configImport()
{
    return field({"ConfigImport", InputType::textField, QStringLiteral("Config Import URL"),
                  AppConfigModel::defaultConfigAddress()});
}

MenuFormField configImportLocal()
{
    return field({"ConfigImportLocal", InputType::textField, QStringLiteral("Config Import Local Path")});
}

} // namespace

QString AppConfigModel::defaultConfigAddress()
{
    return QStringLiteral("https://docs.oracle.com/en/cloud/saas/supply-chain-management/20c/fasrp/index.html");
}

AppConfigModel::AppConfigModel()
{
    formFields.push_back(field({"ApplicationName", InputType::textField}));

    MenuFormField scheme = field({"SelectedColorSchemeName", InputType::select, QStringLiteral("Color Scheme"),
                                  QStringLiteral("DarkBlue")});
    auto schemes = std::make_shared<Value>(Value::object());
    // Read from the scheme table, so a scheme added there is offered here without a change. The
    // key is the scheme's name and the caption its label: BlueGrey is shown as Blue Grey. The
    // default DarkBlue has to remain one of these names.
    for (const QString &name : ColorSchemes::names())
        (*schemes)[toStd(name)] = toStd(ColorSchemes::label(name));
    scheme.selectList = schemes;
    // The local is moved from here, so every attribute must be set before this line; the same
    // holds for the other locals below.
    formFields.push_back(std::move(scheme));

    MenuFormField display = field({"SearchResultDisplayType", InputType::select,
                                   QStringLiteral("Default Search Result Display"), QStringLiteral("List")});
    display.selectList = selectList({{"TABLE", "Table"}, {"LIST", "List"}, {"TILE", "Tile"}});
    formFields.push_back(std::move(display));

    MenuFormField dashboard = field({"DefaultMainDashboard", InputType::select, QStringLiteral("Default Dashboard"),
                                     QStringLiteral("DefaultDashboardOracle")});
    // The keys are the values and the captions only the shown text. The default set above,
    // DefaultDashboardOracle, is one of these keys, so renaming that key means changing the
    // default too.
    dashboard.selectList = selectList({{"DefaultDashboardSAP", "SAP"},
                                       {"DefaultDashboardOracle", "Oracle"},
                                       {"DefaultDashboardEbs", "Oracle EBS"}});
    formFields.push_back(std::move(dashboard));

    formFields.push_back(field({"SearchResultLimit", InputType::number, std::nullopt, QStringLiteral("10")}));
    formFields.push_back(field({"NoOfElementsOnTitle", InputType::number, std::nullopt, QStringLiteral("3")}));

    MenuFormField terminal = field({"PosTerminalId", InputType::defferedSelect, std::nullopt, QStringLiteral("0")});
    // The value comes from the id column, while the shown text names three columns separated by
    // "|".
    deferredSelect(terminal, QStringLiteral("pos_terminal"), QStringLiteral("id"),
                   QStringLiteral("terminal_name|terminal_code|id"), QStringLiteral("Local"), EntityType::local);
    formFields.push_back(std::move(terminal));

    formFields.push_back(
        field({"ShowExpansionTileForMenus", InputType::switchField, QStringLiteral("Show Menus In Groups")}));
    formFields.push_back(field({"UseMultiColorTheme", InputType::switchField, QStringLiteral("Use Multi Color Theme")}));
    formFields.push_back(
        field({"ShowBackGroundImage", InputType::switchField, QStringLiteral("Show Background Image")}));
    formFields.push_back(field({"DefaultEmployeeName", InputType::textField}));
    formFields.push_back(field({"DefaultEmployeeId", InputType::number}));
    formFields.push_back(field({"DefaultOrganizationCode", InputType::textField}));
    formFields.push_back(field({"ShowOnlyDefinedTabsOracle", InputType::switchField,
                                QStringLiteral("Show Only Defined Tabs - Oracle")}));
    formFields.push_back(
        field({"ShowOnlyDefinedTabsSap", InputType::switchField, QStringLiteral("Show Only Defined Tabs - SAP")}));
    formFields.push_back(
        field({"ShowOnlyDefinedTabsEbs", InputType::switchField, QStringLiteral("Show Only Defined Tabs - EBS")}));
    formFields.push_back(field({"PathSyncStatus", InputType::switchField}));

    MenuFormField installed =
        field({"InstalledApplicationCount", InputType::number, std::nullopt, QStringLiteral("0")});
    // Spec has no place for this attribute, so it is set on the finished field.
    installed.isReadonly = true;
    formFields.push_back(std::move(installed));

    MenuFormField companyName =
        field({"D365bcCompanyName", InputType::defferedSelect, std::nullopt, QStringLiteral("CRONUS UK Ltd.")});
    // Unlike the terminal field, no entity kind is given, so entityType stays empty and only the
    // application code is set.
    deferredSelect(companyName, QStringLiteral("companies"), QStringLiteral("name"),
                   QStringLiteral("name|displayName|id"), QStringLiteral("MsDynamicsBusiness"), std::nullopt);
    formFields.push_back(std::move(companyName));

    MenuFormField companyId = field({"D365bcCompanyId", InputType::defferedSelect, std::nullopt,
                                     QStringLiteral("4154f506-a87a-eb11-bb5c-000d3a38ed97")});
    // Same path and shown columns as the company name field; only the value column differs, so the
    // same row gives its name there and its id here.
    deferredSelect(companyId, QStringLiteral("companies"), QStringLiteral("id"),
                   QStringLiteral("name|displayName|id"), QStringLiteral("MsDynamicsBusiness"), std::nullopt);
    formFields.push_back(std::move(companyId));

    formFields.push_back(field({"JavaScriptUrl", InputType::textField, QStringLiteral("JavaScript Settings URL")}));
    formFields.push_back(field({"ConfigExport", InputType::textField, QStringLiteral("Config Export URL"),
                                defaultConfigAddress()}));
    formFields.push_back(configImport());
    formFields.push_back(configImportLocal());
    // The configuration server that "Export Config To Server" posts to and numbered imports read.
    formFields.push_back(field({"ConfigServerScheme", InputType::textField, QStringLiteral("Config Server Scheme"),
                                QStringLiteral("http")}));
    formFields.push_back(field({"ConfigServerHost", InputType::textField, QStringLiteral("Config Server Host"),
                                QStringLiteral("localhost")}));
    formFields.push_back(field({"ConfigServerPort", InputType::number, QStringLiteral("Config Server Port"),
                                QStringLiteral("8080")}));

    // Built anew rather than taken from formFields, so each form has its own field objects, and
    // looking them up by position in the longer list is not needed.
    importFormFields.push_back(configImport());
    importFormFields.push_back(configImportLocal());
}
