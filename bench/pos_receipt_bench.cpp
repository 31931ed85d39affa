// Taps on products in the point of sale with an order of 50 or 500 lines on the receipt, as a user
// adds products: the app signed in to the sample application with 10,000 products kept on the
// device, "Point of sale" tapped in the side drawer, the order filled with that many taps, then
// nine more taps timed, each until its line's row is on the receipt. The benchmark's time is a
// tap's (bench/ratios.sh holds 500 lines at most twice 50); "longest_block_ms" is the window's
// longest block over those taps.
#include "bench_support.h"
#include "running_app.h"
#include "sample_chart_tab.h"

#include "ui/pos/pos_catalogue_view.h"
#include "ui/pos/pos_receipt.h"
#include "ui/pos/pos_screen.h"

#include <QListView>
#include <QMouseEvent>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kProducts = 10000;

// A finger's tap on the product tile at `row` of the catalogue's grid.
void tapProduct(PosScreen *screen, int row)
{
    QListView *grid = screen->catalogue()->grid();
    const QPointF at = grid->visualRect(grid->model()->index(row, 0)).center();
    const QPointF global = grid->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &release);
}

void BM_PosReceiptTap(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    const int lines = static_cast<int>(state.range(0));
    bench::AppOnScreen app(QSize(1280, 800), true);
    if (!bench::onTheSampleChart(state, app, kProducts))
        return;
    NavigationListTile *entry = app.drawerEntry(QStringLiteral("Point of sale"));
    if (!entry) {
        state.SkipWithError("the drawer has no point of sale");
        return;
    }
    bench::tap(entry);
    QPointer<PosScreen> screen;
    if (!bench::AppOnScreen::waitFor([&] {
            screen = qobject_cast<PosScreen *>(app.topPage());
            return screen && !screen->isShowingProgress() && screen->catalogue()->model()->rowCount() > 0;
        })) {
        state.SkipWithError("the point of sale showed no products");
        return;
    }
    const int products = std::min(8, screen->catalogue()->model()->rowCount());
    const auto rowsShown = [&] { return screen ? int(screen->receipt()->rows().size()) : -1; };
    for (int i = 0; i < lines; ++i)
        tapProduct(screen, i % products);
    if (!bench::AppOnScreen::waitFor([&] { return rowsShown() == lines; })) {
        state.SkipWithError("the order did not get its lines");
        return;
    }
    bench::turnLoop(5);
    double longest = 0;
    for (auto _ : state) {
        double taps = 0;
        for (int k = 0; k < 9; ++k) {
            const int expected = rowsShown() + 1;
            const auto start = std::chrono::steady_clock::now();
            int turnsShown = 0;
            longest = std::max(longest, bench::longestBlock([&] { tapProduct(screen, k % products); }, [&] {
                turnsShown = rowsShown() == expected ? turnsShown + 1 : 0;
                return turnsShown > 2;
            }, std::chrono::seconds(30)));
            taps += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (rowsShown() != expected) {
                state.SkipWithError("a tap did not add its line's row");
                return;
            }
        }
        state.SetIterationTime(taps / 9);
    }
    state.counters["longest_block_ms"] = longest;
}
BENCHMARK(BM_PosReceiptTap)->Arg(50)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
