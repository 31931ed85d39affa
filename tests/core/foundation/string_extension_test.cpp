/*
 * Checks the text helpers against tables of inputs and exact results, so odd spacing, lost digits
 * and empty words are part of what is fixed here. The conversions of StringExtension share one
 * table, in which a common function type lets operations with and without an optional result run
 * through the same loop. The label and word helpers of foundation have tables of their own. Loops
 * use EXPECT rather than ASSERT, so one failing row is reported with its input and the rows after
 * it still run.
 */
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TextOp = std::function<std::optional<QString>(const QString &)>;

// One row of the conversion table. The operation text serves only the failure message; op does the
// work. An expected std::nullopt means "no value" and differs from an empty QString, while a null
// QString and an empty one compare equal, so a row cannot tell those two apart.
struct TextCase {
    const char *operation;
    TextOp op;
    QString input;
    std::optional<QString> expected;
};

template <typename F>
TextOp plain(F f)
{
    // The function is captured by value, so the TextOp stays usable after plain has returned. A
    // text result is wrapped in an optional that holds it, even when the text is empty.
    return [f](const QString &text) -> std::optional<QString> { return f(text); };
}


} // namespace

TEST(StringExtension, IsNotNullTreatsOnlyEmptyBracesAndNullAsNoValue)
{
    // The text null counts as no value in whatever letter case it is written, so nuLL is in the
    // list too.
    for (const char *noValue : {"", "{}", "null", "NULL", "Null", "nuLL"})
        EXPECT_FALSE(StringExtension::isNotNull(QString::fromUtf8(noValue))) << noValue;
    // The whole text must match and nothing is trimmed: "null " with a trailing space and "{ }"
    // with an inner one are values, and so is a single space.
    for (const char *value : {" ", "0", "{ }", "nul", "null ", "[]", "false"})
        EXPECT_TRUE(StringExtension::isNotNull(QString::fromUtf8(value))) << value;
}

TEST(StringExtension, Conversions)
{
    using namespace StringExtension;
    // Rows without plain use functions that return an optional themselves, and these answer
    // std::nullopt for a null-like input. That differs from an input with nothing left to keep:
    // snakeToCamelCase turns "null" into std::nullopt but "__" into an empty text. camelToSnake
    // sets an underscore only where a capital follows a small letter, so itemNumber gives
    // item_number, while line1Total gives line1total and ABCWord gives abcword. In
    // prepareForInsert a single quote is doubled, while parentheses and backslashes are dropped.
    const std::vector<TextCase> cases = {
        {"removeAllSpaces", plain(removeAllSpaces), QStringLiteral(" a b\tc\nd\u00A0e\u2003f\uFEFF"), QStringLiteral("abcdef")},
        {"prepareForInsert", plain(prepareForInsertByRemovingCharacters), QStringLiteral("O'Brien (x)"),
         QStringLiteral("O''Brien x")},
        {"prepareForInsert", plain(prepareForInsertByRemovingCharacters), QStringLiteral(R"("["a","b"]")"),
         QStringLiteral(R"(["a","b"])")},
        {"prepareForInsert", plain(prepareForInsertByRemovingCharacters), QStringLiteral(R"(C:\dir\f)"),
         QStringLiteral("C:dirf")},
        {"prepareForInsert", plain(prepareForInsertByRemovingCharacters), QStringLiteral("null"), QString()},
        {"prepareForInsert", plain(prepareForInsertByRemovingCharacters), QStringLiteral("{}"), QString()},
        {"replaceAllMathOperators", replaceAllMathOperators, QStringLiteral("a*b+c-d/e"), QStringLiteral("abcde")},
        {"replaceAllMathOperators", replaceAllMathOperators, QStringLiteral("{}"), std::nullopt},
        {"replaceAllMathOperators", replaceAllMathOperators, QString(), std::nullopt},
        {"capitalizeFirstLetter", plain(capitalizeFirstLetter), QStringLiteral("hELLO"), QStringLiteral("Hello")},
        {"capitalizeFirstLetter", plain(capitalizeFirstLetter), QString(), QString()},
        {"capitalizeFirstLetter", plain(capitalizeFirstLetter), QStringLiteral("éCOLE"), QStringLiteral("École")},
        {"snakeToPascalCase", plain(snakeToPascalCase), QStringLiteral("ITEM_NUMBER"), QStringLiteral("ItemNumber")},
        {"snakeToPascalCase", plain(snakeToPascalCase), QStringLiteral("item_number"), QStringLiteral("ItemNumber")},
        {"snakeToPascalCase", plain(snakeToPascalCase), QStringLiteral("a__b"), QStringLiteral("AB")},
        {"snakeToPascalCase", plain(snakeToPascalCase), QStringLiteral("menu_path"), QStringLiteral("MenuPath")},
        {"snakeToPascalCase", plain(snakeToPascalCase), QString(), QString()},
        {"snakeToPascalCase", plain(snakeToPascalCase), QStringLiteral("9a_b1_"), QStringLiteral("9aB1")},
        // Beyond ASCII a case mapping may change the length: "ß" raised is "SS".
        {"snakeToPascalCase", plain(snakeToPascalCase), QStringLiteral("ß_x"), QStringLiteral("SSX")},
        {"snakeToPascalCase", plain(snakeToPascalCase), QStringLiteral("élan_VITAL"), QStringLiteral("ÉlanVital")},
        {"snakeToCamelCase", snakeToCamelCase, QStringLiteral("ITEM_NUMBER"), QStringLiteral("itemNumber")},
        {"snakeToCamelCase", snakeToCamelCase, QStringLiteral("id"), QStringLiteral("id")},
        {"snakeToCamelCase", snakeToCamelCase, QStringLiteral("itemNumber"), QStringLiteral("itemnumber")},
        {"snakeToCamelCase", snakeToCamelCase, QStringLiteral("__"), QString()},
        {"snakeToCamelCase", snakeToCamelCase, QStringLiteral("_x_y"), QStringLiteral("xY")},
        {"snakeToCamelCase", snakeToCamelCase, QStringLiteral("ÉLAN_x"), QStringLiteral("élanX")},
        {"snakeToCamelCase", snakeToCamelCase, QStringLiteral("null"), std::nullopt},
        {"snakeToCamelCase", snakeToCamelCase, QString(), std::nullopt},
        {"snakeToCapitalize", plain(snakeToCapitalize), QStringLiteral("ITEM_NUMBER"), QStringLiteral("Item Number")},
        {"snakeToCapitalize", plain(snakeToCapitalize), QStringLiteral("STATUS"), QStringLiteral("Status")},
        {"snakeToCapitalize", plain(snakeToCapitalize), QStringLiteral("_a"), QStringLiteral(" A")},
        {"camelToSnake", plain(camelToSnake), QStringLiteral("itemNumber"), QStringLiteral("item_number")},
        {"camelToSnake", plain(camelToSnake), QStringLiteral("ItemID"), QStringLiteral("item_id")},
        {"camelToSnake", plain(camelToSnake), QStringLiteral("line1Total"), QStringLiteral("line1total")},
        {"camelToSnake", plain(camelToSnake), QStringLiteral("ABCWord"), QStringLiteral("abcword")},
        {"camelToSnake", plain(camelToSnake), QString(), QString()},
        {"camelToCapitalize", plain(camelToCapitalize), QStringLiteral("itemNumber"), QStringLiteral("Item Number")},
        {"camelToCapitalize", plain(camelToCapitalize), QStringLiteral("userID"), QStringLiteral("User Id")},
        {"camelToCapitalize", plain(camelToCapitalize), QStringLiteral("2Item"), QStringLiteral(" Item")},
        {"camelToCapitalize", plain(camelToCapitalize), QStringLiteral("item_no"), QStringLiteral("Item")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.op(c.input), c.expected) << c.operation << "(" << c.input.toStdString() << ")";
    // concat takes two texts and so does not fit TextOp; it is checked outside the table.
    EXPECT_EQ(concat(QStringLiteral("ab"), QStringLiteral("cd")), QStringLiteral("abcd"));
}

TEST(CapitalWords, LabelsFromNamesAndPaths)
{
    struct Case {
        QString input;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Item Number"), QStringLiteral("Item Number")},
        {QStringLiteral("a_b c"), QStringLiteral("a_b c")},
        {QStringLiteral("item_number"), QStringLiteral("Item Number")},
        {QStringLiteral("ITEM_NUMBER"), QStringLiteral("Item Number")},
        {QStringLiteral("item-number"), QStringLiteral("Item Number")},
        {QStringLiteral("item-nUMBER"), QStringLiteral("Item NUMBER")},
        {QStringLiteral("itemNumber"), QStringLiteral("Item Number ")},
        {QStringLiteral("ItemNumber"), QStringLiteral("Item Number ")},
        {QStringLiteral("userID"), QStringLiteral("User Id ")},
        {QStringLiteral("line2"), QStringLiteral("Line 2")},
        {QStringLiteral("abc1Def2"), QStringLiteral("Abc Def 2")},
        {QStringLiteral("a.b"), QStringLiteral("A .b")},
        {QStringLiteral("2item"), QStringLiteral(" ")},
        {QString(), QStringLiteral(" ")},
        {QStringLiteral("/a/b"), QStringLiteral(" A B")},
        {QStringLiteral("purchaseOrders/lines"), QStringLiteral("PurchaseOrders Lines")},
        {QStringLiteral("a_b/c"), QStringLiteral("A_b C")},
        {QStringLiteral("a_b-c"), QStringLiteral("A B-c")},
        {QStringLiteral("über_größe"), QStringLiteral("Über Größe")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(foundation::getCapitalWords(c.input), c.expected) << c.input.toStdString();
    // The optional overload passes a missing name through as missing, whereas an empty QString
    // gives a single space in the table above.
    EXPECT_EQ(foundation::getCapitalWords(std::optional<QString>()), std::nullopt);
    // A held name gets the same label as from the plain overload, trailing space included.
    EXPECT_EQ(foundation::getCapitalWords(std::optional<QString>(QStringLiteral("orgId"))),
              QStringLiteral("Org Id "));
}

TEST(CapitalWords, WordListKeepsTheLeadingEmptyMatchAndSkipsNonLetters)
{
    struct Case {
        QString input;
        QStringList expected;
    };
    // A text that does not start with an ASCII letter yields an empty first word. In _aB1Cd the
    // list is an empty word, B and Cd: the small a after the underscore and the digit belong to no
    // word. A run of capitals stays together with the small letters after it, so HTTPServer is one
    // word. The accented é is not counted as a letter here, and the rest of élan is dropped with
    // it.
    const std::vector<Case> cases = {
        {QStringLiteral("itemNumberID"), {QStringLiteral("item"), QStringLiteral("Number"), QStringLiteral("ID")}},
        {QStringLiteral("HTTPServer"), {QStringLiteral("HTTPServer")}},
        {QStringLiteral("2item"), {QString()}},
        {QStringLiteral("_aB1Cd"), {QString(), QStringLiteral("B"), QStringLiteral("Cd")}},
        {QString(), {QString()}},
        {QStringLiteral("élan"), {QString()}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(foundation::getCapitalWordsList(c.input), c.expected) << c.input.toStdString();
}

TEST(CapitalWords, CapitalizeAndDashToCamel)
{
    // Only the first letter is raised and the rest is kept, unlike
    // StringExtension::capitalizeFirstLetter, which turns the same input into Hello.
    EXPECT_EQ(foundation::capitalize(QStringLiteral("hELLO")), QStringLiteral("HELLO"));
    EXPECT_EQ(foundation::capitalize(QString()), QString());
    struct Case {
        QString input;
        QString expected;
    };
    // The part before the first dash keeps its case and each later part gets a raised first
    // letter. Empty parts vanish, so a--b gives aB, and -a gives A because its first part is the
    // empty one.
    const std::vector<Case> cases = {
        {QStringLiteral("item-number"), QStringLiteral("itemNumber")},
        {QStringLiteral("Item-number-x"), QStringLiteral("ItemNumberX")},
        {QStringLiteral("a-"), QStringLiteral("a")},
        {QStringLiteral("-a"), QStringLiteral("A")},
        {QStringLiteral("a--b"), QStringLiteral("aB")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(foundation::dashToCamel(c.input), c.expected) << c.input.toStdString();
}
