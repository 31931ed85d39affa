// Loading 50,000 point-of-sale products: the facade's bulk insert and the generic per-row save,
// each beside a plain prepared-statement insert of the same rows in one transaction.
#include "bench_support.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/initial_database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 50000;

const std::vector<LocalDataRepository::BulkColumn> &bulkColumns()
{
    static const std::vector<LocalDataRepository::BulkColumn> columns = {
        {"id"}, {"mdm_category_id"}, {"item_number"}, {"item_description"}, {"uom_code"}, {"list_price"},
        {"category_name"}, {"created_by"}, {"creation_date"}, {"last_updated_by"}, {"last_update_date"}};
    return columns;
}

// Rows keyed as the bulk insert reads them (camelCase) and as the generic save writes them (columns).
struct Rows {
    Value camel = Value::array();
    Value snake = Value::array();
};

const Rows &rows()
{
    static const Rows all = [] {
        Rows r;
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            r.camel.push_back({{"mdmCategoryId", i % 40}, {"itemNumber", "ITEM-" + n}, {"itemDescription", "Product " + n + " (boxed)"},
                               {"uomCode", "Ea"}, {"listPrice", std::to_string(i % 997) + ".95"}, {"categoryName", "Category"},
                               {"createdBy", "bench"}, {"creationDate", "2024-01-01 00:00:00.000"}, {"lastUpdatedBy", "bench"},
                               {"lastUpdateDate", "2024-01-01 00:00:00.000"}});
            r.snake.push_back({{"mdm_category_id", i % 40}, {"item_number", "ITEM-" + n}, {"item_description", "Product " + n + " (boxed)"},
                               {"uom_code", "Ea"}, {"list_price", std::to_string(i % 997) + ".95"}, {"category_name", "Category"},
                               {"created_by", "bench"}, {"creation_date", "2024-01-01 00:00:00.000"}, {"last_updated_by", "bench"},
                               {"last_update_date", "2024-01-01 00:00:00.000"}});
        }
        return r;
    }();
    return all;
}

// A fresh database file per benchmark, in a temporary folder.
struct BenchDb : bench::TempDatabase {
    void clear() { DbConnection::instance().database().exec("DELETE FROM pos_product"); }
};

// The yardstick: the rows written by one prepared insert in one transaction, bound in order.
void plainPreparedInsert(const Value &data)
{
    Database &db = DbConnection::instance().database();
    Transaction tx(db);
    Statement st(db, "INSERT INTO pos_product (mdm_category_id, item_number, item_description, uom_code, list_price, "
                     "category_name, created_by, creation_date, last_updated_by, last_update_date) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    for (const Value &row : data) {
        int i = 1;
        for (const auto &entry : row.items())
            st.bind(i++, entry.value());
        st.run();
        st.reset();
    }
    tx.commit();
}

void BM_PlainPreparedInsert(benchmark::State &state)
{
    BenchDb bench;
    const Value &data = rows().snake;
    for (auto _ : state) {
        state.PauseTiming();
        bench.clear();
        state.ResumeTiming();
        plainPreparedInsert(data);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainPreparedInsert)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FacadeBulkInsert(benchmark::State &state)
{
    BenchDb bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.clear();
        state.ResumeTiming();
        if (const auto error = LocalDataRepository::massInsert(bulkColumns(), rows().camel)) {
            state.SkipWithError(error->toStdString().c_str()); // a failed insert is not a fast one
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FacadeBulkInsert)->Unit(benchmark::kMillisecond)->Iterations(5);

// The generic save writes one row per call; the rows share one transaction here so that the
// comparison measures the save's own work rather than 50,000 commits. Timed in turns with the
// plain prepared insert of the same rows.
void BM_GenericSavePerRow(benchmark::State &state)
{
    BenchDb bench;
    Value data;
    bench::timePair(state, {.subject = [&] {
                                Transaction tx(DbConnection::instance().database());
                                for (Value &row : data)
                                    benchmark::DoNotOptimize(LocalDataRepository::newSaveEntity(row));
                                tx.commit();
                            },
                            .yardstick = [&] { plainPreparedInsert(rows().snake); },
                            .beforeSubject = [&] {
                                bench.clear();
                                data = rows().snake; // the rows of the run before are freed here, untimed
                            },
                            .beforeYardstick = [&] { bench.clear(); }});
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GenericSavePerRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
