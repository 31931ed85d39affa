#include "core/lov/static_lov_values.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace {

using Entries = std::initializer_list<std::pair<const char *, const char *>>;

Value listOf(Entries entries)
{
    Value list = Value::object();
    for (const auto &[stored, label] : entries)
        list[stored] = label;
    return list;
}

Value sharedUnder(std::initializer_list<const char *> names, const Value &list)
{
    Value answer = Value::object();
    for (const char *name : names)
        answer[name] = list;
    return answer;
}

Value single(const char *name, Value list)
{
    Value answer = Value::object();
    answer[name] = std::move(list);
    return answer;
}

// SAP goods movement types in list order. Only some short texts are known here; a type without
// one is shown by its code alone rather than by a made-up description.
Value goodsMovementTypes()
{
    static const char *const codes[] = {
        "101", "102", "103", "104", "105", "106", "107", "108", "109", "110", "121", "122", "123", "124", "125",
        "131", "132", "141", "142", "161", "162", "167", "168", "169", "170", "201", "202", "221", "222", "231",
        "232", "241", "242", "251", "252", "261", "262", "281", "282", "291", "292", "301", "302", "303", "304",
        "305", "306", "309", "30A", "30B", "30C", "30D", "310", "311", "312", "313", "314", "315", "316", "317",
        "318", "319", "320", "321", "322", "323", "324", "325", "326", "331", "332", "333", "334", "335", "336",
        "340", "341", "342", "343", "344", "349", "350", "351", "352", "411", "412", "413", "414", "415", "416",
        "417", "418", "420", "421", "425", "427", "430", "441", "442", "451", "452", "453", "454", "455", "456",
        "457", "458", "459", "460", "501", "502", "504", "506", "512", "522", "524", "526", "532", "541", "542",
        "543", "544", "545", "546", "551", "552", "553", "554", "555", "556", "557", "558", "559", "560", "561",
        "562", "564", "566", "571", "572", "573", "574", "575", "576", "581", "582", "601", "602", "603", "604",
        "606", "617", "618", "619", "620", "621", "622", "623", "624", "631", "632", "633", "634", "635", "636",
        "63A", "63B", "63C", "63D", "641", "642", "643", "644", "645", "647", "648", "64A", "64B", "651", "652",
        "653", "654", "655", "656", "657", "658", "661", "662", "671", "672", "673", "674", "675", "676", "677",
        "678", "681", "682", "683", "684", "685",
    };
    static const std::pair<const char *, const char *> shortTexts[] = {
        {"101", "GR goods receipt"},  {"102", "GR for PO   reversal"}, {"201", "GI for cost center"},
        {"261", "GI for order"},      {"30A", "ST Remove to SC"},      {"311", "TF trfr within plant"},
    };
    Value list = Value::object();
    for (const char *code : codes) {
        std::string label = code;
        for (const auto &[known, text] : shortTexts) {
            if (std::string_view(known) == code)
                label += std::string(" : ") + text;
        }
        list[code] = label;
    }
    return list;
}

bool entityPathIs(const std::optional<QString> &entityPath, std::initializer_list<const char *> paths)
{
    if (!entityPath)
        return false;
    for (const char *path : paths) {
        if (*entityPath == QLatin1String(path))
            return true;
    }
    return false;
}

} // namespace

namespace StaticLovValues {

Value findLov(const QString &fieldName, const std::optional<QString> &entityPath)
{
    const Value none = Value::object();
    if (fieldName == QLatin1String("ActionCode")) {
        if (!entityPathIs(entityPath, {"shipmentTransactionRequests", "shipments"}))
            return none;
        return single("ActionCode", listOf({{"CreateAndConfirmShipment", "Create & Confirm"},
                                            {"ShipmentUpdate", "Update Shipment"},
                                            {"CreateShipment", "Create Shipment"}}));
    }
    if (fieldName == QLatin1String("StatusCode")) {
        if (!entityPathIs(entityPath, {"salesOrdersForOrderHub"}))
            return none;
        return single("StatusCode", listOf({{"DRAFT", "Draft"},
                                            {"OPEN", "Open"},
                                            {"PARTIAL_CLOSE", "Partial Closed"},
                                            {"DOO_REFERENCE", "Reference"},
                                            {"CLOSED", "Closed"},
                                            {"CANCELED", "Canceled"},
                                            {"DOO_APPROVAL_PENDING", "Approval Pending"}}));
    }
    if (fieldName == QLatin1String("ReceiptSourceCode"))
        return single("ReceiptSourceCode",
                      listOf({{"VENDOR", "Vendor"}, {"INVENTORY", "Inventory"}, {"CUSTOMER", "Customer"}}));
    if (fieldName == QLatin1String("DispatchState") || fieldName == QLatin1String("FromDispatchState")
        || fieldName == QLatin1String("ToDispatchState"))
        return sharedUnder({"DispatchState", "FromDispatchState", "ToDispatchState"},
                           listOf({{"READY", "Ready"}, {"COMPLETE", "Complete"}, {"REJECT", "Reject"},
                                   {"SCRAP", "Scrap"}}));
    if (fieldName == QLatin1String("result_display"))
        return single("result_display", listOf({{"TABLE", "Table"}, {"LIST", "List"}, {"TILE", "Tile"}}));
    const Value intraoperationSteps =
        listOf({{"1", "Queue"}, {"2", "Run"}, {"3", "To Move"}, {"4", "Reject"}});
    if (fieldName == QLatin1String("toIntraoperationStepType"))
        return single("toIntraoperationStepType", intraoperationSteps);
    if (fieldName == QLatin1String("fmIntraoperationStepType"))
        return single("fmIntraoperationStepType", intraoperationSteps);
    if (fieldName == QLatin1String("inspectionStatusCode"))
        return single("inspectionStatusCode", listOf({{"ACCEPTED", "Accepted"}, {"REJECTED", "Rejected"}}));
    if (fieldName == QLatin1String("accessLevel") || fieldName == QLatin1String("AccessLevel")) {
        // "QvSecRole" also covers "QvSecRoleAccess".
        if (!entityPath || !entityPath->contains(QLatin1String("QvSecRole")))
            return none;
        return sharedUnder({"accessLevel", "AccessLevel"},
                           listOf({{"1", "Read Only"},
                                   {"2", "Read & Create"},
                                   {"3", "Read, Create & Update"},
                                   {"4", "All"}}));
    }
    if (fieldName == QLatin1String("ShipmentStatusCode"))
        return single("ShipmentStatusCode",
                      listOf({{"CL", "Closed"}, {"CO", "Confirmed"}, {"MN", "Manifested"}, {"OP", "Open"}}));
    if (fieldName == QLatin1String("GoodsMovementType"))
        return single("GoodsMovementType", goodsMovementTypes());
    if (fieldName == QLatin1String("GoodsMovementCode"))
        return single("GoodsMovementCode",
                      listOf({{"01", "01 - Goods Receipt for Purchase Order"},
                              {"02", "02 - Goods Receipt for Production Order"},
                              {"03", "03 - Goods Issue"},
                              {"04", "04 - Transfer Posting"},
                              {"05", "05 - Other Goods Receipt"},
                              {"06", "06 - Reversal of Goods Movements"},
                              {"07", "07 - Subsequent Adjustment with Regard to a Subcontract Order"}}));
    if (fieldName == QLatin1String("ManualPrintIsTriggered"))
        return single("ManualPrintIsTriggered",
                      listOf({{"X", "Print is requested"}, {"", "Print is not requested"}}));
    if (fieldName == QLatin1String("VersionForPrintingSlip"))
        return single("VersionForPrintingSlip",
                      listOf({{"1", "Individual slip"},
                              {"2", "Individual slip with inspection text"},
                              {"3", "Collective slip"},
                              {"", "The initial value is accepted if the indicator, which specifies whether a "
                                   "print is triggered, is also initial"}}));
    if (fieldName == QLatin1String("CtrlPostgForExtWhseMgmtSyst"))
        return single("CtrlPostgForExtWhseMgmtSyst",
                      listOf({{"1", "Individual slip"},
                              {"2", "Execute stock change in S/4HANA"},
                              {"", "The blank value is the default if the field is not used"}}));
    return none;
}

bool isLookedUp(const QString &fieldName)
{
    static const QStringList names = {
        QStringLiteral("ReceiptSourceCode"),     QStringLiteral("DispatchState"),
        QStringLiteral("FromDispatchState"),     QStringLiteral("ToDispatchState"),
        QStringLiteral("ActionCode"),            QStringLiteral("ShipmentStatusCode"),
        QStringLiteral("StatusCode"),            QStringLiteral("GoodsMovementType"),
        QStringLiteral("GoodsMovementCode"),     QStringLiteral("ManualPrintIsTriggered"),
        QStringLiteral("result_display"),        QStringLiteral("AccessLevel"),
        QStringLiteral("accessLevel"),           QStringLiteral("toIntraoperationStepType"),
        QStringLiteral("fmIntraoperationStepType"), QStringLiteral("inspectionStatusCode"),
    };
    return names.contains(fieldName);
}

} // namespace StaticLovValues
