// Reading local rows: a page of 1,000 rows of a wide table through the local search's finder beside
// the bare query stepped with each column read, and menu paths read as records beside the same
// rows read as maps; each pair timed in turns in one run. bench/ratios.sh reads their ratios.
#include "bench_support.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/record_classes.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "support/await_task.h"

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

// The least a reader that keeps a page does: the page's query stepped through and every value
// copied out of SQLite.
void readBarePage(std::vector<std::string> &texts, std::vector<qint64> &numbers)
{
    sqlite3 *handle = DbConnection::instance().database().handle();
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

// A page of 1,000 rows of the wide table as a search of the local table reads it (the result
// repository's local finder, one map per row), in turns with the bare query.
void BM_LocalPageRead(benchmark::State &state)
{
    (void)bench::widgetsReady(); // the finder's task is awaited on an event loop
    ReadBenchDb bench;
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("bench_wide"), std::nullopt, EntityType::local);
    std::shared_ptr<SearchResult> page;
    std::vector<std::string> texts;
    std::vector<qint64> numbers;
    bool full = true;
    bench::timePair(state, {.subject = [&] {
                                page = awaitTask(SearchResultRepository::find({.definition = definition, .pageSize = kPageRows}));
                                full = full && page && page->items && page->items->size() == size_t(kPageRows);
                            },
                            .yardstick = [&] { readBarePage(texts, numbers); },
                            // The page before is freed here, untimed.
                            .beforeSubject = [&] { page.reset(); },
                            .beforeYardstick = [&] {
                                texts = {};
                                numbers = {};
                            }});
    if (!full)
        state.SkipWithError("the page is not full");
}

// Every menu path read as menu-path records, in turns with the same rows read as maps.
void BM_MenuPathsAsRecords(benchmark::State &state)
{
    ReadBenchDb bench;
    std::vector<MenuPath> paths;
    std::vector<Value> rows;
    const QString sql = QStringLiteral("SELECT * FROM menu_path");
    bench::timePair(state, {.subject = [&] { paths = LocalDataRepository::getRecordsAsObjectsFromSQL<MenuPath>(sql); },
                            .yardstick = [&] { rows = DbConnection::instance().findBySQL(sql); },
                            .beforeSubject = [&] { paths = {}; },
                            .beforeYardstick = [&] { rows = {}; }});
}

BENCHMARK(BM_LocalPageRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPathsAsRecords)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
