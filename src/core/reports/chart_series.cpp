/*
 * Turns a chart's field rows and its records into the labels, totals and shares that a view draws.
 * The build picks the two columns, groups the records by label text in one pass, then sums the
 * positive totals. Shares and percent labels are worked out on demand from that sum, so they
 * depend on a finished build and on entries staying unchanged after it. Figures that are not
 * finite are turned into 0 along the way.
 */
#include "core/reports/chart_series.h"

#include "core/reports/chart_records.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// A missing label, a null one and the text "null" all give the same key, so their records add up
// in one entry.
QString labelText(const Value *v)
{
    if (!v || v->is_null())
        return QStringLiteral("null");
    return value::toQString(*v);
}

// Text is trimmed and read with a decimal point whatever the user's locale: " 12.5 " gives 12.5,
// while "1,5" and "abc" give 0. Booleans, lists and objects fall through and count 0, as does a
// text such as "inf" that parses to a non-finite number.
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
    // The first field of each kind wins even when it has no name; the column then stays empty and
    // the series is not valid.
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
    // Records that are not a list leave a valid series without entries, since the columns are
    // already set.
    if (!records.is_array())
        return series;
    const std::string labelKey = series.labelColumn.toStdString();
    const std::string valueKey = series.valueColumn.toStdString();
    // Labels are looked up by their UTF-8 text where the record holds them (the common case, a
    // string), so a record costs no text copy unless its label is new. A label of another kind
    // (a number, true, null) is written out once and kept beside the look-up. The look-up is one
    // open table of entry positions: a map of nodes allocated and freed one per label.
    std::size_t capacity = 16;
    // A power of two lets the mask below replace a modulo, and at least twice the record count
    // keeps the table half empty at most, so a probe reaches a free slot. For example, 10 records
    // give 32 slots.
    while (capacity < 2 * records.size())
        capacity *= 2;
    std::vector<std::uint32_t> slots(capacity, 0); // an entry's position + 1; 0: free
    std::vector<std::string_view> keys;
    std::vector<std::size_t> hashes;
    keys.reserve(records.size());
    hashes.reserve(records.size());
    // A deque keeps its other elements in place when one is added or removed at the end, so the
    // views in keys stay good; a vector could move short strings and break them.
    std::deque<std::string> writtenLabels;
    series.entries.reserve(records.size());
    for (const Value &record : records) {
        const Value *labelValue = value::find(record, labelKey);
        const double number = numberOf(value::find(record, valueKey));
        const bool written = !labelValue || !labelValue->is_string();
        if (written)
            writtenLabels.push_back(labelText(labelValue).toStdString());
        const std::string_view key = written ? std::string_view(writtenLabels.back()) : labelValue->get_ref<const std::string &>();
        const std::size_t hash = std::hash<std::string_view>{}(key);
        std::size_t slot = hash & (capacity - 1);
        // Linear probing: step past slots held by other labels, wrapping at the end. The stored
        // hash is compared first, so the text is compared only when the hashes agree.
        while (slots[slot] != 0 && (hashes[slots[slot] - 1] != hash || keys[slots[slot] - 1] != key))
            slot = (slot + 1) & (capacity - 1);
        if (slots[slot] == 0) {
            slots[slot] = std::uint32_t(series.entries.size() + 1);
            keys.push_back(key);
            hashes.push_back(hash);
            series.entries.push_back({QString::fromUtf8(key.data(), qsizetype(key.size())), number});
        } else {
            // The label is already known, so the copy just written is dropped; keys holds a view
            // of the earlier one.
            if (written)
                writtenLabels.pop_back();
            double &total = series.entries[slots[slot] - 1].total;
            total += number;
            if (!std::isfinite(total))
                total = 0;
        }
    }
    // Negative totals stay in entries but take no part in the sum. Totals of 30, 10 and -5 give a
    // sum of 40 and shares of 0.75, 0.25 and 0.
    for (const ChartTotal &entry : series.entries)
        if (entry.total > 0)
            series.sum += entry.total;
    if (!std::isfinite(series.sum))
        series.sum = 0;
    return series;
}

double ChartSeries::share(std::size_t index) const
{
    // An index past the end gives 0, and the negated test also turns away a sum that is not a
    // number.
    if (index >= entries.size() || !(sum > 0))
        return 0;
    const double total = entries[index].total;
    const double part = total > 0 ? total / sum : 0;
    return std::isfinite(part) ? std::clamp(part, 0.0, 1.0) : 0;
}

QString ChartSeries::percentLabel(std::size_t index) const
{
    // Rounded down, so labels may add up to less than 100: three equal totals read 33 each.
    return QString::number(static_cast<int>(std::floor(share(index) * 100)));
}

QString legendLabel(const QString &label)
{
    // Length is counted in UTF-16 units: 15 stay whole, 16 become 14.
    return label.size() > 15 ? label.left(14) : label;
}
