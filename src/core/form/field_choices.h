#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class FormFieldTexts;
class FormHeader;
class MenuFormField;
class TextController;

// The on/off field: "1" on, "0" off; "true" and "1" read as on.
namespace FieldToggle {

// The position shown: the form's text of the field once the field has been changed, else the
// initial one.
[[nodiscard]] bool position(const MenuFormField *field, const FormFieldTexts *texts, bool initialOn);

// A toggle by the user: "1" or "0" into the form's text of the field (the field marked changed)
// and, when there is a record, into its values and flat changed values, so that a rebuilt card
// and the save both see it. Nothing happens on a read-only field or without a field; answers
// whether it wrote.
bool toggle(MenuFormField *field, FormFieldTexts *texts, FormHeader *record, const QString &name, bool on,
            bool readOnly);

} // namespace FieldToggle

// The drop-down field over a map of code -> display value.
namespace FieldSelect {

struct Choice {
    QString code; // trimmed
    QString text; // trimmed display value
    friend bool operator==(const Choice &, const Choice &) = default;
};

// The field's own list when it has a non-empty one, else the caller's list, in their order.
[[nodiscard]] std::vector<Choice> choices(const MenuFormField *field, const std::shared_ptr<Value> &callerList);

// The caller says so, or the record is being updated and the field may not change after insert.
[[nodiscard]] bool isReadOnly(std::optional<bool> isReadonly, const FormHeader *record, const MenuFormField *field);

// The form's text of the field once changed, else eValue, else empty.
[[nodiscard]] QString currentValue(const MenuFormField *field, const FormFieldTexts *texts,
                                   const std::optional<QString> &eValue);

// The code shown as chosen: the trimmed current value when it is one of the codes (and not the
// text "null").
[[nodiscard]] std::optional<QString> chosenCode(const QString &current, const std::vector<Choice> &choices);

// A choice by the user: the dependent selects of the record are narrowed, the trimmed code goes
// into the caller's controller, the form's text of the field (the field marked changed, and every
// field of the record's list with the same name), and the record's values and flat changed values.
void applyChoice(const QString &code, MenuFormField *field, FormFieldTexts *texts, TextController *callerController,
                 FormHeader *record, const QString &name);

// Narrows the choices of the fields this one controls to the codes its value map allows for
// code, then tells every select field to rebuild. A dependent field with no entry for the code
// keeps its choices.
void narrowDependents(const MenuFormField &field, FormHeader *record, const QString &code);

} // namespace FieldSelect
