#pragma once

#include "core/foundation/value.h"
#include "core/metadata/chart_definition.h"

#include <QString>

#include <vector>

class ChartField;

// One label of a chart and the total of its records' values. Kept to the two figures a chart
// draws: a chart of 10,000 labels holds 10,000 of them.
struct ChartTotal {
    QString label;
    double total = 0;
    friend bool operator==(const ChartTotal &, const ChartTotal &) = default;
};

// What a chart view draws, worked out from the chart's fields and its records without any widget:
// the label column (the first "FIELD" field), the value column (the first "VALUE" field) and one
// entry per distinct label, in the order the labels first appear, holding the label's total.
struct ChartSeries {
    QString labelColumn;
    QString valueColumn;
    std::vector<ChartTotal> entries;
    double sum = 0;                 // of the positive totals: what a pie's arcs share

    // False when a label or value column is missing: the view shows "Invalid Data Set".
    [[nodiscard]] bool isValid() const { return !labelColumn.isEmpty() && !valueColumn.isEmpty(); }

    // Every call starts afresh: nothing of an earlier build is carried over. A record's label is
    // the text of its label value ("null" when missing); its value counts when it is a number or
    // a text holding a decimal number, else 0. Totals that overflow count 0.
    [[nodiscard]] static ChartSeries build(const std::vector<ChartField> &fields, const Value &records);

    // The arc label of an entry: the whole percent of the sum its total makes, without a sign.
    // A sum of 0 labels every arc "0"; a total of 0 or below, or any figure that is not finite,
    // is "0" too, so no undefined percentage reaches a number.
    [[nodiscard]] QString percentLabel(std::size_t index) const;
    // The share of the pie an entry takes, from 0 to 1 (0 for a total of 0 or below).
    [[nodiscard]] double share(std::size_t index) const;
};

// A legend shows at most 15 characters of a label: a longer one is cut to its first 14.
[[nodiscard]] QString legendLabel(const QString &label);
