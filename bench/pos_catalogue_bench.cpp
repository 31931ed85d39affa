// The point of sale's 10,000 products on the user's road. A refresh from the screen's menu through
// to the catalogue shown: the server's reply decoded as the app decodes it, every record checked
// and written in one transaction, the catalogue loaded again by the screen's controller and
// shown in the screen's catalogue widget; in turns with a plain one (the reply parsed, each
// record's own values bound in order, the rows read back bare, grouped by category, and shown in
// bare list views: the category names and the first category's item numbers). The catalogue
// load: the controller's load shown in the catalogue widget, in turns with the bare read shown
// bare. Each also reports the window's longest block
// (bench::longestBlock).
#include "bare_catalogue.h"
#include "bench_support.h"
#include "core/connectors/rest_response.h"
#include "core/db/db_connection.h"
#include "core/loader/rest_provider.h"
#include "core/metadata/app_instance.h"
#include "core/pos/pos_bloc_cubit.h"
#include "core/pos/pos_catalogue.h"
#include "core/pos/pos_order.h"
#include "ui/pos/pos_catalogue_view.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QHash>
#include <QListView>
#include <QListWidget>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cctype>
#include <optional>

namespace {

constexpr int kProducts = 10000;

const Value &records()
{
    static const Value all = [] {
        Value rows = Value::array();
        for (int i = 0; i < kProducts; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back({{"mdmCategoryId", i % 40 + 1}, {"categoryName", "Category " + std::to_string(i % 40 + 1)},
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

// The screen's catalogue: its controller's load (the products kept on this device, grouped)
// rendered in the screen's catalogue widget and painted.
struct ShownCatalogue {
    PosOrder order;
    PosBlocCubit cubit;
    CategoryBlockContent content{&order};
    bool loaded = false;

    ShownCatalogue()
    {
        QObject::connect(&cubit, &PosBlocCubit::stateChanged, &content, [this](const PosBlocState &state) {
            content.render(state);
            loaded = loaded || state.kind == PosBlocState::Kind::Loaded || state.kind == PosBlocState::Kind::Error;
        });
        content.resize(1280, 700);
    }
    void load() { QCoro::waitFor(cubit.refreshWidget()); }
    [[nodiscard]] int paint() { return content.grab().width(); }
    [[nodiscard]] int shownProducts() const { return content.model()->rowCount(); }
};

void showCatalogue()
{
    ShownCatalogue shown;
    shown.load();
    benchmark::DoNotOptimize(shown.paint());
}

// The fetch of the app: the server's reply decoded as CategoryProvider::readRecords decodes it.
QCoro::Task<RestRows> fetchReply(QString, std::shared_ptr<AppInstance> instance)
{
    RestResponse reply;
    reply.statusCode = 200;
    reply.body = replyText();
    auto decoding = CategoryProvider::recordsOfReply(std::move(reply), instance ? instance->type : std::nullopt);
    co_return co_await std::move(decoding);
}

// The yardstick of a refresh: the reply decoded, the table emptied and every column but the id
// bound from the record's camelCase key, the empty text where the record has none (the rows the
// refresh stores), into one prepared insert in one transaction; then the table read back bare.
void plainRefresh()
{
    const std::optional<Value> decoded = value::parse(replyText());
    const Value &rows = (*decoded)["items"];
    Database &db = DbConnection::instance().database();
    std::vector<std::string> keys;
    std::string names;
    std::string marks;
    {
        Statement columns(db, "SELECT * FROM pos_product LIMIT 0");
        for (int c = 0, count = columns.columnCount(); c < count; ++c) {
            const std::string column = columns.columnName(c).toStdString();
            if (column == "id")
                continue;
            std::string key;
            for (std::size_t i = 0; i < column.size(); ++i)
                key += column[i] == '_' && i + 1 < column.size() ? char(std::toupper(static_cast<unsigned char>(column[++i])))
                                                                 : column[i];
            names += (keys.empty() ? "" : ",") + column;
            marks += (keys.empty() ? "?" : ",?") + std::to_string(keys.size() + 1);
            keys.push_back(std::move(key));
        }
    }
    Transaction tx(db);
    db.exec("DELETE FROM pos_product");
    Statement st(db, "INSERT INTO pos_product (" + names + ") VALUES (" + marks + ")");
    const Value empty = "";
    for (const Value &row : rows) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const auto value = row.find(keys[k]);
            st.bind(int(k) + 1, value == row.end() ? empty : *value);
        }
        st.run();
        st.reset();
    }
    tx.commit();
    bench::showBareCatalogue();
}

// A refresh of 10,000 products from the screen's menu through to the catalogue shown, timed in
// turns with the plain refresh above; then its longest block of the window once on its own.
void BM_PosCatalogueRefresh10k(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    bench::TempDatabase bench;
    CategoryProvider provider;
    provider.fetch = &fetchReply;
    auto instance = std::make_shared<AppInstance>();
    instance->hostName = QStringLiteral("https://erp.example");
    instance->type = EntityType::oracleEBS; // its rows under "items", as the reply holds them
    (void)replyText();
    bool refreshed = true;
    const auto refresh = [&] {
        const QString answer = QCoro::waitFor(provider.updateCategoryAndProducts(instance, QStringLiteral("products")));
        refreshed = refreshed && answer == CategoryProvider::kSubmitted;
    };
    bench::timePair(state, {.subject =
                                [&] {
                                    refresh();
                                    showCatalogue();
                                },
                            .yardstick = [] { plainRefresh(); }});
    // The window's longest block over the same road, run as the screen runs it.
    bool done = false;
    QString answer;
    auto road = [&]() -> QCoro::Task<> {
        auto refreshing = provider.updateCategoryAndProducts(instance, QStringLiteral("products"));
        answer = co_await std::move(refreshing);
        ShownCatalogue shown;
        co_await shown.cubit.refreshWidget();
        benchmark::DoNotOptimize(shown.paint());
        refreshed = refreshed && shown.shownProducts() > 0;
        done = true;
    };
    QCoro::Task<> running;
    state.counters["longest_block_ms"] = bench::longestBlock([&] { running = road(); }, [&] { return done; });
    if (!refreshed || answer != CategoryProvider::kSubmitted)
        state.SkipWithError("the refresh failed");
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_PosCatalogueRefresh10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The catalogue of 10,000 products loaded as the point of sale loads it and shown in its
// catalogue widget, in turns with the bare read shown bare; then its longest block of the window.
void BM_PosCatalogueLoad10k(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another application object is running");
        return;
    }
    bench::TempDatabase bench;
    plainRefresh();
    bench::timePair(state, {.subject = [] { showCatalogue(); }, .yardstick = [] { bench::showBareCatalogue(); }});
    bool done = false;
    auto road = [&]() -> QCoro::Task<> {
        ShownCatalogue shown;
        co_await shown.cubit.refreshWidget();
        benchmark::DoNotOptimize(shown.paint());
        done = true;
    };
    QCoro::Task<> running;
    state.counters["longest_block_ms"] = bench::longestBlock([&] { running = road(); }, [&] { return done; });
}
BENCHMARK(BM_PosCatalogueLoad10k)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
