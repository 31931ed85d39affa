#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/form_action.h"
#include "core/foundation/value.h"

#include <QString>

#include <memory>
#include <optional>

class FormHeader;
class MenuFormField;

// FormulaOperation (foundation): the operation a target's operator characters ask for on the
// target's current value: "{{stock-}}=1" lowers stock by 1.

// Evaluates a field formula for one moment of a form's life and writes the assigned values into
// the named fields: of the same document, the top-level document, its child forms and their
// lines, or another open form. A formula is pieces separated by "|", each an optional trigger
// ("ON_CHANGE:", "ON_COPY:", "ON_PRINT:") and statements (see ScriptingFormula).
//
// Which pieces run: on change and on print, the pieces of that trigger and the pieces without a
// trigger; on copy, only the ON_COPY pieces (any other piece answers the empty text). Only a
// leading trigger and its ":" are taken off, so "10:30" keeps its colon. On print nothing is
// written. The last piece evaluated decides the answer.
//
// One object per call: set the members, call getValueFromFieldFormula once.
class FormulaField {
public:
    std::shared_ptr<MenuFormField> formField;
    std::shared_ptr<FormHeader> formHeader;
    std::shared_ptr<FormHeader> topLevelFormHeader;
    std::shared_ptr<FormHeader> parentFormHeader;
    std::optional<QString> fieldFormula;
    // The work left for the caller's whole text when it evaluates it item by item (a print
    // template); left unset, this formula has a budget of its own.
    qint64 *workLeft = nullptr;

    // The text of the last piece's value ("value" entry, or the assignments as "{a: 1.0}");
    // "null" when no piece was evaluated; absent without a formula or when the evaluation failed
    // (logged; what was written before the failure stays written).
    std::optional<QString> getValueFromFieldFormula(FormAction action, std::shared_ptr<FormHeader> formHeader = {},
                                                    std::shared_ptr<FormHeader> topLevelFormHeader = {});

    [[nodiscard]] static FormulaOperation getFormulaOperation(const QString &target);
    // 0 when either value is absent or not numeric; division by zero gives an infinite value.
    [[nodiscard]] static Value getValueAfterOperation(FormulaOperation operation, const Value &current, const Value &computed);

private:
    std::optional<QString> evaluate(FormAction action);
    void updateFormValue(const QString &target, const Value &value);
    void updateValueForChildForms(const QString &formName, const QString &fieldName, FormulaOperation operation,
                                  const Value &value);
};
