/*
 * Checks the till's calculator as a function from a display text and a key number to the next
 * display text, and its evaluation of such a text. The display is plain text that keys append to,
 * replace or shorten; Enter hands it to the evaluator. Text that cannot be evaluated as arithmetic
 * gives 0.0 instead of an error. The last test ties each key's number to its place on the pad.
 */
#include "core/pos/pos_calculator.h"

#include <gtest/gtest.h>

namespace {

// The display after tapping the keys in turn, from an empty display.
QString tapped(std::initializer_list<int> keys, QString display = {})
{
    // Each tap gets the display the previous tap returned; the calculator is handed no other state
    // here.
    for (int key : keys)
        display = PosCalculator::onTap(display, key);
    return display;
}

} // namespace

TEST(PosCalculatorTest, TheKeysBuildAndEvaluateTheDisplay)
{
    using namespace PosCalculator;
    struct Case {
        const char *name;
        std::initializer_list<int> keys;
        const char *start;
        const char *expected;
    };
    // As the rows show, key 10 types a plus, 12 multiplies, 13 divides and 14 types a point, while
    // 15 and 17 replace the display with 10 and 100. So (2+3)*4 is tapped as left bracket, 2, 10,
    // 3, right bracket, 12, 4.
    const Case cases[] = {
        {"digits and plus", {1, 2, 10, 3}, "", "12+3"},
        {"enter", {1, 2, 10, 3, kEnter}, "", "15.0"},
        {"a half", {1, 13, 2, kEnter}, "", "0.5"},
        {"fixed amount replaces", {5, 17}, "", "100"},
        {"digit after a fixed amount appends", {17, 5}, "", "1005"},
        {"ten over seven", {15}, "7", "10"},
        {"delete keeps a single character", {kDelete}, "7", "7"},
        {"delete removes the last", {kDelete}, "75", "7"},
        {"delete on empty", {kDelete}, "", ""},
        {"clear", {kClear}, "12+3", ""},
        {"brackets", {kLeftBracket, 2, 10, 3, kRightBracket, 12, 4, kEnter}, "", "20.0"},
        {"enter on empty", {kEnter}, "", "0.0"},
        {"a lone operator", {10, kEnter}, "", "0.0"},
        {"point and operators pile up", {14, 14, 10, 10}, "", "..++"},
        {"unknown key", {25}, "7", "7"},
        {"negative key", {-1}, "7", "7"},
        {"decimals", {2, 14, 5, 12, 4, kEnter}, "", "10.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tapped(c.keys, QString::fromLatin1(c.start)), QString::fromLatin1(c.expected)) << c.name;
}

// Whatever reaches the display is evaluated as arithmetic of the formula language and nothing
// else: no script runs, no field or token is read into the till.
TEST(PosCalculatorTest, EnterEvaluatesOnlyArithmetic)
{
    struct Case {
        const char *display;
        const char *expected;
    };
    // Whole results keep one decimal, as in 14.0, and longer ones are cut to ten, as 1/3 shows,
    // which also turns the binary sum of 0.1 and 0.2 into 0.3. Division by zero is a result of its
    // own and not a refusal.
    const Case cases[] = {
        {"1/0", "Infinity"},
        {"0/0", "NaN"},
        {"2*(3+4)", "14.0"},
        {"0.1+0.2", "0.3"},
        {"1/3", "0.3333333333"},
        {"while(true){}", "0.0"},
        {"alert(1)", "0.0"},
        {"require('fs')", "0.0"},
        {"{{amount}}", "0.0"},
        {"x=1;{{y}}=2", "0.0"},
        {"QV_CURRENT_DATE", "0.0"},
        {"((((((((((1))))))))))", "1.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosCalculator::evaluate(QString::fromLatin1(c.display)), QString::fromLatin1(c.expected)) << c.display;
    // Past the evaluator's size limits the text is refused, not run.
    EXPECT_EQ(PosCalculator::evaluate(QString(5000, QLatin1Char('1'))), QStringLiteral("0.0"));
    // Only 301 characters but 150 brackets deep, whereas the ten levels in the table above still
    // evaluate.
    EXPECT_EQ(PosCalculator::evaluate(QString(150, QLatin1Char('(')) + QLatin1Char('1') + QString(150, QLatin1Char(')'))),
              QStringLiteral("0.0"));
}

TEST(PosCalculatorTest, ThePadHasTwentyFiveKeysInOrder)
{
    const auto &keys = PosCalculator::keys();
    // Number and index must agree, because constants such as kEnter are used below to index the
    // array.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(keys[static_cast<size_t>(i)].number, i);
    EXPECT_STREQ(keys[PosCalculator::kEnter].tooltip, "Enter");
    EXPECT_STREQ(keys[PosCalculator::kDelete].tooltip, "Delete Last Number");
    EXPECT_STREQ(keys[PosCalculator::kLeftBracket].face, "(");
}
