// Result views over a page of 10,000 rows: the grid decoded, shown and painted beside a bare
// QTableView over the same rows, the memory the grid adds to the page, starting the grid's edit
// mode beside copying the rows, the edit-mode grid shown beside a bare editable table, and
// regrouping attribute rows into tiles. Each pair is timed in turns (bench::timePair);
// bench/ratios.sh holds their ratios.
#include "bench_support.h"
#include "items_page.h"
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
    auto page = std::make_shared<SearchResult>(net::SearchRequest{.pageSize = kPageRows}, QStringLiteral("https://h/items"));
    (void)SearchResultRepository::readReply(EntityType::oracleCloud, pageReply(), *page);
    return page;
}

// The yardstick's model: the rows' texts by column, nothing else; editable when asked.
class BareRowsModel : public QAbstractTableModel {
public:
    BareRowsModel(std::vector<Value> rows, bool editable) : m_rows(std::move(rows)), m_editable(editable)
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
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QAbstractTableModel::flags(index) | (m_editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
    }

private:
    std::vector<Value> m_rows;
    std::vector<std::string> m_keys;
    bool m_editable = false;
};

// The yardstick of the grid: the reply parsed, its rows moved into a bare model, shown in a bare
// QTableView and painted.
void showBareTable(bool editable)
{
    auto parsed = value::parse(pageReply());
    Value &items = (*parsed)["items"];
    BareRowsModel model(std::vector<Value>(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())),
                        editable);
    QTableView view;
    view.setModel(&model);
    view.resize(1280, 700);
    benchmark::DoNotOptimize(view.grab().width());
}


// The same reply decoded into a result page, shown in the result grid and painted, in turns with
// the bare table. Also reports the heap the view adds per byte of the page it shows (a grid that
// copies the rows adds about 1), measured once beside the timing.
void BM_ResultPageShownAndPainted(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const ResultRowSettings settings = bench::itemsSettings();
    (void)pageReply(); // made once, before the timing
    {
        const size_t before = heapBytes();
        auto page = decodedPage();
        const size_t withPage = heapBytes();
        ResultTableView view(page, settings, nullptr);
        view.resize(1280, 700);
        benchmark::DoNotOptimize(view.grab().width());
        state.counters["view_bytes_per_page_byte"] = double(heapBytes() - withPage) / double(std::max<size_t>(withPage - before, 1));
    }
    bench::timePair(state, {.subject =
                                [&] {
                                    ResultTableView view(decodedPage(), settings, nullptr);
                                    view.resize(1280, 700);
                                    benchmark::DoNotOptimize(view.grab().width());
                                },
                            .yardstick = [] { showBareTable(false); }});
}

// Entering the grid's edit mode: the session begun and the rows the grid shows from it, in turns
// with copying the page's rows. Also reports the heap this holds per byte of a plain copy of the
// rows, measured once beside the timing.
void BM_EditSessionStart(benchmark::State &state)
{
    const auto page = decodedPage();
    const auto start = [&] {
        auto session = std::make_shared<ResultEditSession>(page, FormHeader::noParams(), nullptr);
        session->begin();
        std::vector<Value> shown = session->editedRows();
        benchmark::DoNotOptimize(shown.data());
    };
    size_t copyBytes = 0;
    {
        const size_t before = heapBytes();
        std::vector<Value> copy = *page->items;
        copyBytes = heapBytes() - before;
    }
    {
        const size_t before = heapBytes();
        auto session = std::make_shared<ResultEditSession>(page, FormHeader::noParams(), nullptr);
        session->begin();
        std::vector<Value> shown = session->editedRows();
        state.counters["memory_to_copy"] = double(heapBytes() - before) / double(std::max<size_t>(copyBytes, 1));
    }
    bench::timePair(state, {.subject = start, .yardstick = [&] {
                                std::vector<Value> copy = *page->items;
                                benchmark::DoNotOptimize(copy.data());
                            }});
}

// The grid in edit mode as the user meets it: the session begun, the grid built over its rows,
// shown and painted; in turns with the rows copied into a bare editable model, shown and painted.
void BM_EditGridShownAndPainted(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    const auto page = decodedPage();
    const ResultRowSettings settings = bench::itemsSettings();
    bench::timePair(state, {.subject =
                                [&] {
                                    auto session = std::make_shared<ResultEditSession>(page, FormHeader::noParams(), nullptr);
                                    session->begin();
                                    ResultTableView view(page, settings, session);
                                    view.resize(1280, 700);
                                    benchmark::DoNotOptimize(view.grab().width());
                                },
                            .yardstick =
                                [&] {
                                    BareRowsModel model(*page->items, true);
                                    QTableView view;
                                    view.setModel(&model);
                                    view.resize(1280, 700);
                                    benchmark::DoNotOptimize(view.grab().width());
                                }});
}

// Attribute rows (four per item) regrouped into one tile per item.
std::vector<Value> attributeRows(int count)
{
    const char *attributes[] = {"colour", "size", "weight", "finish"};
    std::vector<Value> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(Value{{"ITEM", "ITM-" + std::to_string(i / 4)}, {"ROW_NUMBER", i},
                             {"ATTR", attributes[i % 4]}, {"VAL", "value " + std::to_string(i)}});
    return rows;
}

// 4,000 attribute rows regrouped, in turns with 1,000: while the regrouping stays linear the
// ratio is 4.
void BM_TileRegroup4000Beside1000(benchmark::State &state)
{
    const std::vector<Value> many = attributeRows(4000);
    const std::vector<Value> few = attributeRows(1000);
    const auto regroup = [](const std::vector<Value> &rows) {
        std::vector<Value> tiles = ResultViews::regroupTiles(rows);
        benchmark::DoNotOptimize(tiles.data());
    };
    bench::timePair(state, {.subject = [&] { regroup(many); }, .yardstick = [&] { regroup(few); }});
}

BENCHMARK(BM_ResultPageShownAndPainted)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditSessionStart)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditGridShownAndPainted)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileRegroup4000Beside1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
