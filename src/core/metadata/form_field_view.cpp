#include "core/metadata/form_field_view.h"

#include "core/db/record_registry.h"
#include "core/metadata/record_reads.h"

#include <array>

using namespace record_reads;

namespace {

struct IntKey {
    const char *snake;
    const char *camel;
    std::optional<qint64> MenuFormFieldV::*member;
};

const std::array<IntKey, 17> kIntegers{{
    {"menu_path_id", "menuPathId", &MenuFormFieldV::menuPathId},
    {"is_readonly", "isReadonly", &MenuFormFieldV::isReadonly},
    {"is_hidden", "isHidden", &MenuFormFieldV::isHidden},
    {"is_primary_key", "isPrimaryKey", &MenuFormFieldV::isPrimaryKey},
    {"is_intransient", "isIntransient", &MenuFormFieldV::isIntransient},
    {"is_foreign_key", "isForeignKey", &MenuFormFieldV::isForeignKey},
    {"is_readonly_after_insert", "isReadonlyAfterInsert", &MenuFormFieldV::isReadonlyAfterInsert},
    {"is_printable", "isPrintable", &MenuFormFieldV::isPrintable},
    {"is_disabled", "isDisabled", &MenuFormFieldV::isDisabled},
    {"is_not_selectable", "isNotSelectable", &MenuFormFieldV::isNotSelectable},
    {"is_unique_key", "isUniqueKey", &MenuFormFieldV::isUniqueKey},
    {"is_required", "isRequired", &MenuFormFieldV::isRequired},
    {"is_not_posted", "isNotPosted", &MenuFormFieldV::isNotPosted},
    {"is_posted_on_patch", "isPostedOnPatch", &MenuFormFieldV::isPostedOnPatch},
    {"is_not_copied", "isNotCopied", &MenuFormFieldV::isNotCopied},
    {"is_confirmation_required", "isConfirmationRequired", &MenuFormFieldV::isConfirmationRequired},
    {"is_required_in_search", "isRequiredInSearch", &MenuFormFieldV::isRequiredInSearch},
}};

struct TextKey {
    const char *snake;
    const char *camel; // nullptr: the column name only
    std::optional<QString> MenuFormFieldV::*member;
};

const std::array<TextKey, 28> kTexts{{
    {"name", nullptr, &MenuFormFieldV::name},
    {"parent_field_name", "parentFieldName", &MenuFormFieldV::parentFieldName},
    {"label", nullptr, &MenuFormFieldV::label},
    {"title", nullptr, &MenuFormFieldV::title},
    {"field_group", "fieldGroup", &MenuFormFieldV::fieldGroup},
    {"description", nullptr, &MenuFormFieldV::description},
    {"input_type", "inputType", &MenuFormFieldV::inputType},
    {"default_value", "defaultValue", &MenuFormFieldV::defaultValue},
    {"max_length", "maxLength", &MenuFormFieldV::maxLength},
    {"field_formula", "fieldFormula", &MenuFormFieldV::fieldFormula},
    {"validation_formula", "validationFormula", &MenuFormFieldV::validationFormula},
    {"java_script_function", "javaScriptFunction", &MenuFormFieldV::javaScriptFunction},
    {"button_path", "buttonPath", &MenuFormFieldV::buttonPath},
    {"button_function", "buttonFunction", &MenuFormFieldV::buttonFunction},
    {"button_function_name", "buttonFunctionName", &MenuFormFieldV::buttonFunctionName},
    {"source_field_name", "sourceFieldName", &MenuFormFieldV::sourceFieldName},
    {"select_path_code", "selectPathCode", &MenuFormFieldV::selectPathCode},
    {"select_path_code_field_name", "selectPathCodeFieldName", &MenuFormFieldV::selectPathCodeFieldName},
    {"lov_href_path", "lovHrefPath", &MenuFormFieldV::lovHrefPath},
    {"select_path_code_field_label", "selectPathCodeFieldLabel", &MenuFormFieldV::selectPathCodeFieldLabel},
    {"sequence", nullptr, &MenuFormFieldV::sequence},
    {"select_list", "selectList", &MenuFormFieldV::selectList},
    {"select_other_field_mappings", "selectOtherFieldMappings", &MenuFormFieldV::selectOtherFieldMappings},
    {"control_field", "controlField", &MenuFormFieldV::controlField},
    {"path_code", "pathCode", &MenuFormFieldV::pathCode},
    {"path_url", "pathUrl", &MenuFormFieldV::pathUrl},
    {"type", nullptr, &MenuFormFieldV::type},
    {"instance_name", "instanceName", &MenuFormFieldV::instanceName},
}};

} // namespace

const QStringList &MenuFormFieldV::entityColumnNames()
{
    static const QStringList names{
        "id", "menu_path_id", "name", "parent_field_name", "label", "title", "field_group", "description",
        "input_type", "default_value", "max_length", "is_readonly", "is_hidden", "is_primary_key", "is_intransient",
        "is_foreign_key", "field_formula", "is_readonly_after_insert", "is_printable", "is_disabled",
        "validation_formula", "java_script_function", "is_not_selectable", "is_unique_key", "is_required",
        "is_not_posted", "is_posted_on_patch", "is_not_copied", "is_confirmation_required", "is_required_in_search",
        "button_path", "button_function", "button_function_name", "source_field_name", "select_path_code",
        "select_path_code_field_name", "lov_href_path", "select_path_code_field_label", "sequence", "select_list",
        "select_other_field_mappings", "control_field", "path_code", "path_url", "type", "instance_name"};
    return names;
}

MenuFormFieldV MenuFormFieldV::fromMap(const Value &map)
{
    MenuFormFieldV row;
    row.id = intAt(map, "id");
    // Integers: the camelCase key wins when it holds a number; flags are not read as booleans.
    for (const IntKey &key : kIntegers) {
        const auto camel = intAt(map, key.camel);
        row.*key.member = camel ? camel : intAt(map, key.snake);
    }
    if (!map.is_object())
        return row;
    for (const auto &[key, v] : map.items()) {
        for (const TextKey &text : kTexts) {
            if ((key == text.snake || (text.camel && key == text.camel))) {
                row.*text.member = textValue(v, key);
                break;
            }
        }
    }
    return row;
}

MenuFormFieldVRepository::MenuFormFieldVRepository()
    : DbRepository(TableBinding::forClass(QString::fromLatin1(MenuFormFieldV::kClassName)))
{
    initEntity(QString::fromLatin1(MenuFormFieldV::kClassName));
}

PONTUM_REGISTER_RECORD(MenuFormFieldV)
