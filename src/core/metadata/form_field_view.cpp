/*
 * Describes the columns of a form field record in one list, from which the column names are
 * derived. Each entry pairs a column name and a camel-case key with the member that holds the
 * value. The repository binds its table through the class name text, and the last line registers
 * the record class. Both lists are built on first use and then shared by reference.
 */
#include "core/metadata/form_field_view.h"

#include "core/db/record_registry.h"

using namespace config_record;

// Nothing but the entry itself ties the two strings to the member, so a swapped name still
// compiles. The helper has to suit the member's type: intField goes with optional qint64,
// textField with optional QString, which is why maxLength and sequence are text entries. A stored
// is_hidden of 1 is held as the number 1, not as true.
const std::vector<ConfigField<MenuFormFieldV>> &MenuFormFieldV::fields()
{
    // Flags stay the stored integers here: the view is read, never edited.
    static const std::vector<ConfigField<MenuFormFieldV>> list{
        intField("id", "id", &MenuFormFieldV::id),
        intField("menu_path_id", "menuPathId", &MenuFormFieldV::menuPathId),
        textField("name", "name", &MenuFormFieldV::name),
        textField("parent_field_name", "parentFieldName", &MenuFormFieldV::parentFieldName),
        textField("label", "label", &MenuFormFieldV::label),
        textField("title", "title", &MenuFormFieldV::title),
        textField("field_group", "fieldGroup", &MenuFormFieldV::fieldGroup),
        textField("description", "description", &MenuFormFieldV::description),
        textField("input_type", "inputType", &MenuFormFieldV::inputType),
        textField("default_value", "defaultValue", &MenuFormFieldV::defaultValue),
        textField("max_length", "maxLength", &MenuFormFieldV::maxLength),
        intField("is_readonly", "isReadonly", &MenuFormFieldV::isReadonly),
        intField("is_hidden", "isHidden", &MenuFormFieldV::isHidden),
        intField("is_primary_key", "isPrimaryKey", &MenuFormFieldV::isPrimaryKey),
        intField("is_intransient", "isIntransient", &MenuFormFieldV::isIntransient),
        intField("is_foreign_key", "isForeignKey", &MenuFormFieldV::isForeignKey),
        textField("field_formula", "fieldFormula", &MenuFormFieldV::fieldFormula),
        intField("is_readonly_after_insert", "isReadonlyAfterInsert", &MenuFormFieldV::isReadonlyAfterInsert),
        intField("is_printable", "isPrintable", &MenuFormFieldV::isPrintable),
        intField("is_disabled", "isDisabled", &MenuFormFieldV::isDisabled),
        textField("validation_formula", "validationFormula", &MenuFormFieldV::validationFormula),
        textField("java_script_function", "javaScriptFunction", &MenuFormFieldV::javaScriptFunction),
        intField("is_not_selectable", "isNotSelectable", &MenuFormFieldV::isNotSelectable),
        intField("is_unique_key", "isUniqueKey", &MenuFormFieldV::isUniqueKey),
        intField("is_required", "isRequired", &MenuFormFieldV::isRequired),
        intField("is_not_posted", "isNotPosted", &MenuFormFieldV::isNotPosted),
        intField("is_posted_on_patch", "isPostedOnPatch", &MenuFormFieldV::isPostedOnPatch),
        intField("is_not_copied", "isNotCopied", &MenuFormFieldV::isNotCopied),
        intField("is_confirmation_required", "isConfirmationRequired", &MenuFormFieldV::isConfirmationRequired),
        intField("is_required_in_search", "isRequiredInSearch", &MenuFormFieldV::isRequiredInSearch),
        textField("button_path", "buttonPath", &MenuFormFieldV::buttonPath),
        textField("button_function", "buttonFunction", &MenuFormFieldV::buttonFunction),
        textField("button_function_name", "buttonFunctionName", &MenuFormFieldV::buttonFunctionName),
        textField("source_field_name", "sourceFieldName", &MenuFormFieldV::sourceFieldName),
        textField("select_path_code", "selectPathCode", &MenuFormFieldV::selectPathCode),
        textField("select_path_code_field_name", "selectPathCodeFieldName", &MenuFormFieldV::selectPathCodeFieldName),
        textField("lov_href_path", "lovHrefPath", &MenuFormFieldV::lovHrefPath),
        textField("select_path_code_field_label", "selectPathCodeFieldLabel", &MenuFormFieldV::selectPathCodeFieldLabel),
        textField("sequence", "sequence", &MenuFormFieldV::sequence),
        textField("select_list", "selectList", &MenuFormFieldV::selectList),
        textField("select_other_field_mappings", "selectOtherFieldMappings", &MenuFormFieldV::selectOtherFieldMappings),
        textField("control_field", "controlField", &MenuFormFieldV::controlField),
        textField("path_code", "pathCode", &MenuFormFieldV::pathCode),
        textField("path_url", "pathUrl", &MenuFormFieldV::pathUrl),
        textField("type", "type", &MenuFormFieldV::type),
        textField("instance_name", "instanceName", &MenuFormFieldV::instanceName),
    };
    return list;
}

const QStringList &MenuFormFieldV::entityColumnNames()
{
    // Built on the first call, which also builds the field list it reads, so code running before
    // main gets complete names whatever order the source files are initialised in. A column added
    // to fields() needs no second edit here.
    static const QStringList names = columnNames(fields());
    return names;
}

// Conversion is left to the shared build template; a RecordTypeError it throws passes straight to
// the caller.
MenuFormFieldV MenuFormFieldV::fromMap(const Value &map) { return build<MenuFormFieldV>(map); }

MenuFormFieldVRepository::MenuFormFieldVRepository()
    : DbRepository(TableBinding::forClass(QString::fromLatin1(MenuFormFieldV::kClassName)))
{
    // Runs in the body because the base, with its table binding, has to be constructed first. Both
    // calls take the same constant, so they cannot name different classes.
    initEntity(QString::fromLatin1(MenuFormFieldV::kClassName));
}

// Takes the class by its C++ name, while the repository uses the text in kClassName; a rename has
// to change both.
PONTUM_REGISTER_RECORD(MenuFormFieldV)
