/*
 * Works out what toggle and select controls show and stores what the user picks. Until a field is
 * marked changed in the form's texts, the caller's initial value holds; afterwards the stored text
 * does. toggle and applyChoice therefore set the text, mark the field changed and write the
 * record's value together. applyChoice also narrows the choices of dependent fields first, and
 * finally marks the record's other fields of the same name.
 */
#include "core/form/field_choices.h"

#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/screen_state.h"

#include <QDateTime>
#include <QSet>

namespace FieldToggle {

bool position(const MenuFormField *field, const FormFieldTexts *texts, bool initialOn)
{
    if (!field || !texts || !texts->isChanged(*field))
        return initialOn;
    const QString text = texts->text(*field);
    // toggle stores "1" or "0"; "true" is accepted as well, and any other text means off.
    return text == QStringLiteral("true") || text == QStringLiteral("1");
}

// Answers false, with nothing written, when the field is read-only or missing. The texts and the
// record are each optional.
bool toggle(MenuFormField *field, FormFieldTexts *texts, FormHeader *record, const QString &name, bool on,
            bool readOnly)
{
    if (readOnly || !field)
        return false;
    const QString text = on ? QStringLiteral("1") : QStringLiteral("0");
    if (texts) {
        texts->setText(*field, text);
        texts->setChanged(*field);
    }
    if (record)
        FormFieldUpdate::writeRecordValue(*record, name, text);
    return true;
}

} // namespace FieldToggle

namespace FieldSelect {

std::vector<Choice> choices(const MenuFormField *field, const std::shared_ptr<Value> &callerList)
{
    const Value *list = nullptr;
    // An empty list on the field counts as none, so the caller's list is used instead.
    if (field && field->selectList && field->selectList->is_object() && !field->selectList->empty())
        list = field->selectList.get();
    else if (callerList && callerList->is_object())
        list = callerList.get();
    std::vector<Choice> out;
    if (!list)
        return out;
    for (const auto &[code, shown] : list->items())
        out.push_back({fromStd(code).trimmed(), value::toQString(shown).trimmed()});
    return out;
}

bool isReadOnly(std::optional<bool> isReadonly, const FormHeader *record, const MenuFormField *field)
{
    if (isReadonly.value_or(false))
        return true;
    // This flag locks the field only while the record is in update mode, so it can still be filled
    // in on a new record.
    return record && record->formViewMode == FormViewMode::update && field && field->isReadonlyAfterInsert.value_or(false);
}

QString currentValue(const MenuFormField *field, const FormFieldTexts *texts, const std::optional<QString> &eValue)
{
    if (field && texts && texts->isChanged(*field))
        return texts->text(*field);
    return eValue.value_or(QString());
}

// The current value is trimmed to match the codes trimmed by choices: " 01 " finds "01". A value
// that is not among the choices gives no selection.
std::optional<QString> chosenCode(const QString &current, const std::vector<Choice> &choices)
{
    if (current == QStringLiteral("null"))
        return std::nullopt;
    const QString trimmed = current.trimmed();
    for (const Choice &c : choices) {
        if (c.code == trimmed)
            return trimmed;
    }
    return std::nullopt;
}

void applyChoice(const QString &code, MenuFormField *field, FormFieldTexts *texts, TextController *callerController,
                 FormHeader *record, const QString &name)
{
    const QString t = code.trimmed();
    if (field)
        narrowDependents(*field, record, t);
    if (callerController)
        callerController->setText(t);
    // Without a field, only the caller's controller has been set, and the record stays untouched.
    if (!field)
        return;
    if (texts) {
        texts->setText(*field, t);
        texts->setChanged(*field);
    }
    if (!record)
        return;
    FormFieldUpdate::writeRecordValue(*record, name, t);
    if (!record->formFields)
        return;
    // Fields of the record named alike show one text; they are all changed now.
    for (const auto &other : *record->formFields) {
        if (!other || other.get() == field || other->name != std::optional<QString>(name))
            continue;
        record->fieldTexts->setChanged(*other);
        // A separate text store has not seen the new text yet, so the record's own needs it too.
        if (record->fieldTexts.get() != texts)
            record->fieldTexts->setText(*other, t);
    }
}

// The dependent fields map a field name to the allowed codes for each code of this field. With
// {"city": {"A": ["1", "2"]}} and code "A", an original list of 1, 2 and 3 shrinks to 1 and 2. A
// code without an entry leaves the dependent's present list alone.
void narrowDependents(const MenuFormField &field, FormHeader *record, const QString &code)
{
    if (!field.controlField || field.controlField->dependentFields().empty() || !record || !record->formFields)
        return;
    for (const auto &[dependentName, valueMap] : field.controlField->dependentFields().items()) {
        const Value *allowedList = value::find(valueMap, toStd(code));
        if (!allowedList || !allowedList->is_array())
            continue;
        QSet<QString> allowed;
        for (const Value &entry : *allowedList)
            allowed.insert(value::toQString(entry).trimmed());
        // By position: the record's own copy of a field its tab's lines share takes the field's
        // place in the list.
        for (std::size_t i = 0; i < record->formFields->size(); ++i) {
            const std::shared_ptr<MenuFormField> seen = (*record->formFields)[i];
            if (!seen || seen->name != std::optional<QString>(fromStd(dependentName)) ||
                !seen->originalSelectList || !seen->originalSelectList->is_object())
                continue;
            // The narrowed list is this record's alone: on a line, the other lines keep theirs.
            const std::shared_ptr<MenuFormField> dependent = record->ownField(seen);
            auto narrowed = std::make_shared<Value>(Value::object());
            // Filtering starts from the original list, not the present one, so a later pick can
            // bring back choices that an earlier one removed.
            for (const auto &[key, shown] : dependent->originalSelectList->items()) {
                if (allowed.contains(fromStd(key).trimmed()))
                    (*narrowed)[key] = shown;
            }
            dependent->selectList = std::move(narrowed);
        }
    }
    // The notifier fires only on a new text: two changes within one millisecond still differ.
    static quint64 changeCount = 0;
    // Announced once, after the loop, so listeners find all the new lists in place. It also fires
    // when no list was narrowed.
    ScreenState::changeNotifiers().setSetStateSelectFields(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('#') +
        QString::number(++changeCount));
}

} // namespace FieldSelect
