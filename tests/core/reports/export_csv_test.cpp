/*
 * Checks the path from documents or search results to CSV text and on to a file on disk. Rows of
 * optional cells are the common form: rowsFor takes them from a document's lines or passes given
 * rows through, resultRows makes them from records, and csvText applies the guard, the quotes and
 * the separators. writeResultPage runs a page of records through to a file, choosing a name that
 * is still free. A missing cell and an empty cell stay different along the whole way.
 */
#include "print_fixture.h"

#include "core/reports/export_csv.h"
#include "core/reports/print_rules.h"

#include "support/file_bytes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace print_fixture;
using ExportCsv::Row;

namespace {

TEST(ExportCsv, CellsAreQuotedOnlyWhenTheyMustBeAndMissingOnesAreNull)
{
    // Each cell is written as a row of its own with the guard off. An empty text writes nothing
    // and a missing cell writes null; a cell holding the text "null" looks the same in the output
    // as a missing one. Blanks alone do not call for quotes, but a comma, a quote or a line break
    // does.
    struct Case {
        std::optional<QString> cell;
        QString written;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\r\nlines"), QStringLiteral("\"two\r\nlines\"")},
        {QStringLiteral("lf\nonly"), QStringLiteral("\"lf\nonly\"")},
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QString(), QString()},
        {std::nullopt, QStringLiteral("null")},
        {QStringLiteral("null"), QStringLiteral("null")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportCsv::csvText({Row{c.cell}}, false), c.written) << c.cell.value_or(QStringLiteral("(missing)")).toStdString();
}

TEST(ExportCsv, RowsAreJoinedByCrLfWithoutALineEndAfterTheLast)
{
    // The row without cells in the middle still takes its place as an empty line, which is why two
    // CRLF pairs stand before "d".
    const std::vector<Row> rows{Row{QStringLiteral("a"), std::nullopt, QStringLiteral("c")}, Row{}, Row{QStringLiteral("d")}};
    EXPECT_EQ(ExportCsv::csvText(rows, false).toUtf8(), QByteArray("a,null,c\r\n\r\nd"));
    // csvText adds no message of its own for an empty list; the "No data found" row comes from the
    // steps before it.
    EXPECT_EQ(ExportCsv::csvText({}, false), QString());
}

TEST(ExportCsv, TheFormulaGuardMarksCellsASpreadsheetWouldRun)
{
    const std::vector<Row> rows{Row{QStringLiteral("=SUM(A1:A9)"), QStringLiteral("+1+2"), QStringLiteral("-5"),
                                    QStringLiteral("@cmd"), QStringLiteral("=a,b")}};
    // The mark is set before the quotes, so it lands inside them: =a,b becomes "'=a,b" with the
    // apostrophe after the opening quote. -5 is a plain number and stays unmarked.
    EXPECT_EQ(ExportCsv::csvText(rows, true), QStringLiteral("'=SUM(A1:A9),'+1+2,-5,'@cmd,\"'=a,b\""));
    EXPECT_EQ(ExportCsv::csvText(rows, false), QStringLiteral("=SUM(A1:A9),+1+2,-5,@cmd,\"=a,b\""));
}

TEST(ExportCsv, RowsOfADocumentOrTheGivenRows)
{
    // With neither a document nor rows, the message itself becomes the single cell of a single
    // row.
    EXPECT_EQ(ExportCsv::csvText(ExportCsv::rowsFor(nullptr, {}), false), QStringLiteral("No data found"));
    const std::vector<Row> given{Row{QStringLiteral("h")}, Row{QStringLiteral("v")}};
    EXPECT_EQ(ExportCsv::rowsFor(nullptr, given), given);

    // A document whose child form has no lines gives no rows at all, and its header field a is not
    // used as a substitute. The message is kept for the case without a document.
    auto withoutLines = document({{"a", "A", "1"}});
    addLines(*withoutLines, "lines", {});
    EXPECT_EQ(ExportCsv::csvText(ExportCsv::rowsFor(withoutLines.get(), {}), false), QString()) << "an empty file";

    auto doc = document({});
    // The line has nine fields but the table stops at seven columns. Removing the second label
    // turns that heading into null, while the values below it, a-2 and the like, are still
    // written.
    auto first = lineWithFields(9, "a");
    (*first->formFields)[1]->label.reset();
    doc->fieldTexts->setText(QStringLiteral("ignored"), QStringLiteral("header texts are not lines"));
    addLines(*doc, "lines", {first, lineWithFields(9, "b, c")});
    EXPECT_EQ(ExportCsv::csvText(ExportCsv::rowsFor(doc.get(), {}), false),
              QStringLiteral("Label 1,null,Label 3,Label 4,Label 5,Label 6,Label 7\r\n"
                             "a-1,a-2,a-3,a-4,a-5,a-6,a-7\r\n"
                             "\"b, c-1\",\"b, c-2\",\"b, c-3\",\"b, c-4\",\"b, c-5\",\"b, c-6\",\"b, c-7\""));
}

// The parse result is dereferenced without a check, so the text must be valid JSON.
Value resultRecord(const char *text) { return *value::parse(QByteArray(text)); }

// A result page goes through the same writer as a document: the first record's names head the
// columns, a missing or null value is written null, an empty page says so.
TEST(ExportCsv, AResultPageIsWrittenByTheDocumentRules)
{
    // Cells are matched by key against the first record. {"b":null} under the header a,b gives
    // null,null, since a is missing and b is null, while an empty text for a gives a blank before
    // the comma. A key unknown to the header, such as c, is appended, so that row is longer than
    // the header.
    struct Case {
        const char *name;
        std::vector<Value> items;
        QString written;
    } cases[] = {
        {"no records", {}, QStringLiteral("No data found")},
        {"only items that are no records", {Value("x"), Value(3)}, QStringLiteral("No data found")},
        {"a record's own key order does not move its cells",
         {resultRecord(R"({"a":1,"b":"x"})"), resultRecord(R"({"b":"y","a":2})")},
         QStringLiteral("a,b\r\n1,x\r\n2,y")},
        {"missing and null values are null, not blank",
         {resultRecord(R"({"a":1,"b":"x"})"), resultRecord(R"({"b":null})"), resultRecord(R"({"a":"","b":"z"})")},
         QStringLiteral("a,b\r\n1,x\r\nnull,null\r\n,z")},
        {"the header is the first record's; later fields follow their row's named cells",
         {resultRecord(R"({"a":1})"), resultRecord(R"({"c":"extra","a":2})")},
         QStringLiteral("a\r\n1\r\n2,extra")},
        {"quotes and commas", {resultRecord(R"({"a":"say \"hi\", then"})")}, QStringLiteral("a\r\n\"say \"\"hi\"\", then\"")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportCsv::csvText(ExportCsv::rowsFor(nullptr, ExportCsv::resultRows(c.items)), false), c.written) << c.name;
}

TEST(ExportCsv, TheFormulaGuardCoversEveryPartASpreadsheetWouldRun)
{
    // A leading sign is left alone when the whole part reads as a decimal number: -1e3 passes,
    // while -1e, -0x1F and "- 1" get the mark. After a semicolon the check starts again for the
    // next part, and empty parts stay empty. The case with CR is also quoted, because a CR needs
    // quotes anyway, and the mark goes inside them.
    struct Case {
        const char *cell;
        const char *guarded; // as written with the guard on
    } cases[] = {
        // Signed numbers stay numbers.
        {"-1", "-1"}, {"+1", "+1"}, {"-12.50", "-12.50"}, {"-.5", "-.5"}, {"+3.", "+3."}, {"-1e3", "-1e3"}, {"-2.5E-4", "-2.5E-4"},
        {"@x", "'@x"}, {"-", "'-"}, {"-1+1", "'-1+1"}, {"+A1", "'+A1"}, {"-0x1F", "'-0x1F"}, {"-1e", "'-1e"}, {"- 1", "'- 1"},
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        // A spreadsheet drops a leading TAB or CR and runs what follows.
        {"\t=cmd|' /C calc'!A0", "'\t=cmd|' /C calc'!A0"},
        {"\r=1+1", "\"'\r=1+1\""},
        // Where ";" separates list items, each part after one opens as a cell of its own.
        {"Acme;=cmd|' /C calc'!A0", "Acme;'=cmd|' /C calc'!A0"},
        {"Acme;@SUM(1);+A1;-2;plain", "Acme;'@SUM(1);'+A1;-2;plain"},
        {"=a;=b", "'=a;'=b"},
        {"a;;b;", "a;;b;"},
        {"Acme;\t=1+1", "Acme;'\t=1+1"},
        {"Acme;=a,b", "\"Acme;'=a,b\""},
    };
    for (const Case &c : cases) {
        const QString cell = QString::fromUtf8(c.cell);
        EXPECT_EQ(ExportCsv::csvText({Row{cell}}, true), QString::fromUtf8(c.guarded)) << c.cell;
    }
    EXPECT_EQ(ExportCsv::csvText({Row{QStringLiteral("Acme;=cmd")}}, false), QStringLiteral("Acme;=cmd")) << "the guard can be turned off";
}

TEST(ExportCsv, AResultPageFileNeverReplacesAnExistingOneAndStaysInItsFolder)
{
    TempDir dir;
    const QString folder = dir.subdir(QStringLiteral("out"));
    // Builds the name through the same PrintRules::fileName rule the export is expected to follow;
    // otherwise the files placed below would not collide with it.
    const auto nameAt = [](const QString &path, qint64 stamp) {
        return PrintRules::fileName(QStringLiteral("search_result_") + path, stamp, QStringLiteral("csv"));
    };
    // A file of the name the export would take (the same page exported in the same millisecond,
    // or the user's own file) stays as it is; the export takes the next free stamp.
    for (qint64 stamp : {5, 6})
        writeFileBytes(QDir(folder).filePath(nameAt(QStringLiteral("orders"), stamp)), "mine");
    // Stamp 5 is asked for, but 5 and 6 are taken, so the file is named with 7. A caller must use
    // the returned path and not work out the name from the stamp it passed.
    const auto written = ExportCsv::writeResultPage({Value{{"a", 1}}}, QStringLiteral("orders"), folder, 5, true);
    ASSERT_TRUE(written.path) << written.error.toStdString();
    EXPECT_EQ(QFileInfo(*written.path).fileName(), QStringLiteral("search_result_orders_7.csv"));
    EXPECT_EQ(readFileBytes(*written.path), QByteArray("a\r\n1"));
    for (qint64 stamp : {5, 6})
        EXPECT_EQ(readFileBytes(QDir(folder).filePath(nameAt(QStringLiteral("orders"), stamp))), QByteArray("mine"));

    // A path address with blanks or folder steps names a file inside the export folder.
    const auto climbing = ExportCsv::writeResultPage({}, QStringLiteral("../../sales orders"), folder, 9, true);
    ASSERT_TRUE(climbing.path) << climbing.error.toStdString();
    EXPECT_EQ(QFileInfo(*climbing.path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    // The slashes and the blank become underscores. The dots may stay, because without a separator
    // ".." is just part of one file name.
    EXPECT_EQ(QFileInfo(*climbing.path).fileName(), QStringLiteral("search_result_.._.._sales_orders_9.csv"));
    EXPECT_EQ(readFileBytes(*climbing.path), QByteArray("No data found"));
    // Two files placed beforehand and two exports make four; hidden files are listed as well, so a
    // leftover temporary file with a leading dot would be counted.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4) << "no temporary file is left behind";

    // An ordinary file stands where the export expects a folder, which makes writing fail on
    // purpose.
    writeFileBytes(dir.filePath(QStringLiteral("plain")), "");
    const auto refused = ExportCsv::writeResultPage({Value{{"a", 1}}}, QStringLiteral("x"), dir.filePath(QStringLiteral("plain")), 5, true);
    EXPECT_FALSE(refused.path) << "a folder that is a file is reported, not claimed as exported";
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST(ExportCsv, TheGivenNameWinsEvenWhenEmpty)
{
    auto doc = document({});
    doc->name = QStringLiteral("Order A");
    // A given name that is empty still counts as given. The document's name is used when no name
    // is passed at all, and the fixed text when there is no document either.
    EXPECT_EQ(ExportCsv::documentName(QString(), doc.get()), QString());
    EXPECT_EQ(ExportCsv::documentName(std::nullopt, doc.get()), QStringLiteral("Order A"));
    EXPECT_EQ(ExportCsv::documentName(std::nullopt, nullptr), QStringLiteral("Document Header Missing"));
}

} // namespace
