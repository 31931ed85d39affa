/*
 * Maps chart headers and chart fields between stored rows and typed objects. Each class gives one
 * column list. Writing a row walks that list, so its order is the row's column order, and a column
 * missing from it is not written. The chart kind is the one column that needs translation: it is
 * an enum in memory and a name in the row, so its entry goes through a pair of functions. The
 * lists and metadata are function-local statics, built on first use and then shared by reference.
 */
#include "core/reports/chart_records.h"

#include "core/db/record_registry.h"
#include "core/foundation/common_utils_values.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(ChartHeader)
PONTUM_REGISTER_RECORD(ChartField)

namespace chart_type {

// An absent text is looked up as an empty one, so both end in the same fallback kind.
ChartType fromText(const std::optional<QString> &text)
{
    return CommonUtils::getChartTypeFromString(text.value_or(QString()));
}

QString text(std::optional<ChartType> type)
{
    return CommonUtils::getChartTypeAsString(type);
}

} // namespace chart_type

namespace {

// Together with chartTypeText this forms the two directions of the chart_type column. Since an
// unknown name is read as the fallback kind, saving such a header writes the fallback's name, not
// the text that was read.
void readChartType(ChartHeader &header, const std::optional<QString> &text) { header.chartType = chart_type::fromText(text); }
std::optional<QString> chartTypeText(const ChartHeader &header) { return chart_type::text(header.chartType); }

} // namespace

ChartHeader ChartHeader::fromMap(const Value &map) { return build<ChartHeader>(map); }
Value ChartHeader::toMapFromEntity() const { return writeRow(*this, fields()); }

// The chart_type entry leaves its three pointer slots null and supplies the two conversion
// functions instead; the other entries point straight at a member.
const std::vector<ConfigField<ChartHeader>> &ChartHeader::fields()
{
    using R = ChartHeader;
    // Table order: the row is written in it.
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("chart_name", "chartName", &R::chartName),
        textField("chart_code", "chartCode", &R::chartCode),
        {"chart_type", "chartType", nullptr, nullptr, nullptr, &readChartType, &chartTypeText},
        textField("chart_data", "chartData", &R::chartData),
        textField("default_query_code", "defaultQueryCode", &R::defaultQueryCode),
        textField("path_url", "pathUrl", &R::pathUrl),
        textField("path_code", "pathCode", &R::pathCode),
        textField("description", "description", &R::description),
        textField("icon", "icon", &R::icon),
        textField("application_code", "applicationCode", &R::applicationCode),
        textField("module_name", "moduleName", &R::moduleName),
        textField("module_api", "moduleApi", &R::moduleApi),
        intField("width", "width", &R::width),
        intField("height", "height", &R::height),
        intField("show_in_dashboard", "showInDashboard", &R::showInDashboard),
        intField("show_in_navigator", "showInNavigator", &R::showInNavigator),
        intField("sequence", "sequence", &R::sequence),
        textField("rest_data_key", "restDataKey", &R::restDataKey),
        textField("type", "type", &R::type),
        intField("show_in_all_dashboards", "showInAllDashboards", &R::showInAllDashboards),
        intField("show_in_all_navigators", "showInAllNavigators", &R::showInAllNavigators),
    };
    return list;
}

// The names given here are the snake_case column names, so renaming a column means changing both
// this and fields().
const RecordMetadata &ChartHeader::metadata()
{
    static const RecordMetadata meta = metadataOf<ChartHeader>(
        {QStringLiteral("id"), QStringLiteral("chart_name"), QStringLiteral("chart_code"),
         QStringLiteral("chart_type")},
        {QStringLiteral("show_in_dashboard"), QStringLiteral("show_in_all_dashboards"),
         QStringLiteral("show_in_all_navigators")});
    return meta;
}

ChartField ChartField::fromMap(const Value &map) { return build<ChartField>(map); }
Value ChartField::toMapFromEntity() const { return writeRow(*this, fields()); }

// field_type is kept as plain text, unlike a header's chart type, so a kind the charts ignore
// still survives reading and saving.
const std::vector<ConfigField<ChartField>> &ChartField::fields()
{
    using R = ChartField;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        intField("chart_definition_id", "chartDefinitionId", &R::chartDefinitionId),
        textField("field_name", "fieldName", &R::fieldName),
        textField("field_type", "fieldType", &R::fieldType),
        textField("description", "description", &R::description),
        textField("icon", "icon", &R::icon),
    };
    return list;
}

const RecordMetadata &ChartField::metadata()
{
    static const RecordMetadata meta = metadataOf<ChartField>(
        {QStringLiteral("id"), QStringLiteral("chart_definition_id"), QStringLiteral("field_name"),
         QStringLiteral("field_type")});
    return meta;
}
