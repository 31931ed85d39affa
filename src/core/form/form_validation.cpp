/*
 * Decides which serial number conditions a document must carry after an item or product field is
 * filled in, and records them on the document as not yet passed. The value either comes with the
 * call in the other field or, when that is missing, is looked up in the Oracle Cloud session by
 * item number and the organization of the changed record. Both ways end in addCondition, which
 * keeps one condition per code. The free functions classify entity paths and hold the table of
 * serial control texts that the lookup result is matched against.
 */
#include "core/form/form_validation.h"

#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/session/session_state.h"
#include "core/shell/navigation_helpers.h"

#include <QColor>

#include <stdexcept>

namespace {

const QString kFirstSelectOrganisation = QStringLiteral("First select an organization");
const QString kSapSerialProfile = QStringLiteral("Serial profile is enabled for the product");

// The match is exact and case sensitive, and the key found here is also the one sent in the query.
bool isOrganisationKey(const QString &key)
{
    return key == QLatin1String("OrganizationId") || key == QLatin1String("OrganizationCode");
}

} // namespace

QString FormValidationCondition::toString() const
{
    return QStringLiteral("FormValidationCondition{code: ") + toFullText(code) + QStringLiteral(", name: ") + name
        + QStringLiteral(", description: ") + description + QStringLiteral(", isPassed: ")
        + (isPassed ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('}');
}

namespace GenericFormValidation {

// The tests are case sensitive substring searches, and their order matters. A path with
// "Transactions" is settled within the first block, so one that also contains "receivingReceipt"
// never reaches the later test and answers none unless it names one of the three kinds.
FormValidationType findFormValidationType(const std::optional<QString> &entityPath)
{
    if (!entityPath)
        return FormValidationType::none;
    const QString &path = *entityPath;
    if (path.contains(QLatin1String("Transactions"))) {
        if (path.contains(QLatin1String("inventoryTransactions")))
            return FormValidationType::inventoryTransaction;
        if (path.contains(QLatin1String("resourceTransactions")))
            return FormValidationType::wipTransaction;
        if (path.contains(QLatin1String("pickTransactions")))
            return FormValidationType::salesTransaction;
        return FormValidationType::none;
    }
    if (path.contains(QLatin1String("receivingReceipt")))
        return FormValidationType::receivingReceipt;
    return FormValidationType::none;
}

// Built once on first use and shared from then on. addSerialFormValidation searches it by text and
// not by code, so changing a wording here stops the matching value from being recognized.
const std::map<int, QString> &serialGenerationMeanings()
{
    static const std::map<int, QString> meanings{
        {1, QStringLiteral("No Serial Number Control")},
        {2, QStringLiteral("Predefined serial numbers")},
        {5, QStringLiteral("Dynamic entry at inventory receipt")},
        {6, QStringLiteral("Dynamic entry at sales order issue")},
    };
    return meanings;
}

} // namespace GenericFormValidation

QCoro::Task<std::optional<bool>> AssignFormValidation::assignValidation() const
{
    // The coroutine gets a copy of this object, so it does not depend on the caller's object while
    // it is suspended in the lookup.
    return run(*this);
}

QCoro::Task<std::optional<bool>> AssignFormValidation::run(AssignFormValidation self)
{
    // Thrown inside a coroutine, so the caller meets the exception when it awaits the task.
    if (!self.formHeader)
        throw std::invalid_argument("a validation needs the document it sets conditions on");
    // One missing half is enough to choose the lookup, as a name without a value, or a value
    // without a name, cannot be judged. The result then tells whether an organization was found;
    // the way without a lookup answers nullopt.
    const bool missingOther = !self.otherFieldName || !self.otherFieldValue;
    if (self.fieldName == QLatin1String("Item") || self.fieldName == QLatin1String("ItemNumber")) {
        if (missingOther) {
            const bool found = co_await checkOrganisation(self);
            co_return found;
        }
        if (self.otherFieldName->compare(QLatin1String("SerialGenerationValue"), Qt::CaseInsensitive) == 0)
            self.addSerialFormValidation(self.otherFieldValue);
        co_return std::nullopt;
    }
    if (self.fieldName == QLatin1String("Product")) {
        if (missingOther) {
            const bool found = co_await checkOrganisation(self);
            co_return found;
        }
        if (self.otherFieldName->compare(QLatin1String("SerialNumberProfile"), Qt::CaseInsensitive) == 0)
            self.addSerialFormValidationForSap(self.otherFieldValue);
    }
    co_return std::nullopt;
}

// False means only that the record names no organization. True means the lookup was made, even
// when it brought no reply, no items or no serial value, so callers must read the conditions to
// learn about serial control.
QCoro::Task<bool> AssignFormValidation::checkOrganisation(AssignFormValidation self)
{
    const std::map<QString, QString> organisation = self.organisationOfRecord();
    // Checked before the old conditions are cleared, so a record without an organization keeps the
    // ones it has. The message needs a context to be shown in and is left out without one.
    if (organisation.empty()) {
        if (self.context)
            GlobalStates::customSnackBar(self.context, kFirstSelectOrganisation, QColor(0xFF, 0x40, 0x81));
        co_return false;
    }
    // The conditions describe the item looked up last.
    self.formHeader->formValidationConditions = std::make_shared<FormHeader::ValidationConditions>();
    // Each pair ends in a semicolon: item "A1" in organization code "M1" gives
    // "ItemNumber=A1;OrganizationCode=M1;".
    QString query = QStringLiteral("ItemNumber=") + self.fieldValue + QLatin1Char(';');
    for (const auto &[key, text] : organisation)
        query += key + QLatin1Char('=') + text + QLatin1Char(';');
    const std::optional<Value> reply = co_await fetchCloudEntityDetails(self.formHeader, query);
    if (reply) {
        const Value *items = value::find(*reply, "items");
        // Only the first item of the reply is read, and the empty check must come before front(),
        // which needs at least one element.
        if (items && items->is_array() && !items->empty()) {
            if (const Value *serial = value::find(items->front(), "SerialGenerationValue"))
                self.addSerialFormValidation(value::toOptionalQString(*serial));
        }
    }
    co_return true;
}

QCoro::Task<std::optional<Value>> AssignFormValidation::fetchCloudEntityDetails(std::shared_ptr<FormHeader> formHeader,
                                                                                QString query)
{
    // Items are looked up in the Oracle Cloud session whatever the document's own kind.
    const std::shared_ptr<AppInstance> instance = SessionState::getAppInstance(EntityType::oracleCloud);
    if (!instance)
        throw std::runtime_error("No Oracle Cloud session is active to look the item up in");
    const std::shared_ptr<RestService> connector = RestService::init(instance);
    // The module comes from the document's own definition, though the session is Oracle Cloud's;
    // without a definition or module the address is asked for with an empty text.
    const QString module = formHeader && formHeader->entityDefinition
        ? formHeader->entityDefinition->entityModule.value_or(QString())
        : QString();
    const std::optional<net::RequestAddress> items =
        net::RequestAddress::ofSessionEntity(module, QStringLiteral("itemsV2"), EntityType::oracleCloud);
    if (!items)
        throw std::runtime_error("The Oracle Cloud session names no address to look the item up at");
    auto asking = connector->fetchEntityDetails(*items, query);
    std::optional<Value> reply = co_await std::move(asking);
    co_return reply;
}

// Answers one pair at most: the first organization key met while walking the record under
// changedDataKey, looking into maps one level down. A record {"line":{"OrganizationCode":"M1"}}
// gives OrganizationCode with "M1", while a key nested deeper or inside a list is not found.
// Missing data or a record that is no map gives an empty result.
std::map<QString, QString> AssignFormValidation::organisationOfRecord() const
{
    if (!formHeader || !formHeader->changedData || !changedDataKey)
        return {};
    const QString key = value::toQString(*changedDataKey);
    const Value *record = value::find(*formHeader->changedData, key.toStdString());
    if (!record || !record->is_object())
        return {};
    for (const auto &[name, entry] : record->items()) {
        const QString entryKey = QString::fromStdString(name);
        if (isOrganisationKey(entryKey))
            return {{entryKey, value::toQString(entry)}};
        if (entry.is_object()) {
            for (const auto &[innerName, inner] : entry.items()) {
                const QString innerKey = QString::fromStdString(innerName);
                if (isOrganisationKey(innerKey))
                    return {{innerKey, value::toQString(inner)}};
            }
        }
    }
    return {};
}

// Turns the text back into its code. "Predefined serial numbers" adds a condition named "2", while
// a text that is not in the table adds nothing.
void AssignFormValidation::addSerialFormValidation(const std::optional<QString> &serialGeneration)
{
    if (!serialGeneration)
        return;
    for (const auto &[code, meaning] : GenericFormValidation::serialGenerationMeanings()) {
        if (meaning != *serialGeneration)
            continue;
        // Code 1 stands for no serial control, so there is nothing for the user to fulfil and no
        // condition is added.
        if (code <= 1)
            return;
        addCondition({.code = FormValidationConditionCode::INV_SERIAL_CONTROL,
                      .name = QString::number(code),
                      .description = meaning,
                      .isPassed = false});
        return;
    }
}

void AssignFormValidation::addSerialFormValidationForSap(const std::optional<QString> &serialProfile)
{
    if (!serialProfile)
        return;
    // No table is consulted here: the profile's own text becomes the name, and its presence alone
    // is what raises the condition.
    addCondition({.code = FormValidationConditionCode::SAP_SERIAL_CONTROL,
                  .name = *serialProfile,
                  .description = kSapSerialProfile,
                  .isPassed = false});
}

void AssignFormValidation::addCondition(FormValidationCondition condition)
{
    if (!formHeader)
        return;
    if (!formHeader->formValidationConditions)
        formHeader->formValidationConditions = std::make_shared<FormHeader::ValidationConditions>();
    // The first condition of a code wins. With INV_SERIAL_CONTROL named "2" in the list, a later
    // one named "5" is dropped; checkOrganisation avoids this by starting a new list before its
    // lookup.
    for (const auto &existing : *formHeader->formValidationConditions) {
        if (existing && existing->code == condition.code)
            return;
    }
    formHeader->formValidationConditions->push_back(std::make_shared<FormValidationCondition>(std::move(condition)));
}
