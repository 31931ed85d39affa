#include "journey.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "ui/charts/chart_for_module.h"
#include "ui/charts/chart_views.h"
#include "ui/charts/generic_chart.h"
#include "ui/dashboard/home_tabs.h"
#include "ui/kit/full_page_card.h"

#include <QTest>

namespace {

using Charts = Journey;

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
    auto *tabs = topPage()->findChild<HomeTabs *>(QStringLiteral("homeTabs"));
    ASSERT_TRUE(tabs);
    int sampleTab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QLatin1String("OTH"))
            sampleTab = i;
    ASSERT_GE(sampleTab, 0) << "the sample application's tab";
    tabs->setCurrentIndex(sampleTab);
    auto *panel = tabs->widget(sampleTab)->findChild<ChartForModule *>(QStringLiteral("chartPanel"));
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

} // namespace
