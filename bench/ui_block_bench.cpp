// The longest time the window goes without answering (its event loop without a turn) while a
// long piece of work runs through the app's own road: a search of a local table of 1,000,000 rows
// for a word no row holds, the first "=" search of that table (which makes the column's index on
// the way), and the first print of a document in the process. Each reports the counter
// "longest_block_ms", the longest block over its runs; bench/ratios.sh holds it under 100 ms.
#include "bench_support.h"
#include "print_order.h"
#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_form_field.h"
#include "core/reports/print_service.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace {

constexpr int kMillion = 1000000;
const QString kTable = QStringLiteral("bench_million");

// One database holding the table, made once per process in a folder of its own; a benchmark
// points the connection at it while it runs (the other benchmarks point it elsewhere).
class MillionRows
{
public:
    static MillionRows &get()
    {
        static MillionRows rows;
        return rows;
    }

    void use() const
    {
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(m_dir.path());
        db.setAssetLoader([](const QString &) { return std::optional<QByteArray>(initial); });
    }

private:
    MillionRows()
    {
        use();
        Database &database = DbConnection::instance().database();
        database.exec("CREATE TABLE bench_million (id INTEGER PRIMARY KEY AUTOINCREMENT, item_number TEXT, "
                      "description TEXT, category TEXT, quantity INTEGER)");
        const char *words[] = {"Hex Bolt", "Washer", "Nut", "Threaded Rod", "Spring Washer", "Bracket", "Hinge",
                               "Anchor", "Rivet", "Clamp"};
        Transaction tx(database);
        Statement st(database, "INSERT INTO bench_million (item_number, description, category, quantity) "
                               "VALUES (?1, ?2, ?3, ?4)");
        for (int i = 0; i < kMillion; ++i) {
            st.bindText(1, "ITEM-" + std::to_string((qint64(i) * 7919) % kMillion));
            st.bindText(2, std::string(words[i % 10]) + " " + std::to_string(i));
            st.bindText(3, "CAT-" + std::to_string(i % 40));
            st.bindInt64(4, i % 500);
            st.run();
            st.reset();
        }
        tx.commit();
        DbConnection::instance().close();
    }

    QTemporaryDir m_dir;
};

// Runs the task to its end and says so, without a loop of its own: the benchmark's loop turns.
template <typename T>
QCoro::Task<void> flagWhenDone(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> answer, std::shared_ptr<bool> done)
{
    try {
        answer->emplace(co_await std::move(task));
    } catch (const std::exception &) {
        // The answer stays empty: the benchmark reports the failure.
    }
    *done = true;
}

// One search through the app's search road (the result service of a local entity), its longest
// block of the window recorded; answers the page's rows (empty when there were none).
std::optional<std::vector<Value>> searchOnce(const std::vector<SearchCriteria> &criteria, double &longest)
{
    auto definition = std::make_shared<EntityDefinition>(kTable, std::nullopt, EntityType::local);
    auto service = SearchResultService::create({.definition = definition, .criteria = criteria, .pageSize = 50});
    auto answer = std::make_shared<std::optional<std::shared_ptr<SearchResult>>>();
    auto done = std::make_shared<bool>(false);
    const double block = bench::longestBlock(
        [&] { (void)flagWhenDone(service->getSearchResult(), answer, done); }, [&] { return *done; });
    longest = std::max(longest, block);
    if (!*answer || !**answer)
        return std::nullopt;
    const std::shared_ptr<SearchResult> page = **answer;
    return page && page->items ? *page->items : std::vector<Value>{};
}

void reportBlocks(benchmark::State &state, double longest)
{
    state.counters["longest_block_ms"] = longest;
}

// The block of the same search read at once on the window's thread (the direct road, as every
// local search was read before): the counter "direct_block_ms" shows what the worker takes off.
double directBlock(const std::vector<SearchCriteria> &criteria)
{
    std::vector<Value> rows;
    return bench::longestBlock(
        [&] {
            rows = DbConnection::instance().findByColumnValues(kTable, {.limit = 50, .offset = 0, .criteria = criteria});
        },
        [] { return true; });
}

void BM_UiBlockContainsSearchOfAMillionRows(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    MillionRows::get().use();
    const std::vector<SearchCriteria> criteria{
        {QStringLiteral("description"), QStringLiteral("no such word"), QStringLiteral("CONTAINS")}};
    double longest = 0;
    for (auto _ : state) {
        const std::optional<std::vector<Value>> rows = searchOnce(criteria, longest);
        if (!rows || !rows->empty()) {
            state.SkipWithError("the search of an absent word gave rows or failed");
            break;
        }
    }
    reportBlocks(state, longest);
    state.counters["direct_block_ms"] = directBlock(criteria);
    DbConnection::instance().close();
}
BENCHMARK(BM_UiBlockContainsSearchOfAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UiBlockFirstExactSearchOfAMillionRows(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    MillionRows::get().use();
    const std::vector<SearchCriteria> criteria{{QStringLiteral("item_number"), QStringLiteral("ITEM-4242"), QStringLiteral("=")}};
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run is a first search: the index its column gets on the way is dropped before it.
        DbConnection::instance().executeOrThrow(QStringLiteral("DROP INDEX IF EXISTS pontum_search_bench_million_item_number"));
        state.ResumeTiming();
        const std::optional<std::vector<Value>> rows = searchOnce(criteria, longest);
        if (!rows || rows->size() != 1) {
            state.SkipWithError("the exact search did not find its one row");
            break;
        }
    }
    reportBlocks(state, longest);
    DbConnection::instance().executeOrThrow(QStringLiteral("DROP INDEX IF EXISTS pontum_search_bench_million_item_number"));
    state.counters["direct_block_ms"] = directBlock(criteria);
    DbConnection::instance().close();
}
BENCHMARK(BM_UiBlockFirstExactSearchOfAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The process's first print (fonts, the PDF writer, the barcode and drawing plugin all meet their
// first use): run it in a process that printed nothing before, alone or first among the prints.
void BM_UiBlockFirstPrint(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    bench::TempDatabase db;
    QTemporaryDir out;
    PrintService service({.folder = [&] { return out.path(); },
                          .clockMs = [] { return qint64(1700000000000); },
                          .today = [] { return QDate(2026, 12, 15); },
                          .guardFormulas = [] { return true; }});
    const std::shared_ptr<FormHeader> document = bench::printedOrder(40);
    double longest = 0;
    for (auto _ : state) {
        auto answer = std::make_shared<std::optional<QString>>();
        auto done = std::make_shared<bool>(false);
        longest = std::max(longest, bench::longestBlock([&] { (void)flagWhenDone(service.pdf(document), answer, done); },
                                                        [&] { return *done; }));
        if (!*answer || (*answer)->isEmpty() || !QFileInfo::exists(**answer)) {
            state.SkipWithError("the print wrote no file");
            break;
        }
    }
    reportBlocks(state, longest);
}
BENCHMARK(BM_UiBlockFirstPrint)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
