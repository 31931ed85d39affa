/*
 * Decides how a text input behaves and what its text does to the record, without needing a widget.
 * The read-only and size rules depend only on the field, the record and the text, while losing
 * focus passes a changed text on to FormFieldUpdate. Formulas and the organisation check are
 * reached through service slots, so both can be exchanged. Once a check has answered, applyVerdict
 * carries out its consequence.
 */
#include "core/form/field_text.h"

#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/rules/formula_field.h"

#include <cmath>

namespace FieldText {

bool isDisabled(const MenuFormField *field)
{
    return field && field->isDisabled.value_or(false);
}

bool isReadOnlyDocument(const FormHeader *record)
{
    return record && (record->formViewMode == FormViewMode::readOnly || record->formViewMode == FormViewMode::noFormReadOnly);
}

bool isReadOnly(std::optional<bool> isReadonlyArg, const MenuFormField *field, const FormHeader *record)
{
    if (isDisabled(field) || isReadOnlyDocument(record))
        return true;
    // A flag that is present decides even when it is false: neither the field's own flag nor the
    // after-insert rule is then looked at.
    if (isReadonlyArg)
        return *isReadonlyArg;
    if (field && field->isReadonly)
        return *field->isReadonly;
    if (!record || record->formViewMode != FormViewMode::update || !field)
        return false;
    return field->isReadonlyAfterInsert.value_or(false);
}

int lineCount(const QString &text, std::optional<int> maxLength)
{
    // Both limits are exclusive: 40 characters with a limit of 300 still give one line, 41
    // characters or a limit of 301 give two. A missing limit counts as 0.
    if (text.size() > 40 || maxLength.value_or(0) > 300)
        return 2;
    return 1;
}

bool isTall(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.size() >= 36;
}

QString shownText(const QString &text)
{
    return StringExtension::isNotNull(text) ? text : QString();
}

bool writeOnFocusLoss(MenuFormField *field, FormHeader *record, const QString &name)
{
    // A record without formData is turned away here, because writeRecordValue would create one for
    // it. The changed mark is only read, not cleared.
    if (!field || !record || !record->formData || !record->fieldTexts->isChanged(*field))
        return false;
    return FormFieldUpdate::writeRecordValue(*record, name, record->fieldTexts->text(*field));
}

bool needsOrganisationCheck(const QString &name)
{
    return name == QStringLiteral("Item") || name == QStringLiteral("Product");
}

} // namespace FieldText

namespace FieldFormulas {
namespace {
void runFormulaField(std::shared_ptr<MenuFormField> field, std::shared_ptr<FormHeader> record,
                     std::shared_ptr<FormHeader> topLevel)
{
    FormulaField formula;
    formula.formField = field;
    formula.fieldFormula = field->fieldFormula;
    formula.getValueFromFieldFormula(FormAction::onChange, std::move(record), std::move(topLevel));
}
ServiceSlot<Runner> g_formulaRunner("runner of the fields' formulas", &runFormulaField);
} // namespace

Runner set(Runner runner)
{
    // The default takes the place of an empty runner because calling an empty std::function
    // throws.
    return g_formulaRunner.set(runner ? std::move(runner) : Runner(&runFormulaField));
}

void runOnChange(const std::shared_ptr<MenuFormField> &field, const std::shared_ptr<FormHeader> &record,
                 const std::shared_ptr<FormHeader> &topLevel)
{
    if (!field || !field->fieldFormula || !StringExtension::isNotNull(*field->fieldFormula))
        return;
    g_formulaRunner.require()(field, record, topLevel);
}
} // namespace FieldFormulas

namespace ItemOrganisationChecks {
namespace {
ServiceSlot<ItemOrganisationCheck *> g_check("item organisation check");
}
ItemOrganisationCheck *set(ItemOrganisationCheck *check)
{
    return g_check.set(check);
}
ItemOrganisationCheck *get()
{
    return g_check.get();
}

bool applyVerdict(bool allowed, const QString &checkedText, TextController *controller, const QString &name,
                  const QString &entityPath, FormHeader *document, int index)
{
    // Without a controller there is no current text to compare, so the document is left alone too.
    if (allowed || !controller || controller->text() != checkedText)
        return false;
    controller->clear();
    if (document) {
        try {
            FormFieldUpdate::updateOnChangedData(name, Value(""), entityPath, *document, index);
        } catch (const FieldUpdateError &e) {
            // The input is already empty here, so a record that cannot take the write is only
            // logged and the answer stays true.
            qCWarning(lcFieldValues) << "emptying" << name << "after the organisation check:" << e.what();
        }
    }
    return true;
}
} // namespace ItemOrganisationChecks
