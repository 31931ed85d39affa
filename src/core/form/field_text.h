#pragma once

#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FormHeader;
class MenuFormField;
class QObject;
class TextController;

// The rules of the text input with scanner that need no widget.
namespace FieldText {

// Read-only, in this order: a disabled field; a document shown read-only; the caller's flag; the
// field's own flag; otherwise a field that may not change after insert while its record is being
// updated.
[[nodiscard]] bool isReadOnly(std::optional<bool> isReadonlyArg, const MenuFormField *field, const FormHeader *record);
[[nodiscard]] bool isDisabled(const MenuFormField *field);
// A document shown read-only: its view mode is readOnly or noFormReadOnly.
[[nodiscard]] bool isReadOnlyDocument(const FormHeader *record);
// Lines of the input: 2 for a text over 40 characters or a length limit over 300, else 1.
[[nodiscard]] int lineCount(const QString &text, std::optional<int> maxLength);
// A text of 36 characters or more, or with a line break, gets the taller look.
[[nodiscard]] bool isTall(const QString &text);
// Empty, "null" or "{}" in any case: the input shows nothing.
[[nodiscard]] QString shownText(const QString &text);

// The value reaches the record when the input loses focus: a changed field's text goes into the
// record's values and flat changed values (not into a list-shaped record). Answers whether it
// wrote.
bool writeOnFocusLoss(MenuFormField *field, FormHeader *record, const QString &name);

// The names whose value is checked against the document's organisation.
[[nodiscard]] bool needsOrganisationCheck(const QString &name);

} // namespace FieldText

// Runs a field's formula for a change (the record's document and the open one). The default runs
// FormulaField; tests install their own.
namespace FieldFormulas {
using Runner = std::function<void(std::shared_ptr<MenuFormField> field, std::shared_ptr<FormHeader> record,
                                  std::shared_ptr<FormHeader> topLevel)>;
// Answers the previous runner; an empty runner restores the default.
Runner set(Runner runner);
// Runs the field's formula when it has one (not empty, "null" or "{}"); failures are logged by
// the formula service and never reach the field.
void runOnChange(const std::shared_ptr<MenuFormField> &field, const std::shared_ptr<FormHeader> &record,
                 const std::shared_ptr<FormHeader> &topLevel);
} // namespace FieldFormulas

// The check that an item or product is entered after an organisation: looks the item up for the
// organisation among the document's changed values. True: the item may stay; false: no
// organisation (the service has told the user); a failed look-up throws.
class ItemOrganisationCheck {
public:
    virtual ~ItemOrganisationCheck() = default;
    virtual QCoro::Task<bool> assignValidation(std::shared_ptr<FormHeader> document, QString fieldName, QString text,
                                               QObject *context, QString entityPath) = 0;
};

namespace ItemOrganisationChecks {
// Not owned; null uninstalls (no check is made then). Answers the previous one.
ItemOrganisationCheck *set(ItemOrganisationCheck *check);
[[nodiscard]] ItemOrganisationCheck *get();

// What a finished check does to the field: a refused item is emptied (the controller, and the
// document through updateOnChangedData) only while the field still holds the text that was
// checked, so a later entry is never wiped by an earlier check. Answers whether it emptied.
bool applyVerdict(bool allowed, const QString &checkedText, TextController *controller, const QString &name,
                  const QString &entityPath, FormHeader *document, int index);
} // namespace ItemOrganisationChecks
