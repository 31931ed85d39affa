/*
 * Drives a shown PosScreen with mouse and key events on a test database and checks what the
 * catalogue, receipt, scan box, order buttons and calculator show afterwards. A typical test
 * stores products with keepShop, calls open and then compares the order's lines with the receipt's
 * rows and total. The fixture puts scripted dialogs in place of the real ones, so questions are
 * answered without a user. Work finishes on the event loop, which is why actions are followed by
 * short waits before the checks. The column split is tested without a screen, and the test with
 * ten thousand products renders the catalogue widget alone.
 */
#include "core/db/db_connection.h"
#include "core/pos/pos_bloc_cubit.h"
#include "core/metadata/app_instance.h"
#include "core/pos/pos_order.h"
#include "core/session/session_state.h"
#include "core/session/user_session.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "core/shell/shell_services.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "ui/kit/tiles_panels.h"
#include "ui/pos/calculator_pad.h"
#include "ui/pos/pos_catalogue_view.h"
#include "ui/pos/pos_receipt.h"
#include "ui/pos/pos_screen.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class PosScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        useTestDatabaseIn(m_dir.subdir("data"));
        // setDialogs hands back the service it replaces; TearDown needs that pointer to put it
        // back.
        m_previous = DialogServices::setDialogs(&m_dialogs);
    }
    void TearDown() override
    {
        // The order matters: the screen goes while the dialogs and database it was built on still
        // stand, the dialogs are unhooked before the fixture that owns them dies, and the
        // connection is closed before m_dir is destroyed.
        m_screen.reset();
        DialogServices::setDialogs(m_previous);
        DbConnection::instance().close();
        GlobalStates::reset();
    }

    // Products: category, name, item, price, uom.
    void keep(const std::vector<std::tuple<int, QString, QString, QString, QString>> &products)
    {
        // The price is bound as text, so the tests choose its number of decimals. The last four
        // columns get fixed fillers that no test reads.
        for (const auto &[category, name, item, price, uom] : products)
            DbConnection::instance().database().exec(
                "INSERT INTO pos_product (mdm_category_id, category_name, item_number, list_price, uom_code, created_by, "
                "creation_date, last_updated_by, last_update_date) VALUES (?1, ?2, ?3, ?4, ?5, 'u', 'd', 'u', 'd')",
                {Value(category), value::fromQString(name), value::fromQString(item), value::fromQString(price),
                 value::fromQString(uom)});
    }
    void keepShop()
    {
        // The data is chosen for the checks: prices with two, one and no decimals show how amounts
        // are formatted, the Fruit prices 2.5, 1.49 and 1 give totals easy to follow, and the
        // lower case abc-1 sits outside the category shown first, for the search and scan tests.
        keep({{1, QStringLiteral("Coffee"), QStringLiteral("COF-ESP"), QStringLiteral("2.20"), QStringLiteral("Ea")},
              {1, QStringLiteral("Coffee"), QStringLiteral("COF-CAP"), QStringLiteral("3.10"), QStringLiteral("Ea")},
              {2, QStringLiteral("Fruit"), QStringLiteral("FRU-APL"), QStringLiteral("2.5"), QStringLiteral("Kg")},
              {2, QStringLiteral("Fruit"), QStringLiteral("FRU-BAN"), QStringLiteral("1.49"), QStringLiteral("Kg")},
              {2, QStringLiteral("Fruit"), QStringLiteral("abc-1"), QStringLiteral("1"), QStringLiteral("Ea")}});
    }

    PosScreen &open(QSize size = QSize(1280, 800))
    {
        // A second call builds the new screen before the old one is destroyed. References and
        // widget pointers taken from the earlier screen are dangling after that.
        m_screen = std::make_unique<PosScreen>(PageRequest{.page = PageNames::posScreen});
        m_screen->resize(size);
        m_screen->show();
        // Clicks make sense only once loading has ended and the tiles are laid out; the extra 30
        // ms give the view time for its layout.
        waitUntil([&] { return !m_screen->isShowingProgress(); });
        QTest::qWait(30);
        return *m_screen;
    }
    // Gives up after 200 rounds of 10 ms, about two seconds, and does not report it. A caller has
    // to check the condition again afterwards, or a timeout goes unnoticed.
    static void waitUntil(const std::function<bool()> &condition)
    {
        for (int i = 0; i < 200 && !condition(); ++i)
            QTest::qWait(10);
    }
    // Reads the item numbers from the model in row order, so tiles outside the visible part of the
    // grid count too.
    QStringList shownItems() const
    {
        QStringList items;
        PosProductModel *model = m_screen->catalogue()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            items << model->data(model->index(row), Qt::DisplayRole).toString();
        return items;
    }
    // The row counts within the products now shown, not the whole shop. visualRect is in viewport
    // coordinates, hence the click on the viewport, and the tile must be scrolled into view to be
    // hit.
    void tapTile(int row)
    {
        QListView *grid = m_screen->catalogue()->grid();
        const QRect rect = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Sets the whole text in one step, not key by key, then runs the event loop so that the search
    // can reach the catalogue.
    void typeSearch(const QString &text)
    {
        m_screen->searchBox()->field()->setText(text);
        QTest::qWait(20);
    }
    void grab(const QString &name) const
    {
        QTest::qWait(50);
        // Under the build folder: the temporary folder must stay empty.
        QDir().mkpath(QStringLiteral("screenshots"));
        // EXPECT and not ASSERT: a picture that cannot be saved fails the test but lets the
        // remaining checks run.
        EXPECT_TRUE(m_screen->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png")));
    }

    TempDir m_dir;
    // Records the dialogs asked for in calls and answers questions from confirmAnswers.
    ScriptedDialogs m_dialogs;
    DialogService *m_previous = nullptr;
    std::unique_ptr<PosScreen> m_screen;
};

} // namespace

// Above 1200 the right column is fixed: 1201 leaves 1201 - 308 = 893. From 1200 down to 601 it is
// a quarter without the fraction: 601 / 4 gives 150 and leaves 451. At 600 and below the areas
// stack, and both get the full width.
TEST(PosScreenSplit, TheRightColumnIs308AboveTwelveHundredAndAQuarterBelow)
{
    struct Case {
        int width, left, right;
        bool sideBySide;
    };
    // The pairs 1201 and 1200, and 601 and 600, stand on the two sides of each limit, so a
    // comparison that is off by one shows up here.
    for (const Case c : {Case{1201, 893, 308, true}, Case{1280, 972, 308, true}, Case{1200, 900, 300, true},
                         Case{800, 600, 200, true}, Case{601, 451, 150, true}, Case{600, 600, 600, false},
                         Case{390, 390, 390, false}}) {
        const PosScreen::Split split = PosScreen::splitFor(c.width);
        EXPECT_EQ(split.left, c.left) << c.width;
        EXPECT_EQ(split.right, c.right) << c.width;
        EXPECT_EQ(split.sideBySide, c.sideBySide) << c.width;
    }
}

TEST_F(PosScreenTest, TheCatalogueShowsTheChosenCategoryAndATapAddsOneUnit)
{
    keepShop();
    PosScreen &screen = open();
    // Five products make two rail entries, and the first category is the one shown on opening.
    EXPECT_EQ(screen.catalogue()->rail()->count(), 2);
    EXPECT_EQ(screen.catalogue()->rail()->item(1)->text(), QStringLiteral("Fruit"));
    EXPECT_EQ(shownItems(), (QStringList{"COF-ESP", "COF-CAP"}));
    screen.catalogue()->rail()->setCurrentRow(1);
    EXPECT_EQ(shownItems(), (QStringList{"FRU-APL", "FRU-BAN", "abc-1"}));
    EXPECT_EQ(screen.catalogue()->model()->data(screen.catalogue()->model()->index(0), PosProductModel::PriceLineRole),
              QStringLiteral("2.5/Kg"));

    // The same tile is tapped three times. The receipt must get three rows, and the total 3 x 2.5
    // has four decimals: 7.5000.
    for (int i = 0; i < 3; ++i)
        tapTile(0);
    ASSERT_EQ(screen.order()->lineCount(), 3) << "three lines of one unit, not one line of three";
    EXPECT_EQ(screen.order()->orderLines()[2]->quantityController.text(), QStringLiteral("1"));
    EXPECT_EQ(screen.receipt()->rows().size(), 3);
    EXPECT_EQ(screen.receipt()->total()->text(), QStringLiteral("7.5000"));
    grab(QStringLiteral("pos_1280"));
}

TEST_F(PosScreenTest, EmptyAndOddCataloguesSayWhatIsMissing)
{
    {
        // The inner block ends this reference before the next open destroys the screen behind it.
        PosScreen &screen = open();
        EXPECT_EQ(screen.catalogue()->rail()->count(), 0);
        EXPECT_EQ(screen.catalogue()->message(), QStringLiteral("No products found"));
    }
    // A category with id 0 gets its rail entry's name and id in the message, although one product
    // is stored under it.
    keep({{0, QStringLiteral("Loose items"), QStringLiteral("L-1"), QStringLiteral("1"), QStringLiteral("Ea")}});
    PosScreen &screen = open();
    EXPECT_EQ(screen.catalogue()->message(), QStringLiteral("No products found for Loose items : 0"));
    // A long name is cut to its first 24 characters with no dots added; a shorter one stays as it
    // is.
    EXPECT_EQ(CategoryBlockContent::railLabel(QString(30, QLatin1Char('x'))), QString(24, QLatin1Char('x')));
    EXPECT_EQ(CategoryBlockContent::railLabel(QStringLiteral("Fruit")), QStringLiteral("Fruit"));
}

TEST_F(PosScreenTest, TheSearchBoxSearchesFromThreeCharactersAndAnEmptyBoxShowsTheCategoryAgain)
{
    keepShop();
    PosScreen &screen = open();
    typeSearch(QStringLiteral("ab"));
    EXPECT_EQ(screen.cubit()->state().kind, PosBlocState::Kind::Loaded) << "two characters start no search";
    typeSearch(QStringLiteral("abc"));
    EXPECT_EQ(screen.cubit()->state().kind, PosBlocState::Kind::SearchCompleted);
    // Coffee is still the chosen category while abc-1 belongs to Fruit, so the search is not
    // limited to the chosen one.
    EXPECT_EQ(shownItems(), QStringList{"abc-1"}) << "a search result from another category stands in";
    typeSearch(QStringLiteral("zzz"));
    // A search without a hit has a text of its own, different from the one for an empty catalogue.
    EXPECT_EQ(screen.catalogue()->message(), QStringLiteral("No items found"));
    // Clearing the box must bring back Coffee, so the chosen category has to survive the searches
    // in between.
    typeSearch(QString());
    EXPECT_EQ(shownItems(), (QStringList{"COF-ESP", "COF-CAP"}));
}

TEST_F(PosScreenTest, ReceiptRowsEditDeleteAndRenumber)
{
    keepShop();
    PosScreen &screen = open();
    screen.catalogue()->rail()->setCurrentRow(1);
    tapTile(0); // 2.5
    tapTile(1); // 1.49
    tapTile(2); // 1
    // In these rows field(1) is the product, field(2) the quantity, field(3) the price and
    // field(5) the amount.
    QList<PosOrderLineRow *> rows = screen.receipt()->rows();
    ASSERT_EQ(rows.size(), 3);
    // A line just added shows its amount as an edited one does.
    EXPECT_EQ(rows[0]->field(5)->text(), QStringLiteral("2.500"));
    EXPECT_EQ(rows[1]->field(5)->text(), QStringLiteral("1.490"));
    EXPECT_EQ(rows[2]->field(5)->text(), QStringLiteral("1.000"));
    QLineEdit *quantity = rows[0]->field(2);
    // With the old text selected, the typed 3 replaces the 1; without it the digits would be
    // joined to a larger number. The amount becomes 3 x 2.5 = 7.500 and the total 7.5 + 1.49 + 1 =
    // 9.9900.
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("3"));
    EXPECT_EQ(rows[0]->field(5)->text(), QStringLiteral("7.500")) << "an amount has three decimals";
    EXPECT_EQ(screen.receipt()->total()->text(), QStringLiteral("9.9900")) << "the total four";
    QLineEdit *price = rows[1]->field(3);
    // The whole price is selected, so a letter that was accepted would wipe out 1.49. The refusal
    // must leave text, amount and quantity as they were.
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("x"));
    EXPECT_EQ(price->text(), QStringLiteral("1.49")) << "a letter in a price is refused, not made 0";
    EXPECT_EQ(rows[1]->field(5)->text(), QStringLiteral("1.490"));
    EXPECT_EQ(rows[1]->field(2)->text(), QStringLiteral("1"));
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("2"));
    EXPECT_EQ(rows[1]->field(5)->text(), QStringLiteral("2.000"));

    QTest::mouseClick(rows[1]->deleteButton(), Qt::LeftButton);
    QTest::qWait(20);
    // The list is fetched again because the old one still holds the pointer of the deleted row.
    // What was the third row is now posLine2, and the total is 7.5 + 1 = 8.5000.
    rows = screen.receipt()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]->objectName(), QStringLiteral("posLine2"));
    EXPECT_EQ(rows[1]->field(1)->text(), QStringLiteral("abc-1"));
    EXPECT_EQ(screen.receipt()->total()->text(), QStringLiteral("8.5000"));
}

// A tap changes only the rows it changes: the rows there stay the same widgets (a rebuild of
// every row at each tap held the window for long orders), the new line gets one new row, and a
// delete makes again only the rows after it, numbered anew.
TEST_F(PosScreenTest, ATapMakesOnlyTheRowOfTheNewLine)
{
    keepShop();
    PosScreen &screen = open();
    screen.catalogue()->rail()->setCurrentRow(1);
    for (int i = 0; i < 3; ++i)
        tapTile(i);
    const QList<PosOrderLineRow *> before = screen.receipt()->rows();
    ASSERT_EQ(before.size(), 3);
    // A QPointer turns null when its row is destroyed. Comparing plain addresses could be fooled
    // by a new row that happens to get the memory of an old one.
    QList<QPointer<PosOrderLineRow>> kept;
    for (PosOrderLineRow *row : before)
        kept << QPointer<PosOrderLineRow>(row);
    // The fourth line repeats the first product, so the total is 2.5 + 1.49 + 1 + 2.5 = 7.4900.
    tapTile(0);
    QTest::qWait(20);
    QList<PosOrderLineRow *> after = screen.receipt()->rows();
    ASSERT_EQ(after.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(kept[i]) << "row " << i << " was made again";
        EXPECT_EQ(after[i], kept[i].data()) << i;
    }
    EXPECT_EQ(after[3]->objectName(), QStringLiteral("posLine4"));
    EXPECT_EQ(screen.receipt()->total()->text(), QStringLiteral("7.4900"));

    // Deleting the second of four rows leaves the first widget alone; the old third and fourth
    // become posLine2 and posLine3.
    QTest::mouseClick(after[1]->deleteButton(), Qt::LeftButton);
    QTest::qWait(20);
    after = screen.receipt()->rows();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], kept[0].data()) << "the row before the deleted one stays";
    EXPECT_EQ(after[1]->objectName(), QStringLiteral("posLine2"));
    EXPECT_EQ(after[1]->field(1)->text(), QStringLiteral("abc-1"));
    EXPECT_EQ(after[2]->objectName(), QStringLiteral("posLine3"));
}

TEST_F(PosScreenTest, AScanMatchesAWholeItemNumberOrSaysNothingWasFound)
{
    keepShop();
    PosScreen &screen = open();
    struct Case {
        const char *scanned;
        int lines;
        bool dialog;
    };
    // One screen serves the four cases, so lines is a running count. Spaces around the number and
    // its case are ignored: "  ABC-1 " finds abc-1 and gives 1. "ABC" is just a part of it and ""
    // is nothing, so both open the dialog and the count stays 1; "cof-esp" makes it 2.
    const Case cases[] = {{"  ABC-1 ", 1, false}, {"ABC", 1, true}, {"", 1, true}, {"cof-esp", 2, false}};
    for (const Case &c : cases) {
        // The calls pile up over the cases, so a new dialog shows as growth since this point.
        const size_t before = m_dialogs.calls.size();
        screen.scan()->field()->setText(QString::fromLatin1(c.scanned));
        QTest::keyClick(screen.scan()->field(), Qt::Key_Return);
        QTest::qWait(10);
        EXPECT_EQ(screen.order()->lineCount(), c.lines) << c.scanned;
        EXPECT_EQ(m_dialogs.calls.size() > before, c.dialog) << c.scanned;
        // EXPECT above does not stop the test, so the size is checked again before back(), which
        // must not be called on an empty list.
        if (c.dialog && m_dialogs.calls.size() > before) {
            EXPECT_EQ(m_dialogs.calls.back().title, PosScan::kNoItemTitle);
            EXPECT_EQ(m_dialogs.calls.back().text, PosScan::kNoItem);
        }
    }
}

TEST_F(PosScreenTest, TheOrderButtonsSaveCancelAndNeverClaimAnActionTheyDoNotHave)
{
    keepShop();
    PosScreen &screen = open();
    tapTile(0);
    tapTile(1);
    OrderPanel *panel = screen.orderPanel();
    // Buttons without an action must exist, be disabled and say so in their tooltip.
    for (const char *idle : {"Print", "Button 1", "Button 2"}) {
        PanelButton *button = panel->button(QString::fromLatin1(idle));
        ASSERT_TRUE(button) << idle;
        EXPECT_FALSE(button->isEnabled()) << idle;
        EXPECT_EQ(button->toolTip(), OrderPanel::kNotAvailable) << idle;
    }
    // Cancel asks first; No keeps every line.
    m_dialogs.confirmAnswers = {UserAction::No};
    QTest::mouseClick(panel->button(QStringLiteral("Cancel")), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(screen.order()->lineCount(), 2);
    QTest::mouseClick(panel->button(QStringLiteral("New Line")), Qt::LeftButton);
    // The line may arrive later on the event loop, and the rows().at(2) calls below need it, hence
    // the ASSERT after the wait.
    waitUntil([&] { return screen.order()->lineCount() == 3; });
    ASSERT_EQ(screen.order()->lineCount(), 3);
    // The new line's product and price are typed in before the order can be saved.
    QLineEdit *product = screen.receipt()->rows().at(2)->field(1);
    QTest::keyClicks(product, QStringLiteral("MISC"));
    QLineEdit *newPrice = screen.receipt()->rows().at(2)->field(3);
    newPrice->selectAll();
    QTest::keyClicks(newPrice, QStringLiteral("4"));

    // Nobody is signed in: the order is kept on the device all the same.
    EXPECT_TRUE(SessionState::instance().userSessionMap.empty());
    QTest::mouseClick(panel->button(QStringLiteral("Save")), Qt::LeftButton);
    // Saving is seen to be over when the order on the screen is empty again.
    waitUntil([&] { return screen.order()->lineCount() == 0; });
    EXPECT_EQ(screen.order()->lineCount(), 0);
    EXPECT_EQ(screen.receipt()->rows().size(), 0);
    // The table is read directly, since the emptied screen alone would not prove that anything was
    // stored: two tapped lines and the typed one make 3.
    Statement count(DbConnection::instance().database(), "SELECT COUNT(*) FROM pos_order_line");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.column(0), Value(3));
}

TEST_F(PosScreenTest, TheCalculatorEvaluatesItsKeysAndKeepsItsDisplayBetweenOpenings)
{
    PosScreen &screen = open();
    // Keys are named by number: 1, 2 and 3 are the digits, 10 types the plus and 24 evaluates. So
    // 12+3 turns into 15.0, with a decimal even for a whole result.
    for (int key : {1, 2, 10, 3})
        QTest::mouseClick(screen.numberPad()->key(key), Qt::LeftButton);
    EXPECT_EQ(screen.resultDisplay()->field()->text(), QStringLiteral("12+3"));
    QTest::mouseClick(screen.numberPad()->key(24), Qt::LeftButton);
    EXPECT_EQ(screen.resultDisplay()->field()->text(), QStringLiteral("15.0"));
    EXPECT_EQ(screen.numberPad()->key(24)->toolTip(), QStringLiteral("Enter"));
    // This open destroys the first screen, so the display text has to be kept somewhere that
    // outlives it.
    PosScreen &again = open();
    EXPECT_EQ(again.resultDisplay()->field()->text(), QStringLiteral("15.0"));
    EXPECT_EQ(again.order()->lineCount(), 0);
}

// A phone: the areas stack, nothing holds the window wider, and the column keeps its controls.
TEST_F(PosScreenTest, OnAPhoneTheAreasStackWithinTheWindow)
{
    keepShop();
    PosScreen &screen = open(QSize(390, 844));
    tapTile(0);
    // The casts give the areas one common type, which the braced list needs.
    for (QWidget *w : {static_cast<QWidget *>(screen.catalogue()), static_cast<QWidget *>(screen.receipt()),
                       static_cast<QWidget *>(screen.numberPad()), static_cast<QWidget *>(screen.orderPanel()),
                       static_cast<QWidget *>(screen.scan())}) {
        // The areas may lie inside nested parents, so their corner is mapped to the screen before
        // it is compared with the window's width.
        const QRect inWindow(w->mapTo(&screen, QPoint(0, 0)), w->size());
        EXPECT_LE(inWindow.right(), 390) << w->objectName().toStdString();
        EXPECT_GE(inWindow.left(), 0) << w->objectName().toStdString();
    }
    // A larger minimum would stop a layout or window manager from making the screen as narrow as
    // the phone.
    EXPECT_LE(screen.minimumSizeHint().width(), 390);
    grab(QStringLiteral("pos_390"));
}

// Ten thousand products are painted by one list view, not held as ten thousand widgets, so the
// grid scrolls as smoothly as with ten.
TEST_F(PosScreenTest, TenThousandProductsAreTilesOfOneView)
{
    std::vector<PosProduct> products;
    for (int i = 0; i < 10000; ++i)
        products.push_back(PosProduct(i, QStringLiteral("ITEM-%1").arg(i), QString(), QStringLiteral("Ea"), QStringLiteral("1.5")));
    for (PosProduct &p : products) {
        // With one category for the whole list, group puts the ten thousand products behind a
        // single rail entry.
        p.mdmCategoryId = 7;
        p.categoryName = QStringLiteral("Bulk");
    }
    auto catalogue = std::make_shared<const CategoryData>(CategoryProvider::group(products));
    // Declared before the content, which gets a pointer to it, so the order is destroyed after the
    // content.
    PosOrder order;
    CategoryBlockContent content(&order);
    content.resize(900, 700);
    content.show();
    // Counted once the empty content is shown. Rendering may then add at most four widgets,
    // however many products there are.
    const int widgetsBefore = static_cast<int>(content.findChildren<QWidget *>().size());
    content.render(PosBlocState{PosBlocState::Kind::Loaded, catalogue, catalogue, {}});
    QTest::qWait(20);
    EXPECT_EQ(content.model()->rowCount(), 10000);
    EXPECT_LE(static_cast<int>(content.findChildren<QWidget *>().size()), widgetsBefore + 4);
    // The view lays its items out in batches on the event loop: on a busy machine the bottom is
    // reached only once the layout has caught up.
    QModelIndex last;
    // A fresh QModelIndex has row -1, so the loop runs at least once; it ends after 150 rounds of
    // 20 ms, about three seconds.
    for (int tries = 0; tries < 150 && last.row() <= 9900; ++tries) {
        content.grid()->scrollToBottom();
        QTest::qWait(20);
        // The point lies 20 pixels in from the bottom left corner. If it hits a gap, the row is -1
        // and the next round tries again. The tile there starts the last line of the grid and need
        // not be row 9999, so a row above 9900 is enough.
        last = content.grid()->indexAt(content.grid()->viewport()->rect().bottomLeft() + QPoint(20, -20));
    }
    EXPECT_GT(last.row(), 9900) << "the last row is reached";
}
