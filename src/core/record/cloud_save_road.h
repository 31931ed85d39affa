#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class FormHeader;

// Writing a business document back to its cloud back end: the document, then its child forms,
// then its lines, one request at a time. A document goes out either as one nested single-form
// payload (a new record, the listed business documents, or single-form submission switched on)
// or on its own, after which its child forms and lines are saved one by one. A fresh
// FormHeaderRepositoryCloud sends each document's changes.
//
// Outcome: every sent document carries its own status and message; the document the save started
// from ends failed when any document of the save failed, so a partly refused save is never
// reported as saved. The user's pending changes are kept on a document whose send failed and
// dropped once it was saved; the address-keyed entry a send uses never outlives it.
namespace CloudSaveRoad {

// Saves the document (changed in place) and answers it. Throws for a malformed document (the
// form service turns that into an error state).
QCoro::Task<std::shared_ptr<FormHeader>> saveCloudEntityDetails(std::shared_ptr<FormHeader> formHeader,
                                                                 std::shared_ptr<AppInstance> appInstance);

// The address a document is saved to: its own record address, else the entity's collection
// address on the instance.
[[nodiscard]] std::optional<QString> getSaveEntityPath(const AppInstance *appInstance, const FormHeader &document);

// The change step: replaces the document's changedData by its change map (save address -> the
// changes of its record, or a list with the changes of each item) and brings the record up to date
// with the edited controls. In create mode the whole record is taken, otherwise only the edited
// fields and the field-level changes recorded before. Field controls apply only to the record they
// are bound to: the document's own fields to its record, or to its only item.
void updateChangedDataFromFields(FormHeader &document, const AppInstance *appInstance);

// The changes of one record of the document (absent for an absent record).
[[nodiscard]] std::optional<Value> getChangedValueForUpdateChangedDataFromFields(FormHeader &document, Value *record,
                                                                                 bool withFieldEdits);

// What building a single-form payload came to.
struct SingleFormPayload {
    bool refused = false;  // nothing is to be sent; the document's status and message say why
};

// The single-form payload of a document: its header values, its child forms with their lines and
// the lines' sub-forms, cleaned by the installed SavePayloadOverride for the entities that need it
// (chosen by the document's own definition). Left in changedData under the save address.
SingleFormPayload updateChangedDataFromFieldsForSingleForm(FormHeader &document, const AppInstance *appInstance);

} // namespace CloudSaveRoad
