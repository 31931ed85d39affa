// The point of sale's 10,000 products: a refresh (the reply decoded, the table emptied and refilled
// in one transaction, the catalogue loaded again) in turns with a plain one (decoded, each record's
// own values bound in order, read back bare), and the catalogue load in turns with a bare read.
#include "bench_support.h"
#include "core/db/db_connection.h"
#include "core/loader/rest_provider.h"
#include "core/metadata/app_instance.h"
#include "core/pos/pos_catalogue.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cctype>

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

// The fetched records as the server's reply text.
const QString &replyText()
{
    static const QString text = QString::fromStdString(Value{{"items", records()}}.dump());
    return text;
}

// The least a reader that keeps the catalogue does: every row of pos_product stepped through and
// each value copied out of SQLite.
size_t readBareCatalogue()
{
    sqlite3 *handle = DbConnection::instance().database().handle();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(handle, "SELECT * FROM pos_product ORDER BY rowid", -1, &st, nullptr);
    std::vector<std::string> texts;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0, count = sqlite3_column_count(st); c < count; ++c)
            texts.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, c) ? sqlite3_column_text(st, c)
                                                                                           : reinterpret_cast<const unsigned char *>("")),
                               size_t(sqlite3_column_bytes(st, c)));
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(texts.data());
    return texts.size();
}

// The yardstick of a refresh: the reply decoded, the table emptied and each record's own values
// bound in its own order into one prepared insert of its columns, in one transaction, then the
// table read back bare.
void plainRefresh()
{
    const std::optional<Value> decoded = value::parse(replyText());
    const Value &rows = (*decoded)["items"];
    std::string names;
    std::string marks;
    int i = 0;
    for (const auto &entry : rows.front().items()) {
        std::string column;
        for (char c : entry.key())
            column += std::isupper(static_cast<unsigned char>(c)) ? std::string("_") + char(std::tolower(c)) : std::string(1, c);
        names += (i ? "," : "") + column;
        marks += (i ? ",?" : "?") + std::to_string(i + 1);
        ++i;
    }
    Database &db = DbConnection::instance().database();
    Transaction tx(db);
    db.exec("DELETE FROM pos_product");
    Statement st(db, "INSERT INTO pos_product (" + names + ") VALUES (" + marks + ")");
    for (const Value &row : rows) {
        int index = 1;
        for (const auto &entry : row.items())
            st.bind(index++, entry.value());
        st.run();
        st.reset();
    }
    tx.commit();
    (void)readBareCatalogue();
}

// A refresh of 10,000 products as the point of sale makes it (the reply decoded, every record
// checked and written through the product's columns in one transaction) and the catalogue loaded
// again, timed in turns with the plain refresh above.
void BM_PosCatalogueRefresh10k(benchmark::State &state)
{
    bench::TempDatabase bench;
    CategoryProvider provider;
    provider.fetch = [](QString, std::shared_ptr<AppInstance>) -> QCoro::Task<RestRows> {
        std::optional<Value> decoded = value::parse(replyText());
        co_return RestRows{std::move((*decoded)["items"]), std::nullopt};
    };
    auto instance = std::make_shared<AppInstance>();
    instance->hostName = QStringLiteral("https://erp.example");
    (void)replyText();
    bool refreshed = true;
    bench::timePair(state, {.subject = [&] {
                                const QString answer =
                                    QCoro::waitFor(provider.updateCategoryAndProducts(instance, QStringLiteral("products")));
                                refreshed = refreshed && answer == CategoryProvider::kSubmitted;
                                benchmark::DoNotOptimize(CategoryProvider::localProducts().size());
                            },
                            .yardstick = [] { plainRefresh(); }});
    if (!refreshed)
        state.SkipWithError("the refresh failed");
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_PosCatalogueRefresh10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The catalogue of 10,000 products loaded as the point of sale loads it (rows into product
// records), in turns with the bare read of the same rows.
void BM_PosCatalogueLoad10k(benchmark::State &state)
{
    bench::TempDatabase bench;
    plainRefresh();
    bench::timePair(state, {.subject = [] { benchmark::DoNotOptimize(CategoryProvider::localProducts().size()); },
                            .yardstick = [] { (void)readBareCatalogue(); }});
}
BENCHMARK(BM_PosCatalogueLoad10k)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
