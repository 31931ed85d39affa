// View Data of a chart or a message tile: the records the chart was drawn from, opened as a form of
// line cards on the road the chart's menu takes (a form link carrying the records), in the app's
// own window. For 1,000 and 10,000 records it reports the window's longest block while the records
// open, are scrolled (wheel notches, the bar dragged to the end, page steps back) and close, and the
// heap the open form holds per record beside the same form of 100 records. bench/ratios.sh holds
// the blocks under 100 ms and the memory per record near that of 100 records (linear).
#include "bench_support.h"
#include "running_app.h"

#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/reports/chart_loading.h"
#include "core/search/navigate_form_link.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <optional>

namespace {

const char *const kFields[] = {"item_number", "description", "category", "organization_code", "quantity", "uom",
                               "unit_price", "status"};

// The records of a chart over the device's products.
Value productRecords(int count)
{
    const char *words[] = {"Hex Bolt M8", "Washer 8mm", "Nut M8", "Threaded Rod", "Spring Washer"};
    Value records = Value::array();
    for (int i = 0; i < count; ++i)
        records.push_back(Value{{"id", i + 1},
                                {"item_number", "ITM-" + std::to_string(i)},
                                {"description", words[i % 5]},
                                {"category", "CAT-" + std::to_string(i % 12)},
                                {"organization_code", i % 2 ? "M1" : "M2"},
                                {"quantity", (i * 7) % 50},
                                {"uom", "Each"},
                                {"unit_price", std::to_string(10 + i % 90) + ".50"},
                                {"status", i % 3 ? "Active" : "Inactive"}});
    return records;
}

std::shared_ptr<MenuPath> productsMenuPath()
{
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    int sequence = 10;
    for (const char *name : kFields) {
        auto field = std::make_shared<MenuFormField>(QString::fromLatin1(name));
        field->label = QString::fromLatin1(name);
        field->sequence = sequence;
        sequence += 10;
        fields->append(field);
    }
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("pos_product"), std::nullopt, EntityType::local,
                                                         std::nullopt, QStringLiteral("Products"), fields);
    auto menu = std::make_shared<MenuPath>();
    menu->pathUrl = QStringLiteral("pos_product");
    menu->entityDefinition = definition;
    return menu;
}

// The heap in use now (small blocks and mapped ones).
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The longest block of one step of the user's and the turns that follow it.
double stepBlock(const std::function<void()> &step)
{
    int turns = 0;
    return bench::longestBlock(step, [&] { return ++turns > 4; });
}

struct ViewDataRun {
    bool shown = false;
    double open = 0;
    double scroll = 0;
    double close = 0;
    double heap = 0; // held by the open form
};

// Opens the form as the chart's View Data does (GenericChart::openData): the drawn records
// copied on the pool, the copy moved into the form's data.
QCoro::Task<void> openAsTheChartDoes(std::shared_ptr<const Value> drawn, std::shared_ptr<MenuPath> menu, QObject *context)
{
    auto copying = ChartHeaderIntegrator::copyOfDrawnRecords(drawn);
    Value records = co_await std::move(copying);
    NavigateFormLink link;
    link.pathUrl = menu->pathUrl;
    link.entityDefinition = menu->entityDefinition;
    link.menuPath = menu;
    link.context = context;
    link.data = std::make_shared<Value>(Value::object());
    (*link.data)["items"] = std::move(records);
    link.loadFromLocalDb = false;
    link.navigate();
}

ViewDataRun viewData(bench::AppOnScreen &app, const std::shared_ptr<MenuPath> &menu, int records)
{
    ViewDataRun run;
    QWidget *below = app.topPage();
    // The chart holds its records already; its View Data hands the form a copy of them made on
    // the pool (made here on the window's thread, that copy alone held it 60 ms and more, a
    // block of the benchmark's, not the app's).
    const auto drawn = std::make_shared<const Value>(productRecords(records));
    // The run keeps the last document of an entity for later opens: forgotten first, so each
    // opening's heap counts its own document whole, never less the one it replaced.
    CacheState::instance().formHeaderMap.clear();
    malloc_trim(0);
    const double before = heapBytes();
    std::optional<QCoro::Task<void>> opening;
    run.open = bench::longestBlock([&] { opening.emplace(openAsTheChartDoes(drawn, menu, app.window())); },
                                   [&] { return app.topPage() != below && app.visible<QWidget>(QStringLiteral("lineCard_0")); });
    auto *scroll = app.visible<QScrollArea>(QStringLiteral("lineCardScroll"));
    QPointer<QWidget> page = app.topPage();
    if (!scroll || page == below)
        return run;
    run.shown = true;
    for (int i = 0; i < 10; ++i)
        run.open = std::max(run.open, stepBlock([] {}));
    run.heap = heapBytes() - before;

    QWidget *viewport = scroll->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    for (int notch = 0; notch < 40; ++notch)
        run.scroll = std::max(run.scroll, stepBlock([&] {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }));
    QScrollBar *bar = scroll->verticalScrollBar();
    run.scroll = std::max(run.scroll, stepBlock([&] { bar->setValue(bar->maximum()); }));
    for (int step = 0; step < 20; ++step)
        run.scroll = std::max(run.scroll, stepBlock([&] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }));

    // Back: the page leaves the stack, then goes in a later turn of the loop.
    run.close = bench::longestBlock([&] { app.navigator()->pop(); }, [&] { return app.topPage() == below; });
    run.close = std::max(run.close, bench::longestBlock([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); },
                                                        [&] { return page.isNull(); }));
    return run;
}

void BM_ViewData(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    bench::AppOnScreen app;
    if (!app.window()) {
        state.SkipWithError("the app did not start");
        return;
    }
    const std::shared_ptr<MenuPath> menu = productsMenuPath();
    ViewDataRun small;
    ViewDataRun large;
    for (auto _ : state) {
        // The first form of a run meets fonts, styles and caches once: not the records' share.
        (void)viewData(app, menu, 100);
        small = viewData(app, menu, 100);
        large = viewData(app, menu, records);
        if (!small.shown || !large.shown) {
            state.SkipWithError("View Data showed no line cards");
            return;
        }
    }
    state.counters["open_block_ms"] = large.open;
    state.counters["scroll_block_ms"] = large.scroll;
    state.counters["close_block_ms"] = large.close;
    state.counters["longest_block_ms"] = std::max({large.open, large.scroll, large.close});
    state.counters["heap_per_record_bytes"] = large.heap / records;
    state.counters["memory_per_record_beside_100"] = (large.heap / records) / std::max(1.0, small.heap / 100);
}
BENCHMARK(BM_ViewData)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
