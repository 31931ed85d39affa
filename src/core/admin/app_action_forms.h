#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/form/field_args.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TextController;

// The eight field-attribute actions of the App Actions screen that take a small input form: which
// inputs each asks for, the texts typed into them, and the form itself.
//
// The typed texts live in controllers kept for the whole run of the process, one per action and
// input ("MakeHidden_fieldName"), so a value typed once is still there when the action's screen is
// opened again, and each action keeps its own. They are not stored: a new run starts them empty.
namespace AppActionForms {

// One form action: its key, its inputs in order, and the flag it switches on (none for the
// deferred list of values).
struct FormAction {
    QString key;
    QStringList inputs;
    std::optional<EntityFormFieldActionValue> flag;
};

// The form actions, in the order of their catalogue buttons.
[[nodiscard]] const std::vector<FormAction> &appActionFormKeys();
// The action of `key`; null for a key that is none.
[[nodiscard]] const FormAction *find(const QString &key);

// The controller of one input, made empty the first time it is asked for.
[[nodiscard]] std::shared_ptr<TextController> controller(const QString &actionKey, const QString &inputKey);
// The texts of the action's inputs by input key, as typed (an input never typed into is empty).
[[nodiscard]] Value valuesOf(const QString &actionKey);
// Drops every controller; tests start from empty inputs with it.
void forgetInputs();

// The input form of the action: one field per input carrying its controller (the application and
// the name condition as choices, the rest as text), then the submit button, which asks for
// confirmation. Empty for a key that is none. Throws when an installed application has no code
// or name, or the applications have not been loaded.
[[nodiscard]] std::vector<FieldArgs> getAllFormFieldsForActions(const std::optional<QString> &actionKey);

} // namespace AppActionForms
