// Result views over a page of 10,000 rows: the grid decoded, shown and painted beside a bare
// QTableView over the same rows, the memory the grid adds to the page, starting the grid's edit
// mode beside copying the rows, and regrouping attribute rows into tiles. bench/ratios.sh
// compares each pair.
#include "bench_support.h"
#include "core/document/form_header.h"
#include "core/foundation/value.h"
#include "core/metadata/entity_definition.h"
#include "core/search/result_edit_session.h"
#include "core/search/result_row_actions.h"
#include "core/search/result_views.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "ui/kit/zan_data_table.h"
#include "ui/search/result_table_view.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>

#include <malloc.h>

#include <memory>

namespace {

constexpr int kPageRows = 10000;

const QString &pageReply()
{
    static const QString text = bench::itemsReply(kPageRows, true);
    return text;
}

// Bytes the process holds on its heap now.
size_t heapBytes() { return mallinfo2().uordblks; }

std::shared_ptr<SearchResult> decodedPage()
{
    auto page = std::make_shared<SearchResult>(0, QStringLiteral("https://h/items"), kPageRows);
    (void)SearchResultRepository::readReply(EntityType::oracleCloud, pageReply(), *page);
    return page;
}

// The yardstick's model: the rows' texts by column, nothing else.
class BareRowsModel : public QAbstractTableModel {
public:
    explicit BareRowsModel(std::vector<Value> rows) : m_rows(std::move(rows))
    {
        if (!m_rows.empty())
            for (const auto &entry : m_rows.front().items())
                m_keys.push_back(entry.key());
    }
    int rowCount(const QModelIndex &) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex &) const override { return int(m_keys.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const Value &row = m_rows[size_t(index.row())];
        const auto it = row.find(m_keys[size_t(index.column())]);
        return it == row.end() ? QVariant() : QVariant(value::toQString(*it));
    }

private:
    std::vector<Value> m_rows;
    std::vector<std::string> m_keys;
};

// The yardstick: the reply parsed into rows, shown in a bare QTableView and painted.
void BM_ResultPageBareTableView(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    (void)pageReply(); // made once, before the timing
    for (auto _ : state) {
        const auto parsed = value::parse(pageReply());
        const Value &items = (*parsed)["items"];
        BareRowsModel model(std::vector<Value>(items.begin(), items.end()));
        QTableView view;
        view.setModel(&model);
        view.resize(1280, 700);
        benchmark::DoNotOptimize(view.grab().width());
    }
}

// The same reply decoded into a result page, shown in the result grid and painted. Reports the
// heap the view adds per byte of the page it shows (a grid that copies the rows adds about 1).
void BM_ResultPageShownAndPainted(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    ResultRowSettings settings;
    settings.definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), QStringLiteral("fscmRestApi"),
                                                             EntityType::oracleCloud);
    double addedPerPageByte = 0;
    (void)pageReply(); // made once, before the timing
    for (auto _ : state) {
        const size_t before = heapBytes();
        auto page = decodedPage();
        const size_t withPage = heapBytes();
        ResultTableView view(page, settings, nullptr);
        view.resize(1280, 700);
        benchmark::DoNotOptimize(view.grab().width());
        const size_t withView = heapBytes();
        addedPerPageByte = double(withView - withPage) / double(std::max<size_t>(withPage - before, 1));
    }
    state.counters["view_bytes_per_page_byte"] = addedPerPageByte;
}

// The yardstick of the edit mode: copying the page's rows.
void BM_EditSessionCopyRows(benchmark::State &state)
{
    const auto page = decodedPage();
    for (auto _ : state) {
        std::vector<Value> copy = *page->items;
        benchmark::DoNotOptimize(copy.data());
    }
}

// Entering the grid's edit mode: the session begun and the rows the grid shows from it. Reports
// the heap this holds per byte of a plain copy of the rows.
void BM_EditSessionStart(benchmark::State &state)
{
    const auto page = decodedPage();
    size_t copyBytes = 0;
    {
        const size_t before = heapBytes();
        std::vector<Value> copy = *page->items;
        copyBytes = heapBytes() - before;
    }
    double memoryToCopy = 0;
    for (auto _ : state) {
        const size_t before = heapBytes();
        auto session = std::make_shared<ResultEditSession>(page, FormHeader::noParams(), nullptr);
        session->begin();
        std::vector<Value> shown = session->editedRows();
        benchmark::DoNotOptimize(shown.data());
        memoryToCopy = double(heapBytes() - before) / double(std::max<size_t>(copyBytes, 1));
    }
    state.counters["memory_to_copy"] = memoryToCopy;
}

// Attribute rows (four per item) regrouped into one tile per item.
void BM_TileRegroup(benchmark::State &state)
{
    const char *attributes[] = {"colour", "size", "weight", "finish"};
    std::vector<Value> rows;
    for (int i = 0; i < state.range(0); ++i)
        rows.push_back(Value{{"ITEM", "ITM-" + std::to_string(i / 4)}, {"ROW_NUMBER", i},
                             {"ATTR", attributes[i % 4]}, {"VAL", "value " + std::to_string(i)}});
    for (auto _ : state) {
        std::vector<Value> tiles = ResultViews::regroupTiles(rows);
        benchmark::DoNotOptimize(tiles.data());
    }
}

BENCHMARK(BM_ResultPageBareTableView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultPageShownAndPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditSessionCopyRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditSessionStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileRegroup)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
