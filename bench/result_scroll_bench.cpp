// What a user feels walking a 10,000-row result page in the list view (the default) and in the
// tile view, each shown in a 1280 x 800 window: every wheel step, page step, drag of the scroll
// bar to the end, End key and resize, as the longest time the window went without answering
// (bench::longestBlock). bench/ratios.sh holds each road under 100 ms and no more than 1 wheel
// step in 50 over a frame (16 ms).
#include "bench_support.h"
#include "items_page.h"
#include "core/metadata/entity_definition.h"
#include "core/search/result_views.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "ui/search/result_list_views.h"
#include "ui/search/result_tile_canvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 10000;
constexpr double kFrameMs = 16.0;

std::shared_ptr<SearchResult> bigPage()
{
    static const QString reply = bench::itemsReply(kRows, true);
    return bench::itemsPage(reply, kRows);
}

// The longest block of one input: the event handled, then the loop turned until what it posted
// (layout, paint, any slices) has run.
double blockOf(const std::function<void()> &input)
{
    int turns = 0;
    return bench::longestBlock(input, [&] { return ++turns > 3; });
}

void wheel(QWidget *target)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &event);
}

void key(QWidget *target, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The blocks of one walk over a view: wheel steps, page steps, drags to the end, the End key, a
// resize. `area` is the scrolled widget the user's input reaches.
struct Walk {
    std::vector<double> wheelSteps;
    double page = 0;
    double dragToEnd = 0;
    double endKey = 0;
    double resize = 0;

    void report(benchmark::State &state) const
    {
        const auto over = std::count_if(wheelSteps.begin(), wheelSteps.end(), [](double ms) { return ms > kFrameMs; });
        state.counters["wheel_over_frame_share"] = wheelSteps.empty() ? 1.0 : double(over) / double(wheelSteps.size());
        state.counters["wheel_longest_ms"] = wheelSteps.empty() ? 0.0 : *std::max_element(wheelSteps.begin(), wheelSteps.end());
        state.counters["page_longest_ms"] = page;
        state.counters["end_longest_ms"] = std::max(dragToEnd, endKey);
        state.counters["resize_longest_ms"] = resize;
    }
};

void walk(QWidget &window, QAbstractScrollArea *area, int wheelSteps, int pageSteps, int ends, bool endKey, Walk &blocks)
{
    QScrollBar *bar = area->verticalScrollBar();
    for (int i = 0; i < wheelSteps; ++i)
        blocks.wheelSteps.push_back(blockOf([&] { wheel(area->viewport()); }));
    for (int i = 0; i < pageSteps; ++i)
        blocks.page = std::max(blocks.page, blockOf([&] { key(area, Qt::Key_PageDown); }));
    for (int i = 0; i < ends; ++i)
        blocks.dragToEnd = std::max(blocks.dragToEnd, blockOf([&] { bar->setValue(bar->maximum()); }));
    if (endKey) {
        blocks.endKey = std::max(blocks.endKey, blockOf([&] { key(area, Qt::Key_Home); }));
        blocks.endKey = std::max(blocks.endKey, blockOf([&] { key(area, Qt::Key_End); }));
    }
    blocks.resize = std::max(blocks.resize, blockOf([&] { window.resize(800, 800); }));
    blocks.resize = std::max(blocks.resize, blockOf([&] { window.resize(1280, 800); }));
}

// The list view: 400 wheel steps from the top, 30 page steps, the scroll bar dragged to the end 20
// times (each end brings more cards), then the window narrowed and widened again.
void BM_ListViewWalk10k(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const auto page = bigPage();
    Walk blocks;
    int built = 0;
    for (auto _ : state) {
        ResultListView view(page, bench::itemsSettings(), ResultViewHooks{}, nullptr);
        view.resize(1280, 800);
        view.show();
        QApplication::processEvents();
        auto *area = view.findChild<QScrollArea *>(QStringLiteral("resultCards"));
        if (!area) {
            state.SkipWithError("no card list");
            return;
        }
        walk(view, area, 400, 30, 20, false, blocks);
        built = view.builtCards();
    }
    blocks.report(state);
    state.counters["cards_built"] = built;
}
BENCHMARK(BM_ListViewWalk10k)->Unit(benchmark::kMillisecond)->Iterations(2);

// The tile view: 400 wheel steps, 30 page steps, the scroll bar dragged to the end, Home and End,
// then the window narrowed (two columns instead of three) and widened again.
void BM_TileViewWalk10k(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const auto page = bigPage();
    Walk blocks;
    for (auto _ : state) {
        ResultTileView view(page, bench::itemsSettings(), ResultViewHooks{}, nullptr);
        view.resize(1280, 800);
        view.show();
        QApplication::processEvents();
        ResultTileCanvas *area = view.canvas();
        walk(view, area, 400, 30, 1, true, blocks);
    }
    blocks.report(state);
}
BENCHMARK(BM_TileViewWalk10k)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
