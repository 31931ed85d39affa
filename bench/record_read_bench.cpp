// Reading local rows: a page of 1,000 rows of a wide table through the connection's search beside
// the bare query stepped with each column read, and menu paths read as records beside the same
// rows read as maps. bench/ratios.sh compares each pair.
#include "bench_support.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/record_classes.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

constexpr int kWideColumns = 40;
constexpr int kPageRows = 1000;
constexpr int kMenuPaths = 2000;

// A database of its own per benchmark: the other benchmarks point the connection elsewhere.
struct ReadBenchDb : bench::TempDatabase {
    ReadBenchDb()
    {
        registerRecordClasses();
        Database &database = DbConnection::instance().database();
        std::string create = "CREATE TABLE bench_wide (id INTEGER PRIMARY KEY";
        std::string insert = "INSERT INTO bench_wide VALUES (?1";
        for (int c = 1; c <= kWideColumns; ++c) {
            create += ", column_" + std::to_string(c) + " TEXT";
            insert += ", ?" + std::to_string(c + 1);
        }
        database.exec(create + ")");
        Transaction tx(database);
        Statement wide(database, insert + ")");
        for (int r = 1; r <= kPageRows; ++r) {
            wide.bindInt64(1, r);
            for (int c = 1; c <= kWideColumns; ++c)
                wide.bindText(c + 1, "v" + std::to_string(r) + "-" + std::to_string(c));
            wide.run();
            wide.reset();
        }
        Statement path(database, "INSERT INTO menu_path (path_url, type, application_code, path_code, module_name, "
                                 "module_api, label, description, instance_name, result_display, path_type, "
                                 "navigation_group, allow_get, allow_post, allow_patch, allow_delete, sequence) "
                                 "VALUES (?1, 'oracleCloud', 'FSCM', ?2, 'Inventory', 'fscmRestApi', ?3, ?3, "
                                 "'PROD', 'list', 'form', 'Inventory', 1, 1, 1, 0, ?4)");
        for (int i = 0; i < kMenuPaths; ++i) {
            const std::string n = std::to_string(i);
            path.bindText(1, "inventoryItems" + n);
            path.bindText(2, "INV_ITEMS_" + n);
            path.bindText(3, "Inventory Items " + n);
            path.bindInt64(4, i);
            path.run();
            path.reset();
        }
        tx.commit();
    }
};

// The yardstick: the page's query stepped through and every value copied out of SQLite, the least
// a reader that keeps the page does.
void BM_LocalPageBareQuery(benchmark::State &state)
{
    ReadBenchDb bench;
    sqlite3 *handle = DbConnection::instance().database().handle();
    std::vector<std::string> texts;
    std::vector<qint64> numbers;
    for (auto _ : state) {
        state.PauseTiming();
        texts = {}; // the page before is freed here, untimed
        numbers = {};
        state.ResumeTiming();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(handle, "SELECT * FROM bench_wide LIMIT 1000 OFFSET 0", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int count = sqlite3_column_count(st);
            for (int c = 0; c < count; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_INTEGER)
                    numbers.push_back(sqlite3_column_int64(st, c));
                else
                    texts.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                       size_t(sqlite3_column_bytes(st, c)));
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(texts.data());
    }
}

// A page of 1,000 rows of the wide table as the search reads it: one map per row.
void BM_LocalPageRead(benchmark::State &state)
{
    ReadBenchDb bench;
    ColumnSearch search;
    search.limit = kPageRows;
    search.offset = 0;
    std::vector<Value> rows;
    for (auto _ : state) {
        state.PauseTiming();
        rows = {}; // the page before is freed here, untimed
        state.ResumeTiming();
        rows = DbConnection::instance().findByColumnValues(QStringLiteral("bench_wide"), search);
        benchmark::DoNotOptimize(rows.data());
    }
}

// The yardstick: every menu path read as maps.
void BM_MenuPathsAsMaps(benchmark::State &state)
{
    ReadBenchDb bench;
    std::vector<Value> rows;
    for (auto _ : state) {
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
        rows = DbConnection::instance().findBySQL(QStringLiteral("SELECT * FROM menu_path"));
        benchmark::DoNotOptimize(rows.data());
    }
}

// The same rows read as menu-path records.
void BM_MenuPathsAsRecords(benchmark::State &state)
{
    ReadBenchDb bench;
    std::vector<MenuPath> paths;
    for (auto _ : state) {
        state.PauseTiming();
        paths = {};
        state.ResumeTiming();
        paths = LocalDataRepository::getRecordsAsObjectsFromSQL<MenuPath>(QStringLiteral("SELECT * FROM menu_path"));
        benchmark::DoNotOptimize(paths.data());
    }
}

BENCHMARK(BM_LocalPageBareQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalPageRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPathsAsMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPathsAsRecords)->Unit(benchmark::kMillisecond);

} // namespace
