#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class FormHeader;
class QObject;

// One serial-control condition collected on a document while its item fields are filled. The
// conditions travel with the document; nothing evaluates them further.
class FormValidationCondition {
public:
    FormValidationConditionCode code = FormValidationConditionCode::INV_SERIAL_CONTROL;
    QString name;
    QString description;
    bool isPassed = false;

    // "FormValidationCondition{code: ..., name: ..., description: ..., isPassed: ...}"
    [[nodiscard]] QString toString() const;
    friend bool operator==(const FormValidationCondition &, const FormValidationCondition &) = default;
};

namespace GenericFormValidation {

// The validation type of an entity path, by exact (case-sensitive) pieces of the path:
// "...Transactions" paths by their kind of transaction, receiving receipts, else none.
[[nodiscard]] FormValidationType findFormValidationType(const std::optional<QString> &entityPath);

// "1" -> "No Serial Number Control", "2" -> "Predefined serial numbers", "5" -> "Dynamic entry at
// inventory receipt", "6" -> "Dynamic entry at sales order issue".
[[nodiscard]] const std::map<int, QString> &serialGenerationMeanings();

} // namespace GenericFormValidation

// One check of an item or product field of a document, made per field change by its caller. It
// records on the document that the item is under serial-number control (Oracle Cloud items) or
// that the product has a serial profile (SAP). A document holds at most one condition per code.
class AssignFormValidation {
public:
    std::shared_ptr<FormHeader> formHeader;
    QString fieldName;  // "Item", "ItemNumber" or "Product"
    QString fieldValue; // the item number entered
    std::optional<QString> otherFieldName;
    std::optional<QString> otherFieldValue;
    QPointer<QObject> context;
    // Key (as text) of the changedData entry holding the record being edited.
    std::optional<Value> changedDataKey;

    // Sets the document's conditions and answers the validation status: set by the organisation
    // check only, true when an organisation was found and the item looked up, false when the
    // record names no organisation; absent on the other roads. A failing item query fails it with
    // the connector's error (the conditions emptied by the check stay empty). The check works on a
    // copy of this object, so the caller need not keep it alive meanwhile.
    [[nodiscard]] QCoro::Task<std::optional<bool>> assignValidation() const;

    // The decoded item reply of an Oracle Cloud items query, or null.
    [[nodiscard]] static QCoro::Task<std::optional<Value>> fetchCloudEntityDetails(std::shared_ptr<FormHeader> formHeader,
                                                                                  QString query);

    // The organisation of the record being edited: one entry "OrganizationId" or
    // "OrganizationCode" with its text, found on the record or one level down; empty when none.
    [[nodiscard]] std::map<QString, QString> organisationOfRecord() const;
    // Adds the serial-number condition for a serial-generation meaning (nothing for code 1 or an
    // unknown meaning).
    void addSerialFormValidation(const std::optional<QString> &serialGeneration);
    // Adds the SAP serial-profile condition when a profile is given (the empty text counts).
    void addSerialFormValidationForSap(const std::optional<QString> &serialProfile);

private:
    static QCoro::Task<std::optional<bool>> run(AssignFormValidation self);
    static QCoro::Task<bool> checkOrganisation(AssignFormValidation self);
    void addCondition(FormValidationCondition condition);
};
