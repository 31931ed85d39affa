#include "core/document/form_header.h"
#include "core/form/field_choices.h"
#include "core/form/field_value_updates.h"
#include "core/form/form_pending_edits.h"
#include "core/form/form_screen_field_values.h"
#include "core/form/line_headers.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/control_field.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/global_states.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

std::shared_ptr<FormHeader> linesTab(EntityType type = EntityType::oracleCloud,
                                     const QString &path = QStringLiteral("purchaseOrders/1/child/lines"))
{
    auto definition = std::make_shared<EntityDefinition>(path, QStringLiteral("fscm"), type);
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    auto qty = std::make_shared<MenuFormField>(QStringLiteral("Quantity"));
    qty->label = QStringLiteral("Quantity");
    fields->append(qty);
    definition->formFields = fields;
    auto tab = FormHeader::withEntity(path, definition);
    tab->formLines = nullptr;
    return tab;
}

Value selfLink(const QString &href, const QString &name)
{
    return Value{{"rel", "self"}, {"href", toStd(href)}, {"name", toStd(name)}};
}

std::shared_ptr<MenuFormField> lineFieldNamed(const FormHeader &line, const QString &name)
{
    for (const auto &field : *line.formFields)
        if (field && field->name == name)
            return field;
    return nullptr;
}

// The text the line document shows in its field of the name.
QString lineText(const FormHeader &line, const QString &name)
{
    const auto field = lineFieldNamed(line, name);
    return field ? line.fieldTexts->text(*field) : QStringLiteral("<no field %1>").arg(name);
}

class LineHeadersTest : public testing::Test {
protected:
    LineHeadersTest() { GlobalStates::reset(); }
    ~LineHeadersTest() override { GlobalStates::reset(); }
};

} // namespace

// Which address (and name) each line document gets, by the line's links, the tab and the kind.
TEST_F(LineHeadersTest, EachLineGetsItsOwnAddress)
{
    struct Case {
        const char *what;
        EntityType type;
        QString tabPath;
        Value items;
        bool withInstance;
        QStringList paths; // per line, "" for none
    };
    const Value twoSelf{{"LineId", 1},
                        {"links", Value::array({selfLink("https://h/lines/1", "first"), selfLink("https://h/lines/9", "last")})}};
    const Value ownSelf{{"LineId", 2}, {"links", Value::array({selfLink("https://h/lines/2", "second")})}};
    const Value dynamicsLine{{"dataAreaId", "usmf"}, {"LineNumber", 3},
                             {"links", Value::array({selfLink("https://h/self", "s")})}};
    const std::vector<Case> cases{
        {"the last of two self links wins", EntityType::oracleCloud, QStringLiteral("lines"), Value::array({twoSelf}),
         false, {QStringLiteral("https://h/lines/9")}},
        {"cycle count: the first line takes the tab's path, later ones their own", EntityType::oracleCloud,
         QStringLiteral("cycleCountTransactions-countLines"), Value::array({twoSelf, ownSelf}), false,
         {QStringLiteral("cycleCountTransactions-countLines"), QStringLiteral("https://h/lines/2")}},
        {"a null item gets a placeholder, indices stay", EntityType::oracleCloud, QStringLiteral("lines"),
         Value::array({Value(), ownSelf}), false, {QString(), QStringLiteral("https://h/lines/2")}},
        {"no instance: a Dynamics line keeps its self link", EntityType::msDynamics, QStringLiteral("SalesLines"),
         Value::array({dynamicsLine}), false, {QStringLiteral("https://h/self")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto tab = linesTab(c.type, c.tabPath);
        LineHeaders::buildFormsForMultipleLines(nullptr, *tab, c.items, nullptr);
        ASSERT_EQ(tab->formLines->size(), c.items.size());
        for (int i = 0; i < c.paths.size(); ++i)
            EXPECT_EQ((*tab->formLines)[std::size_t(i)]->entityPath.value_or(QString()), c.paths[i]) << i;
    }
    auto tab = linesTab();
    LineHeaders::buildFormsForMultipleLines(nullptr, *tab, Value::array({twoSelf}), nullptr);
    EXPECT_EQ(tab->formLines->front()->entityDefinition->entityName, QStringLiteral("last"));
}

TEST_F(LineHeadersTest, ADynamicsLineIsAddressedByItsKeyOnTheInstance)
{
    auto tab = linesTab(EntityType::msDynamics, QStringLiteral("SalesLines"));
    auto dataArea = std::make_shared<MenuFormField>(QStringLiteral("dataAreaId"));
    dataArea->isPrimaryKey = true;
    tab->entityDefinition->formFields->append(dataArea);
    auto instance = std::make_shared<AppInstance>();
    instance->hostName = QStringLiteral("https://d365.example");
    const Value line{{"dataAreaId", "usmf"}, {"links", Value::array({selfLink("https://h/self", "s")})}};
    LineHeaders::buildFormsForMultipleLines(instance, *tab, Value::array({line}), nullptr);
    const QString path = tab->formLines->front()->entityPath.value_or(QString());
    EXPECT_TRUE(path.startsWith(QStringLiteral("https://d365.example/data/SalesLines("))) << path.toStdString();
}

TEST_F(LineHeadersTest, ValuesBecomeTextsAndEmptyOnesComeFromThePreviousLine)
{
    auto tab = linesTab();
    LineHeaders::buildFormsForMultipleLines(nullptr, *tab, Value::array({Value{{"Quantity", 12}, {"Note", "first"}}}),
                                            nullptr);
    const auto first = tab->formLines->front();
    EXPECT_EQ((*first->formData)["Quantity"], Value("12"));
    EXPECT_EQ(lineFieldNamed(*first, QStringLiteral("Note"))->label, QStringLiteral("Note ")) << "a key without field is labelled";
    // The same line read again with its values blanked takes them from the document it replaces.
    for (const Value &blank : {Value(), Value(""), Value("{}"), Value("NULL")}) {
        SCOPED_TRACE(blank.dump());
        LineHeaders::buildFormsForMultipleLines(nullptr, *tab, Value::array({Value{{"Quantity", blank}, {"Note", "x"}}}),
                                                nullptr);
        const auto line = tab->formLines->front();
        EXPECT_EQ(lineText(*line, QStringLiteral("Quantity")), QStringLiteral("12"));
        EXPECT_EQ((*line->formData)["Note"], Value("x"));
    }
}

TEST_F(LineHeadersTest, ReadonlySettingsAndViewModes)
{
    auto tab = linesTab();
    const Value line{{"Quantity", 1},
                     {"Price", 2},
                     {"qvIsNewElement", true},
                     {"dataDefinition", {{"Quantity", {{"readonly", "1"}}}, {"Price", {{"readonly", "yes"}}}}}};
    tab->formViewMode = std::nullopt;
    LineHeaders::buildFormsForMultipleLines(nullptr, *tab, Value::array({line}), nullptr);
    const auto built = tab->formLines->front();
    EXPECT_EQ(lineFieldNamed(*built, QStringLiteral("Quantity"))->isReadonly, true);
    EXPECT_EQ(lineFieldNamed(*built, QStringLiteral("Price"))->isReadonly, std::nullopt);
    EXPECT_EQ(built->formViewMode, FormViewMode::create);
    tab->formViewMode = FormViewMode::readOnly;
    LineHeaders::buildFormsForMultipleLines(nullptr, *tab, Value::array({line}), nullptr);
    EXPECT_EQ(tab->formLines->front()->formViewMode, FormViewMode::readOnly);
}

// A lines tab is drawn again after every field that refreshes the form: the line documents must
// stay the same objects, so what the user typed is neither lost nor saved from a stale copy.
TEST_F(LineHeadersTest, ATypedEditInAOneLineTabSurvivesRedrawsAndAnAddedLine)
{
    auto tab = linesTab();
    tab->formViewMode = FormViewMode::update;
    Value items = Value::array({Value{{"Quantity", 5}}});
    ASSERT_TRUE(LineHeaders::ensureLineHeaders(nullptr, *tab, items, nullptr));
    const std::shared_ptr<FormHeader> line = tab->formLines->front();
    const auto quantity = lineFieldNamed(*line, QStringLiteral("Quantity"));
    ASSERT_TRUE(quantity);
    line->fieldTexts->setText(*quantity, QStringLiteral("7"));
    line->fieldTexts->setChanged(*quantity);
    (*line->changedData)["Quantity"] = "7";

    for (int redraw = 0; redraw < 3; ++redraw)
        EXPECT_FALSE(LineHeaders::ensureLineHeaders(nullptr, *tab, items, nullptr));
    EXPECT_EQ(tab->formLines->front(), line);

    // A second line makes the documents again: the first keeps the typed text and its changes.
    items.push_back(Value{{"Quantity", 1}});
    ASSERT_TRUE(LineHeaders::ensureLineHeaders(nullptr, *tab, items, nullptr));
    ASSERT_EQ(tab->formLines->size(), 2u);
    const auto rebuilt = tab->formLines->front();
    const auto kept = lineFieldNamed(*rebuilt, QStringLiteral("Quantity"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(rebuilt->fieldTexts->text(*kept), QStringLiteral("7"));
    EXPECT_TRUE(rebuilt->fieldTexts->isChanged(*kept));
    EXPECT_EQ((*rebuilt->changedData)["Quantity"], Value("7"));
    EXPECT_EQ((*rebuilt->formData)["Quantity"], Value("7"));

    // And a third line: still typed.
    items.push_back(Value{{"Quantity", 2}});
    ASSERT_TRUE(LineHeaders::ensureLineHeaders(nullptr, *tab, items, nullptr));
    EXPECT_EQ(lineText(*tab->formLines->front(), QStringLiteral("Quantity")), QStringLiteral("7"));
    EXPECT_EQ(lineText(*(*tab->formLines)[1], QStringLiteral("Quantity")), QStringLiteral("1"));
}

TEST_F(LineHeadersTest, ChildFormsAreCopiedPerLine)
{
    auto tab = linesTab();
    auto child = FormHeader::withData(
        std::make_shared<Value>(Value{{"items", Value::array({Value{{"Quantity", 1}, {"Lot", "A"}}})}}));
    tab->childForms->insert(QStringLiteral("lots"), child);
    LineHeaders::buildFormsForMultipleLines(nullptr, *tab,
                                            Value::array({Value{{"Quantity", 3}}, Value{{"Quantity", 4}}}), nullptr);
    const auto firstCopy = (*tab->formLines)[0]->childForms->value(QStringLiteral("lots"));
    ASSERT_TRUE(firstCopy);
    EXPECT_NE(firstCopy, child);
    EXPECT_EQ((*firstCopy->formData)["items"], Value::array({Value{{"Quantity", 1}, {"Lot", nullptr}}}));
    // The child holds fewer items than the second line's index: copied unchanged.
    EXPECT_EQ((*(*tab->formLines)[1]->childForms->value(QStringLiteral("lots"))->formData)["items"].size(), 1u);
    EXPECT_EQ((*child->formData)["items"][0]["Lot"], Value("A"));
}

TEST_F(LineHeadersTest, RebuildOnlyWhenTheLinesAreMissingOrTheirCountDiffers)
{
    auto tab = linesTab();
    const Value one = Value::array({Value{{"Quantity", 1}}});
    EXPECT_TRUE(LineHeaders::needsRebuild(*tab, one));
    tab->formLines = std::make_shared<FormHeader::Lines>();
    EXPECT_TRUE(LineHeaders::needsRebuild(*tab, one));
    tab->formLines->push_back(FormHeader::noParams());
    EXPECT_FALSE(LineHeaders::needsRebuild(*tab, one));
    EXPECT_TRUE(LineHeaders::needsRebuild(*tab, Value::array()));
}

// The tab's own lines are left for later at any length; a short list of lines of its own (not the
// tab's form data's) is made at once, since a line left for later is made from the tab's own items
// (a new record's blank line was made from nothing, and showed no field).
TEST_F(LineHeadersTest, TheTabsOwnLinesAreLeftForLaterAndAListOfItsOwnIsMadeAtOnce)
{
    const Value three = Value::array({Value{{"Quantity", 1}}, Value{{"Quantity", 2}}, Value{{"Quantity", 3}}});
    auto own = linesTab();
    own->formData = std::make_shared<Value>(Value{{"items", three}});
    ASSERT_TRUE(LineHeaders::ensureLinesToShow(nullptr, *own, own->formData->at("items"), nullptr));
    ASSERT_EQ(own->formLines->size(), 3u);
    EXPECT_FALSE((*own->formLines)[1]) << "three lines of the tab's own, none looked at: none made";
    ASSERT_TRUE(own->lineAt(1));
    EXPECT_EQ(lineText(*own->lineAt(1), QStringLiteral("Quantity")), QStringLiteral("2"));

    auto apart = linesTab();
    apart->formData = std::make_shared<Value>(Value::object());
    ASSERT_TRUE(LineHeaders::ensureLinesToShow(nullptr, *apart, three, nullptr));
    ASSERT_EQ(apart->formLines->size(), 3u);
    ASSERT_TRUE((*apart->formLines)[2]) << "a list of its own: made now";
    EXPECT_EQ(lineText(*(*apart->formLines)[2], QStringLiteral("Quantity")), QStringLiteral("3"));
}

// A tab of more lines than are made at once makes a line's document when it is asked for, from its
// item as it is then; the documents made stay, with what was typed on them, through a rebuild after
// an added line; the check for unsaved edits sees a typed line and passes over the others; and the
// roads that need every line get them all.
TEST_F(LineHeadersTest, ALongTabMakesALineWhenAskedAndKeepsWhatWasTyped)
{
    auto tab = linesTab();
    tab->formViewMode = FormViewMode::update;
    const std::size_t count = LineHeaders::kLinesMadeAtOnce + 100;
    Value items = Value::array();
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(Value{{"Quantity", int(i)}});
    tab->formData = std::make_shared<Value>(Value{{"items", items}});
    ASSERT_TRUE(LineHeaders::ensureLinesToShow(nullptr, *tab, items, nullptr));
    ASSERT_TRUE(tab->formLines);
    ASSERT_EQ(tab->formLines->size(), count);
    EXPECT_TRUE(std::all_of(tab->formLines->begin(), tab->formLines->end(), [](const auto &line) { return !line; }));
    EXPECT_TRUE(FormPendingEdits::of(*tab).empty());

    const std::shared_ptr<FormHeader> line = tab->lineAt(550);
    ASSERT_TRUE(line);
    EXPECT_EQ(lineText(*line, QStringLiteral("Quantity")), QStringLiteral("550"));
    EXPECT_EQ(tab->lineAt(550), line) << "made once, then kept";
    EXPECT_TRUE(FormPendingEdits::of(*tab).empty()) << "a line looked at is no edit";

    const auto quantity = lineFieldNamed(*line, QStringLiteral("Quantity"));
    ASSERT_TRUE(quantity);
    line->fieldTexts->setText(*quantity, QStringLiteral("7"));
    const Value pending = FormPendingEdits::of(*tab);
    ASSERT_TRUE(pending.contains("/550")) << pending.dump();
    EXPECT_EQ(pending["/550"]["typed"]["Quantity"], "7");

    // A line added: the lines are made again, the typed one kept with its text, the others still not.
    items.push_back(Value{{"Quantity", 1000}});
    (*tab->formData)["items"] = items;
    ASSERT_TRUE(LineHeaders::ensureLinesToShow(nullptr, *tab, items, nullptr));
    ASSERT_EQ(tab->formLines->size(), count + 1);
    ASSERT_TRUE((*tab->formLines)[550]);
    EXPECT_EQ(lineText(*(*tab->formLines)[550], QStringLiteral("Quantity")), QStringLiteral("7"));
    EXPECT_EQ(std::count_if(tab->formLines->begin(), tab->formLines->end(), [](const auto &made) { return made != nullptr; }), 1);
    ASSERT_TRUE(tab->lineAt(count));
    EXPECT_EQ(lineText(*tab->lineAt(count), QStringLiteral("Quantity")), QStringLiteral("1000"));

    const FormHeader::Lines &all = tab->allLines();
    EXPECT_EQ(all.size(), count + 1);
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const auto &made) { return made != nullptr; }));
    EXPECT_EQ(lineText(*all[3], QStringLiteral("Quantity")), QStringLiteral("3"));
}

namespace {

// A tab of lines made when looked at, whose definition has a switch, a look-up list that narrows
// another, a text with a default and a plain quantity; line 3's item makes its quantity read-only.
std::shared_ptr<FormHeader> tabOfSharedFields()
{
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("orders/1/child/lines"), QStringLiteral("fscm"),
                                                         EntityType::oracleCloud);
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    const auto add = [&](const char *name) {
        auto field = std::make_shared<MenuFormField>(QString::fromLatin1(name));
        field->label = QString::fromLatin1(name);
        fields->append(field);
        return field;
    };
    add("Quantity");
    add("Active")->inputType = InputType::switchField;
    auto country = add("Country");
    country->inputType = InputType::select;
    country->selectList = std::make_shared<Value>(Value{{"US", "United States"}, {"IN", "India"}});
    country->controlField =
        std::make_shared<ControlField>(Value{{"State", {{"US", Value::array({"CA", "NY"})}}}}, std::nullopt);
    auto state = add("State");
    state->inputType = InputType::select;
    state->originalSelectList = std::make_shared<Value>(Value{{"CA", "California"}, {"NY", "New York"}, {"TX", "Texas"}});
    state->selectList = state->originalSelectList;
    add("Currency")->defaultValue = QStringLiteral("EUR");
    definition->formFields = fields;
    auto tab = FormHeader::withEntity(definition->entityPath, definition);
    tab->formViewMode = FormViewMode::update;
    Value items = Value::array();
    for (int i = 0; i < 8; ++i) {
        Value item{{"Quantity", i}, {"Active", "0"}, {"Country", "IN"}, {"State", ""}, {"Currency", ""}};
        if (i == 3)
            item["dataDefinition"] = Value{{"Quantity", {{"readonly", "1"}}}};
        items.push_back(std::move(item));
    }
    tab->formData = std::make_shared<Value>(Value{{"items", items}});
    (void)LineHeaders::ensureLinesToShow(nullptr, *tab, (*tab->formData)["items"], nullptr);
    return tab;
}

// Everything a line shows or saves of its fields, one line per field.
QString lineState(const FormHeader &line)
{
    QStringList state;
    for (const auto &field : *line.formFields) {
        if (!field)
            continue;
        state << QStringLiteral("%1 text=%2 changed=%3 lookup=%4 readonly=%5/%6 default=%7 list=%8")
                     .arg(field->name.value_or(QString()), line.fieldTexts->text(*field))
                     .arg(int(line.fieldTexts->isChanged(*field)))
                     .arg(int(line.fieldTexts->isFromLookup(*field)))
                     .arg(int(field->isReadonly.value_or(false)))
                     .arg(int(field->isDisabled.value_or(false)))
                     .arg(field->defaultValue.value_or(QStringLiteral("-")),
                          field->selectList ? value::dump(*field->selectList) : QStringLiteral("-"));
    }
    state << value::dump(*line.formData) << value::dump(*line.changedData);
    return state.join(QLatin1Char('\n'));
}

} // namespace

// The lines of a tab stand on one set of field objects; what one line's edit, choice, rule or
// item writes stays with that line. Each road writes line 3 of a tab; line 4, made before, and
// line 5, made after, must read as the same lines of a tab nobody wrote to.
TEST_F(LineHeadersTest, WhatOneLineWritesStaysWithThatLine)
{
    struct Road {
        const char *what;
        std::function<void(FormHeader &line)> write;
    };
    const auto fieldOf = [](FormHeader &line, const char *name) {
        return lineFieldNamed(line, QString::fromLatin1(name));
    };
    const Road roads[] = {
        {"a switch toggled",
         [&](FormHeader &line) {
             ASSERT_TRUE(FieldToggle::toggle(fieldOf(line, "Active").get(), line.fieldTexts.get(), &line,
                                             QStringLiteral("Active"), true, false));
         }},
        {"a choice that narrows another list",
         [&](FormHeader &line) {
             FieldSelect::applyChoice(QStringLiteral("US"), fieldOf(line, "Country").get(), line.fieldTexts.get(),
                                      nullptr, &line, QStringLiteral("Country"));
         }},
        {"a cell typed over",
         [](FormHeader &line) { FormFieldUpdate::writeCellEdit(line, QStringLiteral("Quantity"), QStringLiteral("99")); }},
        {"a default filling an empty value",
         [&](FormHeader &line) {
             (void)FormScreenFieldValues::updateDefaultValueOverride(line, *fieldOf(line, "Currency"), Value(""), nullptr);
         }},
        {"a look-up's mark",
         [&](FormHeader &line) { line.fieldTexts->setFromLookup(*fieldOf(line, "Country")); }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        const auto written = tabOfSharedFields();
        const auto untouched = tabOfSharedFields();
        const std::shared_ptr<FormHeader> before = written->lineAt(4);
        const QString lineBefore = lineState(*written->lineAt(3));
        road.write(*written->lineAt(3));
        EXPECT_NE(lineState(*written->lineAt(3)), lineBefore) << "the road wrote nothing to its line";
        EXPECT_EQ(lineState(*before), lineState(*untouched->lineAt(4))) << "a line made before";
        EXPECT_EQ(lineState(*written->lineAt(5)), lineState(*untouched->lineAt(5))) << "a line made after";
    }

    // A line's item that makes a field read-only makes it so on that line alone.
    const auto tab = tabOfSharedFields();
    EXPECT_EQ(lineFieldNamed(*tab->lineAt(3), QStringLiteral("Quantity"))->isReadonly, true);
    EXPECT_EQ(lineFieldNamed(*tab->lineAt(4), QStringLiteral("Quantity"))->isReadonly, std::nullopt);
    // The narrowed list is line 3's own, and a select shown on it finds it in the line's fields.
    FieldSelect::applyChoice(QStringLiteral("US"), lineFieldNamed(*tab->lineAt(3), QStringLiteral("Country")).get(),
                             tab->lineAt(3)->fieldTexts.get(), nullptr, tab->lineAt(3).get(), QStringLiteral("Country"));
    EXPECT_EQ(lineFieldNamed(*tab->lineAt(3), QStringLiteral("State"))->selectList->size(), 2u);
    EXPECT_EQ(lineFieldNamed(*tab->lineAt(6), QStringLiteral("State"))->selectList->size(), 3u);
    const auto ownState = lineFieldNamed(*tab->lineAt(3), QStringLiteral("State"));
    EXPECT_TRUE(tab->lineAt(3)->entityDefinition->formFields->contains(ownState))
        << "the line's definition holds its own copy too";
    // What no line changed stays one object for every line, and never the definition's own.
    EXPECT_EQ(lineFieldNamed(*tab->lineAt(1), QStringLiteral("Currency")),
              lineFieldNamed(*tab->lineAt(7), QStringLiteral("Currency")));
    EXPECT_NE(lineFieldNamed(*tab->lineAt(1), QStringLiteral("Currency")), tab->entityDefinition->formFields->at(4));
}
