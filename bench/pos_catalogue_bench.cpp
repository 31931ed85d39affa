// Refreshing the point of sale's 10,000 products (empty the table and write the fetched records
// through the product menu's fields, in one transaction) beside a plain prepared insert of the same
// rows and columns in one transaction.
#include "bench_support.h"
#include "core/db/db_connection.h"
#include "core/loader/rest_provider.h"
#include "core/metadata/app_instance.h"
#include "core/pos/pos_catalogue.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

constexpr int kProducts = 10000;

const Value &records()
{
    static const Value all = [] {
        Value rows = Value::array();
        for (int i = 0; i < kProducts; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back({{"mdmCategoryId", i % 40}, {"categoryName", "Category " + std::to_string(i % 40)},
                            {"itemNumber", "ITEM-" + n}, {"itemDescription", "Product " + n + " (boxed)"}, {"uomCode", "Ea"},
                            {"listPrice", std::to_string(i % 997) + ".95"}, {"createdBy", "bench"},
                            {"creationDate", "2024-01-01 00:00:00.000"}, {"lastUpdatedBy", "bench"},
                            {"lastUpdateDate", "2024-01-01 00:00:00.000"}});
        }
        return rows;
    }();
    return all;
}

void BM_PosPlainInsert10k(benchmark::State &state)
{
    bench::TempDatabase bench;
    // Every column but the id, as the refresh writes them: the record's value, else the empty text.
    const std::vector<std::string> columns = {
        "mdm_category_id", "src_entity_name", "src_entity_id", "major_category_id", "parent_mdm_category_id",
        "category_name", "category_entity_class", "category_class", "item_number", "item_description", "uom_code",
        "list_price", "priority", "description", "image_url", "image_file_id", "long_description", "primary_cb",
        "created_by", "creation_date", "last_updated_by", "last_update_date", "pos_enabled", "ecommerce_enabled",
        "category_description", "mdm_category_reference_id"};
    std::vector<std::string> keys;
    std::string names;
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string &c = columns[i];
        std::string camel;
        for (size_t k = 0; k < c.size(); ++k)
            camel += (c[k] == '_' && k + 1 < c.size()) ? static_cast<char>(std::toupper(c[++k])) : c[k];
        keys.push_back(camel);
        names += (i ? "," : "") + c;
        marks += (i ? ",?" : "?") + std::to_string(i + 1);
    }
    const std::string sql = "INSERT INTO pos_product (" + names + ") VALUES (" + marks + ")";
    const Value empty("");
    for (auto _ : state) {
        Database &db = DbConnection::instance().database();
        Transaction tx(db);
        db.exec("DELETE FROM pos_product");
        Statement st(db, sql);
        for (const Value &row : records()) {
            int index = 1;
            for (const std::string &key : keys) {
                const auto it = row.find(key);
                st.bind(index++, it == row.end() ? empty : *it);
            }
            st.run();
            st.reset();
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_PosPlainInsert10k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PosCatalogueRefresh10k(benchmark::State &state)
{
    bench::TempDatabase bench;
    CategoryProvider provider;
    // The fetched records of one run, made before it is timed: a real fetch parses them, and the
    // yardstick does not pay for them either.
    auto pending = std::make_shared<Value>();
    provider.fetch = [pending](QString, std::shared_ptr<AppInstance>) -> QCoro::Task<RestRows> {
        co_return RestRows{std::move(*pending), std::nullopt};
    };
    auto instance = std::make_shared<AppInstance>();
    instance->hostName = QStringLiteral("https://erp.example");
    for (auto _ : state) {
        state.PauseTiming();
        *pending = records();
        state.ResumeTiming();
        const QString answer = QCoro::waitFor(provider.updateCategoryAndProducts(instance, QStringLiteral("products")));
        if (answer != CategoryProvider::kSubmitted)
            state.SkipWithError("the refresh failed");
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_PosCatalogueRefresh10k)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
