// Printing a document of 200 lines to PDF in memory (layout, symbol and serialisation; no file),
// and its lines as CSV text. The "pages/s" counter is the printing speed a user feels.
#include "bench_support.h"
#include "core/reports/export_csv.h"
#include "core/reports/pdf_file.h"
#include "core/reports/print_template.h"
#include "print_order.h"

#include <QDate>

#include <benchmark/benchmark.h>

namespace {

void BM_PrintPdf200Lines(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    const auto doc = bench::printedOrder(200);
    const QList<std::shared_ptr<PrintTemplate>> templates{std::make_shared<PrintTemplate>(PrintTemplate::fromMap(
        Value{{"template_code", "PO"}, {"page_footer_left", "{{OrderNumber}}"}, {"page_header_right", "Order {{OrderNumber}}"}}))};
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = PdfFile::prepare({.document = doc, .documentName = QStringLiteral("Order A"),
                                                 .templates = templates, .printedOn = QDate(2026, 12, 15)})();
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
    const auto doc = bench::printedOrder(200);
    for (auto _ : state) {
        const QString text = ExportCsv::csvText(ExportCsv::formRows(*doc), true);
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_ExportCsv200Lines)->Unit(benchmark::kMicrosecond);

} // namespace
