#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EntityDefinition;
class FormHeader;

// FormOverrideTransactionType and EbsPurchasingFetchPathType (foundation) name the child
// addresses the overrides read.

// Turns the rows a user selected in a search result into the payload lines of the follow-on
// document being opened (its target entity): Oracle Cloud SCM transactions, E-Business Suite
// interface rows, an SAP material document, or a plain copy of the first row for any other
// target. Some targets first read related records from the back end. The controller never
// changes the selected rows or the new document's values; it may add validation conditions to
// the new document.
//
// One controller per post action: set it up, co_await override(), read `lines`. The caller keeps
// the controller alive while it awaits.
class FormOverrideController {
public:
    // A GET on the active session of a kind; the decoded body, or absent when no usable reply
    // came (none, or any status outside 2xx). Throws when there is no session of that kind or
    // the body is no JSON.
    using Fetch = std::function<QCoro::Task<std::optional<Value>>(EntityType kind, QString address)>;
    // Registers the serial-control condition of an item or product on the document.
    using Validate = std::function<QCoro::Task<void>(std::shared_ptr<FormHeader> document, QString fieldName,
                                                     std::optional<QString> fieldValue, QString kind, QString value)>;

    // formHeader: the new (target) document, whose definition chooses the override. The first
    // row is taken from the selection when mappedRowData is not given (a selection handed over
    // as one map is that row).
    FormOverrideController(std::shared_ptr<FormHeader> formHeader, Value selectedRows,
                           std::shared_ptr<EntityDefinition> sourceEntityDefinition,
                           std::optional<Value> mappedRowData = std::nullopt);

    // Chooses the override by the target's entity path (and path code) and runs it. Fails with
    // the override's error where the override is not guarded.
    QCoro::Task<void> override();

    std::shared_ptr<FormHeader> formHeader;
    std::optional<Value> mappedRowData;
    // Null until an override starts its result; then one map per payload line.
    std::optional<std::vector<Value>> lines;
    std::shared_ptr<EntityDefinition> sourceEntityDefinition;
    Value selectedRows;
    std::optional<QString> targetEntityPath;
    std::optional<QString> targetEntityPathCode;

    // Replaceable for tests; by default the instance connectors and the installed validation.
    Fetch fetch;
    Validate validate;

    // The validation every new controller uses (the form layer installs the document's
    // serial-control check); answers the previous one. With none installed the check is skipped
    // and logged.
    static Validate installValidation(Validate validation);

    // Child addresses built from mappedRowData. Ids must be whole numbers (digits only); other
    // values are percent-encoded where they go into a path. Throw when the session whose host
    // the address needs is missing, or an id is no number. Absent for a type without address.
    [[nodiscard]] std::optional<QString> getChildEntityUrl(FormOverrideTransactionType type) const;
    [[nodiscard]] std::optional<QString> getChildEntityUrlForEbs(FormOverrideTransactionType type) const;
    [[nodiscard]] std::optional<QString> getChildEntityUrlForEbsPurchasing(EbsPurchasingFetchPathType type) const;

    // "yyyy-MM-dd" today (Oracle Cloud SCM), with "T00:00:00" (SAP and the plain copy), and the
    // E-Business Suite interface date: the previous day, "yyyy-MM-dd 00:00:00".
    [[nodiscard]] static QString transactionDate();
    [[nodiscard]] static QString postingDate();
    [[nodiscard]] static QString formattedDateForTrnx();

private:
    QCoro::Task<void> completeOverride();
    QCoro::Task<void> defaultOverrideForAll();

    // Oracle Cloud SCM
    QCoro::Task<void> operationTransactionsOverride();
    QCoro::Task<void> materialTransactionsOverride();
    QCoro::Task<void> resourceTransactionsOverride();
    QCoro::Task<void> pickWavesOverride();
    QCoro::Task<void> inventoryTransactionsOverride();
    QCoro::Task<void> receivingReceiptRequestsOverride();
    QCoro::Task<void> receivingReceiptTransactionRequestsOverride();
    QCoro::Task<void> shipmentTransactionRequestsOverride();
    QCoro::Task<void> cycleCountTransactionsOverride();
    [[nodiscard]] Value cycleCountTransactionsOverrideItems(const Value &row) const;
    // quantityKey: the key of the work-order child that becomes the TransactionQuantity.
    QCoro::Task<void> fetchedItemLines(FormOverrideTransactionType type, const char *quantityKey,
                                       const char *transactionTypeCode);

    // E-Business Suite interfaces
    QCoro::Task<void> ebsWipComponentTransactions();
    QCoro::Task<void> materialTransactionsOverrideForEbs();
    QCoro::Task<void> ebsWipMoveTxnInterfaceWipQveo();
    QCoro::Task<void> ebsWipCostTxnInterfaceWipQveo();
    QCoro::Task<void> mtlCcEntriesInterfaceInvQveoForEbs();
    QCoro::Task<void> ebsRcvHeadersInterface(bool delivery);

    // SAP
    QCoro::Task<void> sapAMaterialDocumentHeaderOverride();

    // The first step of every override built from a list read from the back end: reads the
    // address and, on a usable reply, starts the lines afresh and answers its "items" array.
    // Absent when no usable reply came (lines stay unset) or it holds no such array (lines stay
    // empty). Throws as fetch does.
    QCoro::Task<std::optional<Value>> fetchedItems(EntityType kind, QString address);

    [[nodiscard]] const Value &row() const;
    [[nodiscard]] Value camelCaseRow() const;
    // The audit identity of E-Business Suite lines: the signed-in user's id (or name) when the
    // login brought it back, else the fixed value.
    [[nodiscard]] QString ebsUserId() const;
    [[nodiscard]] QString ebsUserName() const;
};
