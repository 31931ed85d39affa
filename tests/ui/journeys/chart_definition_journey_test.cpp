#include "journey.h"

#include "core/db/db_connection.h"
#include "ui/charts/chart_from_header.h"
#include "ui/charts/chart_views.h"
#include "ui/charts/generic_chart.h"
#include "ui/kit/full_page_card.h"
#include "ui/lists/local_list_screen.h"
#include "ui/search/entity_search_screen.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>

namespace {

// A chart the user defines in the app, from the search of the records it draws: "Define New
// Chart" asks for its name, code and type; the chart's "Field" tab takes its label (FIELD) and
// value (VALUE) columns; saved, the chart is drawn on its page under "My Charts".
class DefinedChart : public Journey, public testing::WithParamInterface<QSize> {
protected:
    static void openSection(QWidget *header)
    {
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
        QTest::qWait(300); // the section opens animated
    }

    // Opens a line's card and its section of fields, then types the column and its role.
    bool fillLine(int index, const QString &fieldName, const QString &fieldType)
    {
        auto *card = waitForVisible<QWidget>(QStringLiteral("lineCard_%1").arg(index));
        if (!card) {
            ADD_FAILURE() << "no line " << index;
            return false;
        }
        if (!card->findChild<QWidget *>(QStringLiteral("field_field_name"))
            || !card->findChild<QWidget *>(QStringLiteral("field_field_name"))->isVisible())
            for (QWidget *header : card->findChildren<QWidget *>(QStringLiteral("expansionHeader")))
                if (header->isVisible())
                    openSection(header);
        return type(card->findChild<QWidget *>(QStringLiteral("field_field_name")), fieldName)
            && type(card->findChild<QWidget *>(QStringLiteral("field_field_type")), fieldType);
    }
};

TEST_P(DefinedChart, DefineAChartGiveItsColumnsAndSeeItDrawn)
{
    const QSize size = GetParam();
    const QString width = QString::number(size.width());
    quitApp();
    startApp(size);
    ASSERT_TRUE(signIn());

    // The sample application's products, searched from its module.
    ASSERT_TRUE(openSampleApplicationTab());
    ASSERT_TRUE(tapMenuElement(QStringLiteral("SAMPLE")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("moduleDashboard"); })) << topPageName().toStdString();
    ASSERT_TRUE(tapMenuElement(QStringLiteral("pos_product")));
    ASSERT_TRUE(waitForVisible<EntitySearchScreen>(QStringLiteral("EntitySearchScreen")));

    // "Define New Chart": the chart's form, named after the products, with a Field tab.
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("searchMenu"), QStringLiteral("Define New Chart")));
    ASSERT_TRUE(waitFor([&] { return fieldText(QStringLiteral("chart_name")) == QLatin1String("Products"); }))
        << fieldText(QStringLiteral("chart_name")).toStdString();
    grab(QStringLiteral("chart_defined_form_") + width);
    auto *bar = waitForVisible<QTabBar>(QStringLiteral("formTabBar"));
    ASSERT_TRUE(bar);
    int fieldTab = -1;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == QLatin1String("Field"))
            fieldTab = i;
    ASSERT_GE(fieldTab, 0) << "the chart's form has the tab of its columns";
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(fieldTab).center());

    // Its blank line takes the label column; a line added after it the value column.
    ASSERT_TRUE(fillLine(0, QStringLiteral("category_name"), QStringLiteral("FIELD")));
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("lineActionMenu"), QStringLiteral("Add New Entity")));
    ASSERT_TRUE(fillLine(1, QStringLiteral("list_price"), QStringLiteral("VALUE")));
    grab(QStringLiteral("chart_defined_fields_") + width);
    ASSERT_TRUE(click(QStringLiteral("saveButton")));
    ASSERT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Action is successfully completed")); }))
        << shownMessages().join(" / ").toStdString();

    // Stored: the chart, and its two columns linked to it.
    const std::vector<Value> charts =
        DbConnection::instance().findBySQL(QStringLiteral("SELECT id FROM chart_header WHERE chart_code = 'PRODUCTS'"));
    ASSERT_EQ(charts.size(), 1u);
    Statement fields(DbConnection::instance().database(),
                     "SELECT field_name, field_type FROM chart_field WHERE chart_definition_id = ?1 ORDER BY id");
    fields.bindInt64(1, charts[0]["id"].get<qint64>());
    const auto rows = fields.allRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value("field_name", ""), "category_name");
    EXPECT_EQ(rows[0].value("field_type", ""), "FIELD");
    EXPECT_EQ(rows[1].value("field_name", ""), "list_price");
    EXPECT_EQ(rows[1].value("field_type", ""), "VALUE");

    // Back on the dashboard, "My Charts" lists it; its page draws the prices per category.
    for (int page = 0; page < 5 && !visible<QWidget>(QStringLiteral("openDrawer")); ++page) {
        ASSERT_TRUE(click(visible<QWidget>(QStringLiteral("titleBack")) ? QStringLiteral("titleBack")
                                                                          : QStringLiteral("appBarBack")));
        QTest::qWait(300);
    }
    ASSERT_TRUE(openFromDrawer(QStringLiteral("My Charts")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("ChartListScreen"); })) << topPageName().toStdString();
    auto *list = qobject_cast<LocalListScreen *>(topPage());
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([list] { return list->state() != LocalListScreen::State::waiting; }));
    QModelIndex products;
    for (int row = 0; row < list->view()->model()->rowCount(); ++row)
        if (list->view()->model()->index(row, 0).data().toString() == QLatin1String("Products"))
            products = list->view()->model()->index(row, 0);
    ASSERT_TRUE(products.isValid()) << "the chart is listed";
    grab(QStringLiteral("chart_defined_list_") + width);
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(products).center());
    ChartFromHeader *shown = nullptr;
    ASSERT_TRUE(waitFor([&] {
        shown = topPage()->findChild<ChartFromHeader *>();
        return shown && !shown->isLoading();
    })) << topPageName().toStdString();
    EXPECT_FALSE(topPage()->findChild<FullPageCard *>()) << "no card says the chart is missing";
    ASSERT_TRUE(shown->chart());
    ASSERT_TRUE(waitFor([&] { return shown->chart()->view() != nullptr; }));
    const std::vector<Value> categories =
        DbConnection::instance().findBySQL(QStringLiteral("SELECT DISTINCT category_name FROM pos_product"));
    EXPECT_EQ(shown->chart()->view()->series().entries.size(), categories.size()) << "one bar per category";
    grab(QStringLiteral("chart_defined_drawn_") + width);
    EXPECT_LE(window().width(), size.width()) << "nothing on the road holds the window wider";
}

INSTANTIATE_TEST_SUITE_P(Widths, DefinedChart, testing::Values(QSize(1280, 800), QSize(390, 844)),
                         [](const testing::TestParamInfo<QSize> &info) { return std::to_string(info.param.width()); });

} // namespace
