/*
 * Turns a document into a PDF or CSV file in the export folder and answers the file's path. Both
 * ways work out a name and the content, then hand them to ExportFile::write with a time stamp. The
 * PDF is prepared on the calling thread, drawn on another and written after the wait; the CSV is
 * done without waiting. Folder, clock, date and formula guard come from the Environment, whose
 * functions are called anew for each output.
 */
#include "core/reports/print_service.h"

#include "core/foundation/off_thread.h"
#include "core/reports/export_csv.h"
#include "core/reports/export_file.h"
#include "core/reports/pdf_file.h"
#include "core/reports/print_rules.h"
#include "core/reports/print_templates.h"
#include "core/search/result_export.h"

#include <QDateTime>

PrintService::Environment PrintService::platform()
{
    return Environment{
        .folder = [] { return ResultExport::exportFolder(); },
        .clockMs = [] { return QDateTime::currentMSecsSinceEpoch(); },
        .today = [] { return QDate::currentDate(); },
        .guardFormulas = [] { return ResultExport::formulaGuard(); },
    };
}

PrintService::PrintService(Environment environment) : m_environment(std::move(environment)) {}

QString PrintService::writeCsv(const std::shared_ptr<FormHeader> &document) const
{
    const QString name = ExportCsv::documentName(std::nullopt, document.get());
    const QString text = ExportCsv::csvText(ExportCsv::rowsFor(document.get(), {}), m_environment.guardFormulas());
    return ExportFile::write(m_environment.folder(), name, QStringLiteral("csv"), m_environment.clockMs(), text.toUtf8())
        .path.value_or(QString());
}

QCoro::Task<QString> PrintService::pdf(std::shared_ptr<FormHeader> document)
{
    if (!document)
        throw PrintError("There is no document to print");
    // What comes after the wait is read from copies: the service may be gone by then.
    const Environment environment = m_environment;
    const QString name = PrintRules::documentName(*document);
    // The document is read here; the pages are drawn off the window's thread, where the first
    // print's fonts, PDF writer and plugin no longer freeze the window.
    std::function<QByteArray()> draw = PdfFile::prepare(
        {.document = document, .documentName = name, .templates = PrintTemplates::all(), .printedOn = environment.today()});
    auto drawing = task::offThread(std::move(draw));
    const QByteArray bytes = co_await std::move(drawing);
    // The stamp is taken after the drawing, so it tells when the file was written, whereas the
    // footer date was fixed before the wait.
    const QString path =
        ExportFile::write(environment.folder(), name, QStringLiteral("pdf"), environment.clockMs(), bytes).path.value_or(QString());
    co_return path;
}

QCoro::Task<QString> PrintService::exportCsv(std::shared_ptr<FormHeader> document)
{
    // There is no wait here, so this object is not needed after a suspension and no copy of the
    // environment is made.
    const QString path = writeCsv(document);
    co_return path;
}

void PrintService::install()
{
    // The form service gets a plain pointer, so the object must outlive every print; being static,
    // it does. A second call hands over the same object.
    static PrintService service;
    FormOutputs::setPrinting(&service);
}
