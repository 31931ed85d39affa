#include "core/reports/chart_series.h"

#include "core/reports/chart_records.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

QString labelText(const Value *v)
{
    if (!v || v->is_null())
        return QStringLiteral("null");
    return value::toQString(*v);
}

double numberOf(const Value *v)
{
    if (!v)
        return 0;
    double number = 0;
    if (v->is_number()) {
        number = v->get<double>();
    } else if (v->is_string()) {
        bool ok = false;
        number = QString::fromStdString(v->get_ref<const std::string &>()).trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    }
    return std::isfinite(number) ? number : 0;
}

} // namespace

ChartSeries ChartSeries::build(const std::vector<ChartField> &fields, const Value &records)
{
    ChartSeries series;
    bool haveLabel = false;
    bool haveValue = false;
    for (const ChartField &field : fields) {
        const QString type = field.fieldType.value_or(QString());
        if (!haveLabel && type == QLatin1String(ChartField::kLabelType)) {
            series.labelColumn = field.fieldName.value_or(QString());
            haveLabel = true;
        } else if (!haveValue && type == QLatin1String(ChartField::kValueType)) {
            series.valueColumn = field.fieldName.value_or(QString());
            haveValue = true;
        }
    }
    if (!haveLabel || !haveValue) {
        series.labelColumn.clear();
        series.valueColumn.clear();
        return series;
    }
    if (!records.is_array())
        return series;
    const std::string labelKey = series.labelColumn.toStdString();
    const std::string valueKey = series.valueColumn.toStdString();
    // Labels are looked up by their UTF-8 text where the record holds them (the common case, a
    // string), so a record costs no text copy unless its label is new. A label of another kind
    // (a number, true, null) is written out once and kept beside the look-up.
    std::unordered_map<std::string_view, std::size_t> positions;
    positions.reserve(records.size());
    std::deque<std::string> writtenLabels;
    series.entries.reserve(records.size());
    for (const Value &record : records) {
        const Value *labelValue = value::find(record, labelKey);
        const double number = numberOf(value::find(record, valueKey));
        std::string_view key;
        if (labelValue && labelValue->is_string()) {
            key = labelValue->get_ref<const std::string &>();
        } else {
            writtenLabels.push_back(labelText(labelValue).toStdString());
            key = writtenLabels.back();
        }
        const auto [found, added] = positions.try_emplace(key, series.entries.size());
        if (added) {
            series.entries.push_back({QString::fromUtf8(key.data(), qsizetype(key.size())), number});
        } else {
            if (!labelValue || !labelValue->is_string())
                writtenLabels.pop_back();
            double &total = series.entries[found->second].total;
            total += number;
            if (!std::isfinite(total))
                total = 0;
        }
    }
    for (const ChartTotal &entry : series.entries)
        if (entry.total > 0)
            series.sum += entry.total;
    if (!std::isfinite(series.sum))
        series.sum = 0;
    return series;
}

double ChartSeries::share(std::size_t index) const
{
    if (index >= entries.size() || !(sum > 0))
        return 0;
    const double total = entries[index].total;
    const double part = total > 0 ? total / sum : 0;
    return std::isfinite(part) ? std::clamp(part, 0.0, 1.0) : 0;
}

QString ChartSeries::percentLabel(std::size_t index) const
{
    return QString::number(static_cast<int>(std::floor(share(index) * 100)));
}

QString legendLabel(const QString &label)
{
    return label.size() > 15 ? label.left(14) : label;
}
