#pragma once

#include "core/form/field_text.h"

// The serial-control checks of the running app. Both roads record their conditions on the
// document through AssignFormValidation: the item text field's organisation check, and the
// override controller that turns selected rows into the lines of a new document.
class AssignedOrganisationCheck : public ItemOrganisationCheck {
public:
    // True also where the field needs no organisation (no answer from the validation).
    QCoro::Task<bool> assignValidation(std::shared_ptr<FormHeader> document, QString fieldName, QString text,
                                       QObject *context, QString entityPath) override;
};

namespace SerialControlChecks {
// Installs both: the field check and the overrides' validation.
void install();
} // namespace SerialControlChecks
