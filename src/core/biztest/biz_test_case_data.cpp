/*
 * Builds the working data of one test case so that its text controllers all exist once
 * construction is over. The constructor first sees that the form has field texts and fields, then
 * takes the controllers of three named fields from them, and last fills the gaps with controllers
 * of its own. The order matters: the fields copied by giveFormItsFields have to be in place before
 * the search by name.
 */
#include "core/biztest/biz_test_case_data.h"

#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

namespace {

// The form's fields copied from the entity definition, each showing the document's stored value.
void giveFormItsFields(FormHeader &form, const EntityDefinition &definition)
{
    // The caller has checked that definition.formFields is there. The new list is put on the form
    // only when it is complete.
    auto fields = std::make_shared<FormHeader::Fields>();
    for (const std::shared_ptr<MenuFormField> &field : *definition.formFields) {
        if (!field)
            continue;
        auto copy = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
        // A missing or null stored value sets no text. form.fieldTexts must exist by now, which
        // the constructor ensures before calling.
        if (form.formData && copy->name)
            if (const Value *stored = value::find(*form.formData, copy->name->toStdString()); stored && !stored->is_null())
                form.fieldTexts->setText(*copy, value::toQString(*stored));
        fields->push_back(std::move(copy));
    }
    form.formFields = std::move(fields);
}

// The choice of a menu path's address; the screen writes the picked "path_url" into the resource.
std::shared_ptr<MenuFormField> entityPathField()
{
    auto field = std::make_shared<MenuFormField>(QStringLiteral("menu_path"));
    field->selectPathCode = QStringLiteral("menu_path");
    field->lovHrefPath = QStringLiteral("menu_path");
    field->selectPathCodeFieldName = QStringLiteral("path_url|");
    field->selectPathCodeFieldLabel = QStringLiteral("path_url|");
    field->inputType = InputType::defferedSelect;
    field->isReadonly = false;
    return field;
}

} // namespace

BizTestCaseData::BizTestCaseData(std::shared_ptr<AppInstance> instance, std::shared_ptr<EntityDefinition> definition,
                                 std::shared_ptr<FormHeader> form)
    : appInstance(std::move(instance)), formHeader(std::move(form)), entityDefinition(std::move(definition))
{
    if (formHeader) {
        if (!formHeader->fieldTexts)
            formHeader->fieldTexts = std::make_shared<FormFieldTexts>();
        // Fields the form already has are kept. Otherwise they come from the form's own entity
        // definition, not from the one passed to this constructor.
        const bool hasFields = formHeader->formFields && !formHeader->formFields->empty();
        const EntityDefinition *fieldSource = formHeader->entityDefinition.get();
        if (!hasFields && fieldSource && fieldSource->formFields && !fieldSource->formFields->isEmpty())
            giveFormItsFields(*formHeader, *fieldSource);
        if (formHeader->formFields) {
            // The last field of a name wins, as the form shows one text per name anyway.
            for (const std::shared_ptr<MenuFormField> &field : *formHeader->formFields) {
                if (!field || !field->name)
                    continue;
                if (*field->name == QLatin1String("resource_path"))
                    resourcePathController = formHeader->fieldTexts->holder(*field);
                else if (*field->name == QLatin1String("end_point"))
                    endPointController = formHeader->fieldTexts->holder(*field);
                else if (*field->name == QLatin1String("request_type"))
                    requestTypeController = formHeader->fieldTexts->holder(*field);
            }
        }
    }
    // The instance's address is a fallback for when no end_point field supplied a controller. It
    // has to come before the loop below, which would fill the gap with an empty text.
    if (appInstance && appInstance->baseApi && !endPointController)
        endPointController = std::make_shared<TextController>(*appInstance->baseApi);
    // The loop goes over the addresses of the members so that it can replace the members
    // themselves. Afterwards none of the five is null, and BizTestCubit calls text() and setText()
    // on them without checking.
    for (std::shared_ptr<TextController> *controller :
         {&requestTypeController, &endPointController, &resourcePathController, &responseTextController, &bodyController})
        if (!*controller)
            *controller = std::make_shared<TextController>();
    menuPathField = entityPathField();
}
