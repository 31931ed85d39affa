#include "bench_support.h"
#include "items_page.h"
#include "core/foundation/value.h"
#include "core/metadata/entity_definition.h"
#include "core/search/result_row_actions.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "ui/kit/zan_data_table.h"
#include "ui/search/result_table_view.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString &resultTableReply()
{
    static const QString text = bench::itemsReply(10000, false);
    return text;
}

// The yardstick: parsing the reply text alone.
void BM_ResultTableBareParse(benchmark::State &state)
{
    const QString &text = resultTableReply();
    for (auto _ : state) {
        auto parsed = value::parse(text);
        benchmark::DoNotOptimize(parsed->size());
    }
}
BENCHMARK(BM_ResultTableBareParse)->Unit(benchmark::kMillisecond);

// The reply decoded into a result page and shown in the result table view (the grid's model
// filled, its rows uniform; only rows in sight get their action views). Should stay within twice
// the bare parse.
void BM_ResultTableDecodeAndShow(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const QString &text = resultTableReply();
    const ResultRowSettings settings = bench::itemsSettings();
    for (auto _ : state) {
        auto page = std::make_shared<SearchResult>(net::SearchRequest{.pageSize = 10000}, QStringLiteral("https://h/items"));
        const auto problem = SearchResultRepository::readReply(EntityType::oracleCloud, text, *page);
        benchmark::DoNotOptimize(problem);
        ResultTableView view(page, settings, nullptr);
        view.resize(1280, 700);
        benchmark::DoNotOptimize(view.grid()->model()->rowCount());
    }
}
BENCHMARK(BM_ResultTableDecodeAndShow)->Unit(benchmark::kMillisecond);

} // namespace
