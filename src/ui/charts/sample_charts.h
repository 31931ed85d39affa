#pragma once

#include "ui/charts/chart_canvas.h"

#include <QString>
#include <QWidget>


// Four fixed sample pages that show the chart kinds on built-in data, opened by chart menu
// entries: "pie_chart" a donut, "bar_group_chart" grouped bars, "line_chart" a time series with a
// highlighted range, any other path bars over 24 random whole numbers from 0 to 99.
namespace SampleCharts {

struct Sample {
    QString title;
    ChartPlot plot;
    bool headerInSchemeColour = false; // the donut's app bar takes the scheme's header colour
};

[[nodiscard]] Sample barChartExample();      // " Chart Details": fresh random values each time
[[nodiscard]] Sample lineChartExample();     // "Line Example"
[[nodiscard]] Sample groupedBarChart();      // "Bar Group Example"
[[nodiscard]] Sample donutAutoLabelChart();  // "Pie Example"
[[nodiscard]] Sample forPath(const QString &chartKey);

// The page of a sample: its title in the app bar over the chart filling the page.
[[nodiscard]] QWidget *page(const Sample &sample);

} // namespace SampleCharts
