/*
 * Runs a document's afterGet hook in the script engine and merges what the script answers into
 * that document. The blocking and the awaiting entry point prepare the same input, differ only in
 * how they wait, and finish in the same update step. That step takes lines, view mode and
 * definition independently of one another, the definition last because its handling may leave
 * early. Texts on screen survive a new definition because they are carried over by field name.
 */
#include "core/rules/js_service.h"

#include "core/document/form_header.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/rules/js_device_config.h"

namespace {

// The first field of that name wins when there are duplicates; a missing list or no match gives
// null.
std::shared_ptr<MenuFormField> namesake(const QList<std::shared_ptr<MenuFormField>> *fields, const std::optional<QString> &name)
{
    if (!fields)
        return {};
    for (const auto &field : *fields) {
        if (field && field->name == name)
            return field;
    }
    return {};
}

// The document keeps the texts by field name, so a new field of the same name shows the same text.
void takeScreenState(MenuFormField &to, const MenuFormField &from)
{
    // Only these two members move; everything else in `to` stays as the hook's definition set it.
    to.defaultValue = from.defaultValue;
    to.selectOtherFieldMappings = from.selectOtherFieldMappings;
}

// A script gets the fields in their script form ({"fieldData": [...]}, as text); a definition it
// hands back unchanged brings them back in that form, which is read here as the field list.
Value withFieldList(Value definition)
{
    const Value *fields = value::find(definition, "formFields");
    if (!fields)
        return definition;
    // A copy, so that `list` below points into `holder` and not into the member of `definition`
    // that is being overwritten.
    Value holder = *fields;
    if (holder.is_string()) {
        const std::optional<Value> decoded = value::parse(value::toQString(holder));
        if (!decoded)
            return definition;
        holder = *decoded;
    }
    if (const Value *list = value::find(holder, "fieldData"); list && list->is_array())
        definition["formFields"] = *list;
    return definition;
}

} // namespace

namespace {

struct AfterGetRun {
    QString data;
    QString script;
    QString hookName;
};

// The document is turned into text here, before the run starts, so a script does not see changes
// made to the document while it is running.
std::optional<AfterGetRun> afterGetRunOf(const FormHeader *document)
{
    if (!document || !document->menuPath || !document->menuPath->afterGet
        || !StringExtension::isNotNull(*document->menuPath->afterGet))
        return std::nullopt;
    return AfterGetRun{value::dump(document->toMapForJs()), *document->menuPath->afterGet,
                       QStringLiteral("afterGet of ") + document->menuPath->pathUrl.value_or(QStringLiteral("?"))};
}

} // namespace

void JsService::runJavaScripts(const std::shared_ptr<FormHeader> &document)
{
    const std::optional<AfterGetRun> hook = afterGetRunOf(document.get());
    if (!hook)
        return;
    // A script that fails answers null, which the update ignores, so the document stays as it was.
    // The std::invalid_argument of run() is not caught here and reaches the caller.
    const Value answer = createJsBase().run(hook->data, hook->script, hook->hookName);
    updateFormHeaderWithNewData(answer, *document);
}

QCoro::Task<void> JsService::runJavaScriptsAsync(std::shared_ptr<FormHeader> document)
{
    const std::optional<AfterGetRun> hook = afterGetRunOf(document.get());
    if (!hook)
        co_return;
    // runAsync takes its texts by reference and is awaited in a separate statement. They stay
    // valid because `hook` lives in this coroutine's frame; temporaries would be gone before the
    // co_await.
    auto running = createJsBase().runAsync(hook->data, hook->script, hook->hookName);
    const Value answer = co_await std::move(running);
    updateFormHeaderWithNewData(answer, *document);
}

void JsService::updateFormHeaderWithNewData(const Value &answer, FormHeader &document)
{
    if (!answer.is_object())
        return;

    if (const Value *formData = value::find(answer, "formData"); formData && formData->is_object()) {
        if (const Value *items = value::find(*formData, "items"); items && items->is_array()) {
            Value lines = Value::array();
            for (const Value &item : *items) {
                if (item.is_object())
                    lines.push_back(item);
            }
            if (!lines.empty()) {
                // An existing object is changed in place: its other members stay, and whoever
                // shares the pointer sees the new lines. Items of {A}, 3, {B} arrive here as two
                // lines.
                if (!document.formData || !document.formData->is_object())
                    document.formData = std::make_shared<Value>(Value::object());
                (*document.formData)["items"] = std::move(lines);
            }
        }
    }

    if (const Value *mode = value::find(answer, "formViewMode"); mode && mode->is_string()) {
        if (const std::optional<FormViewMode> parsed = FormHeader::getFormViewModeFromStr(value::toQString(*mode)))
            document.formViewMode = parsed;
    }

    // A hook can replace a definition but not introduce one: without a current definition, the
    // answer's is ignored.
    const Value *definitionMap = value::find(answer, "entityDefinition");
    if (!definitionMap || !definitionMap->is_object() || !document.entityDefinition)
        return;
    const std::shared_ptr<EntityDefinition> old = document.entityDefinition;
    auto fresh = std::make_shared<EntityDefinition>(EntityDefinition::fromMap(withFieldList(*definitionMap)));
    if (fresh->formFields) {
        // as_const keeps the loop from detaching the implicitly shared list.
        for (const auto &field : std::as_const(*fresh->formFields)) {
            if (!field)
                continue;
            if (const auto before = namesake(old->formFields.get(), field->name))
                takeScreenState(*field, *before);
        }
    }
    document.entityDefinition = fresh;
    // The new definition is already in place here; without fields in it, or without fields in the
    // document, the document's own field list stays untouched.
    if (!fresh->formFields || fresh->formFields->isEmpty() || !document.formFields || document.formFields->empty())
        return;
    auto fields = std::make_shared<FormHeader::Fields>();
    for (const auto &field : std::as_const(*fresh->formFields)) {
        if (!field)
            continue;
        // The document gets field objects separate from the definition's. Their set and order
        // follow the new definition, so a shown field it leaves out disappears.
        auto copy = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
        std::shared_ptr<MenuFormField> shown;
        for (const auto &existing : *document.formFields) {
            if (existing && existing->name == field->name) {
                shown = existing;
                break;
            }
        }
        // The field on screen has priority. Otherwise the state comes from the definition's field,
        // which has already taken over that of its namesake in the old definition, if there was
        // one.
        if (shown)
            takeScreenState(*copy, *shown);
        else
            takeScreenState(*copy, *field);
        fields->push_back(std::move(copy));
    }
    document.formFields = fields;
}
