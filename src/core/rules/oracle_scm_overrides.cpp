/*
 * Rewrites the payload of certain entity paths before it is saved. overrideDataMap checks the
 * path, hands the map to the one rule for it, and the rule edits that map in place. Rules share
 * small helpers for presence, whole numbers and segments, and keep no state between calls. Members
 * that are missing or of an unexpected kind are mostly passed over instead of raising an error.
 */
#include "core/rules/oracle_scm_overrides.h"

#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/net/path_params.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>

namespace {

// A member that is there but null counts as absent.
bool presentIn(const Value &map, std::string_view key)
{
    const Value *found = value::find(map, key);
    return found && !found->is_null();
}

// Writes the header's code into the rows of every list directly under the payload, replacing a
// code the row already has. With code "X", a list of {"a":1} and 5 becomes
// {"a":1,"SourceSystemCode":"X"} and 5. Deeper lists are not visited.
void wipTransactionOverrides(Value &data)
{
    const Value *code = value::find(data, "SourceSystemCode");
    if (!code || code->is_null())
        return;
    const Value sourceSystemCode = *code;
    for (auto &[key, member] : data.items()) {
        if (!member.is_array())
            continue;
        for (Value &row : member) {
            if (row.is_object())
                row["SourceSystemCode"] = sourceSystemCode;
        }
    }
}

void shipmentTransactionRequestsOverrides(Value &data)
{
    // Done before the shape checks, so "errors" goes even when there are no shipments.
    data.erase("errors");
    static constexpr std::array<const char *, 11> rejected{
        "AutomaticallyPackFlag", "CarrierNumber",        "EnableAutoshipFlag", "PlannedFlag",
        "ShipToPartySiteNumber", "SoldToCustomer",       "SoldToCustomerNumber", "CreatedBy",
        "CreationDate",          "LastUpdateDate",       "LastUpdatedBy"};
    // contains() comes first because operator[] on a missing key would insert a null member into
    // the payload.
    Value *shipments = data.contains("shipments") ? &data["shipments"] : nullptr;
    if (!shipments || !shipments->is_array())
        return;
    for (Value &row : *shipments) {
        if (!row.is_object())
            continue;
        for (const char *key : rejected)
            row.erase(key);
    }
}

// Works by a list of what stays, unlike the shipment rule: a new row member is dropped until its
// name is added to `kept`. Members outside "countLines" are not touched.
void cycleCountTransactionsOverrides(Value &data)
{
    static constexpr std::array<std::string_view, 9> kept{"OrganizationCode", "CountName", "Item",
                                                          "CountQuantity",    "CountUnitOfMeasure", "CountDate",
                                                          "CountedByEmployeeId", "Subinventory", "CountSequence"};
    Value *lines = data.contains("countLines") ? &data["countLines"] : nullptr;
    if (!lines || !lines->is_array())
        return;
    for (Value &row : *lines) {
        if (!row.is_object())
            continue;
        for (auto it = row.begin(); it != row.end();) {
            const bool keep = std::find(kept.begin(), kept.end(), std::string_view(it.key())) != kept.end();
            // erase() hands back the next valid iterator; advancing the erased one would be
            // undefined.
            it = keep ? std::next(it) : row.erase(it);
        }
    }
}

// Glues the data-changing words of a report's SQL to the word before them, so the report layer
// does not read them as statements. This is no safeguard: a server that runs reports must run
// them read-only whatever text it is sent. Whole words only: "update_date" stays as it is.
void qvSysReport(Value &data)
{
    if (!data.contains("reportSql"))
        return;
    const Value &sql = data["reportSql"];
    QString text = sql.is_null() ? QStringLiteral("null") : value::toQString(sql);
    // The space before the word is part of the match and becomes the underscore: "x; delete from
    // t" turns into "x;_delete from t". The closing \b does not match before an underscore, since
    // that counts as a word character.
    static const QRegularExpression words(QStringLiteral(" (insert|update|alter|delete|INSERT|UPDATE|ALTER|DELETE)\\b"));
    text.replace(words, QStringLiteral("_\\1"));
    data["reportSql"] = toStd(text);
}

void materialDocumentHeaderOverrides(Value &data)
{
    if (!data.contains("A_SerialNumberMaterialDocument"))
        return;
    const Value &serial = data["A_SerialNumberMaterialDocument"];
    // A list is reduced to its first record and an empty list to null, which moves nothing.
    // `record` is a copy, so it outlives the removal of its source at the end.
    const Value record = serial.is_array() ? (serial.empty() ? Value() : serial.front()) : serial;
    if (record.is_object() && presentIn(record, "SerialNumber")) {
        Value *items = data.contains("A_MaterialDocumentItem") ? &data["A_MaterialDocumentItem"] : nullptr;
        // The item expects a list, so the single record is wrapped: {"SerialNumber":"S1"} becomes
        // [{"SerialNumber":"S1"}] under the first item.
        if (items && items->is_array() && !items->empty() && items->front().is_object())
            items->front()["to_SerialNumbers"] = Value::array({record});
    }
    // Removed whether or not a record could be moved.
    data.erase("A_SerialNumberMaterialDocument");
}

// Numbers the segments from 1: the segments "01", "110" and "5000" under dstSegment become
// dstSegment1 to dstSegment3, replacing members of those names. The combination itself stays in
// the payload.
void splitCombination(Value &data, std::string_view key, const QString &segmentKey)
{
    const Value *combination = value::find(data, key);
    if (!combination || !combination->is_string())
        return;
    const QStringList segments = net::getSegmentsFromCombination(value::toQString(*combination));
    for (int i = 0; i < segments.size(); ++i)
        data[toStd(segmentKey + QString::number(i + 1))] = toStd(segments[i].trimmed());
}

void combinationSegments(Value &data)
{
    splitCombination(data, "accountCodeCombination", QStringLiteral("dstSegment"));
    splitCombination(data, "locator", QStringLiteral("locSegment"));
}

// Accepts a JSON integer or a text that is entirely an optionally signed run of digits: " +7 "
// gives 7, "2.5" gives nothing.
std::optional<qint64> wholeNumber(const Value &value)
{
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?\\d+")));
    if (value.is_number_integer())
        return value.get<qint64>();
    const QString text = value::toQString(value).trimmed();
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    // Digits alone do not guarantee a fit: "99999999999999999999" passes the pattern but overflows
    // 64 bits, and so gives nothing.
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

void mtlTransactionsInterfaceInvQveo(Value &data)
{
    combinationSegments(data);
    if (presentIn(data, "transactionTypeId")) {
        const std::optional<qint64> type = wholeNumber(data["transactionTypeId"]);
        // An absent type equals neither number, so an unreadable type changes nothing.
        if ((type == 32 || type == 35) && presentIn(data, "transactionQuantity")) {
            // Issues leave stock: a positive whole quantity is sent negative. A quantity with a
            // fraction is not a whole number and is left as it is.
            const std::optional<qint64> quantity = wholeNumber(data["transactionQuantity"]);
            // The text "5" goes out as the number -5. Zero and negative quantities stay, so
            // applying the rule twice does not flip the sign back.
            if (quantity && *quantity > 0)
                data["transactionQuantity"] = -*quantity;
        }
    }
    // Taken once per payload, so the ids filled below all carry the same value and still match one
    // another.
    const std::string stamp = std::to_string(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    for (const char *key : {"sourceHeaderId", "sourceLineId", "transactionInterfaceId"}) {
        // Only ids the payload already names are filled; a missing key is not added.
        if (!data.contains(key))
            continue;
        const Value &current = data[key];
        if (current.is_null() || !StringExtension::isNotNull(value::toQString(current)))
            data[key] = stamp;
    }
}

void ebsRcvHeadersInterfacePoQveo(Value &data)
{
    combinationSegments(data);
    // Set unconditionally, replacing any type the payload brought.
    data["transactionType"] = "NEW";
}

// Derives the type only from the exact texts "ACCEPTED" and "REJECTED"; with any other status the
// transactionType stays as it came.
void ebsRcvTransactionsInterfacePoQveo(Value &data)
{
    if (!presentIn(data, "inspectionStatusCode"))
        return;
    const QString status = value::toQString(data["inspectionStatusCode"]);
    if (status == QLatin1String("ACCEPTED"))
        data["transactionType"] = "ACCEPT";
    else if (status == QLatin1String("REJECTED"))
        data["transactionType"] = "REJECT";
}

// Copies the interface id into the parent key, then answers the row only if it has a serial
// number. With id "77" and serial "S1", the row goes out with parent key "77".
Value mtlSerialNumbersInterfaceInvQveo(Value &data)
{
    if (presentIn(data, "transactionInterfaceId"))
        data["zanDoroParentPrimaryKeyValue"] = data["transactionInterfaceId"];
    if (presentIn(data, "fmSerialNumber"))
        return data;
    // An empty object and not an absent value, because absent would tell the caller that the path
    // has no clean-up.
    return Value::object();
}

} // namespace

void OracleScmOverrides::install()
{
    // The registry is given a plain pointer, so the object must outlive this call; as a static it
    // does, and installing again registers the same one.
    static OracleScmOverrides overrides;
    SavePayloadOverrides::set(&overrides);
}

bool OracleScmOverrides::cleans(const QString &entityPath) const
{
    // Keep in step with the branches of overrideDataMap: a path missing here never reaches its
    // branch, and one listed without a branch comes back unchanged.
    static const QStringList paths{
        QStringLiteral("operationTransactions"),          QStringLiteral("shipmentTransactionRequests"),
        QStringLiteral("cycleCountTransactions"),         QStringLiteral("pickTransactions"),
        QStringLiteral("QvSysReport"),                    QStringLiteral("A_MaterialDocumentHeader"),
        QStringLiteral("MtlTransactionsInterfaceInvQveo"), QStringLiteral("RcvHeadersInterfacePoQveo"),
        QStringLiteral("RcvTransactionsInterfacePoQveo"), QStringLiteral("MtlSerialNumbersInterfaceInvQveo")};
    return paths.contains(entityPath);
}

std::optional<Value> OracleScmOverrides::overrideDataMap(Value dataMap, const QString &entityPath) const
{
    // The rules look up and insert members by name, which needs an object; any other kind of
    // payload is answered as if the path had no clean-up.
    if (!cleans(entityPath) || !dataMap.is_object())
        return std::nullopt;
    if (entityPath == QLatin1String("operationTransactions"))
        wipTransactionOverrides(dataMap);
    else if (entityPath == QLatin1String("shipmentTransactionRequests"))
        shipmentTransactionRequestsOverrides(dataMap);
    else if (entityPath == QLatin1String("cycleCountTransactions"))
        cycleCountTransactionsOverrides(dataMap);
    else if (entityPath == QLatin1String("pickTransactions"))
        dataMap.erase("PickSlip");
    else if (entityPath == QLatin1String("QvSysReport"))
        qvSysReport(dataMap);
    else if (entityPath == QLatin1String("A_MaterialDocumentHeader"))
        materialDocumentHeaderOverrides(dataMap);
    else if (entityPath == QLatin1String("MtlTransactionsInterfaceInvQveo"))
        mtlTransactionsInterfaceInvQveo(dataMap);
    else if (entityPath == QLatin1String("RcvHeadersInterfacePoQveo"))
        ebsRcvHeadersInterfacePoQveo(dataMap);
    else if (entityPath == QLatin1String("RcvTransactionsInterfacePoQveo"))
        ebsRcvTransactionsInterfacePoQveo(dataMap);
    else if (entityPath == QLatin1String("MtlSerialNumbersInterfaceInvQveo"))
        return mtlSerialNumbersInterfaceInvQveo(dataMap);
    return dataMap;
}
