#include "journey.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/session/settings_state.h"
#include "ui/charts/chart_canvas.h"
#include "ui/charts/chart_for_module.h"
#include "ui/charts/chart_views.h"
#include "ui/charts/generic_chart.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/tiles_panels.h"
#include "ui/lists/local_list_screen.h"
#include "ui/lists/report_screen.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/search/search_result_screen.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

class Charts : public Journey {
protected:
    // The sample application's tab of the dashboard, with its chart panel loaded.
    ChartForModule *samplePanel()
    {
        QWidget *tab = openSampleApplicationTab();
        if (!tab)
            return nullptr;
        auto *panel = tab->findChild<ChartForModule *>(QStringLiteral("chartPanel"));
        if (!panel || !waitFor([&] { return !panel->isLoading(); })) {
            ADD_FAILURE() << "the chart panel did not load";
            return nullptr;
        }
        return panel;
    }

    // Where a bar of a vertical bar chart is, as the user sees it: found along the chart.
    static std::optional<QPoint> barOf(const ChartCanvas &canvas, int category)
    {
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.categoryAt(QPointF(x, canvas.height() * 0.4)) == category)
                return QPoint(x, int(canvas.height() * 0.4));
        return std::nullopt;
    }

    static void turnWheel(ChartCanvas &canvas, QPoint at, int notches)
    {
        QWheelEvent wheel(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas, &wheel);
    }
};

// The chart of the sample products that the sample application ships, offered on its dashboard:
// the user signs in, opens the application's tab, sees the products' prices per category drawn
// from the local table, and hides the chart, which stays hidden.
TEST_F(Charts, AProductChartOnTheDashboardDrawsAndHidesForGood)
{
    Database &db = DbConnection::instance().database();
    // Only the products of this chart: the sample application ships a small shop's own.
    db.exec("DELETE FROM pos_product");
    const char *product = "INSERT INTO pos_product (mdm_category_id, category_name, item_number, list_price, created_by, "
                          "creation_date, last_updated_by, last_update_date) VALUES (1, ?1, ?2, ?3, 'u', 'd', 'u', 'd')";
    db.exec(product, {Value("Tools"), Value("T1"), Value("12.5")});
    db.exec(product, {Value("Paint"), Value("P1"), Value("7")});
    db.exec(product, {Value("Tools"), Value("T2"), Value("2.5")});
    const std::vector<Value> shipped =
        DbConnection::instance().findBySQL(QStringLiteral("SELECT id FROM chart_header WHERE chart_code = 'SAMPLE_PRICES'"));
    ASSERT_EQ(shipped.size(), 1u) << "the sample's chart ships with the app";
    const qint64 chartId = shipped[0]["id"].get<qint64>();

    ASSERT_TRUE(signIn());
    QWidget *tab = openSampleApplicationTab();
    ASSERT_TRUE(tab);
    auto *panel = tab->findChild<ChartForModule *>(QStringLiteral("chartPanel"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitFor([&] { return !panel->isLoading(); }));
    ASSERT_EQ(panel->charts().size(), 1);
    GenericChart *chart = panel->charts().front();
    ASSERT_TRUE(chart->view());
    ASSERT_EQ(chart->view()->series().entries.size(), 2u);
    EXPECT_EQ(chart->view()->series().entries[0].total, 15.0) << "the prices of Tools added up";
    EXPECT_EQ(chart->view()->series().percentLabel(0), QStringLiteral("68"));
    QTest::qWait(300);
    grab(QStringLiteral("charts_dashboard_panel"));

    ASSERT_TRUE(chooseFromMenu(QStringLiteral("chartActions"), QStringLiteral("Hide")));
    ASSERT_TRUE(waitFor([&] { return !panel->isLoading() && panel->charts().isEmpty(); }));
    EXPECT_TRUE(panel->findChild<FullPageCard *>(QStringLiteral("noModuleChartCard")));
    Statement st(db, "SELECT show_in_dashboard FROM chart_header WHERE id = ?1");
    st.bindInt64(1, chartId);
    const auto rows = st.allRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("show_in_dashboard", -1), 0) << "the hidden chart stays hidden";
    grab(QStringLiteral("charts_dashboard_hidden"));
}

// The sample's chart opened as a record, from its menu ("Edit") and from the charts' search,
// shows its Field tab with the chart's label and value columns as lines.
TEST_F(Charts, TheSampleChartsFormShowsItsFieldLines)
{
    ASSERT_TRUE(signIn());
    const auto fieldLines = [this](QStringList &seen) {
        seen.clear();
        auto *bar = waitForVisible<QTabBar>(QStringLiteral("formTabBar"));
        if (!bar) {
            seen << QStringLiteral("<no tab bar>");
            return false;
        }
        int fieldTab = -1;
        QStringList tabs;
        for (int i = 0; i < bar->count(); ++i) {
            tabs << bar->tabText(i);
            if (bar->tabText(i) == QLatin1String("Field"))
                fieldTab = i;
        }
        if (fieldTab < 0) {
            seen << QStringLiteral("tabs: ") + tabs.join(QLatin1Char(','));
            return false;
        }
        if (bar->currentIndex() != fieldTab)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(fieldTab).center());
        return waitFor([&] {
            seen.clear();
            for (QLineEdit *edit : topPage()->findChildren<QLineEdit *>())
                if (edit->text() == QLatin1String("category_name") || edit->text() == QLatin1String("list_price"))
                    seen << edit->text();
            for (QLabel *label : topPage()->findChildren<QLabel *>(QStringLiteral("lineCardTitle")))
                if (label->text().contains(QLatin1String("category_name")) || label->text().contains(QLatin1String("list_price")))
                    seen << label->text();
            return seen.join(QLatin1Char(' ')).contains(QLatin1String("category_name"))
                && seen.join(QLatin1Char(' ')).contains(QLatin1String("list_price"));
        });
    };
    QStringList seen;

    ChartForModule *panel = samplePanel();
    ASSERT_TRUE(panel);
    QWidget *dashboard = topPage();
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("chartActions"), QStringLiteral("Edit")));
    ASSERT_TRUE(waitFor([&] { return topPage() != dashboard && topPageName() == QLatin1String("entityFormScreen"); }))
        << topPageName().toStdString();
    EXPECT_TRUE(fieldLines(seen)) << seen.join(" / ").toStdString();
    grab(QStringLiteral("charts_sample_form_fields_1280"));
    // Its Basics: the description, over 40 characters, on two lines in the taller field.
    const auto showsDescriptionOnTwoLines = [this] {
        auto *bar = waitForVisible<QTabBar>(QStringLiteral("formTabBar"));
        if (!bar)
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        auto *description = waitForVisible<QWidget>(QStringLiteral("field_description"));
        auto *lines = description ? description->findChild<QPlainTextEdit *>() : nullptr;
        for (QWidget *w = description; w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w))
                area->ensureWidgetVisible(description);
        return lines && lines->isVisible()
            && lines->toPlainText() == QLatin1String("The list prices of the sample products per category");
    };
    EXPECT_TRUE(showsDescriptionOnTwoLines());
    grab(QStringLiteral("charts_sample_form_basics_1280"));

    quitApp();
    startApp(QSize(390, 844));
    ASSERT_TRUE(signIn());
    SettingsState::instance().searchResultDisplayType = SearchResultDisplayType::LIST;
    SearchResultScreen *result = searchLocalTable(QStringLiteral("chart_header"));
    ASSERT_TRUE(result);
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("entityFormScreen"); })) << topPageName().toStdString();
    EXPECT_TRUE(fieldLines(seen)) << seen.join(" / ").toStdString();
    grab(QStringLiteral("charts_sample_form_fields_390"));
    EXPECT_TRUE(showsDescriptionOnTwoLines());
    grab(QStringLiteral("charts_sample_form_basics_390"));
}

// "View Data" on the sample's chart opens the records the chart was drawn from, one line per
// product: it opened a blank page, because the page read its local table for one record by the id
// of a list, found none and dropped the list. The dashboard shows its chart panel on a wide window
// only, so the page is opened there and then seen at a phone's width too, where the window stays
// as narrow as the phone.
TEST_F(Charts, ViewDataOnTheSampleChartShowsItsRecords)
{
    ASSERT_TRUE(signIn());
    ChartForModule *panel = samplePanel();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->charts().size(), 1);
    const qsizetype products = qsizetype(DbConnection::instance().findBySQL(QStringLiteral("SELECT id FROM pos_product")).size());
    ASSERT_GT(products, 0) << "the sample ships its products";
    QWidget *dashboard = topPage();

    ASSERT_TRUE(chooseFromMenu(QStringLiteral("chartActions"), QStringLiteral("View Data")));
    ASSERT_TRUE(waitFor([&] { return topPage() != dashboard && topPageName() == QLatin1String("entityFormScreen"); }))
        << topPageName().toStdString();
    QStringList titles;
    const auto shownTitles = [&] {
        titles.clear();
        for (QLabel *title : topPage()->findChildren<QLabel *>(QStringLiteral("lineCardTitle")))
            titles << title->text();
        return titles.size() == products;
    };
    ASSERT_TRUE(waitFor(shownTitles)) << titles.join(" / ").toStdString();
    EXPECT_TRUE(titles.join(QLatin1Char(' ')).contains(QStringLiteral("Coffee"))) << titles.join(" / ").toStdString();
    grab(QStringLiteral("charts_view_data_1280"));

    window().resize(390, 844);
    EXPECT_TRUE(waitFor(shownTitles)) << titles.join(" / ").toStdString();
    // The form's waiting card, kept on a page of the form's stack, was sized for the wide window
    // and held it 530 wide.
    QTest::qWait(100);
    EXPECT_EQ(window().width(), 390) << "no page holds the window wider than a phone";
    grab(QStringLiteral("charts_view_data_390"));
    ASSERT_TRUE(click(QStringLiteral("titleBack")));
    ASSERT_TRUE(waitFor([&] { return topPage() == dashboard; })) << topPageName().toStdString();
    QTest::qWait(100);
    EXPECT_EQ(window().width(), 390) << "back on the dashboard";
    grab(QStringLiteral("charts_view_data_back_390"));
}

// A line of the chart's records, opened, shows that record as the record opened from its own
// search does: the entity's fields with their labels, required marks and read-only ids. The lines
// were opened with fields made up from the record's keys: the id could be typed over, nothing was
// marked required, and the step form opened on the id alone.
TEST_F(Charts, ALineOfViewDataOpensAsTheRecordOpensFromItsSearch)
{
    ASSERT_TRUE(signIn());
    SettingsState::instance().searchResultDisplayType = SearchResultDisplayType::LIST;
    SearchResultScreen *result = searchLocalTable(QStringLiteral("pos_product"));
    ASSERT_TRUE(result);
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    // On a wide window the record opens beside the results.
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("field_item_number"))) << topPageName().toStdString();
    const QStringList fromSearch = shownFields(&window());
    ASSERT_TRUE(fromSearch.contains(QStringLiteral("id | Id | read-only"))) << fromSearch.join(" / ").toStdString();

    // Started afresh, on the dashboard: the chart's records, the first line opened.
    quitApp();
    startApp();
    ASSERT_TRUE(signIn());
    ChartForModule *panel = samplePanel();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->charts().size(), 1);
    QWidget *dashboard = topPage();
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("chartActions"), QStringLiteral("View Data")));
    ASSERT_TRUE(waitFor([&] { return topPage() != dashboard && topPageName() == QLatin1String("entityFormScreen"); }))
        << topPageName().toStdString();
    auto *card = waitForVisible<QWidget>(QStringLiteral("lineCard_0"));
    ASSERT_TRUE(card);
    openLineCard(card);
    grab(QStringLiteral("charts_view_data_line_1280"));
    EXPECT_EQ(shownFields(card), fromSearch);

    // The line as a step form (from the round menu of views) asks the entity's required fields,
    // not the id first.
    const auto flowButton = [&](const QString &tip) -> QToolButton * {
        for (QToolButton *button : topPage()->findChildren<QToolButton *>())
            if (button->toolTip() == tip && button->isVisible())
                return button;
        return nullptr;
    };
    QToolButton *toggle = flowButton(QStringLiteral("Toggle data format menu"));
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::qWait(400); // the menu unfolds animated
    QToolButton *stepForm = flowButton(QStringLiteral("View simple step form"));
    ASSERT_TRUE(stepForm);
    QTest::mouseClick(stepForm, Qt::LeftButton);
    QStringList steps;
    ASSERT_TRUE(waitFor([&] {
        steps.clear();
        for (QLabel *title : topPage()->findChildren<QLabel *>(QStringLiteral("stepTitle")))
            if (title->isVisible())
                steps << title->text();
        return !steps.isEmpty();
    }));
    EXPECT_EQ(steps.front(), QStringLiteral("Step 1 Mdm Category Id")) << steps.join(" / ").toStdString();
    grab(QStringLiteral("charts_view_data_line_steps_1280"));
    window().resize(390, 844);
    QTest::qWait(200);
    EXPECT_EQ(window().width(), 390);
    grab(QStringLiteral("charts_view_data_line_steps_390"));
}

// A chart of a hundred and fifty categories: their names cannot all stand under the bars. The
// chart says so; the user clicks a bar and reads its name and value, then zooms with the wheel
// until every name under the bars is written out, and drags along the chart to other bars.
TEST_F(Charts, ABarChartOfManyNamesLetsTheUserReadEachBarsName)
{
    Database &db = DbConnection::instance().database();
    db.exec("DELETE FROM pos_product");
    const char *product = "INSERT INTO pos_product (mdm_category_id, category_name, item_number, list_price, created_by, "
                          "creation_date, last_updated_by, last_update_date) VALUES (1, ?1, ?2, ?3, 'u', 'd', 'u', 'd')";
    for (int i = 0; i < 150; ++i)
        db.exec(product, {Value(QStringLiteral("Category %1").arg(i, 3, 10, QLatin1Char('0')).toStdString()),
                          Value("I" + std::to_string(i)), Value(std::to_string(i % 13 + 1))});
    // The sample's own chart of the products, drawn as bars.
    db.exec("UPDATE chart_header SET chart_type = 'VerticalBar' WHERE chart_code = 'SAMPLE_PRICES'");

    ASSERT_TRUE(signIn());
    ChartForModule *panel = samplePanel();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->charts().size(), 1);
    GenericChart *chart = panel->charts().front();
    ASSERT_TRUE(chart->view() && chart->view()->canvas());
    ChartCanvas &canvas = *chart->view()->canvas();
    ASSERT_EQ(canvas.plot().categories.size(), 150);
    EXPECT_TRUE(canvas.namesCut());
    EXPECT_EQ(canvas.infoText(), ChartCanvas::kZoomHint) << "the chart says that names are left out";
    grab(QStringLiteral("charts_many_names"));

    // A click on a bar writes its whole name and value over the chart.
    const std::optional<QPoint> bar = barOf(canvas, 75);
    ASSERT_TRUE(bar);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, *bar);
    EXPECT_EQ(canvas.selected(), 75);
    EXPECT_EQ(canvas.infoText(), QStringLiteral("Category 075: 11"));
    grab(QStringLiteral("charts_many_names_selected"));

    // The wheel over the chart zooms in around the pointer until each name stands under its bar.
    for (int turn = 0; turn < 20 && canvas.namesCut(); ++turn)
        turnWheel(canvas, *bar, 1);
    EXPECT_FALSE(canvas.namesCut()) << "zoomed in, every shown bar has its name";
    EXPECT_LT(canvas.viewSpan(), 150);
    EXPECT_EQ(canvas.categoryAt(QPointF(*bar)), 75) << "the bar under the pointer stayed under it";
    grab(QStringLiteral("charts_many_names_zoomed"));

    // A drag along the chart brings earlier bars into the window.
    const double first = canvas.viewFirst();
    QTest::mousePress(&canvas, Qt::LeftButton, {}, *bar);
    QMouseEvent move(QEvent::MouseMove, QPointF(*bar + QPoint(120, 0)), canvas.mapToGlobal(QPointF(*bar + QPoint(120, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &move);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, *bar + QPoint(120, 0));
    EXPECT_LT(canvas.viewFirst(), first) << "dragged right, the window moved to earlier bars";
    EXPECT_EQ(canvas.selected(), 75) << "a drag does not change the selection";

    // A double click shows the whole chart again.
    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, *bar);
    EXPECT_EQ(canvas.viewSpan(), 150);
}

// A report section whose menu path finds nothing is a result page without rows; downloading it
// writes a file that says so rather than an empty one.
TEST_F(Charts, AnEmptyResultPageIsExportedAsNoDataFound)
{
    const QString exports = m_folder.filePath(QStringLiteral("exports"));
    setSetting(QStringLiteral("ExportFolder"), exports);
    Database &db = DbConnection::instance().database();
    db.exec("DELETE FROM pos_product");
    db.exec("INSERT INTO report_header (report_name, report_code, module_name, application_code) "
            "VALUES ('Products', 'PRODUCTS', 'SAMPLE', 'Sample')");
    db.exec("INSERT INTO report_line (report_header_id, line_entity_type, line_entity_code) VALUES (?1, 'MENU', 'SAMPLE_PRODUCTS')",
            {Value(db.lastInsertRowId())});
    ASSERT_TRUE(signIn());

    ASSERT_TRUE(click(QStringLiteral("openDrawer")));
    NavigationListTile *entry = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (NavigationListTile *t : window().findChildren<NavigationListTile *>())
            if (t->isVisible() && t->caption() == QLatin1String("Reports"))
                entry = t;
        return entry != nullptr;
    }));
    QTest::mouseClick(entry, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("ReportListScreen"); })) << topPageName().toStdString();
    auto *reports = qobject_cast<LocalListScreen *>(topPage());
    ASSERT_TRUE(reports);
    ASSERT_TRUE(waitFor([reports] { return reports->state() != LocalListScreen::State::waiting; }));
    ASSERT_EQ(reports->view()->model()->rowCount(), 1);
    QTest::mouseClick(reports->view()->viewport(), Qt::LeftButton, {},
                      reports->view()->visualRect(reports->view()->model()->index(0, 0)).center());
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("ReportScreen"); })) << topPageName().toStdString();
    auto *screen = qobject_cast<ReportScreen *>(topPage());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitFor([screen] { return screen->state() != ReportScreen::State::waiting; }, 10000));
    ASSERT_EQ(screen->state(), ReportScreen::State::shown);
    grab(QStringLiteral("charts_empty_report_section"));

    ASSERT_TRUE(chooseFromMenu(QStringLiteral("navBarActions"), QStringLiteral("Download")));
    const QStringList files = QDir(exports).entryList({QStringLiteral("search_result_*.csv")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << QDir(exports).entryList().join(", ").toStdString() << " / "
                               << shownMessages().join(" / ").toStdString();
    const QString path = QDir(exports).filePath(files.front());
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Data is exported to file ") + path); }))
        << shownMessages().join(" / ").toStdString();
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), QByteArray("No data found"));
}

} // namespace
