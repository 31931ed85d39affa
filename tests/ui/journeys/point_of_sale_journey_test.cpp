#include "journey.h"

#include "core/shell/shell_services.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/pos/pos_order.h"
#include "ui/kit/tiles_panels.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/pos/pos_catalogue_view.h"
#include "ui/pos/pos_receipt.h"
#include "ui/pos/pos_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace {

class PointOfSale : public Journey {
protected:
    // From the dashboard: the side drawer's "Point of sale".
    PosScreen *openPointOfSale()
    {
        if (!click(QStringLiteral("openDrawer")))
            return nullptr;
        NavigationListTile *tile = nullptr;
        (void)waitFor([&] {
            for (NavigationListTile *t : window().findChildren<NavigationListTile *>())
                for (QLabel *label : t->findChildren<QLabel *>())
                    if (t->isVisible() && label->text() == QLatin1String("Point of sale"))
                        tile = t;
            return tile != nullptr;
        });
        if (!tile) {
            ADD_FAILURE() << "no Point of sale entry in the drawer";
            return nullptr;
        }
        QTest::mouseClick(tile, Qt::LeftButton);
        if (!waitFor([&] { return topPageName() == PageNames::posScreen; })) {
            ADD_FAILURE() << "the point of sale did not open: " << topPageName().toStdString();
            return nullptr;
        }
        auto *screen = qobject_cast<PosScreen *>(topPage());
        if (screen)
            (void)waitFor([&] { return !screen->isShowingProgress() && screen->catalogue()->model()->rowCount() > 0; });
        return screen;
    }
    static int count(const char *table)
    {
        Statement st(DbConnection::instance().database(), std::string("SELECT COUNT(*) FROM ") + table);
        return st.step() ? static_cast<int>(st.column(0).get<qint64>()) : -1;
    }
};

// The sample application sells its own products with no server: tiles and a scan fill the order,
// a quantity is changed, and Save writes the order into the device's tables.
TEST_F(PointOfSale, TheSampleShopSellsAndSavesAnOrderWithoutAServer)
{
    ASSERT_TRUE(signIn());
    PosScreen *screen = openPointOfSale();
    ASSERT_TRUE(screen);
    CategoryBlockContent *catalogue = screen->catalogue();
    ASSERT_GT(catalogue->rail()->count(), 1) << "the sample categories";
    EXPECT_EQ(catalogue->rail()->item(0)->text(), QStringLiteral("Coffee"));

    QListView *grid = catalogue->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 1; }));
    screen->scan()->field()->setText(QStringLiteral(" bak-cro "));
    QTest::keyClick(screen->scan()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 2; }));

    QLineEdit *quantity = screen->receipt()->rows().at(0)->field(2);
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("2"));
    EXPECT_EQ(screen->receipt()->total()->text(), QStringLiteral("8.0000")) << "2 x 3.10 + 1.80";

    screen->searchBox()->field()->setText(QStringLiteral("fru"));
    EXPECT_TRUE(waitFor([&] { return catalogue->model()->rowCount() == 2; })) << "the fruit, whatever category is chosen";
    grab(QStringLiteral("pos_order_1280"));
    screen->searchBox()->field()->clear();

    QTest::mouseClick(screen->orderPanel()->button(QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 0; })) << shownMessages().join('\n').toStdString();
    EXPECT_EQ(count("pos_order_header"), 1);
    EXPECT_EQ(count("pos_order_line"), 2);
    EXPECT_TRUE(waitFor([&] {
        for (const QString &m : shownMessages())
            if (m.contains(QStringLiteral("Order is successfully saved. Order id ")))
                return true;
        return false;
    })) << shownMessages().join('\n').toStdString();
}

TEST_F(PointOfSale, OnAPhoneThePointOfSaleFitsTheWindow)
{
    quitApp();
    startApp(QSize(390, 844));
    ASSERT_TRUE(signIn());
    PosScreen *screen = openPointOfSale();
    ASSERT_TRUE(screen);
    EXPECT_LE(screen->width(), 390);
    EXPECT_LE(screen->catalogue()->mapTo(screen, QPoint(screen->catalogue()->width(), 0)).x(), 390);
    grab(QStringLiteral("pos_390"));
}

} // namespace
