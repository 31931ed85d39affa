#include "core/foundation/value.h"

#include <benchmark/benchmark.h>

namespace {

Value sampleRows(int count)
{
    Value rows = Value::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back({{"id", i}, {"path_url", "fscmRestApi/resources/11.13.18.05/items"},
                        {"label", "Item " + std::to_string(i)}, {"amount", i * 1.25}});
    }
    return rows;
}

void BM_ValueParseRows(benchmark::State &state)
{
    const QByteArray text = QByteArray::fromStdString(sampleRows(int(state.range(0))).dump());
    for (auto _ : state)
        benchmark::DoNotOptimize(value::parse(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ValueParseRows)->Arg(100)->Arg(10000);

void BM_ValueToText(benchmark::State &state)
{
    const Value rows = sampleRows(1000);
    for (auto _ : state) {
        for (const auto &row : rows) {
            for (const auto &[key, v] : row.items())
                benchmark::DoNotOptimize(value::toQString(v));
        }
    }
}
BENCHMARK(BM_ValueToText);

} // namespace

