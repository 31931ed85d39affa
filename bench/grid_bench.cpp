/*
 * Times two stages of showing search results over the same 10,000 generated rows: decoding their
 * JSON, and loading then filtering them in the grid model. Both start from one shared text, so
 * their figures describe identical data. The grid benchmark parses before its loop, which keeps
 * decoding out of its time.
 */
#include "core/foundation/value.h"
#include "ui/kit/data_grid_model.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 10,000 search-result rows as a back end sends them.
QByteArray gridRowsJson()
{
    static const QByteArray text = [] {
        const char *items[] = {"Hex Bolt M8", "Washer 8mm", "Nut M8", "Threaded Rod", "Spring Washer"};
        Value rows = Value::array();
        // Values cycle with the index: i = 4 gives "Spring Washer", quantity 28, date 2024-03-14
        // and status OPEN.
        for (int i = 0; i < 10000; ++i)
            rows.push_back({{"LineNumber", i + 1},
                            {"Item", items[i % 5]},
                            {"Description", "Zinc plated, box of 100"},
                            {"Quantity", (i * 7) % 50},
                            {"UOM", "Each"},
                            {"NeedByDate", "2024-03-" + std::to_string(10 + i % 18)},
                            {"Status", i % 3 ? "OPEN" : "CLOSED"}});
        return QByteArray::fromStdString(rows.dump());
    }();
    return text;
}

std::vector<Value> parsedRows()
{
    const auto parsed = value::parse(gridRowsJson());
    return std::vector<Value>(parsed->begin(), parsed->end());
}

// The baseline: parsing the rows' JSON into row maps.
void BM_GridRowsParse(benchmark::State &state)
{
    const QByteArray text = gridRowsJson();
    for (auto _ : state) {
        const auto parsed = value::parse(text);
        // The parsed array is const, so its elements are copied, and that copy counts towards the
        // baseline.
        std::vector<Value> rows(parsed->begin(), parsed->end());
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_GridRowsParse)->Unit(benchmark::kMillisecond);

// Setting the parsed rows into the grid, filtering them by two columns, then showing all again.
void BM_GridSetAndFilter(benchmark::State &state)
{
    const std::vector<Value> rows = parsedRows();
    DataGridModel model(ZanDataTableType::searchResult);
    const GridFilters filters{{QStringLiteral("Item"), QStringLiteral("bolt")}, {QStringLiteral("Status"), QStringLiteral("open")}};
    for (auto _ : state) {
        model.setRows(rows);
        model.applyFilter(filters);
        benchmark::DoNotOptimize(model.rowCount());
        // Timed as well, so each iteration pays for two filter calls, and the next setRows starts
        // with no filter set.
        model.applyFilter({});
    }
}
BENCHMARK(BM_GridSetAndFilter)->Unit(benchmark::kMillisecond);

} // namespace
