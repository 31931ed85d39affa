// Importing a configuration export file of 10,000 menu paths and 100,000 form fields (the shape
// check, id remapping and the one transaction included), beside a plain bound insert of the same
// rows in one transaction: the import should stay within 1.5 times the insert. Decoding the file
// (Base64, gzip, JSON) is measured on its own, and so is the whole road from the file's text.
// The same file imported a second time, into tables that already hold it, is timed in turns with
// a plain bound insert of its rows: it too should stay within 1.5 times the insert.
#include "bench_support.h"
#include "config_export_sample.h"
#include "core/db/db_connection.h"
#include "core/login/config_export_file.h"
#include "core/login/config_import.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

namespace {

constexpr int kPaths = bench::kExportPaths;
constexpr int kFieldsPerPath = bench::kExportFieldsPerPath;
using bench::ExportFile;
using bench::exportFile;

struct BenchDb : bench::TempDatabase {
    void clear()
    {
        Database &db = DbConnection::instance().database();
        db.exec("DELETE FROM menu_form_field");
        db.exec("DELETE FROM menu_path");
    }
};

// One prepared statement per table naming the row's columns, bound value by value; the file's
// ids are left to the table unless `withIds`.
void insertPlain(Database &db, const char *table, const Value &rows, bool withIds = false)
{
    const Value &first = rows.front();
    std::string sql = std::string("INSERT INTO ") + table + " (";
    std::string marks;
    int n = 0;
    for (const auto &[column, cell] : first.items()) {
        if (column == "id" && !withIds)
            continue;
        sql += (n ? "," : "") + column;
        marks += (n ? ",?" : "?") + std::to_string(n + 1);
        ++n;
    }
    sql += ") VALUES (" + marks + ")";
    Statement st(db, sql);
    for (const Value &row : rows) {
        int parameter = 1;
        for (const auto &[column, cell] : row.items()) {
            if (column == "id" && !withIds)
                continue;
            st.bind(parameter++, cell);
        }
        st.run();
        st.reset();
    }
}

void BM_ConfigImportPlainInsert(benchmark::State &state)
{
    const ExportFile &file = exportFile();
    BenchDb bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.clear();
        state.ResumeTiming();
        Database &db = DbConnection::instance().database();
        Transaction tx(db);
        insertPlain(db, "menu_path", file.map["MenuPath"]["items"]);
        insertPlain(db, "menu_form_field", file.map["MenuFormField"]["items"]);
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kPaths * (1 + kFieldsPerPath));
}
BENCHMARK(BM_ConfigImportPlainInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

QCoro::Task<void> runImport(Value map, bool &done, QString &failure, ConfigImportReport &report)
{
    try {
        auto import = ConfigImport::importMap(std::move(map));
        report = co_await std::move(import);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    done = true;
}

// The import to its end: it writes in slices, giving the event loop a turn in between, so the
// loop turns here until it is done. Answers the failure's text, or what the import reported.
QString importToEnd(Value map, ConfigImportReport &report)
{
    (void)bench::widgetsReady();
    bool done = false;
    QString failure;
    (void)runImport(std::move(map), done, failure, report);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return failure;
}

// From the file's text (decode) or from its decoded rows.
void importBench(benchmark::State &state, bool fromText)
{
    const ExportFile &file = exportFile();
    BenchDb bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.clear();
        Value rows = fromText ? Value() : file.map;
        state.ResumeTiming();
        ConfigImportReport report;
        QString failure = importToEnd(fromText ? ConfigExportFile::decode(file.text) : std::move(rows), report);
        if (failure.isEmpty() && report.added != kPaths * (1 + kFieldsPerPath))
            failure = QStringLiteral("%1 rows added").arg(report.added);
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPaths * (1 + kFieldsPerPath));
}

void BM_ConfigImportRows(benchmark::State &state)
{
    importBench(state, false);
}
BENCHMARK(BM_ConfigImportRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConfigImportFromText(benchmark::State &state)
{
    importBench(state, true);
}
BENCHMARK(BM_ConfigImportFromText)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file imported into tables that already hold it: every row is compared with the stored
// ones and none is added. Beside the plain bound insert of the same rows into emptied tables,
// timed in turns; either side leaves the tables holding the configuration (the plain insert keeps
// the file's ids, so the stored fields name the stored paths), so the next round finds it.
void BM_ConfigImportAgain(benchmark::State &state)
{
    const ExportFile &file = exportFile();
    BenchDb bench;
    ConfigImportReport first;
    if (const QString failure = importToEnd(file.map, first); !failure.isEmpty()) {
        state.SkipWithError(failure.toStdString().c_str());
        return;
    }
    QString failure;
    Value copy;
    bench::Pair pair;
    // The import takes its rows over: each round hands it a copy made untimed.
    pair.beforeSubject = [&] { copy = file.map; };
    pair.subject = [&] {
        ConfigImportReport report;
        failure = importToEnd(std::move(copy), report);
        if (failure.isEmpty() && (report.added != 0 || report.duplicates != kPaths * (1 + kFieldsPerPath)))
            failure = QStringLiteral("%1 rows added, %2 found present").arg(report.added).arg(report.duplicates);
    };
    pair.beforeYardstick = [&] { bench.clear(); };
    pair.yardstick = [&] {
        Database &db = DbConnection::instance().database();
        Transaction tx(db);
        insertPlain(db, "menu_path", file.map["MenuPath"]["items"], true);
        insertPlain(db, "menu_form_field", file.map["MenuFormField"]["items"], true);
        tx.commit();
    };
    bench::timePair(state, pair);
    if (!failure.isEmpty())
        state.SkipWithError(failure.toStdString().c_str());
}
BENCHMARK(BM_ConfigImportAgain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

} // namespace

namespace {

// The decoding share of the import: Base64, gzip and JSON of the file.
void BM_ConfigImportDecodeOnly(benchmark::State &state)
{
    const ExportFile &file = exportFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfigExportFile::decode(file.text));
}
BENCHMARK(BM_ConfigImportDecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
