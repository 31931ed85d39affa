// A local table of 100,000 rows searched as the result screens search it: a page of 1,000 rows
// deep in the table, a filtered page, an ordered page and the last page, each timed in turns with
// the first page of the same size in one run (its "ratio" counter). Deep pages are reached in turn
// (the page before is read first, as paging forward does). bench/ratios.sh reads the ratios.
#include "bench_support.h"
#include "core/db/db_connection.h"
#include "core/metadata/initial_database.h"

#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTableRows = 100000;
constexpr int kPage = 50;

struct LargeTableDb : bench::TempDatabase {
    LargeTableDb()
    {
        Database &database = DbConnection::instance().database();
        database.exec("CREATE TABLE bench_large (id INTEGER PRIMARY KEY AUTOINCREMENT, item_number TEXT, "
                      "description TEXT, category TEXT, list_price TEXT, quantity INTEGER, uom_code TEXT, "
                      "created_by TEXT, creation_date TEXT)");
        const char *words[] = {"Hex Bolt", "Washer", "Nut", "Threaded Rod", "Spring Washer", "Bracket", "Hinge",
                               "Anchor", "Rivet", "Clamp"};
        Transaction tx(database);
        Statement st(database, "INSERT INTO bench_large (item_number, description, category, list_price, quantity, "
                               "uom_code, created_by, creation_date) VALUES (?1, ?2, ?3, ?4, ?5, 'Ea', 'bench', "
                               "'2024-01-01 00:00:00.000')");
        for (int i = 0; i < kTableRows; ++i) {
            // Item numbers are not in row order, so that ordering by them is real work.
            st.bindText(1, "ITEM-" + std::to_string((i * 7919) % kTableRows));
            st.bindText(2, std::string(words[i % 10]) + " " + std::to_string(i));
            st.bindText(3, "CAT-" + std::to_string(i % 40));
            st.bindText(4, std::to_string(i % 997) + ".95");
            st.bindInt64(5, i % 500);
            st.run();
            st.reset();
        }
        tx.commit();
    }
};

std::vector<Value> readPage(ColumnSearch search, int size, int page)
{
    search.limit = size;
    search.offset = page;
    return DbConnection::instance().findByColumnValues(QStringLiteral("bench_large"), search);
}

const ColumnSearch kAll{};

// Page `page` of the search beside the first page of `firstSize` rows of the whole table, timed in
// turns in one run (bench::timePair). Before each timed read of the page, the page right before it
// is read untimed, as paging forward reads it; every earlier page is read once, in turn, before
// the runs: the table does not change, so each page starts after the remembered end of the one
// before it, as when a user has paged forward to it. A first read of each search is not timed
// either: it may make an index (what that costs is timed on its own).
void pageBesideFirst(benchmark::State &state, const ColumnSearch &search, int size, int page, int firstSize = kPage)
{
    LargeTableDb bench;
    (void)readPage(search, size, 0);
    (void)readPage(kAll, firstSize, 0);
    for (int before = 1; before < page - 1; ++before)
        (void)readPage(search, size, before);
    std::vector<Value> rows;
    bool full = true;
    bench::timePair(state, {.subject = [&] { rows = readPage(search, size, page); full = full && rows.size() == size_t(size); },
                            .yardstick = [&] { rows = readPage(kAll, firstSize, 0); },
                            .beforeSubject = [&] {
                                rows = {};
                                if (page > 0)
                                    (void)readPage(search, size, page - 1);
                            },
                            .beforeYardstick = [&] { rows = {}; }});
    if (!full)
        state.SkipWithError("the page is not full");
}

void BM_LargeTableDeepPageOf1000(benchmark::State &state) { pageBesideFirst(state, kAll, 1000, 50, 1000); }
void BM_LargeTableLastPage(benchmark::State &state) { pageBesideFirst(state, kAll, kPage, kTableRows / kPage - 1); }
void BM_LargeTableFilterContains(benchmark::State &state)
{
    pageBesideFirst(state, ColumnSearch{.values = {{"description", "washer"}}}, kPage, 0);
}
void BM_LargeTableFilterExact(benchmark::State &state)
{
    pageBesideFirst(state, ColumnSearch{.values = {{"category", "CAT-7"}}, .exactMatch = true}, kPage, 0);
}
void BM_LargeTableOrdered(benchmark::State &state)
{
    pageBesideFirst(state, ColumnSearch{.sort = {{"desc", "item_number"}}}, kPage, 0);
}
void BM_LargeTableOrderedDeep(benchmark::State &state)
{
    pageBesideFirst(state, ColumnSearch{.sort = {{"desc", "item_number"}}}, kPage, 1000);
}

BENCHMARK(BM_LargeTableDeepPageOf1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeTableLastPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeTableFilterContains)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeTableFilterExact)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeTableOrdered)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeTableOrderedDeep)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
