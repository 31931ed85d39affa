// The longest time the window goes without answering while a long write runs: the configuration
// import of 10,000 menu paths and 100,000 form fields, the export of 10,000 menu paths (to one
// configuration file, and as the standard configuration files), the store step of a metadata
// generation of 24,000 and of 96,000 form fields, and the local-schema generation with its rules.
// Each reports the counter "longest_block_ms" (bench::longestBlock); the goal is at most 100 ms
// for each.
#include "bench_support.h"
#include "config_export_sample.h"
#include "generation_sample.h"
#include "core/admin/config_transfer.h"
#include "core/admin/standard_config_export.h"
#include "core/db/db_connection.h"
#include "core/generation/create_rest_api.h"
#include "core/generation/local_schema_generation.h"
#include "core/login/config_import.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/navigation_group.h"
#include "core/metadata/record_classes.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct BlockDb : bench::TempDatabase {
    static void clear()
    {
        Database &db = DbConnection::instance().database();
        db.exec("DELETE FROM menu_form_field");
        db.exec("DELETE FROM menu_path");
    }
};

// Runs `state`'s rounds: `prepare` untimed, then the longest block of `start` until `done`.
// The counter is the longest block of all rounds.
template <typename Prepare, typename Start, typename Done, typename Check>
void measureBlocks(benchmark::State &state, Prepare prepare, Start start, Done done, Check failure)
{
    (void)bench::widgetsReady();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        longest = std::max(longest, bench::longestBlock(start, done));
        if (const QString why = failure(); !why.isEmpty()) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
    }
    state.counters["longest_block_ms"] = longest;
}

// -- configuration import -----------------------------------------------------------------------

QCoro::Task<void> importRun(Value map, bool &done, QString &failure, int &added)
{
    try {
        auto import = ConfigImport::importMap(std::move(map));
        const ConfigImportReport report = co_await std::move(import);
        added = report.added;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    done = true;
}

void BM_WriteBlockConfigImport(benchmark::State &state)
{
    const bench::ExportFile &file = bench::exportFile();
    BlockDb db;
    bool done = false;
    QString failure;
    int added = 0;
    Value map;
    measureBlocks(
        state,
        [&] {
            BlockDb::clear();
            map = file.map;
            done = false;
            added = 0;
        },
        [&] { (void)importRun(std::move(map), done, failure, added); }, [&] { return done; },
        [&] {
            if (failure.isEmpty() && added != bench::kExportPaths * (1 + bench::kExportFieldsPerPath))
                return QStringLiteral("%1 rows added").arg(added);
            return failure;
        });
}
BENCHMARK(BM_WriteBlockConfigImport)->Unit(benchmark::kMillisecond)->Iterations(3);

// -- menu path export ---------------------------------------------------------------------------

// The tables hold the sample file's 10,000 menu paths (of an application other than the local
// one) and their 100,000 fields.
void fillWithSample()
{
    bool done = false;
    QString failure;
    int added = 0;
    (void)importRun(bench::exportFile().map, done, failure, added);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QCoro::Task<void> exportRun(bool toOneFile, QString folder, bool &done, QString &failure)
{
    try {
        ConfigTransfer::Options options;
        options.exportFolder = folder;
        if (toOneFile) {
            auto task = ConfigTransfer::exportToOneFile(options, {});
            (void)co_await std::move(task);
        } else {
            auto task = StandardConfigExport::exportAll(options, {});
            (void)co_await std::move(task);
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    done = true;
}

void exportBlocks(benchmark::State &state, bool toOneFile)
{
    (void)bench::widgetsReady();
    BlockDb db;
    fillWithSample();
    QTemporaryDir folder;
    bool done = false;
    QString failure;
    measureBlocks(
        state,
        [&] {
            // Each round writes into an empty folder.
            QDir(folder.path()).removeRecursively();
            QDir().mkpath(folder.path());
            done = false;
        },
        [&] { (void)exportRun(toOneFile, folder.path(), done, failure); }, [&] { return done; }, [&] { return failure; });
}

void BM_WriteBlockExportToOneFile(benchmark::State &state)
{
    exportBlocks(state, true);
}
BENCHMARK(BM_WriteBlockExportToOneFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteBlockExportLocally(benchmark::State &state)
{
    exportBlocks(state, false);
}
BENCHMARK(BM_WriteBlockExportLocally)->Unit(benchmark::kMillisecond)->Iterations(3);

// -- generation's store step --------------------------------------------------------------------

QCoro::Task<void> storeRun(CreateRestApi generator, MenuPath::PathList paths, bool &done, QString &failure, int &fields)
{
    try {
        auto store = generator.store(std::move(paths));
        const CreateRestApi::Outcome outcome = co_await std::move(store);
        fields = outcome.fields;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    done = true;
}

// The store step of a generation over `columns`; the counter "fields" is what it stored.
void storeBlocks(benchmark::State &state, const std::vector<Value> &columns)
{
    BlockDb db;
    registerRecordClasses();
    CacheState::reset();
    CacheState::instance().allNavGroups.append(std::make_shared<NavigationGroup>(
        NavigationGroup::Params{.groupName = QStringLiteral("Asset"), .groupCode = QStringLiteral("ASSETS")}));
    const CreateRestApi generator(bench::generationApplication(), {}, [](int) { return 0; });
    bool done = false;
    QString failure;
    int fields = 0;
    MenuPath::PathList paths;
    measureBlocks(
        state,
        [&] {
            BlockDb::clear();
            // Built afresh: the store step links the fields it writes into the paths.
            paths = generator.linkPaths(generator.buildMenuPaths(columns));
            done = false;
        },
        [&] { (void)storeRun(generator, std::move(paths), done, failure, fields); }, [&] { return done; },
        [&] { return failure; });
    state.counters["fields"] = fields;
    CacheState::reset();
}

void BM_WriteBlockGenerationStore(benchmark::State &state)
{
    storeBlocks(state, bench::generationDescriptors());
}
BENCHMARK(BM_WriteBlockGenerationStore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteBlockGenerationStore96k(benchmark::State &state)
{
    static const std::vector<Value> columns = bench::generationDescriptorsOf(bench::kLargeGenerationTables);
    storeBlocks(state, columns);
}
BENCHMARK(BM_WriteBlockGenerationStore96k)->Unit(benchmark::kMillisecond)->Iterations(3);

// -- local-schema generation --------------------------------------------------------------------

QCoro::Task<void> localSchemaRun(bool &done, QString &failure)
{
    try {
        auto run = LocalSchemaGeneration::createNewEntityFromTableName();
        (void)co_await std::move(run);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    done = true;
}

// The local tables turned into menu paths of the local configuration application, as the admin
// action runs it on a new installation: every local table and column, then the rules over all of
// that application's paths (the shipped local menus among them): lists of values, the icon select
// lists, children of view objects.
void BM_WriteBlockLocalSchemaGeneration(benchmark::State &state)
{
    BlockDb db;
    registerRecordClasses();
    CacheState::reset();
    Database &database = DbConnection::instance().database();
    InitialDatabase::writeApplications(database);
    // The catalogue joins these; without them it describes nothing.
    database.exec("CREATE TABLE IF NOT EXISTS sys_table_info (base_table_name TEXT, nav_group TEXT);"
                  "CREATE TABLE IF NOT EXISTS sys_column_info (table_name TEXT, column_name TEXT, select_list TEXT, "
                  "field_group TEXT, input_type TEXT)");
    const auto maxId = [&](const char *table) {
        Statement max(database, std::string("SELECT coalesce(max(id), 0) FROM ") + table);
        return max.step() ? max.column(0).get<qint64>() : 0;
    };
    const std::string shippedPaths = std::to_string(maxId("menu_path"));
    const std::string shippedFields = std::to_string(maxId("menu_form_field"));
    bool done = false;
    QString failure;
    qint64 fields = 0;
    measureBlocks(
        state,
        [&] {
            // Each round starts from the shipped local menus: what an earlier round added goes.
            // The shipped fields keep the icon lists the first round gave them, as they would
            // for a second run in the app, and are read back with them.
            database.exec("DELETE FROM menu_form_field WHERE id > " + shippedFields);
            database.exec("DELETE FROM menu_path WHERE id > " + shippedPaths);
            done = false;
        },
        [&] { (void)localSchemaRun(done, failure); }, [&] { return done; }, [&] { return failure; });
    Statement count(database, "SELECT count(*) FROM menu_form_field");
    if (count.step())
        fields = count.column(0).get<qint64>();
    state.counters["fields"] = double(fields);
    CacheState::reset();
}
BENCHMARK(BM_WriteBlockLocalSchemaGeneration)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
