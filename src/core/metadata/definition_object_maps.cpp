#include "core/metadata/definition_object_maps.h"

#include "core/db/record_registry.h"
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
    const Value data = columnValue(row, "chart_data", "chartData");
    Value chartData = Value{{"tabName", "Chart Data"}};
    if (isTextOfAtLeastTwo(data)) {
        // A text that is no JSON object gives the empty chart data, never a failed load.
        if (const std::optional<Value> parsed = value::parse(value::toQString(data)); parsed && parsed->is_object()) {
            // The stored form wraps the pairs in "chart_data"; a form shows them beside the tab name.
            if (const Value *pairs = value::find(*parsed, "chart_data"); pairs && pairs->is_object()) {
                for (const auto &[key, entry] : pairs->items())
                    chartData[key] = entry;
            } else {
                chartData = *parsed;
            }
        }
    }
    row.erase("chartData");
    row["chart_data"] = std::move(chartData);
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
        // Fields too short to be JSON leave no entry, so the form starts without a selection.
        if (isTextOfAtLeastTwo(entry.value())) {
            const std::optional<Value> parsed = value::parse(value::toQString(entry.value()));
            out["report_fields"] = parsed && parsed->is_object() ? *parsed : Value::object();
        }
    }
    const Value *sources = value::find(out, "report_sources");
    if (!sources || sources->is_null() || *sources == Value("null"))
        out["report_sources"] = value::parse(SavedSearchResultList().toStringForDb()).value_or(Value(nullptr));
    return out;
}

} // namespace

void registerDefinitionObjectMaps()
{
    // Chart and report definitions have no record class: their rows are read as maps, with the
    // JSON columns decoded.
    RecordRegistry::add(QStringLiteral("ChartDefinition"), {.fromMap = {}, .toObjectMap = chartDefinition});
    RecordRegistry::add(QStringLiteral("ReportDefinition"), {.fromMap = {}, .toObjectMap = reportDefinition});
}
