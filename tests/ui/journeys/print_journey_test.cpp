/*
 * Drives the form menu's Print and Export through the real window, once for a record served by a
 * fake cloud back end and once for a row of a local table. The cloud test registers its route,
 * signs in, adds the instance to the active sessions and sets the export folder before it opens
 * the form. It then judges the outcome by the files in that folder and the messages shown. The
 * local test looks only at the notice bar. Forms and messages arrive through the event loop, so
 * the steps poll with waitFor before they read a result.
 */
#include "journey.h"

#include "ui/search/search_result_screen.h"

#include "ui/shell/notices.h"

#include "core/metadata/menu_path.h"
#include "core/search/navigate_form_link.h"
#include "core/session/session_state.h"
#include "ui/form/entity_form_screen_fixture.h"
#include "ui/form/fake_back_end.h"

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

using PrintJourney = Journey;

// Runs pdftotext, whose "-" argument sends the text to standard output, and blocks for up to 30
// seconds. If the tool is not installed the result is empty, so the caller's text checks fail
// instead of being skipped.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// An order of a cloud back end, opened as a result row opens it, goes to the export folder as a
// PDF by "Print" and as CSV by "Export" from the form's menu.
TEST_F(PrintJourney, AnOpenOrderIsPrintedAndExportedIntoTheExportFolder)
{
    FakeBackEnd backEnd;
    backEnd.server.route("GET", "/purchaseOrders/7",
                         FakeResponse::json(R"({"OrderNumber":"PO-7","Supplier":"Acme Supplies"})"));
    ASSERT_TRUE(signIn());
    // Signed in to the cloud instance too, as its login leaves it.
    SessionState::instance().activeSessions.push_back(backEnd.cloudInstance());
    const QString exports = m_folder.subdir(QStringLiteral("exports"));
    setSetting(QStringLiteral("ExportFolder"), exports);

    auto menu = std::make_shared<MenuPath>();
    menu->label = QStringLiteral("Orders");
    NavigateFormLink link;
    link.pathUrl = backEnd.server.url(QStringLiteral("/purchaseOrders/7")).toString();
    link.entityDefinition =
        purchaseOrderDefinition({mainGroupField(QStringLiteral("OrderNumber")), mainGroupField(QStringLiteral("Supplier"))});
    link.context = &window();
    // The row carries only the order number. The supplier is left to the server's answer, so
    // seeing it in the form shows that the record was fetched.
    link.data = std::make_shared<Value>(Value{{"OrderNumber", "PO-7"}});
    link.menuPath = menu;
    link.appInstance = backEnd.cloudInstance();
    ASSERT_TRUE(link.navigate());
    ASSERT_TRUE(waitFor([&] { return fieldText(QStringLiteral("Supplier")) == QLatin1String("Acme Supplies"); }))
        << fieldText(QStringLiteral("Supplier")).toStdString();

    const QString printed = QStringLiteral("Printed External Data. File is available @ ");
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Print")));
    // The folder is listed only after this message, as the next lines read it once without
    // waiting.
    ASSERT_TRUE(waitFor([&] { return shownMessages().join('\n').contains(printed); }))
        << shownMessages().join('\n').toStdString();
    grab(QStringLiteral("print_done"));
    const QStringList pdfs = QDir(exports).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs.front().startsWith(QStringLiteral("purchaseOrders_"))) << pdfs.front().toStdString();
    const QString text = pdfText(QDir(exports).filePath(pdfs.front()));
    EXPECT_TRUE(text.contains(QStringLiteral("Acme Supplies"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1/1"))) << text.toStdString();

    ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Export")));
    // Here the file itself is awaited first, because its full path is then looked for in the
    // messages.
    ASSERT_TRUE(waitFor([&] { return !QDir(exports).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty(); }))
        << shownMessages().join('\n').toStdString();
    const QString csv = QDir(exports).filePath(QDir(exports).entryList({QStringLiteral("*.csv")}, QDir::Files).front());
    EXPECT_TRUE(waitFor([&] { return shownMessages().join('\n').contains(csv); })) << shownMessages().join('\n').toStdString();
    grab(QStringLiteral("export_done"));
}

// A document of a local table is never printed: its form's "Print" says so, and not in the green
// of a success.
TEST_F(PrintJourney, PrintingALocalRecordSaysNothingWasPrintedNotInGreen)
{
    ASSERT_TRUE(signIn());
    SearchResultScreen *result = searchLocalTable(QStringLiteral("menu_path"));
    ASSERT_TRUE(result);
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Print")));
    // Kept outside the lambda so that the colour check below reads the very bar whose text
    // matched.
    SnackBar *told = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Hidden bars are passed over, so an earlier notice that is no longer shown cannot match.
        for (SnackBar *bar : window().findChildren<SnackBar *>())
            if (bar->isVisible() && bar->findChild<QLabel *>()->text().startsWith(QLatin1String("Nothing was printed")))
                told = bar;
        return told != nullptr;
    })) << shownMessages().join('\n').toStdString();
    EXPECT_NE(told->color(), QColor(0x4C, 0xAF, 0x50));
    grab(QStringLiteral("print_local_nothing"));
}

} // namespace
