// Generating the menu metadata of 200 tables of 40 columns from their column descriptors (paths,
// fields, child paths, the multi-row inserts, the read-back and the post-generation rules), timed in
// turns with a plain prepared insert of the rows the generation stored, one row per statement in
// one transaction. The generation should stay within 2 times the insert.
#include "bench_support.h"
#include "generation_sample.h"
#include "core/db/db_connection.h"
#include "core/generation/create_rest_api.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/navigation_group.h"
#include "core/metadata/record_classes.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

namespace {


struct GenerationDb : bench::TempDatabase {
    GenerationDb()
    {
        registerRecordClasses();
        CacheState::reset();
        CacheState::instance().allNavGroups.append(std::make_shared<NavigationGroup>(
            NavigationGroup::Params{.groupName = QStringLiteral("Asset"), .groupCode = QStringLiteral("ASSETS")}));
    }
    ~GenerationDb() { CacheState::reset(); }
    static void clear()
    {
        Database &db = DbConnection::instance().database();
        db.exec("DELETE FROM menu_form_field");
        db.exec("DELETE FROM menu_path");
    }
};


QCoro::Task<void> storeRun(CreateRestApi generator, MenuPath::PathList paths, std::optional<CreateRestApi::Outcome> &outcome,
                           QString &failure, bool &done)
{
    try {
        auto store = generator.store(std::move(paths));
        outcome = co_await std::move(store);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    done = true;
}

// The store step writes in slices, giving the event loop a turn in between: the loop turns here
// until it is done.
CreateRestApi::Outcome generate()
{
    (void)bench::widgetsReady();
    const CreateRestApi generator(bench::generationApplication(), {}, [](int) { return 0; });
    std::optional<CreateRestApi::Outcome> outcome;
    QString failure;
    bool done = false;
    (void)storeRun(generator, generator.linkPaths(generator.buildMenuPaths(bench::generationDescriptors())), outcome, failure, done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!outcome)
        throw std::runtime_error(failure.toStdString());
    return *outcome;
}

// The rows one generation stores, inserted as they are.
void insertRows(Database &db, const char *table, const std::vector<Value> &rows)
{
    if (rows.empty())
        return;
    std::string columns;
    std::string marks;
    int count = 0;
    for (const auto &[key, unused] : rows.front().items()) {
        if (key == "id")
            continue;
        columns += (count ? "," : "") + key;
        marks += (count ? ",?" : "?");
        ++count;
    }
    Statement st(db, "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + marks + ")");
    for (const Value &row : rows) {
        int parameter = 1;
        for (const auto &[key, v] : row.items()) {
            if (key != "id")
                st.bind(parameter++, v);
        }
        st.run();
        st.reset();
    }
}

// A generation run from the descriptors, timed in turns with the plain insert of the rows one run
// stores (read from a first run); each side starts from tables without them.
void BM_GenerationFromDescriptors(benchmark::State &state)
{
    GenerationDb db;
    generate();
    Database &database = DbConnection::instance().database();
    const std::vector<Value> paths = Statement(database, "SELECT * FROM menu_path ORDER BY id").allRows();
    const std::vector<Value> fields = Statement(database, "SELECT * FROM menu_form_field ORDER BY id").allRows();
    int generated = 0;
    bench::timePair(state, {.subject = [&] { generated = generate().fields; },
                            .yardstick =
                                [&] {
                                    Transaction tx(database);
                                    insertRows(database, "menu_path", paths);
                                    insertRows(database, "menu_form_field", fields);
                                    tx.commit();
                                },
                            .beforeSubject = [] { GenerationDb::clear(); },
                            .beforeYardstick = [] { GenerationDb::clear(); }});
    state.counters["fields"] = generated;
}
BENCHMARK(BM_GenerationFromDescriptors)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace
