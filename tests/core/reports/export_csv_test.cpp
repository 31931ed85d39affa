#include "print_fixture.h"

#include "core/reports/export_csv.h"

#include <gtest/gtest.h>

using namespace print_fixture;
using ExportCsv::Row;

namespace {

TEST(ExportCsv, CellsAreQuotedOnlyWhenTheyMustBeAndMissingOnesAreNull)
{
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
    const std::vector<Row> rows{Row{QStringLiteral("a"), std::nullopt, QStringLiteral("c")}, Row{}, Row{QStringLiteral("d")}};
    EXPECT_EQ(ExportCsv::csvText(rows, false).toUtf8(), QByteArray("a,null,c\r\n\r\nd"));
    EXPECT_EQ(ExportCsv::csvText({}, false), QString());
}

TEST(ExportCsv, TheFormulaGuardMarksCellsASpreadsheetWouldRun)
{
    const std::vector<Row> rows{Row{QStringLiteral("=SUM(A1:A9)"), QStringLiteral("+1+2"), QStringLiteral("-5"),
                                    QStringLiteral("@cmd"), QStringLiteral("=a,b")}};
    EXPECT_EQ(ExportCsv::csvText(rows, true), QStringLiteral("'=SUM(A1:A9),'+1+2,-5,'@cmd,\"'=a,b\""));
    EXPECT_EQ(ExportCsv::csvText(rows, false), QStringLiteral("=SUM(A1:A9),+1+2,-5,@cmd,\"=a,b\""));
}

TEST(ExportCsv, RowsOfADocumentOrTheGivenRows)
{
    EXPECT_EQ(ExportCsv::csvText(ExportCsv::rowsFor(nullptr, {}), false), QStringLiteral("No data found"));
    const std::vector<Row> given{Row{QStringLiteral("h")}, Row{QStringLiteral("v")}};
    EXPECT_EQ(ExportCsv::rowsFor(nullptr, given), given);

    auto withoutLines = document({{"a", "A", "1"}});
    addLines(*withoutLines, "lines", {});
    EXPECT_EQ(ExportCsv::csvText(ExportCsv::rowsFor(withoutLines.get(), {}), false), QString()) << "an empty file";

    auto doc = document({});
    auto first = lineWithFields(9, "a");
    (*first->formFields)[1]->label.reset();
    doc->fieldTexts->setText(QStringLiteral("ignored"), QStringLiteral("header texts are not lines"));
    addLines(*doc, "lines", {first, lineWithFields(9, "b, c")});
    EXPECT_EQ(ExportCsv::csvText(ExportCsv::rowsFor(doc.get(), {}), false),
              QStringLiteral("Label 1,null,Label 3,Label 4,Label 5,Label 6,Label 7\r\n"
                             "a-1,a-2,a-3,a-4,a-5,a-6,a-7\r\n"
                             "\"b, c-1\",\"b, c-2\",\"b, c-3\",\"b, c-4\",\"b, c-5\",\"b, c-6\",\"b, c-7\""));
}

TEST(ExportCsv, TheGivenNameWinsEvenWhenEmpty)
{
    auto doc = document({});
    doc->name = QStringLiteral("Order A");
    EXPECT_EQ(ExportCsv::documentName(QString(), doc.get()), QString());
    EXPECT_EQ(ExportCsv::documentName(std::nullopt, doc.get()), QStringLiteral("Order A"));
    EXPECT_EQ(ExportCsv::documentName(std::nullopt, nullptr), QStringLiteral("Document Header Missing"));
}

} // namespace
