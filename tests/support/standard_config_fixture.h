#pragma once

// Standard configuration files made up for tests and benchmarks, in the format the loader reads.
// The rows are invented placeholders, not any vendor's configuration. Header-only, so that the
// benchmark can use it without the test support library.

#include "core/login/standard_config_file.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace config_fixture {

using Values = std::vector<std::optional<std::string>>;

// A menu path row in tuple order (50 values) with every column filled.
inline Values menuPathValues(long long id, const std::string &type, const std::string &code,
                             const std::string &instanceName = "ERP")
{
    const std::string n = std::to_string(id);
    return {n,
            "/api/" + code,                   // path_url
            type,                             // type
            "APP",                            // application_code
            code,                             // path_code
            "Module " + std::to_string(id % 17),
            "module" + std::to_string(id % 17),
            "/api/parent",                    // parent_path_url
            "PARENT",                         // parent_path_code
            code + "_POST",                   // post_path_code
            "Label " + n,                     // label
            "folder",                         // icon
            "Menu path " + n + " for tests",  // description
            instanceName,                     // instance_name
            "/api/" + code + "/post",         // post_url
            "N",                              // default_trnx
            "LIST",                           // result_display
            "child",                          // path_type
            "GROUP",                          // navigation_group
            "1", "1", "1", "0",               // allow_get, allow_post, allow_patch, allow_delete
            "0", "0",                         // use_path_from_data_to_post, enable_single_form_submission
            std::to_string(id % 100),         // sequence
            "/api/" + code + "/child",        // path_url_as_child
            std::nullopt,                     // alternate_host
            "v1",                             // path_pre_fix
            "// before get",                  // before_get
            "// after get",                   // after_get
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            code,                             // rest_table_name
            code + "_A," + code + "_B",       // post_path_codes
            "0", "0",                         // single_entity_for_post, as_child_show_in_main
            "PRINT_" + code,                  // print_template_code
            "0", "0", "0",                    // cascade_patch, cascade_post, cascade_delete
            code + "_BASE",                   // base_table_name
            "TABLE",                          // default_display
            std::nullopt, std::nullopt, std::nullopt};
}

// A form field row in tuple order (45 values: control_field twice).
inline Values formFieldValues(long long id, long long menuPathId, const std::string &name)
{
    const std::string n = std::to_string(id);
    return {n,
            std::to_string(menuPathId),
            name,
            std::nullopt,                        // parent_field_name
            "APP",                               // application_code
            "Label of " + name,                  // label
            "Title of " + name,                  // title
            "Main",                              // field_group
            "Field " + n + " of path " + std::to_string(menuPathId),
            "textField",                         // input_type
            std::nullopt,                        // default_value
            "240",                               // max_length
            "0", "0", "0", "0", "0",             // is_readonly .. is_foreign_key
            std::nullopt,                        // field_formula
            "0", "1", "0",                       // is_readonly_after_insert, is_printable, is_disabled
            std::nullopt, std::nullopt,          // validation_formula, java_script_function
            "0", "0", "0", "0", "0", "0", "0", "0",  // is_not_selectable .. is_required_in_search
            std::nullopt, std::nullopt, std::nullopt,  // button_path, button_function, button_function_name
            name,                                // source_field_name
            std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::to_string(id % 1000),           // sequence
            std::nullopt, std::nullopt,          // select_list, select_other_field_mappings
            "{\"visible\":true}",                // control_field
            "{\"visible\":true}",                // control_field, once more
            name};                               // db_column_name
}

inline std::string tuple(const Values &values)
{
    return StandardConfigFile::tupleText(values);
}

inline QByteArray file(std::optional<std::vector<std::string>> menuPaths,
                       std::optional<std::vector<std::string>> formFields)
{
    StandardConfigFile::Content content;
    content.menuPaths = std::move(menuPaths);
    content.formFields = std::move(formFields);
    return StandardConfigFile::encode(content);
}

// Menu paths firstId, firstId + 1, ... of one kind, each with fieldsPerPath form fields whose ids
// count up from firstFieldId.
struct GeneratedSet {
    std::vector<Values> menuPaths;
    std::vector<Values> formFields;
    std::vector<std::string> menuPathTuples() const { return tuples(menuPaths); }
    std::vector<std::string> formFieldTuples() const { return tuples(formFields); }

private:
    static std::vector<std::string> tuples(const std::vector<Values> &rows)
    {
        std::vector<std::string> out;
        out.reserve(rows.size());
        for (const Values &row : rows)
            out.push_back(tuple(row));
        return out;
    }
};

inline GeneratedSet generate(const std::string &type, long long firstId, int paths, int fieldsPerPath,
                             long long firstFieldId)
{
    GeneratedSet set;
    set.menuPaths.reserve(static_cast<size_t>(paths));
    set.formFields.reserve(static_cast<size_t>(paths) * static_cast<size_t>(fieldsPerPath));
    long long fieldId = firstFieldId;
    for (int p = 0; p < paths; ++p) {
        const long long id = firstId + p;
        set.menuPaths.push_back(menuPathValues(id, type, type + "_" + std::to_string(id)));
        for (int f = 0; f < fieldsPerPath; ++f)
            set.formFields.push_back(formFieldValues(fieldId++, id, "field_" + std::to_string(f)));
    }
    return set;
}

} // namespace config_fixture
