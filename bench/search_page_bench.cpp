#include "bench_support.h"
#include "core/foundation/value.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

// A reply of 10,000 rows in the shape of an Oracle Cloud search, as the connector hands it over.
const QString &searchReplyText()
{
    static const QString text = bench::itemsReply(10000, true);
    return text;
}

// The baseline: parsing the reply text alone.
void BM_SearchReplyParse(benchmark::State &state)
{
    const QString &text = searchReplyText();
    for (auto _ : state) {
        auto parsed = value::parse(text);
        benchmark::DoNotOptimize(parsed->size());
    }
}
BENCHMARK(BM_SearchReplyParse)->Unit(benchmark::kMillisecond);

// Parsing the reply and filling a result page with its rows.
void BM_SearchReplyIntoPage(benchmark::State &state)
{
    const QString &text = searchReplyText();
    for (auto _ : state) {
        SearchResult page({.pageSize = 10000}, QStringLiteral("https://h/items"));
        const auto problem = SearchResultRepository::readReply(EntityType::oracleCloud, text, page);
        benchmark::DoNotOptimize(problem);
        benchmark::DoNotOptimize(page.items->size());
    }
}
BENCHMARK(BM_SearchReplyIntoPage)->Unit(benchmark::kMillisecond);

// Both in turn, reported as the ratio of the page decode to the parse alone (1.0: the page costs
// nothing beyond the parse).
void BM_SearchReplyPageToParseRatio(benchmark::State &state)
{
    const QString &text = searchReplyText();
    qint64 parseNs = 0;
    qint64 pageNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        // Each timed part includes freeing what it made.
        timer.start();
        {
            auto parsed = value::parse(text);
            benchmark::DoNotOptimize(parsed->size());
        }
        parseNs += timer.nsecsElapsed();

        timer.start();
        {
            SearchResult page({.pageSize = 10000}, QStringLiteral("https://h/items"));
            const auto problem =
                SearchResultRepository::readReply(EntityType::oracleCloud, text, page);
            benchmark::DoNotOptimize(problem);
        }
        pageNs += timer.nsecsElapsed();
    }
    state.counters["page_to_parse"] = parseNs > 0 ? double(pageNs) / double(parseNs) : 0.0;
}
BENCHMARK(BM_SearchReplyPageToParseRatio)->Unit(benchmark::kMillisecond);

} // namespace
