/*
 * Drives the app through one continuous user session, where each stage starts from the page the
 * previous one left open. Report rows are written straight to the database before sign-in, then
 * the drawer's entries are opened in turn and the last one, the report list, stays open so its row
 * can be clicked. After the report has run, two messages are put in the session log and read back
 * through the configuration screen. Page changes are awaited by polling the top page's name, and
 * screenshots are taken along the way.
 */
#include "journey.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/shell/session_log.h"
#include "core/shell/shell_services.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/lists/local_list_screen.h"
#include "ui/lists/report_screen.h"
#include "ui/lists/session_log_screen.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace {

using LocalListsJourney = Journey;

// The user signs in to the sample instance, walks the drawer's lists, runs a report from the
// report list, and reads the session log from the configuration screen.
TEST_F(LocalListsJourney, TheDrawersListsAReportAndTheSessionLog)
{
    Database &db = DbConnection::instance().database();
    db.exec("INSERT INTO report_header (report_name, report_code, module_name, application_code) "
            "VALUES ('Products and instances', 'PRODUCTS', 'SAMPLE', 'Sample')");
    // Read before the next inserts, which would replace the last row id; both report lines need
    // the header's id.
    const qint64 report = db.lastInsertRowId();
    db.exec("INSERT INTO report_line (report_header_id, line_entity_type, line_entity_code) VALUES (?1, 'MENU', 'SAMPLE_PRODUCTS')",
            {Value(report)});
    db.exec("INSERT INTO report_line (report_header_id, line_entity_type, line_entity_code) VALUES (?1, 'MENU', 'app_instance')",
            {Value(report)});
    ASSERT_TRUE(signIn());
    // Kept as the name to wait for each time a list is closed.
    const QString dashboard = topPageName();

    struct Entry {
        const char *caption;
        const char *page;
    };
    // Reports has to stay last: the loop leaves that page open, and the steps after it take the
    // top page as the report list.
    const Entry entries[] = {
        {"All Dashboards", "DashboardListScreen"}, {"Favourites", "UserFavouriteScreen"},
        {"My Charts", "ChartListScreen"},          {"Tabs", "TabListScreen"},
        {"Saved Queries", "SavedQueryListScreen"}, {"App Defaults", "AddDefaultListScreen"},
        {"Configuration", "CustomizationListScreen"}, {"Reports", "ReportListScreen"},
    };
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.caption);
        ASSERT_TRUE(openFromDrawer(QString::fromLatin1(e.caption)));
        ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String(e.page); })) << topPageName().toStdString();
        // Pages of another class give null here and are grabbed without waiting for a state.
        if (auto *list = qobject_cast<LocalListScreen *>(topPage()))
            EXPECT_TRUE(waitFor([list] { return list->state() != LocalListScreen::State::waiting; }));
        grab(QStringLiteral("lists_%1").arg(QString::fromLatin1(e.page)));
        if (QLatin1String(e.page) != QLatin1String("ReportListScreen")) {
            ASSERT_TRUE(click(QStringLiteral("appBarBack")));
            ASSERT_TRUE(waitFor([&] { return topPageName() == dashboard; }));
        }
    }

    // The report list holds the report; its row runs it, one tab per line.
    auto *reports = qobject_cast<LocalListScreen *>(topPage());
    ASSERT_TRUE(reports);
    // Exactly one row means the header inserted above is the only report listed.
    ASSERT_EQ(reports->view()->model()->rowCount(), 1);
    EXPECT_EQ(reports->view()->model()->index(0, 0).data().toString(), "Products and instances");
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    QTest::mouseClick(reports->view()->viewport(), Qt::LeftButton, {},
                      reports->view()->visualRect(reports->view()->model()->index(0, 0)).center());
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("ReportScreen"); })) << topPageName().toStdString();
    auto *screen = qobject_cast<ReportScreen *>(topPage());
    ASSERT_TRUE(screen);
    // Any state other than waiting ends this wait, so the next check is what tells a shown report
    // from another outcome.
    ASSERT_TRUE(waitFor([screen] { return screen->state() != ReportScreen::State::waiting; }, 10000));
    ASSERT_EQ(screen->state(), ReportScreen::State::shown);
    // Two report_line rows were inserted, so two tabs are expected.
    ASSERT_EQ(screen->tabs()->count(), 2);
    grab(QStringLiteral("lists_report"));
    ASSERT_TRUE(click(QStringLiteral("appBarBack")));
    // The first press leaves the report, this one the report list beneath it.
    ASSERT_TRUE(click(QStringLiteral("appBarBack")));

    // What a server said during the run, read in the session log from the configuration screen.
    shell::updateSessionLog(QStringLiteral("Order 1 was saved"), std::nullopt, QStringLiteral("purchaseOrders"));
    shell::updateSessionLog(QStringLiteral("Order 2 was saved"), std::nullopt, QStringLiteral("purchaseOrders"));
    ASSERT_TRUE(openFromDrawer(QStringLiteral("Configuration")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::customizationList; }));
    // The element's own box takes the click, as the user's finger does.
    auto *button = waitForVisible<PrimaryNavigationElement>(QStringLiteral("menuElement_session_log"));
    ASSERT_TRUE(button) << "the Session Log button";
    // front() on an empty list is undefined, so the test stops here if the element has no child
    // widget.
    ASSERT_FALSE(button->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
    QTest::mouseClick(button->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).front(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::sessionLog; })) << topPageName().toStdString();
    auto *log = qobject_cast<SessionLogScreen *>(topPage());
    ASSERT_TRUE(log);
    // Other entries may be present too, but the newest comes first: Order 2, logged last, must be
    // at index 0 and Order 1 at index 1.
    ASSERT_GE(log->entries().size(), 2u);
    EXPECT_EQ(log->entries()[0].message, "Order 2 was saved");
    EXPECT_EQ(log->entries()[1].message, "Order 1 was saved");
    grab(QStringLiteral("lists_session_log"));
}

} // namespace
