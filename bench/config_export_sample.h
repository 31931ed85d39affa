/*
 * Builds a large import file once per process and hands the same read-only object to every caller.
 * The first call fills two arrays of rows, the paths and their fields, puts them in the map under
 * their two entries and encodes that map into text, so both forms hold the same rows. Later calls
 * skip this work.
 */
#pragma once

// The configuration export file the import benchmarks read: 10,000 menu paths of 10 form fields
// each, as its decoded map and as the file's text.
#include "core/foundation/value.h"
#include "core/login/config_export_file.h"

#include <QByteArray>

#include <string>

namespace bench {

inline constexpr int kExportPaths = 10000;
inline constexpr int kExportFieldsPerPath = 10;

struct ExportFile {
    Value map;
    QByteArray text;
};

// The object is shared and const, so an importer that takes its rows over must be given a copy of
// the map.
inline const ExportFile &exportFile()
{
    static const ExportFile file = [] {
        Value paths = Value::array();
        Value fields = Value::array();
        // Runs on across the paths instead of starting again for each: path p owns the ids (p - 1)
        // * 10 + 1 to p * 10, so path 3 has 21 to 30.
        qint64 fieldId = 1;
        for (int p = 1; p <= kExportPaths; ++p) {
            const std::string n = std::to_string(p);
            paths.push_back({{"id", p}, {"path_url", "/api/entity" + n}, {"type", "sapHanaCloud"}, {"application_code", "BENCH"},
                             {"path_code", "ENTITY_" + n}, {"module_name", "Module " + std::to_string(p % 17)},
                             {"module_api", "module" + std::to_string(p % 17)}, {"label", "Entity " + n + " (All)"},
                             {"description", "Menu path " + n + " for the benchmark"}, {"instance_name", "ERP"},
                             {"allow_get", 1}, {"allow_post", 1}, {"allow_patch", 0}, {"allow_delete", 0}, {"sequence", p % 100},
                             {"before_get", "if (data) {\n  data.x = 1;\n}"}, {"entity_definition", nullptr}});
            for (int f = 0; f < kExportFieldsPerPath; ++f, ++fieldId) {
                const std::string name = "field_" + std::to_string(f);
                fields.push_back({{"id", fieldId}, {"menu_path_id", p}, {"name", name}, {"application_code", "BENCH"},
                                  {"label", "Field " + std::to_string(f)}, {"input_type", "textField"}, {"is_hidden", 0},
                                  {"is_readonly", f % 2}, {"is_required", 0}, {"sequence", std::to_string(f * 10)},
                                  {"control_field", "{\"visible\":true}"}, {"db_column_name", name}});
            }
        }
        ExportFile built;
        built.map = {{"MenuPath", {{"items", std::move(paths)}}}, {"MenuFormField", {{"items", std::move(fields)}}}};
        built.text = ConfigExportFile::encode(built.map);
        return built;
    }();
    return file;
}

} // namespace bench
