// One keystroke of the quick search on a configuration of 10,000 top-level menu paths, 200 of
// which match: the menu cards made from the query beside the bare query with every column read.
// They are timed in turns (bench::timePair); bench/ratios.sh holds the ratio.
#include "bench_support.h"
#include "core/dashboard/menu_quick_search.h"
#include "core/db/db_connection.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/record_classes.h"
#include "core/session/session_state.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

constexpr int kMenuPaths = 10000;
constexpr int kMatchEvery = 50; // 200 of the 10,000 hold the searched word
const QString kTyped = QStringLiteral("find stock");
const char *kPattern = "%stock%";

struct QuickSearchBenchDb : bench::TempDatabase {
    QuickSearchBenchDb()
    {
        registerRecordClasses();
        SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{};
        Database &database = DbConnection::instance().database();
        Transaction tx(database);
        Statement path(database, "INSERT INTO menu_path (path_url, type, application_code, path_code, module_name, "
                                 "module_api, label, description, post_url, navigation_group, icon, entity_definition) "
                                 "VALUES (?1, 'oracleCloud', 'FSCM', ?1, 'Inventory', 'fscmRestApi', ?2, ?2, ?1, "
                                 "'Inventory', 'dashboard', ?3)");
        for (int i = 0; i < kMenuPaths; ++i) {
            const std::string word = i % kMatchEvery == 0 ? "stockMoves" : "purchaseOrders";
            const std::string url = word + std::to_string(i);
            const EntityDefinition definition(QString::fromStdString(url), QStringLiteral("fscmRestApi"),
                                              EntityType::oracleCloud);
            path.bindText(1, url);
            path.bindText(2, (i % kMatchEvery == 0 ? "Stock Moves " : "Purchase Orders ") + std::to_string(i));
            path.bindText(3, definition.entityForDb().toStdString());
            path.run();
            path.reset();
        }
        tx.commit();
    }
};

// The yardstick: the quick search's query with its pattern bound, every value copied out.
void bareQuery(std::vector<std::string> &texts)
{
    sqlite3 *handle = DbConnection::instance().database().handle();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT * FROM menu_path WHERE (path_url = parent_path_url OR parent_path_url IS NULL)"
                       " AND (path_url LIKE ?1 OR module_name LIKE ?1 OR label LIKE ?1 OR description LIKE ?1"
                       " OR post_url LIKE ?1) ORDER BY description ASC",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, kPattern, -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0, count = sqlite3_column_count(st); c < count; ++c)
            if (const auto *text = sqlite3_column_text(st, c))
                texts.emplace_back(reinterpret_cast<const char *>(text), size_t(sqlite3_column_bytes(st, c)));
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(texts.data());
}

// The same keystroke as the page runs it (the query, the rows as menu paths, their definitions and
// the cards), timed in turns with the bare query.
void BM_QuickSearchCards(benchmark::State &state)
{
    QuickSearchBenchDb bench;
    std::vector<MenuSearchCard> cards;
    std::vector<std::string> texts;
    bench::timePair(state, {.subject = [&] { cards = MenuQuickSearch::findCards(kTyped); },
                            .yardstick = [&] { bareQuery(texts); },
                            // What the round before kept is freed here, untimed.
                            .beforeSubject = [&] { cards = {}; },
                            .beforeYardstick = [&] { texts = {}; }});
    if (cards.size() != std::size_t(kMenuPaths / kMatchEvery))
        state.SkipWithError("the search found another number of menus than it should");
}

BENCHMARK(BM_QuickSearchCards)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
