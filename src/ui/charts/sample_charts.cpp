/*
 * Builds four sample charts from fixed or random numbers and turns one into a page. A chart key
 * goes through forPath to a builder, the builder fills a Sample, and page lays that Sample out as
 * an app bar, a colour key where there are several series, and a canvas. The lists in a plot run
 * in parallel, so a series needs one value per category, in the same order. Nothing is kept
 * between calls.
 */
#include "ui/charts/sample_charts.h"

#include "core/shell/common_utils_colors.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/kit_style.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace SampleCharts {

namespace {

// Days since 1970-01-01: the horizontal position of a date on the time axis.
double dayOf(const QDate &date)
{
    // Negative before 1970. 2017-09-19 becomes 17428 and 2017-09-26 becomes 17435, so points a
    // week apart lie 7 units apart.
    return double(QDate(1970, 1, 1).daysTo(date));
}

} // namespace

Sample barChartExample()
{
    Sample sample{.title = QStringLiteral(" Chart Details")};
    ChartPlot &plot = sample.plot;
    plot.kind = ChartPlot::Kind::horizontalBars;
    // One unseeded generator for the page, one draw per point in label order.
    QRandomGenerator random(QRandomGenerator::system()->generate());
    std::vector<double> values;
    // Two runs of twelve labels, 2020 to 2031 and 12020 to 12031, make 24 categories. Label and
    // value are added in the same pass, which keeps both lists equally long.
    for (const int base : {2020, 12020}) {
        for (int year = base; year <= base + 11; ++year) {
            plot.categories << QString::number(year);
            values.push_back(double(random.bounded(100)));
        }
    }
    plot.series.push_back(std::move(values));
    plot.seriesNames << QStringLiteral("Sales");
    // One colour repeated per category; the count is taken from categories, so it follows a change
    // of the ranges above.
    plot.colors.assign(std::size_t(plot.categories.size()), shell::getChartColor(0).main);
    return sample;
}

Sample lineChartExample()
{
    Sample sample{.title = QStringLiteral("Line Example")};
    ChartPlot &plot = sample.plot;
    plot.kind = ChartPlot::Kind::line;
    const std::pair<QDate, double> points[] = {
        {QDate(2017, 9, 19), 5}, {QDate(2017, 9, 26), 25}, {QDate(2017, 10, 3), 100}, {QDate(2017, 10, 10), 75}};
    std::vector<double> sales;
    for (const auto &[date, value] : points) {
        // The date is stored in three forms: ISO text as the category, a day number as the
        // position, and a short text such as "Sep 19" as the tick label.
        plot.categories << date.toString(Qt::ISODate);
        plot.xValues.push_back(dayOf(date));
        plot.xTickLabels << date.toString(QStringLiteral("MMM d"));
        sales.push_back(value);
    }
    plot.series.push_back(std::move(sales));
    plot.seriesNames << QStringLiteral("Sales");
    // In the same day units as xValues: 17443 to 17454. The last point lies at 17449, so the band
    // reaches five days past the data.
    plot.band = std::pair(dayOf(QDate(2017, 10, 4)), dayOf(QDate(2017, 10, 15)));
    plot.colors = {shell::getChartColor(0).main};
    return sample;
}

Sample groupedBarChart()
{
    Sample sample{.title = QStringLiteral("Bar Group Example")};
    ChartPlot &plot = sample.plot;
    plot.kind = ChartPlot::Kind::horizontalBars;
    plot.categories = {QStringLiteral("2014"), QStringLiteral("2015"), QStringLiteral("2016"), QStringLiteral("2017")};
    plot.seriesNames = {QStringLiteral("Desktop"), QStringLiteral("Tablet"), QStringLiteral("Mobile")};
    // One inner list per entry of seriesNames, with one value per year: Tablet in 2015 is
    // series[1][1], which is 50.
    plot.series = {{5, 25, 100, 75}, {25, 50, 10, 20}, {10, 15, 50, 45}};
    // The three colours belong to the three series, not to the four years.
    plot.colorByCategory = false;
    plot.colors = {shell::getChartColor(0).main, shell::getChartColor(1).main, shell::getChartColor(2).main};
    return sample;
}

Sample donutAutoLabelChart()
{
    Sample sample{.title = QStringLiteral("Pie Example"), .headerInSchemeColour = true};
    ChartPlot &plot = sample.plot;
    plot.kind = ChartPlot::Kind::pie;
    const int sales[] = {100, 75, 25, 5};
    std::vector<double> values;
    // The bound must match the length of sales. The categories are the indices 0 to 3, so the
    // first arc is labelled "0: 100".
    for (int year = 0; year < 4; ++year) {
        plot.categories << QString::number(year);
        values.push_back(sales[year]);
        plot.arcLabels << QStringLiteral("%1: %2").arg(year).arg(sales[year]);
        plot.colors.push_back(shell::getChartColor(year).main);
    }
    plot.series.push_back(std::move(values));
    plot.seriesNames << QStringLiteral("Sales");
    plot.arcWidth = 60;
    return sample;
}

// The comparison is exact and case counts: "Pie_Chart" gets the bar chart.
Sample forPath(const QString &chartKey)
{
    if (chartKey == QLatin1String("pie_chart"))
        return donutAutoLabelChart();
    if (chartKey == QLatin1String("bar_group_chart"))
        return groupedBarChart();
    if (chartKey == QLatin1String("line_chart"))
        return lineChartExample();
    return barChartExample();
}

QWidget *page(const Sample &sample)
{
    const QColor background = sample.headerInSchemeColour ? KitStyle::headerBg() : QColor(0x60, 0x7D, 0x8B);
    auto *bar = new AppBar(sample.title, background, Qt::white);
    bar->setObjectName(QStringLiteral("sampleChartAppBar"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sampleChartBody"));
    body->setAttribute(Qt::WA_StyledBackground, true);
    body->setStyleSheet(QStringLiteral("#sampleChartBody { background: white; }"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    if (sample.plot.seriesNames.size() > 1) {
        // Several series: a key of their colours above the chart.
        auto *key = new QWidget;
        auto *row = new QHBoxLayout(key);
        row->setContentsMargins(0, 0, 0, 0);
        for (qsizetype s = 0; s < sample.plot.seriesNames.size(); ++s) {
            auto *swatch = new QLabel;
            swatch->setFixedSize(12, 12);
            // A series without a colour of its own gets a gray dot. A radius of half the 12 pixel
            // side makes the swatch round.
            swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;")
                                      .arg(s < qsizetype(sample.plot.colors.size()) ? sample.plot.colors[std::size_t(s)].name()
                                                                                    : QStringLiteral("gray")));
            row->addWidget(swatch);
            row->addWidget(new QLabel(sample.plot.seriesNames[s]));
            row->addSpacing(12);
        }
        row->addStretch(1);
        column->addWidget(key);
    }
    auto *canvas = new ChartCanvas(sample.plot);
    canvas->setObjectName(QStringLiteral("sampleChartCanvas"));
    canvas->setMinimumSize(200, 200);
    column->addWidget(canvas, 1);
    auto *page = new Page(bar, body);
    page->setObjectName(QStringLiteral("sampleChartPage"));
    return page;
}

} // namespace SampleCharts
