// The Oracle Cloud SCM overrides of FormOverrideController.
#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/rules/form_override_controller.h"
#include "core/rules/form_override_parts.h"
#include "core/session/settings_state.h"

#include <stdexcept>

using namespace FormOverrideParts;

namespace {

// Treats a stored name of fewer than two characters as not set, so callers can leave the employee
// column alone instead of writing a blank.
std::optional<QString> employeeName()
{
    const std::optional<QString> &name = SettingsState::instance().defaultEmployeeName;
    if (name && name->size() >= 2)
        return name;
    return std::nullopt;
}

// One pick-wave line from a sales-order line.
Value pickWaveLine(const Value &orderLine)
{
    // Throwing here ends the loop in pickWavesOverride, which logs the error and keeps the lines
    // it had already appended.
    if (!orderLine.is_object())
        throw std::invalid_argument("a sales-order line is no map");
    Value line = Value::object();
    for (const auto &[key, v] : orderLine.items()) {
        if (key == "SourceTransactionSystem")
            line["SourceSystemName"] = v;
        else if (key == "ProductNumber")
            line["ItemNumber"] = v;
        else if (key == "SourceTransactionNumber") {
            if (!v.is_null())
                line["OrderNumber"] = v;
        } else if (key == "RequestedFulfillmentOrganizationCode" || key == "RequisitionInventoryOrganizationCode") {
            // Two source keys feed the same organization code. Ignoring nulls lets the filled one
            // stand: with "M1" in one and null in the other, the line keeps "M1" in either order.
            if (!v.is_null())
                line["ShipFromOrganizationCode"] = v;
        } else if (key == "ShippingCarrier")
            line["CarrierPartyName"] = v;
        else if (key == "ShippingServiceLevel")
            line["ServiceLevel"] = v;
        else if (key == "ShippingMode")
            line["ModeOfTransport"] = v;
        else if (key == "ProductCategoryName")
            line["CategoryName"] = v;
        else if (key == "Subinventory")
            line["PickFromSubinventory"] = v;
        else if (key == "ScheduleShipDate") {
            // The order line has one date where the pick wave takes a range, so the date fills
            // both ends and the range covers just that value. RequestedShipDate is handled the
            // same way.
            line["FromScheduledShipDate"] = v;
            line["ToScheduledShipDate"] = v;
        } else if (key == "RequestedShipDate") {
            line["FromRequestedDate"] = v;
            line["ToRequestedDate"] = v;
        } else
            line[key] = v;
    }
    return line;
}

} // namespace

// Turns a single work-order operation into one completion line. The reply is the record itself,
// not a list, so this calls fetch and starts `lines` on its own instead of using fetchedItems.
QCoro::Task<void> FormOverrideController::operationTransactionsOverride()
{
    const QString address = *getChildEntityUrl(FormOverrideTransactionType::operationTransactions);
    try {
        const std::optional<Value> operation = co_await fetch(EntityType::oracleCloud, address);
        if (!operation)
            co_return;
        lines = std::vector<Value>{};
        Value line = Value::object();
        // ReadyQuantity becomes the quantity to complete: 5 ready gives a TransactionQuantity of
        // 5. Keys outside the table are copied under their own names, so the fixed states and the
        // date are set afterwards to win over copied ones.
        copyRenamed(line, *operation,
                    {{"OperationSequenceNumber", "WoOperationSequenceNumber"}, {"ReadyQuantity", "TransactionQuantity"},
                     {"UnitOfMeasure", "TransactionUnitOfMeasure"}, {"UOMCode", "TransactionUOMCode"}});
        line["FromDispatchState"] = "READY";
        line["ToDispatchState"] = "COMPLETE";
        line["TransactionDate"] = toStd(transactionDate());
        lines->push_back(std::move(line));
    } catch (const std::exception &e) {
        qCWarning(lcOverride).noquote() << "operation transactions:" << e.what();
    }
}

// Shared body of the material and resource overrides; the type chooses the address, and the other
// two arguments set the quantity source and the fixed type code. Unlike the E-Business Suite
// lines, these start empty and take nothing from the selected row.
QCoro::Task<void> FormOverrideController::fetchedItemLines(FormOverrideTransactionType type, const char *quantityKey,
                                                           const char *transactionTypeCode)
{
    // Built outside the try block on purpose of the result: a missing session or a bad id fails
    // the override, while errors in the read or in a record are only logged and leave the lines
    // built so far.
    const QString address = *getChildEntityUrl(type);
    try {
        const std::optional<Value> items = co_await fetchedItems(EntityType::oracleCloud, address);
        if (!items)
            co_return;
        for (const Value &element : *items) {
            Value line = Value::object();
            // Material and resource lines differ only in the key their quantity comes under.
            copyRenamed(line, element,
                        {{"OperationSequenceNumber", "WoOperationSequenceNumber"}, {"ItemNumber", "InventoryItemNumber"},
                         {quantityKey, "TransactionQuantity"}, {"UnitOfMeasure", "TransactionUnitOfMeasure"},
                         {"UOMCode", "TransactionUOMCode"}, {"SupplySubinventory", "Subinventory"},
                         {"SupplyLocator", "Locator"}});
            line["TransactionDate"] = toStd(transactionDate());
            line["TransactionTypeCode"] = transactionTypeCode;
            lines->push_back(std::move(line));
        }
    } catch (const std::exception &e) {
        qCWarning(lcOverride).noquote() << "work-order lines:" << e.what();
    }
}

QCoro::Task<void> FormOverrideController::materialTransactionsOverride()
{
    co_await fetchedItemLines(FormOverrideTransactionType::materialTransactions, "Quantity", "MATERIAL_ISSUE");
}

QCoro::Task<void> FormOverrideController::resourceTransactionsOverride()
{
    // Only RequiredUsage is renamed to TransactionQuantity here; a Quantity in the record keeps
    // its own name, and for material lines it is the other way round.
    co_await fetchedItemLines(FormOverrideTransactionType::resourceTransactions, "RequiredUsage", "RESOURCE_CHARGE");
}

QCoro::Task<void> FormOverrideController::pickWavesOverride()
{
    const QString address = *getChildEntityUrl(FormOverrideTransactionType::pickWaves);
    try {
        const std::optional<Value> items = co_await fetchedItems(EntityType::oracleCloud, address);
        if (!items)
            co_return;
        // The customer and the order type come from the selected order, not from its fetched
        // lines, so each line below gets the same values from this row.
        const Value &order = row();
        for (const Value &orderLine : *items) {
            Value line = pickWaveLine(orderLine);
            line["ReleaseStatus"] = "Unreleased";
            const Value *type = value::find(order, "TransactionTypeCode");
            // Either test alone is enough to set OrderType, and a missing or null value never
            // does. A row with type "ORDER" and category "SALES_TRANSACTION" passes neither, so
            // the line keeps whatever OrderType the order line brought.
            if (type && !type->is_null() && *type != Value("ORDER"))
                line["OrderType"] = "Sales order";
            const Value *category = value::find(order, "TransactionBusinessCategory");
            if (category && !category->is_null() && *category != Value("SALES_TRANSACTION"))
                line["OrderType"] = "Sales order";
            if (const Value *buyer = value::find(order, "BuyingPartyName"); buyer && !buyer->is_null())
                line["Customer"] = *buyer;
            lines->push_back(std::move(line));
        }
    } catch (const std::exception &e) {
        qCWarning(lcOverride).noquote() << "pick waves:" << e.what();
    }
}

QCoro::Task<void> FormOverrideController::inventoryTransactionsOverride()
{
    lines = std::vector<Value>{};
    // The row is copied because validation is awaited inside the loop while its entries are being
    // walked.
    const Value source = row();
    Value line = Value::object();
    for (const auto &[key, v] : source.items()) {
        if (key == "ItemNumber") {
            line["Item"] = v;
        } else if (key == "PrimaryUOMValue") {
            line["TransactionUnitOfMeasure"] = v;
        } else if (key == "SerialGenerationValue" || key == "LotControlValue") {
            if (!v.is_null() && overrideText(&v) != QLatin1String("null")) {
                // The item is looked up in the line being built, so it is known only if ItemNumber
                // was visited before this key; otherwise validation is called without a field
                // value.
                const Value *item = value::find(line, "Item");
                const std::optional<QString> itemText = item && !item->is_null() ? std::optional<QString>(overrideText(item)) : std::nullopt;
                const QString kind = key == "SerialGenerationValue" ? QStringLiteral("serialGenerationValue")
                                                                    : QStringLiteral("LotControlValue");
                co_await validate(formHeader, QStringLiteral("ItemNumber"), itemText, kind, overrideText(&v));
            }
            // The control value is copied even when it is null or "null"; that test decides only
            // about the validation.
            line[key] = v;
        } else {
            line[key] = v;
        }
    }
    line["TransactionDate"] = toStd(transactionDate());
    // The key is written in each case, with null when there is no source definition or it has no
    // postUrl, so a TransactionType from the row does not survive.
    line["TransactionType"] = sourceEntityDefinition && sourceEntityDefinition->postUrl
        ? Value(toStd(*sourceEntityDefinition->postUrl))
        : Value(nullptr);
    lines->push_back(std::move(line));
}

QCoro::Task<void> FormOverrideController::receivingReceiptRequestsOverride()
{
    lines = std::vector<Value>{};
    Value line = Value::object();
    copyRenamed(line, row(), {{"ItemNumber", "ItemNumber"}, {"PrimaryUOMValue", "UnitOfMeasure"}});
    line["TransactionDate"] = toStd(transactionDate());
    // Without a usable stored name the key is not touched, so an EmployeeName copied from the row
    // stays.
    if (const std::optional<QString> name = employeeName())
        line["EmployeeName"] = toStd(*name);
    line["TransactionType"] = "RECEIVE";
    line["AutoTransactCode"] = "RECEIVE";
    lines->push_back(std::move(line));
    co_return;
}

QCoro::Task<void> FormOverrideController::receivingReceiptTransactionRequestsOverride()
{
    lines = std::vector<Value>{};
    Value line = Value::object();
    copyRenamed(line, row(), {{"ItemNumber", "Item"}, {"PrimaryUOMValue", "TransactionUnitOfMeasure"}});
    line["TransactionDate"] = toStd(transactionDate());
    // Read from the line after the copy, where the status keeps its name. "NOT INSPECTED" leads to
    // ACCEPT; any other status, and a missing one, leads to DELIVER.
    const Value *inspection = value::find(line, "InspectionStatusCode");
    line["TransactionType"] = inspection && *inspection == Value("NOT INSPECTED") ? "ACCEPT" : "DELIVER";
    lines->push_back(std::move(line));
    co_return;
}

QCoro::Task<void> FormOverrideController::shipmentTransactionRequestsOverride()
{
    lines = std::vector<Value>{};
    Value line = Value::object();
    copyRenamed(line, row(),
                {{"OrganizationCode", "ShipFromOrganizationCode"}, {"ShippingCarrier", "CarrierPartyName"},
                 {"ShippingServiceLevel", "ServiceLevel"}, {"ShippingMode", "ModeOfTransport"}});
    line["ActualShipDate"] = toStd(transactionDate());
    // Written as the text "false", not as a boolean.
    line["AutomaticallyPackFlag"] = "false";
    lines->push_back(std::move(line));
    co_return;
}

// Builds the line for one row without awaiting anything, so cycleCountTransactionsOverride can
// call it in a plain loop. A row that is no map makes copyRenamed throw, and no try block here or
// in that caller stops the error.
Value FormOverrideController::cycleCountTransactionsOverrideItems(const Value &source) const
{
    Value line = Value::object();
    copyRenamed(line, source,
                {{"OrganizationCode", "ShipFromOrganizationCode"}, {"CycleCountName", "CountName"}, {"ItemNumber", "Item"},
                 {"CountUOM", "CountUnitOfMeasure"}});
    line["CountDate"] = toStd(transactionDate());
    if (const std::optional<QString> name = employeeName())
        line["CountedByEmployeeName"] = toStd(*name);
    // The id is written whenever one is stored, without the length test the name has to pass, so a
    // line can carry the id but no name from the settings.
    if (const std::optional<QString> &id = SettingsState::instance().defaultEmployeeId)
        line["CountedByEmployeeId"] = toStd(*id);
    return line;
}

QCoro::Task<void> FormOverrideController::cycleCountTransactionsOverride()
{
    lines = std::vector<Value>{};
    // Each selected row gets a line here, where the other overrides in this file use the first row
    // or a fetched list. Three selected rows give three lines and an empty selection gives none; a
    // selection that is no array falls back to the single row.
    if (selectedRows.is_array()) {
        for (const Value &selected : selectedRows)
            lines->push_back(cycleCountTransactionsOverrideItems(selected));
    } else {
        lines->push_back(cycleCountTransactionsOverrideItems(row()));
    }
    co_return;
}
