/*
 * Checks order entry at a till from typed text to stored rows. Money is exercised first as exact
 * decimal arithmetic in ten-thousandths, because line amounts, order totals and stored columns are
 * compared as its fixed-decimal text. Order and line tests then work in memory: products become
 * lines, controllers hold the texts a cashier edits, and the total is read after lines change. The
 * save tests run on a database fixture and wait for each asynchronous save before they read the
 * header and line tables. Their recurring rule is all or nothing: a saved order is written whole
 * and emptied, a refused one writes no rows and keeps its lines.
 */
#include "core/db/db_fixture.h"
#include "core/pos/pos_money.h"
#include "core/pos/pos_order.h"
#include "core/pos/pos_product.h"
#include "core/session/settings_state.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Builds a product whose description is "Product " plus the item text, which the save tests later
// look for in product_description. The price stays a text and is not checked here, so a test can
// pass "x" or "call us" as easily as "2.5".
PosProduct priced(const char *item, const char *price, const char *uom = "Ea")
{
    return PosProduct(1, QString::fromLatin1(item), QStringLiteral("Product ") + QString::fromLatin1(item), QString::fromLatin1(uom),
                      QString::fromLatin1(price));
}

} // namespace

// One unit is a ten-thousandth, so "2.5" is 25000 units. A fifth decimal rounds half away from
// zero: "0.00005" is half a unit and gives 1, "-0.00005" gives -1, and "0.00004" gives 0.
TEST(PosMoneyTest, DecimalTextsAreReadExactlyAndRoundedAtTheFourthDecimal)
{
    struct Case {
        const char *text;
        // nullopt means the text must be rejected, which differs from a valid text that rounds to
        // 0 units.
        std::optional<std::int64_t> units;
    };
    // Blanks around the number, a bare leading or trailing point, a plus sign and an exponent are
    // accepted. A comma, a lone point, an unfinished exponent and the words for non-finite numbers
    // are not. Range goes by value and not by digit count: twenty nines are too large, while a 1
    // behind twenty-four zeros is just 10000 units.
    const Case cases[] = {
        {"2.5", 25000},       {" 12.50 ", 125000}, {"-.5", -5000},      {"5.", 50000},        {"+3", 30000},
        {"1e3", 10000000},    {"2.5E-1", 2500},    {"0.00005", 1},      {"0.00004", 0},       {"-0.00005", -1},
        {"0.1", 1000},        {"", std::nullopt},  {".", std::nullopt}, {"abc", std::nullopt}, {"1,5", std::nullopt},
        {"NaN", std::nullopt}, {"Infinity", std::nullopt}, {"1e", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"0000000000000000000000001", 10000},
    };
    for (const Case &c : cases) {
        const std::optional<Money> m = Money::parse(QString::fromLatin1(c.text));
        // Both sides are optionals, so a rejected text and a wrong number both fail the
        // comparison, and units() is never reached through an empty result.
        EXPECT_EQ(m ? std::optional<std::int64_t>(m->units()) : std::nullopt, c.units) << c.text;
    }
}

TEST(PosMoneyTest, ProductsAndTextsAreExact)
{
    // The sum is taken in whole units, 1000 + 1000 + 1000 = 3000, so nothing is lost before the
    // text is made.
    EXPECT_EQ((Money::parseOrZero(QStringLiteral("0.1")) + Money::parseOrZero(QStringLiteral("0.1"))
               + Money::parseOrZero(QStringLiteral("0.1"))).toText(4),
              QStringLiteral("0.3000"));
    EXPECT_EQ((Money::parseOrZero(QStringLiteral("2.5")) * Money::parseOrZero(QStringLiteral("3"))).toText(3), QStringLiteral("7.500"));
    EXPECT_EQ((Money::parseOrZero(QStringLiteral("0.3333")) * Money::parseOrZero(QStringLiteral("3"))).toText(4), QStringLiteral("0.9999"));
    // Here the rounding happens on reading: the fifth decimal, 6, pushes -1.2345 to -1.2346. The
    // next check rounds on output instead: 1.9995 fits in four decimals, and asking for three
    // carries into the whole part and gives 2.000.
    EXPECT_EQ(Money::parseOrZero(QStringLiteral("-1.23456")).toText(4), QStringLiteral("-1.2346"));
    EXPECT_EQ(Money::parseOrZero(QStringLiteral("1.9995")).toText(3), QStringLiteral("2.000"));
    EXPECT_EQ(Money().toText(4), QStringLiteral("0.0000"));
    // Far beyond any till: saturates instead of wrapping to a negative total.
    const Money huge = *Money::parse(QStringLiteral("900000000000000"));
    EXPECT_GT((huge * huge).units(), 0);
}

// GoogleTest builds a new fixture for each test, so m_order starts without lines every time.
class PosOrderTest : public testing::Test {
protected:
    PosOrder m_order;
};

TEST_F(PosOrderTest, AProductLineIsOneUnitAtTheListPriceAndTheTotalHasFourDecimals)
{
    // The total is a plain "0" until lines are first added; after that it carries four decimals,
    // even when it falls back to zero.
    EXPECT_EQ(m_order.totalAmountController().text(), QStringLiteral("0")) << "before the first line";
    // The spy is attached before the first add, so its count covers the whole test: one for the
    // accepted line and still one after the three rejected products.
    QSignalSpy changes(&m_order, &PosOrder::linesChanged);
    m_order.addNewItemToOrderLine(priced("ABC-1", "2.5"));
    ASSERT_EQ(m_order.lineCount(), 1);
    const OrderLine &line = *m_order.orderLines()[0];
    EXPECT_EQ(line.priceController.text(), QStringLiteral("2.5")) << "the list price as it came";
    EXPECT_EQ(line.amountController.text(), QStringLiteral("2.500")) << "three decimals, as an edited line shows";
    EXPECT_EQ(line.amount, QStringLiteral("2.500"));
    EXPECT_EQ(line.quantityController.text(), QStringLiteral("1"));
    EXPECT_EQ(line.discountController.text(), QString());
    EXPECT_EQ(line.uomController.text(), QStringLiteral("Ea"));
    EXPECT_EQ(m_order.totalAmountController().text(), QStringLiteral("2.5000"));
    EXPECT_EQ(changes.count(), 1);

    // A product that cannot be sold leaves the order as it was.
    for (std::optional<QString> PosProduct::*missing : {&PosProduct::itemNumber, &PosProduct::uomCode, &PosProduct::listPrice}) {
        // A fresh, complete product each time, from which one field is then removed. That way each
        // of the three fields is shown to be required by itself.
        PosProduct bad = priced("X", "1");
        (bad.*missing).reset();
        EXPECT_THROW(m_order.addNewItemToOrderLine(bad), PosOrderError);
    }
    EXPECT_EQ(m_order.lineCount(), 1);
    EXPECT_EQ(changes.count(), 1);
}

// Unreadable text counts as 0 in the running total so that the sum can still be shown while a row
// is being edited: 2.5 × 1 plus 4 × "abc" is 2.5000. Saving is stricter and refuses such a price.
// The fractional case needs all four decimals: 2.99 × 0.75 = 2.2425.
TEST_F(PosOrderTest, TheTotalIsPriceTimesQuantityOverTheLinesExactly)
{
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> lines; // price, quantity
        const char *total;
    };
    const Case cases[] = {
        {"two lines", {{"2.5", "1"}, {"3", "2"}}, "8.5000"},
        {"three times a tenth", {{"0.1", "1"}, {"0.1", "1"}, {"0.1", "1"}}, "0.3000"},
        {"a quantity that is no number counts 0", {{"2.5", "1"}, {"4", "abc"}}, "2.5000"},
        {"a price that is no number counts 0", {{"x", "3"}, {"1.25", "4"}}, "5.0000"},
        {"fractional quantities", {{"2.99", "0.75"}}, "2.2425"},
        {"a returned item", {{"2.5", "2"}, {"2.5", "-1"}}, "2.5000"},
        {"no lines", {}, "0.0000"},
    };
    for (const Case &c : cases) {
        // A separate order per case keeps lines of one case out of the next total; the fixture's
        // own order is not used here.
        PosOrder order;
        for (const auto &[price, quantity] : c.lines) {
            order.addNewItemToOrderLine(priced("P", price));
            order.orderLines().back()->quantityController.setText(QString::fromLatin1(quantity));
        }
        // The quantity was set after the line had been added with quantity 1, so the total is
        // refreshed before it is read. Number and displayed text must then agree.
        order.refreshTotal();
        EXPECT_EQ(order.totalAmount().toText(4), QString::fromLatin1(c.total)) << c.name;
        EXPECT_EQ(order.totalAmountController().text(), QString::fromLatin1(c.total)) << c.name;
    }
}

TEST_F(PosOrderTest, ResetBlankLineAndRemovalKeepCountAndTotalInStep)
{
    m_order.addNewItemToOrderLine(priced("A", "1"));
    m_order.addNewItemToOrderLine(priced("B", "2"));
    m_order.addNewItemToOrderLine(priced("C", "4"));
    // Indexes count from zero, so this takes out B and leaves 1 + 4 = 5.0000.
    m_order.removeLine(1);
    ASSERT_EQ(m_order.lineCount(), 2);
    EXPECT_EQ(m_order.orderLines()[1]->productController.text(), QStringLiteral("C"));
    EXPECT_EQ(m_order.totalAmountController().text(), QStringLiteral("5.0000"));
    // An index past the end is ignored and does not throw; the count stays at 2.
    m_order.removeLine(7);
    EXPECT_EQ(m_order.lineCount(), 2);

    // A blank line still has a unit, a quantity of 1 and a price of 0, so it adds nothing to the
    // total. It does count as a line, which the reset message below shows: A, C and the blank make
    // 3.
    m_order.addNewBlankItemToOrderLine();
    const OrderLine &blank = *m_order.orderLines().back();
    EXPECT_EQ(blank.productController.text(), QString());
    EXPECT_EQ(blank.uomController.text(), QStringLiteral("Ea"));
    EXPECT_EQ(blank.priceController.text(), QStringLiteral("0"));
    EXPECT_EQ(blank.amountController.text(), QStringLiteral("0.000"));
    EXPECT_EQ(blank.quantityController.text(), QStringLiteral("1"));

    EXPECT_EQ(m_order.posResetToANewOrder(), QStringLiteral("No of lines removed : 3"));
    EXPECT_EQ(m_order.lineCount(), 0);
    EXPECT_EQ(m_order.totalAmountController().text(), QStringLiteral("0.0000"));
}

// The rule a receipt row runs when the cashier changes its quantity or price.
TEST(PosOrderLineTest, EditingQuantityOrPriceRecomputesTheAmountOrFallsBackToZero)
{
    struct Case {
        const char *name;
        OrderLine::Column column;
        const char *typed;
        const char *quantity, *price, *amount; // controller texts after the rule
    };
    // Unfinished input such as "-" or "." has to survive, or the cashier could never type "-3" or
    // ".5"; only the amount drops to "0" meanwhile. Letters or an emptied field are replaced by
    // "0" at once. In the last two cases the amount keeps its initial "2.5"; a recalculation would
    // have turned it into "2.500".
    const Case cases[] = {
        {"quantity 3 at 2.5", OrderLine::Column::quantity, "3", "3", "2.5", "7.500"},
        {"a returned item", OrderLine::Column::quantity, "-3", "-3", "2.5", "-7.500"},
        {"a minus sign before its digits stays", OrderLine::Column::quantity, "-", "-", "2.5", "0"},
        {"a point before its decimals stays", OrderLine::Column::price, ".", "1", ".", "0"},
        {"price 1.25 for 1", OrderLine::Column::price, "1.25", "1", "1.25", "1.250"},
        {"letters in the price", OrderLine::Column::price, "abc", "1", "0", "0"},
        {"quantity cleared", OrderLine::Column::quantity, "", "0", "2.5", "0"},
        {"the product column changes nothing", OrderLine::Column::product, "xyz", "1", "2.5", "2.5"},
        {"the amount column changes nothing", OrderLine::Column::amount, "9", "1", "2.5", "2.5"},
    };
    for (const Case &c : cases) {
        OrderLine line(QStringLiteral("P"), QStringLiteral("Ea"), QStringLiteral("2.5"), QString(), QStringLiteral("2.5"),
                       QStringLiteral("1"));
        // The row's field has already put the typed text into its controller.
        if (c.column == OrderLine::Column::quantity)
            line.quantityController.setText(QString::fromLatin1(c.typed));
        else if (c.column == OrderLine::Column::price)
            line.priceController.setText(QString::fromLatin1(c.typed));
        // The rule gets the typed text and its column, and works out the amount from the edited
        // controller and the untouched one: quantity 3 with the initial price 2.5 gives 7.500.
        line.updateAllAmounts(QString::fromLatin1(c.typed), c.column);
        EXPECT_EQ(line.quantityController.text(), QString::fromLatin1(c.quantity)) << c.name;
        EXPECT_EQ(line.priceController.text(), QString::fromLatin1(c.price)) << c.name;
        EXPECT_EQ(line.amountController.text(), QString::fromLatin1(c.amount)) << c.name;
    }
}

// Leaving the quantity or price field keeps what was typed as the number it is.
TEST(PosOrderLineTest, LeavingAFieldKeepsItsNumberAndTheAmountFollows)
{
    struct Case {
        const char *name;
        OrderLine::Column column;
        const char *typed;
        const char *kept, *amount;
    };
    // Leaving the field settles what typing left open: "-" becomes 0 and the amount "0.000", while
    // "03" becomes "3". Numbers too large are kept as typed and the amount is left empty, so no
    // wrong figure is shown. In the last case the quantity itself fits, but 400000000000000 × 2.50
    // is 1000000000000000, above the largest amount, 922337203685477.5807.
    const Case cases[] = {
        {"a leading zero goes", OrderLine::Column::quantity, "03", "3", "7.500"},
        {"a returned item stays negative", OrderLine::Column::quantity, "-3", "-3", "-7.500"},
        {"a sign without digits is 0", OrderLine::Column::quantity, "-", "0", "0.000"},
        {"a fractional quantity", OrderLine::Column::quantity, "0.50", "0.5", "1.250"},
        {"a price stays as typed", OrderLine::Column::price, "4.5", "4.5", "4.500"},
        {"a price without digits is 0", OrderLine::Column::price, "-.", "0", "0.000"},
        // Past the range: kept for Save to refuse by its line, never turned into 0.
        {"a quantity one unit past the range", OrderLine::Column::quantity, "922337203685477.5808", "922337203685477.5808", ""},
        {"a quantity of fifteen nines", OrderLine::Column::quantity, "999999999999999", "999999999999999", ""},
        {"a price past the range", OrderLine::Column::price, "1e40", "1e40", ""},
        {"a quantity whose amount is past the range", OrderLine::Column::quantity, "400000000000000", "400000000000000", ""},
    };
    for (const Case &c : cases) {
        OrderLine line(QStringLiteral("P"), QStringLiteral("Ea"), QStringLiteral("2.50"), QString(), QStringLiteral("2.50"),
                       QStringLiteral("1"));
        // The table uses only the quantity and price columns, so this choice covers all its cases.
        TextController &field = c.column == OrderLine::Column::quantity ? line.quantityController : line.priceController;
        field.setText(QString::fromLatin1(c.typed));
        // The order matters: the typing rule runs first, as it would with each change, and
        // finishEditing then works on the texts it left behind.
        line.updateAllAmounts(field.text(), c.column);
        line.finishEditing(c.column);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.kept)) << c.name;
        EXPECT_EQ(line.amountController.text(), QString::fromLatin1(c.amount)) << c.name;
    }
}

// GlobalStates and SettingsState are shared by the whole process, so they are put into a known
// state around each test.
class PosOrderSaveTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        GlobalStates::reset();
        // Set after the reset, so that the 4 is in place whatever the reset clears. The first save
        // test expects this number in the header's pos_terminal_id.
        SettingsState::instance().posTerminalId = 4;
    }
    void TearDown() override
    {
        GlobalStates::reset();
        DbFixture::TearDown();
    }
    // Constructed before SetUp runs, thus before the terminal id is set. An order must therefore
    // pick that id up later than in its constructor for the header to show 4.
    PosOrder m_order;
};

TEST_F(PosOrderSaveTest, ASavedOrderIsOneHeaderWithItsLinesAndStartsANewOrder)
{
    // The same product added twice must stay two lines; the three rows expected below depend on
    // it.
    m_order.addNewItemToOrderLine(priced("ABC-1", "0.1"));
    m_order.addNewItemToOrderLine(priced("ABC-1", "0.1"));
    m_order.addNewItemToOrderLine(priced("XYZ", "2.5", "Kg"));
    // Typed with a leading zero: the number column gets the number, not the text typed.
    m_order.orderLines()[2]->quantityController.setText(QStringLiteral("03"));
    const PosSaveAnswer answer = awaitTask(m_order.saveOrder());
    const auto headers = rowsOf(QStringLiteral("pos_order_header"));
    ASSERT_EQ(headers.size(), 1u);
    // The id comes from the stored row, and both the answer's message and each line's
    // pos_order_header_id have to match it.
    const qint64 id = headers[0]["id"].get<qint64>();
    EXPECT_EQ(answer, (PosSaveAnswer{true, PosOrder::kSaved + QString::number(id)}));
    EXPECT_EQ(headers[0]["pos_terminal_id"], Value(4));
    EXPECT_FALSE(value::toQString(headers[0]["creation_date"]).isEmpty());

    const auto lines = rowsOf(QStringLiteral("pos_order_line"));
    ASSERT_EQ(lines.size(), 3u);
    for (const Value &line : lines)
        EXPECT_EQ(line["pos_order_header_id"], Value(id));
    EXPECT_EQ(lines[0]["product_name"], Value("ABC-1"));
    EXPECT_EQ(lines[0]["product_description"], Value("Product ABC-1"));
    EXPECT_TRUE(lines[0]["inv_item_master_id"].is_null());
    EXPECT_EQ(lines[2]["uom_code"], Value("Kg"));
    // Amounts are stored as text with four decimals, so the comparison is with "2.5000" and not
    // with a number. The quantity typed as "03" is stored as 3.0000 and gives 3 × 2.5 = 7.5000.
    EXPECT_EQ(lines[2]["unit_price"], Value("2.5000"));
    EXPECT_EQ(lines[2]["quantity"], Value("3.0000"));
    EXPECT_EQ(lines[2]["line_price"], Value("7.5000"));
    EXPECT_EQ(lines[2]["created_by"], Value("UnKnown"));
    // Made by "unKnown"; the insert writes the repository's own "UnKnown", as for every new row.
    EXPECT_EQ(headers[0]["created_by"], Value("UnKnown"));
    // A successful save empties the order, so the next save below has no lines: the header count
    // rises to 2 and the line count stays at 3.
    EXPECT_EQ(m_order.lineCount(), 0);
    EXPECT_EQ(m_order.totalAmountController().text(), QStringLiteral("0.0000"));

    // An order without lines writes its header row alone and is saved.
    const PosSaveAnswer empty = awaitTask(m_order.saveOrder());
    EXPECT_TRUE(empty.saved) << empty.message.toStdString();
    EXPECT_TRUE(empty.message.startsWith(PosOrder::kSaved)) << empty.message.toStdString();
    EXPECT_EQ(countOf(QStringLiteral("pos_order_header")), 2);
    EXPECT_EQ(countOf(QStringLiteral("pos_order_line")), 3);
}

// Quantities and prices are stored as the exact amounts they are, in the line price's decimal form:
// fifteen significant digits of a double would store 9999999999999.9999 as 10000000000000.
TEST_F(PosOrderSaveTest, QuantitiesAndPricesAreStoredExactly)
{
    struct Case {
        const char *price, *quantity;
        const char *storedPrice, *storedQuantity, *storedLine;
    };
    // The second case needs more than 64 bits on the way: 46116860184273879 units times 20000
    // units exceeds a 64-bit integer, although the scaled result, 9223372036854.7758, fits. The
    // third rounds 0.03333 to 0.0333, and in the last the two minus signs cancel out.
    const Case cases[] = {
        {"9999999999999.9999", "1", "9999999999999.9999", "1.0000", "9999999999999.9999"},
        {"2", "4611686018427.3879", "2.0000", "4611686018427.3879", "9223372036854.7758"},
        {"0.1", "0.3333", "0.1000", "0.3333", "0.0333"},
        {"-2.5", "-3", "-2.5000", "-3.0000", "7.5000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.price);
        PosOrder order;
        order.addNewItemToOrderLine(priced("EXACT", c.price));
        order.orderLines().back()->quantityController.setText(QString::fromLatin1(c.quantity));
        ASSERT_TRUE(awaitTask(order.saveOrder()).saved);
        // Rows of earlier cases stay in the table, so the line just saved is taken from the end.
        // This relies on rows being returned in the order they were inserted.
        const Value line = rowsOf(QStringLiteral("pos_order_line")).back();
        EXPECT_EQ(line["unit_price"], Value(c.storedPrice));
        EXPECT_EQ(line["quantity"], Value(c.storedQuantity));
        EXPECT_EQ(line["line_price"], Value(c.storedLine));
        // The stored line multiplies out to its own line price.
        EXPECT_EQ((*Money::parse(value::toQString(line["unit_price"])) * *Money::parse(value::toQString(line["quantity"]))).toText(4),
                  value::toQString(line["line_price"]));
    }
}

// A price that does not read as an amount is never sold as 0.00: the save is refused and names the
// line; a price of 0 is one.
TEST_F(PosOrderSaveTest, ALineWhosePriceIsNoAmountRefusesTheSave)
{
    m_order.addNewItemToOrderLine(priced("ABC-1", "2"));
    m_order.addNewItemToOrderLine(priced("CALL-1", "call us"));
    EXPECT_EQ(m_order.orderLines()[1]->priceController.text(), QStringLiteral("call us"));
    const PosSaveAnswer refused = awaitTask(m_order.saveOrder());
    EXPECT_EQ(refused, (PosSaveAnswer{false, PosOrder::kPriceNoAmount + QStringLiteral("2 (CALL-1, \"call us\")")
                                                 + PosOrder::kPriceNoAmountEnd}));
    EXPECT_EQ(countOf(QStringLiteral("pos_order_header")), 0);
    EXPECT_EQ(countOf(QStringLiteral("pos_order_line")), 0);

    for (const char *typed : {"", "1,50", "NaN"}) {
        SCOPED_TRACE(typed);
        // The same line can be edited again on each pass because a refused save keeps the order.
        // An empty price is refused here too, since the line still names a product.
        m_order.orderLines()[1]->priceController.setText(QString::fromLatin1(typed));
        EXPECT_FALSE(awaitTask(m_order.saveOrder()).saved);
        EXPECT_EQ(countOf(QStringLiteral("pos_order_line")), 0);
    }
    m_order.orderLines()[1]->priceController.setText(QStringLiteral("0"));
    ASSERT_TRUE(awaitTask(m_order.saveOrder()).saved);
    const auto lines = rowsOf(QStringLiteral("pos_order_line"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["line_price"], Value("0.0000"));
}

// A line whose amount, or an order whose total, lies past what the amount type holds is refused
// naming the line: never saved clamped, never saved as 0.
TEST_F(PosOrderSaveTest, ALineOrTotalTheAmountCannotHoldRefusesTheSave)
{
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> lines; // price, quantity
        // Left empty when the case is expected to be saved.
        QString refusal;
    };
    const auto line = [](int number, const char *product) {
        return PosOrder::kLineTooLarge + QString::number(number) + QStringLiteral(" (%1)").arg(QString::fromLatin1(product))
            + PosOrder::kLineTooLargeEnd;
    };
    const auto past = [](const QString &lead, int number, const char *product, const char *typed) {
        return lead + QString::number(number) + QStringLiteral(" (%1, \"%2\")").arg(QString::fromLatin1(product), QString::fromLatin1(typed))
            + PosOrder::kPastRangeEnd;
    };
    const auto total = [](int number, const char *product) {
        return PosOrder::kTotalTooLarge + QString::number(number) + QStringLiteral(" (%1)").arg(QString::fromLatin1(product))
            + PosOrder::kTotalTooLargeEnd;
    };
    // The largest amount is 922337203685477.5807. 900000000000000 × 2 passes it although both
    // factors fit, so the line is named without a typed text. The total passes it only at the
    // third line, 900000000000000 + 1 + 900000000000000, so P3 is named. The last case adds up to
    // exactly the limit and must still be saved.
    const Case cases[] = {
        {"price times quantity", {{"1", "1"}, {"900000000000000", "2"}}, line(2, "P2")},
        {"a price past the range", {{"99999999999999999999999999.99", "1"}},
         past(PosOrder::kPricePastRange, 1, "P1", "99999999999999999999999999.99")},
        {"a quantity past the range", {{"1", "1"}, {"2", "1e40"}}, past(PosOrder::kQuantityPastRange, 2, "P2", "1e40")},
        {"a quantity one unit past the range", {{"2", "922337203685477.5808"}},
         past(PosOrder::kQuantityPastRange, 1, "P1", "922337203685477.5808")},
        {"a quantity of fifteen nines", {{"1", "1"}, {"1", "999999999999999"}},
         past(PosOrder::kQuantityPastRange, 2, "P2", "999999999999999")},
        {"the total of lines each within range", {{"900000000000000", "1"}, {"1", "1"}, {"900000000000000", "1"}}, total(3, "P3")},
        {"a large sale the type holds", {{"900000000000000", "1"}, {"22337203685477.5807", "1"}}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PosOrder order;
        int n = 0;
        for (const auto &[price, quantity] : c.lines) {
            const QString product = QStringLiteral("P%1").arg(++n);
            // The temporary byte array lives until the end of this statement, and priced() has
            // made its own QString from the pointer by then. Storing the pointer for later use
            // would leave it dangling.
            order.addNewItemToOrderLine(priced(product.toLatin1().constData(), price));
            order.orderLines().back()->quantityController.setText(QString::fromLatin1(quantity));
        }
        // Compared with the count after the save, so the check does not depend on which cases ran
        // before and stored a header.
        const int headersBefore = countOf(QStringLiteral("pos_order_header"));
        const PosSaveAnswer answer = awaitTask(order.saveOrder());
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(answer.saved) << answer.message.toStdString();
            const auto lines = rowsOf(QStringLiteral("pos_order_line"));
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back()["line_price"], Value("22337203685477.5807"));
            continue;
        }
        EXPECT_EQ(answer, (PosSaveAnswer{false, c.refusal}));
        EXPECT_EQ(countOf(QStringLiteral("pos_order_header")), headersBefore) << "nothing written";
        EXPECT_EQ(order.lineCount(), static_cast<int>(c.lines.size())) << "the order is kept";
    }
}

// A line with neither product nor price is refused with its number, and the whole order with it;
// a line that has either one is a sale. A line whose product was typed over carries no
// description: the one it had was the former product's.
TEST_F(PosOrderSaveTest, ABlankLineIsRefusedAndATypedProductHasNoDescription)
{
    m_order.addNewItemToOrderLine(priced("ABC-1", "2"));
    m_order.addNewBlankItemToOrderLine();
    const PosSaveAnswer refused = awaitTask(m_order.saveOrder());
    EXPECT_EQ(refused, (PosSaveAnswer{false, PosOrder::kBlankLine + QStringLiteral("2") + PosOrder::kBlankLineEnd}));
    EXPECT_EQ(countOf(QStringLiteral("pos_order_header")), 0);
    EXPECT_EQ(m_order.lineCount(), 2);

    struct Case {
        const char *name;
        const char *product;
        const char *price;
        bool saved;
    };
    // The price is judged by value, so "0.00" is as blank as "0", and a product made of spaces
    // counts as none. A price of 4 alone is enough to make the line a sale.
    const Case cases[] = {
        {"no product, price 0.00", "", "0.00", false},
        {"blanks for a product", "  ", "0", false},
        {"no product, a price", "", "4", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Looked up again on each pass; refused saves leave the line at index 1.
        OrderLine &blank = *m_order.orderLines()[1];
        blank.productController.setText(QString::fromLatin1(c.product));
        blank.priceController.setText(QString::fromLatin1(c.price));
        EXPECT_EQ(awaitTask(m_order.saveOrder()).saved, c.saved);
        // The successful save has emptied the order, so index 1 no longer exists and the loop must
        // not go on.
        if (c.saved)
            break;
    }
    const auto lines = rowsOf(QStringLiteral("pos_order_line"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["product_description"], Value("Product ABC-1"));
    EXPECT_TRUE(lines[1]["product_description"].is_null());

    m_order.addNewItemToOrderLine(priced("ABC-1", "2"));
    m_order.orderLines()[0]->productController.setText(QStringLiteral("XYZ"));
    ASSERT_TRUE(awaitTask(m_order.saveOrder()).saved);
    const auto typedOver = rowsOf(QStringLiteral("pos_order_line"));
    // Two rows from the save above plus this one, so the typed-over product is at index 2.
    ASSERT_EQ(typedOver.size(), 3u);
    EXPECT_EQ(typedOver[2]["product_name"], Value("XYZ"));
    EXPECT_TRUE(typedOver[2]["product_description"].is_null());
}

TEST_F(PosOrderSaveTest, ALineThatCannotBeWrittenLeavesNoHeaderAndKeepsTheOrder)
{
    // The trigger makes the database fail on the second line only. ABORT undoes just the failing
    // insert, so empty tables afterwards mean that the save itself takes back whatever it had
    // written before, including the GOOD line.
    database().exec("CREATE TRIGGER refuse BEFORE INSERT ON pos_order_line WHEN NEW.product_name = 'BAD' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    m_order.addNewItemToOrderLine(priced("GOOD", "1"));
    m_order.addNewItemToOrderLine(priced("BAD", "2"));
    const PosSaveAnswer answer = awaitTask(m_order.saveOrder());
    EXPECT_FALSE(answer.saved);
    EXPECT_TRUE(answer.message.startsWith(QStringLiteral("Unable to save the order"))) << answer.message.toStdString();
    EXPECT_EQ(countOf(QStringLiteral("pos_order_header")), 0);
    EXPECT_EQ(countOf(QStringLiteral("pos_order_line")), 0);
    EXPECT_EQ(m_order.lineCount(), 2);
    EXPECT_EQ(m_order.totalAmountController().text(), QStringLiteral("3.0000"));
}

TEST_F(PosOrderSaveTest, AMissingMenuPathWritesNothingAndKeepsTheOrder)
{
    m_order.addNewItemToOrderLine(priced("A", "1"));
    // Each path is removed alone, which shows that a save needs both of them.
    for (const char *path : {"pos_order_header", "pos_order_line"}) {
        SCOPED_TRACE(path);
        database().exec("UPDATE menu_path SET path_code = 'gone' WHERE path_code = ?1", {Value(path)});
        const PosSaveAnswer answer = awaitTask(m_order.saveOrder());
        EXPECT_EQ(answer, (PosSaveAnswer{false, PosOrder::kNoMenuPath}));
        EXPECT_EQ(countOf(QStringLiteral("pos_order_header")), 0);
        EXPECT_EQ(countOf(QStringLiteral("pos_order_line")), 0);
        EXPECT_EQ(m_order.lineCount(), 1);
        // Put back before the next pass, so that only one row is ever called 'gone'; with two,
        // this update would give both the same code.
        database().exec("UPDATE menu_path SET path_code = ?1 WHERE path_code = 'gone'", {Value(path)});
    }
    // The line added at the start is still there after two refused saves, so the order can be
    // saved without entering it again.
    EXPECT_TRUE(awaitTask(m_order.saveOrder()).saved) << "both menu paths back";
}
