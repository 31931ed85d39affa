// Form work that grows with the fields or rows of a document: saving the new fields of a document
// beside a plain prepared insert of the same rows in one transaction, preparing line cards beside
// copying the fields each card edits, and a CSV export of narrow and of wide rows (linear in the
// cells: four times the columns cost about four times as much). Each pair is timed in turns
// (bench::timePair); bench/ratios.sh holds their ratios.
#include "bench_support.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/form/lines_tab_logic.h"
#include "core/form/menu_path_integrator.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/record_classes.h"
#include "core/reports/export_csv.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNewFields = 40;
constexpr int kLines = 20;
constexpr int kDefinitionFields = 60;

struct FieldsBenchDb : bench::TempDatabase {
    std::shared_ptr<MenuPath> path;
    FieldsBenchDb()
    {
        registerRecordClasses();
        Value row = {{"path_url", "items"}, {"module_name", "Inventory"}, {"module_api", "inv"}, {"path_code", "ITEMS"},
                     {"application_code", "Local"}, {"entity_definition", R"({"entity":{"entityPath":"items"}})"}};
        const auto saved = LocalDataRepository::saveEntity<MenuPath>(row, std::nullopt, true);
        if (!saved)
            throw std::runtime_error("the benchmark's menu path could not be stored");
        const qint64 id = value::toQString((*saved)["id"]).toLongLong();
        path = std::make_shared<MenuPath>(*LocalDataRepository::findEntityById<MenuPath>(id));
        path->id = id;
    }
    void clear() { DbConnection::instance().database().exec("DELETE FROM menu_form_field"); }
};

QString fieldName(int i) { return QStringLiteral("attribute%1Value").arg(i); }

// The yardstick: the same new fields inserted with one prepared statement in one transaction.
void insertPlainFields(qint64 pathId)
{
    Database &db = DbConnection::instance().database();
    Transaction tx(db);
    Statement st(db, "INSERT INTO menu_form_field (name, menu_path_id, application_code, label, description, "
                     "sequence, input_type) VALUES (?1, ?2, ?3, ?4, ?4, ?5, 'textField')");
    for (int i = 0; i < kNewFields; ++i) {
        st.bindText(1, fieldName(i).toStdString());
        st.bindInt64(2, pathId);
        st.bindText(3, "Local");
        st.bindText(4, ("Attribute " + std::to_string(i) + " Value"));
        st.bindInt64(5, 10 * (i + 1));
        st.run();
        st.reset();
    }
    tx.commit();
}

QCoro::Task<void> mergeFields(std::shared_ptr<FormHeader> form, bool &done)
{
    (void)co_await MenuPathIntegrator::updateEntityDefinition(std::move(form));
    done = true;
}

// A document's values merged into its menu path as new fields, timed in turns with the plain
// insert of the same fields; each side starts from a table without them.
void BM_NewFieldsSave(benchmark::State &state)
{
    FieldsBenchDb bench;
    auto form = std::make_shared<FormHeader>();
    form->formData = std::make_shared<Value>(Value::object());
    for (int i = 0; i < kNewFields; ++i)
        (*form->formData)[fieldName(i).toStdString()] = "x";
    form->menuPath = bench.path;
    bool merged = true;
    bench::timePair(state, {.subject =
                                [&] {
                                    bool done = false;
                                    (void)mergeFields(form, done); // nothing awaits a reply: it runs to its end here
                                    merged = merged && done;
                                },
                            .yardstick = [&] { insertPlainFields(*bench.path->id); },
                            .beforeSubject = [&] { bench.clear(); },
                            .beforeYardstick = [&] { bench.clear(); }});
    if (!merged) {
        state.SkipWithError("the merge did not finish");
        return;
    }
    // A merge that stored nothing would be timed as a fast one: the last side may have been either.
    bench.clear();
    bool done = false;
    (void)mergeFields(form, done);
    Statement count(DbConnection::instance().database(), "SELECT count(*) FROM menu_form_field");
    if (!count.step() || count.column(0) != Value(kNewFields))
        state.SkipWithError("the merge did not store the new fields");
}

std::shared_ptr<FormHeader> linesTab()
{
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    for (int i = 0; i < kDefinitionFields; ++i) {
        auto field = std::make_shared<MenuFormField>(fieldName(i));
        field->label = QStringLiteral("Attribute %1").arg(i);
        fields->append(field);
    }
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("lines"), std::nullopt, EntityType::oracleCloud,
                                                         std::nullopt, std::nullopt, fields);
    return FormHeader::withEntity(QStringLiteral("lines"), definition);
}

// Lines of a tab prepared for their cards, timed in turns with the least a card needs: copies of
// the fields a line edits.
void BM_LineCardPrepare(benchmark::State &state)
{
    const auto tab = linesTab();
    bench::timePair(state, {.subject =
                                [&] {
                                    for (int index = 0; index < kLines; ++index) {
                                        auto line = FormHeader::noParams();
                                        LinesTabLogic::prepareLineForCard(*line, *tab);
                                        benchmark::DoNotOptimize(line->formFields->data());
                                    }
                                },
                            .yardstick =
                                [&] {
                                    for (int line = 0; line < kLines; ++line) {
                                        auto fields = std::make_shared<FormHeader::Fields>();
                                        for (const auto &field : *tab->entityDefinition->formFields)
                                            fields->push_back(std::make_shared<MenuFormField>(MenuFormField::withCopy(*field)));
                                        benchmark::DoNotOptimize(fields->data());
                                    }
                                }});
}

// 1,000 rows of the given number of columns.
std::vector<Value> csvRows(int columns)
{
    std::vector<Value> rows;
    for (int r = 0; r < 1000; ++r) {
        Value row = Value::object();
        for (int c = 0; c < columns; ++c)
            row["column_" + std::to_string(c)] = "r" + std::to_string(r) + "c" + std::to_string(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

// A CSV export of 1,000 rows of 80 columns, in turns with the same rows of 20 columns: while the
// export stays linear in the columns the ratio is 4.
void BM_CsvExport80Beside20Columns(benchmark::State &state)
{
    const std::vector<Value> wide = csvRows(80);
    const std::vector<Value> narrow = csvRows(20);
    const auto exportAll = [](const std::vector<Value> &rows) {
        benchmark::DoNotOptimize(ExportCsv::csvText(ExportCsv::resultRows(rows), true).size());
    };
    bench::timePair(state, {.subject = [&] { exportAll(wide); }, .yardstick = [&] { exportAll(narrow); }});
}

BENCHMARK(BM_NewFieldsSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_LineCardPrepare)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExport80Beside20Columns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
