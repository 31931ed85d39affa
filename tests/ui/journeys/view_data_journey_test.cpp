// View Data of a large shop: the sample's chart over 10,000 products, opened from the chart's menu
// as a user opens it, scrolled to its last line and back, shown as a table, one line edited and
// saved, and left with Back. What the user sees is checked, and the saved value is read back from
// the database. The read of the whole table, the lines made in slices and the shared records keep
// the window turning meanwhile (measured in bench/, never here).
#include "journey.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/db/long_write.h"
#include "core/form/form_screen_controller.h"
#include "ui/charts/chart_for_module.h"
#include "ui/charts/generic_chart.h"
#include "ui/kit/zan_data_table.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int kProducts = 10000;

class ViewData : public Journey {
protected:
    // The shop's products replaced by `count` of them: "P00000" on, priced 1 to 50.
    static void stockTheShop(int count = kProducts)
    {
        Database &db = DbConnection::instance().database();
        db.exec("DELETE FROM pos_product");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                "INSERT INTO pos_product (mdm_category_id, category_name, item_number, list_price, created_by, "
                "creation_date, last_updated_by, last_update_date) "
                "SELECT 1 + i % 7, 'Category ' || (i % 7), printf('P%05d', i), 1 + i % 50, 'u', 'd', 'u', 'd' FROM n",
                {Value(count)});
    }

    // Every product row as stored, to tell whether a save wrote anything.
    static std::vector<Value> storedProducts()
    {
        return DbConnection::instance().findBySQL(QStringLiteral("SELECT * FROM pos_product ORDER BY id"));
    }

    // On View Data of a shop of `count` products, a word typed into the second line's category (a
    // whole-number column that requires a value) and saved: the save is refused naming the field
    // and the line, nothing is written, and the word is still in the field.
    void aWordInALinesCategoryIsRefused(int count)
    {
        stockTheShop(count);
        ASSERT_TRUE(signIn());
        ASSERT_TRUE(sampleChart());
        ASSERT_TRUE(chooseFromMenu(QStringLiteral("chartActions"), QStringLiteral("View Data")));
        ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("entityFormScreen"); }, 60000)) << topPageName().toStdString();
        auto *card = waitForVisible<QWidget>(QStringLiteral("lineCard_1"), 60000);
        ASSERT_TRUE(card);
        openLineCard(card);
        auto *category = waitForVisible<QWidget>(QStringLiteral("field_mdm_category_id"));
        ASSERT_TRUE(category);
        ASSERT_TRUE(type(category, QStringLiteral("abc")));
        const std::vector<Value> before = storedProducts();

        ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Save")));
        const QString says = QStringLiteral("Line 2: Mdm Category Id takes whole numbers only");
        EXPECT_TRUE(waitFor([&] { return shownMessages().join(QLatin1Char(' ')).contains(says); }, 60000))
            << shownMessages().join(" / ").toStdString();
        grab(QStringLiteral("view_data_%1_word_refused").arg(count));
        window().resize(390, 844);
        QTest::qWait(300);
        grab(QStringLiteral("view_data_%1_word_refused_390").arg(count));
        EXPECT_FALSE(LongWrite::isHeld());
        EXPECT_EQ(storedProducts(), before) << "nothing is written";
        EXPECT_EQ(fieldText(QStringLiteral("mdm_category_id")), QStringLiteral("abc")) << "the typed text stays";
        EXPECT_TRUE(FormScreenController::anyUnsavedEdits()) << "the word is still an edit no save has taken";
    }

    static QString priceOf(const QString &itemNumber)
    {
        Statement st(DbConnection::instance().database(), "SELECT list_price FROM pos_product WHERE item_number = ?1");
        st.bind(1, Value(itemNumber.toStdString()));
        return st.step() ? value::toQString(st.column(0)) : QStringLiteral("<no row>");
    }

    // The sample application's chart on its tab of the dashboard, loaded.
    GenericChart *sampleChart()
    {
        QWidget *tab = openSampleApplicationTab();
        auto *panel = tab ? tab->findChild<ChartForModule *>(QStringLiteral("chartPanel")) : nullptr;
        if (!panel || !waitFor([&] { return !panel->isLoading(); }, 60000) || panel->charts().size() != 1) {
            ADD_FAILURE() << "the sample's chart did not load";
            return nullptr;
        }
        return panel->charts().front();
    }

    // The titles of the line cards the user sees now.
    QStringList shownCardTitles() const
    {
        QStringList titles;
        for (QLabel *title : topPage()->findChildren<QLabel *>(QStringLiteral("lineCardTitle")))
            if (title->isVisible())
                titles << title->text();
        return titles;
    }

    QToolButton *flowButton(const QString &tip) const
    {
        for (QToolButton *button : topPage()->findChildren<QToolButton *>())
            if (button->toolTip() == tip && button->isVisible())
                return button;
        return nullptr;
    }

    // A format from the round menu of views under the lines, as a finger picks it.
    bool switchFormat(const QString &tip)
    {
        QToolButton *toggle = flowButton(QStringLiteral("Toggle data format menu"));
        if (!toggle) {
            ADD_FAILURE() << "no menu of views";
            return false;
        }
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTest::qWait(400); // the menu unfolds animated
        QToolButton *format = flowButton(tip);
        if (!format) {
            ADD_FAILURE() << "no entry " << tip.toStdString();
            return false;
        }
        QTest::mouseClick(format, Qt::LeftButton);
        return true;
    }
};

TEST_F(ViewData, TenThousandProductsOpenScrollSaveAndGoBack)
{
    stockTheShop();
    ASSERT_TRUE(signIn());
    GenericChart *chart = sampleChart();
    ASSERT_TRUE(chart);
    QWidget *dashboard = topPage();

    ASSERT_TRUE(chooseFromMenu(QStringLiteral("chartActions"), QStringLiteral("View Data")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("entityFormScreen"); }, 60000)) << topPageName().toStdString();
    EXPECT_FALSE(chart->isOpeningData()) << "the chart waits no more once the form is open";
    auto *scroll = waitForVisible<QScrollArea>(QStringLiteral("lineCardScroll"), 60000);
    ASSERT_TRUE(scroll) << "the lines were made and shown";
    ASSERT_TRUE(waitFor([&] { return shownCardTitles().join(QLatin1Char(' ')).contains(QLatin1String("P00000")); }))
        << shownCardTitles().join(" / ").toStdString();
    grab(QStringLiteral("view_data_10000_first_lines"));

    // Down to the last line: every product is there, the last one last.
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        return topPage()->findChild<QWidget *>(QStringLiteral("lineCard_%1").arg(kProducts - 1)) != nullptr;
    })) << shownCardTitles().join(" / ").toStdString();
    EXPECT_TRUE(waitFor([&] { return shownCardTitles().join(QLatin1Char(' ')).contains(QLatin1String("P09999")); }))
        << shownCardTitles().join(" / ").toStdString();
    EXPECT_FALSE(topPage()->findChild<QWidget *>(QStringLiteral("lineCard_%1").arg(kProducts)));
    grab(QStringLiteral("view_data_10000_last_lines"));

    // As a table: a row per product, the first one on top.
    ASSERT_TRUE(switchFormat(QStringLiteral("View data in tabular format")));
    auto *table = waitForVisible<ZanDataTable>(QStringLiteral("linesTable"));
    ASSERT_TRUE(table);
    QAbstractItemModel *model = table->findChild<QTableView *>() ? table->findChild<QTableView *>()->model() : nullptr;
    ASSERT_TRUE(model);
    EXPECT_EQ(model->rowCount(), kProducts);
    grab(QStringLiteral("view_data_10000_table"));
    ASSERT_TRUE(switchFormat(QStringLiteral("View data in list format")));
    scroll = waitForVisible<QScrollArea>(QStringLiteral("lineCardScroll"));
    ASSERT_TRUE(scroll);

    // The first line opened and its price typed over: Back would now ask first.
    auto *card = waitForVisible<QWidget>(QStringLiteral("lineCard_0"));
    ASSERT_TRUE(card);
    EXPECT_FALSE(FormScreenController::anyUnsavedEdits()) << "nothing was typed yet";
    openLineCard(card);
    auto *price = waitForVisible<QWidget>(QStringLiteral("field_list_price"));
    ASSERT_TRUE(price);
    ASSERT_TRUE(type(price, QStringLiteral("99.5")));
    EXPECT_TRUE(FormScreenController::anyUnsavedEdits()) << "the typed price is an edit no save has taken";
    grab(QStringLiteral("view_data_10000_line_edited"));

    // Saved: the database holds the typed price, the other products keep theirs, and none is lost.
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Save")));
    EXPECT_TRUE(waitFor([&] { return priceOf(QStringLiteral("P00000")) == QLatin1String("99.5"); }, 60000))
        << priceOf(QStringLiteral("P00000")).toStdString();
    EXPECT_TRUE(waitFor([&] { return !FormScreenController::anyUnsavedEdits(); }, 60000)) << "the save took the edit";
    EXPECT_EQ(priceOf(QStringLiteral("P00001")), QStringLiteral("2"));
    EXPECT_EQ(priceOf(QStringLiteral("P09999")), QStringLiteral("50"));
    EXPECT_EQ(DbConnection::instance().findBySQL(QStringLiteral("SELECT id FROM pos_product")).size(), std::size_t(kProducts));
    const QStringList messages = shownMessages();
    EXPECT_FALSE(messages.join(QLatin1Char(' ')).contains(QLatin1String("ailed"))) << messages.join(" / ").toStdString();

    // Back leads to the dashboard without asking.
    ASSERT_TRUE(click(QStringLiteral("titleBack")));
    ASSERT_TRUE(waitFor([&] { return topPage() == dashboard; })) << topPageName().toStdString();
    grab(QStringLiteral("view_data_10000_back"));
}

// A page of a few lines is saved in one go, one of thousands in slices: both refuse the word.
TEST_F(ViewData, AWordInALinesNumberColumnIsRefusedOnAFewLines)
{
    aWordInALinesCategoryIsRefused(6);
}

TEST_F(ViewData, AWordInALinesNumberColumnIsRefusedOnThousandsOfLines)
{
    aWordInALinesCategoryIsRefused(kProducts);
}

// A price typed on a line, the cursor still in the field, then a line added from that line's menu:
// the page is drawn again with the new line and its lines made again, the typed price is still in
// its field, and Back asks before it drops it (answered No, the form and the price stay).
TEST_F(ViewData, ALineAddedAfterAnEditKeepsItAndBackStillAsks)
{
    stockTheShop(6);
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(sampleChart());
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("chartActions"), QStringLiteral("View Data")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("entityFormScreen"); }, 60000)) << topPageName().toStdString();
    QWidget *form = topPage();
    auto *card = waitForVisible<QWidget>(QStringLiteral("lineCard_1"), 60000);
    ASSERT_TRUE(card);
    openLineCard(card);
    auto *price = waitForVisible<QWidget>(QStringLiteral("field_list_price"));
    auto *input = price ? price->findChild<QLineEdit *>() : nullptr;
    ASSERT_TRUE(input);
    // Typed, and the field not left: a menu's popup takes no focus from it.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(input, &in);
    input->selectAll();
    QTest::keyClicks(input, QStringLiteral("77.5"));

    // The line's own menu, as the user opens it on the card typed on.
    auto *lineMenu = card->findChild<QToolButton *>(QStringLiteral("lineActionMenu"));
    ASSERT_TRUE(lineMenu && lineMenu->menu());
    QAction *add = nullptr;
    for (QAction *action : lineMenu->menu()->actions())
        if (action->text() == QLatin1String("Add New Entity"))
            add = action;
    ASSERT_TRUE(add && add->isEnabled());
    add->trigger();
    // The added line is last: the list is scrolled down to it (cards are made near the sight).
    ASSERT_TRUE(waitFor([&] {
        if (auto *scroll = visible<QScrollArea>(QStringLiteral("lineCardScroll")))
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return topPage()->findChild<QWidget *>(QStringLiteral("lineCard_6")) != nullptr;
    })) << "the added line is shown";
    grab(QStringLiteral("view_data_line_added_after_edit"));
    ASSERT_TRUE(waitFor([&] { return fieldText(QStringLiteral("list_price")) == QLatin1String("77.5"); }))
        << fieldText(QStringLiteral("list_price")).toStdString();
    EXPECT_TRUE(FormScreenController::anyUnsavedEdits()) << "the typed price is still unsaved";

    ASSERT_TRUE(click(QStringLiteral("titleBack")));
    auto *question = waitForVisible<QLabel>(QStringLiteral("confirmQuestion"), 3000);
    ASSERT_TRUE(question) << "Back asked nothing";
    EXPECT_EQ(question->text(), QStringLiteral("Do you really want to leave this form? Its unsaved changes will be lost."));
    ASSERT_TRUE(click(QStringLiteral("confirmNo")));
    QTest::qWait(200);
    EXPECT_EQ(topPage(), form) << "the form stays";
    EXPECT_EQ(fieldText(QStringLiteral("list_price")), QStringLiteral("77.5")) << "with the typed price";
    EXPECT_EQ(priceOf(QStringLiteral("P00001")), QStringLiteral("2")) << "nothing was saved";
}

// Back and a window close while the save of thousands of lines runs under its spinner: leaving
// would undo the save, so the user is told the database is busy with it and stays; never asked
// whether to drop "unsaved changes" that are being saved. Once the save has ended, Back leaves
// without a question and the typed price is stored.
TEST_F(ViewData, LeavingDuringALongSaveIsRefusedWithItsReasonNotAsked)
{
    stockTheShop();
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(sampleChart());
    QWidget *dashboard = topPage();
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("chartActions"), QStringLiteral("View Data")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("entityFormScreen"); }, 60000)) << topPageName().toStdString();
    QWidget *form = topPage();
    auto *card = waitForVisible<QWidget>(QStringLiteral("lineCard_0"), 60000);
    ASSERT_TRUE(card);
    openLineCard(card);
    auto *price = waitForVisible<QWidget>(QStringLiteral("field_list_price"));
    ASSERT_TRUE(price);
    ASSERT_TRUE(type(price, QStringLiteral("77.5")));

    // Every row of the save gives the window a turn: the save is surely under way while the user acts.
    const std::chrono::milliseconds usualSlice = LongWrite::sliceLength();
    LongWrite::setSliceLength(std::chrono::milliseconds(0));
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Save")));
    ASSERT_TRUE(waitFor([] { return LongWrite::isHeld(); }));
    const QString busy = LongWrite::busyText(QStringLiteral("the save of %1 lines").arg(kProducts));
    const auto toldBusy = [&] { return shownMessages().join(QLatin1Char(' ')).contains(busy); };
    ASSERT_TRUE(click(QStringLiteral("titleBack")));
    EXPECT_TRUE(waitFor(toldBusy)) << shownMessages().join(" / ").toStdString();
    EXPECT_FALSE(shownMessages().join(QLatin1Char(' ')).contains(QLatin1String("unsaved changes"))) << "not asked as if unsaved";
    grab(QStringLiteral("view_data_10000_leaving_while_saving"));
    const QSize wide = window().size();
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("view_data_10000_leaving_while_saving_390"));
    window().resize(wide);
    EXPECT_EQ(topPage(), form) << "the form stays while its save runs";
    ASSERT_TRUE(click(QStringLiteral("dialogOk")));

    if (LongWrite::isHeld()) {
        window().close();
        EXPECT_TRUE(waitFor(toldBusy)) << "a window close is refused the same way";
        EXPECT_TRUE(window().isVisible());
        if (visible<QWidget>(QStringLiteral("dialogOk")))
            ASSERT_TRUE(click(QStringLiteral("dialogOk")));
    }
    EXPECT_TRUE(waitFor([&] { return !LongWrite::isHeld() && priceOf(QStringLiteral("P00000")) == QLatin1String("77.5"); }, 120000))
        << priceOf(QStringLiteral("P00000")).toStdString();
    LongWrite::setSliceLength(usualSlice);
    EXPECT_TRUE(waitFor([&] { return !FormScreenController::anyUnsavedEdits(); }, 60000)) << "the save took the edit";

    ASSERT_TRUE(click(QStringLiteral("titleBack")));
    EXPECT_TRUE(waitFor([&] { return topPage() == dashboard; })) << topPageName().toStdString();
}

} // namespace
