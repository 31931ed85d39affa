#include "ui/charts/chart_canvas.h"

#include "core/reports/chart_series.h"
#include "core/shell/common_utils_colors.h"
#include "core/shell/device_details.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QColor kAxis(0, 0, 0, 90);
const QColor kGrid(0, 0, 0, 25);
const QColor kText(0x37, 0x47, 0x4F);

QFont chartFont()
{
    QFont font;
    font.setPointSizeF(std::max(7.0, DeviceDetails::smallText().size * 0.75));
    return font;
}

// About `count` round steps covering lo..hi.
std::vector<double> niceTicks(double lo, double hi, int count)
{
    std::vector<double> ticks;
    const double span = hi - lo;
    if (!(span > 0) || !std::isfinite(span))
        return {lo};
    const double raw = span / std::max(1, count);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = f * magnitude;
        if (step >= raw)
            break;
    }
    // From the step at or below lo to the step at or above hi: the axis covers every value.
    const double first = std::floor(lo / step + 1e-9) * step;
    const double last = std::ceil(hi / step - 1e-9) * step;
    for (int i = 0; ticks.size() < 50; ++i) {
        const double t = first + i * step;
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
        if (t >= last - step * 1e-9)
            break;
    }
    return ticks;
}

QString tickText(double v)
{
    if (std::abs(v) >= 1e6 || (std::abs(v) < 1e-3 && v != 0))
        return QString::number(v, 'g', 3);
    if (std::floor(v) == v)
        return QString::number(v, 'f', 0);
    // Two decimals at most, without trailing zeros: 2.50 -> "2.5".
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("0+$")));
}

struct Range {
    double lo = 0;
    double hi = 1;
};

Range valueRange(const ChartPlot &plot)
{
    Range r{0, 0};
    for (const auto &values : plot.series)
        for (double v : values)
            if (std::isfinite(v)) {
                r.lo = std::min(r.lo, v);
                r.hi = std::max(r.hi, v);
            }
    if (!(r.hi > r.lo))
        r.hi = r.lo + 1;
    return r;
}

QColor colorOf(const ChartPlot &plot, std::size_t category, std::size_t series)
{
    const std::size_t index = plot.colorByCategory ? category : series;
    if (index < plot.colors.size())
        return plot.colors[index];
    return shell::getChartColor(int(index)).main;
}

double valueAt(const ChartPlot &plot, std::size_t series, std::size_t category)
{
    if (series >= plot.series.size() || category >= plot.series[series].size())
        return 0;
    const double v = plot.series[series][category];
    return std::isfinite(v) ? v : 0;
}

} // namespace

ChartCanvas::ChartCanvas(ChartPlot plot, QWidget *parent) : QWidget(parent), m_plot(std::move(plot))
{
    setObjectName(QStringLiteral("chartCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ChartCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintOn(painter, QRectF(rect()));
}

void ChartCanvas::paintOn(QPainter &painter, const QRectF &area) const
{
    painter.save();
    painter.setFont(chartFont());
    switch (m_plot.kind) {
    case ChartPlot::Kind::horizontalBars:
    case ChartPlot::Kind::verticalBars:
        paintBars(painter, area);
        break;
    case ChartPlot::Kind::line:
        paintLine(painter, area);
        break;
    case ChartPlot::Kind::pie:
        paintPie(painter, area);
        break;
    }
    painter.restore();
}

void ChartCanvas::paintBars(QPainter &painter, const QRectF &area) const
{
    const QFontMetricsF fm(painter.font());
    const std::size_t n = std::size_t(m_plot.categories.size());
    const std::size_t seriesCount = std::max<std::size_t>(1, m_plot.series.size());
    const Range range = valueRange(m_plot);
    const std::vector<double> ticks = niceTicks(range.lo, range.hi, 4);
    const Range shown{std::min(range.lo, ticks.front()), std::max(range.hi, ticks.back())};
    double widestLabel = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 4000); ++i)
        widestLabel = std::max(widestLabel, fm.horizontalAdvance(m_plot.categories[qsizetype(i)]));
    double widestTick = 0;
    for (double t : ticks)
        widestTick = std::max(widestTick, fm.horizontalAdvance(tickText(t)));
    const double lineHeight = fm.height();

    if (m_plot.kind == ChartPlot::Kind::horizontalBars) {
        const double labelWidth = std::min(area.width() * 0.3, widestLabel + 8);
        const QRectF plotArea = area.adjusted(labelWidth, 6, -std::max(8.0, widestTick / 2), -(lineHeight + 8));
        const auto xOf = [&](double v) { return plotArea.left() + (v - shown.lo) / (shown.hi - shown.lo) * plotArea.width(); };
        painter.setPen(kGrid);
        for (double t : ticks)
            painter.drawLine(QPointF(xOf(t), plotArea.top()), QPointF(xOf(t), plotArea.bottom()));
        painter.setPen(kText);
        for (double t : ticks) {
            const QString text = tickText(t);
            painter.drawText(QRectF(xOf(t) - 40, plotArea.bottom() + 4, 80, lineHeight), Qt::AlignHCenter | Qt::AlignTop, text);
        }
        if (n == 0)
            return;
        const double band = plotArea.height() / double(n);
        const double barHeight = std::max(band * 0.8 / double(seriesCount), 0.5);
        for (std::size_t i = 0; i < n; ++i) {
            const double top = plotArea.top() + double(i) * band + band * 0.1;
            for (std::size_t s = 0; s < seriesCount; ++s) {
                const double v = valueAt(m_plot, s, i);
                const double x0 = xOf(0);
                const double x1 = xOf(v);
                painter.fillRect(QRectF(std::min(x0, x1), top + double(s) * barHeight, std::max(std::abs(x1 - x0), 0.5), barHeight),
                                 colorOf(m_plot, i, s));
            }
        }
        const std::size_t step = band >= lineHeight ? 1 : std::size_t(std::ceil(lineHeight / std::max(band, 1e-6)));
        for (std::size_t i = 0; i < n; i += step) {
            const double middle = plotArea.top() + (double(i) + 0.5) * band;
            const QString text = fm.elidedText(m_plot.categories[qsizetype(i)], Qt::ElideRight, labelWidth - 8);
            painter.drawText(QRectF(area.left(), middle - lineHeight / 2, labelWidth - 6, lineHeight),
                             Qt::AlignRight | Qt::AlignVCenter, text);
        }
        painter.setPen(kAxis);
        painter.drawLine(QPointF(xOf(0), plotArea.top()), QPointF(xOf(0), plotArea.bottom()));
        return;
    }

    // Vertical bars: categories along the bottom, labels slanted when asked.
    const double slant = 30.0 * std::numbers::pi / 180.0;
    const double labelHeight = m_plot.slantedLabels
                                   ? std::min(area.height() * 0.35, std::min(widestLabel, 140.0) * std::sin(slant) + lineHeight + 6)
                                   : lineHeight + 8;
    // Slanted labels reach left of their bar: the first one must not run off the chart.
    const double slantReach = m_plot.slantedLabels ? std::min(widestLabel, 140.0) * std::cos(slant) - 12 : 0;
    const QRectF plotArea = area.adjusted(std::max(widestTick + 10, slantReach), 8, -8, -labelHeight);
    const auto yOf = [&](double v) { return plotArea.bottom() - (v - shown.lo) / (shown.hi - shown.lo) * plotArea.height(); };
    painter.setPen(kGrid);
    for (double t : ticks)
        painter.drawLine(QPointF(plotArea.left(), yOf(t)), QPointF(plotArea.right(), yOf(t)));
    painter.setPen(kText);
    for (double t : ticks)
        painter.drawText(QRectF(area.left(), yOf(t) - lineHeight / 2, widestTick + 6, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         tickText(t));
    if (n == 0)
        return;
    const double band = plotArea.width() / double(n);
    const double barWidth = std::max(band * 0.8 / double(seriesCount), 0.5);
    for (std::size_t i = 0; i < n; ++i) {
        const double left = plotArea.left() + double(i) * band + band * 0.1;
        for (std::size_t s = 0; s < seriesCount; ++s) {
            const double y0 = yOf(0);
            const double y1 = yOf(valueAt(m_plot, s, i));
            painter.fillRect(QRectF(left + double(s) * barWidth, std::min(y0, y1), barWidth, std::max(std::abs(y1 - y0), 0.5)),
                             colorOf(m_plot, i, s));
        }
    }
    const double needed = m_plot.slantedLabels ? lineHeight * 1.2 : std::min(widestLabel, 80.0) + 6;
    const std::size_t step = band >= needed ? 1 : std::size_t(std::ceil(needed / std::max(band, 1e-6)));
    const double maxText = m_plot.slantedLabels ? (labelHeight - lineHeight) / std::sin(slant) : band * double(step) - 4;
    for (std::size_t i = 0; i < n; i += step) {
        const double middle = plotArea.left() + (double(i) + 0.5) * band;
        const QString text = fm.elidedText(m_plot.categories[qsizetype(i)], Qt::ElideRight, std::max(maxText, 20.0));
        if (m_plot.slantedLabels) {
            painter.save();
            painter.translate(middle, plotArea.bottom() + 4);
            painter.rotate(-30);
            painter.drawText(QRectF(-maxText, 0, maxText, lineHeight), Qt::AlignRight | Qt::AlignTop, text);
            painter.restore();
        } else {
            painter.drawText(QRectF(middle - maxText / 2, plotArea.bottom() + 4, maxText, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                             text);
        }
    }
    painter.setPen(kAxis);
    painter.drawLine(QPointF(plotArea.left(), yOf(0)), QPointF(plotArea.right(), yOf(0)));
}

void ChartCanvas::paintLine(QPainter &painter, const QRectF &area) const
{
    const QFontMetricsF fm(painter.font());
    const std::size_t n = std::size_t(m_plot.categories.size());
    const Range range = valueRange(m_plot);
    const std::vector<double> ticks = niceTicks(range.lo, range.hi, 4);
    const Range shown{std::min(range.lo, ticks.front()), std::max(range.hi, ticks.back())};
    double widestTick = 0;
    for (double t : ticks)
        widestTick = std::max(widestTick, fm.horizontalAdvance(tickText(t)));
    const double lineHeight = fm.height();
    const QRectF plotArea = area.adjusted(widestTick + 10, 8, -12, -(lineHeight + 8));
    const auto xAt = [&](std::size_t i) { return i < m_plot.xValues.size() ? m_plot.xValues[i] : double(i); };
    double xLo = 0;
    double xHi = 1;
    if (n > 0) {
        xLo = xAt(0);
        xHi = xAt(n - 1);
        for (std::size_t i = 0; i < n; ++i) {
            xLo = std::min(xLo, xAt(i));
            xHi = std::max(xHi, xAt(i));
        }
        if (m_plot.band) {
            xLo = std::min(xLo, m_plot.band->first);
            xHi = std::max(xHi, m_plot.band->second);
        }
        if (!(xHi > xLo))
            xHi = xLo + 1;
    }
    const auto xOf = [&](double x) { return plotArea.left() + (x - xLo) / (xHi - xLo) * plotArea.width(); };
    const auto yOf = [&](double v) { return plotArea.bottom() - (v - shown.lo) / (shown.hi - shown.lo) * plotArea.height(); };
    if (m_plot.band)
        painter.fillRect(QRectF(QPointF(xOf(m_plot.band->first), plotArea.top()), QPointF(xOf(m_plot.band->second), plotArea.bottom())),
                         QColor(0, 0, 0, 20));
    painter.setPen(kGrid);
    for (double t : ticks)
        painter.drawLine(QPointF(plotArea.left(), yOf(t)), QPointF(plotArea.right(), yOf(t)));
    painter.setPen(kText);
    for (double t : ticks)
        painter.drawText(QRectF(area.left(), yOf(t) - lineHeight / 2, widestTick + 6, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         tickText(t));
    painter.setPen(kAxis);
    painter.drawLine(plotArea.bottomLeft(), plotArea.bottomRight());
    if (n == 0)
        return;
    // Position ticks, thinned so their texts do not run into each other.
    painter.setPen(kText);
    double widestX = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 4000); ++i)
        widestX = std::max(widestX, fm.horizontalAdvance(i < std::size_t(m_plot.xTickLabels.size()) ? m_plot.xTickLabels[qsizetype(i)]
                                                                                                  : QString::number(i)));
    const double spacing = plotArea.width() / double(std::max<std::size_t>(1, n - 1));
    const std::size_t step = std::max<std::size_t>(1, std::size_t(std::ceil((widestX + 8) / std::max(spacing, 1e-6))));
    for (std::size_t i = 0; i < n; i += step) {
        const QString text = i < std::size_t(m_plot.xTickLabels.size()) ? m_plot.xTickLabels[qsizetype(i)] : QString::number(i);
        painter.drawText(QRectF(xOf(xAt(i)) - widestX / 2 - 4, plotArea.bottom() + 4, widestX + 8, lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
    painter.setRenderHint(QPainter::Antialiasing, n <= 2000);
    for (std::size_t s = 0; s < m_plot.series.size(); ++s) {
        QPolygonF line;
        line.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i)
            line << QPointF(xOf(xAt(i)), yOf(valueAt(m_plot, s, i)));
        const QColor color = m_plot.colorByCategory ? colorOf(m_plot, 0, 0) : colorOf(m_plot, 0, s);
        painter.setPen(QPen(color, 2));
        painter.drawPolyline(line);
        if (n <= 60) {
            painter.setBrush(color);
            for (const QPointF &p : line)
                painter.drawEllipse(p, 3, 3);
        }
    }
}

void ChartCanvas::paintPie(QPainter &painter, const QRectF &area) const
{
    const QFontMetricsF fm(painter.font());
    const std::size_t n = std::size_t(m_plot.categories.size());
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += std::max(0.0, valueAt(m_plot, 0, i));
    double widestLabel = 0;
    for (const QString &label : m_plot.arcLabels)
        widestLabel = std::max(widestLabel, fm.horizontalAdvance(label));
    const double margin = std::min(widestLabel, 60.0) + 10;
    const double radius = std::max(10.0, std::min(area.width(), area.height()) / 2 - margin);
    const QPointF center = area.center();
    const QRectF outer(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    const double ring = m_plot.arcWidth > 0 ? std::min(m_plot.arcWidth, radius - 2) : 0;
    const QRectF inner = outer.adjusted(ring, ring, -ring, -ring);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!(sum > 0) || !std::isfinite(sum)) {
        // Nothing to share out: an empty ring says so, and every arc is labelled "0".
        painter.setPen(QPen(QColor(0, 0, 0, 40), std::max(1.0, ring > 0 ? ring : 2.0)));
        painter.setBrush(Qt::NoBrush);
        const double r = ring > 0 ? radius - ring / 2 : radius;
        painter.drawEllipse(center, r, r);
        return;
    }
    std::vector<QRectF> placed;
    double start = 90.0; // twelve o'clock, going clockwise
    for (std::size_t i = 0; i < n; ++i) {
        const double span = std::max(0.0, valueAt(m_plot, 0, i)) / sum * 360.0;
        if (span <= 0)
            continue;
        QPainterPath arc;
        if (ring > 0) {
            arc.arcMoveTo(outer, start);
            arc.arcTo(outer, start, -span);
            arc.arcTo(inner, start - span, span);
            arc.closeSubpath();
        } else {
            arc.moveTo(center);
            arc.arcTo(outer, start, -span);
            arc.closeSubpath();
        }
        painter.setPen(QPen(Qt::white, n > 500 ? 0 : 1));
        painter.setBrush(colorOf(m_plot, i, 0));
        painter.drawPath(arc);
        // The label outside the arc's middle, where it does not cover a label already written.
        if (i < std::size_t(m_plot.arcLabels.size()) && (n <= 400 || span >= 3.6)) {
            const double middle = (start - span / 2) * std::numbers::pi / 180.0;
            const QString &text = m_plot.arcLabels[qsizetype(i)];
            const double w = fm.horizontalAdvance(text) + 4;
            const QPointF anchor(center.x() + (radius + 6) * std::cos(middle), center.y() - (radius + 6) * std::sin(middle));
            QRectF box(anchor.x() - (std::cos(middle) < 0 ? w : 0), anchor.y() - fm.height() / 2, w, fm.height());
            if (std::abs(std::cos(middle)) < 0.2)
                box.moveLeft(anchor.x() - w / 2);
            if (std::none_of(placed.cbegin(), placed.cend(), [&](const QRectF &r) { return r.intersects(box); })) {
                painter.setPen(kText);
                painter.drawText(box, Qt::AlignCenter, text);
                placed.push_back(box);
            }
        }
        start -= span;
    }
}

ChartLegend::ChartLegend(QStringList labels, int topInset, std::vector<QColor> colors, QWidget *parent)
    : QWidget(parent), m_labels(std::move(labels)), m_colors(std::move(colors)), m_topInset(topInset)
{
    setObjectName(QStringLiteral("chartLegend"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QFontMetrics fm(chartFont());
    m_itemWidths.reserve(std::size_t(m_labels.size()));
    for (const QString &label : m_labels)
        m_itemWidths.push_back(32 + 4 + fm.horizontalAdvance(legendText(label)) + 2);
}

QString ChartLegend::legendText(const QString &label)
{
    return legendLabel(label);
}

QString ChartLegend::shownLabel(int index) const
{
    return index >= 0 && index < m_labels.size() ? legendText(m_labels[index]) : QString();
}

std::vector<QRect> ChartLegend::layoutFor(int width) const
{
    std::vector<QRect> rects;
    rects.reserve(m_itemWidths.size());
    int x = 4;
    int y = m_topInset;
    for (int itemWidth : m_itemWidths) {
        if (x > 4 && x + itemWidth > width) {
            x = 4;
            y += 32 + 4;
        }
        rects.emplace_back(x, y, itemWidth, 32);
        x += itemWidth + 4;
    }
    return rects;
}

int ChartLegend::heightForWidth(int width) const
{
    const std::vector<QRect> rects = layoutFor(std::max(width, 40));
    return rects.empty() ? m_topInset : rects.back().bottom() + 1 + 4;
}

QSize ChartLegend::sizeHint() const
{
    return {200, heightForWidth(width() > 0 ? width() : 200)};
}

void ChartLegend::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_rects = layoutFor(std::max(width(), 40));
}

void ChartLegend::paintEvent(QPaintEvent *event)
{
    if (m_rects.size() != m_itemWidths.size())
        m_rects = layoutFor(std::max(width(), 40));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(chartFont());
    const QRect visible = event->rect();
    // Rows run down the widget: start at the first row that reaches the visible area.
    auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), visible.top(),
                                  [](const QRect &r, int top) { return r.bottom() < top; });
    for (auto it = first; it != m_rects.cend() && it->top() <= visible.bottom(); ++it) {
        const int index = int(it - m_rects.cbegin());
        const QRect circle(it->left(), it->top(), 32, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(std::size_t(index) < m_colors.size() ? m_colors[std::size_t(index)] : shell::getTextColor(index));
        painter.drawEllipse(circle);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, QString::number(index));
        painter.setPen(kText);
        painter.drawText(QRect(it->left() + 36, it->top(), it->width() - 36, 32), Qt::AlignLeft | Qt::AlignVCenter,
                         legendText(m_labels[index]));
    }
}
