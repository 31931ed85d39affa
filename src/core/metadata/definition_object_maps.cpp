#include "core/metadata/definition_object_maps.h"

#include "core/db/record_registry.h"
#include "core/metadata/chart_definition.h"
#include "core/metadata/report_definition.h"
#include "core/metadata/saved_search_result.h"
#include "core/metadata/tab_content.h"

namespace {

// The value under the snake_case column, else under its camelCase key; null when neither.
Value columnValue(const Value &row, const char *snake, const char *camel)
{
    if (const Value *v = value::find(row, snake))
        return *v;
    if (const Value *v = value::find(row, camel))
        return *v;
    return Value(nullptr);
}

bool isTextOfAtLeastTwo(const Value &v)
{
    return v.is_string() && v.get_ref<const std::string &>().size() >= 2;
}

Value chartDefinition(Value row)
{
    // The pairs as the chart definition's own reader reads them, laid out for the form's tab.
    const ChartData data = ChartData::fromValue(columnValue(row, "chart_data", "chartData"));
    row.erase("chartData");
    row["chart_data"] = data.toFormMap();
    return row;
}

Value reportDefinition(const Value &row)
{
    Value out = Value::object();
    for (const auto &entry : row.items()) {
        if (entry.key() != "report_fields") {
            out[entry.key()] = entry.value();
            continue;
        }
        // Fields too short to be JSON leave no entry, so the form starts without a selection;
        // others are read as the report definition reads them.
        if (isTextOfAtLeastTwo(entry.value()))
            out["report_fields"] = ReportSelect::fromString(value::toQString(entry.value())).toStoredValue();
    }
    const Value *sources = value::find(out, "report_sources");
    if (!sources || sources->is_null() || *sources == Value("null"))
        out["report_sources"] = value::parse(SavedSearchResultList().toStringForDb()).value_or(Value(nullptr));
    return out;
}

} // namespace

void registerDefinitionObjectMaps()
{
    // Chart and report definitions are read as maps for their forms, with the JSON columns decoded
    // by the definitions' own readers (ChartData, ReportSelect).
    RecordRegistry::add(QStringLiteral("ChartDefinition"), {.fromMap = {}, .toObjectMap = chartDefinition});
    RecordRegistry::add(QStringLiteral("ReportDefinition"), {.fromMap = {}, .toObjectMap = reportDefinition});
}
