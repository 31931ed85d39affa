#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/config_record_fields.h"

// A chart is configuration: a header row says which entity's records it draws, with which chart
// kind, at which size and where it is offered; its field rows name the records' label column
// ("FIELD") and value column ("VALUE"). Both read each column under the snake_case name or the
// camelCase key; integers and 1/0 flags only when numeric (a boolean or "true" leaves them empty).

// The chart kind as its stored name; an unknown, empty or missing text reads as HorizontalBar.
namespace chart_type {
[[nodiscard]] ChartType fromText(const std::optional<QString> &text);
[[nodiscard]] QString text(std::optional<ChartType> type); // absent: "HorizontalBar"
} // namespace chart_type

class ChartHeader : public GenericEntity {
public:
    static constexpr const char *kClassName = "ChartHeader";
    static constexpr const char *kTableName = "chart_header";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    std::optional<qint64> id;
    std::optional<QString> chartName;
    std::optional<QString> chartCode;
    std::optional<ChartType> chartType; // absent only when a map named no chart type at all
    std::optional<QString> chartData;
    std::optional<QString> defaultQueryCode;
    std::optional<QString> pathUrl;  // the entity whose records are drawn
    std::optional<QString> pathCode; // its menu path's code
    std::optional<QString> description;
    std::optional<QString> icon;
    std::optional<QString> applicationCode;
    std::optional<QString> moduleName;
    std::optional<QString> moduleApi;
    std::optional<qint64> width;  // logical pixels
    std::optional<qint64> height; // logical pixels
    std::optional<qint64> showInDashboard;
    std::optional<qint64> showInNavigator;
    std::optional<qint64> sequence;
    std::optional<QString> restDataKey;
    std::optional<QString> type;
    std::optional<qint64> showInAllDashboards;
    std::optional<qint64> showInAllNavigators;

    [[nodiscard]] static ChartHeader fromMap(const Value &map);
    // The 22 columns in table order; "id" -1 for a header not stored yet, the kind as its name.
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<ChartHeader>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ChartHeader &, const ChartHeader &) = default;
};

// One column of a chart.
class ChartField : public GenericEntity {
public:
    static constexpr const char *kClassName = "ChartField";
    static constexpr const char *kTableName = "chart_field";
    static constexpr const char *kLabelType = "FIELD";
    static constexpr const char *kValueType = "VALUE";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    std::optional<qint64> id;
    std::optional<qint64> chartDefinitionId; // the chart_header row's id
    std::optional<QString> fieldName;
    std::optional<QString> fieldType; // "FIELD", "VALUE"; other texts are ignored by the charts
    std::optional<QString> description;
    std::optional<QString> icon;

    [[nodiscard]] static ChartField fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<ChartField>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ChartField &, const ChartField &) = default;
};
