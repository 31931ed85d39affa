/*
 * Prints documents through PrintService into a temporary folder and checks the written files from
 * outside, reading text and symbols back with poppler's tools and ZXing. A test builds a document,
 * usually with order(), may store a template row that the document's menu path names by its code,
 * and then prints. The row has to be stored and the menu path set before the print is asked for.
 * Clock and date are fixed, so file names and the printed date can be compared exactly. The
 * database and the global states are shared by the whole process, so the fixture renews them
 * around each test.
 */
#include "print_fixture.h"

#include "core/db/db_connection.h"
#include "core/login/config_import.h"
#include "core/metadata/cache_state.h"
#include "core/record/local_table_store.h"
#include "core/reports/pdf_file.h"
#include "core/reports/print_service.h"
#include "core/reports/print_templates.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

#include <gtest/gtest.h>

// Has to stand before the ZXing include: with it Result::text() gives UTF-8 in a std::string,
// which is what symbolTexts passes to QString::fromStdString.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

using namespace print_fixture;

namespace {

// With PONTUM_PRINT_SAMPLES naming a folder, the printed files are copied there to be looked at
// (pdftoppm -png).
void keepSample(const QString &path)
{
    // An unset variable reads as an empty string, so an ordinary run leaves here and copies
    // nothing.
    const QString folder = qEnvironmentVariable("PONTUM_PRINT_SAMPLES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The sample is named after the running test alone, so a test that reads several PDFs keeps
    // only the last one read. Outside a running test there is no current_test_info() to ask, so
    // this must be called from within one.
    const QString name = QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
    // QFile::copy does not overwrite, so without this removal the sample of an earlier run would
    // stay.
    QFile::remove(QDir(folder).filePath(name + QStringLiteral(".pdf")));
    QFile::copy(path, QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

// The text of a PDF as poppler reads it, page by page (pages end with a form feed).
QString pdfText(const QString &path)
{
    // Done before the tool is looked up, so the sample is kept even where pdftotext is not
    // installed.
    keepSample(path);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        // ADD_FAILURE marks the test as failed and goes on. A fatal assertion returns without a
        // value and would not compile in a function that gives back a QString.
        ADD_FAILURE() << "pdftotext is missing: scripts/install-deps.sh installs poppler-utils";
        return QString();
    }
    QProcess process;
    // With "-" as the output file the text comes on standard output. The -layout option keeps the
    // placing of the page, so cells of one row stay on one line of text.
    process.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The texts of the PDF417 symbols on the first page, top to bottom, read back from the page drawn
// at 300 dpi (the footer's strip of it).
QStringList symbolTexts(const QString &pdf, const TempDir &dir)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftoppm is missing: scripts/install-deps.sh installs poppler-utils";
        return {};
    }
    // With -singlefile pdftoppm adds no page number to the name, so the stem "page" becomes
    // exactly "page.png" in the test's folder. A second call in the same test writes over that
    // image.
    const QString stem = dir.filePath(QStringLiteral("page"));
    QProcess process;
    process.start(tool, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
    process.waitForFinished(30000);
    QImage page(stem + QStringLiteral(".png"));
    // Keeps the lowest fifth: of a page 3500 pixels high, the 700 rows from 2800 on. The
    // conversion to Grayscale8 comes last because the reader is told Lum, one byte for each pixel.
    page = page.copy(0, page.height() * 8 / 10, page.width(), page.height() * 2 / 10).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    hints.setTryHarder(true);
    // The y position stands first in the pair so that sorting the pairs orders the symbols from
    // top to bottom. The order in which the reader reports them does not matter then.
    std::vector<std::pair<int, QString>> found;
    // QImage pads its rows to a multiple of four bytes, so the real row length is passed along.
    // With the width taken as row length the picture would be read askew whenever the width is no
    // multiple of four.
    for (const ZXing::Result &result :
         ZXing::ReadBarcodes(ZXing::ImageView(page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum,
                                              int(page.bytesPerLine())),
                             hints))
        found.emplace_back(result.position().topLeft().y, QString::fromStdString(result.text()));
    std::sort(found.begin(), found.end());
    QStringList texts;
    for (const auto &[y, text] : found)
        texts << text;
    return texts;
}

// Counts whole words only: "L001-1" is not found inside "L001-12". The word must begin and end
// with a letter, digit or underscore, as \b finds no boundary between, say, a full stop and a
// space. Escaping keeps signs in the word from acting as pattern signs.
int occurrences(const QString &text, const QString &word)
{
    return int(text.count(QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(word) + QStringLiteral("\\b"))));
}

// The services made here read the export folder through a lambda that holds the fixture's address,
// so none of them may outlive the test.
class PrintServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        useTestDatabaseIn(m_dir.subdir(QStringLiteral("data")));
    }
    // The connection is closed here, while m_dir still exists; members are destroyed only after
    // TearDown has run.
    void TearDown() override
    {
        DbConnection::instance().close();
        GlobalStates::reset();
    }

    // Every service made here gets the same time, so two files of one document would have the same
    // name if the service did not step aside. The tests on file names rest on that.
    PrintService service()
    {
        return PrintService({.folder = [this] { return m_exports; },
                             .clockMs = [] { return qint64(1700000000000); },
                             .today = [] { return QDate(2026, 12, 15); },
                             .guardFormulas = [] { return true; }});
    }
    // The form's print, awaited: the path of the written file.
    QString printPdf(const std::shared_ptr<FormHeader> &document)
    {
        // Held in a local variable so that the service lives until the awaited task has ended.
        PrintService printing = service();
        return awaitTask(printing.pdf(document));
    }

    // Writes the row straight into the table, past the app's own ways of saving. Templates that
    // were already read are therefore not read again; SavedTemplatesAreUsedByTheNextPrint relies
    // on this.
    void storeTemplate(const Value &row)
    {
        Value copy = row;
        (void)DbConnection::instance().insertObject(QStringLiteral("print_template"), copy);
    }

    // An order with four header fields and `lines` lines of seven fields ("L001-1" ...).
    std::shared_ptr<FormHeader> order(int lines)
    {
        // Field texts and form data differ on purpose: Supplier is a field without an entry in the
        // form data, while Total is only in the form data. The template test names both in its
        // formulas.
        auto doc = document({{"OrderNumber", "Order Number", "PO-1001", true},
                             {"Supplier", "Supplier", "Acme Supplies", true},
                             {"OrderDate", "Order Date", "2026-12-01", true},
                             {"Buyer", "Buyer", "J. Smith", true}},
                            Value{{"OrderNumber", "PO-1001"}, {"Total", 250}});
        doc->name = QStringLiteral("Order A");
        std::vector<std::shared_ptr<FormHeader>> rows;
        for (int i = 1; i <= lines; ++i)
            rows.push_back(lineWithFields(7, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'))));
        addLines(*doc, "lines", rows);
        return doc;
    }

    // Must stay above m_exports: members are initialised in the order they are declared, and the
    // export folder is made inside this one.
    TempDir m_dir;
    QString m_exports = m_dir.subdir(QStringLiteral("exports"));
};

TEST_F(PrintServiceTest, EveryPageIsNumberedAndEveryLinePrintsOnce)
{
    // After two pages 21 + 23 = 44 lines are printed and 16 remain for the third. Between 45 and
    // 67 lines give three pages, so a changed row height or margin can show up here first.
    const int lines = 60; // three pages: 21 lines on the first, 23 on each further one
    const QString path = printPdf(order(lines));
    ASSERT_FALSE(path.isEmpty());
    // The blank in "Order A" becomes an underscore, and the fixed clock value follows the name.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Order_A_1700000000000.pdf"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(m_exports).absolutePath());
    const QString text = pdfText(path);
    // The form feed after the last page leaves an empty piece, which SkipEmptyParts drops. The
    // assertion on the size must stay fatal, since the loop below indexes three pages.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << text.toStdString();
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(pages[page - 1].contains(QStringLiteral("Page %1/3").arg(page))) << page;
        EXPECT_TRUE(pages[page - 1].contains(QStringLiteral("Printed On 2026-12-15"))) << page;
        EXPECT_TRUE(pages[page - 1].contains(QStringLiteral("Order A"))) << "the title on every page";
        EXPECT_TRUE(pages[page - 1].contains(QStringLiteral("Label 7"))) << "the table's header row on page " << page;
    }
    // Counting over the whole text finds both faults a page break can bring: a line that is lost
    // gives 0, a line repeated on the next page gives 2.
    for (int i = 1; i <= lines; ++i) {
        const QString cell = QStringLiteral("L%1-1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(occurrences(text, cell), 1) << cell.toStdString();
    }
    EXPECT_EQ(occurrences(text, QStringLiteral("Acme Supplies")), 1) << "the header fields print once, on page one";
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Acme Supplies")));
}

// Rows of header fields break over pages like the lines; a row taller than a page is cut.
TEST_F(PrintServiceTest, AContentHeaderTallerThanAPageFlowsOverPages)
{
    std::vector<FieldSpec> fields;
    for (int i = 1; i <= 160; ++i)
        fields.push_back({QStringLiteral("field%1").arg(i), QStringLiteral("Field %1").arg(i, 3, 10, QLatin1Char('0')),
                          QStringLiteral("Value %1").arg(i)});
    // 1200 times "word " is 6000 characters in a single field, which makes one very tall row at
    // the end.
    fields.push_back({QStringLiteral("essay"), QStringLiteral("Essay"), QStringLiteral("word ").repeated(1200)});
    auto doc = document(fields);
    doc->name = QStringLiteral("Long Header");
    const QString path = printPdf(doc);
    ASSERT_FALSE(path.isEmpty());
    const QString text = pdfText(path);
    // The page count is taken from the output instead of being fixed. The next check then puts
    // that number on both sides of the slash, as "%1" stands there twice, so the printed total
    // must agree with the real one.
    const qsizetype pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size();
    EXPECT_GE(pages, 4);
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1/%1").arg(pages)));
    EXPECT_TRUE(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).last().contains(QStringLiteral("Essay")))
        << "no empty page at the end";
    for (int i = 1; i <= 160; ++i) {
        const QString label = QStringLiteral("Field %1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(occurrences(text, label), 1) << label.toStdString();
    }
}

TEST_F(PrintServiceTest, TheTemplateFillsTitleHeaderFooterAndTheTextsUnderTheLines)
{
    // The logo is broken SVG on purpose: a picture that cannot be read must not stop the print.
    // Vertical bars separate the entries of a list, and {{...}} takes a value of the document.
    storeTemplate(Value{{"template_name", "Order"},
                        {"template_code", "PO"},
                        {"document_name", "Purchase Order"},
                        {"page_header_left", "logo"},
                        {"page_header_right", "Order {{OrderNumber}}"},
                        {"page_footer_left", "{{OrderNumber}}|{{Supplier}}"},
                        {"page_footer_right", "Not printed"},
                        {"content_body", "Supplier|Buyer"},
                        {"content_line", "f2|f1"},
                        {"content_bottom_left", "Total {{Total}}"},
                        {"content_footer_left", "Thank you for your order"},
                        {"content_footer_right", "Terms apply"},
                        {"logo", "<svg not closed"}});
    auto doc = order(3);
    // The template is found through the menu path, whose template code matches template_code of
    // the stored row.
    doc->menuPath = menuPathWithTemplate(QStringLiteral("PO"));
    const QString path = printPdf(doc);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Order_A_"))) << "the file keeps the document name";
    const QString text = pdfText(path);
    for (const char *expected : {"Purchase Order", "Order PO-1001", "Total 250", "Thank you for your order", "Terms apply",
                                 "Acme Supplies", "J. Smith", "L001-2", "Page 1/1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2026-12-01"))) << "the order date is not among the template's fields";
    EXPECT_FALSE(text.contains(QStringLiteral("L001-3"))) << "only the template's columns";
    // OrderNumber is not in content_body, so the header field does not print and adds no third
    // occurrence.
    EXPECT_EQ(occurrences(text, QStringLiteral("PO-1001")), 2) << "the header text and the barcode's value";
    // Acme Supplies also prints among the header fields, so the last occurrence of each text is
    // compared: that is the one in the footer.
    EXPECT_LT(text.lastIndexOf(QStringLiteral("PO-1001")), text.lastIndexOf(QStringLiteral("Acme Supplies")))
        << "the footer's symbols stand in the order of the formulas";
    EXPECT_FALSE(text.contains(QStringLiteral("Not printed"))) << "with barcodes on the left the right ones are not printed";
}

// The symbol in the footer is a real PDF417 symbol of the formula's value.
TEST_F(PrintServiceTest, TheFooterSymbolReadsBackAsItsValue)
{
    // Only the right side of the footer is filled here. The test above has barcodes on the left,
    // which keep the right side from printing.
    storeTemplate(Value{{"template_name", "Order"}, {"template_code", "PO"}, {"page_footer_right", "{{OrderNumber}}"}});
    auto doc = order(2);
    doc->menuPath = menuPathWithTemplate(QStringLiteral("PO"));
    const QString path = printPdf(doc);
    ASSERT_FALSE(path.isEmpty());
    // Comparing the whole list also proves that no second symbol stands on the page.
    EXPECT_EQ(symbolTexts(path, m_dir), QStringList{QStringLiteral("PO-1001")});
}

TEST_F(PrintServiceTest, FilesStayInTheExportFolderAndNeverReplaceOne)
{
    auto doc = order(2);
    // The name would lead out of the folder if it were used as a path. Its two leading dots and
    // each slash become underscores, while the inner dots stay: "../../x/y" turns into
    // "___.._x_y".
    doc->name = QStringLiteral("../../x/y");
    const QString first = service().writeCsv(doc);
    const QString second = service().writeCsv(doc);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    for (const QString &path : {first, second})
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(m_exports).absolutePath()) << path.toStdString();
    // Both calls see the same clock value, and the name ending in 000 is taken by the first file,
    // so the second gets the next number, 001.
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("___.._x_y_1700000000001.csv"));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The labels form the first row, rows end with CR LF, and the first line's cells follow
    // directly.
    EXPECT_TRUE(file.readAll().startsWith("Label 1,Label 2,Label 3,Label 4,Label 5,Label 6,Label 7\r\nL001-1,"));

    PrintService nowhere({.folder = [this] { return m_dir.filePath(QStringLiteral("file-not-folder")); },
                                .clockMs = [] { return qint64(1); },
                                .today = [] { return QDate(2026, 1, 1); },
                                .guardFormulas = [] { return true; }});
    // A plain file takes the name the service wants for its folder, so no folder can be made
    // there. Created after the service but before its first write.
    QFile blocker(m_dir.filePath(QStringLiteral("file-not-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder that cannot be used gives an empty path from both calls and no exception, unlike
    // the faulty template in the last test, which throws.
    EXPECT_EQ(nowhere.writeCsv(doc), QString()) << "no usable folder: the empty answer";
    EXPECT_EQ(awaitTask(nowhere.pdf(doc)), QString());
}

// Templates are read once; saving, deleting or importing template rows makes the next print read
// them again.
TEST_F(PrintServiceTest, SavedTemplatesAreUsedByTheNextPrint)
{
    // The call of all() on the next line matters: it reads the table for the first time, and the
    // row inserted after it is then not seen.
    storeTemplate(Value{{"template_name", "One"}, {"template_code", "A"}});
    ASSERT_EQ(PrintTemplates::all().size(), 1);
    storeTemplate(Value{{"template_name", "Two"}, {"template_code", "B"}});
    EXPECT_EQ(PrintTemplates::all().size(), 1) << "kept while nobody saved through the app";

    // A save through the form repository, as the app does it, makes the templates be read again.
    // The count goes from 1 to 3, because row Two, inserted unseen before, now appears together
    // with Three.
    auto form = FormHeader::withEntity(QStringLiteral("print_template"),
                                       std::make_shared<EntityDefinition>(QStringLiteral("print_template"), std::nullopt,
                                                                          EntityType::local));
    form->formViewMode = FormViewMode::create;
    form->formData = std::make_shared<Value>(Value{{"template_name", "Three"}, {"template_code", "C"}});
    FormHeaderRepositoryLocal::saveLocalEntity(form);
    ASSERT_EQ(form->status, FormHeaderStatus::updated) << form->statusMessage.value_or(QString()).toStdString();
    EXPECT_EQ(PrintTemplates::all().size(), 3);

    (void)FormHeaderRepositoryLocal::deleteLocalEntity(form);
    // Three is gone again, which leaves One and Two.
    EXPECT_EQ(PrintTemplates::all().size(), 2);

    // An import file holds its rows under the entity's name, in a list called "items". This one
    // adds a single template to the two that are left.
    const Value file{{"PrintTemplate", Value{{"items", Value::array({Value{{"template_name", "Four"}, {"template_code", "D"}}})}}}};
    (void)awaitTask(ConfigImport::importMap(file));
    EXPECT_EQ(PrintTemplates::all().size(), 3) << "imported templates count from the next print";
}

TEST_F(PrintServiceTest, TheFormServiceSlotAnswersThePathOfTheWrittenFile)
{
    PrintService printing = service();
    // Both calls are awaited tasks here, whereas writeCsv in the test above hands its path back
    // directly.
    const QString pdf = awaitTask(printing.pdf(order(1)));
    const QString csv = awaitTask(printing.exportCsv(order(1)));
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(csv.endsWith(QStringLiteral(".csv")));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

// The form's print reads the document before it waits: the pages are drawn on another thread
// meanwhile, from what the document held when the print was asked for.
TEST_F(PrintServiceTest, TheAwaitedPrintShowsTheDocumentAsItWasAskedFor)
{
    // The symbol's value comes from a formula, so the test can tell whether formulas too are
    // worked out before the edits.
    storeTemplate(Value{{"template_name", "Order"}, {"template_code", "PO"}, {"page_footer_right", "{{OrderNumber}}"}});
    auto doc = order(30);
    doc->menuPath = menuPathWithTemplate(QStringLiteral("PO"));
    // This print is finished before anything changes and serves as the pattern for the second one.
    const QString asked = printPdf(doc);
    ASSERT_FALSE(asked.isEmpty());

    PrintService printing = service();
    // Starts the print and returns without waiting for its end, so the edits below happen while it
    // is under way. Awaiting it here would make the test prove nothing.
    StartedTask<QString> running(printing.pdf(doc));
    // Edits made while the pages are drawn belong to the next print.
    doc->name = QStringLiteral("Renamed");
    // The name, a field's text and the form data are kept in separate places, so each of them is
    // changed.
    doc->fieldTexts->setText(QStringLiteral("Supplier"), QStringLiteral("Changed Supplier"));
    (*doc->formData)["OrderNumber"] = "PO-9999";
    ASSERT_TRUE(running.wait(std::chrono::seconds(30)));
    const QString awaited = running.result();
    ASSERT_TRUE(QFileInfo::exists(awaited));
    EXPECT_NE(awaited, asked) << "a file of its own";
    // The texts are compared, not the bytes, since two PDF files with the same pages can still
    // differ inside.
    EXPECT_EQ(pdfText(awaited), pdfText(asked));
    EXPECT_EQ(symbolTexts(awaited, m_dir), QStringList{QStringLiteral("PO-1001")});
}

TEST_F(PrintServiceTest, AnEntryWithoutValueFailsThePrintAndWritesNothing)
{
    // The bar at the end opens a second entry with nothing in it, and this empty entry is what
    // fails the print.
    storeTemplate(Value{{"template_name", "Broken"}, {"template_code", "BAD"}, {"page_header_right", "{{OrderNumber}}|"}});
    auto doc = order(1);
    doc->menuPath = menuPathWithTemplate(QStringLiteral("BAD"));
    PrintService printing = service();
    EXPECT_THROW((void)awaitTask(printing.pdf(doc)), PrintError);
    // A missing document ends in the same error type, so a caller needs to catch only one.
    EXPECT_THROW((void)awaitTask(printing.pdf(nullptr)), PrintError);
    // The failure comes before a file is made, so no half-written PDF stays behind.
    EXPECT_TRUE(QDir(m_exports).entryList(QDir::Files).isEmpty());
}

} // namespace
