/*
 * Describes, as plain data, where the lookup fields of the local forms take their values from. A
 * row ties a form column to a source table, the source column that supplies its value, the columns
 * listed for choosing, and pairs that link further form columns to source columns. The table is
 * built once on first use and then shared by const reference; nothing here runs a query or checks
 * that the named tables and columns exist.
 */
#include "core/generation/generation_tables.h"

namespace generation_tables {

// Form columns are unique across the rows, and spelling counts: application_code and
// applicationCode are separate rows with the same source, because forms use both spellings.
const std::vector<LovRow> &localLovRows()
{
    // Rows are positional and nearly all their parts are texts, so two swapped parts would still
    // compile. In a pair the form column comes first and the source column second: the
    // module_group_id row takes "id" and pairs group_code with group_code, while the group_code
    // row pairs module_group_id with "id". Such partner rows mirror each other, as do
    // parent_path_code with parent_path_url and store_manager_id with store_manager_name, so
    // change them together. The value column need not be among the listed ones: inv_org_id takes
    // mdmInventoryOrgId but lists only name, code and type.
    static const std::vector<LovRow> table{
        {QStringLiteral("module_name"), QStringLiteral("module_name"), QStringLiteral("module_code|module_name"), {{QStringLiteral("module_code"), QStringLiteral("module_code")}}, QStringLiteral("module"), QString()},
        {QStringLiteral("module_code"), QStringLiteral("module_code"), QStringLiteral("module_code|module_name"), {{QStringLiteral("module_name"), QStringLiteral("module_name")}}, QStringLiteral("module"), QString()},
        {QStringLiteral("application_code"), QStringLiteral("code"), QStringLiteral("code|name"), {}, QStringLiteral("zandoro_application"), QString()},
        {QStringLiteral("module_group_id"), QStringLiteral("id"), QStringLiteral("id|group_name|group_code"), {{QStringLiteral("group_code"), QStringLiteral("group_code")}}, QStringLiteral("module_group"), QString()},
        {QStringLiteral("group_code"), QStringLiteral("group_code"), QStringLiteral("id|group_name|group_code"), {{QStringLiteral("module_group_id"), QStringLiteral("id")}}, QStringLiteral("module_group"), QString()},
        {QStringLiteral("instance_code"), QStringLiteral("instance_code"), QStringLiteral("instance_code|instance_name"), {{QStringLiteral("application_code"), QStringLiteral("application_code")}}, QStringLiteral("app_instance"), QString()},
        {QStringLiteral("data_source_path_code"), QStringLiteral("path_code"), QStringLiteral("path_code|path_url|application_code|type"), {}, QStringLiteral("menu_path"), QString()},
        {QStringLiteral("parent_path_code"), QStringLiteral("path_code"), QStringLiteral("path_code|path_url|application_code|type"), {{QStringLiteral("parent_path_url"), QStringLiteral("path_url")}}, QStringLiteral("menu_path"), QString()},
        {QStringLiteral("parent_path_url"), QStringLiteral("path_url"), QStringLiteral("path_code|path_url|application_code|type"), {{QStringLiteral("parent_path_code"), QStringLiteral("path_code")}}, QStringLiteral("menu_path"), QString()},
        {QStringLiteral("chart_code"), QStringLiteral("chart_code"), QStringLiteral("chart_code|chart_name"), {}, QStringLiteral("chart_header"), QString()},
        {QStringLiteral("message_code"), QStringLiteral("message_code"), QStringLiteral("message_code|message_name"), {}, QStringLiteral("message_box"), QString()},
        {QStringLiteral("report_code"), QStringLiteral("report_code"), QStringLiteral("report_code|report_name"), {}, QStringLiteral("report_header"), QString()},
        {QStringLiteral("query_code"), QStringLiteral("saved_result_code"), QStringLiteral("saved_result_code|saved_result_name"), {}, QStringLiteral("saved_search_result"), QString()},
        {QStringLiteral("tab1"), QStringLiteral("tab_code"), QStringLiteral("tab_name|tab_code|QV_ONLY_CURRENT_FIELD"), {}, QStringLiteral("tab_header"), QString()},
        {QStringLiteral("tab2"), QStringLiteral("tab_code"), QStringLiteral("tab_name|tab_code|QV_ONLY_CURRENT_FIELD"), {}, QStringLiteral("tab_header"), QString()},
        {QStringLiteral("tab3"), QStringLiteral("tab_code"), QStringLiteral("tab_name|tab_code|QV_ONLY_CURRENT_FIELD"), {}, QStringLiteral("tab_header"), QString()},
        {QStringLiteral("tab4"), QStringLiteral("tab_code"), QStringLiteral("tab_name|tab_code|QV_ONLY_CURRENT_FIELD"), {}, QStringLiteral("tab_header"), QString()},
        {QStringLiteral("tab5"), QStringLiteral("tab_code"), QStringLiteral("tab_name|tab_code|QV_ONLY_CURRENT_FIELD"), {}, QStringLiteral("tab_header"), QString()},
        {QStringLiteral("tab6"), QStringLiteral("tab_code"), QStringLiteral("tab_name|tab_code|QV_ONLY_CURRENT_FIELD"), {}, QStringLiteral("tab_header"), QString()},
        {QStringLiteral("tab7"), QStringLiteral("tab_code"), QStringLiteral("tab_name|tab_code|QV_ONLY_CURRENT_FIELD"), {}, QStringLiteral("tab_header"), QString()},
        {QStringLiteral("tab8"), QStringLiteral("tab_code"), QStringLiteral("tab_name|tab_code|QV_ONLY_CURRENT_FIELD"), {}, QStringLiteral("tab_header"), QString()},
        {QStringLiteral("applicationCode"), QStringLiteral("code"), QStringLiteral("code|name"), {}, QStringLiteral("zandoro_application"), QString()},
        {QStringLiteral("inv_org_id"), QStringLiteral("mdmInventoryOrgId"), QStringLiteral("inventoryOrgName|inventoryCode|inventoryType"), {{QStringLiteral("inv_org_code"), QStringLiteral("inventoryCode")}}, QStringLiteral("MdmInventoryOrg"), QStringLiteral("Brelix")},
        {QStringLiteral("mdm_address_id"), QStringLiteral("mdmAddressId"), QStringLiteral("address|addressCategory|addressClass|country|postalCode|addressName"), {}, QStringLiteral("MdmAddress"), QStringLiteral("Brelix")},
        {QStringLiteral("store_manager_name"), QStringLiteral("vvEmployeeName"), QStringLiteral("vvEmployeeName|email|hrEmployeeId|firstName|lastName"), {{QStringLiteral("store_manager_id"), QStringLiteral("hrEmployeeId")}}, QStringLiteral("HrEmployeeV"), QStringLiteral("Brelix")},
        {QStringLiteral("store_manager_id"), QStringLiteral("hrEmployeeId"), QStringLiteral("vvEmployeeName|email|hrEmployeeId|firstName|lastName"), {{QStringLiteral("store_manager_name"), QStringLiteral("vvEmployeeName")}}, QStringLiteral("HrEmployeeV"), QStringLiteral("Brelix")},
    };
    // The list text is one string split by "|", without blanks around the bars. The tab1 to tab8
    // rows differ only in their form column; a change to their source has to be made in all eight.
    // The last four rows use snake-case form columns against camel-case source columns, so the two
    // sides of a pair cannot be exchanged there.
    return table;
}

} // namespace generation_tables
