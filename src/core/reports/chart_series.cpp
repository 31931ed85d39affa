#include "core/reports/chart_series.h"

#include "core/reports/chart_records.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

QString labelText(const Value *v)
{
    if (!v || v->is_null())
        return QStringLiteral("null");
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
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
        number = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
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
    QHash<QString, std::size_t> positions;
    positions.reserve(qsizetype(std::min<std::size_t>(records.size(), 4096)));
    for (const Value &record : records) {
        const QString label = labelText(value::find(record, labelKey));
        const double number = numberOf(value::find(record, valueKey));
        const auto found = positions.constFind(label);
        if (found == positions.constEnd()) {
            positions.insert(label, series.entries.size());
            series.entries.emplace_back(label, number);
        } else {
            double &total = *series.entries[*found].values[0];
            total += number;
            if (!std::isfinite(total))
                total = 0;
        }
    }
    for (const ChartData &entry : series.entries)
        if (entry.value1() > 0)
            series.sum += entry.value1();
    if (!std::isfinite(series.sum))
        series.sum = 0;
    return series;
}

double ChartSeries::share(std::size_t index) const
{
    if (index >= entries.size() || !(sum > 0))
        return 0;
    const double total = entries[index].value1();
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
