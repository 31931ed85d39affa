#pragma once

#include "core/form/form_service_outputs.h"

#include <QDate>
#include <QString>

#include <functional>

// The printing and export of documents that the form service calls: a PDF of the document by
// its menu path's print template, or its lines as CSV, written into the export folder. Answers
// the written file's path, or the empty text when nothing was written (the reason is logged);
// a print that cannot be made (a template formula without value) fails with PrintError.
// UI thread only; the document is read, never changed. pdf() reads the document before it
// first waits and draws the pages on another thread meanwhile (PdfFile::prepare).
class PrintService final : public FormPrinting {
public:
    struct Environment {
        std::function<QString()> folder;        // where files go
        std::function<qint64()> clockMs;        // the stamp in file names
        std::function<QDate()> today;           // the date printed in the footer
        std::function<bool()> guardFormulas;    // a ' before cells a spreadsheet would run
    };
    // The export folder and formula guard of the settings, the system clock and today's date.
    [[nodiscard]] static Environment platform();

    explicit PrintService(Environment environment = platform());

    QCoro::Task<QString> pdf(std::shared_ptr<FormHeader> document) override;
    QCoro::Task<QString> exportCsv(std::shared_ptr<FormHeader> document) override;

    // The work behind exportCsv, without waiting (tests of the file rules).
    [[nodiscard]] QString writeCsv(const std::shared_ptr<FormHeader> &document) const;

    // Installs the process-wide service into the form service's printing slot.
    static void install();

private:
    Environment m_environment;
};
