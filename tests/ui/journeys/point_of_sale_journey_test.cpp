/*
 * Drives the point of sale inside the running app with clicks and typed keys, then checks both
 * what the widgets show and which rows reach pos_order_header and pos_order_line. The usual path
 * is sign in, open the screen from the drawer, fill the order and press Save. A saved order
 * empties the screen, so the tests wait for a line count of 0 before they read the tables. The row
 * counts are absolute, so they hold only while the tables start without orders.
 */
#include "journey.h"

#include "core/shell/shell_services.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_screen_controller.h"
#include "core/pos/pos_order.h"
#include "ui/kit/tiles_panels.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/form/entity_form_screen.h"
#include "ui/pos/pos_catalogue_view.h"
#include "ui/pos/pos_receipt.h"
#include "ui/pos/pos_screen.h"
#include "ui/fields/switch_form_field.h"
#include "ui/search/search_result_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QTest>

namespace {

class PointOfSale : public Journey {
protected:
    // The cashier taps the product shown at `row` of the catalogue's grid of an empty order; true
    // once the order holds its line.
    bool tapProduct(PosScreen *screen, int row)
    {
        // An item view takes its mouse input on the viewport, and visualRect answers in viewport
        // coordinates, so the click goes there and not to the view itself.
        QListView *grid = screen->catalogue()->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
        // Waits for exactly one line: on an order that already held one, this would be true before
        // the tap had any effect.
        return waitFor([&] { return screen->order()->lineCount() == 1; });
    }

    // From the dashboard: the side drawer's "Point of sale".
    PosScreen *openPointOfSale()
    {
        if (!click(QStringLiteral("openDrawer")))
            return nullptr;
        // Stays null when the wait runs out, so the wait's own answer can be dropped and the
        // pointer tested instead.
        NavigationListTile *tile = nullptr;
        (void)waitFor([&] {
            // findChildren also returns hidden tiles, hence the isVisible test. The tile is known
            // by its label's text, so a changed caption breaks this lookup.
            for (NavigationListTile *t : window().findChildren<NavigationListTile *>())
                for (QLabel *label : t->findChildren<QLabel *>())
                    if (t->isVisible() && label->text() == QLatin1String("Point of sale"))
                        tile = t;
            return tile != nullptr;
        });
        if (!tile) {
            // ADD_FAILURE with a return, because the ASSERT macros return nothing and do not
            // compile in a function that returns a pointer.
            ADD_FAILURE() << "no Point of sale entry in the drawer";
            return nullptr;
        }
        QTest::mouseClick(tile, Qt::LeftButton);
        if (!waitFor([&] { return topPageName() == PageNames::posScreen; })) {
            ADD_FAILURE() << "the point of sale did not open: " << topPageName().toStdString();
            return nullptr;
        }
        auto *screen = qobject_cast<PosScreen *>(topPage());
        // The catalogue may still be loading when the page appears, and a tap on row 0 or 1 needs
        // its rows. A timeout is not reported here: the screen is returned anyway, and the
        // caller's own checks fail on the empty catalogue.
        if (screen)
            (void)waitFor([&] { return !screen->isShowingProgress() && screen->catalogue()->model()->rowCount() > 0; });
        return screen;
    }
    // Returns void so that its body can use ASSERT macros. A failed one leaves only this method,
    // so callers should have nothing after the call that depends on it.
    void sellsANegativeQuantity(const QString &size);
    static int count(const char *table)
    {
        // A table name cannot be bound as a parameter, so it is joined into the statement; pass
        // only literal names.
        Statement st(DbConnection::instance().database(), std::string("SELECT COUNT(*) FROM ") + table);
        // -1 for a query that gives no row keeps that failure apart from an empty table, which
        // counts 0.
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
    // An assertion and not an expectation, because item(0) below is dereferenced.
    ASSERT_GT(catalogue->rail()->count(), 1) << "the sample categories";
    EXPECT_EQ(catalogue->rail()->item(0)->text(), QStringLiteral("Coffee"));

    QListView *grid = catalogue->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 1; }));
    // The spaces and the lower case are part of the check: the scan must still find its product
    // and add a second line.
    screen->scan()->field()->setText(QStringLiteral(" bak-cro "));
    QTest::keyClick(screen->scan()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 2; }));

    // Cell 2 of a receipt row is the quantity; the tests below also read cell 3 as the price and
    // cell 5 as the line's amount.
    QLineEdit *quantity = screen->receipt()->rows().at(0)->field(2);
    // With the text selected, the typed 2 replaces the 1; typed at the end it would make 12.
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("2"));
    EXPECT_EQ(screen->receipt()->total()->text(), QStringLiteral("8.0000")) << "2 x 3.10 + 1.80";

    screen->searchBox()->field()->setText(QStringLiteral("fru"));
    EXPECT_TRUE(waitFor([&] { return catalogue->model()->rowCount() == 2; })) << "the fruit, whatever category is chosen";
    grab(QStringLiteral("pos_order_1280"));
    // The search narrows the catalogue only: both order lines are still there to be saved below.
    screen->searchBox()->field()->clear();

    QTest::mouseClick(screen->orderPanel()->button(QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 0; })) << shownMessages().join('\n').toStdString();
    EXPECT_EQ(count("pos_order_header"), 1);
    EXPECT_EQ(count("pos_order_line"), 2);
    EXPECT_TRUE(waitFor([&] {
        // Matches only the start of the message, because the order id that follows is not known
        // beforehand.
        for (const QString &m : shownMessages())
            if (m.contains(QStringLiteral("Order is successfully saved. Order id ")))
                return true;
        return false;
    })) << shownMessages().join('\n').toStdString();
}

// Save on an empty order writes its header alone; what is no sale is refused with the reason and
// writes nothing: Save with a blank line (no product, price 0), a letter typed into a quantity. A
// product is found by its item number, and its line is saved with the product's description.
TEST_F(PointOfSale, TheCounterRefusesWhatIsNoSaleAndFindsProductsByItemNumber)
{
    ASSERT_TRUE(signIn());
    PosScreen *screen = openPointOfSale();
    ASSERT_TRUE(screen);
    // True as soon as one shown message contains the text, so a message left from an earlier step
    // counts too. Expect a wording that the earlier steps did not produce.
    const auto told = [&](const QString &text) {
        return waitFor([&] {
            for (const QString &m : shownMessages())
                if (m.contains(text))
                    return true;
            return false;
        });
    };

    QTest::mouseClick(screen->orderPanel()->button(QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_TRUE(told(PosOrder::kSaved)) << shownMessages().join('\n').toStdString();
    // These counts are also the baseline for the refusal below, after which the header count must
    // still be 1.
    EXPECT_EQ(count("pos_order_header"), 1);
    EXPECT_EQ(count("pos_order_line"), 0);

    QTest::mouseClick(screen->orderPanel()->button(QStringLiteral("New Line")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 1; }));
    QTest::mouseClick(screen->orderPanel()->button(QStringLiteral("Save")), Qt::LeftButton);
    // The message is put together from a prefix, the line's number counted from 1, and an ending.
    EXPECT_TRUE(told(PosOrder::kBlankLine + QStringLiteral("1") + PosOrder::kBlankLineEnd)) << shownMessages().join('\n').toStdString();
    EXPECT_EQ(count("pos_order_header"), 1) << "the blank line writes no header";
    EXPECT_EQ(screen->order()->lineCount(), 1) << "the refused order is kept";
    QTest::qWait(300);
    grab(QStringLiteral("pos_blank_line_refused"));
    // The button's name ends in the line number. The blank line has to go first, or the later wait
    // for one line would be met before the product is tapped.
    ASSERT_TRUE(click(QStringLiteral("posDeleteLine1")));
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 0; }));

    // The search matches item numbers, whatever their letter case: "lat" finds COF-LAT only.
    QTest::keyClicks(screen->searchBox()->field(), QStringLiteral("lat"));
    CategoryBlockContent *catalogue = screen->catalogue();
    // Row 0 is the latte only once the filter has been applied; a click before that would land on
    // the first product of the longer list.
    ASSERT_TRUE(waitFor([&] { return catalogue->model()->rowCount() == 1; })) << catalogue->model()->rowCount();
    QListView *grid = catalogue->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 1; }));
    EXPECT_EQ(screen->order()->orderLines().front()->productController.text(), QStringLiteral("COF-LAT"));

    QLineEdit *quantity = screen->receipt()->rows().at(0)->field(2);
    quantity->setFocus();
    // Puts the cursor at the end with nothing selected. The refused x then leaves the 1 alone, and
    // the 2 typed next is appended to give 12.
    quantity->end(false);
    QTest::keyClicks(quantity, QStringLiteral("x"));
    EXPECT_EQ(quantity->text(), QStringLiteral("1"));
    EXPECT_TRUE(told(QStringLiteral("Quantity takes a number only"))) << shownMessages().join('\n').toStdString();
    QTest::keyClicks(quantity, QStringLiteral("2"));
    EXPECT_EQ(quantity->text(), QStringLiteral("12"));
    EXPECT_EQ(screen->receipt()->total()->text(), QStringLiteral("40.8000")) << "12 x 3.40";
    grab(QStringLiteral("pos_found_by_item_number"));

    QTest::mouseClick(screen->orderPanel()->button(QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 0; })) << shownMessages().join('\n').toStdString();
    EXPECT_TRUE(told(QStringLiteral("Action is successfully completed. Order is successfully saved. Order id ")))
        << shownMessages().join('\n').toStdString();
    const std::vector<Value> saved = DbConnection::instance().findBySQL(
        QStringLiteral("SELECT product_name, product_description, quantity FROM pos_order_line"));
    // One row in all shows that neither the empty order nor the refused blank line left a line
    // behind.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["product_name"], "COF-LAT");
    EXPECT_EQ(saved[0]["product_description"], "Caffe latte");
    EXPECT_EQ(value::toQString(saved[0]["quantity"]), QStringLiteral("12.0000")) << "the amount's own decimal form";

    // The saved order in its own form: the ids of its store, terminal and customer are fields
    // holding ids, not on/off switches.
    ASSERT_TRUE(click(QStringLiteral("appBarBack")));
    SearchResultScreen *orders = searchLocalTable(QStringLiteral("pos_order_header"));
    ASSERT_TRUE(orders);
    ASSERT_EQ(rows(orders).size(), 2) << "the empty order and the sale: " << rows(orders).join('\n').toStdString();
    // Either of the two orders will do, since the check is about the kind of each field and not
    // its value.
    ASSERT_TRUE(chooseRowEntry(orders, 0, QStringLiteral("View")));
    for (const char *name : {"pos_store_id", "pos_terminal_id", "pos_customer_id"}) {
        SCOPED_TRACE(name);
        QWidget *field = waitForVisible<QWidget>(QStringLiteral("field_") + QLatin1String(name));
        ASSERT_TRUE(field);
        // Both checks are needed: the first shows that there is a text box to hold the id, the
        // second that no switch stands beside it.
        EXPECT_TRUE(field->findChild<QLineEdit *>());
        EXPECT_FALSE(field->findChild<SwitchFormField *>());
    }
    QTest::qWait(300);
    grab(QStringLiteral("pos_order_form_1280"));
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("pos_order_form_390"));
}

// A returned item: the cashier types "-3" into the quantity of a line. The field shows what was
// typed, the amount follows with three decimals and the total with four, a "+" is refused and
// said, and the saved line holds the amount -3 in its decimal form.
void PointOfSale::sellsANegativeQuantity(const QString &size)
{
    // The size argument only names the picture; the caller must have set the window's width
    // already. Row 1 of the catalogue has to be the product priced 3.10, on which the amounts
    // below rest.
    ASSERT_TRUE(signIn());
    PosScreen *screen = openPointOfSale();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(tapProduct(screen, 1));
    PosOrderLineRow *row = screen->receipt()->rows().at(0);
    const QString listPrice = screen->order()->orderLines().at(0)->price;
    EXPECT_EQ(row->field(3)->text(), listPrice) << "the list price as the catalogue holds it";
    EXPECT_EQ(row->field(5)->text(), QStringLiteral("3.100")) << "a line just added shows three decimals, as an edited one";
    EXPECT_EQ(screen->receipt()->total()->text(), QStringLiteral("3.1000"));

    QLineEdit *quantity = row->field(2);
    quantity->setFocus();
    quantity->selectAll();
    // The sign and the digit are typed apart so that the lone minus, not yet a number, is checked
    // as a state of its own.
    QTest::keyClicks(quantity, QStringLiteral("-"));
    EXPECT_EQ(quantity->text(), QStringLiteral("-")) << "the sign stays while the digits follow";
    QTest::keyClicks(quantity, QStringLiteral("3"));
    EXPECT_EQ(quantity->text(), QStringLiteral("-3"));
    // -3 x 3.10 = -9.30, shown as -9.300 on the line and -9.3000 in the total.
    EXPECT_EQ(row->field(5)->text(), QStringLiteral("-9.300"));
    EXPECT_EQ(screen->receipt()->total()->text(), QStringLiteral("-9.3000"));

    quantity->end(false);
    QTest::keyClicks(quantity, QStringLiteral("+"));
    EXPECT_EQ(quantity->text(), QStringLiteral("-3"));
    EXPECT_TRUE(waitFor([&] {
        return shownMessages().join(QLatin1Char(' ')).contains(QStringLiteral("Quantity takes a number only (a minus sign"));
    })) << shownMessages().join('\n').toStdString();
    // Return finishes the edit, and finishing must not rewrite what was typed.
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(quantity->text(), QStringLiteral("-3"));
    QTest::qWait(300);
    grab(QStringLiteral("pos_negative_quantity_") + size);

    QTest::mouseClick(screen->orderPanel()->button(QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 0; })) << shownMessages().join('\n').toStdString();
    const std::vector<Value> saved =
        DbConnection::instance().findBySQL(QStringLiteral("SELECT quantity, unit_price FROM pos_order_line"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(value::toQString(saved[0]["quantity"]), QStringLiteral("-3.0000"));
    // The table keeps four decimals, 3.1000, where the line on the screen shows 3.100.
    EXPECT_EQ(value::toQString(saved[0]["unit_price"]), QStringLiteral("3.1000")) << value::dump(saved[0]).toStdString();
}

// A quantity past what an amount holds, typed and left with Tab: the field keeps it (never 0),
// Save is refused naming the line and the number, and nothing is written. The same line with a
// quantity of many digits that an amount holds is saved exactly.
TEST_F(PointOfSale, AQuantityPastTheRangeIsRefusedNamingItsLineAndAnExactOneIsStoredExactly)
{
    ASSERT_TRUE(signIn());
    PosScreen *screen = openPointOfSale();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(tapProduct(screen, 1));
    PosOrderLineRow *row = screen->receipt()->rows().at(0);
    // Read now because the refusal expected below quotes the product.
    const QString product = screen->order()->orderLines().at(0)->product;
    QLineEdit *quantity = row->field(2);
    // Replaces the whole quantity and finishes the edit, so it can be used again on the same line
    // after a refusal.
    const auto typeQuantity = [&](const QString &text) {
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, text);
        QTest::keyClick(quantity, Qt::Key_Tab);
        // Offscreen, leaving by Tab sends no focus-out: the field is finished as the window would.
        Q_EMIT quantity->editingFinished();
    };

    // Counted in ten-thousandths this is 9223372036854775808, one more than a signed 64-bit
    // integer holds, so it is the smallest positive step past that limit.
    const QString pastRange = QStringLiteral("922337203685477.5808");
    typeQuantity(pastRange);
    EXPECT_EQ(quantity->text(), pastRange) << "never turned into 0";
    QTest::mouseClick(screen->orderPanel()->button(QStringLiteral("Save")), Qt::LeftButton);
    // arg applies to the literal alone, so the prefix is not searched for place markers. Both
    // values go in with one call, so a percent sign in the product's name is not taken for a
    // marker either.
    const QString refusal = PosOrder::kQuantityPastRange + QStringLiteral("1 (%1, \"%2\")").arg(product, pastRange);
    EXPECT_TRUE(waitFor([&] { return shownMessages().join(QLatin1Char(' ')).contains(refusal); }))
        << shownMessages().join('\n').toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("pos_quantity_past_range"));
    // The narrow width is only for the second picture; the saved size is put back so that the
    // remaining steps run as they began.
    const QSize wide = window().size();
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("pos_quantity_past_range_390"));
    window().resize(wide);
    QTest::qWait(300);
    EXPECT_EQ(screen->order()->lineCount(), 1) << "the order is kept";
    EXPECT_TRUE(DbConnection::instance().findBySQL(QStringLiteral("SELECT id FROM pos_order_line")).empty());

    // A double near this size moves in steps of 1/1024, so it would hold .38769... and come back
    // as .3877. Reading .3879 back shows that no step on the way to the table rounds through a
    // double.
    typeQuantity(QStringLiteral("4611686018427.3879"));
    QTest::mouseClick(screen->orderPanel()->button(QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->order()->lineCount() == 0; })) << shownMessages().join('\n').toStdString();
    const std::vector<Value> saved = DbConnection::instance().findBySQL(QStringLiteral("SELECT quantity FROM pos_order_line"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(value::toQString(saved[0]["quantity"]), QStringLiteral("4611686018427.3879"));
}

TEST_F(PointOfSale, ANegativeQuantityIsShownAsTypedAndSavedAsANumber)
{
    // The window keeps the size the fixture started it with.
    sellsANegativeQuantity(QStringLiteral("1280"));
}

TEST_F(PointOfSale, ANegativeQuantityOnAPhone)
{
    // The fixture's app is already running. It is started again at the phone's size, not resized,
    // so every page is first laid out at that width; signing in comes after.
    quitApp();
    startApp(QSize(390, 844));
    sellsANegativeQuantity(QStringLiteral("390"));
}

TEST_F(PointOfSale, OnAPhoneThePointOfSaleFitsTheWindow)
{
    quitApp();
    startApp(QSize(390, 844));
    ASSERT_TRUE(signIn());
    PosScreen *screen = openPointOfSale();
    ASSERT_TRUE(screen);
    EXPECT_LE(screen->width(), 390);
    // The catalogue's right edge in the screen's coordinates. A child can reach past its parent
    // without widening it, so the screen's own width does not prove this.
    EXPECT_LE(screen->catalogue()->mapTo(screen, QPoint(screen->catalogue()->width(), 0)).x(), 390);
    grab(QStringLiteral("pos_390"));

    // Scrolled down to Save, the cashier still sees the total above the buttons.
    ASSERT_TRUE(tapProduct(screen, 0));
    auto *body = screen->findChild<QScrollArea *>(QStringLiteral("posBody"));
    ASSERT_TRUE(body);
    PanelButton *save = screen->orderPanel()->button(QStringLiteral("Save"));
    // Scrolls no further than Save needs, which is the position in which the total has to be
    // visible as well.
    body->ensureWidgetVisible(save);
    QTest::qWait(100);
    QLabel *total = screen->buttonsTotal();
    ASSERT_TRUE(total->isVisible());
    EXPECT_EQ(total->text(), QStringLiteral("Total Amount 2.2000"));
    // Both rectangles are in viewport coordinates, and contains asks for the whole label, so a
    // total cut at the edge fails.
    const QRect shown(total->mapTo(body->viewport(), QPoint(0, 0)), total->size());
    EXPECT_TRUE(body->viewport()->rect().contains(shown)) << "the total is out of view beside Save";
    grab(QStringLiteral("pos_390_total_by_save"));
}

// "New shift" opens the shift form of the sample with one blank row under "items", every field of
// the shift's menu path in it, as the form takes its rows.
TEST_F(PointOfSale, ANewShiftOpensItsFormWithOneBlankRow)
{
    ASSERT_TRUE(signIn());
    PosScreen *screen = openPointOfSale();
    ASSERT_TRUE(screen);
    QWidget *before = topPage();
    ASSERT_TRUE(click(QStringLiteral("posNewShift")));
    EntityFormScreen *form = nullptr;
    (void)waitFor([&] {
        // Cast again on each poll, so the pointer is null until a form is on top and never keeps
        // an earlier page.
        form = qobject_cast<EntityFormScreen *>(topPage());
        return form && form != before;
    });
    ASSERT_TRUE(form) << "the window shows " << topPageName().toStdString() << " " << shownMessages().join(" / ").toStdString();
    const std::shared_ptr<FormHeader> document = form->controller().bloc()->document();
    ASSERT_TRUE(document && document->formData);
    // Points into the form's data, which the shared document held above keeps alive.
    const Value *items = value::find(*document->formData, "items");
    ASSERT_TRUE(items && items->is_array()) << value::dump(*document->formData).toStdString();
    ASSERT_EQ(items->size(), 1u);
    const Value &row = items->front();
    // An empty row would pass the loop below without a single check.
    ASSERT_TRUE(row.is_object() && !row.empty());
    for (const auto &[name, text] : row.items())
        EXPECT_EQ(text, Value("")) << name << " starts blank";
    // The form must be one for a new record, not a view of an existing shift.
    EXPECT_EQ(document->formViewMode, FormViewMode::create);
    EXPECT_TRUE(waitFor([&] { return visible<QWidget>(QStringLiteral("field_created_by")) != nullptr; }))
        << "the form shows the shift's fields";
    grab(QStringLiteral("pos_new_shift"));
}

} // namespace
