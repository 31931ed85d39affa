#pragma once

// The application the generation benchmarks generate metadata for: 200 tables of 40 columns each,
// as column descriptors, with the child paths that share their keys (24,000 form fields); and the
// same application four times as large.
#include "core/foundation/value.h"
#include "core/metadata/zandoro_application.h"

#include <iterator>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kGenerationTables = 200;
inline constexpr int kGenerationColumns = 40;

// The same application grown to 800 tables: 96,000 form fields.
inline constexpr int kLargeGenerationTables = 800;

// Tables of an asset application: a key, a reference to the previous table, a few columns the
// lists of values know, audit columns and plain data columns; `tables` of them.
inline std::vector<Value> generationDescriptorsOf(int tables)
{
    std::vector<Value> out;
    const char *known[] = {"gl_calendar_header_id", "vv_coa_name", "org_id", "uom_code", "item_number",
                           "creation_date", "created_by", "last_update_date", "last_updated_by", "doc_status"};
    for (int t = 0; t < tables; ++t) {
        const std::string table = "am_table" + std::to_string(t) + (t % 5 == 4 ? "_v" : "");
        const std::string key = "am_table" + std::to_string(t) + "_id";
        out.push_back({{"restTableName", table}, {"columnName", key}, {"columnKey", "PRI"}, {"dataType", "int"}});
        out.push_back({{"restTableName", table},
                       {"columnName", "vv_am_table" + std::to_string(t > 0 ? t - 1 : 0) + "_id"},
                       {"dataType", "int"}});
        for (const char *name : known)
            out.push_back({{"restTableName", table}, {"columnName", name}, {"dataType", "varchar"}});
        for (int c = static_cast<int>(std::size(known)) + 2; c < kGenerationColumns; ++c)
            out.push_back({{"restTableName", table},
                           {"columnName", "attribute_" + std::to_string(c)},
                           {"dataType", c % 3 ? "varchar" : "decimal"},
                           {"isNullable", c % 2 ? "NO" : "YES"},
                           {"characterMaximumLength", "240"}});
    }
    return out;
}

inline const std::vector<Value> &generationDescriptors()
{
    static const std::vector<Value> all = generationDescriptorsOf(kGenerationTables);
    return all;
}

inline ZandoroApplication generationApplication()
{
    ZandoroApplication app;
    app.code = QStringLiteral("BENCH");
    app.name = QStringLiteral("Bench Assets");
    app.basePath = QStringLiteral("erp");
    return app;
}

} // namespace bench
