// The E-Business Suite interface overrides of FormOverrideController.
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/rules/form_override_controller.h"
#include "core/rules/form_override_parts.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"

#include <stdexcept>

using namespace FormOverrideParts;

namespace {

// "<microseconds now><position>": unique per line of one post.
QString interfaceIdFor(std::size_t position)
{
    // The position is appended as text, not added: 5000 microseconds at position 3 gives "50003".
    // Lines stamped within the same microsecond therefore still differ in their last digits, as
    // long as the caller passes a new position for each line.
    return QString::number(microsecondsNow()) + QString::number(position);
}

// Joins the values of the given keys with colons, in the order of the list. A missing key still
// takes its place as the text "null", so a line with operationSeqNum 10 and no inventoryItem is
// headed "10:null". Call it after the keys have been written to the line.
QString rowHeader(const Value &line, std::initializer_list<const char *> keys)
{
    QStringList parts;
    for (const char *key : keys)
        parts << overrideText(value::find(line, key));
    return parts.join(QLatin1Char(':'));
}

// The login details of the active E-Business Suite session, or null.
Value ebsUserDetails()
{
    // Login details are kept per instance code, so the active instance has to be found first. No
    // instance, or no details stored under its code, both come back as a null value, which
    // ebsDetail turns into its fallback.
    const std::shared_ptr<AppInstance> instance = SessionState::getAppInstance(EntityType::oracleCloudSimilar);
    if (!instance)
        return Value(nullptr);
    const auto &details = SessionState::instance().userDetailsFormServer;
    const auto found = details.find(instance->instanceCode);
    return found == details.end() ? Value(nullptr) : found->second;
}

// Looks the key up in the login details without regard to case and falls back in three cases: the
// details are no map, the value is null, or its text does not pass isNotNull. The caller therefore
// gets a text to stamp even when the login brought nothing back.
QString ebsDetail(const char *key, const char *fallback)
{
    const Value details = ebsUserDetails();
    if (!details.is_object())
        return QString::fromLatin1(fallback);
    const Value v = CommonUtils::getCaseInsensitiveKeyValue(details, QString::fromLatin1(key));
    if (v.is_null() || !StringExtension::isNotNull(value::toQString(v)))
        return QString::fromLatin1(fallback);
    return value::toQString(v);
}

// Reads one key from the first entry of a reply's "items" list. No reply, no list, an empty list
// and a missing key all give null, so a caller that must tell these cases apart has to test the
// reply itself.
Value firstItemValue(const std::optional<Value> &reply, const char *key)
{
    if (!reply)
        return Value(nullptr);
    const Value *items = value::find(*reply, "items");
    if (!items || !items->is_array() || items->empty())
        return Value(nullptr);
    const Value *v = value::find((*items)[0], key);
    return v ? *v : Value(nullptr);
}

// The audit columns of an interface line read from a list: the interface date, its own interface
// id and the user's id.
void stampEbsInterfaceLine(Value &line, std::size_t position, const std::string &userId)
{
    // The date is computed once so that the three date columns agree. The writes replace whatever
    // the line already holds under these keys, which is why callers stamp after merging the row
    // and the fetched record.
    const std::string date = toStd(FormOverrideController::formattedDateForTrnx());
    line["transactionDate"] = date;
    line["lastUpdateDate"] = date;
    line["creationDate"] = date;
    line["transactionInterfaceId"] = toStd(interfaceIdFor(position));
    line["lastUpdatedBy"] = userId;
    line["createdBy"] = userId;
}

// The audit columns of a WIP interface row, stamped with the user's name, and the process state of
// a row not yet processed.
void stampEbsWipInterfaceRow(Value &line, const std::string &userName)
{
    // Unlike stampEbsInterfaceLine, this writes no transactionInterfaceId and expects the user's
    // name, not the id; the same name goes into the two "By" columns and the two "ByName" columns.
    const std::string date = toStd(FormOverrideController::formattedDateForTrnx());
    line["transactionDate"] = date;
    line["lastUpdateDate"] = date;
    line["creationDate"] = date;
    line["lastUpdatedBy"] = userName;
    line["createdBy"] = userName;
    line["createdByName"] = userName;
    line["lastUpdatedByName"] = userName;
    line["processPhase"] = 1;
    line["processStatus"] = 1;
}

// Counts null, an empty text and the word "null" in any case as no value. ebsRcvHeadersInterface
// uses it to decide whether a fetched column may replace one taken from the selected row.
bool isEmptyLike(const Value &v)
{
    if (v.is_null())
        return true;
    const QString text = value::toQString(v);
    return text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString FormOverrideController::ebsUserId() const
{
    return ebsDetail("USER_ID", "1");
}

QString FormOverrideController::ebsUserName() const
{
    return ebsDetail("USER_NAME", "OPERATIONS");
}

// Builds one issue line per requirement operation: the selected row in camel case is the base, the
// fetched operation is laid over it with some keys renamed, and the fixed and audit columns come
// last. Later steps win over earlier ones, so their order decides the result.
QCoro::Task<void> FormOverrideController::ebsWipComponentTransactions()
{
    // The address is built outside the try block, so a missing session or an id that is no number
    // reaches whoever awaits the override. Errors from the read and from building the lines are
    // only logged. The dereference relies on this type having an address.
    const QString address = *getChildEntityUrlForEbs(FormOverrideTransactionType::EbsWipComponentTransactions);
    try {
        // fetchedItems also starts `lines` afresh, so the loop can append without setting it. If
        // the result is absent, `lines` is unset after an unusable reply but empty when the reply
        // had no "items" array.
        const std::optional<Value> items = co_await fetchedItems(EntityType::oracleCloudSimilar, address);
        if (!items)
            co_return;
        const std::string userId = toStd(ebsUserId());
        std::size_t position = 0;
        for (const Value &element : *items) {
            if (!element.is_object())
                throw std::invalid_argument("a requirement operation is no map");
            ++position;
            Value line = camelCaseRow();
            for (const auto &[key, v] : element.items()) {
                if (key == "operationSeqNumber")
                    line["operationSeqNum"] = v;
                else if (key == "segment1")
                    line["inventoryItem"] = v;
                else if (key == "requiredQuantity") {
                    // The quantity proposed is what remains to be issued: 10 required with 4
                    // issued gives 6. A missing or null quantityIssued counts as 0.
                    const Value *issued = value::find(element, "quantityIssued");
                    const Value required = CommonUtils::getNumber(v);
                    const Value done = issued && !issued->is_null() ? CommonUtils::getNumber(*issued) : Value(0);
                    // Two whole numbers are subtracted as integers so that the result stays whole.
                    // Otherwise both go through double, for example 2.5 less 1 gives 1.5, and a
                    // value that yields no number counts as 0.
                    if (required.is_number_integer() && done.is_number_integer())
                        line["transactionQuantity"] = required.get<qint64>() - done.get<qint64>();
                    else
                        line["transactionQuantity"] = (required.is_number() ? required.get<double>() : 0.0)
                            - (done.is_number() ? done.get<double>() : 0.0);
                } else if (key == "UnitOfMeasure")
                    line["TransactionUnitOfMeasure"] = v;
                else if (key == "UOMCode")
                    continue;
                else if (key == "componentSequenceId")
                    line["sourceLineId"] = v;
                else if (key == "supplySubinventory")
                    line["subinventoryCode"] = v;
                else if (key == "supplyLocator")
                    line["locator"] = v;
                else if (key == "supplyLocatorId")
                    line["locatorId"] = v;
                else
                    line[key] = v;
            }
            // Stamping follows the merge so that dates and user columns carried by the row or the
            // operation do not survive into the new interface line. The fixed transactionUom below
            // replaces a merged one in the same way.
            stampEbsInterfaceLine(line, position, userId);
            line["TransactionTypeCode"] = "MATERIAL_ISSUE";
            line["transactionUom"] = "EA";
            // Needs the merged line, because operationSeqNum and inventoryItem may come from the
            // renamed operationSeqNumber and segment1. Operation 20 with item AB1 gives "20:AB1".
            line["zanRowHeader"] = toStd(rowHeader(line, {"operationSeqNum", "inventoryItem"}));
            lines->push_back(std::move(line));
        }
    } catch (const std::exception &e) {
        // The error ends the loop, but lines appended before it stay. If the third operation is no
        // map, the first two lines are still in the result and the caller sees no exception.
        qCWarning(lcOverride).noquote() << "component issues:" << e.what();
    }
}

// Needs no read from the back end: the selected row itself becomes the single line, with date and
// user columns overwritten. It writes no interface id, unlike the lines that go through
// stampEbsInterfaceLine.
QCoro::Task<void> FormOverrideController::materialTransactionsOverrideForEbs()
{
    lines = std::vector<Value>{};
    Value line = camelCaseRow();
    const std::string date = toStd(formattedDateForTrnx());
    const std::string userId = toStd(ebsUserId());
    line["transactionDate"] = date;
    line["lastUpdatedBy"] = userId;
    line["createdBy"] = userId;
    line["lastUpdateDate"] = date;
    line["creationDate"] = date;
    lines->push_back(std::move(line));
    co_return;
}

QCoro::Task<void> FormOverrideController::ebsWipMoveTxnInterfaceWipQveo()
{
    lines = std::vector<Value>{};
    Value line = camelCaseRow();
    stampEbsWipInterfaceRow(line, toStd(ebsUserName()));
    lines->push_back(std::move(line));
    // Nothing is awaited here, so this statement is what makes the function a coroutine and lets
    // it return a Task.
    co_return;
}

// Lays each fetched resource over the selected row, as the component override does, but converts
// the fetched keys from snake to camel case first. The renames below therefore compare converted
// names: resource_transaction_qty becomes resourceTransactionQty and ends up as
// transactionQuantity.
QCoro::Task<void> FormOverrideController::ebsWipCostTxnInterfaceWipQveo()
{
    const QString address = *getChildEntityUrlForEbs(FormOverrideTransactionType::EbsWipResourceTransactions);
    try {
        const std::optional<Value> items = co_await fetchedItems(EntityType::oracleCloudSimilar, address);
        if (!items)
            co_return;
        const std::string user = toStd(ebsUserName());
        for (const Value &element : *items) {
            if (!element.is_object())
                throw std::invalid_argument("a resource row is no map");
            Value line = camelCaseRow();
            for (const auto &[key, v] : element.items()) {
                // A key that cannot be converted has no name to be written under and is skipped;
                // the rest of the record is still used.
                const std::optional<QString> camel = StringExtension::snakeToCamelCase(fromStd(key));
                if (!camel)
                    continue;
                if (*camel == QLatin1String("operationSeqNumber"))
                    line["operationSeqNum"] = v;
                else if (*camel == QLatin1String("resourceTransactionQty"))
                    line["transactionQuantity"] = v;
                else if (*camel == QLatin1String("uomCode"))
                    line["transactionUom"] = v;
                else if (*camel == QLatin1String("transactionUom") || *camel == QLatin1String("transactionQuantity"))
                    continue;
                else
                    line[toStd(*camel)] = v;
            }
            stampEbsWipInterfaceRow(line, user);
            line["transactionType"] = 1;
            // The primary quantity and unit repeat the transaction ones, so this has to follow the
            // merge. Testing with contains first keeps the lookup from adding an empty
            // transactionQuantity to the line; without one, the primary value is null.
            line["primaryQuantity"] = line.contains("transactionQuantity") ? line["transactionQuantity"] : Value(nullptr);
            line["primaryUnitOfMeasure"] = line.contains("transactionUom") ? line["transactionUom"] : Value(nullptr);
            line["zanRowHeader"] = toStd(rowHeader(line, {"operationSeqNum", "inventoryItem"}));
            lines->push_back(std::move(line));
        }
    } catch (const std::exception &e) {
        qCWarning(lcOverride).noquote() << "resource costs:" << e.what();
    }
}

// Makes one count entry from the selected row and a newly read interface id. There is no try
// block, so a failed read or a missing id fails the whole override instead of being logged.
QCoro::Task<void> FormOverrideController::mtlCcEntriesInterfaceInvQveoForEbs()
{
    const QString address = *getChildEntityUrlForEbs(FormOverrideTransactionType::EbsCycleCount);
    // Calls fetch directly because it has to tell two replies apart that fetchedItems would handle
    // differently: one without "items" goes on without an id, while an "items" that is empty or no
    // array is an error. `lines` is already an empty list when either error is thrown.
    const std::optional<Value> reply = co_await fetch(EntityType::oracleCloudSimilar, address);
    lines = std::vector<Value>{};
    if (!reply)
        throw std::runtime_error("no new cycle-count interface id came back");
    const Value *items = value::find(*reply, "items");
    if (items && (!items->is_array() || items->empty()))
        throw std::runtime_error("no new cycle-count interface id came back");
    Value line = Value::object();
    if (items)
        line["ccEntryInterfaceId"] = firstItemValue(reply, "INTERFACE_ID");
    const Value selected = camelCaseRow(); // items() must not outlive the map it walks
    // The row is copied after the id, so a ccEntryInterfaceId of its own would replace the one
    // just read. The date and user columns come after the row and replace its values.
    for (const auto &[key, v] : selected.items())
        line[key] = v;
    const std::string date = toStd(formattedDateForTrnx());
    const std::string userId = toStd(ebsUserId());
    line["transactionDate"] = date;
    line["lastUpdatedBy"] = userId;
    line["createdBy"] = userId;
    line["lastUpdateDate"] = date;
    line["creationDate"] = date;
    line["CountDate"] = date;
    // A name of fewer than two characters counts as not set; the line then keeps a
    // CountedByEmployeeName from the row, if it has one.
    const std::optional<QString> &name = SettingsState::instance().defaultEmployeeName;
    if (name && name->size() >= 2)
        line["CountedByEmployeeName"] = toStd(*name);
    lines->push_back(std::move(line));
}

// Builds receiving lines for three cases: a receipt when `delivery` is false, otherwise an
// inspection or a delivery, told apart by the path code. Each pending line is merged over the
// selected row and given its own transaction id.
QCoro::Task<void> FormOverrideController::ebsRcvHeadersInterface(bool delivery)
{
    std::optional<QString> headers, groups, transactions, pending;
    try {
        headers = getChildEntityUrlForEbsPurchasing(EbsPurchasingFetchPathType::RCV_HEADERS_INTERFACE_S);
        groups = getChildEntityUrlForEbsPurchasing(EbsPurchasingFetchPathType::RCV_INTERFACE_GROUPS_S);
        transactions = getChildEntityUrlForEbsPurchasing(EbsPurchasingFetchPathType::RCV_TRANSACTIONS_INTERFACE_S);
        // The path code matters only when `delivery` is true; a receipt reads the pending
        // receiving list whatever the code says.
        const EbsPurchasingFetchPathType pendingType = !delivery ? EbsPurchasingFetchPathType::PENDING_RECEIVING
            : targetEntityPathCode == QStringLiteral("RcvTransactionsInterfacePoInspection")
            ? EbsPurchasingFetchPathType::PENDING_INSPECTION
            : EbsPurchasingFetchPathType::PENDING_DELIVERY;
        pending = getChildEntityUrlForEbsPurchasing(pendingType);
    } catch (const std::exception &e) {
        // Without the session the addresses cannot be built: no lines, as with an unusable reply.
        qCWarning(lcOverride).noquote() << "receiving:" << e.what();
        co_return;
    }
    try {
        // The three reads are independent; they are awaited in turn, which keeps one request in
        // flight at a time on the connector.
        const std::optional<Value> headerReply = co_await fetch(EntityType::oracleCloudSimilar, *headers);
        const std::optional<Value> groupReply = co_await fetch(EntityType::oracleCloudSimilar, *groups);
        const std::optional<Value> pendingReply = co_await fetch(EntityType::oracleCloudSimilar, *pending);
        // The pending list is needed in each case, the header reply only for a receipt. A missing
        // group reply never stops the override; the lines then get no groupId from it. Returning
        // here leaves `lines` unset.
        if (!pendingReply || (!delivery && !headerReply))
            co_return;
        lines = std::vector<Value>{};
        const Value *pendingLines = value::find(*pendingReply, "items");
        if (!pendingLines || !pendingLines->is_array() || pendingLines->empty()) {
            // With nothing pending, the result is one empty line rather than an empty list,
            // without ids or audit columns.
            lines->push_back(Value::object());
            co_return;
        }
        const std::string userId = toStd(ebsUserId());
        std::size_t position = 0;
        for (const Value &pendingLine : *pendingLines) {
            ++position;
            Value line = Value::object();
            const bool hasHeaders = headerReply && headerReply->contains("items");
            const bool hasGroups = groupReply && groupReply->contains("items");
            if (delivery) {
                if (hasGroups)
                    line["groupId"] = firstItemValue(groupReply, "GROUP_ID");
                if (hasHeaders)
                    line["headerInterfaceId"] = firstItemValue(headerReply, "HEADER_INTERFACE_ID");
            } else {
                if (hasHeaders)
                    line["headerInterfaceId"] = firstItemValue(headerReply, "HEADER_INTERFACE_ID");
                if (hasGroups)
                    line["groupId"] = firstItemValue(groupReply, "GROUP_ID");
            }
            const Value selected = camelCaseRow(); // items() must not outlive the map it walks
            for (const auto &[key, v] : selected.items())
                line[key] = v;
            // This read is repeated inside the loop so that each line asks for its own
            // interfaceTransactionId, whereas the header and group ids were read once and are
            // shared. Five pending lines mean five further requests, one after the other.
            const std::optional<Value> transactionReply = co_await fetch(EntityType::oracleCloudSimilar, *transactions);
            if (transactionReply && transactionReply->contains("items"))
                line["interfaceTransactionId"] = firstItemValue(transactionReply, "INTERFACE_TRANSACTION_ID");
            if (!pendingLine.is_object())
                throw std::invalid_argument("a pending receiving line is no map");
            for (const auto &[key, v] : pendingLine.items()) {
                // Blank columns are skipped so that they do not erase what the selected row
                // supplied: a pending locator of "null" leaves the row's locator in place.
                if (!isEmptyLike(v))
                    line[key] = v;
            }
            stampEbsInterfaceLine(line, position, userId);
            line["transactionUom"] = "EA";
            if (delivery) {
                line["zanRowHeader"] = toStd(rowHeader(line, {"poNumber", "lineNum", "inventoryItem"}));
                // Both ids are copied from the finished line: interfaceTransactionId may have been
                // replaced by the pending line, and transactionInterfaceId exists in its final
                // form only after stamping.
                line["productTransactionId"] = line.contains("interfaceTransactionId") ? line["interfaceTransactionId"] : Value(nullptr);
                line["serialTransactionTempId"] = line["transactionInterfaceId"];
            } else {
                line["zanRowHeader"] = toStd(rowHeader(line, {"operationSeqNum", "inventoryItem"}));
            }
            lines->push_back(std::move(line));
        }
    } catch (const std::exception &e) {
        qCWarning(lcOverride).noquote() << "receiving:" << e.what();
    }
}
