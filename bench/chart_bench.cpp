// A chart of 10,000 points: the totals worked out from the records, the view built and the chart
// painted, timed in turns with painting 10,000 plain bars into the same image. bench/ratios.sh
// holds the ratio; the chart must stay a small multiple of the bare painting, so a big chart never freezes
// the window.
#include "bench_support.h"
#include "core/reports/chart_records.h"
#include "core/reports/chart_series.h"
#include "ui/charts/chart_canvas.h"
#include "ui/charts/chart_views.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr int kPoints = 10000;

const Value &chartRecords()
{
    static const Value rows = [] {
        Value out = Value::array();
        for (int i = 0; i < kPoints; ++i)
            out.push_back(Value{{"label", "Item " + std::to_string(i)}, {"amount", (i * 7919) % 1000 + 0.5}});
        return out;
    }();
    return rows;
}

std::vector<ChartField> chartFields()
{
    ChartField label;
    label.fieldName = QStringLiteral("label");
    label.fieldType = QStringLiteral("FIELD");
    ChartField amount;
    amount.fieldName = QStringLiteral("amount");
    amount.fieldType = QStringLiteral("VALUE");
    return {label, amount};
}

// The yardstick: 10,000 filled bars, nothing worked out, no labels.
void paintBareBars(QImage &image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    const double band = 386.0 / kPoints;
    for (int i = 0; i < kPoints; ++i)
        painter.fillRect(QRectF(40, i * band, (i * 7919) % 1000 * 0.4, band * 0.8), QColor(0x42, 0x85, 0xF4));
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
}

// The chart of 10,000 points made and painted, timed in turns with the bare bars.
void paintChart(benchmark::State &state, ChartViewKind kind)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const std::vector<ChartField> fields = chartFields();
    QImage image(450, 386, QImage::Format_ARGB32_Premultiplied);
    bench::timePair(state, {.subject =
                                [&] {
                                    ChartView view(kind, fields, chartRecords(), 450, 450);
                                    image.fill(Qt::white);
                                    QPainter painter(&image);
                                    view.canvas()->paintOn(painter, QRectF(image.rect()));
                                    painter.end();
                                    benchmark::DoNotOptimize(image.constBits());
                                },
                            .yardstick = [&] { paintBareBars(image); }});
}

void BM_ChartOf10000PointsBars(benchmark::State &state) { paintChart(state, ChartViewKind::horizontalBar); }
void BM_ChartOf10000PointsLine(benchmark::State &state) { paintChart(state, ChartViewKind::line); }
void BM_ChartOf10000PointsPie(benchmark::State &state) { paintChart(state, ChartViewKind::pie); }

} // namespace

BENCHMARK(BM_ChartOf10000PointsBars)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartOf10000PointsLine)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartOf10000PointsPie)->UseManualTime()->Unit(benchmark::kMillisecond);
