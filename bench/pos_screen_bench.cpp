// The point of sale opened and left as a user does, with 10,000 products kept on the device, in
// the app's own window after signing in to the sample application, on its tab of the dashboard
// (its chart drawn over the products): "Point of sale" tapped in the side drawer until the
// catalogue is shown and painted, then the bar's back arrow until the dashboard is back and the
// page is gone. Reports the window's longest block of each
// ("open_longest_ms", "leave_longest_ms": bench/ratios.sh holds both under 100 ms) over the
// benchmark's own rounds, the first opening of the run among them; each round is timed in turns
// with the same work done bare (the catalogue read, grouped and shown in bare list views, painted
// and closed), whose ratio is printed for comparison.
#include "bench_support.h"
#include "running_app.h"
#include "sample_chart_tab.h"

#include "ui/charts/chart_for_module.h"
#include "ui/pos/pos_catalogue_view.h"
#include "ui/pos/pos_screen.h"

#include <QAbstractButton>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kProducts = 10000;

// The longest block from `start` until `shown` has held for a few turns (laid out and painted).
double blockUntilShown(const std::function<void()> &start, const std::function<bool()> &shown)
{
    int turnsShown = 0;
    return bench::longestBlock(start, [&] {
        turnsShown = shown() ? turnsShown + 1 : 0;
        return turnsShown > 3;
    }, std::chrono::seconds(60));
}

void BM_PosOpenAndLeave10k(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    bench::AppOnScreen app(QSize(1280, 800), true);
    ChartForModule *panel = bench::onTheSampleChart(state, app, kProducts);
    if (!panel)
        return;
    QWidget *dashboard = app.topPage();
    std::vector<double> opens;
    std::vector<double> leaves;
    bool failed = false;
    NavigationListTile *entry = nullptr;
    const auto catalogueShown = [&](PosScreen *screen) {
        return screen && !screen->isShowingProgress() && screen->catalogue()->model()->rowCount() > 0
            && screen->catalogue()->grid()->isVisible();
    };
    bench::timePair(state, {.subject =
                                [&] {
                                    if (failed || !entry) {
                                        failed = true;
                                        return;
                                    }
                                    QPointer<PosScreen> screen;
                                    opens.push_back(blockUntilShown([&] { bench::tap(entry); }, [&] {
                                        screen = qobject_cast<PosScreen *>(app.topPage());
                                        return catalogueShown(screen);
                                    }));
                                    if (!catalogueShown(screen) || screen->catalogue()->rail()->count() != 40) {
                                        failed = true;
                                        return;
                                    }
                                    auto *back = app.visible<QAbstractButton>(QStringLiteral("appBarBack"));
                                    if (!back) {
                                        failed = true;
                                        return;
                                    }
                                    leaves.push_back(blockUntilShown([&] { bench::tap(back); }, [&] {
                                        return screen.isNull() && app.topPage() == dashboard;
                                    }));
                                    failed = failed || !screen.isNull();
                                },
                            .yardstick = [] { bench::showBareCatalogue(); },
                            // The drawer is opened untimed: the user's tap is on its entry.
                            .beforeSubject = [&] { entry = failed ? nullptr : app.drawerEntry(QStringLiteral("Point of sale")); }});
    if (failed) {
        state.SkipWithError("the point of sale did not open with its 10,000 products, or did not close");
        return;
    }
    // The benchmark's own rounds decide (the first opening of the run among them); the rounds
    // that only settle the ratio do not.
    const auto longestOfOwnRounds = [&](const std::vector<double> &blocks) {
        const auto own = std::min<std::size_t>(blocks.size(), std::size_t(state.iterations()));
        return own ? *std::max_element(blocks.begin(), blocks.begin() + std::ptrdiff_t(own)) : 0.0;
    };
    state.counters["open_longest_ms"] = longestOfOwnRounds(opens);
    state.counters["leave_longest_ms"] = longestOfOwnRounds(leaves);
    state.counters["longest_block_ms"] = std::max(state.counters["open_longest_ms"].value, state.counters["leave_longest_ms"].value);
}
BENCHMARK(BM_PosOpenAndLeave10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
