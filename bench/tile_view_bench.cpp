// The tile view of a result page as a user meets it: shown and painted, timed in turns with the
// list view of the same page (bench::timePair), and each step of scrolling down it: the next
// tiles made when the end comes into sight, and the view painted again. bench/ratios.sh holds the
// tile view to twice the list view and each scroll step to one frame.
#include "bench_support.h"
#include "core/metadata/entity_definition.h"
#include "core/search/result_views.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "ui/search/result_list_views.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kPageRows = 1000;

std::shared_ptr<SearchResult> itemsPage()
{
    static const QString reply = bench::itemsReply(kPageRows, true);
    auto page = std::make_shared<SearchResult>(0, QStringLiteral("https://h/items"), kPageRows);
    (void)SearchResultRepository::readReply(EntityType::oracleCloud, reply, *page);
    return page;
}

ResultRowSettings settingsOfItems()
{
    ResultRowSettings settings;
    settings.definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), QStringLiteral("fscmRestApi"),
                                                             EntityType::oracleCloud);
    return settings;
}

template <typename View>
void showAndPaint(const std::shared_ptr<SearchResult> &page)
{
    View view(page, settingsOfItems(), ResultViewHooks{}, nullptr);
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

// One step of scrolling to the end of what is built: the view makes its next tiles and is painted
// again. The time is the slowest step of the run.
void BM_TileViewScrollStep(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const auto page = itemsPage();
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResultTileView view(page, settingsOfItems(), ResultViewHooks{}, nullptr);
        view.resize(1280, 700);
        (void)view.grab();
        auto *scroll = view.findChild<QScrollArea *>(QStringLiteral("resultTiles"));
        state.ResumeTiming();
        for (int step = 0; step < 10 && scroll; ++step) {
            const auto start = std::chrono::steady_clock::now();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QApplication::processEvents();
            benchmark::DoNotOptimize(view.grab().width());
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["slowest_step_ms"] = slowest;
}
BENCHMARK(BM_TileViewScrollStep)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
