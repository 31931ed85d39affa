#include "core/db/object_maps.h"

#include "core/metadata/dashboard_tab.h"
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
        if (const std::optional<Value> parsed = value::parse(value::toQString(data)); parsed && parsed->is_object())
            chartData = *parsed;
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

namespace ObjectMaps {

std::optional<Value> forClass(const QString &className, const Value &row)
{
    if (className == QLatin1String("DashboardTab"))
        return dashboardTabObjectMap(row);
    if (className == QLatin1String("ChartDefinition"))
        return chartDefinition(row);
    if (className == QLatin1String("ReportDefinition"))
        return reportDefinition(row);
    if (className == QLatin1String("SavedSearchResult"))
        return savedSearchResultObjectMap(row);
    return std::nullopt;
}

} // namespace ObjectMaps
