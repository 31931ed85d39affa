/*
 * Decides which control a form field gets and gathers the arguments that control is built from.
 * FieldArgs::forField merges the field's metadata, its record and the place it is shown in;
 * controlFor, switchStartsOn and textLookUpPath then answer questions about those arguments
 * without changing them. The text store handed out by fieldTexts stays owned by the form header it
 * comes from.
 */
#include "core/form/field_dispatch.h"

#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

namespace FieldDispatch {

FieldControl controlFor(std::optional<InputType> inputType)
{
    if (!inputType)
        return FieldControl::text;
    // There is no default case, so a compiler that checks enum switches can point out a kind that
    // was added without a control. The return below the switch covers values outside the enum.
    switch (*inputType) {
    case InputType::button: return FieldControl::button;
    case InputType::switchField:
    case InputType::checkBox: return FieldControl::toggle;
    case InputType::select: return FieldControl::select;
    case InputType::searchField: return FieldControl::searchCondition;
    case InputType::date:
    case InputType::dateTime:
    case InputType::time: return FieldControl::dateTime;
    case InputType::defferedSelect: return FieldControl::deferredSelect;
    case InputType::textField:
    case InputType::text:
    case InputType::textWoScan:
    case InputType::number:
    case InputType::json: return FieldControl::text;
    }
    return FieldControl::text;
}

bool switchStartsOn(const std::optional<QString> &eValue)
{
    // The comparison is exact: "TRUE", " 1" and an absent value all start off.
    return eValue && (*eValue == QStringLiteral("true") || *eValue == QStringLiteral("1"));
}

std::optional<QString> textLookUpPath(const FieldArgs &args)
{
    // A path that is present but counts as null for StringExtension falls through to the caller's
    // path as well.
    if (args.entityFormField && args.entityFormField->lovHrefPath &&
        StringExtension::isNotNull(*args.entityFormField->lovHrefPath))
        return args.entityFormField->lovHrefPath;
    return args.defferedSelectListPath;
}

QString viewData(const FieldArgs &args)
{
    const auto text = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); };
    QString shownValue = QStringLiteral("null");
    // An absent value prints as null and a present one as "<set>", so the log tells the two apart
    // without revealing field contents.
    if (args.eValue)
        shownValue = lcFieldValues().isDebugEnabled() ? *args.eValue : QStringLiteral("<set>");
    return QStringLiteral("GenericFormField{eName: ") + args.eName + QStringLiteral(", eLabel: ") + text(args.eLabel) +
           QStringLiteral(", eValue: ") + shownValue + QStringLiteral(", inputType: ") + toValue(args.inputType) +
           QStringLiteral(", buttonPath: ") + text(args.buttonPath) + QStringLiteral(", entityType: ") +
           toValue(args.entityType) + QLatin1Char('}');
}

} // namespace FieldDispatch

namespace {
// Supplies the finished task that a button function must return when the press itself has nothing
// to wait for.
QCoro::Task<void> pressDone()
{
    co_return;
}
} // namespace

FormFieldTexts *FieldArgs::fieldTexts() const
{
    // The record's own header comes first, since a line's texts live apart from those of the form
    // around it; null when there is neither.
    const FormHeader *owner = recordFormHeader ? recordFormHeader.get() : formHeader.get();
    return owner ? owner->fieldTexts.get() : nullptr;
}

FieldArgs FieldArgs::forField(std::shared_ptr<MenuFormField> field, std::shared_ptr<FormHeader> record,
                              const FieldPlace &place)
{
    FieldArgs args;
    args.recordFormHeader = record;
    // What the place states wins; the record only fills the gaps, here and for the entity path and
    // entity type below.
    args.formHeader = place.formHeader ? place.formHeader : record;
    args.entityPath = place.entityPath;
    if (args.entityPath.isEmpty() && record && record->entityPath)
        args.entityPath = *record->entityPath;
    args.index = place.index;
    args.resultDisplayType = place.resultDisplayType;
    args.appInstance = place.appInstance;
    args.entityType = place.entityType;
    if (!args.entityType && record && record->entityDefinition)
        args.entityType = record->entityDefinition->entityType;
    args.textEditingController = place.textEditingController;
    args.labelPosition = place.labelPosition;
    if (field) {
        args.eName = field->name.value_or(QString());
        args.eLabel = field->label;
        args.isReadonly = field->isReadonly;
        args.isRequired = field->isRequired;
        args.isHidden = field->isHidden;
        args.inputType = field->inputType;
        args.maxLength = field->maxLength;
        args.selectList = field->selectList;
        args.defferedSelectListPath = field->lovHrefPath;
        args.isConfirmationRequired = field->isConfirmationRequired;
        args.buttonPath = field->buttonPath;
        if (field->buttonFunction) {
            // The function is copied into the wrapper, which therefore does not need the field to
            // stay alive. The wrapper's second argument is ignored.
            MenuFormField::ButtonFunction press = field->buttonFunction;
            args.buttonFunction = [press](QObject *context, std::any) {
                press(context);
                return pressDone();
            };
        }
    }
    // Runs after the field block because it needs eName; without a record or a name, eValue is not
    // set here.
    if (record && !args.eName.isEmpty())
        args.eValue = FormFieldUpdate::recordValue(*record, args.eName);
    // Moved last, since the block above still reads the field.
    args.entityFormField = std::move(field);
    return args;
}
