#include "ui/charts/chart_canvas.h"

#include "core/reports/chart_series.h"
#include "core/shell/common_utils_colors.h"
#include "core/shell/device_details.h"

#include <QFontMetricsF>
#include <QGestureEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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

// Widths of many short texts in one font. Shaping each text (QFontMetrics) costs about a
// microsecond, which a chart of 10,000 labels and a legend of 10,000 items pay before they show.
// A text of printable ASCII is instead the sum of its characters' advances and of what the font
// adds or takes between each pair of neighbours (kerning: "AV" is narrower than "A" and "V"),
// each character and each pair shaped once. Any other character measures the whole text.
class TextWidths {
public:
    explicit TextWidths(const QFont &font) : m_metrics(font)
    {
        m_advances.fill(kUnknown);
        m_pairs.fill(kUnknown);
    }
    double of(const QString &text)
    {
        double width = 0;
        int previous = -1;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < kFirst || u > kLast)
                return m_metrics.horizontalAdvance(text);
            const int index = u - kFirst;
            float &advance = m_advances[std::size_t(index)];
            if (advance == kUnknown)
                advance = float(m_metrics.horizontalAdvance(c));
            width += advance;
            if (previous >= 0) {
                float &pair = m_pairs[std::size_t(previous * kCount + index)];
                if (pair == kUnknown) {
                    const QChar both[2] = {QChar(char16_t(kFirst + previous)), c};
                    pair = float(m_metrics.horizontalAdvance(QString(both, 2))) - m_advances[std::size_t(previous)] - advance;
                }
                width += pair;
            }
            previous = index;
        }
        return width;
    }

private:
    static constexpr char16_t kFirst = 0x20;
    static constexpr char16_t kLast = 0x7E;
    static constexpr int kCount = kLast - kFirst + 1;
    static constexpr float kUnknown = -1e9f;
    QFontMetricsF m_metrics;
    std::array<float, kCount> m_advances{};
    std::array<float, std::size_t(kCount) * kCount> m_pairs{};
};

// The widths of the font last asked for, kept between paints: each chart and legend would
// otherwise measure the same characters and pairs again. Charts are painted on the GUI thread.
// The table is never destroyed at exit: its font metrics would then outlive Qt's font caches.
TextWidths &textWidths(const QFont &font)
{
    static QString key;
    static TextWidths *widths = nullptr;
    if (!widths || font.key() != key) {
        key = font.key();
        delete widths;
        widths = new TextWidths(font);
    }
    return *widths;
}

// A grid or axis line one pixel thick, across or down the chart, as a filled rectangle: Qt
// strokes a line in a colour that is not opaque through a slow path (about 0.2 ms a line, more
// than 10,000 bars take), while it fills such a rectangle at once. A line down the chart is
// filled in pieces of at most 64 rows: Qt hands a translucent fill of more rows to its thread
// pool, and waking the pool for a column of single pixels takes longer than filling it.
void hairline(QPainter &painter, QPointF from, QPointF to, const QColor &color)
{
    if (from.y() == to.y()) {
        painter.fillRect(QRectF(std::min(from.x(), to.x()), from.y() - 0.5, std::abs(to.x() - from.x()) + 1, 1), color);
        return;
    }
    const double bottom = std::max(from.y(), to.y()) + 1;
    for (double top = std::min(from.y(), to.y()); top < bottom; top += 64)
        painter.fillRect(QRectF(from.x() - 0.5, top, 1, std::min(64.0, bottom - top)), color);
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

// Pie arcs narrower than kThinArc along the rim (pixels) are not drawn one by one (see
// ThinArcs); arcs at least kEdgedArc wide get the white edge.
constexpr double kThinArc = 1.5;
constexpr double kEdgedArc = 4.0;

// The angle of (x, y) clockwise from twelve o'clock in radians (0..2 pi), with y pointing down.
// A polynomial for the arc tangent, within 1e-5 radians: a hundredth of a pixel at a rim of 400.
double clockwiseAngle(double x, double y)
{
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    const double large = std::max(ax, ay);
    if (large == 0)
        return 0;
    const double q = std::min(ax, ay) / large;
    const double q2 = q * q;
    double a = q * (0.99997726 + q2 * (-0.33262347 + q2 * (0.19354346 + q2 * (-0.11643287 + q2 * (0.05265332 + q2 * -0.01172120)))));
    if (ay > ax)
        a = std::numbers::pi / 2 - a; // a: the angle above or below the horizontal axis
    if (x >= 0)
        return y < 0 ? std::numbers::pi / 2 - a : std::numbers::pi / 2 + a;
    return y >= 0 ? 3 * std::numbers::pi / 2 - a : 3 * std::numbers::pi / 2 + a;
}

// The arcs of a pie too thin to draw one by one (thousands of them, a tenth of a pixel each:
// antialiasing each as a path took half a second for 10,000), painted as their pixels would
// show them. The circle is cut into cells two pixels long at the rim; each cell holds the thin
// arcs' colours mixed by how much of it each covers. A cell within a wide arc stays empty (that
// arc is drawn on top as a path); one shared with or next to a wide arc is opaque beneath it.
// Each square of two by two pixels of the ring takes the cell its middle falls in, each pixel
// covered by how much of it lies between the ring's radii. The pixels are written a band of
// rows at a time into one small image: a new image of the whole pie per paint cost more in
// fresh memory pages than the writing.
class ThinArcs {
public:
    // `radius`: the pie's, in device pixels.
    explicit ThinArcs(double radius)
        : m_cells(std::size_t(std::clamp(std::ceil(std::numbers::pi * radius), 16.0, 16384.0))), m_mix(m_cells)
    {
    }
    [[nodiscard]] bool empty() const { return m_empty; }

    // An arc from `from` turns clockwise from twelve o'clock, `span` turns long.
    void add(double from, double span, const QColor &color)
    {
        m_empty = false;
        const auto alpha = float(color.alphaF());
        const Mix premultiplied{float(color.redF()) * alpha, float(color.greenF()) * alpha, float(color.blueF()) * alpha, alpha};
        double at = (from - std::floor(from)) * double(m_cells); // in cells, within the circle
        double left = span * double(m_cells);
        while (left > 1e-12) {
            const double cell = std::floor(at);
            const double part = std::min(left, cell + 1 - at);
            Mix &m = m_mix[std::size_t(cell) % m_cells];
            m.red += premultiplied.red * float(part);
            m.green += premultiplied.green * float(part);
            m.blue += premultiplied.blue * float(part);
            m.alpha += premultiplied.alpha * float(part);
            left -= part;
            if (part < cell + 1 - at)
                break;
            at = cell + 1 >= double(m_cells) ? 0 : cell + 1;
        }
    }

    // `center`, `radius` and `innerRadius` (0: a full pie) in the painter's coordinates.
    void paint(QPainter &painter, QPointF center, double radius, double innerRadius, double scale) const
    {
        std::vector<QRgb> colors(m_cells);
        const auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        for (std::size_t i = 0; i < m_cells; ++i) {
            const Mix &m = m_mix[i];
            // Opaque where any thin arc reaches: the rest of such a cell lies under a wide arc.
            const float opaque = m.alpha > 0 ? 1 / m.alpha : 0;
            colors[i] = m.alpha > 0 ? qRgb(byte(m.red * opaque), byte(m.green * opaque), byte(m.blue * opaque)) : 0;
        }
        // A square whose middle falls just inside a wide arc still has pixels on the thin side:
        // the cell next to a thin one takes its colour (the wide arc covers the rest on top).
        const std::vector<QRgb> own = colors;
        for (std::size_t i = 0; i < m_cells; ++i)
            if (own[i] == 0)
                colors[i] = own[(i + m_cells - 1) % m_cells] != 0 ? own[(i + m_cells - 1) % m_cells] : own[(i + 1) % m_cells];
        const double outer = radius * scale;
        const double inner = innerRadius * scale;
        const QPointF c = center * scale;
        const double toCell = double(m_cells) / (2 * std::numbers::pi);
        // Pixels whose centre lies this far (squared) from the centre are wholly inside the ring.
        const double fullOuter = outer > 0.5 ? (outer - 0.5) * (outer - 0.5) : 0;
        const double fullInner = inner > 0 ? (inner + 0.5) * (inner + 0.5) : 0;
        // Squares whose middle lies this far (squared) from the centre are wholly inside too.
        const double squareOuter = outer > 2 ? (outer - 2) * (outer - 2) : -1;
        const double squareInner = inner > 0 ? (inner + 2) * (inner + 2) : 0;
        // The square around the ring, in device pixels, on whole pixels, in bands of rows.
        const int x0 = int(std::floor(c.x() - outer)) - 1;
        const int y0 = int(std::floor(c.y() - outer)) - 1;
        const int side = (int(std::ceil(2 * outer)) + 4) & ~1;
        const int bandRows = std::clamp((16384 / side) & ~1, 2, side);
        QImage band(side, bandRows, QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(scale);
        const auto cover = [&](double dx, double dy) {
            const double d2 = dx * dx + dy * dy;
            if (d2 <= fullOuter && d2 >= fullInner)
                return 1.0;
            const double d = std::sqrt(d2);
            return std::clamp(outer + 0.5 - d, 0.0, 1.0) * (inner > 0 ? std::clamp(d - inner + 0.5, 0.0, 1.0) : 1.0);
        };
        for (int top = 0; top < side; top += bandRows) {
            band.fill(Qt::transparent);
            const int rows = std::min(bandRows, side - top);
            for (int j = 0; j < rows; j += 2) {
                QRgb *lines[2] = {reinterpret_cast<QRgb *>(band.scanLine(j)), reinterpret_cast<QRgb *>(band.scanLine(j + 1))};
                const double dyMiddle = y0 + top + j + 1 - c.y(); // between the two rows
                // Only the squares the ring may touch: within its outer edge's crossings of the rows.
                const double nearest = std::max(0.0, std::abs(dyMiddle) - 1);
                const double reach = (outer + 1) * (outer + 1) - nearest * nearest;
                if (reach <= 0)
                    continue;
                const double half = std::sqrt(reach);
                const int first = std::max(0, int(std::floor((c.x() - half - x0) / 2)) * 2);
                const int last = std::min(side - 2, int(std::ceil((c.x() + half - x0) / 2)) * 2);
                for (int i = first; i <= last; i += 2) {
                    const double dxMiddle = x0 + i + 1 - c.x();
                    const QRgb color = colors[std::min(m_cells - 1, std::size_t(clockwiseAngle(dxMiddle, dyMiddle) * toCell))];
                    if (color == 0)
                        continue;
                    const double middle2 = dxMiddle * dxMiddle + dyMiddle * dyMiddle;
                    if (middle2 <= squareOuter && middle2 >= squareInner) {
                        lines[0][i] = lines[0][i + 1] = lines[1][i] = lines[1][i + 1] = color;
                        continue;
                    }
                    for (int r = 0; r < 2; ++r)
                        for (int k = 0; k < 2; ++k) {
                            const double part = cover(dxMiddle - 0.5 + k, dyMiddle - 0.5 + r);
                            if (part >= 1) {
                                lines[r][i + k] = color;
                            } else if (part > 0) {
                                const int a = int(part * 256);
                                lines[r][i + k] = qRgba(qRed(color) * a >> 8, qGreen(color) * a >> 8, qBlue(color) * a >> 8, 255 * a >> 8);
                            }
                        }
                }
            }
            painter.drawImage(QPointF(x0 / scale, (y0 + top) / scale), band, QRectF(0, 0, side, rows));
        }
    }

private:
    struct Mix {
        float red = 0, green = 0, blue = 0, alpha = 0;
    };
    std::size_t m_cells;
    std::vector<Mix> m_mix;
    bool m_empty = true;
};

// Above this many points a line is drawn column by column, without antialiasing.
constexpr std::size_t kDenseLine = 2000;

// A line of thousands of points, as its pixels show it: within one pixel column the line
// covers every height between the lowest and highest it reaches there (its points and where
// its segments cross the column's edges), and the pen adds a pixel each way. One bar per
// column draws exactly that. Stroking the line itself builds one outline of all its segments,
// and filling that outline took most of a second for 10,000 points.
void paintDenseLine(QPainter &painter, const QPolygonF &line, const QRectF &plotArea, const QColor &color)
{
    const double left = std::floor(plotArea.left()) - 1;
    const int columns = int(std::ceil(plotArea.right()) - left) + 2;
    if (columns <= 0 || line.isEmpty())
        return;
    std::vector<double> lo(std::size_t(columns), std::numeric_limits<double>::infinity());
    std::vector<double> hi(std::size_t(columns), -std::numeric_limits<double>::infinity());
    const auto columnOf = [&](double x) {
        const double c = std::floor(x - left);
        return c >= 0 ? (c < columns ? int(c) : columns - 1) : 0; // not a number: the first column
    };
    const auto reach = [&](int column, double y) {
        lo[std::size_t(column)] = std::min(lo[std::size_t(column)], y);
        hi[std::size_t(column)] = std::max(hi[std::size_t(column)], y);
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QPointF p = line[i];
        const int column = columnOf(p.x());
        reach(column, p.y());
        if (i + 1 == line.size())
            break;
        // A segment reaching into other columns crosses each edge between them at one height.
        const QPointF q = line[i + 1];
        const int other = columnOf(q.x());
        const int step = other > column ? 1 : -1;
        for (int c = column; c != other; c += step) {
            const double edgeX = left + double(step > 0 ? c + 1 : c);
            const double t = std::clamp((edgeX - p.x()) / (q.x() - p.x()), 0.0, 1.0);
            const double y = p.y() + t * (q.y() - p.y());
            reach(c, y);
            reach(c + step, y);
        }
    }
    for (int c = 0; c < columns; ++c)
        if (lo[std::size_t(c)] <= hi[std::size_t(c)])
            painter.fillRect(QRectF(left + c - 0.5, lo[std::size_t(c)] - 1, 2, hi[std::size_t(c)] - lo[std::size_t(c)] + 2), color);
}

} // namespace

QFont ChartCanvas::textFont() { return chartFont(); }

ChartCanvas::ChartCanvas(ChartPlot plot, QWidget *parent) : QWidget(parent), m_plot(std::move(plot))
{
    setObjectName(QStringLiteral("chartCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (isBarChart()) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(false);
        grabGesture(Qt::PinchGesture);
        setAccessibleDescription(kZoomHint);
    }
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

// Where a bar chart's parts sit in an area: the plot, the names' room and the shown categories.
struct ChartCanvas::BarGeometry {
    bool horizontal = true;    // categories down the left (true) or along the bottom
    QRectF plotArea;
    double lineHeight = 0;
    double widestTick = 0;
    double labelRoom = 0;      // horizontal: the names' column width; vertical: the strip's height
    double first = 0;          // the window's first category (fractional)
    double span = 1;           // categories in the window
    double band = 0;           // pixels per category along the category axis
    std::vector<double> ticks;
    double shownLo = 0;        // the value axis
    double shownHi = 1;
    [[nodiscard]] double axisStart() const { return horizontal ? plotArea.top() : plotArea.left(); }
    [[nodiscard]] double axisLength() const { return horizontal ? plotArea.height() : plotArea.width(); }
    // The start of category i along the category axis.
    [[nodiscard]] double at(double i) const { return axisStart() + (i - first) * band; }
};

ChartCanvas::BarGeometry ChartCanvas::barGeometry(const QFont &font, const QRectF &area) const
{
    const QFontMetricsF fm(font);
    BarGeometry g;
    g.horizontal = m_plot.kind == ChartPlot::Kind::horizontalBars;
    const std::size_t n = std::size_t(m_plot.categories.size());
    const Range range = valueRange(m_plot);
    g.ticks = niceTicks(range.lo, range.hi, 4);
    g.shownLo = std::min(range.lo, g.ticks.front());
    g.shownHi = std::max(range.hi, g.ticks.back());
    TextWidths &widths = textWidths(font);
    double widestLabel = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 4000); ++i)
        widestLabel = std::max(widestLabel, widths.of(m_plot.categories[qsizetype(i)]));
    for (double t : g.ticks)
        g.widestTick = std::max(g.widestTick, fm.horizontalAdvance(tickText(t)));
    g.lineHeight = fm.height();
    if (g.horizontal) {
        g.labelRoom = std::min(area.width() * 0.3, widestLabel + 8);
        g.plotArea = area.adjusted(g.labelRoom, 6, -std::max(8.0, g.widestTick / 2), -(g.lineHeight + 8));
    } else {
        const double slant = 30.0 * std::numbers::pi / 180.0;
        g.labelRoom = m_plot.slantedLabels
                          ? std::min(area.height() * 0.35, std::min(widestLabel, 140.0) * std::sin(slant) + g.lineHeight + 6)
                          : g.lineHeight + 8;
        // Slanted labels reach left of their bar: the first one must not run off the chart.
        const double slantReach = m_plot.slantedLabels ? std::min(widestLabel, 140.0) * std::cos(slant) + 2 : 0;
        g.plotArea = area.adjusted(std::max(g.widestTick + 10, slantReach), 8, -8, -g.labelRoom);
    }
    g.first = m_first;
    g.span = n == 0 ? 1 : viewSpan();
    g.band = g.axisLength() / g.span;
    return g;
}

bool ChartCanvas::isBarChart() const
{
    return m_plot.kind == ChartPlot::Kind::horizontalBars || m_plot.kind == ChartPlot::Kind::verticalBars;
}

double ChartCanvas::viewSpan() const
{
    const double n = double(m_plot.categories.size());
    return m_span > 0 ? std::min(m_span, n) : n;
}

void ChartCanvas::setWindow(double first, double span)
{
    const double n = double(m_plot.categories.size());
    if (n <= 0)
        return;
    span = std::clamp(span, std::min(1.0, n), n);
    first = std::clamp(first, 0.0, n - span);
    if (first == m_first && span == viewSpan())
        return;
    m_first = first;
    m_span = span >= n ? 0 : span;
    update();
    Q_EMIT viewChanged();
}

void ChartCanvas::zoom(double factor, double anchor)
{
    if (!isBarChart() || !(factor > 0) || !std::isfinite(factor))
        return;
    const double span = viewSpan();
    const double newSpan = span / factor;
    const double pinned = m_first + std::clamp(anchor, 0.0, 1.0) * span;
    const double n = double(m_plot.categories.size());
    const double clamped = std::clamp(newSpan, std::min(1.0, n), n);
    setWindow(pinned - std::clamp(anchor, 0.0, 1.0) * clamped, clamped);
}

void ChartCanvas::pan(double categories)
{
    if (isBarChart())
        setWindow(m_first + categories, viewSpan());
}

void ChartCanvas::resetView()
{
    setWindow(0, double(m_plot.categories.size()));
}

std::optional<int> ChartCanvas::categoryAt(QPointF point) const
{
    const qsizetype n = m_plot.categories.size();
    if (!isBarChart() || n == 0)
        return std::nullopt;
    const BarGeometry g = barGeometry(chartFont(), QRectF(rect()));
    const QRectF &p = g.plotArea;
    // The bars and the names beside them both answer.
    const bool across = g.horizontal ? point.x() >= rect().left() && point.x() <= p.right()
                                     : point.y() >= p.top() && point.y() <= rect().bottom();
    const double along = g.horizontal ? point.y() : point.x();
    if (!across || along < g.axisStart() || along > g.axisStart() + g.axisLength() || !(g.band > 0))
        return std::nullopt;
    const int index = int(std::floor((along - g.axisStart()) / g.band + g.first));
    if (index < 0 || index >= n)
        return std::nullopt;
    return index;
}

QString ChartCanvas::barText(int category) const
{
    if (category < 0 || category >= m_plot.categories.size())
        return {};
    QStringList values;
    for (std::size_t s = 0; s < std::max<std::size_t>(1, m_plot.series.size()); ++s)
        values << QString::number(valueAt(m_plot, s, std::size_t(category)), 'g', 15);
    return m_plot.categories[category] + QStringLiteral(": ") + values.join(QStringLiteral(", "));
}

void ChartCanvas::select(int category)
{
    if (category < -1 || category >= m_plot.categories.size())
        category = -1;
    if (category >= 0) {
        // The window slides to keep the selected bar in its middle.
        const double span = viewSpan();
        if (span < double(m_plot.categories.size()))
            setWindow(double(category) + 0.5 - span / 2, span);
    }
    if (category == m_selected)
        return;
    m_selected = category;
    update();
    Q_EMIT selectionChanged(category);
}

bool ChartCanvas::namesCut() const
{
    if (!isBarChart() || m_plot.categories.isEmpty())
        return false;
    return namesCutIn(barGeometry(chartFont(), QRectF(rect())), chartFont());
}

bool ChartCanvas::namesCutIn(const BarGeometry &g, const QFont &font) const
{
    const double slant = 30.0 * std::numbers::pi / 180.0;
    TextWidths &widths = textWidths(font);
    const qsizetype n = m_plot.categories.size();
    const auto last = std::min<qsizetype>(n, qsizetype(std::ceil(g.first + g.span)));
    // Down the left a name must fit its row and the names' column; along the bottom its share.
    const double needed = g.horizontal ? g.lineHeight : m_plot.slantedLabels ? g.lineHeight * 1.1 / std::sin(slant) : 0;
    // Checked up to a few thousand names: beyond that rows are far thinner than a line anyway.
    for (qsizetype i = qsizetype(std::floor(g.first)); i < last && i < qsizetype(std::floor(g.first)) + 4000; ++i) {
        const double width = widths.of(m_plot.categories[i]);
        if (g.horizontal) {
            if (g.band < needed || width > g.labelRoom - 8)
                return true;
        } else if (m_plot.slantedLabels) {
            if (g.band < needed || width > std::max((g.labelRoom - g.lineHeight) / std::sin(slant), 20.0))
                return true;
        } else if (width + 4 > g.band) {
            return true;
        }
    }
    return false;
}

QString ChartCanvas::infoText() const
{
    if (m_selected >= 0)
        return barText(m_selected);
    return namesCut() ? kZoomHint : QString();
}

bool ChartCanvas::event(QEvent *event)
{
    if (isBarChart()) {
        switch (event->type()) {
        case QEvent::ToolTip: {
            auto *help = static_cast<QHelpEvent *>(event);
            if (const std::optional<int> at = categoryAt(help->pos()))
                QToolTip::showText(help->globalPos(), barText(*at), this);
            else
                QToolTip::hideText();
            return true;
        }
        case QEvent::NativeGesture: {
            // A touchpad's pinch.
            auto *gesture = static_cast<QNativeGestureEvent *>(event);
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                const QRectF area = barGeometry(chartFont(), QRectF(rect())).plotArea;
                const double anchor = m_plot.kind == ChartPlot::Kind::horizontalBars
                                          ? (gesture->position().y() - area.top()) / std::max(1.0, area.height())
                                          : (gesture->position().x() - area.left()) / std::max(1.0, area.width());
                zoom(1.0 + gesture->value(), anchor);
                return true;
            }
            break;
        }
        case QEvent::Gesture: {
            // A touch screen's pinch.
            auto *gestures = static_cast<QGestureEvent *>(event);
            if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
                if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
                    const QPointF centre = mapFromGlobal(pinch->centerPoint());
                    const QRectF area = barGeometry(chartFont(), QRectF(rect())).plotArea;
                    const double anchor = m_plot.kind == ChartPlot::Kind::horizontalBars
                                              ? (centre.y() - area.top()) / std::max(1.0, area.height())
                                              : (centre.x() - area.left()) / std::max(1.0, area.width());
                    zoom(pinch->scaleFactor(), anchor);
                }
                gestures->accept(pinch);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void ChartCanvas::wheelEvent(QWheelEvent *event)
{
    if (!isBarChart() || m_plot.categories.isEmpty()) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    const BarGeometry g = barGeometry(chartFont(), QRectF(rect()));
    const bool horizontal = m_plot.kind == ChartPlot::Kind::horizontalBars;
    if (delta.y() == 0 || (event->modifiers() & Qt::ShiftModifier)) {
        // A sideways wheel, or shift with the wheel, pans: a notch moves by three bars.
        const int notches = delta.x() != 0 ? delta.x() : delta.y();
        if (notches == 0 || viewSpan() >= double(m_plot.categories.size())) {
            event->ignore();
            return;
        }
        pan(-double(notches) / 120.0 * 3.0);
        event->accept();
        return;
    }
    // Turning the wheel out on the whole chart is left to the page, which scrolls.
    if (delta.y() < 0 && viewSpan() >= double(m_plot.categories.size())) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    const double anchor = horizontal ? (at.y() - g.plotArea.top()) / std::max(1.0, g.plotArea.height())
                                     : (at.x() - g.plotArea.left()) / std::max(1.0, g.plotArea.width());
    zoom(std::pow(1.2, double(delta.y()) / 120.0), anchor);
    event->accept();
}

void ChartCanvas::mousePressEvent(QMouseEvent *event)
{
    if (!isBarChart() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = event->position();
    m_pressFirst = m_first;
    m_dragged = false;
    event->accept();
}

void ChartCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF moved = event->position() - *m_pressAt;
    const bool horizontal = m_plot.kind == ChartPlot::Kind::horizontalBars;
    const double along = horizontal ? moved.y() : moved.x();
    if (!m_dragged && std::abs(along) < 4)
        return;
    m_dragged = true;
    const BarGeometry g = barGeometry(chartFont(), QRectF(rect()));
    if (g.band > 0)
        setWindow(m_pressFirst - along / g.band, viewSpan());
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ChartCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (!m_dragged)
        select(categoryAt(event->position()).value_or(-1));
    m_pressAt.reset();
    m_dragged = false;
    unsetCursor();
    event->accept();
}

void ChartCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!isBarChart()) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    resetView();
    event->accept();
}

void ChartCanvas::keyPressEvent(QKeyEvent *event)
{
    if (!isBarChart() || m_plot.categories.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = int(m_plot.categories.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        select(std::max(0, m_selected < 0 ? int(m_first) : m_selected - 1));
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        select(std::min(last, m_selected < 0 ? int(m_first) : m_selected + 1));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoom(1.5);
        break;
    case Qt::Key_Minus:
        zoom(1 / 1.5);
        break;
    case Qt::Key_Home:
    case Qt::Key_0:
        resetView();
        break;
    case Qt::Key_Escape:
        select(-1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ChartCanvas::paintBars(QPainter &painter, const QRectF &area) const
{
    const QFontMetricsF fm(painter.font());
    const std::size_t n = std::size_t(m_plot.categories.size());
    const std::size_t seriesCount = std::max<std::size_t>(1, m_plot.series.size());
    const BarGeometry g = barGeometry(painter.font(), area);
    const QRectF &plotArea = g.plotArea;
    const Range shown{g.shownLo, g.shownHi};
    const double lineHeight = g.lineHeight;
    // The categories the window shows, whole or in part.
    const std::size_t from = std::min(n, std::size_t(std::max(0.0, std::floor(g.first))));
    const std::size_t to = std::min(n, std::size_t(std::max(0.0, std::ceil(g.first + g.span))));
    const bool zoomed = n > 0 && g.span < double(n);

    if (g.horizontal) {
        const auto xOf = [&](double v) { return plotArea.left() + (v - shown.lo) / (shown.hi - shown.lo) * plotArea.width(); };
        for (double t : g.ticks)
            hairline(painter, QPointF(xOf(t), plotArea.top()), QPointF(xOf(t), plotArea.bottom()), kGrid);
        painter.setPen(kText);
        for (double t : g.ticks) {
            const QString text = tickText(t);
            painter.drawText(QRectF(xOf(t) - 40, plotArea.bottom() + 4, 80, lineHeight), Qt::AlignHCenter | Qt::AlignTop, text);
        }
    } else {
        const auto yOf = [&](double v) { return plotArea.bottom() - (v - shown.lo) / (shown.hi - shown.lo) * plotArea.height(); };
        for (double t : g.ticks)
            hairline(painter, QPointF(plotArea.left(), yOf(t)), QPointF(plotArea.right(), yOf(t)), kGrid);
        painter.setPen(kText);
        for (double t : g.ticks)
            painter.drawText(QRectF(area.left(), yOf(t) - lineHeight / 2, g.widestTick + 6, lineHeight),
                             Qt::AlignRight | Qt::AlignVCenter, tickText(t));
    }
    if (n == 0) {
        if (!g.horizontal) {
            const auto yOf = [&](double v) { return plotArea.bottom() - (v - shown.lo) / (shown.hi - shown.lo) * plotArea.height(); };
            hairline(painter, QPointF(plotArea.left(), yOf(0)), QPointF(plotArea.right(), yOf(0)), kAxis);
        }
        return;
    }

    const double thickness = std::max(g.band * 0.8 / double(seriesCount), 0.5);
    painter.save();
    painter.setClipRect(plotArea.adjusted(-1, -1, 1, 1));
    if (m_selected >= 0 && std::size_t(m_selected) >= from && std::size_t(m_selected) < to) {
        // The selected bar's whole band is shaded behind it, so even a bar thinner than a pixel
        // is found.
        const double start = g.at(double(m_selected));
        const QRectF band = g.horizontal ? QRectF(plotArea.left(), start, plotArea.width(), std::max(g.band, 2.0))
                                         : QRectF(start, plotArea.top(), std::max(g.band, 2.0), plotArea.height());
        painter.fillRect(band, QColor(0, 0, 0, 28));
    }
    for (std::size_t i = from; i < to; ++i) {
        const double start = g.at(double(i)) + g.band * 0.1;
        for (std::size_t s = 0; s < seriesCount; ++s) {
            const double v = valueAt(m_plot, s, i);
            QRectF bar;
            if (g.horizontal) {
                const double x0 = plotArea.left() + (0 - shown.lo) / (shown.hi - shown.lo) * plotArea.width();
                const double x1 = plotArea.left() + (v - shown.lo) / (shown.hi - shown.lo) * plotArea.width();
                bar = QRectF(std::min(x0, x1), start + double(s) * thickness, std::max(std::abs(x1 - x0), 0.5), thickness);
            } else {
                const double y0 = plotArea.bottom() - (0 - shown.lo) / (shown.hi - shown.lo) * plotArea.height();
                const double y1 = plotArea.bottom() - (v - shown.lo) / (shown.hi - shown.lo) * plotArea.height();
                bar = QRectF(start + double(s) * thickness, std::min(y0, y1), thickness, std::max(std::abs(y1 - y0), 0.5));
            }
            painter.fillRect(bar, colorOf(m_plot, i, s));
        }
    }
    painter.restore();

    // The names: each beside its bar when it fits, shortened when it is longer than its room, and
    // thinned out when the rows are too close; the tooltip, the selection and zooming give them all.
    painter.save();
    painter.setClipRect(g.horizontal ? QRectF(area.left(), plotArea.top() - lineHeight / 2, g.labelRoom, plotArea.height() + lineHeight)
                                     : QRectF(area.left(), plotArea.bottom(), area.width(), area.bottom() - plotArea.bottom()));
    painter.setPen(kText);
    const double slant = 30.0 * std::numbers::pi / 180.0;
    if (g.horizontal) {
        const std::size_t step = g.band >= lineHeight ? 1 : std::size_t(std::ceil(lineHeight / std::max(g.band, 1e-6)));
        for (std::size_t i = from - from % step; i < to; i += step) {
            const double middle = g.at(double(i) + 0.5);
            const QString text = fm.elidedText(m_plot.categories[qsizetype(i)], Qt::ElideRight, g.labelRoom - 8);
            painter.drawText(QRectF(area.left(), middle - lineHeight / 2, g.labelRoom - 6, lineHeight),
                             Qt::AlignRight | Qt::AlignVCenter, text);
        }
    } else {
        TextWidths &widths = textWidths(painter.font());
        double widest = 0;
        for (std::size_t i = from; i < std::min(to, from + 4000); ++i)
            widest = std::max(widest, widths.of(m_plot.categories[qsizetype(i)]));
        // Slanted labels are parallel lines: a line's height apart across their slant means twice
        // that along the axis at 30 degrees (closer, neighbours wrote over each other).
        const double needed = m_plot.slantedLabels ? lineHeight * 1.1 / std::sin(slant) : std::min(widest, 80.0) + 6;
        const std::size_t step = g.band >= needed ? 1 : std::size_t(std::ceil(needed / std::max(g.band, 1e-6)));
        const double maxText = m_plot.slantedLabels ? (g.labelRoom - lineHeight) / std::sin(slant) : g.band * double(step) - 4;
        for (std::size_t i = from - from % step; i < to; i += step) {
            const double middle = g.at(double(i) + 0.5);
            const QString text = fm.elidedText(m_plot.categories[qsizetype(i)], Qt::ElideRight, std::max(maxText, 20.0));
            if (m_plot.slantedLabels) {
                painter.save();
                painter.translate(middle, plotArea.bottom() + 4);
                painter.rotate(-30);
                painter.drawText(QRectF(-maxText, 0, maxText, lineHeight), Qt::AlignRight | Qt::AlignTop, text);
                painter.restore();
            } else {
                painter.drawText(QRectF(middle - maxText / 2, plotArea.bottom() + 4, maxText, lineHeight),
                                 Qt::AlignHCenter | Qt::AlignTop, text);
            }
        }
    }
    painter.restore();

    if (g.horizontal) {
        const double x0 = plotArea.left() + (0 - shown.lo) / (shown.hi - shown.lo) * plotArea.width();
        hairline(painter, QPointF(x0, plotArea.top()), QPointF(x0, plotArea.bottom()), kAxis);
    } else {
        const double y0 = plotArea.bottom() - (0 - shown.lo) / (shown.hi - shown.lo) * plotArea.height();
        hairline(painter, QPointF(plotArea.left(), y0), QPointF(plotArea.right(), y0), kAxis);
    }

    if (zoomed) {
        // Where the window sits in the whole chart: a thin track along the category axis.
        const double length = g.axisLength();
        const double thumbStart = g.axisStart() + g.first / double(n) * length;
        const double thumbLength = std::max(6.0, g.span / double(n) * length);
        const QRectF track = g.horizontal ? QRectF(plotArea.right() + 2, plotArea.top(), 3, length)
                                          : QRectF(plotArea.left(), plotArea.top() - 6, length, 3);
        const QRectF thumb = g.horizontal ? QRectF(track.left(), thumbStart, 3, thumbLength)
                                          : QRectF(thumbStart, track.top(), thumbLength, 3);
        painter.fillRect(track, QColor(0, 0, 0, 20));
        painter.fillRect(thumb, QColor(0, 0, 0, 110));
    }

    // The selected bar's name and value, or the hint that names are cut, over the plot's top left
    // (a box wider than the panel that holds it loses its right side, never its left).
    const QString info = m_selected >= 0 ? barText(m_selected) : (namesCutIn(g, painter.font()) ? kZoomHint : QString());
    if (!info.isEmpty()) {
        const QString shownText = fm.elidedText(info, Qt::ElideMiddle, std::max(40.0, plotArea.width() - 8));
        const double w = fm.horizontalAdvance(shownText) + 10;
        const QRectF box(plotArea.left() + 2, plotArea.top(), w, lineHeight + 4);
        painter.fillRect(box, QColor(255, 255, 255, 220));
        painter.setPen(m_selected >= 0 ? kText : QColor(0, 0, 0, 140));
        painter.drawText(box, Qt::AlignCenter, shownText);
    }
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
    for (double t : ticks)
        hairline(painter, QPointF(plotArea.left(), yOf(t)), QPointF(plotArea.right(), yOf(t)), kGrid);
    painter.setPen(kText);
    for (double t : ticks)
        painter.drawText(QRectF(area.left(), yOf(t) - lineHeight / 2, widestTick + 6, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         tickText(t));
    hairline(painter, plotArea.bottomLeft(), plotArea.bottomRight(), kAxis);
    if (n == 0)
        return;
    // Position ticks, thinned so their texts do not run into each other.
    painter.setPen(kText);
    TextWidths &widths = textWidths(painter.font());
    double widestX = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 4000); ++i)
        widestX = std::max(widestX, widths.of(i < std::size_t(m_plot.xTickLabels.size()) ? m_plot.xTickLabels[qsizetype(i)]
                                                                                         : QString::number(i)));
    const double spacing = plotArea.width() / double(std::max<std::size_t>(1, n - 1));
    const std::size_t step = std::max<std::size_t>(1, std::size_t(std::ceil((widestX + 8) / std::max(spacing, 1e-6))));
    for (std::size_t i = 0; i < n; i += step) {
        const QString text = i < std::size_t(m_plot.xTickLabels.size()) ? m_plot.xTickLabels[qsizetype(i)] : QString::number(i);
        painter.drawText(QRectF(xOf(xAt(i)) - widestX / 2 - 4, plotArea.bottom() + 4, widestX + 8, lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
    const bool dense = n > kDenseLine;
    painter.setRenderHint(QPainter::Antialiasing, !dense);
    for (std::size_t s = 0; s < m_plot.series.size(); ++s) {
        QPolygonF line;
        line.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i)
            line << QPointF(xOf(xAt(i)), yOf(valueAt(m_plot, s, i)));
        const QColor color = m_plot.colorByCategory ? colorOf(m_plot, 0, 0) : colorOf(m_plot, 0, s);
        if (dense) {
            paintDenseLine(painter, line, plotArea, color);
            continue;
        }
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
    TextWidths &widths = textWidths(painter.font());
    double widestLabel = 0;
    for (const QString &label : m_plot.arcLabels)
        widestLabel = std::max(widestLabel, widths.of(label));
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
    // Thin arcs are painted together (ThinArcs), wider ones one by one on top. The white
    // edge between arcs is drawn only where an arc is wide enough to show its colour beside it:
    // around thousands of thin arcs it painted the pie white.
    const double rimPerDegree = radius * std::numbers::pi / 180.0;
    const double thinBelow = kThinArc / rimPerDegree;
    const double edgedFrom = kEdgedArc / rimPerDegree;
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    ThinArcs thin(radius * scale);
    double start = 90.0; // twelve o'clock, going clockwise
    for (std::size_t i = 0; i < n; ++i) {
        const double span = std::max(0.0, valueAt(m_plot, 0, i)) / sum * 360.0;
        if (span > 0 && span < thinBelow)
            thin.add((90.0 - start) / 360.0, span / 360.0, colorOf(m_plot, i, 0));
        start -= span;
    }
    if (!thin.empty())
        thin.paint(painter, center, radius, ring > 0 ? radius - ring : 0, scale);
    start = 90.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double span = std::max(0.0, valueAt(m_plot, 0, i)) / sum * 360.0;
        if (span >= thinBelow) {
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
            painter.setPen(span >= edgedFrom ? QPen(Qt::white, n > 500 ? 0 : 1) : QPen(Qt::NoPen));
            painter.setBrush(colorOf(m_plot, i, 0));
            painter.drawPath(arc);
        }
        start -= span;
    }

    // Each arc's label outside its middle, where it does not cover a label already written.
    std::vector<QRectF> placed;
    painter.setPen(kText);
    start = 90.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double span = std::max(0.0, valueAt(m_plot, 0, i)) / sum * 360.0;
        if (span <= 0)
            continue;
        if (i < std::size_t(m_plot.arcLabels.size()) && (n <= 400 || span >= 3.6)) {
            const double middle = (start - span / 2) * std::numbers::pi / 180.0;
            const QString &text = m_plot.arcLabels[qsizetype(i)];
            const double w = fm.horizontalAdvance(text) + 4;
            const QPointF anchor(center.x() + (radius + 6) * std::cos(middle), center.y() - (radius + 6) * std::sin(middle));
            QRectF box(anchor.x() - (std::cos(middle) < 0 ? w : 0), anchor.y() - fm.height() / 2, w, fm.height());
            if (std::abs(std::cos(middle)) < 0.2)
                box.moveLeft(anchor.x() - w / 2);
            if (std::none_of(placed.cbegin(), placed.cend(), [&](const QRectF &r) { return r.intersects(box); })) {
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
    TextWidths &widths = textWidths(chartFont());
    m_itemWidths.reserve(std::size_t(m_labels.size()));
    for (const QString &label : m_labels)
        m_itemWidths.push_back(32 + 4 + int(std::ceil(widths.of(legendText(label)))) + 2);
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
    // Asked again and again while the layouts settle: counted once per width, without placing
    // every item.
    width = std::max(width, 40);
    if (width != m_heightWidth) {
        int rows = 0;
        int x = 4;
        for (int itemWidth : m_itemWidths) {
            if (rows == 0 || (x > 4 && x + itemWidth > width)) {
                x = 4;
                ++rows;
            }
            x += itemWidth + 4;
        }
        m_height = m_topInset + rows * (32 + 4);
        m_heightWidth = width;
    }
    return m_height;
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
