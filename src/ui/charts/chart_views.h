#pragma once

#include "core/foundation/value.h"
#include "core/reports/chart_records.h"
#include "core/reports/chart_series.h"

#include <QWidget>

#include <vector>

class ChartCanvas;
class ChartLegend;

// The view a chart kind is drawn with.
enum class ChartViewKind { horizontalBar, verticalBar, line, pie, donut };

// Line for Line, vertical bars for VerticalBar, a donut for Doughnut, a pie for Pie, horizontal
// bars for every other kind and for none.
[[nodiscard]] ChartViewKind chartViewKindOf(std::optional<ChartType> type);

// One chart over a chart's records: the totals per label (ChartSeries) drawn as bars, a line with
// its numbered legend, or a pie or donut with percentage labels and the legend. Without a label
// or value field it shows "Invalid Data Set"; a pie without entries shows "No data found". Every
// build starts afresh from the records, so a rebuild draws the same records the same way.
class ChartView : public QWidget {
    Q_OBJECT
public:
    ChartView(ChartViewKind kind, const std::vector<ChartField> &fields, const Value &records,
              double width, double height, QWidget *parent = nullptr);

    [[nodiscard]] const ChartSeries &series() const { return m_series; }
    [[nodiscard]] ChartCanvas *canvas() const { return m_canvas; }
    [[nodiscard]] ChartLegend *legend() const { return m_legend; }
    // What the view shows instead of a chart ("Invalid Data Set", "No data found"); empty when
    // it draws one.
    [[nodiscard]] QString notice() const { return m_notice; }

private:
    ChartSeries m_series;
    ChartCanvas *m_canvas = nullptr;
    ChartLegend *m_legend = nullptr;
    QString m_notice;
};
