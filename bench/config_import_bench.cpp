// Importing a configuration export file of 10,000 menu paths and 100,000 form fields (the shape
// check, id remapping and the one transaction included), timed in turns with a plain bound insert of the same
// rows in one transaction: the import should stay within 1.5 times the insert. Decoding the file
// (Base64, gzip, JSON) is measured on its own, and so is the whole road from the file's text.
// The same file imported a second time, into tables that already hold it, is timed in turns with
// a plain skip of the rows already there (stored rows read bare into a set of keys, the file's rows
// looked up): it too should stay within 1.5 times that.
#include "bench_support.h"
#include "config_export_sample.h"
#include "core/db/db_connection.h"
#include "core/login/config_export_file.h"
#include "core/login/config_import.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

#include <sqlite3.h>

#include <unordered_set>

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

// The whole road from the file's text: decoded, then imported.
void BM_ConfigImportFromText(benchmark::State &state)
{
    const ExportFile &file = exportFile();
    BenchDb bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.clear();
        state.ResumeTiming();
        ConfigImportReport report;
        QString failure = importToEnd(ConfigExportFile::decode(file.text), report);
        if (failure.isEmpty() && report.added != kPaths * (1 + kFieldsPerPath))
            failure = QStringLiteral("%1 rows added").arg(report.added);
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPaths * (1 + kFieldsPerPath));
}
BENCHMARK(BM_ConfigImportFromText)->Unit(benchmark::kMillisecond)->Iterations(3);

// The decoded rows imported into empty tables, timed in turns with the plain bound insert of the
// same rows in one transaction.
void BM_ConfigImportRows(benchmark::State &state)
{
    const ExportFile &file = exportFile();
    BenchDb bench;
    QString failure;
    Value copy;
    bench::timePair(state, {.subject =
                                [&] {
                                    ConfigImportReport report;
                                    failure = importToEnd(std::move(copy), report);
                                    if (failure.isEmpty() && report.added != kPaths * (1 + kFieldsPerPath))
                                        failure = QStringLiteral("%1 rows added").arg(report.added);
                                },
                            .yardstick =
                                [&] {
                                    Database &db = DbConnection::instance().database();
                                    Transaction tx(db);
                                    insertPlain(db, "menu_path", file.map["MenuPath"]["items"]);
                                    insertPlain(db, "menu_form_field", file.map["MenuFormField"]["items"]);
                                    tx.commit();
                                },
                            // The import takes its rows over: each round hands it a copy made untimed.
                            .beforeSubject =
                                [&] {
                                    bench.clear();
                                    copy = file.map;
                                },
                            .beforeYardstick = [&] { bench.clear(); }});
    if (!failure.isEmpty())
        state.SkipWithError(failure.toStdString().c_str());
    state.SetItemsProcessed(state.iterations() * kPaths * (1 + kFieldsPerPath));
}
BENCHMARK(BM_ConfigImportRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// What an import that skips the rows a table already holds does at least: the stored rows' columns
// (all but the id and the who-and-when columns, as the import compares them) read bare into a set
// of keys, then each of the file's rows looked up by the same columns, as the file has them (the
// import first points a row's references at the rows they became here; this does not). Answers
// how many were found.
size_t plainSkipPresent(Database &db, const char *table, const Value &rows)
{
    std::vector<std::string> columns;
    {
        Statement info(db, std::string("SELECT name FROM pragma_table_info('") + table + "')");
        while (info.step()) {
            const std::string name = info.column(0).get<std::string>();
            if (name != "id" && name != "created_by" && name != "creation_date" && name != "last_updated_by"
                && name != "last_update_date")
                columns.push_back(name);
        }
    }
    std::string sql = "SELECT ";
    for (size_t c = 0; c < columns.size(); ++c)
        sql += (c ? ", \"" : "\"") + columns[c] + "\"";
    sql += std::string(" FROM ") + table;
    std::unordered_set<std::string> stored;
    std::string key;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        key.clear();
        for (int c = 0; c < int(columns.size()); ++c) {
            if (const unsigned char *text = sqlite3_column_text(st, c))
                key.append(reinterpret_cast<const char *>(text), size_t(sqlite3_column_bytes(st, c)));
            key += '\x1f';
        }
        stored.insert(key);
    }
    sqlite3_finalize(st);
    size_t found = 0;
    for (const Value &row : rows) {
        key.clear();
        for (const std::string &column : columns) {
            const auto cell = row.find(column);
            if (cell != row.end() && !cell->is_null())
                key += cell->is_string() ? cell->get_ref<const std::string &>() : cell->dump();
            key += '\x1f';
        }
        found += stored.count(key);
    }
    return found;
}

// The same file imported into tables that already hold it: every row is compared with the stored
// ones and none is added. Timed in turns with the plain skip of present rows above, over the same
// tables.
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
    size_t plainFound = 0;
    bench::Pair pair;
    // The import takes its rows over: each round hands it a copy made untimed.
    pair.beforeSubject = [&] { copy = file.map; };
    pair.subject = [&] {
        ConfigImportReport report;
        failure = importToEnd(std::move(copy), report);
        if (failure.isEmpty() && (report.added != 0 || report.duplicates != kPaths * (1 + kFieldsPerPath)))
            failure = QStringLiteral("%1 rows added, %2 found present").arg(report.added).arg(report.duplicates);
    };
    pair.yardstick = [&] {
        Database &db = DbConnection::instance().database();
        plainFound = plainSkipPresent(db, "menu_path", file.map["MenuPath"]["items"])
            + plainSkipPresent(db, "menu_form_field", file.map["MenuFormField"]["items"]);
    };
    bench::timePair(state, pair);
    benchmark::DoNotOptimize(plainFound);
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
