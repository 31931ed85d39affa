#include "core/document/form_header.h"
#include "core/metadata/menu_form_field.h"
#include "core/rules/scripting_formula.h"

#include <gtest/gtest.h>


#include <cmath>
#include <limits>

namespace {

std::shared_ptr<FormHeader> documentWith(const std::vector<std::pair<QString, QString>> &fields,
                                         Value formData = Value::object())
{
    auto document = FormHeader::withData(std::make_shared<Value>(std::move(formData)));
    for (const auto &[name, text] : fields) {
        auto field = std::make_shared<MenuFormField>(name);
        document->formFields->push_back(field);
        document->fieldTexts->setText(*field, text);
    }
    return document;
}

Value evaluate(const QString &formula, std::shared_ptr<FormHeader> document = {},
               std::shared_ptr<FormHeader> topLevel = {}, std::shared_ptr<FormHeader> parent = {})
{
    ScriptingFormula scripting;
    scripting.formula = formula;
    scripting.formHeader = std::move(document);
    scripting.topLevelFormHeader = std::move(topLevel);
    scripting.parentFormHeader = std::move(parent);
    return scripting.getValue();
}

struct TextCase {
    Value value;
    const char *text;
};

class NumberText : public testing::TestWithParam<TextCase> {};

TEST_P(NumberText, FollowsTheShortestRoundTripRule)
{
    EXPECT_EQ(formulaValueText(GetParam().value), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberText,
    testing::Values(TextCase{Value(0), "0"}, TextCase{Value(12), "12"}, TextCase{Value(-3), "-3"},
                    TextCase{Value(12.0), "12.0"}, TextCase{Value(0.1), "0.1"}, TextCase{Value(-3.5), "-3.5"},
                    TextCase{Value(0.0), "0.0"}, TextCase{Value(1e21), "1e+21"}, TextCase{Value(1e20), "100000000000000000000.0"},
                    TextCase{Value(1.5e-7), "1.5e-7"}, TextCase{Value(1e-6), "0.000001"}, TextCase{Value(123.456), "123.456"},
                    TextCase{Value(-1.5e22), "-1.5e+22"}, TextCase{Value(0.1 + 0.2), "0.30000000000000004"},
                    TextCase{Value(std::numeric_limits<double>::infinity()), "Infinity"},
                    TextCase{Value(-std::numeric_limits<double>::infinity()), "-Infinity"},
                    TextCase{Value(std::nan("")), "NaN"}, TextCase{Value("ABC"), "ABC"}, TextCase{Value(nullptr), "null"}));

struct FormulaCase {
    const char *formula;
    const char *expected; // the text of the "value" entry
};

class StatementValue : public testing::TestWithParam<FormulaCase> {};

TEST_P(StatementValue, EvaluatesLeftToRightWithoutPrecedence)
{
    const Value result = evaluate(QString::fromLatin1(GetParam().formula));
    ASSERT_TRUE(result.contains("value")) << result.dump();
    EXPECT_EQ(formulaValueText(result["value"]), QString::fromLatin1(GetParam().expected)) << GetParam().formula;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementValue,
    testing::Values(FormulaCase{"", "0"}, FormulaCase{"2+3", "5.0"}, FormulaCase{"10/4", "2.5"},
                    FormulaCase{"1/0", "Infinity"}, FormulaCase{"7", "7.0"}, FormulaCase{"2*3*4", "24.0"},
                    FormulaCase{"10-2-3", "5.0"}, FormulaCase{"1+2+3", "6.0"},
                    // no precedence: "3*4" is one operand that is no number
                    FormulaCase{"2+3*4", "2.0"}, FormulaCase{"2+(3*4)", "14.0"}, FormulaCase{"(2+3)*(4+1)", "25.0"},
                    // a computed group stays one operand, also when its text holds "-" or "+"
                    FormulaCase{"(2-7)*3", "-15.0"}, FormulaCase{"(0-2)*(0-3)", "6.0"}, FormulaCase{"((2-7)*3)+1", "-14.0"},
                    FormulaCase{"(1e21*10)/1e21", "10.0"}, FormulaCase{"-5", "-5.0"}, FormulaCase{"(2+3", "3.0"},
                    FormulaCase{"1;2", "3.0"}, FormulaCase{"0/0", "NaN"}));

TEST(ScriptingFormula, AssignsTargetsInOrderWithBlanksKept)
{
    EXPECT_EQ(evaluate(QStringLiteral("a=1;b=2")), (Value{{"a", 1.0}, {"b", 2.0}}));
    EXPECT_EQ(evaluate(QStringLiteral("{{ total }}=5")), (Value{{" total ", 5.0}}));
    EXPECT_EQ(evaluate(QStringLiteral("a=b=c")), (Value{{"a", 0}})) << "the part after a second = is ignored";
}

TEST(ScriptingFormula, ReadsFieldsChangedValuesAndValues)
{
    auto document = documentWith({{"qty", "2"}, {"price", "7.5"}});
    EXPECT_EQ(evaluate(QStringLiteral("{{total}}={{qty}}*{{price}}"), document), (Value{{"total", 15.0}}));

    auto noQuantity = documentWith({{"qty", ""}, {"price", "7.5"}});
    EXPECT_EQ(evaluate(QStringLiteral("{{total}}={{qty}}*{{price}}"), noQuantity), (Value{{"total", 0.0}}));

    auto texts = documentWith({{"b", "ABC"}, {"c", "12"}});
    EXPECT_EQ(evaluate(QStringLiteral("{{a}}={{b}}"), texts), (Value{{"a", "ABC"}}));
    EXPECT_EQ(evaluate(QStringLiteral("{{a}}={{c}}"), texts), (Value{{"a", 12.0}}));

    // A field without text gives way to the changed value, then to the stored one; numbers from
    // the data keep their kind.
    auto stored = documentWith({{"amount", ""}}, Value{{"amount", 4}, {"rate", 3}});
    (*stored->changedData)["rate"] = 5;
    EXPECT_EQ(evaluate(QStringLiteral("{{x}}={{amount}}*{{rate}}"), stored), (Value{{"x", 20}}));
    // Paired names find each other.
    auto paired = documentWith({{"vvAmount", "3"}});
    EXPECT_EQ(evaluate(QStringLiteral("{{x}}={{amount}}+1"), paired), (Value{{"x", 4.0}}));
}

TEST(ScriptingFormula, IntegersPastTheSixtyFourBitRangeBecomeFloatingPoint)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    auto document = documentWith({}, Value{{"big", kMax}, {"low", kMin}, {"one", 1}, {"two", 2},
                                           {"huge", std::numeric_limits<quint64>::max()}});
    const struct {
        const char *formula;
        Value expected;
    } cases[] = {
        {"{{big}}+{{one}}", Value(9223372036854775808.0)},
        {"{{low}}-{{one}}", Value(-9223372036854775809.0)},
        {"{{big}}*{{two}}", Value(18446744073709551614.0)},
        {"{{low}}*{{one}}", Value(kMin)},
        {"{{big}}-{{one}}", Value(kMax - 1)},
        // an integer above the signed range is no 64-bit integer either
        {"{{huge}}+{{one}}", Value(18446744073709551616.0)},
    };
    for (const auto &c : cases) {
        const Value result = evaluate(QString::fromLatin1(c.formula), document)["value"];
        EXPECT_EQ(result, c.expected) << c.formula << " gave " << result.dump();
        EXPECT_EQ(result.is_number_integer(), c.expected.is_number_integer()) << c.formula;
    }
    auto lines = FormHeader::noParams();
    lines->formLines->push_back(documentWith({}, Value{{"amount", kMax}}));
    lines->formLines->push_back(documentWith({}, Value{{"amount", kMax}}));
    EXPECT_EQ(evaluate(QStringLiteral("SUM({{amount}})"), lines, lines), (Value{{"value", 2.0 * 9223372036854775807.0}}));
}

TEST(ScriptingFormula, SumAndCountWalkTheLinesOfTheTopLevelDocument)
{
    auto top = FormHeader::noParams();
    top->formLines->push_back(documentWith({{"amount", "1.5"}, {"itemNumber", "A"}}));
    top->formLines->push_back(documentWith({{"amount", "2"}, {"itemNumber", "B"}}));
    top->formLines->push_back(documentWith({{"amount", ""}, {"itemNumber", "C"}}));
    EXPECT_EQ(evaluate(QStringLiteral("SUM({{amount}})"), top, top), (Value{{"value", 3.5}}));
    const Value counted = evaluate(QStringLiteral("{{lines}}=COUNT({{itemNumber}})"), top, top);
    ASSERT_TRUE(counted["lines"].is_number_integer());
    EXPECT_EQ(counted["lines"].get<int>(), 3);
    EXPECT_EQ(evaluate(QStringLiteral("SUM({{amount}})"), top), (Value{{"value", 0}})) << "no top-level document";
    EXPECT_EQ(evaluate(QStringLiteral("sum({{amount}})"), top, top), (Value{{"value", 3.5}})) << "any letter case";
}

// Every group of a line's expression reads that line, not the document the total is written on.
TEST(ScriptingFormula, EachGroupOfALineTotalReadsItsLine)
{
    auto top = documentWith({{"qty", "100"}, {"price", "1000"}});
    top->formLines->push_back(documentWith({{"qty", "2"}, {"price", "3"}}));
    top->formLines->push_back(documentWith({{"qty", "1"}, {"price", "5"}}));
    const struct {
        const char *formula;
        double expected;
    } cases[] = {
        {"SUM ({{qty}})*({{price}})", 11},
        {"SUM ({{qty}}+1)*({{price}})", 19},
    };
    for (const auto &c : cases) {
        const Value v = evaluate(QString::fromLatin1(c.formula), top, top)["value"];
        ASSERT_TRUE(v.is_number()) << c.formula << " gave " << v.dump();
        EXPECT_EQ(v.get<double>(), c.expected) << c.formula;
    }
}

TEST(ScriptingFormula, ATotalInsideATotalDoesNotWalkTheLinesAgain)
{
    // Walking the lines again for each line took lines^depth steps: 200^6 here.
    auto top = FormHeader::noParams();
    for (int i = 0; i < 200; ++i)
        top->formLines->push_back(documentWith({{"amount", "1"}}));
    const Value nested = evaluate(QStringLiteral("SUM(SUM(sum(SUM(COUNT(SUM({{amount}}))))))"), top, top);
    EXPECT_EQ(nested, (Value{{"value", 0}})) << "a total inside a total is no number of a line";
}

TEST(ScriptingFormula, TextOperandsAndQualifiedReferences)
{
    auto document = documentWith({{"amount", "125.50"}});
    EXPECT_EQ(evaluate(QStringLiteral("Total: {{amount}}"), document), (Value{{"value", "Total:  125.50"}}));
    EXPECT_EQ(evaluate(QStringLiteral("Total: {{amount}}")), (Value{{"value", "Total:  null"}}));

    auto parent = documentWith({{"amount", "9"}});
    parent->name = QStringLiteral("hdr");
    EXPECT_EQ(evaluate(QStringLiteral("{{x}}={{hdr.amount}}"), document, {}, parent), (Value{{"x", 9.0}}));
    parent->name = QStringLiteral("HDR");
    EXPECT_EQ(evaluate(QStringLiteral("{{x}}={{hdr.amount}}+1"), document, {}, parent), (Value{{"x", 1.0}}))
        << "the parent's name must match exactly";
}

TEST(ScriptingFormula, TokensGiveTheirValuesAndUnknownOnesNothing)
{
    const Value id = evaluate(QStringLiteral("{{x}}=QV_UNIQUE_ID"));
    ASSERT_TRUE(id.contains("x"));
    EXPECT_TRUE(id["x"].is_number());
    EXPECT_EQ(evaluate(QStringLiteral("{{x}}=QV_EXISTING_VALUE")), (Value{{"x", 0}}))
        << "an unknown token is nothing, and a lone operand that is nothing counts as 0";
}

TEST(ScriptingFormula, ANumberAfterATextIsAnError)
{
    auto texts = documentWith({{"b", "ABC"}});
    EXPECT_THROW((void)evaluate(QStringLiteral("{{a}}={{b}};1"), texts), std::runtime_error);
    auto top = FormHeader::noParams();
    top->formLines->push_back(documentWith({{"name", "x"}}));
    EXPECT_THROW((void)evaluate(QStringLiteral("SUM {{name}}"), top, top), std::runtime_error);
}

// A formula from metadata past the limits is refused at once with a message: 20,000 nested
// groups used to exhaust the stack, 200,000 to run for minutes.
TEST(ScriptingFormula, FormulasPastTheNestingOrLengthLimitAreRefusedQuickly)
{
    const auto nested = [](int depth) {
        return QString(depth, QLatin1Char('(')) + QStringLiteral("1") + QString(depth, QLatin1Char(')'));
    };
    QString sideBySide;
    for (int i = 0; i < 150; ++i)
        sideBySide += QStringLiteral("(1)+");
    sideBySide += QStringLiteral("1");
    const std::vector<std::pair<const char *, QString>> refused{
        {"20,000 nested groups", nested(20000)},
        {"200,000 nested groups", nested(200000)},
        {"150 groups side by side", sideBySide},
        {"a long sum", QStringLiteral("1") + QStringLiteral("+1").repeated(5000)},
    };
    for (const auto &[name, formula] : refused) {
        SCOPED_TRACE(name);
        try {
            (void)evaluate(formula);
            ADD_FAILURE() << "evaluated";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("at most"))) << e.what();
        }
    }
    // Within the limits a deep formula still evaluates.
    EXPECT_EQ(evaluate(nested(100)), (Value{{"value", 1.0}}));
}

std::shared_ptr<FormHeader> documentOfLines(int count, const QString &amount)
{
    auto top = FormHeader::noParams();
    for (int i = 0; i < count; ++i)
        top->formLines->push_back(documentWith({{"amount", amount}}));
    return top;
}

// A line total costs the lines times the formula's length: the groups of one line used to stay
// behind for every later line, so 20,000 lines of a square took more than a minute. Past the
// work budget the evaluation stops with a message instead of holding the window.
TEST(ScriptingFormula, ALineTotalCostsTheLinesTimesTheFormula)
{
    const QString hundredGroups = QStringLiteral("SUM ") + QStringLiteral("({{amount}}*{{amount}})+").repeated(99)
        + QStringLiteral("({{amount}}*{{amount}})");
    QString wide = QStringLiteral("SUM (") + QStringLiteral("{{amount}}*").repeated(300) + QStringLiteral("1)");
    struct Case {
        const char *name;
        int lines;
        QString formula;
        std::optional<double> total; // none: refused for its work
    };
    const std::vector<Case> cases{
        {"a square over 20,000 lines", 20000, QStringLiteral("SUM ({{amount}}*{{amount}})"), 80000.0},
        {"a count over 50,000 lines", 50000, QStringLiteral("COUNT ({{amount}}+1)"), 50000.0},
        {"a hundred groups over 20,000 lines", 20000, hundredGroups, std::nullopt},
        {"a long product over 20,000 lines", 20000, wide, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto top = documentOfLines(c.lines, QStringLiteral("2"));
        if (c.total) {
            const Value v = evaluate(c.formula, top, top);
            ASSERT_TRUE(v["value"].is_number()) << value::dump(v).toStdString();
            EXPECT_EQ(v["value"].get<double>(), *c.total);
            continue;
        }
        try {
            (void)evaluate(c.formula, top, top);
            ADD_FAILURE() << "evaluated";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("not evaluated further"))) << e.what();
        }
    }
}

} // namespace
