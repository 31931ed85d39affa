/*
 * Checks which control a form field gets and how a value entered in it travels into the record.
 * Records and fields come from two small builders; a write then has to reach the field texts, the
 * form data and the map of changes. That map is keyed by path and row for updateOnChangedData, but
 * holds flat entries for toggles and selects. The dependent select tests add one more step, in
 * which choosing a code narrows the list of another field and signals a rebuild. Global state is
 * reset around the tests that write to records.
 */
#include "core/document/form_header.h"
#include "core/form/field_choices.h"
#include "core/form/field_dispatch.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Takes over the given data and starts with an empty map of changes. An entity definition is
// attached only when a kind is given, so leaving it out tests a record for which no kind was set
// here.
std::shared_ptr<FormHeader> recordOfValues(Value data, std::optional<EntityType> kind = std::nullopt)
{
    auto header = FormHeader::noParams();
    header->formData = std::make_shared<Value>(std::move(data));
    header->changedData = std::make_shared<Value>(Value::object());
    if (kind)
        header->entityDefinition = std::make_shared<EntityDefinition>(QStringLiteral("items"), std::nullopt, kind);
    return header;
}

// Leaving out the kind keeps inputType empty, which the dispatch table treats as a case of its
// own.
std::shared_ptr<MenuFormField> fieldNamed(const QString &name, std::optional<InputType> kind = std::nullopt)
{
    auto field = std::make_shared<MenuFormField>(name);
    field->inputType = kind;
    return field;
}

class FieldValuesTest : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

// ---- dispatch ----

struct DispatchCase {
    // An absent kind is valid input and leads to the text control.
    std::optional<InputType> kind;
    FieldControl control;
};

class FieldDispatchKinds : public testing::TestWithParam<DispatchCase> {};

TEST_P(FieldDispatchKinds, EachKindGetsItsControl)
{
    // The kind is printed on failure because the generated test names carry just an index.
    EXPECT_EQ(FieldDispatch::controlFor(GetParam().kind), GetParam().control) << toValue(GetParam().kind).toStdString();
}

// Several kinds share a control: number and json are edited as text, and date, dateTime and time
// all lead to dateTime. A kind that needs its own control therefore has to leave its present group
// here too.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldDispatchKinds,
    testing::Values(DispatchCase{std::nullopt, FieldControl::text}, DispatchCase{InputType::textField, FieldControl::text},
                    DispatchCase{InputType::text, FieldControl::text}, DispatchCase{InputType::textWoScan, FieldControl::text},
                    DispatchCase{InputType::number, FieldControl::text}, DispatchCase{InputType::json, FieldControl::text},
                    DispatchCase{InputType::button, FieldControl::button},
                    DispatchCase{InputType::switchField, FieldControl::toggle},
                    DispatchCase{InputType::checkBox, FieldControl::toggle},
                    DispatchCase{InputType::select, FieldControl::select},
                    DispatchCase{InputType::searchField, FieldControl::searchCondition},
                    DispatchCase{InputType::date, FieldControl::dateTime},
                    DispatchCase{InputType::dateTime, FieldControl::dateTime},
                    DispatchCase{InputType::time, FieldControl::dateTime},
                    DispatchCase{InputType::defferedSelect, FieldControl::deferredSelect}));

TEST_F(FieldValuesTest, SwitchStartsOnOnlyForTrueAndOne)
{
    EXPECT_TRUE(FieldDispatch::switchStartsOn(QStringLiteral("1")));
    EXPECT_TRUE(FieldDispatch::switchStartsOn(QStringLiteral("true")));
    // The comparison is exact, so "TRUE" and "True" leave the switch off, as do a missing and an
    // empty value.
    for (const auto &off : {std::optional<QString>(), std::optional<QString>(QStringLiteral("0")),
                            std::optional<QString>(QStringLiteral("false")), std::optional<QString>(QStringLiteral("TRUE")),
                            std::optional<QString>(QStringLiteral("True")), std::optional<QString>(QString())})
        EXPECT_FALSE(FieldDispatch::switchStartsOn(off)) << off.value_or(QStringLiteral("<none>")).toStdString();
}

TEST_F(FieldValuesTest, LookUpPathPrefersTheFieldsOwnPath)
{
    FieldArgs args;
    args.defferedSelectListPath = QStringLiteral("callers");
    // With no field set, the caller's path is used. Once the field brings its own lovHrefPath,
    // that one wins although the caller's is still there.
    EXPECT_EQ(FieldDispatch::textLookUpPath(args), QStringLiteral("callers"));
    args.entityFormField = fieldNamed(QStringLiteral("Item"));
    args.entityFormField->lovHrefPath = QStringLiteral("itemsV2");
    EXPECT_EQ(FieldDispatch::textLookUpPath(args), QStringLiteral("itemsV2"));
}

TEST_F(FieldValuesTest, ViewDataNamesTheFieldButNotItsValue)
{
    FieldArgs bare;
    bare.eName = QStringLiteral("Amount");
    // Members that were not set print as null, which fixes the full layout of the line.
    EXPECT_EQ(FieldDispatch::viewData(bare), QStringLiteral("GenericFormField{eName: Amount, eLabel: null, eValue: null, "
                                                           "inputType: null, buttonPath: null, entityType: null}"));
    FieldArgs secret = bare;
    secret.eValue = QStringLiteral("4111-1111");
    secret.inputType = InputType::number;
    const QString line = FieldDispatch::viewData(secret);
    EXPECT_FALSE(line.contains(QStringLiteral("4111"))) << line.toStdString();
    // A present value prints as <set>, so the line still tells a filled field from an empty one
    // without giving its content.
    EXPECT_TRUE(line.contains(QStringLiteral("eValue: <set>"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("inputType: number"))) << line.toStdString();
}

TEST_F(FieldValuesTest, ArgumentsOfARecordFieldComeFromTheFieldAndTheRecord)
{
    auto field = fieldNamed(QStringLiteral("Status"), InputType::select);
    field->label = QStringLiteral("Order status");
    field->isRequired = true;
    field->lovHrefPath = QStringLiteral("statuses");
    // The record is list-shaped, so the value "OPEN" has to come from the first row of "items",
    // not from a flat entry.
    auto record = recordOfValues({{"items", Value::array({{{"Status", "OPEN"}}})}}, EntityType::oracleCloud);
    record->entityPath = QStringLiteral("orders");
    // The index 2 is the field's place in the form and does not choose the data row: the list has
    // one row, and its value is still found.
    const FieldArgs args = FieldArgs::forField(field, record, FieldPlace{.index = 2});
    EXPECT_EQ(args.eName, QStringLiteral("Status"));
    EXPECT_EQ(args.eLabel, QStringLiteral("Order status"));
    EXPECT_EQ(args.eValue, QStringLiteral("OPEN"));
    EXPECT_EQ(args.entityPath, QStringLiteral("orders"));
    EXPECT_EQ(args.index, 2);
    // Compares shared pointers, so both arguments must refer to this very record and not to a copy
    // of it.
    EXPECT_EQ(args.formHeader, record);
    EXPECT_EQ(args.recordFormHeader, record);
    EXPECT_EQ(args.entityType, EntityType::oracleCloud);
    // The field's lovHrefPath is handed on as the list path, so a later look-up has it without
    // asking the field.
    EXPECT_EQ(args.defferedSelectListPath, QStringLiteral("statuses"));
    EXPECT_EQ(args.isRequired, true);
}

// ---- updateOnChangedData ----

struct UpdateCase {
    const char *title;
    Value formData;
    std::optional<EntityType> kind;
    // What the map of changes holds before the call; the cases use it to show which older entries
    // survive.
    Value changedBefore;
    // The row number, which turns into a text key such as "2" in the map of changes.
    int index;
    Value expectedFormData;
    Value expectedChanged;
};

// Repeats the resets of FieldValuesTest because it derives from the parameterised base instead.
class FieldUpdateTable : public testing::TestWithParam<UpdateCase> {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

TEST_P(FieldUpdateTable, WritesEveryPlace)
{
    const UpdateCase &c = GetParam();
    auto record = recordOfValues(c.formData, c.kind);
    *record->changedData = c.changedBefore;
    // The field, the value and the path are the same for the whole table. "invoices/lines" serves
    // as one key and is not split at the slash.
    FormFieldUpdate::updateOnChangedData(QStringLiteral("qty"), "5", QStringLiteral("invoices/lines"), *record, c.index);
    // Comparing the whole maps also catches entries that should not have been written.
    EXPECT_EQ(*record->formData, c.expectedFormData) << c.title;
    EXPECT_EQ(*record->changedData, c.expectedChanged) << c.title;
}

// Older changes are merged, not replaced: with price "3" already under row "2", writing qty to row
// 2 joins that map, while writing it to row 0 adds a sibling "0". The row number matters in the
// changes alone; a plain record takes "5" in its flat entry even for row 2. A local table gets
// both the flat and the nested entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldUpdateTable,
    testing::Values(
        UpdateCase{"plain record, first change on line 2", {{"qty", "1"}}, std::nullopt, Value::object(), 2,
                   {{"qty", "5"}}, {{"invoices/lines", {{"2", {{"qty", "5"}}}}}}},
        UpdateCase{"a second field of the same line joins its map", {{"qty", "1"}}, std::nullopt,
                   {{"invoices/lines", {{"2", {{"price", "3"}}}}}}, 2, {{"qty", "5"}},
                   {{"invoices/lines", {{"2", {{"price", "3"}, {"qty", "5"}}}}}}},
        UpdateCase{"row 0 becomes a sibling of row 2", Value::object(), std::nullopt,
                   {{"invoices/lines", {{"2", {{"price", "3"}}}}}}, 0, {{"qty", "5"}},
                   {{"invoices/lines", {{"2", {{"price", "3"}}}, {"0", {{"qty", "5"}}}}}}},
        UpdateCase{"list-shaped record: the first row takes the value", {{"items", Value::array({{{"qty", "1"}}})}},
                   std::nullopt, Value::object(), 0, {{"items", Value::array({{{"qty", "5"}}})}},
                   {{"invoices/lines", {{"0", {{"qty", "5"}}}}}}},
        UpdateCase{"a local table also gets the flat entry", Value::object(), EntityType::local, Value::object(), 0,
                   {{"qty", "5"}}, {{"qty", "5"}, {"invoices/lines", {{"0", {{"qty", "5"}}}}}}},
        UpdateCase{"null path and row entries are replaced by maps", Value::object(), std::nullopt,
                   {{"invoices/lines", nullptr}}, 1, {{"qty", "5"}}, {{"invoices/lines", {{"1", {{"qty", "5"}}}}}}}),
    [](const testing::TestParamInfo<UpdateCase> &info) { return "case" + std::to_string(info.index); });

TEST_F(FieldValuesTest, WritingTwiceKeepsTheSecondValueEverywhere)
{
    auto record = recordOfValues(Value::object(), EntityType::local);
    FormFieldUpdate::updateOnChangedData(QStringLiteral("qty"), "1", QStringLiteral("p"), *record, 0);
    FormFieldUpdate::updateOnChangedData(QStringLiteral("qty"), "2", QStringLiteral("p"), *record, 0);
    EXPECT_EQ((*record->formData)["qty"], "2");
    EXPECT_EQ((*record->changedData)["qty"], "2");
    // The second write has to replace the value in the nested entry as well, not only in the two
    // flat ones.
    EXPECT_EQ((*record->changedData)["p"]["0"]["qty"], "2");
}

TEST_F(FieldValuesTest, BadShapesFailAndWriteNothing)
{
    struct Bad {
        const char *title;
        Value formData;
        Value changed;
    };
    // Each case breaks one required shape. In the last two the form data itself is fine, so code
    // that wrote it before looking at the changes would leave "5" behind and fail the comparison
    // below.
    const std::vector<Bad> cases = {
        {"form data not a map", Value::array(), Value::object()},
        {"items not a list of maps", {{"items", Value::array({1})}}, Value::object()},
        {"empty items", {{"items", Value::array()}}, Value::object()},
        {"path entry not a map", {{"qty", "1"}}, {{"p", "oops"}}},
        {"row entry not a map", {{"qty", "1"}}, {{"p", {{"0", Value::array()}}}}},
    };
    for (const Bad &c : cases) {
        // The loop runs inside a single test, so the fixture's reset does not separate the cases
        // and is repeated here.
        GlobalStates::reset();
        auto record = recordOfValues(c.formData);
        *record->changedData = c.changed;
        try {
            FormFieldUpdate::updateOnChangedData(QStringLiteral("qty"), "5", QStringLiteral("p"), *record, 0);
            // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW
            // so that the message can be checked too.
            ADD_FAILURE() << c.title << ": no error";
        } catch (const FieldUpdateError &e) {
            EXPECT_STREQ(e.what(), "Unable to update form data") << c.title;
        }
        EXPECT_EQ(*record->formData, c.formData) << c.title;
        EXPECT_EQ(*record->changedData, c.changed) << c.title;
    }
    auto noData = FormHeader::noParams();
    // With no form data at all the same error type is expected, instead of a null dereference.
    noData->formData.reset();
    EXPECT_THROW(FormFieldUpdate::updateOnChangedData(QStringLiteral("qty"), "5", QStringLiteral("p"), *noData, 0),
                 FieldUpdateError);
}

// ---- toggle ----

TEST_F(FieldValuesTest, ToggleWritesOneOrZeroIntoTheFormsTextRecordAndFlatChanges)
{
    auto field = fieldNamed(QStringLiteral("active"), InputType::switchField);
    auto record = recordOfValues({{"active", "1"}});
    record->formFields->push_back(field);
    FormFieldTexts *texts = record->fieldTexts.get();
    // The text is not marked as changed yet, so the starting position passed as the last argument
    // is returned.
    EXPECT_TRUE(FieldToggle::position(field.get(), texts, true));
    // The last two arguments are the new position and the read-only flag: off and editable here.
    ASSERT_TRUE(FieldToggle::toggle(field.get(), texts, record.get(), QStringLiteral("active"), false, false));
    EXPECT_EQ(texts->text(*field), QStringLiteral("0"));
    EXPECT_TRUE(texts->isChanged(*field));
    EXPECT_EQ((*record->formData)["active"], "0");
    // The change is stored directly under the field's name, without the path and row levels that
    // updateOnChangedData uses.
    EXPECT_EQ((*record->changedData)["active"], "0");
    // The text is "0" and marked as changed, so it now outweighs the starting position true.
    EXPECT_FALSE(FieldToggle::position(field.get(), texts, true));
    FieldToggle::toggle(field.get(), texts, record.get(), QStringLiteral("active"), true, false);
    EXPECT_EQ(texts->text(*field), QStringLiteral("1"));
    EXPECT_EQ((*record->formData)["active"], "1");
}

TEST_F(FieldValuesTest, ToggleReadsTheFormsTextOnlyOnceChanged)
{
    auto field = fieldNamed(QStringLiteral("active"));
    auto record = recordOfValues(Value::object());
    record->formFields->push_back(field);
    record->fieldTexts->setText(*field, QStringLiteral("true"));
    const FormFieldTexts *texts = record->fieldTexts.get();
    // The text already says "true" but has not been marked as changed, so the starting position
    // false still counts. Marking it flips the result without touching the text.
    EXPECT_FALSE(FieldToggle::position(field.get(), texts, false));
    record->fieldTexts->setChanged(*field);
    EXPECT_TRUE(FieldToggle::position(field.get(), texts, false));
    // Without a field there is no text to look up, so the starting position is returned.
    EXPECT_TRUE(FieldToggle::position(nullptr, texts, true));
}

TEST_F(FieldValuesTest, ReadOnlyOrFieldlessToggleDoesNotMove)
{
    auto field = fieldNamed(QStringLiteral("active"));
    auto record = recordOfValues({{"active", "1"}});
    record->formFields->push_back(field);
    FormFieldTexts *texts = record->fieldTexts.get();
    // The final true makes the toggle read-only; the next call is editable but has no field. Both
    // return false.
    EXPECT_FALSE(FieldToggle::toggle(field.get(), texts, record.get(), QStringLiteral("active"), false, true));
    EXPECT_FALSE(FieldToggle::toggle(nullptr, texts, record.get(), QStringLiteral("active"), false, false));
    EXPECT_FALSE(texts->isChanged(*field));
    // A refused toggle must not even create an entry in the texts, since an entry would look like
    // a value for the field.
    EXPECT_FALSE(texts->contains(QStringLiteral("active")));
    EXPECT_EQ((*record->formData)["active"], "1");
    EXPECT_TRUE(record->changedData->empty());
}

// ---- select ----

TEST_F(FieldValuesTest, SelectOffersTheFieldsListElseTheCallers)
{
    auto field = fieldNamed(QStringLiteral("status"));
    auto caller = std::make_shared<Value>(Value{{"A", "Caller A"}});
    EXPECT_EQ(FieldSelect::choices(field.get(), caller), (std::vector<FieldSelect::Choice>{{"A", "Caller A"}}));
    // An empty list on the field counts as no list, so the caller's single choice is still
    // offered.
    field->selectList = std::make_shared<Value>(Value::object());
    EXPECT_EQ(FieldSelect::choices(field.get(), caller).size(), 1u);
    // Codes and labels are trimmed on the way out: " A " with " Open " is offered as "A" with
    // "Open".
    field->selectList = std::make_shared<Value>(Value{{" A ", " Open "}, {"C", "Closed"}});
    EXPECT_EQ(FieldSelect::choices(field.get(), caller),
              (std::vector<FieldSelect::Choice>{{"A", "Open"}, {"C", "Closed"}}));
}

TEST_F(FieldValuesTest, SelectChosenCodeIsTheTrimmedCurrentValueWhenItIsACode)
{
    const std::vector<FieldSelect::Choice> choices{{"A", "Open"}, {"null", "Null code"}};
    // The value is trimmed before it is compared, and the trimmed code is what comes back.
    EXPECT_EQ(FieldSelect::chosenCode(QStringLiteral(" A "), choices), QStringLiteral("A"));
    EXPECT_EQ(FieldSelect::chosenCode(QStringLiteral("B"), choices), std::nullopt);
    // The text "null" stands for no value, so it selects nothing even though the list has an entry
    // with that code.
    EXPECT_EQ(FieldSelect::chosenCode(QStringLiteral("null"), choices), std::nullopt);
    auto field = fieldNamed(QStringLiteral("status"));
    auto record = recordOfValues(Value::object());
    record->formFields->push_back(field);
    const FormFieldTexts *texts = record->fieldTexts.get();
    EXPECT_EQ(FieldSelect::currentValue(field.get(), texts, QStringLiteral("A")), QStringLiteral("A"));
    record->fieldTexts->setText(*field, QStringLiteral("C"));
    record->fieldTexts->setChanged(*field);
    // Once the field's text is changed, it takes precedence over the value passed in.
    EXPECT_EQ(FieldSelect::currentValue(field.get(), texts, QStringLiteral("A")), QStringLiteral("C"));
}

TEST_F(FieldValuesTest, SelectIsReadOnlyAfterInsertOnlyInUpdateMode)
{
    auto field = fieldNamed(QStringLiteral("status"));
    field->isReadonlyAfterInsert = true;
    auto record = recordOfValues(Value::object());
    record->formViewMode = FormViewMode::update;
    EXPECT_TRUE(FieldSelect::isReadOnly(std::nullopt, record.get(), field.get()));
    record->formViewMode = FormViewMode::create;
    EXPECT_FALSE(FieldSelect::isReadOnly(std::nullopt, record.get(), field.get()));
    // The caller's true holds in create mode as well, where the field's own flag has no effect.
    EXPECT_TRUE(FieldSelect::isReadOnly(true, record.get(), field.get()));
}

// A country field controls the states its record's state field offers.
class DependentSelects : public FieldValuesTest {
protected:
    void SetUp() override
    {
        // The base reset has to run first; the fields and the record are then built on the fresh
        // state.
        FieldValuesTest::SetUp();
        country = fieldNamed(QStringLiteral("country"), InputType::select);
        country->selectList = std::make_shared<Value>(Value{{"US", "United States"}, {"IN", "India"}});
        // Maps the controlled field's name to the codes it may offer for each country: "US" allows
        // CA and NY, "IN" allows KA. TX belongs to neither.
        country->controlField = std::make_shared<ControlField>(
            Value{{"state", {{"US", Value::array({"CA", "NY"})}, {"IN", Value::array({"KA"})}}}}, std::nullopt);
        state = fieldNamed(QStringLiteral("state"), InputType::select);
        // " NY" has a leading space while the control map says "NY", so narrowing must trim for
        // the comparison and yet keep the key as it stands.
        state->originalSelectList =
            std::make_shared<Value>(Value{{"CA", "California"}, {" NY", "New York"}, {"TX", "Texas"}, {"KA", "Karnataka"}});
        // Both pointers share one object at first. Narrowing therefore has to put a new list into
        // selectList; editing it in place would shrink the original as well.
        state->selectList = state->originalSelectList;
        // A second field with the same name, to show that a choice also reaches other fields of
        // that name in the record.
        twin = fieldNamed(QStringLiteral("country"));
        record = recordOfValues(Value::object());
        record->formFields->push_back(country);
        record->formFields->push_back(state);
        record->formFields->push_back(twin);
    }
    std::shared_ptr<MenuFormField> country, state, twin;
    std::shared_ptr<FormHeader> record;
};

TEST_F(DependentSelects, ChoosingACountryNarrowsTheStatesAndRebuildsSelects)
{
    // The spy has to exist before the choice, because it counts signals from its creation on.
    QSignalSpy rebuilds(&ScreenState::changeNotifiers(), &ChangeNotifiers::setStateSelectFieldsChanged);
    TextController caller;
    FieldSelect::applyChoice(QStringLiteral(" US "), country.get(), record->fieldTexts.get(), &caller, record.get(),
                             QStringLiteral("country"));
    EXPECT_EQ(*state->selectList, (Value{{"CA", "California"}, {" NY", "New York"}}));
    // The full list keeps its four entries, since the next choice has to start from it again.
    EXPECT_EQ(state->originalSelectList->size(), 4u);
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_EQ(caller.text(), QStringLiteral("US"));
    EXPECT_EQ(record->fieldTexts->text(*country), QStringLiteral("US"));
    EXPECT_TRUE(record->fieldTexts->isChanged(*country));
    EXPECT_EQ((*record->formData)["country"], "US");
    EXPECT_EQ((*record->changedData)["country"], "US");
    EXPECT_EQ(record->fieldTexts->text(*twin), QStringLiteral("US"));
    EXPECT_TRUE(record->fieldTexts->isChanged(*twin));

    // KA was dropped by the first choice, so it can reappear only if narrowing starts from the
    // original list and not from the current one. The call also shows that a missing controller is
    // accepted.
    FieldSelect::applyChoice(QStringLiteral("IN"), country.get(), record->fieldTexts.get(), nullptr, record.get(),
                             QStringLiteral("country"));
    EXPECT_EQ(*state->selectList, (Value{{"KA", "Karnataka"}}));
    EXPECT_EQ(rebuilds.count(), 2);
}

TEST_F(DependentSelects, ACodeWithoutAnEntryKeepsTheStatesButIsStillWritten)
{
    // France can be chosen, but the control map has no entry for "FR". The four states then stay
    // on offer instead of becoming an empty list, and the chosen code still reaches the record.
    country->selectList = std::make_shared<Value>(Value{{"FR", "France"}});
    FieldSelect::applyChoice(QStringLiteral("FR"), country.get(), record->fieldTexts.get(), nullptr, record.get(),
                             QStringLiteral("country"));
    EXPECT_EQ(state->selectList->size(), 4u);
    EXPECT_EQ((*record->formData)["country"], "FR");
}

} // namespace
