// Importing a configuration export file of 10,000 menu paths and 100,000 form fields (the shape
// check, id remapping and the one transaction included), beside a plain bound insert of the same
// rows in one transaction: the import should stay within 1.5 times the insert. Decoding the file
// (Base64, gzip, JSON) is measured on its own, and so is the whole road from the file's text.
#include "bench_support.h"
#include "core/db/db_connection.h"
#include "core/login/config_export_file.h"
#include "core/login/config_import.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

namespace {

constexpr int kPaths = 10000;
constexpr int kFieldsPerPath = 10;

struct ExportFile {
    Value map;
    QByteArray text;
};

const ExportFile &exportFile()
{
    static const ExportFile file = [] {
        Value paths = Value::array();
        Value fields = Value::array();
        qint64 fieldId = 1;
        for (int p = 1; p <= kPaths; ++p) {
            const std::string n = std::to_string(p);
            paths.push_back({{"id", p}, {"path_url", "/api/entity" + n}, {"type", "sapHanaCloud"}, {"application_code", "BENCH"},
                             {"path_code", "ENTITY_" + n}, {"module_name", "Module " + std::to_string(p % 17)},
                             {"module_api", "module" + std::to_string(p % 17)}, {"label", "Entity " + n + " (All)"},
                             {"description", "Menu path " + n + " for the benchmark"}, {"instance_name", "ERP"},
                             {"allow_get", 1}, {"allow_post", 1}, {"allow_patch", 0}, {"allow_delete", 0}, {"sequence", p % 100},
                             {"before_get", "if (data) {\n  data.x = 1;\n}"}, {"entity_definition", nullptr}});
            for (int f = 0; f < kFieldsPerPath; ++f, ++fieldId) {
                const std::string name = "field_" + std::to_string(f);
                fields.push_back({{"id", fieldId}, {"menu_path_id", p}, {"name", name}, {"application_code", "BENCH"},
                                  {"label", "Field " + std::to_string(f)}, {"input_type", "textField"}, {"is_hidden", 0},
                                  {"is_readonly", f % 2}, {"is_required", 0}, {"sequence", std::to_string(f * 10)},
                                  {"control_field", "{\"visible\":true}"}, {"db_column_name", name}});
            }
        }
        ExportFile built;
        built.map = {{"MenuPath", {{"items", std::move(paths)}}}, {"MenuFormField", {{"items", std::move(fields)}}}};
        built.text = ConfigExportFile::encode(built.map);
        return built;
    }();
    return file;
}

struct BenchDb : bench::TempDatabase {
    void clear()
    {
        Database &db = DbConnection::instance().database();
        db.exec("DELETE FROM menu_form_field");
        db.exec("DELETE FROM menu_path");
    }
};

// One prepared statement per table naming the row's columns, bound value by value.
void insertPlain(Database &db, const char *table, const Value &rows)
{
    const Value &first = rows.front();
    std::string sql = std::string("INSERT INTO ") + table + " (";
    std::string marks;
    int n = 0;
    for (const auto &[column, cell] : first.items()) {
        if (column == "id")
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
            if (column == "id")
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

QCoro::Task<void> runImport(Value map, bool &done, QString &failure)
{
    try {
        auto import = ConfigImport::importMap(std::move(map));
        const ConfigImportReport report = co_await std::move(import);
        if (report.added != kPaths * (1 + kFieldsPerPath))
            failure = QStringLiteral("%1 rows added").arg(report.added);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    done = true;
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
        bool done = false;
        QString failure;
        // No instance rows: nothing awaits, so the import runs to its end right here.
        (void)runImport(fromText ? ConfigExportFile::decode(file.text) : std::move(rows), done, failure);
        if (!done || !failure.isEmpty()) {
            state.SkipWithError(done ? failure.toStdString().c_str() : "the import did not finish");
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
