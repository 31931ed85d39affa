#include "core/foundation/value.h"
#include "core/metadata/entity_definition.h"
#include "core/search/result_row_actions.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "ui/kit/zan_data_table.h"
#include "ui/search/result_table_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

// A search reply of 10,000 rows in the Oracle Cloud shape, as the connector hands it over.
const QString &resultTableReply()
{
    static const QString text = [] {
        const char *items[] = {"Hex Bolt M8", "Washer 8mm", "Nut M8", "Threaded Rod", "Spring Washer"};
        Value rows = Value::array();
        for (int i = 0; i < 10000; ++i)
            rows.push_back({{"ItemId", 300000000 + i},
                            {"ItemNumber", "ITM-" + std::to_string(i)},
                            {"Description", items[i % 5]},
                            {"OrganizationCode", i % 2 ? "M1" : "M2"},
                            {"OnhandQuantity", (i * 7) % 50},
                            {"Uom", "Each"}});
        const Value reply{{"items", rows}, {"count", 10000}, {"hasMore", true}, {"limit", 10000}, {"offset", 0}};
        return QString::fromStdString(reply.dump());
    }();
    return text;
}

// The grid needs a widget application; the benchmark binary has none of its own.
bool resultTableWidgets()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    if (QCoreApplication::instance())
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pontum_bench";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return true;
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
    if (!resultTableWidgets()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const QString &text = resultTableReply();
    ResultRowSettings settings;
    settings.definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), QStringLiteral("fscmRestApi"),
                                                             EntityType::oracleCloud);
    for (auto _ : state) {
        auto page = std::make_shared<SearchResult>(0, QStringLiteral("https://h/items"), 10000);
        const auto problem = SearchResultRepository::readReply(SearchResultRepository::ReplyShape::oracleCloud, text, *page);
        benchmark::DoNotOptimize(problem);
        ResultTableView view(page, settings, nullptr);
        view.resize(1280, 700);
        benchmark::DoNotOptimize(view.grid()->model()->rowCount());
    }
}
BENCHMARK(BM_ResultTableDecodeAndShow)->Unit(benchmark::kMillisecond);

} // namespace
