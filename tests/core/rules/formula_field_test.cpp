/*
 * Drives FormulaField::getValueFromFieldFormula with formula texts and checks two results: the
 * text it answers, and what it leaves in the document it was given. Small in-memory documents are
 * built from fields and texts, a formula runs against them for one FormAction, and the test then
 * reads the same document back through the pointer it kept. An answer can be a value, an empty
 * text, the text "null", or no value at all, and the tests hold these apart.
 */
#include "core/document/form_header.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/rules/formula_field.h"
#include "core/shell/global_states.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<MenuFormField> field(const QString &name, std::optional<QString> formula = {})
{
    auto f = std::make_shared<MenuFormField>(name);
    f->fieldFormula = std::move(formula);
    return f;
}

// A field of a test document with the text it shows there.
struct Entry {
    // Left implicit on purpose: a bare field in a braced list, such as {amount}, converts to an
    // Entry with an empty text.
    Entry(std::shared_ptr<MenuFormField> f, QString t = {}) : field(std::move(f)), text(std::move(t)) {}
    std::shared_ptr<MenuFormField> field;
    QString text;
};

// Fields keep the order of the list. Each one also gets its text set, even when that text is
// empty.
std::shared_ptr<FormHeader> documentWith(std::initializer_list<Entry> fields,
                                         const QString &path = QStringLiteral("orders"))
{
    auto doc = FormHeader::withData(std::make_shared<Value>(Value::object()),
                                    std::make_shared<EntityDefinition>(path, std::nullopt, EntityType::local));
    for (const auto &entry : fields) {
        doc->formFields->push_back(entry.field);
        doc->fieldTexts->setText(*entry.field, entry.text);
    }
    return doc;
}

// Uses a fresh FormulaField with the formula set directly and no formField, so nothing carries
// over between calls except what the formula wrote into the documents.
std::optional<QString> run(const QString &formula, FormAction action, std::shared_ptr<FormHeader> doc = {},
                           std::shared_ptr<FormHeader> top = {})
{
    FormulaField formulaField;
    formulaField.fieldFormula = formula;
    return formulaField.getValueFromFieldFormula(action, std::move(doc), std::move(top));
}

// Resets on both sides of a test, so it neither starts from global state left by an earlier one
// nor leaves its own behind.
class FormulaFields : public testing::Test {
protected:
    FormulaFields() { GlobalStates::reset(); }
    ~FormulaFields() override { GlobalStates::reset(); }
};

TEST_F(FormulaFields, OnChangeWritesTheTargetFieldEverywhereItIsRead)
{
    auto amount = field(QStringLiteral("lineAmount"));
    auto doc = documentWith({{field(QStringLiteral("quantity")), QStringLiteral("3")},
                             {field(QStringLiteral("unitPrice")), QStringLiteral("2.5")},
                             amount});
    FormulaField formulaField;
    // The formula comes from the attached field here, not from FormulaField::fieldFormula. It sits
    // on quantity but targets lineAmount: 3 * 2.5 = 7.5.
    formulaField.formField = field(QStringLiteral("quantity"), QStringLiteral("ON_CHANGE:{{lineAmount}}={{quantity}}*{{unitPrice}}"));
    EXPECT_EQ(formulaField.getValueFromFieldFormula(FormAction::onChange, doc), QStringLiteral("{lineAmount: 7.5}"));
    EXPECT_EQ(doc->fieldTexts->text(*amount), QStringLiteral("7.5"));
    EXPECT_TRUE(doc->fieldTexts->isChanged(*amount));
    // The result is stored as text, not as a number, in both the full data and the changed data.
    EXPECT_EQ((*doc->formData)["lineAmount"], Value("7.5"));
    EXPECT_EQ((*doc->changedData)["lineAmount"], Value("7.5"));
}

TEST_F(FormulaFields, PairedNamesAndOperatorTargets)
{
    auto plain = field(QStringLiteral("amount"));
    auto paired = field(QStringLiteral("vvTotal"));
    auto doc = documentWith({plain, paired});
    // A target matches with or without the vv prefix, in both directions: vvAmount finds amount,
    // and total finds vvTotal. The semicolon separates two assignments within one piece.
    run(QStringLiteral("{{vvAmount}}=5;{{total}}=6"), FormAction::onChange, doc);
    EXPECT_EQ(doc->fieldTexts->text(*plain), QStringLiteral("5.0"));
    EXPECT_EQ(doc->fieldTexts->text(*paired), QStringLiteral("6.0"));

    auto stock = field(QStringLiteral("stock"));
    auto stockDoc = documentWith({{stock, QStringLiteral("10")}});
    // An operator at the end of the target applies to the current text: 10 - 1 gives 9.0.
    run(QStringLiteral("{{stock-}}=1"), FormAction::onChange, stockDoc);
    EXPECT_EQ(stockDoc->fieldTexts->text(*stock), QStringLiteral("9.0"));
    auto text = field(QStringLiteral("stock"));
    auto textDoc = documentWith({{text, QStringLiteral("abc")}});
    // With a current text that is no number the outcome is a plain "0", neither -1.0 nor the old
    // text.
    run(QStringLiteral("{{stock-}}=1"), FormAction::onChange, textDoc);
    EXPECT_EQ(textDoc->fieldTexts->text(*text), QStringLiteral("0"));
}

TEST_F(FormulaFields, EachMomentRunsItsOwnPiecesAndTheLastOneAnswers)
{
    EXPECT_EQ(run(QStringLiteral("ON_COPY:0"), FormAction::onDuplicate), QStringLiteral("0.0"));
    EXPECT_EQ(run(QStringLiteral("{{a}}=1"), FormAction::onDuplicate), QString());
    // The last piece belongs to another moment, and its empty answer replaces the 5.0 of the
    // first.
    EXPECT_EQ(run(QStringLiteral("ON_COPY:5|ON_CHANGE:{{a}}=1"), FormAction::onDuplicate), QString());
    EXPECT_EQ(run(QStringLiteral("ON_CHANGE:{{a}}=1"), FormAction::save), QStringLiteral("null"));
    EXPECT_EQ(run(QStringLiteral("ON_CHANGE:"), FormAction::onChange), QStringLiteral("null"));

    auto amount = field(QStringLiteral("amount"));
    auto doc = documentWith({{amount, QStringLiteral("125.50")}});
    // The value arrives with a space of its own, hence two spaces after the colon, and keeps its
    // text form 125.50.
    EXPECT_EQ(run(QStringLiteral("Total: {{amount}}"), FormAction::onPrint, doc), QStringLiteral("Total:  125.50"));
    EXPECT_EQ(run(QStringLiteral("{{amount}}=1"), FormAction::print, doc), QStringLiteral("{amount: 1.0}"));
    EXPECT_EQ(doc->fieldTexts->text(*amount), QStringLiteral("125.50")) << "printing writes nothing";

    // Only the leading trigger is taken off: a time keeps its colon.
    EXPECT_EQ(run(QStringLiteral("ON_PRINT:At 10:30 {{amount}}"), FormAction::onPrint, doc), QStringLiteral("At 10:30  125.50"));

    // On change, the pieces of other moments do not run.
    auto a = field(QStringLiteral("a"));
    auto b = field(QStringLiteral("b"));
    auto pair = documentWith({{a, QStringLiteral("old")}, {b, QStringLiteral("new")}});
    // Had either piece run, the field would now read "new" or "2.0".
    EXPECT_EQ(run(QStringLiteral("ON_PRINT:{{a}}={{b}}|ON_COPY:{{a}}=2"), FormAction::onChange, pair),
              QStringLiteral("null"));
    EXPECT_EQ(pair->fieldTexts->text(*a), QStringLiteral("old"));
}

TEST_F(FormulaFields, QualifiedTargetsReachChildTabsLinesAndOpenForms)
{
    auto top = documentWith({}, QStringLiteral("orders"));
    auto quantity = field(QStringLiteral("quantity"));
    auto tab = documentWith({quantity}, QStringLiteral("orderLines"));
    top->childForms->insert(QStringLiteral("lines"), tab);
    // The tab is found by its childForms key despite the capital letter; its own path, orderLines,
    // plays no part.
    run(QStringLiteral("{{Lines.quantity}}=1"), FormAction::onChange, top);
    EXPECT_EQ(tab->fieldTexts->text(*quantity), QStringLiteral("1.0"));

    // This child has no fields, only rows, so the target is applied to each row from that row's
    // own value: 2 + 1 and 5 + 1.
    auto rows = FormHeader::withData(std::make_shared<Value>(Value{{"items", {{{"qty", "2"}}, {{"qty", "5"}}}}}));
    top->childForms->insert(QStringLiteral("rows"), rows);
    run(QStringLiteral("{{rows.qty+}}=1"), FormAction::onChange, top);
    EXPECT_EQ((*rows->formData)["items"], (Value{{{"qty", "3.0"}}, {{"qty", "6.0"}}}));

    auto header = field(QStringLiteral("vvQuantity"));
    auto open = documentWith({header}, QStringLiteral("shipments"));
    CacheState::instance().allActiveOpenForms.insert(QStringLiteral("lines"), open);
    // The document has no child forms, so the name is found among the open forms, by key again and
    // not by the path shipments.
    run(QStringLiteral("{{lines.quantity}}=4"), FormAction::onChange, documentWith({}));
    EXPECT_EQ(open->fieldTexts->text(*header), QStringLiteral("4.0"));
}

TEST_F(FormulaFields, AFailingPieceAnswersNothingAndKeepsWhatWasWritten)
{
    auto a = field(QStringLiteral("a"));
    auto doc = documentWith({a, {field(QStringLiteral("t")), QStringLiteral("text")}});
    // The second piece fails and the whole answer is lost, but there is no rollback: the first
    // piece's write stays.
    EXPECT_EQ(run(QStringLiteral("{{a}}=1|{{b}}={{t}};2"), FormAction::onChange, doc), std::nullopt);
    EXPECT_EQ(doc->fieldTexts->text(*a), QStringLiteral("1.0"));
    FormulaField none;
    EXPECT_EQ(none.getValueFromFieldFormula(FormAction::onChange), std::nullopt);
}

// The bounds hold for a formula as a whole: pieces that each pass can add up to a formula that
// would hold the window, and such a formula answers nothing.
TEST_F(FormulaFields, TheBoundsHoldForAllPiecesTogether)
{
    // Each of the 20000 lines adds 2 * 2 = 4 to the sum, which gives 80000.0.
    auto top = documentWith({});
    for (int i = 0; i < 20000; ++i)
        top->formLines->push_back(documentWith({{field(QStringLiteral("amount")), QStringLiteral("2")}}));
    const QString square = QStringLiteral("ON_PRINT:SUM ({{amount}}*{{amount}})");
    // 9 + 2000 + 1 = 2010 characters; three such pieces with two separators make 6032.
    const QString shortPiece = QStringLiteral("ON_PRINT:") + QStringLiteral("1+").repeated(1000) + QStringLiteral("1");
    struct Case {
        const char *name;
        QString formula;
        std::optional<QString> answer;
    };
    // A missing answer means the formula was refused. The last case asks for 100 sums over 20000
    // lines, two million line evaluations, while one sum alone passes.
    const std::vector<Case> cases{
        {"one line total", square, QStringLiteral("80000.0")},
        {"pieces longer together than one formula may be", (shortPiece + QLatin1Char('|')).repeated(2) + shortPiece,
         std::nullopt},
        {"line totals that together pass the work budget", (square + QLatin1Char('|')).repeated(99) + square,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pieces of a case are identical, so checking the first shows that no single piece is
        // too long by itself.
        ASSERT_LE(c.formula.split(QLatin1Char('|')).first().size(), 4000);
        EXPECT_EQ(run(c.formula, FormAction::onPrint, top, top), c.answer);
    }
}

} // namespace
