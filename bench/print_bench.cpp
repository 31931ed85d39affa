// Printing a document of 200 lines to PDF in memory (layout, symbol and serialisation; no file),
// and its lines as CSV text. The "pages/s" counter is the printing speed a user feels.
#include "bench_support.h"
#include "core/document/form_header.h"
#include "core/metadata/menu_form_field.h"
#include "core/reports/export_csv.h"
#include "core/reports/pdf_file.h"
#include "core/reports/print_template.h"

#include <QDate>

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<FormHeader> orderOf(int lines)
{
    auto doc = FormHeader::withData(std::make_shared<Value>(Value{{"OrderNumber", "PO-1001"}}));
    doc->name = QStringLiteral("Order A");
    doc->formFields = std::make_shared<FormHeader::Fields>();
    for (int f = 1; f <= 8; ++f) {
        auto field = std::make_shared<MenuFormField>(QStringLiteral("h%1").arg(f));
        field->label = QStringLiteral("Header %1").arg(f);
        doc->formFields->push_back(field);
        doc->fieldTexts->setText(*field->name, QStringLiteral("Header value %1").arg(f));
    }
    auto rows = std::make_shared<FormHeader::Lines>();
    for (int i = 1; i <= lines; ++i) {
        auto line = FormHeader::withData(std::make_shared<Value>(Value::object()));
        line->formFields = std::make_shared<FormHeader::Fields>();
        for (int f = 1; f <= 7; ++f) {
            auto field = std::make_shared<MenuFormField>(QStringLiteral("f%1").arg(f));
            field->label = QStringLiteral("Column %1").arg(f);
            line->formFields->push_back(field);
            line->fieldTexts->setText(*field->name, QStringLiteral("Line %1 cell %2").arg(i).arg(f));
        }
        rows->push_back(line);
    }
    auto child = FormHeader::path(QStringLiteral("lines"));
    child->formLines = rows;
    doc->childForms->insert(QStringLiteral("lines"), child);
    return doc;
}

void BM_PrintPdf200Lines(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    const auto doc = orderOf(200);
    const QList<std::shared_ptr<PrintTemplate>> templates{std::make_shared<PrintTemplate>(PrintTemplate::fromMap(
        Value{{"template_code", "PO"}, {"page_footer_left", "{{OrderNumber}}"}, {"page_header_right", "Order {{OrderNumber}}"}}))};
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = PdfFile::print({.document = doc, .documentName = QStringLiteral("Order A"),
                                               .templates = templates, .printedOn = QDate(2026, 12, 15)});
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    // 200 lines fill 9 pages (21 lines on the first, 23 on each further one).
    state.counters["pages/s"] = benchmark::Counter(9.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PrintPdf200Lines)->Unit(benchmark::kMillisecond);

void BM_ExportCsv200Lines(benchmark::State &state)
{
    const auto doc = orderOf(200);
    for (auto _ : state) {
        const QString text = ExportCsv::csvText(ExportCsv::formRows(*doc), true);
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_ExportCsv200Lines)->Unit(benchmark::kMicrosecond);

} // namespace
