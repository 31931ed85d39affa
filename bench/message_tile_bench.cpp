// A message tile whose text is a formula over the records of a local table, refreshed as a user
// does it: the app signed in to the sample application with 100, 1,000 or 10,000 products kept on
// the device, a tile "Total of list prices" (SUM over the products) on the page, its Refresh
// button tapped until the text is shown again. Reports the window's longest block over the
// benchmark's rounds ("longest_block_ms": bench/ratios.sh holds it under 100 ms at every size);
// the benchmark's time is the refresh's whole run, so the ratio of two sizes shows its growth.
#include "bench_support.h"
#include "running_app.h"

#include "bare_catalogue.h"

#include "core/metadata/message_box.h"
#include "core/session/session_state.h"
#include "ui/dashboard/message_tiles.h"

#include <QAbstractButton>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

void BM_MessageTileRefresh(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    bench::AppOnScreen app(QSize(1280, 800), true);
    if (!app.window()) {
        state.SkipWithError("the app did not start");
        return;
    }
    bench::keepLocalProducts(records);
    if (!app.signIn()) {
        state.SkipWithError("the app did not reach its dashboard");
        return;
    }
    MessageBox box;
    box.id = 9001;
    box.messageCode = QStringLiteral("BENCH_TOTAL");
    box.messageName = QStringLiteral("Total of list prices");
    box.pathUrl = QStringLiteral("pos_product");
    box.pathCode = QStringLiteral("SAMPLE_PRODUCTS");
    box.messageData = QStringLiteral("SUM({{list_price}})");
    // Made as a dashboard tab makes its tiles; its first text is computed as it is made.
    std::shared_ptr<AppInstance> instance = SessionState::getAppInstance(EntityType::local);
    if (!instance)
        instance = SessionState::defaultLocalInstance();
    QPointer<GenericMessage> tile = new GenericMessage(box, {}, instance, app.topPage());
    tile->show();
    if (!bench::AppOnScreen::waitFor([&] { return tile && !tile->isLoading(); })) {
        state.SkipWithError("the tile showed no text");
        return;
    }
    auto *refresh = tile->findChild<QAbstractButton *>(QStringLiteral("messageRefresh"));
    if (!refresh) {
        state.SkipWithError("the tile has no Refresh");
        return;
    }
    const QString first = tile->shownText();
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        longest = std::max(longest, bench::longestBlock([&] { bench::tap(refresh); }, [&] { return !tile->isLoading(); },
                                                        std::chrono::seconds(120)));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (tile->isLoading() || tile->shownText() != first || first.isEmpty() || !first.front().isDigit()) {
            static std::string why;
            why = "the refresh did not show the total again: " + first.toStdString();
            state.SkipWithError(why.c_str());
            delete tile;
            return;
        }
    }
    delete tile;
    state.counters["longest_block_ms"] = longest;
}
BENCHMARK(BM_MessageTileRefresh)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
