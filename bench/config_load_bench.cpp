// Loading a standard configuration of 20,000 menu paths and 200,000 form fields from generated
// files (Base64, gzip and JSON decoding and tuple reading included), beside a plain prepared
// insert of the same rows in one transaction. The load should stay within 1.5 times the insert.
#include "bench_support.h"
#include "core/db/db_connection.h"
#include "core/login/home_screen_service.h"
#include "core/login/standard_config_file.h"
#include "core/metadata/initial_database.h"
#include "support/standard_config_fixture.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kPaths = 20000;
constexpr int kFieldsPerPath = 10;

// The asset source in the load benchmark compares these names exactly, so they must equal the
// paths the loader asks for.
const QString kPathFile = QStringLiteral("assets/init/pontum_SapHanaCloud_1.txt");
const QString kFieldFile = QStringLiteral("assets/init/mff/pontum_SapHanaCloud_mff_1.txt");

// The rows stay beside the files encoded from them, so the plain insert and the load work on the
// same data.
struct Generated {
    config_fixture::GeneratedSet rows;
    QByteArray pathFile;
    QByteArray fieldFile;
};

// Built on the first call and kept for the process. The benchmarks call it ahead of their loops,
// so generating the rows is not timed.
const Generated &generated()
{
    static const Generated all = [] {
        Generated g;
        g.rows = config_fixture::generate("sapHanaCloud", 1, kPaths, kFieldsPerPath, 1);
        g.pathFile = config_fixture::file(g.rows.menuPathTuples(), std::nullopt);
        g.fieldFile = config_fixture::file(std::nullopt, g.rows.formFieldTuples());
        return g;
    }();
    return all;
}

// The base class opens the temporary database before this constructor runs, so the application row
// goes into that one.
struct BenchDb : bench::TempDatabase {
    qint64 applicationId = 0;
    BenchDb()
    {
        Value app = {{"name", "Bench"}, {"code", "BENCH"}, {"type", "sapHanaCloud"}, {"application_type", "SAP"}};
        applicationId = DbConnection::instance().insertObject(QStringLiteral("zandoro_application"), app);
    }
    // Leaves the application row in place, so applicationId stays valid through all iterations.
    void clear()
    {
        Database &db = DbConnection::instance().database();
        db.exec("DELETE FROM menu_form_field");
        db.exec("DELETE FROM menu_path");
    }
};

// Values are matched to columns by position, so each row must follow the order of tupleColumns.
// Both loops skip index 43 for form fields, which keeps columns and parameters in step: value 42
// binds to ?43 and value 44 to ?44.
void insertPlain(Database &db, StandardConfigFile::Table table, const std::vector<config_fixture::Values> &rows)
{
    const auto &columns = StandardConfigFile::tupleColumns(table);
    // The form-field tuples name control_field twice; the table has it once.
    const size_t count = table == StandardConfigFile::Table::MenuFormField ? columns.size() - 1 : columns.size();
    std::string sql = "INSERT INTO " + std::string(StandardConfigFile::tableName(table)) + " (";
    std::string marks;
    for (size_t i = 0, written = 0; i < columns.size() && written < count; ++i) {
        if (i == 43 && table == StandardConfigFile::Table::MenuFormField)
            continue;
        sql += (written ? "," : "") + std::string(columns[i]);
        marks += (written ? ",?" : "?") + std::to_string(written + 1);
        ++written;
    }
    sql += ") VALUES (" + marks + ")";
    // Prepared once per table and reused, so the rows pay only for binding and running.
    Statement st(db, sql);
    for (const config_fixture::Values &row : rows) {
        int parameter = 1;
        for (size_t i = 0; i < row.size(); ++i) {
            if (i == 43 && table == StandardConfigFile::Table::MenuFormField)
                continue;
            // A missing value is bound as NULL and still uses up its parameter. Otherwise the
            // later values would shift by one column, or a value bound for the previous row would
            // remain.
            if (row[i])
                st.bindText(parameter, *row[i]);
            else
                st.bindNull(parameter);
            ++parameter;
        }
        st.run();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        st.reset();
    }
}

void BM_ConfigPlainPreparedInsert(benchmark::State &state)
{
    const Generated &g = generated();
    BenchDb bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.clear();
        state.ResumeTiming();
        Database &db = DbConnection::instance().database();
        // One transaction spans both tables, so the time holds a single commit. Without it SQLite
        // would commit after every row.
        Transaction tx(db);
        insertPlain(db, StandardConfigFile::Table::MenuPath, g.rows.menuPaths);
        insertPlain(db, StandardConfigFile::Table::MenuFormField, g.rows.formFields);
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kPaths * (1 + kFieldsPerPath));
}
BENCHMARK(BM_ConfigPlainPreparedInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writes its outcome through references, so the caller's variables must outlive the coroutine. If
// the load throws, done stays false, which the caller reports as a load that did not finish.
QCoro::Task<void> runLoad(const HomeScreenService &loader, qint64 applicationId, std::optional<QString> &answer, bool &done)
{
    ZandoroApplication app;
    app.id = applicationId;
    answer = co_await loader.completeInitialDataLoad(ApplicationType::SAP, EntityType::sapHanaCloud, app);
    done = true;
}

void BM_StandardConfigLoad(benchmark::State &state)
{
    const Generated &g = generated();
    BenchDb bench;
    ConfigFileSources sources;
    // Serves the two generated files from memory and answers any other path with nothing. The
    // captured reference stays good because the generated set is static.
    sources.assets = [&g](const QString &path) -> std::optional<QByteArray> {
        if (path == kPathFile)
            return g.pathFile;
        if (path == kFieldFile)
            return g.fieldFile;
        return std::nullopt;
    };
    const HomeScreenService loader(sources);
    for (auto _ : state) {
        state.PauseTiming();
        bench.clear();
        state.ResumeTiming();
        std::optional<QString> answer;
        bool done = false;
        // Asset files only: nothing awaits, so the load runs to its end right here.
        (void)runLoad(loader, bench.applicationId, answer, done);
        // An empty answer means success; a text in it is the failure and is shown in preference to
        // the general message. Stopping here keeps a failed load from being reported as a fast
        // one.
        if (!done || answer) {
            state.SkipWithError(answer ? answer->toStdString().c_str() : "the load did not finish");
            break;
        }
    }
    // Counts rows of both tables: 20,000 * (1 + 10) = 220,000 per iteration, the same as the plain
    // insert, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kPaths * (1 + kFieldsPerPath));
}
BENCHMARK(BM_StandardConfigLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// The decoding share of the load: Base64, gzip and JSON of both files, without reading tuples.
void BM_StandardConfigDecodeOnly(benchmark::State &state)
{
    const Generated &g = generated();
    for (auto _ : state) {
        // The decoded results are otherwise unused; DoNotOptimize keeps the compiler from dropping
        // the work.
        benchmark::DoNotOptimize(StandardConfigFile::decode(g.pathFile));
        benchmark::DoNotOptimize(StandardConfigFile::decode(g.fieldFile));
    }
}
BENCHMARK(BM_StandardConfigDecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
