/*
 * Draws one chart from raw records in a box of given size. The constructor does all the work: it
 * builds the series, stops with a notice if the series cannot be drawn, and otherwise converts it
 * with plotOf() and hands the plot to a ChartCanvas. Bars then fill the box alone, while lines,
 * pies and donuts get a lower canvas with a scrolling legend under it. The legend reads its labels
 * from the canvas's plot, so the canvas has to exist first.
 */
#include "ui/charts/chart_views.h"

#include "core/shell/common_utils_colors.h"
#include "ui/charts/chart_canvas.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

ChartViewKind chartViewKindOf(std::optional<ChartType> type)
{
    // Tested before the switch, which dereferences the optional.
    if (!type)
        return ChartViewKind::horizontalBar;
    switch (*type) {
    case ChartType::Line:
        return ChartViewKind::line;
    case ChartType::VerticalBar:
        return ChartViewKind::verticalBar;
    case ChartType::Doughnut:
        return ChartViewKind::donut;
    case ChartType::Pie:
        return ChartViewKind::pie;
    case ChartType::HorizontalBar:
    case ChartType::TimeSeries:
    case ChartType::Scatter:
    case ChartType::Combo:
        return ChartViewKind::horizontalBar;
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so a compiler
    // can warn when a new chart type is not handled.
    return ChartViewKind::horizontalBar;
}

namespace {

QLabel *noticeLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("chartNotice"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Converts the series into what the canvas draws. Categories, totals and colours are filled in one
// loop and share an index: entry 2's label, total and colour all stand at position 2, and the arc
// labels of a pie follow the same order.
ChartPlot plotOf(const ChartSeries &series, ChartViewKind kind, double width)
{
    ChartPlot plot;
    std::vector<double> totals;
    totals.reserve(series.entries.size());
    plot.categories.reserve(qsizetype(series.entries.size()));
    plot.colors.reserve(series.entries.size());
    for (std::size_t i = 0; i < series.entries.size(); ++i) {
        plot.categories << series.entries[i].label;
        totals.push_back(series.entries[i].total);
        plot.colors.push_back(shell::getChartColor(int(i)).main);
    }
    plot.series.push_back(std::move(totals));
    switch (kind) {
    case ChartViewKind::horizontalBar:
        plot.kind = ChartPlot::Kind::horizontalBars;
        break;
    case ChartViewKind::verticalBar:
        plot.kind = ChartPlot::Kind::verticalBars;
        plot.slantedLabels = true;
        break;
    case ChartViewKind::line:
        plot.kind = ChartPlot::Kind::line;
        break;
    case ChartViewKind::pie:
    case ChartViewKind::donut:
        plot.kind = ChartPlot::Kind::pie;
        // Percent labels are made only for pies and donuts. The ring width is whole pixels: a box
        // 450 wide gives 450 / 8 = 56, the fraction being dropped.
        for (std::size_t i = 0; i < series.entries.size(); ++i)
            plot.arcLabels << series.percentLabel(i);
        // A donut's ring is an eighth of the box's width; a full pie has none.
        plot.arcWidth = kind == ChartViewKind::donut ? double(int(width) / 8) : 0;
        break;
    }
    return plot;
}

} // namespace

ChartView::ChartView(ChartViewKind kind, const std::vector<ChartField> &fields, const Value &records,
                     double width, double height, QWidget *parent)
    : QWidget(parent), m_series(ChartSeries::build(fields, records))
{
    setObjectName(QStringLiteral("chartView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!m_series.isValid()) {
        m_notice = QStringLiteral("Invalid Data Set");
        column->addWidget(noticeLabel(m_notice), 1);
        // 64 is the room left for the title strip, so a box 450 high gives a notice 386 high. The
        // floor of 80 keeps the text readable in a low box.
        setFixedSize(int(width), int(std::max(80.0, height - 64)));
        return;
    }
    const bool isPie = kind == ChartViewKind::pie || kind == ChartViewKind::donut;
    // Only pies and donuts stop here; bars and lines without entries still get a canvas.
    if (isPie && m_series.entries.empty()) {
        m_notice = QStringLiteral("No data found");
        column->addWidget(noticeLabel(m_notice), 1);
        setFixedSize(int(width), int(std::max(80.0, height * 0.75 - 48)));
        return;
    }
    m_canvas = new ChartCanvas(plotOf(m_series, kind, width));
    if (kind == ChartViewKind::horizontalBar || kind == ChartViewKind::verticalBar) {
        // The chart fills the box less the title strip, 8 in from the left and the bottom.
        column->setContentsMargins(8, 0, 0, 8);
        // For a box of 450 by 450 the canvas is 442 by 378, and with the 8 pixels of bottom margin
        // it fills the view's 386. The floors agree in the same way: 40 for the canvas plus 8
        // makes the view's 48.
        m_canvas->setFixedSize(int(std::max(40.0, width - 8)), int(std::max(40.0, height - 64 - 8)));
        column->addWidget(m_canvas);
        setFixedSize(int(width), int(std::max(48.0, height - 64)));
        return;
    }
    // In a box 450 wide a line gets 427 pixels and a pie 360. The canvas height is three quarters
    // of the box less 48, so 450 gives 289, which leaves the rest for the legend.
    const double chartWidth = kind == ChartViewKind::line ? width * 0.95 : width * 0.8;
    m_canvas->setFixedSize(int(chartWidth), int(std::max(40.0, height * 0.75 - 48)));
    column->addWidget(m_canvas, 0, kind == ChartViewKind::line ? Qt::AlignLeft : Qt::AlignHCenter);
    // The legend names what the chart draws: the plot's categories, shared rather than copied.
    const QStringList &labels = m_canvas->plot().categories;
    // A pie's legend takes its arcs' colours, so each label is found on the pie; the line's numbers
    // name positions and keep the numbered palette.
    m_legend = new ChartLegend(labels, isPie ? 2 : 4, isPie ? m_canvas->plot().colors : std::vector<QColor>{});
    // The legend scrolls on its own below the chart, at most a quarter of the box high.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("chartLegendScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(m_legend);
    // The legend is measured at the width less 16, and a quarter of a box 450 high caps it at 112.
    // A shorter legend takes just its own height, and a longer one scrolls.
    const int legendHeight = std::min(int(height * 0.25), m_legend->heightForWidth(int(width) - 16));
    scroll->setFixedHeight(std::max(legendHeight, 8));
    column->addWidget(scroll);
    // Only the width is fixed here; the height follows from the canvas and the legend, unlike in
    // the branches above.
    setFixedWidth(int(width));
}
