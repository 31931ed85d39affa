// The canvas draws charts of thousands of points by what their pixels show: thin pie arcs mixed,
// dense lines column by column, texts measured by their characters. These tests look at the
// pixels it paints and the legend it lays out.
#include "ui/charts/chart_canvas.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// `scale`: device pixels per logical pixel, as on a high-density screen.
QImage paint(const ChartPlot &plot, QSize size, double scale = 1)
{
    ChartCanvas canvas(plot);
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    canvas.paintOn(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString text(QColor c) { return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

const QColor kRed(220, 0, 0);
const QColor kBlue(0, 0, 220);
const QColor kGreen(0, 160, 0);
const QColor kPurple(110, 0, 110); // red and blue mixed half and half

// A pie of 400 x 400 without labels: centre (200, 200), radius 190.
TEST(ChartCanvas, ThousandsOfThinPieArcsShowTheirColoursAndAWideOneItsOwn)
{
    struct Probe {
        double degrees; // clockwise from twelve o'clock
        double radius;
        QColor expected;
    };
    struct Case {
        const char *name;
        std::function<double(int)> value;
        std::function<QColor(int)> color;
        double ring;
        std::vector<Probe> probes;
        double scale = 1;
    } cases[] = {
        {"first half red, second blue: clockwise from twelve",
         [](int) { return 1.0; }, [](int i) { return i < 5000 ? kRed : kBlue; }, 0,
         {{90, 95, kRed}, {270, 95, kBlue}, {45, 180, kRed}, {225, 20, kBlue}}},
        {"red and blue in turn mix to purple",
         [](int) { return 1.0; }, [](int i) { return i % 2 ? kBlue : kRed; }, 0,
         {{90, 95, kPurple}, {180, 150, kPurple}, {300, 40, kPurple}}},
        {"a ring leaves its middle empty",
         [](int) { return 1.0; }, [](int i) { return i < 5000 ? kRed : kBlue; }, 40,
         {{90, 170, kRed}, {270, 170, kBlue}, {90, 100, Qt::white}, {0, 0, Qt::white}}},
        {"a wide arc among thin ones keeps its own colour",
         [](int i) { return i == 0 ? 10000.0 : 1.0; }, [](int i) { return i == 0 ? kGreen : i % 2 ? kBlue : kRed; }, 0,
         {{90, 95, kGreen}, {60, 180, kGreen}, {270, 95, kPurple}}},
        {"on a screen of two device pixels to one",
         [](int) { return 1.0; }, [](int i) { return i < 5000 ? kRed : kBlue; }, 40,
         {{90, 170, kRed}, {270, 170, kBlue}, {90, 100, Qt::white}, {45, 185, kRed}}, 2},
    };
    for (const Case &c : cases) {
        ChartPlot plot;
        plot.kind = ChartPlot::Kind::pie;
        plot.arcWidth = c.ring;
        plot.series.emplace_back();
        for (int i = 0; i < 10000; ++i) {
            plot.categories << QString::number(i);
            plot.series[0].push_back(c.value(i));
            plot.colors.push_back(c.color(i));
        }
        const QImage image = paint(plot, QSize(400, 400), c.scale);
        for (const Probe &p : c.probes) {
            const double a = p.degrees * std::numbers::pi / 180;
            const QColor seen = image.pixelColor(int((200 + p.radius * std::sin(a)) * c.scale),
                                                 int((200 - p.radius * std::cos(a)) * c.scale));
            EXPECT_TRUE(near(seen, p.expected, 14)) << c.name << " at " << p.degrees << " degrees, radius " << p.radius << ": "
                                                    << text(seen).toStdString() << " instead of "
                                                    << text(p.expected).toStdString();
        }
        // Thousands of thin arcs once drew a white edge each: the pie came out white.
        int white = 0;
        int inside = 0;
        for (int y = 20; y < 380; y += 3)
            for (int x = 20; x < 380; x += 3) {
                const double r = std::hypot(x + 0.5 - 200, y + 0.5 - 200);
                const QPoint device(int(x * c.scale), int(y * c.scale));
                if (r > 185 || r < (c.ring > 0 ? 190 - c.ring + 5 : 5))
                    continue;
                ++inside;
                white += near(image.pixelColor(device), Qt::white, 40) ? 1 : 0;
            }
        EXPECT_GT(inside, 1000) << c.name;
        EXPECT_LT(white, inside / 50) << c.name << ": white pixels within the pie";
    }
}

// A line of 10,000 points, flat but for one peak and one trough, drawn in a colour nothing else
// uses: every column along the line holds it, the peak and trough reach the top and bottom of the
// plot at their places, and elsewhere the line stays thin.
TEST(ChartCanvas, ADenseLineKeepsItsPeaksAndStaysWhole)
{
    ChartPlot plot;
    plot.kind = ChartPlot::Kind::line;
    plot.colorByCategory = false;
    plot.colors = {kGreen};
    plot.series.emplace_back();
    for (int i = 0; i < 10000; ++i) {
        plot.categories << QString::number(i);
        plot.series[0].push_back(i == 5000 ? 1000 : i == 7000 ? 0 : 500);
    }
    const QImage image = paint(plot, QSize(600, 300));
    std::vector<int> top(image.width(), -1);
    std::vector<int> bottom(image.width(), -1);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == kGreen) {
                if (top[x] < 0)
                    top[x] = y;
                bottom[x] = y;
            }
    const auto first = std::find_if(top.cbegin(), top.cend(), [](int y) { return y >= 0; }) - top.cbegin();
    const auto last = top.crend() - std::find_if(top.crbegin(), top.crend(), [](int y) { return y >= 0; }) - 1;
    ASSERT_GT(last - first, 400) << "the line spans the plot";
    for (auto x = first; x <= last; ++x)
        ASSERT_GE(top[x], 0) << "a gap in the line at column " << x;
    const auto highest = std::min_element(top.cbegin() + first, top.cbegin() + last + 1) - top.cbegin();
    const auto lowest = std::max_element(bottom.cbegin() + first, bottom.cbegin() + last + 1) - bottom.cbegin();
    const double span = double(last - first);
    EXPECT_NEAR(double(highest - first) / span, 0.5, 0.01) << "the peak at the middle point";
    EXPECT_NEAR(double(lowest - first) / span, 0.7, 0.01) << "the trough at 70%";
    const int flat = bottom[first + std::size_t(span * 0.25)] - top[first + std::size_t(span * 0.25)];
    EXPECT_LE(flat, 3) << "the flat stretch is a thin line";
    EXPECT_GT(bottom[lowest] - top[highest], 200) << "peak and trough reach the plot's top and bottom";
}

// A legend item is as wide as its shown text: Latin texts are measured by their characters,
// texts in other scripts shaped whole; either way within a pixel of the shaped width.
TEST(ChartCanvas, LegendItemsAreAsWideAsTheirTexts)
{
    const QStringList labels{QStringLiteral("Item 4711"), QStringLiteral("Wolf & Söhne GmbH"), QStringLiteral("AVATAR Ltd. office"),
                             QStringLiteral("سلام عليكم"), QStringLiteral("東京 2024"), QStringLiteral("e\u0301te\u0301")};
    const ChartLegend legend(labels, 4);
    const QFontMetricsF metrics(ChartCanvas::textFont());
    for (int i = 0; i < labels.size(); ++i) {
        const double shaped = metrics.horizontalAdvance(ChartLegend::legendText(labels[i]));
        EXPECT_NEAR(legend.itemWidth(i), 32 + 4 + shaped + 2, 1.5) << labels[i].toStdString();
    }
}

// The legend is as high as its rows of items 32 high and 4 apart, wrapping before an item that
// would run past the width, and asked again for another width it counts afresh.
TEST(ChartCanvas, LegendHeightCountsItsRows)
{
    QStringList labels;
    for (int i = 0; i < 500; ++i)
        labels << QStringLiteral("Item %1").arg(i * 37);
    const ChartLegend legend(labels, 4);
    for (int width : {10, 120, 390, 700, 120}) {
        int rows = 0;
        int x = 4;
        for (int i = 0; i < labels.size(); ++i) {
            if (rows == 0 || (x > 4 && x + legend.itemWidth(i) > std::max(width, 40))) {
                x = 4;
                ++rows;
            }
            x += legend.itemWidth(i) + 4;
        }
        EXPECT_EQ(legend.heightForWidth(width), 4 + rows * 36) << "width " << width;
    }
    EXPECT_EQ(ChartLegend({}, 4).heightForWidth(300), 4) << "an empty legend is its inset";
}


// ---- bar charts: a window the user zooms, pans and reads ----

ChartPlot barPlot(ChartPlot::Kind kind, const QStringList &names)
{
    ChartPlot plot;
    plot.kind = kind;
    plot.slantedLabels = kind == ChartPlot::Kind::verticalBars;
    plot.categories = names;
    std::vector<double> values;
    for (qsizetype i = 0; i < names.size(); ++i)
        values.push_back(double(i % 9 + 1));
    plot.series.push_back(std::move(values));
    return plot;
}

QStringList numbered(const char *prefix, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("%1 %2").arg(QString::fromLatin1(prefix)).arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

// The middle of a category's band, where a click or a pointer finds its bar.
QPointF middleOf(const ChartCanvas &canvas, int category)
{
    // Bars of a crowded chart are thinner than a pixel: looked for in tenths of one.
    const bool horizontal = canvas.plot().kind == ChartPlot::Kind::horizontalBars;
    const QPointF step = horizontal ? QPointF(0, 0.1) : QPointF(0.1, 0);
    QPointF p = horizontal ? QPointF(canvas.width() * 0.6, 0) : QPointF(0, canvas.height() * 0.3);
    for (; (horizontal ? p.y() : p.x()) < (horizontal ? canvas.height() : canvas.width()); p += step) {
        if (canvas.categoryAt(p) == category) {
            QPointF end = p;
            while (canvas.categoryAt(end + step) == category)
                end += step;
            return (p + end) / 2;
        }
    }
    return {-1, -1};
}

void send(ChartCanvas &canvas, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, canvas.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &event);
}

bool wheel(ChartCanvas &canvas, QPointF at, QPoint delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&canvas, &event);
    return event.isAccepted();
}

TEST(ChartCanvasBars, NamesThatDoNotFitAreSaidAndEachCanBeRead)
{
    const QString longName = QStringLiteral("A customer whose trading name runs on well past any column");
    struct Case {
        const char *name;
        ChartPlot plot;
        QSize size;
        bool cutAtFirst;
    } cases[] = {
        {"300 bars along the bottom", barPlot(ChartPlot::Kind::verticalBars, numbered("Item", 300)), {600, 300}, true},
        {"300 bars down the left", barPlot(ChartPlot::Kind::horizontalBars, numbered("Item", 300)), {600, 300}, true},
        {"a long name on a phone", barPlot(ChartPlot::Kind::horizontalBars, {QStringLiteral("A"), longName, QStringLiteral("C")}),
         {390, 300}, true},
        {"five short names", barPlot(ChartPlot::Kind::verticalBars, numbered("Q", 5)), {600, 300}, false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChartCanvas canvas(c.plot);
        canvas.resize(c.size);
        EXPECT_EQ(canvas.namesCut(), c.cutAtFirst);
        EXPECT_EQ(canvas.infoText(), c.cutAtFirst ? ChartCanvas::kZoomHint : QString()) << "a cut name is never dropped silently";
        // Every bar's name can be read: pointing at it shows it whole, and so does selecting it.
        const int n = int(c.plot.categories.size());
        for (int i : {0, n / 2, n - 1}) {
            const QPointF at = middleOf(canvas, i);
            ASSERT_EQ(canvas.categoryAt(at), i) << i;
            // A tooltip is asked for at a whole pixel, which may be a neighbour's on a crowded chart.
            QHelpEvent help(QEvent::ToolTip, at.toPoint(), canvas.mapToGlobal(at.toPoint()));
            QCoreApplication::sendEvent(&canvas, &help);
            const std::optional<int> pointed = canvas.categoryAt(QPointF(at.toPoint()));
            ASSERT_TRUE(pointed);
            EXPECT_EQ(QToolTip::text(), canvas.barText(*pointed));
            EXPECT_TRUE(canvas.barText(i).startsWith(c.plot.categories[i] + QStringLiteral(": "))) << "the whole name";
            send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton);
            send(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton);
            EXPECT_EQ(canvas.selected(), i);
            EXPECT_EQ(canvas.infoText(), canvas.barText(i));
        }
        QToolTip::hideText();
        // Zoomed in to a few bars, short names fit again.
        if (n >= 300) {
            canvas.select(-1);
            canvas.zoom(double(n) / 8);
            EXPECT_FALSE(canvas.namesCut()) << "eight bars leave room for each name";
        }
    }
}

TEST(ChartCanvasBars, TheWheelZoomsADragPansAndADoubleClickShowsAll)
{
    for (const ChartPlot::Kind kind : {ChartPlot::Kind::verticalBars, ChartPlot::Kind::horizontalBars}) {
        SCOPED_TRACE(kind == ChartPlot::Kind::verticalBars ? "vertical" : "horizontal");
        ChartCanvas canvas(barPlot(kind, numbered("Item", 100)));
        canvas.resize(600, 400);
        const QPointF centre = middleOf(canvas, 50);
        EXPECT_FALSE(wheel(canvas, centre, {0, -120})) << "turning out on the whole chart scrolls the page instead";
        EXPECT_DOUBLE_EQ(canvas.viewSpan(), 100);

        ASSERT_TRUE(wheel(canvas, centre, {0, 120 * 5}));
        const double span = canvas.viewSpan();
        EXPECT_NEAR(span, 100 / std::pow(1.2, 5), 1e-6);
        EXPECT_EQ(canvas.categoryAt(centre), 50) << "the bar under the pointer stays under it";

        // A drag of three bands moves the window back by three bars.
        const QPointF from = middleOf(canvas, 50);
        const QPointF three = middleOf(canvas, 53) - from;
        const double first = canvas.viewFirst();
        send(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(canvas, QEvent::MouseMove, from + three, Qt::LeftButton);
        send(canvas, QEvent::MouseButtonRelease, from + three, Qt::NoButton);
        EXPECT_NEAR(canvas.viewFirst(), first - 3, 0.05);
        EXPECT_EQ(canvas.selected(), -1) << "a drag selects nothing";

        // Panning stops at either end; a sideways wheel pans too.
        canvas.pan(-1000);
        EXPECT_DOUBLE_EQ(canvas.viewFirst(), 0);
        canvas.pan(1000);
        EXPECT_DOUBLE_EQ(canvas.viewFirst(), 100 - span);
        ASSERT_TRUE(wheel(canvas, centre, {120, 0}));
        EXPECT_DOUBLE_EQ(canvas.viewFirst(), 100 - span - 3);

        // Zooming stops at one bar; a selected bar outside the window brings the window to it.
        canvas.zoom(1000);
        EXPECT_DOUBLE_EQ(canvas.viewSpan(), 1);
        canvas.zoom(1.0 / 5);
        canvas.select(10);
        EXPECT_NEAR(canvas.viewFirst() + canvas.viewSpan() / 2, 10.5, 1e-9) << "the window slides to centre the selection";

        // A touchpad's pinch zooms like the wheel.
        const double before = canvas.viewSpan();
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, middleOf(canvas, 10),
                                  middleOf(canvas, 10), canvas.mapToGlobal(middleOf(canvas, 10)), 0.25, QPointF());
        QCoreApplication::sendEvent(&canvas, &pinch);
        EXPECT_NEAR(canvas.viewSpan(), before / 1.25, 1e-9);

        send(canvas, QEvent::MouseButtonDblClick, centre, Qt::LeftButton);
        EXPECT_DOUBLE_EQ(canvas.viewSpan(), 100);
        EXPECT_DOUBLE_EQ(canvas.viewFirst(), 0);
    }
}

} // namespace
