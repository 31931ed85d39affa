/*
 * Checks the rules LinesTabLogic applies to a tab of lines: card texts, the display formats on
 * offer, the first layout, the turning of a single record into a line, the steps, and the fields a
 * line's card gets. The earlier tests pass plain values in and compare the answer, while the later
 * ones build a FormHeader, let the logic change it in place and read it back. Where lines share
 * field objects, LineHeaders must set up the tab's lines first, because prepareLineForCard works
 * on a line document that already exists. Those tests compare pointers, since whether two lines
 * hold one object or two is the point.
 */
#include "core/document/form_header.h"
#include "core/form/line_headers.h"
#include "core/form/lines_tab_logic.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/shell/global_states.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// The label is the name, so expected titles can be written from the name alone. A flag not asked
// for is left untouched instead of being set to false, which lets a test tell an absent flag from
// a negative one.
std::shared_ptr<MenuFormField> logicField(const QString &name, bool required = false, bool readonly = false,
                                          bool labelled = true)
{
    auto field = std::make_shared<MenuFormField>(name);
    if (labelled)
        field->label = name;
    if (required)
        field->isRequired = true;
    if (readonly)
        field->isReadonly = true;
    return field;
}

} // namespace

// The setting passed is 3, so the second case takes four of its six values and gives "a | b | c |
// d | ". The separator follows each value, the last one included, and is part of the expected
// text. The index shows up only when no value qualifies, as in "Item 4".
TEST(LinesTabLogicTest, CardSummary)
{
    struct Case {
        const char *what;
        Value data;
        int index;
        QString summary;
    };
    const QString fifty(50, QLatin1Char('x'));
    const std::vector<Case> cases{
        {"only ids, short keys and @ keys", Value{{"id", 1}, {"no", 2}, {"ORDER_ID", 3}, {"@odata", "x"}}, 0,
         QStringLiteral("Item 0")},
        {"at most the setting plus one values", Value{{"aaa", "a"}, {"bbb", "b"}, {"ccc", "c"}, {"ddd", "d"}, {"eee", "e"}, {"fff", "f"}},
         2, QStringLiteral("a | b | c | d | ")},
        {"a value of 51 characters is left out, 50 kept",
         Value{{"long", toStd(fifty + QLatin1Char('y'))}, {"edge", toStd(fifty)}}, 1, fifty + QStringLiteral(" | ")},
        {"null and empty values are left out", Value{{"note", nullptr}, {"kind", ""}, {"name", "Coffee"}, {"size", nullptr}}, 0,
         QStringLiteral("Coffee | ")},
        {"a line of blanks only", Value{{"note", nullptr}, {"kind", ""}}, 4, QStringLiteral("Item 4")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesTabLogic::cardSummary(c.data, c.index, 3), c.summary);
    }
    // The number in the title counts from one while the fallback summary uses the index as it is,
    // so index 0 reads "# 1 - Item 0".
    EXPECT_EQ(LinesTabLogic::cardTitle(Value{{"id", 1}}, 0, 3), QStringLiteral("# 1 - Item 0"));
}

TEST(LinesTabLogicTest, TheFlowMenuNeverOffersTheShownFormatAndEndsWithMenu)
{
    for (FormDisplayType shown : {FormDisplayType::list, FormDisplayType::table, FormDisplayType::step,
                                  FormDisplayType::hirearchy, FormDisplayType::gantt}) {
        const auto entries = LinesTabLogic::flowMenuFor(shown);
        // Stops the test on a wrong count, so that back() is not called on an empty list.
        ASSERT_EQ(entries.size(), 5u);
        EXPECT_EQ(entries.back().key, QStringLiteral("menu"));
        for (const auto &entry : entries)
            EXPECT_NE(entry.key, toValue(shown));
    }
    EXPECT_EQ(LinesTabLogic::flowMenuFor(FormDisplayType::list).front().key, QStringLiteral("step"));
    // "menu" is an entry without a format of its own, so whoever turns a chosen key into a format
    // has to handle the empty result.
    EXPECT_EQ(LinesTabLogic::formatOfKey(QStringLiteral("menu")), std::nullopt);
    EXPECT_EQ(LinesTabLogic::formatOfKey(QStringLiteral("gantt")), FormDisplayType::gantt);
}

TEST(LinesTabLogicTest, FirstLayoutOfASingleRecordTab)
{
    MenuPath table;
    table.defaultDisplay = FormDisplayType::table;
    MenuPath unknown;
    unknown.defaultDisplay = FormDisplayType::unKnown;
    const FormTabTitle basics{QStringLiteral("Basics"), QStringLiteral("basics"), std::nullopt};
    const FormTabTitle actions{QStringLiteral("ACTIONS"), QStringLiteral("actions"), std::nullopt};
    // The actions tab gets no layout even though its menu path names table as the default.
    EXPECT_EQ(LinesTabLogic::firstSingleLayout(actions, &table, FormViewMode::create), std::nullopt);
    EXPECT_EQ(LinesTabLogic::firstSingleLayout(basics, &table, FormViewMode::update), FormDisplayType::table);
    // An unknown default display falls back to step for a record being created; without a menu
    // path, the update below yields no layout.
    EXPECT_EQ(LinesTabLogic::firstSingleLayout(basics, &unknown, FormViewMode::create), FormDisplayType::step);
    EXPECT_EQ(LinesTabLogic::firstSingleLayout(basics, nullptr, FormViewMode::update), std::nullopt);
}

TEST(LinesTabLogicTest, ARecordTurnedIntoALineKeepsEveryKeyAndTheHeaderMap)
{
    auto definition = std::make_shared<EntityDefinition>();
    definition->formFields = std::make_shared<EntityDefinition::FieldList>(
        EntityDefinition::FieldList{logicField(QStringLiteral("Qty")), logicField(QStringLiteral("Absent"))});
    auto header = FormHeader::withData(std::make_shared<Value>(Value{{"Id", 9}, {"Qty", 2}}), definition);
    // Cleared first, so the header map found afterwards can only come from the conversion.
    header->formHeaderData = nullptr;
    LinesTabLogic::convertMapToListFormData(*header);
    // Qty keeps its value, Absent is in the definition but not in the record and so becomes an
    // empty text, and Id is kept although the definition has no such field.
    EXPECT_EQ(*header->formData, (Value{{"items", Value::array({Value{{"Qty", 2}, {"Absent", ""}, {"Id", 9}}})}}));
    ASSERT_TRUE(header->formHeaderData);
    EXPECT_EQ(*header->formHeaderData, (Value{{"Id", 9}, {"Qty", 2}}));
    // Converting again must change nothing; otherwise the items list would itself be wrapped as a
    // line.
    const Value once = *header->formData;
    LinesTabLogic::convertMapToListFormData(*header);
    EXPECT_EQ(*header->formData, once);
}

TEST(LinesTabLogicTest, StepsAreTheRequiredFieldsElseFiveEditableLabelledOnes)
{
    auto header = FormHeader::noParams();
    header->formFields = std::make_shared<FormHeader::Fields>(FormHeader::Fields{
        logicField(QStringLiteral("a")), logicField(QStringLiteral("b"), true), logicField(QStringLiteral("c"), true)});
    // With b and c required, the optional a is dropped and only those two become steps.
    auto steps = LinesTabLogic::stepFields(*header);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(LinesTabLogic::stepTitle(1, *steps[0]), QStringLiteral("Step 1 b"));

    header->formFields = std::make_shared<FormHeader::Fields>(FormHeader::Fields{
        logicField(QStringLiteral("ro"), false, true), logicField(QStringLiteral("nolabel"), false, false, false),
        logicField(QStringLiteral("f1")), logicField(QStringLiteral("f2")), logicField(QStringLiteral("f3")),
        logicField(QStringLiteral("f4")), logicField(QStringLiteral("f5")), logicField(QStringLiteral("f6"))});
    // None of these eight fields is required, so the fallback applies: ro is read-only and nolabel
    // has no label, both are passed over, and f6 falls beyond the limit of five.
    steps = LinesTabLogic::stepFields(*header);
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps.front()->name, QStringLiteral("f1"));
    EXPECT_EQ(steps.back()->name, QStringLiteral("f5"));
}

TEST(LinesTabLogicTest, TheStepFormReadsTheLineAtItsIndexEveryTimeClamped)
{
    auto tab = FormHeader::noParams();
    // A tab of several lines that has none yet gives a null document, which the caller must
    // expect.
    EXPECT_EQ(LinesTabLogic::stepDocument(*tab, tab, FormEntityType::multiple, 0), nullptr);
    auto first = FormHeader::noParams();
    auto second = FormHeader::noParams();
    tab->formLines->push_back(first);
    tab->formLines->push_back(second);
    EXPECT_EQ(LinesTabLogic::stepDocument(*tab, tab, FormEntityType::multiple, 0), first);
    // Index 5 is past the end of two lines and is clamped to the last, index 1.
    EXPECT_EQ(LinesTabLogic::stepDocument(*tab, tab, FormEntityType::multiple, 5), second);
    // Line documents made again replace the one at index 0 too.
    auto rebuilt = FormHeader::noParams();
    (*tab->formLines)[0] = rebuilt;
    EXPECT_EQ(LinesTabLogic::stepDocument(*tab, tab, FormEntityType::multiple, 0), rebuilt);
    // For a single record the document passed in is returned and the index is not used.
    EXPECT_EQ(LinesTabLogic::stepDocument(*tab, tab, FormEntityType::single, 1), tab);
}

// A line whose item lacks some of the definition's fields gets them all afresh for its card: those
// its tab's lines share, and a copy of its own only where its own flag differs.
TEST(LinesTabLogicTest, ALineCardGivenFieldsAfreshTakesTheOnesItsTabsLinesShare)
{
    auto definition = std::make_shared<EntityDefinition>();
    definition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{
        logicField(QStringLiteral("a")), logicField(QStringLiteral("b")), logicField(QStringLiteral("c"))});
    auto tab = FormHeader::withEntity(QStringLiteral("lines"), definition);
    // Each item carries only a, so b and c have to come from the definition; the first item alone
    // makes its a read-only.
    const Value items = Value::array({Value{{"a", "1"}, {"dataDefinition", {{"a", {{"readonly", "1"}}}}}},
                                      Value{{"a", "2"}}, Value{{"a", "3"}}});
    tab->formData = std::make_shared<Value>(Value{{"items", items}});
    // The list handed over is the one held in formData, so these count as the tab's own lines and
    // are left unmade until lineAt asks for them.
    ASSERT_TRUE(LineHeaders::ensureLinesToShow(nullptr, *tab, (*tab->formData)["items"], nullptr));
    for (std::size_t i = 0; i < 3; ++i)
        LinesTabLogic::prepareLineForCard(*tab->lineAt(i), *tab);
    const auto fieldsOf = [&](std::size_t i) { return *tab->lineAt(i)->formFields; };
    ASSERT_EQ(fieldsOf(1).size(), 3u);
    EXPECT_EQ(fieldsOf(1), fieldsOf(2)) << "one object per field for every line";
    EXPECT_NE(fieldsOf(1)[1], definition->formFields->at(1)) << "never the definition's own";
    EXPECT_EQ(fieldsOf(0)[0]->isDisabled, true) << "the line's own flag stays its own";
    EXPECT_NE(fieldsOf(0)[0], fieldsOf(1)[0]);
    EXPECT_EQ(fieldsOf(1)[0]->isDisabled, std::nullopt);
    EXPECT_EQ(fieldsOf(0)[2], fieldsOf(1)[2]);
}

TEST(LinesTabLogicTest, ALineCardTakesTheTabDefinitionAndItsReadOnlyRule)
{
    auto definition = std::make_shared<EntityDefinition>();
    // Forbidding post alone must leave the line editable.
    definition->allowPost = 0;
    definition->formFields = std::make_shared<EntityDefinition::FieldList>(
        EntityDefinition::FieldList{logicField(QStringLiteral("a")), logicField(QStringLiteral("b"))});
    auto tab = FormHeader::withEntity(QStringLiteral("lines"), definition);
    auto line = FormHeader::noParams();
    auto old = logicField(QStringLiteral("b"));
    old->isDisabled = true;
    // The line starts with just a disabled b. Preparing it gives a and b in the definition's
    // order, and b keeps its disabled state.
    line->formFields->push_back(old);
    LinesTabLogic::prepareLineForCard(*line, *tab);
    EXPECT_EQ(line->formViewMode, FormViewMode::update) << "allowPatch absent never makes a line read-only";
    ASSERT_EQ(line->formFields->size(), 2u);
    EXPECT_EQ((*line->formFields)[1]->isDisabled, true);
    EXPECT_NE((*line->formFields)[0], (*definition->formFields)[0]) << "a line edits its own copies of the fields";
    EXPECT_NE(line->entityDefinition->formFields, definition->formFields) << "the line's list is its own";
    EXPECT_EQ(line->entityPath, QStringLiteral("lines"));
    // The tab refers to this same definition object, so the change takes effect at the next call,
    // which works out the view mode again.
    definition->allowPatch = 0;
    LinesTabLogic::prepareLineForCard(*line, *tab);
    EXPECT_EQ(line->formViewMode, FormViewMode::readOnly);
}
