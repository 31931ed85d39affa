// The longest time the window goes without answering while a long write runs: the configuration
// import of 10,000 menu paths and 100,000 form fields, the export of 10,000 menu paths (to one
// configuration file, and as the standard configuration files), and the store step of a metadata
// generation of 24,000 form fields. Each reports the counter "longest_block_ms"
// (bench::longestBlock); the goal is at most 100 ms for each.
#include "bench_support.h"
#include "config_export_sample.h"
#include "generation_sample.h"
#include "core/admin/config_transfer.h"
#include "core/admin/standard_config_export.h"
#include "core/db/db_connection.h"
#include "core/generation/create_rest_api.h"
#include "core/login/config_import.h"
#include "core/metadata/cache_state.h"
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

void BM_WriteBlockGenerationStore(benchmark::State &state)
{
    BlockDb db;
    registerRecordClasses();
    CacheState::reset();
    CacheState::instance().allNavGroups.append(std::make_shared<NavigationGroup>(
        NavigationGroup::Params{.groupName = QStringLiteral("Asset"), .groupCode = QStringLiteral("ASSETS")}));
    const CreateRestApi generator(bench::generationApplication(), {}, [](int) { return 0; });
    const std::vector<Value> &columns = bench::generationDescriptors();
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
BENCHMARK(BM_WriteBlockGenerationStore)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
