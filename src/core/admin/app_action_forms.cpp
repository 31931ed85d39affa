/*
 * Turns a form action's key into the fields of its form and, once the submit button is pressed,
 * hands that key to the page's AppActionsCubit. The form and valuesOf share no object but the
 * controller table: the form puts controllers into its fields, and valuesOf reads the typed texts
 * from the same controllers under the same keys. The table and the action list are created on
 * first use. The table has no lock, so its callers have to share one thread.
 */
#include "core/admin/app_action_forms.h"

#include "core/admin/app_actions_cubit.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/enum_text.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/session_state.h"

#include <QHash>

#include <stdexcept>

namespace {

QHash<QString, std::shared_ptr<TextController>> &inputControllers()
{
    static QHash<QString, std::shared_ptr<TextController>> controllers;
    return controllers;
}

// The key of an input's controller.
QString inputStoreKey(const QString &actionKey, const QString &inputKey)
{
    return actionKey + QLatin1Char('_') + inputKey;
}

const QString kSelectCriteriaType = QStringLiteral("selectCriteriaType");
const QString kApplicationCode = QStringLiteral("applicationCode");

// The application and the name condition are chosen from lists; the other inputs are typed.
InputType inputKindOf(const QString &input)
{
    return input == kSelectCriteriaType || input == kApplicationCode ? InputType::select : InputType::textField;
}

// The submit button's work: the page's state holder runs the action and reports it.
QCoro::Task<void> appActionWithForm(QObject *context, std::any actionKey)
{
    // Without a state holder at or above the context there is nowhere to report to, so the press
    // does nothing.
    if (AppActionsCubit *cubit = AppActionsCubit::of(context)) {
        auto run = cubit->completeAppActionWithForm(std::move(actionKey));
        co_await std::move(run);
    }
}

// "SelectCriteriaType.Equal" -> "Equal", for every condition in order.
std::shared_ptr<Value> conditionChoices()
{
    auto choices = std::make_shared<Value>(Value::object());
    for (SelectCriteriaType condition : allValues<SelectCriteriaType>())
        (*choices)[toFullText(condition).toStdString()] = foundation::getCapitalWords(toValue(condition)).toStdString();
    return choices;
}

// Each installed application's code -> its name; a later application of a code names it.
std::shared_ptr<Value> applicationChoices()
{
    // Unloaded applications stop the form with an exception; returning an empty map would show a
    // form with no application to choose.
    const auto &applications = SessionState::instance().allAplications;
    if (!applications)
        throw std::runtime_error("The installed applications have not been loaded");
    auto choices = std::make_shared<Value>(Value::object());
    for (const std::shared_ptr<ZandoroApplication> &application : *applications) {
        if (!application || !application->code || !application->name)
            throw std::runtime_error("An installed application has no code or no name");
        (*choices)[application->code->toStdString()] = application->name->toStdString();
    }
    return choices;
}

} // namespace

namespace AppActionForms {

const std::vector<FormAction> &appActionFormKeys()
{
    // These names are also the keys that valuesOf writes and runFormAction reads back, so renaming
    // one here means renaming it there too.
    static const QStringList flagInputs{QStringLiteral("applicationCode"), QStringLiteral("pathUrl"),
                                        QStringLiteral("fieldName"), QStringLiteral("selectCriteriaType")};
    using V = EntityFormFieldActionValue;
    // An entry without a flag makes runFormAction create a select instead of switching an
    // attribute on.
    static const std::vector<FormAction> actions{
        {QStringLiteral("CreateDefferedLov"),
         {QStringLiteral("applicationCode"), QStringLiteral("fieldName"), QStringLiteral("selectCriteriaType"),
          QStringLiteral("lovHrefPath"), QStringLiteral("selectPathCode"), QStringLiteral("selectPathCodeFieldName"),
          QStringLiteral("selectPathCodeFieldLabel")},
         std::nullopt},
        {QStringLiteral("MakeReadOnly"), flagInputs, V::readOnly},
        {QStringLiteral("MakeHidden"), flagInputs, V::hidden},
        {QStringLiteral("MakeRequired"), flagInputs, V::required},
        {QStringLiteral("MakeRequiredInSearch"), flagInputs, V::isRequiredInSearch},
        {QStringLiteral("MakeNotPosted"), flagInputs, V::notPosted},
        {QStringLiteral("MakeNotCopied"), flagInputs, V::notCopied},
        {QStringLiteral("MakeInTransient"), flagInputs, V::inTransient},
    };
    return actions;
}

const FormAction *find(const QString &key)
{
    // The result points into the static list, so it stays valid after the call.
    for (const FormAction &action : appActionFormKeys()) {
        if (action.key == key)
            return &action;
    }
    return nullptr;
}

std::shared_ptr<TextController> controller(const QString &actionKey, const QString &inputKey)
{
    const QString key = inputStoreKey(actionKey, inputKey);
    // The first request inserts a null pointer, which is filled through this reference. The table
    // keeps its own share, so the text outlives the form that showed it.
    std::shared_ptr<TextController> &held = inputControllers()[key];
    if (!held)
        held = std::make_shared<TextController>();
    return held;
}

Value valuesOf(const QString &actionKey)
{
    Value values = Value::object();
    if (const FormAction *action = find(actionKey)) {
        // Going through controller() creates what is missing, so the result has a key for each
        // input of the action even when its form was never opened.
        for (const QString &input : action->inputs)
            values[input.toStdString()] = controller(actionKey, input)->text().toStdString();
    }
    return values;
}

// A form still open keeps its controllers alive, but valuesOf no longer reads them: it makes new,
// empty ones.
void forgetInputs() { inputControllers().clear(); }

std::vector<FieldArgs> getAllFormFieldsForActions(const std::optional<QString> &actionKey)
{
    // MakeHidden gives five fields: two selects, two text fields and the button. CreateDefferedLov
    // gives eight: two selects, five text fields and the button.
    std::vector<FieldArgs> fields;
    const FormAction *action = actionKey ? find(*actionKey) : nullptr;
    if (!action)
        return fields;
    for (const QString &input : action->inputs) {
        FieldArgs field;
        // Just the caption is rewritten; the controller is still looked up under the raw input
        // name.
        field.eName = foundation::getCapitalWords(input);
        field.textEditingController = controller(action->key, input);
        field.inputType = inputKindOf(input);
        if (field.inputType == InputType::select) {
            field.selectList = input == kSelectCriteriaType ? conditionChoices() : applicationChoices();
            // A choice made before shows again when the screen is opened anew.
            field.eValue = field.textEditingController->text();
        } else {
            // Paths and names are typed, never scanned.
            field.hideScanner = true;
        }
        fields.push_back(std::move(field));
    }
    FieldArgs submit;
    submit.eName = foundation::getCapitalWords(action->key);
    submit.inputType = InputType::button;
    submit.buttonType = ButtonType::normal;
    submit.buttonFunction = &appActionWithForm;
    // The key travels as a plain QString, the one type completeAppActionWithForm takes out of its
    // argument; any other type ends there in an error state.
    submit.application = action->key;
    submit.isConfirmationRequired = true;
    fields.push_back(std::move(submit));
    return fields;
}

} // namespace AppActionForms
