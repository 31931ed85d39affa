/*
 * Adapts two callers to AssignFormValidation, each call filling a validation object of its own.
 * The field check hands the outcome back, while the override check drops it and keeps only what
 * the validation does to the document.
 */
#include "core/form/serial_control_checks.h"

#include "core/form/form_validation.h"
#include "core/rules/form_override_controller.h"

namespace {

QCoro::Task<void> validateOverrideLine(std::shared_ptr<FormHeader> document, QString fieldName,
                                       std::optional<QString> fieldValue, QString kind, QString value)
{
    // The object and the by-value parameters live in the coroutine frame, so they last while the
    // validation is suspended.
    AssignFormValidation validation;
    validation.formHeader = std::move(document);
    validation.fieldName = std::move(fieldName);
    validation.fieldValue = fieldValue.value_or(QString());
    validation.otherFieldName = std::move(kind);
    validation.otherFieldValue = std::move(value);
    co_await validation.assignValidation();
}

} // namespace

QCoro::Task<bool> AssignedOrganisationCheck::assignValidation(std::shared_ptr<FormHeader> document, QString fieldName,
                                                              QString text, QObject *context, QString entityPath)
{
    AssignFormValidation validation;
    validation.formHeader = std::move(document);
    validation.fieldName = std::move(fieldName);
    validation.fieldValue = std::move(text);
    validation.context = context;
    validation.changedDataKey = value::fromQString(entityPath);
    const std::optional<bool> status = co_await validation.assignValidation();
    // Only an explicit false refuses the text.
    co_return status.value_or(true);
}

namespace SerialControlChecks {

void install()
{
    // Static because set() is given its address, which must stay valid after install() returns.
    static AssignedOrganisationCheck check;
    ItemOrganisationChecks::set(&check);
    FormOverrideController::installValidation(&validateOverrideLine);
}

} // namespace SerialControlChecks
