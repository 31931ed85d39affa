// The tile view of a result page as a user meets it: shown and painted, timed in turns with the
// list view of the same page (bench::timePair), and each step of scrolling down it: the tiles
// that come into sight laid out, and the view painted again. bench/ratios.sh holds the
// tile view to twice the list view and each scroll step to one frame.
#include "bench_support.h"
#include "items_page.h"
#include "core/metadata/entity_definition.h"
#include "core/search/result_views.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "ui/search/result_list_views.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kPageRows = 1000;

std::shared_ptr<SearchResult> itemsPage()
{
    static const QString reply = bench::itemsReply(kPageRows, true);
    return bench::itemsPage(reply, kPageRows);
}

template <typename View>
void showAndPaint(const std::shared_ptr<SearchResult> &page)
{
    View view(page, bench::itemsSettings(), ResultViewHooks{}, nullptr);
    view.resize(1280, 700);
    benchmark::DoNotOptimize(view.grab().width());
}

void BM_TileViewShown(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const auto page = itemsPage();
    bench::timePair(state, {.subject = [&] { showAndPaint<ResultTileView>(page); },
                            .yardstick = [&] { showAndPaint<ResultListView>(page); }});
}
BENCHMARK(BM_TileViewShown)->UseManualTime()->Unit(benchmark::kMillisecond);

// Scrolling down a shown tile view a wheel step at a time (120 pixels) until 200 tiles have been
// laid out: each step moves the view, lays out the tiles that came into sight and paints. The
// counter is the slowest step of the run.
void BM_TileViewScrollStep(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const auto page = itemsPage();
    double slowest = 0;
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResultTileView view(page, bench::itemsSettings(), ResultViewHooks{}, nullptr);
        view.resize(1280, 700);
        view.show();
        QApplication::processEvents();
        auto *scroll = view.findChild<QAbstractScrollArea *>(QStringLiteral("resultTiles"));
        state.ResumeTiming();
        for (int step = 0; scroll && view.laidOutTiles() < 200 && step < 1000; ++step) {
            const auto start = std::chrono::steady_clock::now();
            QScrollBar *bar = scroll->verticalScrollBar();
            bar->setValue(bar->value() + 120);
            QApplication::processEvents();
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        made = view.laidOutTiles();
    }
    state.counters["slowest_step_ms"] = slowest;
    // Tiles laid out by the end: the steps must have brought new ones into sight to be measured.
    state.counters["tiles_laid_out"] = made;
}
BENCHMARK(BM_TileViewScrollStep)->Unit(benchmark::kMillisecond)->Iterations(3);


} // namespace
