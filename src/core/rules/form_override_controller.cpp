/*
 * Turns a selected row into the lines for a target form and builds the addresses from which
 * related records are read. override() leads to completeOverride, which notes the entity path and
 * code of the target form and picks one handler by them, or the default one. The handlers share
 * state in the controller: row() gives the selected row, and lines collects the result. The
 * address builders check the session and the row's ids while they compose, and throw instead of
 * returning a partial address. A document validation has to be installed before one is due, or the
 * check is skipped with a warning.
 */
#include "core/rules/form_override_controller.h"

#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/net/entity_address.h"
#include "core/rules/form_override_parts.h"
#include "core/session/default_value_tokens.h"
#include "core/session/session_state.h"

#include <QDate>
#include <QUrl>

#include <chrono>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcOverride, "pontum.rules.override")

namespace FormOverrideParts {

// Copies the entries of a record into a line, renaming on the way. A key in the table takes its
// new name, a key paired with nullptr is left out, and other keys stay as they are; the first
// match in the table counts. With A to B and C to nullptr, {A:1, C:2, D:3} adds {B:1, D:3}.
// Entries already in the line under a target name are overwritten.
void copyRenamed(Value &line, const Value &record, std::initializer_list<Rename> table)
{
    if (!record.is_object())
        throw std::invalid_argument("a record to copy into a line is no map");
    for (const auto &[key, v] : record.items()) {
        const char *target = key.c_str();
        bool dropped = false;
        for (const Rename &rename : table) {
            if (key == rename.first) {
                target = rename.second;
                dropped = rename.second == nullptr;
                break;
            }
        }
        if (!dropped)
            line[target] = v;
    }
}

// An absent value and a JSON null both become the word "null", so callers get text in either case
// and cannot tell the two apart.
QString overrideText(const Value *v)
{
    if (!v || v->is_null())
        return QStringLiteral("null");
    return value::toQString(*v);
}

// Wall-clock time since the epoch: one second after it gives 1000000. Setting the system clock
// back makes the value go back too, so it does not suit measuring durations.
qint64 microsecondsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace FormOverrideParts

namespace {

using namespace FormOverrideParts;

// An id of the selected row that goes into an address: whole-number digits only.
QString idOf(const Value &row, const char *key)
{
    const Value *v = value::find(row, key);
    // Blanks around the value are cut first: " 42 " gives "42". A missing, null or empty value
    // throws below, and so do "-1" and "4.5", because a sign or a point is no digit.
    const QString text = v && !v->is_null() ? value::toQString(*v).trimmed() : QString();
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (!digits)
        throw std::invalid_argument(std::string("the selected row's ") + key + " is no whole number: "
                                    + (v ? v->dump() : std::string("none")));
    return text;
}

// Encodes a text value so that it stays a single path segment: "A/1" becomes "A%2F1". A missing
// value becomes the segment "null".
QString pathSegment(const Value &row, const char *key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(overrideText(value::find(row, key))));
}

// Turns a missing address into an exception, so the builders below can append to the result
// without checking it.
QString requiredAddress(const std::optional<QString> &module, const QString &path, EntityType kind)
{
    const std::optional<QString> address = net::getEntityFullURL(module, path, kind);
    if (!address)
        throw std::runtime_error(("there is no signed-in session for " + path).toStdString());
    return *address;
}

// The default reader of the controller. No reply or an unsuccessful status gives std::nullopt,
// which the caller can handle; a missing session, an address on other hosts or a body that is not
// JSON throws. Both parameters are taken by value, since the coroutine may still need them after
// the caller's own have gone.
QCoro::Task<std::optional<Value>> fetchFromSession(EntityType kind, QString address)
{
    const std::shared_ptr<AppInstance> instance = SessionState::getAppInstance(kind);
    if (!instance)
        throw std::runtime_error("there is no signed-in session of the kind to read from");
    // The address is the session's entity address (requiredAddress), a selected row's value put on
    // it only as one encoded segment (pathSegment): read only on its hosts.
    const std::optional<net::RequestAddress> target =
        net::RequestAddress::ofStoredAddress(*instance, nullptr, ConfiguredAddress::fromConfiguration(address));
    if (!target)
        throw std::runtime_error("the address to read is not on the signed-in instance's hosts");
    const std::shared_ptr<RestService> service = RestService::init(instance);
    auto reading = service->get(*target, ReadBudget::page());
    const std::optional<RestResponse> reply = co_await std::move(reading);
    if (!reply || !reply->isSuccess()) {
        qCDebug(lcOverride) << "no usable reply from" << address << (reply ? reply->statusCode : 0);
        co_return std::nullopt;
    }
    const std::optional<Value> decoded = value::parse(reply->body);
    if (!decoded)
        throw std::runtime_error("the reply is no JSON");
    co_return decoded;
}

// One slot for the whole process: an installed validation serves all controllers, including those
// made earlier, because validateOnDocument looks it up on each call.
ServiceSlot<FormOverrideController::Validate> g_serialControlValidation("serial-control validation");

const FormOverrideController::Validate &installedValidation()
{
    return g_serialControlValidation.get();
}

QCoro::Task<void> validateOnDocument(std::shared_ptr<FormHeader> document, QString fieldName,
                                     std::optional<QString> fieldValue, QString kind, QString value)
{
    // Copied out of the slot before waiting, so that installing another function in the meantime
    // does not destroy the one that is running.
    const FormOverrideController::Validate validation = installedValidation();
    // Without an installed function the field is left unchecked and the call still completes
    // normally; the warning is the only trace.
    if (!validation) {
        qCWarning(lcOverride).noquote() << "no document validation is installed;" << fieldName << kind << "not checked";
        co_return;
    }
    co_await validation(std::move(document), std::move(fieldName), std::move(fieldValue), std::move(kind), std::move(value));
}

} // namespace

FormOverrideController::FormOverrideController(std::shared_ptr<FormHeader> formHeader_, Value selectedRows_,
                                               std::shared_ptr<EntityDefinition> sourceEntityDefinition_,
                                               std::optional<Value> mappedRowData_)
    : formHeader(std::move(formHeader_)), mappedRowData(std::move(mappedRowData_)),
      sourceEntityDefinition(std::move(sourceEntityDefinition_)), selectedRows(std::move(selectedRows_)),
      fetch(&fetchFromSession), validate(&validateOnDocument)
{
    // A mapped row passed in wins. Otherwise the first element of an array of rows is used, or a
    // single row given as an object; anything else leaves mappedRowData empty, and row() throws
    // later. The member selectedRows is read because the parameter has already been moved from.
    if (!mappedRowData) {
        if (selectedRows.is_array() && !selectedRows.empty() && selectedRows[0].is_object())
            mappedRowData = selectedRows[0];
        else if (selectedRows.is_object())
            mappedRowData = selectedRows;
    }
}

FormOverrideController::Validate FormOverrideController::installValidation(Validate validation)
{
    return g_serialControlValidation.set(std::move(validation));
}

QCoro::Task<void> FormOverrideController::override()
{
    co_await completeOverride();
}

// Reads an address and returns the array under "items", or std::nullopt when there is none.
// Callers can tell the failures apart by lines: without a usable reply it stays as it was, while
// any decoded reply resets it to an empty list, even one that holds no items.
QCoro::Task<std::optional<Value>> FormOverrideController::fetchedItems(EntityType kind, QString address)
{
    const std::optional<Value> reply = co_await fetch(kind, address);
    if (!reply)
        co_return std::nullopt;
    lines = std::vector<Value>{};
    const Value *items = value::find(*reply, "items");
    if (!items || !items->is_array())
        co_return std::nullopt;
    // The array is copied because items points into reply, which ends with this coroutine.
    const std::optional<Value> found = *items;
    co_return found;
}

// The reference points into mappedRowData, so it must not be kept across a change of that member.
const Value &FormOverrideController::row() const
{
    if (!mappedRowData || !mappedRowData->is_object())
        throw std::invalid_argument("no selected row to post");
    return *mappedRowData;
}

// A key for which the conversion gives no name is left out of the line. If two keys convert to the
// same name, the one visited later overwrites the other.
Value FormOverrideController::camelCaseRow() const
{
    Value line = Value::object();
    for (const auto &[key, v] : row().items()) {
        if (const std::optional<QString> camel = StringExtension::snakeToCamelCase(fromStd(key)))
            line[toStd(*camel)] = v;
    }
    return line;
}

// The date is the local one of this machine, so around midnight it can differ from the date in
// UTC.
QString FormOverrideController::transactionDate()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The time is fixed at midnight and carries no zone offset.
QString FormOverrideController::postingDate()
{
    return transactionDate() + QStringLiteral("T00:00:00");
}

QString FormOverrideController::formattedDateForTrnx()
{
    // The token is resolved by the session's default values; when it has no value, the result is
    // an empty string.
    return session::getDefaultValueOverride(QStringLiteral("QV_CURRENT_DATE_TIME_EBS")).value_or(QString());
}

QCoro::Task<void> FormOverrideController::completeOverride()
{
    // A missing form, definition or path ends up as an empty string. That matches no branch below,
    // so the row is handled by defaultOverrideForAll.
    const std::shared_ptr<EntityDefinition> target = formHeader ? formHeader->entityDefinition : nullptr;
    targetEntityPath = target ? target->entityPath : std::nullopt;
    targetEntityPathCode = target ? target->entityPathCode : std::nullopt;
    const QString path = targetEntityPath.value_or(QString());
    const QString code = targetEntityPathCode.value_or(QString());

    if (path == QLatin1String("operationTransactions"))
        co_await operationTransactionsOverride();
    else if (path == QLatin1String("materialTransactions"))
        co_await materialTransactionsOverride();
    else if (path == QLatin1String("resourceTransactions"))
        co_await resourceTransactionsOverride();
    else if (path == QLatin1String("inventoryTransactions-transactionLines") || path == QLatin1String("inventoryTransactions"))
        co_await inventoryTransactionsOverride();
    else if (path == QLatin1String("receivingReceiptTransactionRequests"))
        co_await receivingReceiptTransactionRequestsOverride();
    else if (path == QLatin1String("receivingReceiptRequests"))
        co_await receivingReceiptRequestsOverride();
    else if (path == QLatin1String("pickWaves"))
        co_await pickWavesOverride();
    else if (path == QLatin1String("shipmentTransactionRequests"))
        co_await shipmentTransactionRequestsOverride();
    else if (path == QLatin1String("cycleCountTransactions"))
        co_await cycleCountTransactionsOverride();
    else if (path == QLatin1String("A_MaterialDocumentHeader"))
        co_await sapAMaterialDocumentHeaderOverride();
    else if (path == QLatin1String("MtlTransactionsInterfaceInvQveo")) {
        // This path serves two kinds of form, so the entity path code has to decide; an unknown or
        // missing code means the general material transaction.
        if (code == QLatin1String("EbsWipComponentTransactions"))
            co_await ebsWipComponentTransactions();
        else
            co_await materialTransactionsOverrideForEbs();
    } else if (path == QLatin1String("WipMoveTxnInterfaceWipQveo"))
        co_await ebsWipMoveTxnInterfaceWipQveo();
    else if (path == QLatin1String("RcvHeadersInterfacePoQveo") || path == QLatin1String("RcvTransactionsInterfacePoQveo")) {
        // Both receiving paths share one handler, and the code only sets its flag. The inspection
        // code counts as delivery here; other codes pass false.
        const bool delivery = code == QLatin1String("RcvHeadersInterfaceForDelivery")
            || code == QLatin1String("RcvTransactionsInterfacePoDelivery")
            || code == QLatin1String("RcvTransactionsInterfacePoInspection");
        co_await ebsRcvHeadersInterface(delivery);
    } else if (path == QLatin1String("WipCostTxnInterfaceWipQveo"))
        co_await ebsWipCostTxnInterfaceWipQveo();
    else if (path == QLatin1String("MtlCcEntriesInterfaceInvQveo"))
        co_await mtlCcEntriesInterfaceInvQveoForEbs();
    else
        co_await defaultOverrideForAll();
}

// Builds a single line from the whole selected row, replacing any earlier lines. The keys become
// camel case for an oracleCloudSimilar target and are kept unchanged for other kinds.
QCoro::Task<void> FormOverrideController::defaultOverrideForAll()
{
    lines = std::vector<Value>{};
    const bool camel = formHeader && formHeader->entityDefinition
        && formHeader->entityDefinition->entityType == EntityType::oracleCloudSimilar;
    Value line = Value::object();
    if (camel) {
        line = camelCaseRow();
    } else {
        for (const auto &[key, v] : row().items())
            line[key] = v;
    }
    // Set after the row has been copied, so it overwrites an entry of the same name.
    line["PostingDate"] = toStd(postingDate());
    lines->push_back(std::move(line));
    // Nothing is awaited here; the co_return is what makes the function a coroutine, as its Task
    // return type needs.
    co_return;
}

std::optional<QString> FormOverrideController::getChildEntityUrl(FormOverrideTransactionType type) const
{
    // Read before the switch, so a missing row throws even for a type that has no child address.
    const Value &r = row();
    switch (type) {
    case FormOverrideTransactionType::operationTransactions:
    case FormOverrideTransactionType::materialTransactions:
    case FormOverrideTransactionType::resourceTransactions: {
        // The work order address is the common stem. With WorkOrderId 12 and OperationId 3 it ends
        // in "/12/child/WorkOrderOperation/3", and the material and resource types add their child
        // collection to that.
        const QString operation = requiredAddress(QStringLiteral("fscmRestApi"), QStringLiteral("workOrders"), EntityType::oracleCloud)
            + QLatin1Char('/') + idOf(r, "WorkOrderId") + QStringLiteral("/child/WorkOrderOperation/") + idOf(r, "OperationId");
        if (type == FormOverrideTransactionType::operationTransactions)
            return operation;
        if (type == FormOverrideTransactionType::materialTransactions)
            return operation + QStringLiteral("/child/WorkOrderOperationMaterial");
        return operation + QStringLiteral("/child/WorkOrderOperationResource");
    }
    case FormOverrideTransactionType::pickWaves:
        // OrderKey goes through pathSegment and not idOf, so it may hold characters other than
        // digits.
        return requiredAddress(QStringLiteral("fscmRestApi"), QStringLiteral("salesOrdersForOrderHub"), EntityType::oracleCloud)
            + QLatin1Char('/') + pathSegment(r, "OrderKey") + QStringLiteral("/child/lines");
    default:
        return std::nullopt;
    }
}

std::optional<QString> FormOverrideController::getChildEntityUrlForEbs(FormOverrideTransactionType type) const
{
    const auto ebs = [](const QString &path) { return requiredAddress(std::nullopt, path, EntityType::oracleCloudSimilar); };
    // Answered before the row is touched, so a cycle count needs a session but no selected row.
    if (type == FormOverrideTransactionType::EbsCycleCount)
        return ebs(QStringLiteral("output/report/code/MTL_CC_ENTRIES_INTERFACE_S1"));
    // A lambda, so the session and WIP_ENTITY_ID are checked only in the cases that call it; a
    // type without an address gives std::nullopt even when no row is selected.
    const auto job = [&] { return ebs(QStringLiteral("WipEntitiesWipQveo")) + QLatin1Char('/') + idOf(row(), "WIP_ENTITY_ID"); };
    switch (type) {
    case FormOverrideTransactionType::EbsWipComponentTransactions:
        return job() + QStringLiteral("/WipRequirementOperationsWipQveo");
    case FormOverrideTransactionType::EbsWipOperationTransactions:
        return job() + QStringLiteral("/WipOperationsWipQveo");
    case FormOverrideTransactionType::EbsWipResourceTransactions:
        (void)job();
        // The id stands inside quotes in the query text, where the digits-only rule of idOf keeps
        // it from ending them early. An id of 7 gives "/?q=WIP_ENTITY_ID='7';".
        return ebs(QStringLiteral("output/report/static/code/WipOperationsWithResourceDetails")) + QStringLiteral("/?q=WIP_ENTITY_ID='")
            + idOf(row(), "WIP_ENTITY_ID") + QStringLiteral("';");
    case FormOverrideTransactionType::EbsWipFgTransactions:
    case FormOverrideTransactionType::pickWaves:
        return job();
    default:
        return std::nullopt;
    }
}

std::optional<QString> FormOverrideController::getChildEntityUrlForEbsPurchasing(EbsPurchasingFetchPathType type) const
{
    const auto ebs = [](const QString &path) { return requiredAddress(std::nullopt, path, EntityType::oracleCloudSimilar); };
    // Separates a value that is absent from one that is wrong: an absent or null id leaves its
    // condition out, while a present one that is no whole number still throws in idOf.
    const auto present = [this](const char *key) {
        const Value *v = value::find(row(), key);
        return v && !v->is_null();
    };
    const auto query = [&] {
        QString q = QStringLiteral("/?q=po_header_id='") + idOf(row(), "PO_HEADER_ID") + QStringLiteral("';");
        if (present("PO_LINE_ID"))
            q += QStringLiteral("po_line_id='") + idOf(row(), "PO_LINE_ID") + QStringLiteral("';");
        return q;
    };
    // The three sequence addresses need no selected row; the pending ones do, because query()
    // reads it.
    switch (type) {
    case EbsPurchasingFetchPathType::RCV_HEADERS_INTERFACE_S:
        return ebs(QStringLiteral("output/report/code/RCV_HEADERS_INTERFACE_S"));
    case EbsPurchasingFetchPathType::RCV_INTERFACE_GROUPS_S:
        return ebs(QStringLiteral("output/report/code/RCV_INTERFACE_GROUPS_S"));
    case EbsPurchasingFetchPathType::RCV_TRANSACTIONS_INTERFACE_S:
        return ebs(QStringLiteral("output/report/code/RCV_TRANSACTIONS_INTERFACE_S"));
    case EbsPurchasingFetchPathType::PENDING_RECEIVING:
        return ebs(QStringLiteral("output/report/codeWithQuery/PENDING_RECEIVING")) + query();
    case EbsPurchasingFetchPathType::PENDING_INSPECTION:
        return ebs(QStringLiteral("output/report/codeWithQuery/PENDING_INSPECTION")) + query();
    case EbsPurchasingFetchPathType::PENDING_DELIVERY: {
        // Each condition ends with its own semicolon, so further ones can be appended directly.
        QString address = ebs(QStringLiteral("output/report/codeWithQuery/PENDING_DELIVERY")) + query();
        if (present("PO_LINE_LOCATION_ID"))
            address += QStringLiteral("po_line_location_id='") + idOf(row(), "PO_LINE_LOCATION_ID") + QStringLiteral("';");
        if (present("PARENT_TRANSACTION_ID"))
            address += QStringLiteral("PARENT_TRANSACTION_ID='") + idOf(row(), "PARENT_TRANSACTION_ID") + QStringLiteral("';");
        return address;
    }
    }
    // The switch has no default, which lets the compiler warn about an enumerator it does not
    // handle; such a value ends here.
    return std::nullopt;
}
