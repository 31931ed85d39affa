/*
 * Holds a fixed table that sorts column names into six named groups, from DEFAULT to FUNCTION, and
 * hands it out by reference. It is a list of pairs rather than a map, so the groups, and the names
 * within each, keep the order written here. Finding the group of a name means searching the lists.
 */
#include "core/generation/generation_tables.h"

namespace generation_tables {

// No name stands in two groups, so a search by name has at most one answer: "path_url" leads to
// PATH alone, whatever the order of the groups.
const std::vector<std::pair<QString, QStringList>> &columnFieldGroups()
{
    // Built once, at the first call, even when several threads make it together; the returned
    // reference stays valid until static objects are destroyed.
    static const std::vector<std::pair<QString, QStringList>> groups{
        {QStringLiteral("DEFAULT"),
         {"report_name", "report_code", "header_entity_code", "icon", "description", "name", "parent_field_name", "label",
          "title", "field_group", "default_value", "sequence"}},
        {QStringLiteral("CONTROL"),
         {"header_entity_type", "allow_get", "allow_post", "allow_patch", "allow_delete", "enable_single_form_submission",
          "single_entity_for_post", "as_child_show_in_main", "input_type", "max_length", "is_readonly", "is_hidden",
          "is_primary_key", "is_intransient", "is_foreign_key", "field_formula", "is_readonly_after_insert",
          "is_printable", "is_disabled", "is_not_selectable", "is_unique_key", "is_required", "is_not_posted",
          "is_posted_on_patch", "is_not_copied", "is_confirmation_required", "is_required_in_search"}},
        {QStringLiteral("PATH"),
         {"path_url", "path_code", "parent_path_url", "parent_path_code", "post_path_code", "path_type",
          "use_path_from_data_to_post", "path_url_as_child", "path_pre_fix", "post_path_codes", "menu_path_id",
          "button_path", "select_path_code", "select_path_code_field_name", "lov_href_path",
          "select_path_code_field_label"}},
        {QStringLiteral("MODULE"),
         {"module_name", "module_api", "instance_name", "entity_definition", "navigation_group", "print_template_code"}},
        {QStringLiteral("TRIGGER"),
         {"before_get", "after_get", "before_patch", "after_patch", "before_post", "after_post", "before_delete",
          "after_delete"}},
        {QStringLiteral("FUNCTION"),
         {"validation_formula", "java_script_function", "button_function", "button_function_name", "source_field_name",
          "select_list", "select_other_field_mappings", "control_field"}},
    };
    return groups;
}

} // namespace generation_tables
