/*
 * Builds fixed lookup tables for generation and hands each out by const reference: the fields that
 * identify a record of a path, and the choices offered for select fields. Each table is a
 * function-local static, so it is built on the first call, under the language's thread-safe
 * initialisation, and then lives unchanged until the program ends. The first two tables are
 * literals, while the local select entries are assembled from the icon set the first time they are
 * asked for.
 */
#include "core/generation/generation_tables.h"

#include "core/lov/material_icons.h"

namespace generation_tables {

// Pairs a path name with its key fields, in order. The path names follow two styles: back-end
// paths in Pascal case with camel-case fields, and local tables under their own names, as
// createNewMenuPath leaves them for the local schema. So "module" gives module_code and
// module_name, while "GlCoa" needs all eight segments.
const std::vector<std::pair<QString, QStringList>> &pathKeyFields()
{
    // A vector of pairs keeps the listed order and does not reject a repeated name, so a new row
    // must not reuse one that is already here.
    static const std::vector<std::pair<QString, QStringList>> table{
        {QStringLiteral("HrGradeEV"), {QStringLiteral("hrGradeId")}},
        {QStringLiteral("HrGrade"), {QStringLiteral("hrGradeId")}},
        {QStringLiteral("InvItem"), {QStringLiteral("itemNumber"), QStringLiteral("itemDescription")}},
        {QStringLiteral("InvItemEv"), {QStringLiteral("itemNumber"), QStringLiteral("itemDescription")}},
        {QStringLiteral("InvItemMaster"), {QStringLiteral("itemNumber"), QStringLiteral("itemDescription")}},
        {QStringLiteral("InvItemMasterEv"), {QStringLiteral("itemNumber"), QStringLiteral("itemDescription")}},
        {QStringLiteral("InvLocatorEv"), {QStringLiteral("locator")}},
        {QStringLiteral("InvSubInventoryEv"), {QStringLiteral("subInventory")}},
        {QStringLiteral("InvSubInventory"), {QStringLiteral("subInventory")}},
        {QStringLiteral("InvTransactionType"), {QStringLiteral("invTransactionCode"), QStringLiteral("invTransactionType")}},
        {QStringLiteral("CstCostType"), {QStringLiteral("costType")}},
        {QStringLiteral("CstCostElement"), {QStringLiteral("costElementCode")}},
        {QStringLiteral("GlPaymentTerm"), {QStringLiteral("paymentTerm")}},
        {QStringLiteral("GlCoa"), {QStringLiteral("coaSegment1"), QStringLiteral("coaSegment2"), QStringLiteral("coaSegment3"), QStringLiteral("coaSegment4"), QStringLiteral("coaSegment5"), QStringLiteral("coaSegment6"), QStringLiteral("coaSegment7"), QStringLiteral("coaSegment8")}},
        {QStringLiteral("MdmEnterpriseOrg"), {QStringLiteral("enterpriseCode"), QStringLiteral("enterpriseName")}},
        {QStringLiteral("MdmLegalOrgEv"), {QStringLiteral("legalOrgCode"), QStringLiteral("legalOrgName")}},
        {QStringLiteral("MdmBusinessOrgEv"), {QStringLiteral("businessOrgCode"), QStringLiteral("businessOrgName")}},
        {QStringLiteral("MdmInventoryOrgEv"), {QStringLiteral("inventoryCode"), QStringLiteral("inventoryOrgName")}},
        {QStringLiteral("MdmPriceListHeader"), {QStringLiteral("priceList")}},
        {QStringLiteral("MdmDiscountHeader"), {QStringLiteral("discountCode"), QStringLiteral("discountName"), QStringLiteral("discountPercentage")}},
        {QStringLiteral("MdmTaxCode"), {QStringLiteral("taxCode")}},
        {QStringLiteral("module"), {QStringLiteral("module_code"), QStringLiteral("module_name")}},
        {QStringLiteral("module_group"), {QStringLiteral("group_code")}},
        {QStringLiteral("app_instance"), {QStringLiteral("instance_code")}},
    };
    return table;
}

// An entry holds the path, the field and its choices, each choice being the value followed by the
// text shown: "cost_adjustment" appears as "Cost Adjustment".
const std::vector<SelectEntry> &businessSelectEntries()
{
    static const std::vector<SelectEntry> entries{
        {QStringLiteral("FaCostAdjustmentEv"), QStringLiteral("transactionType"),
         {{QStringLiteral("cost_adjustment"), QStringLiteral("Cost Adjustment")}}},
    };
    return entries;
}

const std::vector<SelectEntry> &localSelectEntries()
{
    // The lambda runs once, so a later change in the icon set does not reach these entries.
    static const std::vector<SelectEntry> entries = [] {
        TextPairs icons;
        // Kept in a named local so that it outlives the loop below, which walks it through
        // items().
        const Value names = MaterialIcons::iconNameLov();
        for (const auto &[name, shown] : names.items())
            icons.emplace_back(QString::fromStdString(name), value::toQString(shown));
        std::vector<SelectEntry> out;
        // Every table named here gets an "icon" entry with the same choices. If the icon set is
        // empty the entries still exist, only with no choices. The names are read as Latin-1, so
        // keep them plain ASCII.
        for (const char *table : {"action_assignment", "action_header", "biz_test_case", "chart_definition", "dashboard_tab",
                                  "menu_path", "message_box", "module", "module_group", "navigation_group", "report_line",
                                  "zandoro_application", "saved_search_result", "user_favourite", "tab_header", "tab_line"})
            out.push_back({QString::fromLatin1(table), QStringLiteral("icon"), icons});
        return out;
    }();
    return entries;
}

} // namespace generation_tables
