#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class MenuFormField;

// Twenty label/value pairs kept as one JSON text in a chart definition's "chart_data" column:
// {"chart_data": {"field1": .., "field20": .., "value1": .., "value20": ..}}, labels as strings or
// null and values as reals or null (a whole number keeps its fraction: 5.0). The chart views use
// the same type for their entries: the label in field1, the total in value1.
class ChartData {
public:
    static constexpr int kPairs = 20;
    static constexpr const char *kTabName = "Chart Data";

    std::array<std::optional<QString>, kPairs> fields{};
    std::array<std::optional<double>, kPairs> values{};
    QString tabName = QString::fromLatin1(kTabName);

    ChartData() = default;
    // An entry of a chart: one label and its value.
    ChartData(QString label, double value);

    // Reads the stored text; an empty text, one that is not JSON or not an object, leaves every
    // pair empty. A label that is no string or a value that is no number stays empty.
    [[nodiscard]] static ChartData fromString(const std::optional<QString> &text);
    // Reads the value a record or a form holds in its "chart_data": the stored text (as
    // fromString), the stored object {"chart_data": {...}}, or the pairs beside the tab name as a
    // form shows them. Anything else leaves every pair empty.
    [[nodiscard]] static ChartData fromValue(const Value &value);
    // The pairs as a form shows them: "tabName" then "field1".."field20", "value1".."value20".
    [[nodiscard]] Value toFormMap() const;

    [[nodiscard]] std::optional<QString> field1() const { return fields[0]; }
    [[nodiscard]] double value1() const { return values[0].value_or(0.0); }

    // "field1".."field20" then "value1".."value20", in that order.
    [[nodiscard]] Value toMapForDb() const;
    // The stored text: {"chart_data": toMapForDb()}.
    [[nodiscard]] QString chartForDb() const;
    // The forty fields of the "Chart Data" tab: text fields without choices, selects with them.
    [[nodiscard]] std::vector<std::shared_ptr<MenuFormField>> getFormFieldsFromChartData(const Value &selectList) const;
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ChartData &, const ChartData &) = default;
};

// A named chart with twenty pairs of its own, kept in "chart_definition". No chart is drawn from
// the pairs: they are stored, edited on their tab and listed.
class ChartDefinition {
public:
    static constexpr const char *kClassName = "ChartDefinition";
    static constexpr const char *kTableName = "chart_definition";

    std::optional<qint64> id;
    std::optional<QString> chartName;
    std::optional<QString> chartCode;
    std::optional<ChartType> chartType;
    std::optional<QString> icon;
    std::optional<QString> description;
    std::optional<ChartData> chartData;
    std::optional<QString> moduleApi;
    std::optional<QString> pathUrl;

    // A record map: "chart_data" is a stored text (read through ChartData::fromString), an
    // object of pairs, or null; a text key holding a non-text throws RecordTypeError.
    [[nodiscard]] static ChartDefinition fromMap(const Value &map);
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ChartDefinition &, const ChartDefinition &) = default;
};

// The store of "chart_definition": defaults applied before a save, and its own reader of rows.
class ChartDefinitionRepository {
public:
    // Fills a missing chart type ("HorizontalBar") and a missing code (the name upper-cased,
    // blanks as "_") as the configuration load does.
    static void applyDefaults(Value &row);
    // Applies the defaults, then inserts the row when isNewEntity is set or the row names no
    // stored id, else updates it. Answers the saved row, absent when the save failed.
    static std::optional<Value> saveEntity(Value row, bool isNewEntity);
    [[nodiscard]] static ChartDefinition fromMap(const Value &row);
    // Every stored definition in row order (empty when the table cannot be read).
    [[nodiscard]] static std::vector<ChartDefinition> all();
};
