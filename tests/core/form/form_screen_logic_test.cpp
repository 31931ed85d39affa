/*
 * Checks the parts of the form screen that work without widgets: derived values, required fields,
 * the choice and preparation of a save, the records and body of a tab, field groups, defaults,
 * cards and the loading of another tab's data. The tests build a small document in memory with
 * logicDocument() and logicField(), call one static function and compare its answer, and often
 * also what it wrote into the document. Calls within a test often share one document or flag on
 * purpose, because a repeated call must not add, move or fetch the same thing twice; their order
 * therefore matters. Tests that touch defaults or cached lists reset the global state first.
 */
#include "core/document/form_header.h"
#include "core/form/form_screen_cards.h"
#include "core/form/form_screen_field_values.h"
#include "core/form/form_screen_groups.h"
#include "core/form/form_screen_other_tab.h"
#include "core/form/form_screen_records.h"
#include "core/form/form_screen_save.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/menu_form_field.h"
#include "core/record/form_entity_action.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// An absent group is not the same as an empty one: the grouping tests rely on a field without a
// group being placed by the code under test. Each call makes a new object, which matters because
// grouping and defaults write back into the field.
std::shared_ptr<MenuFormField> logicField(const QString &name, std::optional<QString> group = std::nullopt,
                                          std::optional<QString> defaultValue = std::nullopt)
{
    auto field = std::make_shared<MenuFormField>(name);
    field->fieldGroup = std::move(group);
    field->defaultValue = std::move(defaultValue);
    return field;
}

// The given fields go into the entity definition, not into the document's own `formFields`; tests
// that need header fields add those themselves. The path "orders" turns up again in expected
// results, as the key above line changes and as the prefix of a child entity's name.
std::shared_ptr<FormHeader> logicDocument(Value data, EntityType kind = EntityType::oracleCloud,
                                          QList<std::shared_ptr<MenuFormField>> definitionFields = {})
{
    auto definition = std::make_shared<EntityDefinition>();
    definition->entityType = kind;
    definition->entityPath = QStringLiteral("orders");
    definition->formFields = std::make_shared<EntityDefinition::FieldList>(std::move(definitionFields));
    auto document = FormHeader::withData(std::make_shared<Value>(std::move(data)), definition);
    document->entityPath = QStringLiteral("orders");
    return document;
}

// ---- Derived values -----------------------------------------------------------------------------

struct DeriveCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char *name;
    QString defaultValue;
    Value data;
    FormViewMode mode;
    // The form's data after the call. It is kept apart from the expected changes because create
    // mode fills the data and leaves the changes empty.
    Value expectedData;
    Value expectedChanged;
};

class DerivedValues : public testing::TestWithParam<DeriveCase> {};

// The field `part` is known only through the definition and has no value in the data, so a `part`
// in the result can only come from its default, a count followed by a field name in double braces.
TEST_P(DerivedValues, TakeTheNthPieceOfTheReferencedField)
{
    const DeriveCase &c = GetParam();
    auto document = logicDocument(c.data, EntityType::oracleCloud,
                                  {logicField(QStringLiteral("part"), std::nullopt, c.defaultValue)});
    document->formViewMode = c.mode;
    FormScreenSave::deriveFieldValues(*document);
    EXPECT_EQ(*document->formData, c.expectedData);
    EXPECT_EQ(*document->changedData, c.expectedChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedValues,
    testing::Values(
        DeriveCase{"header", "2{{code}}", Value{{"code", "AB-CD-EF"}}, FormViewMode::update,
                   Value{{"code", "AB-CD-EF"}, {"part", "CD"}}, Value{{"part", "CD"}}},
        DeriveCase{"createModeChangesNothingElse", "2{{ code }}", Value{{"code", "AB-CD-EF"}}, FormViewMode::create,
                   Value{{"code", "AB-CD-EF"}, {"part", "CD"}}, Value::object()},
        DeriveCase{"countZero", "0{{code}}", Value{{"code", "AB-CD"}}, FormViewMode::update, Value{{"code", "AB-CD"}},
                   Value::object()},
        DeriveCase{"countTooLarge", "4{{code}}", Value{{"code", "AB-CD-EF"}}, FormViewMode::update,
                   Value{{"code", "AB-CD-EF"}}, Value::object()},
        DeriveCase{"noCount", "{{code}}", Value{{"code", "AB-CD"}}, FormViewMode::update, Value{{"code", "AB-CD"}},
                   Value::object()},
        DeriveCase{"noSeparator", "1{{code}}", Value{{"code", "ABCD"}}, FormViewMode::update, Value{{"code", "ABCD"}},
                   Value::object()},
        DeriveCase{"lines", "2{{code}}",
                   Value{{"items", Value::array({Value{{"code", "A|B"}}, Value{{"other", 1}}, Value{{"code", "C|D"}}})}},
                   FormViewMode::update,
                   Value{{"items", Value::array({Value{{"code", "A|B"}, {"part", "B"}}, Value{{"other", 1}},
                                                 Value{{"code", "C|D"}, {"part", "D"}}})}},
                   Value{{"orders", Value{{"0", Value{{"part", "B"}}}, {"2", Value{{"part", "D"}}}}}}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Required fields ----------------------------------------------------------------------------

TEST(MissingRequiredFields, CoverHeaderLinesAndChildFormsOncePerPlace)
{
    // The expected list follows the walk through the document: header fields, header lines, then
    // the child form's fields and its lines. A name is listed once for each place where it is
    // missing, so "Quantity" appears three times, twice for header lines and once for the child's
    // line.
    auto document = logicDocument(Value{{"Supplier", "null"}, {"Buyer", "Kim"}});
    auto required = [](const QString &name) {
        auto field = logicField(name);
        field->isRequired = true;
        return field;
    };
    document->formFields->push_back(required(QStringLiteral("Supplier")));  // "null" counts as none
    document->formFields->push_back(required(QStringLiteral("Buyer")));     // has a value
    auto typed = required(QStringLiteral("Currency"));                      // only on screen
    document->formFields->push_back(typed);
    // The data holds no "Currency"; the text typed on screen is enough for the field to count as
    // filled.
    document->fieldTexts->setText(*typed, QStringLiteral("EUR"));
    auto notPosted = required(QStringLiteral("Total"));
    // A required field that is not posted is left out of the answer even though it has no value,
    // so "Total" does not appear below.
    notPosted->isNotPosted = true;
    document->formFields->push_back(notPosted);
    // Both the empty text and the text "{}" count as no value, so two of these three lines are
    // reported and the line with "3" is not.
    for (const char *quantity : {"", "{}", "3"}) {
        auto line = FormHeader::withData(std::make_shared<Value>(Value{{"Quantity", quantity}}));
        line->formFields->push_back(required(QStringLiteral("Quantity")));
        document->formLines->push_back(line);
    }
    // Neither the child form nor its line has any data, so both of their required fields are
    // missing. This shows that the check goes down into child forms and on into the lines of
    // those.
    auto child = FormHeader::withData(std::make_shared<Value>(Value::object()));
    child->formFields->push_back(required(QStringLiteral("Note")));
    auto childLine = FormHeader::withData(std::make_shared<Value>(Value::object()));
    childLine->formFields->push_back(required(QStringLiteral("Quantity")));
    child->formLines->push_back(childLine);
    document->childForms->insert(QStringLiteral("notes"), child);

    EXPECT_EQ(FormScreenSave::missingMandatoryFields(*document),
              (QStringList{"Supplier", "Quantity", "Quantity", "Note", "Quantity"}));
}

// ---- Save roads ---------------------------------------------------------------------------------

struct RoadCase {
    const char *name;
    std::optional<EntityType> kind; // absent: no definition
    bool isCloud;
    bool isNewForm;
    FormScreenSave::SaveRoad road;
};

class SaveRoads : public testing::TestWithParam<RoadCase> {};

// The test passes the kind through the document's definition and the two flags as arguments, the
// three inputs that decide the road.
TEST_P(SaveRoads, AreChosenByKindAndFlags)
{
    const RoadCase &c = GetParam();
    auto document = logicDocument(Value{{"a", "1"}}, c.kind.value_or(EntityType::Others));
    // The helper always attaches a definition, so the case without a kind has to remove it again;
    // the kind passed above is then of no account.
    if (!c.kind)
        document->entityDefinition.reset();
    EXPECT_EQ(FormScreenSave::chooseSaveRoad(*document, c.isCloud, c.isNewForm), c.road);
}

// Oracle Cloud and QuickBooks documents go to the cloud even with the cloud flag off, whereas the
// `Others` case without the flag is not saved and the zanREST case with it is. For a local
// document the new-form flag picks between the two local roads, and a set cloud flag does not draw
// an existing one to the cloud. Without a definition nothing is saved, whatever the flag says.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRoads,
    testing::Values(RoadCase{"noDefinition", std::nullopt, true, false, FormScreenSave::SaveRoad::notSaved},
                    RoadCase{"oracle", EntityType::oracleCloud, false, false, FormScreenSave::SaveRoad::cloud},
                    RoadCase{"quickBooks", EntityType::quickBooks, false, true, FormScreenSave::SaveRoad::cloud},
                    RoadCase{"othersWithoutCloud", EntityType::Others, false, false, FormScreenSave::SaveRoad::notSaved},
                    RoadCase{"othersWithCloud", EntityType::zanREST, true, false, FormScreenSave::SaveRoad::cloud},
                    RoadCase{"localExisting", EntityType::local, true, false, FormScreenSave::SaveRoad::local},
                    RoadCase{"localNew", EntityType::local, false, true, FormScreenSave::SaveRoad::newLocal}),
    [](const auto &info) { return std::string(info.param.name); });

// A normal save sends just the changes gathered so far, but a new local record has no stored copy
// to change, so its whole data must become the changes.
TEST(PrepareSave, StampsEveryRoadAndSendsANewLocalRecordWhole)
{
    // The time is passed in rather than read from the clock, so the stamp can be compared exactly,
    // on the event and on the document alike.
    const QDateTime now(QDate(2024, 3, 7), QTime(10, 0));
    for (const auto road : {FormScreenSave::SaveRoad::cloud, FormScreenSave::SaveRoad::local}) {
        auto document = logicDocument(Value{{"a", "1"}});
        (*document->changedData)["a"] = "1";
        const auto event = FormScreenSave::prepareSave(*document, road, now);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->updateRequestedAt, now);
        EXPECT_EQ(document->updateRequestedAt, now);
        EXPECT_EQ(*document->changedData, (Value{{"a", "1"}})) << "the changes gathered while editing";
    }
    // Nothing is put into the changes here, so both keys found there afterwards were copied from
    // the form's data.
    auto fresh = logicDocument(Value{{"a", "1"}, {"b", 2}}, EntityType::local);
    ASSERT_TRUE(FormScreenSave::prepareSave(*fresh, FormScreenSave::SaveRoad::newLocal, now));
    EXPECT_EQ(*fresh->changedData, (Value{{"a", "1"}, {"b", 2}}));
    // The road that does not save yields no event, so a caller must test the answer before using
    // it.
    EXPECT_FALSE(FormScreenSave::prepareSave(*fresh, FormScreenSave::SaveRoad::notSaved, now));
}

// ---- Records of a tab ---------------------------------------------------------------------------

TEST(TabRecords, ItemsListsActionsAndTheRecordItself)
{
    const FormTabTitle basics{QStringLiteral("Basics"), QStringLiteral("Basics"), std::nullopt};
    const FormTabTitle actions{QStringLiteral("Actions"), QStringLiteral("Actions"), std::nullopt};
    auto record = logicDocument(Value{{"a", 1}});
    // A record without `items` is its own single record, which lets a plain header document be
    // shown through the same list as one with lines.
    EXPECT_EQ(*FormScreenRecords::tabRecords(record.get(), basics), Value::array({Value{{"a", 1}}}));
    // The Actions tab still gets one record when there are no actions; its `links` list is then
    // empty, and the record's own value `a` is not carried over.
    EXPECT_EQ(*FormScreenRecords::tabRecords(record.get(), actions),
              Value::array({Value{{"links", Value::array()}}}));
    auto lines = logicDocument(Value{{"items", Value::array({Value{{"n", 1}}, Value{{"n", 2}}})}});
    EXPECT_EQ(FormScreenRecords::tabRecords(lines.get(), basics)->size(), 2u);
    // When `items` exists but is not a list, the answer is an empty list; it does not fall back to
    // the record itself. A null document gives an empty list too, so callers need no check of
    // their own.
    auto odd = logicDocument(Value{{"items", "not a list"}});
    EXPECT_EQ(*FormScreenRecords::tabRecords(odd.get(), basics), Value::array());
    EXPECT_EQ(*FormScreenRecords::tabRecords(nullptr, basics), Value::array());
    EXPECT_EQ(FormScreenRecords::noElementsText(basics), QStringLiteral("No elements defined for Basics"));
}

// The Actions tab shows the actions the loaders collected, in order, as action links; an action
// without a type is a GET. The record's own values and lines never reach that tab.
TEST(TabRecords, TheActionsTabListsTheRecordsActionsAsLinks)
{
    const FormTabTitle actions{QStringLiteral("Actions"), QStringLiteral("Actions"), std::nullopt};
    auto record = logicDocument(Value{{"items", Value::array({Value{{"n", 1}}})}});
    const auto action = [](const char *name, const char *link, std::optional<QString> type, std::optional<QString> kind) {
        auto a = std::make_shared<FormEntityAction>();
        a->name = QString::fromLatin1(name);
        a->link = QString::fromLatin1(link);
        a->actionType = std::move(type);
        a->kind = std::move(kind);
        return a;
    };
    record->formEntityActions->push_back(
        action("Approve", "https://h/orders/1/action/approve", QStringLiteral("POST"), QStringLiteral("other")));
    record->formEntityActions->push_back(action("Print", "https://h/orders/1/action/print", std::nullopt, std::nullopt));
    // The type here is present but empty, unlike the absent one of "Print"; both must end up as
    // GET.
    record->formEntityActions->push_back(action("Close", "https://h/orders/1/action/close", QString(), std::nullopt));
    // `rel` and `actionMethod` are the same on each link, while `href`, `name`, `kind` and
    // `actionType` come from the action. A missing kind is written as null, so the key is still
    // there.
    const Value links = Value::array(
        {Value{{"href", "https://h/orders/1/action/approve"}, {"name", "Approve"}, {"kind", "other"}, {"rel", "action"},
               {"actionType", "POST"}, {"actionMethod", "MANUAL"}},
         Value{{"href", "https://h/orders/1/action/print"}, {"name", "Print"}, {"kind", nullptr}, {"rel", "action"},
               {"actionType", "GET"}, {"actionMethod", "MANUAL"}},
         Value{{"href", "https://h/orders/1/action/close"}, {"name", "Close"}, {"kind", nullptr}, {"rel", "action"},
               {"actionType", "GET"}, {"actionMethod", "MANUAL"}}});
    EXPECT_EQ(*FormScreenRecords::tabRecords(record.get(), actions), Value::array({Value{{"links", links}}}));
}

// The first record has an attachment link to move, the second already has attachments and no
// links. The move must neither wipe the second record's list nor, on a repeated run, the list it
// built for the first.
TEST(TabRecords, AttachmentLinksMoveOnceAndOnlyOnce)
{
    Value records = Value::array(
        {Value{{"links", Value::array({Value{{"name", "a"}, {"group", "attachment"}}, Value{{"name", "b"}}})}},
         Value{{"links", Value::array()}, {"attachments", Value::array({Value{{"name", "kept"}}})}}});
    FormScreenRecords::splitAttachments(records);
    // The split works in place, so a copy is taken here to compare with after the second run. By
    // then no link of the attachment group is left, and the attachments moved earlier must
    // survive.
    const Value once = records;
    EXPECT_EQ(records[0]["links"], Value::array({Value{{"name", "b"}}}));
    EXPECT_EQ(records[0]["attachments"], Value::array({Value{{"name", "a"}, {"group", "attachment"}}}));
    EXPECT_EQ(records[1]["attachments"], Value::array({Value{{"name", "kept"}}}));
    FormScreenRecords::splitAttachments(records);
    EXPECT_EQ(records, once);
}

// The four calls that share `once` must stay in this order. The flag starts false, the call with a
// single record on Basics sets it, and the next call, now with two records, depends on it to keep
// the single-record layout. The lines tab gets the lines body even for one record.
TEST(TabBody, SingleRecordTabsKeepTheirLayoutNoFormDocumentsGetThePage)
{
    const FormTabTitle basics{QStringLiteral("Basics"), QStringLiteral("Basics"), std::nullopt};
    const FormTabTitle lines{QStringLiteral("lines"), QStringLiteral("orders_lines"), std::nullopt};
    auto document = logicDocument(Value::object());
    bool once = false;
    using Body = FormScreenRecords::TabBody;
    EXPECT_EQ(FormScreenRecords::chooseTabBody(document.get(), basics, Value::array(), once), Body::noElements);
    EXPECT_EQ(FormScreenRecords::chooseTabBody(document.get(), lines, Value::array({1}), once), Body::lines);
    EXPECT_EQ(FormScreenRecords::chooseTabBody(document.get(), basics, Value::array({1}), once), Body::singleRecord);
    EXPECT_EQ(FormScreenRecords::chooseTabBody(document.get(), basics, Value::array({1, 2}), once), Body::singleRecord)
        << "a body that once showed one record keeps that layout";
    // The read-only mode without a form comes before the other rules: the tab that gave the lines
    // body above now gives the page.
    document->formViewMode = FormViewMode::noFormReadOnly;
    EXPECT_EQ(FormScreenRecords::chooseTabBody(document.get(), lines, Value::array({1, 2}), once), Body::nonFormPage);
}

// A record is recognised by its marker key, and the answer says whether it was such a record. The
// call is made twice because a rebuild may pass the same record again: it must still answer true,
// but the definition stays at three fields, its own `a` and two added ones. A record without the
// marker answers false.
TEST(NewEntityDefinitionRecord, SwitchesToCreateAndAddsItsFieldsOnce)
{
    auto document = logicDocument(Value::object(), EntityType::local, {logicField(QStringLiteral("a"))});
    const Value record{{"zanDoroNewEntityDefinition", true}, {"zanDoroParentPrimaryKeyValue", 7}};
    EXPECT_TRUE(FormScreenRecords::prepareNewEntityDefinition(*document, record));
    EXPECT_TRUE(FormScreenRecords::prepareNewEntityDefinition(*document, record));
    EXPECT_EQ(document->formViewMode, FormViewMode::create);
    // The parent's key value is filed as a change of line "0" under the entity path, the same
    // layout that derived line values use.
    EXPECT_EQ((*document->changedData)["orders"]["0"]["zanDoroParentPrimaryKeyValue"], 7);
    EXPECT_EQ(document->entityDefinition->formFields->size(), 3);
    EXPECT_FALSE(FormScreenRecords::prepareNewEntityDefinition(*document, Value{{"a", 1}}));
}

// ---- Field groups -------------------------------------------------------------------------------

QStringList groupSummary(const FieldGroups &groups)
{
    // Writes each group as "name:field,field" in group order, so one comparison covers which
    // groups exist, their order and the order of fields inside them. A group without fields still
    // shows, as in "DEFAULT:".
    QStringList summary;
    for (const QString &group : groups.groupNames) {
        QStringList names;
        for (const auto &field : groups.fieldsOf(group))
            names << field->name.value_or(QString());
        summary << group + QLatin1Char(':') + names.join(QLatin1Char(','));
    }
    return summary;
}

struct GroupCase {
    const char *name;
    Value record;
    // These field objects are made once, when the cases are built, and grouping may write into a
    // field; hence the copies taken in the test body.
    QList<std::shared_ptr<MenuFormField>> definitionFields;
    bool withDefinition;
    QStringList expected;
};

class RecordGroups : public testing::TestWithParam<GroupCase> {};

TEST_P(RecordGroups, PlaceEveryKeyOnce)
{
    const GroupCase &c = GetParam();
    QList<std::shared_ptr<MenuFormField>> fields;
    for (const auto &field : c.definitionFields) // each run gets its own field objects
        fields << std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
    auto document = logicDocument(c.record, EntityType::oracleCloud, fields);
    // The definition is dropped after the document is built, so the record's keys are then the
    // sole source of fields.
    if (!c.withDefinition)
        document->entityDefinition.reset();
    EXPECT_EQ(groupSummary(FormScreenGroups::groupRecordFields(*document, c.record)), c.expected);
}

// Groups named by the definition come between DEFAULT and attachments; keys without a field go to
// REFERENCE, which is added after those. The special groups need the whole key, in any case shown
// here: "LINKS" gets its own group and "Attachments" joins attachments, but "linksList" is an
// ordinary reference. The key `lastName` is matched to the field `last_name`, so it does not get a
// second, made-up field.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordGroups,
    testing::Values(
        GroupCase{"oneMetadataGroup", Value{{"a", 1}, {"b", 2}},
                  {logicField(QStringLiteral("a"), QStringLiteral("Main")),
                   logicField(QStringLiteral("b"), QStringLiteral("Main"))},
                  true, {"DEFAULT:", "Main:a,b", "attachments:"}},
        GroupCase{"noMetadata", Value{{"x", 1}, {"LINKS", Value::array()}, {"linksList", 1}},
                  {}, true, {"DEFAULT:", "attachments:", "REFERENCE:x,linksList", "LINKS:LINKS"}},
        GroupCase{"snakeFieldMatchesCamelKey", Value{{"lastName", "Li"}, {"Attachments", Value::array()}},
                  {logicField(QStringLiteral("last_name"), QStringLiteral("Person"))}, true,
                  {"DEFAULT:", "Person:last_name", "attachments:Attachments"}},
        GroupCase{"withoutDefinition", Value{{"id", 1}, {"qvNewElementId", "9"}}, {}, false,
                  {"DEFAULT:", "attachments:", "REFERENCE:id,qvNewElementId"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Within one record, `name` with the value "NewElement" comes out read-only and `orderDate` does
// not. The label is made by splitting the key at its capital letter, and the blank at its end is
// part of the expected text.
TEST(RecordGroups, MadeUpFieldsOfANewLineAreReadOnlyAndLabelledInWords)
{
    auto document = logicDocument(Value::object());
    const Value record{{"name", "NewElement"}, {"orderDate", "x"}};
    const FieldGroups groups = FormScreenGroups::groupRecordFields(*document, record);
    const auto fields = groups.fieldsOf(QStringLiteral("REFERENCE"));
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->isReadonly, true);
    EXPECT_NE(fields[1]->isReadonly, true);
    EXPECT_EQ(fields[1]->label, QStringLiteral("Order Date "));
}

// The definition puts `a` in group "G", but the document's own field `a` has no group and is the
// one used, as the same object and not a copy. The first call writes REFERENCE into it. The second
// call therefore knows the group from the start and lists REFERENCE before attachments, where the
// first listed it after.
TEST(RecordGroups, HeaderFieldsAreUsedInPlaceOnceTheHeaderListCaughtUp)
{
    auto document = logicDocument(Value::object(), EntityType::oracleCloud, {logicField(QStringLiteral("a"), "G")});
    auto own = logicField(QStringLiteral("a"));
    document->formFields->push_back(own);
    const FieldGroups first = FormScreenGroups::groupRecordFields(*document, Value{{"a", 1}});
    EXPECT_EQ(groupSummary(first), (QStringList{"DEFAULT:", "attachments:", "REFERENCE:a"}))
        << "a header field without group is placed by the key pass";
    EXPECT_EQ(first.fieldsOf(QStringLiteral("REFERENCE")).first(), own);
    EXPECT_EQ(own->fieldGroup, QStringLiteral("REFERENCE"));
    const FieldGroups second = FormScreenGroups::groupRecordFields(*document, Value{{"a", 1}});
    EXPECT_EQ(groupSummary(second), (QStringList{"DEFAULT:", "REFERENCE:a", "attachments:"}));
}

// Unlike the grouping for forms, a definition field without a group goes to DEFAULT and has that
// name written into it. There is no attachments group here, so the key `attachments` is an
// ordinary reference, while `links` keeps a group of its own.
TEST(NonFormGroups, EveryKeyLeftGetsAMadeUpFieldAndNoAttachmentsGroup)
{
    auto groupless = logicField(QStringLiteral("a"));
    auto document = logicDocument(Value::object(), EntityType::oracleCloud,
                                  {groupless, logicField(QStringLiteral("last_name"), "P")});
    const Value record{{"a", 1}, {"lastName", "x"}, {"attachments", 2}, {"links", 3}};
    const FieldGroups groups = FormScreenGroups::groupNonFormRecordFields(*document, &record);
    EXPECT_EQ(groupSummary(groups), (QStringList{"DEFAULT:a", "P:last_name", "REFERENCE:attachments", "LINKS:links"}));
    EXPECT_EQ(groupless->fieldGroup, QStringLiteral("DEFAULT"));
}

// ---- Defaults -----------------------------------------------------------------------------------

struct DefaultCase {
    const char *name;
    std::optional<QString> defaultValue;
    Value stored;
    // The date itself cannot be written into the table, since it depends on the day the test runs;
    // the test checks instead that a value is there and differs from the stored one.
    bool expectToday;          // the shown value is the token's value now
    std::optional<QString> shown; // else this value (absent: null)
    bool changed;
};

class FieldDefaults : public testing::TestWithParam<DefaultCase> {};

// The document's data stays empty and the stored value is passed as an argument, so the changed
// mark can only come from the default being applied.
TEST_P(FieldDefaults, ApplyOnlyWithoutAStoredValueExceptAlwaysTokens)
{
    const DefaultCase &c = GetParam();
    GlobalStates::reset();
    auto document = logicDocument(Value::object());
    MenuFormField field(QStringLiteral("ShipDate"));
    field.defaultValue = c.defaultValue;
    const Value shown = FormScreenFieldValues::updateDefaultValueOverride(*document, field, c.stored, nullptr);
    if (c.expectToday) {
        EXPECT_FALSE(value::toQString(shown).isEmpty());
        EXPECT_NE(shown, c.stored) << "the token's value, not the stored one";
        // The document holds the text itself: the field's default (now the token's value) would
        // show the same without it.
        ASSERT_TRUE(document->fieldTexts->contains(QStringLiteral("ShipDate")));
        EXPECT_EQ(document->fieldTexts->text(QStringLiteral("ShipDate")), value::toQString(shown));
    } else if (c.shown) {
        EXPECT_EQ(value::toQString(shown), *c.shown);
    } else {
        EXPECT_TRUE(shown.is_null());
    }
    EXPECT_EQ(document->fieldTexts->isChanged(field), c.changed);
}

// A stored "USD" beats the default "EUR", and a null value or the text "null" counts as nothing
// stored. Blanks around a token are ignored. A default that is a placeholder in braces is not
// applied here: the answer is null and the field is not marked as changed, so the raw placeholder
// text is not shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldDefaults,
    testing::Values(
        DefaultCase{"storedValueWins", QStringLiteral("EUR"), Value("USD"), false, QStringLiteral("USD"), false},
        DefaultCase{"textFillsAnEmptyValue", QStringLiteral("EUR"), Value(), false, QStringLiteral("EUR"), true},
        DefaultCase{"noDefault", std::nullopt, Value("USD"), false, QStringLiteral("USD"), false},
        DefaultCase{"tokenLeavesAStoredValue", QStringLiteral("QV_CURRENT_DATE"), Value("2020-01-01"), false,
                    QStringLiteral("2020-01-01"), false},
        DefaultCase{"tokenFillsAnEmptyValue", QStringLiteral(" QV_CURRENT_DATE "), Value("null"), true, std::nullopt,
                    true},
        DefaultCase{"alwaysTokenReplacesAStoredValue", QStringLiteral("QV_CURRENT_DATE_ALWAYS"), Value("2020-01-01"),
                    true, std::nullopt, true},
        DefaultCase{"placeholderIsFilledElsewhere", QStringLiteral("{{parent_id}}"), Value(), false, std::nullopt,
                    false}),
    [](const auto &info) { return std::string(info.param.name); });

// The cached values are filed under the kind and the field name, as "oracleCloud-Status", but
// finding them is not enough. They are used only once a list of values for that kind and field is
// configured, which is why the same call is made before and after adding one. The text field comes
// first and gets nothing, although it has a list of its own.
TEST(SelectValues, TextFieldsIgnoreTheirListAndKindsNeedAConfiguredList)
{
    GlobalStates::reset();
    CacheState &cache = CacheState::instance();
    cache.lovMapValues.insert(QStringLiteral("oracleCloud-Status"), Value{{"O", "Open"}});
    MenuFormField textField(QStringLiteral("Status"));
    textField.inputType = InputType::textField;
    textField.selectList = std::make_shared<Value>(Value{{"A", "B"}});
    auto document = logicDocument(Value::object());
    EXPECT_EQ(FormScreenFieldValues::checkIfSelectInput(QStringLiteral("Status"), nullptr,
                                                        document->entityDefinition.get(), &textField),
              Value::object());
    EXPECT_EQ(FormScreenFieldValues::checkIfSelectInput(QStringLiteral("Status"), nullptr,
                                                        document->entityDefinition.get(), nullptr),
              Value::object())
        << "no list of values is configured for the kind";
    auto lov = std::make_shared<ListOfValue>();
    lov->formFieldName = QStringLiteral("Status");
    lov->type = QStringLiteral("oracleCloud");
    cache.lovList.append(lov);
    EXPECT_EQ(FormScreenFieldValues::checkIfSelectInput(QStringLiteral("Status"), nullptr,
                                                        document->entityDefinition.get(), nullptr),
              (Value{{"O", "Open"}}));
    GlobalStates::reset();
}

// One document serves all the calls, because each card also registers its field in the document's
// own list. Six calls with five different names must leave five entries, and the definition's `a`
// and `b` are not among them.
TEST(CardsWithFieldDetails, ChooseKindsByNameShowTheStoredValueAndRegisterOnce)
{
    GlobalStates::reset();
    auto document = logicDocument(Value::object(), EntityType::oracleCloud,
                                  {logicField(QStringLiteral("a")), logicField(QStringLiteral("b"))});
    const FormTabTitle basics{QStringLiteral("Basics"), QStringLiteral("Basics"), std::nullopt};
    const Value record{{"ShipDate", "2024-01-02"}, {"CreatedBy", "kim"}, {"date", "x"}};
    const auto kindOf = [&](const QString &name, std::optional<QString> defaultValue = std::nullopt) {
        auto field = logicField(name, std::nullopt, std::move(defaultValue));
        return FormScreenCards::withFieldDetails(record, *document, field, basics, nullptr);
    };
    // The kind follows from the name: an ending in "Date" gives a date and one in "DateTime" a
    // date with time, but the bare name "date" stays a text field. "isHidden" gives a check box,
    // and "CreatedBy" is read-only.
    EXPECT_EQ(kindOf(QStringLiteral("ShipDate")).inputType, InputType::date);
    EXPECT_EQ(kindOf(QStringLiteral("ShipDateTime")).inputType, InputType::dateTime);
    EXPECT_EQ(kindOf(QStringLiteral("date")).inputType, InputType::textField);
    EXPECT_EQ(kindOf(QStringLiteral("isHidden")).inputType, InputType::checkBox);
    EXPECT_TRUE(kindOf(QStringLiteral("CreatedBy")).isReadonly);
    const FieldCard card = kindOf(QStringLiteral("ShipDate"), QStringLiteral("QV_CURRENT_DATE"));
    EXPECT_EQ(card.valueText, QStringLiteral("2024-01-02")) << "the stored value is shown";
    EXPECT_EQ(document->formFields->size(), 5u) << "each name once";
    // In the read-only mode without a form, the same field that was a date input above becomes
    // plain text.
    document->formViewMode = FormViewMode::noFormReadOnly;
    EXPECT_EQ(kindOf(QStringLiteral("ShipDate")).kind, FieldCard::Kind::plainText);
}

// The number passed last is the field's place in the record, which has three entries: places 0 to
// 2 give a card, and 3 lies beyond the end and gives a card of kind `nothing`. The text controller
// is kept in the caller's map under a key made of the tab and the field name, so a later build can
// find it again.
TEST(CardsWithoutFieldDetails, UseTheLayoutsControllerAndNeverReplaceAStoredValue)
{
    GlobalStates::reset();
    auto document = logicDocument(Value::object(), EntityType::local);
    const FormTabTitle basics{QStringLiteral("Basics"), QStringLiteral("Basics"), std::nullopt};
    const Value record{{"Status", "Open"}, {"StartTime", ""}, {"links", Value::array()}};
    FormScreenCards::Controllers controllers;
    // The default "Closed" must lose to the stored "Open", and the field must not count as changed
    // merely because a default exists.
    auto status = logicField(QStringLiteral("Status"), std::nullopt, QStringLiteral("Closed"));
    const FieldCard card = FormScreenCards::withoutFieldDetails(record, *document, status, basics, nullptr, controllers, 0);
    EXPECT_EQ(card.valueText, QStringLiteral("Open"));
    EXPECT_FALSE(document->fieldTexts->isChanged(*status));
    ASSERT_TRUE(controllers.contains(QStringLiteral("text-controller-Basics-tcn-Status")));
    EXPECT_EQ(controllers.value(QStringLiteral("text-controller-Basics-tcn-Status"))->text(), QStringLiteral("Open"));
    auto start = logicField(QStringLiteral("StartTime"));
    EXPECT_EQ(FormScreenCards::withoutFieldDetails(record, *document, start, basics, nullptr, controllers, 1).inputType,
              InputType::dateTime);
    auto beyond = logicField(QStringLiteral("Other"));
    EXPECT_EQ(FormScreenCards::withoutFieldDetails(record, *document, beyond, basics, nullptr, controllers, 3).kind,
              FieldCard::Kind::nothing);
    auto links = logicField(QStringLiteral("links"));
    const FormTabTitle actions{QStringLiteral("Actions"), QStringLiteral("Actions"), std::nullopt};
    const FieldCard buttons =
        FormScreenCards::withoutFieldDetails(record, *document, links, actions, nullptr, controllers, 2);
    EXPECT_EQ(buttons.kind, FieldCard::Kind::linkButtons);
    EXPECT_EQ(buttons.buttonKind, QStringLiteral("action"));
}

// A default on a card without field details: a stored value stays, except under an "_ALWAYS"
// token, which replaces it at every build; an empty value takes any default.
TEST(CardsWithoutFieldDetails, OnlyAnAlwaysTokenReplacesAStoredValue)
{
    GlobalStates::reset();
    const FormTabTitle basics{QStringLiteral("Basics"), QStringLiteral("Basics"), std::nullopt};
    struct Case {
        const char *what;
        QString defaultValue;
        Value stored;
        bool replaced;          // the card shows the default's value, marked changed
        // False only for the plain token that filled an empty value: the token in the field is
        // then replaced by the value it gave.
        bool tokenKept;         // the field's default is still the token afterwards
    };
    const Case cases[] = {
        {"a plain text leaves a stored value", QStringLiteral("EUR"), Value("USD"), false, true},
        {"a plain text fills an empty value", QStringLiteral("EUR"), Value(""), true, true},
        {"a token leaves a stored value", QStringLiteral("QV_CURRENT_DATE"), Value("2020-01-01"), false, true},
        {"a token fills an empty value, once", QStringLiteral("QV_CURRENT_DATE"), Value(), true, false},
        {"an always token replaces a stored value", QStringLiteral(" QV_CURRENT_DATE_ALWAYS "), Value("2020-01-01"), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A document of its own per case: the changed mark is the document's.
        auto document = logicDocument(Value::object(), EntityType::local);
        FormScreenCards::Controllers controllers;
        const Value record{{"ShipOn", c.stored}};
        // The field is made outside the build loop on purpose, so the second build meets whatever
        // the first one wrote into its default.
        auto field = logicField(QStringLiteral("ShipOn"), std::nullopt, c.defaultValue);
        // Building twice shows that a rebuild, which gets the same unchanged record, gives the
        // same kind of result. A filled value stays on the card and stays marked as changed, and a
        // stored one is still untouched.
        for (int build = 0; build < 2; ++build) {
            const FieldCard card = FormScreenCards::withoutFieldDetails(record, *document, field, basics, nullptr, controllers, 0);
            if (!c.replaced)
                EXPECT_EQ(card.valueText, value::toQString(c.stored)) << "build " << build;
            else if (!c.defaultValue.contains(QLatin1String("QV_")))
                EXPECT_EQ(card.valueText, c.defaultValue) << "build " << build;
            else // the token's value: the current date, whatever the record held
                EXPECT_TRUE(!card.valueText.isEmpty() && card.valueText != value::toQString(c.stored)) << "build " << build;
            EXPECT_EQ(document->fieldTexts->isChanged(*field), c.replaced);
        }
        // Compares with the default exactly as given, blanks included, so the padded "_ALWAYS"
        // token must be left as it was; otherwise the next build could not apply it again.
        EXPECT_EQ(field->defaultValue == c.defaultValue, c.tokenKept);
    }
}

// ---- Data of another tab ------------------------------------------------------------------------

class OtherTabData : public testing::Test {
protected:
    OtherTabData()
    {
        GlobalStates::reset();
        parent = logicDocument(Value{{"id", 1}});
        child = std::make_shared<FormHeader>();
        // Having no data at all is what marks the child as not loaded yet; with data in place, the
        // loader would answer without a request.
        child->formData.reset();
        parent->childForms->insert(QStringLiteral("orders_lines"), child);
    }
    ~OtherTabData() override { GlobalStates::reset(); }

    std::shared_ptr<FormHeader> load(const FormTabTitle &tab)
    {
        return awaitTask(loader.getDataForOthersTab(nullptr, parent, FormViewMode::update, tab));
    }

    std::shared_ptr<FormHeader> parent;
    std::shared_ptr<FormHeader> child;
    QStringList fetched;
    // Stands in for the request to the back end: it notes the entity name asked for and answers a
    // single line. `fetched` is declared above it and is what the tests use to count requests.
    FormScreenOtherTabLoader loader{[this](std::shared_ptr<FormHeader>, std::shared_ptr<FormHeader>, QString name,
                                           std::shared_ptr<AppInstance>) -> QCoro::Task<Value> {
        fetched << name;
        co_return Value{{"items", Value::array({Value{{"line", 1}}})}};
    }};
    const FormTabTitle linesTab{QStringLiteral("lines"), QStringLiteral("orders_lines"), std::nullopt};
};

// The first call fills the child already registered in the parent and answers that same object;
// the second finds the data there and makes no request. The name asked for joins the parent's path
// and the tab's longer name, giving "orders-orders_lines".
TEST_F(OtherTabData, ALoadedChildIsFetchedOnce)
{
    EXPECT_EQ(load(linesTab), child);
    EXPECT_EQ(load(linesTab), child);
    EXPECT_EQ(fetched, QStringList{QStringLiteral("orders-orders_lines")});
    EXPECT_EQ((*child->formData)["items"].size(), 1u);
}

// The child under the longer name holds an empty object, which would call for a request. The
// loaded child under the short title "lines" is answered instead, so the short title has to be
// looked up before anything is fetched.
TEST_F(OtherTabData, AChildUnderItsShortTitleIsAnsweredWithoutARequest)
{
    auto titled = FormHeader::withData(std::make_shared<Value>(Value{{"x", 1}}));
    parent->childForms->insert(QStringLiteral("lines"), titled);
    child->formData = std::make_shared<Value>(Value::object()); // empty counts as not loaded
    EXPECT_EQ(load(linesTab), titled);
    EXPECT_TRUE(fetched.isEmpty());
}

// The first call has a parent definition but no child for the tab, the second has the child but no
// definition. Checking them apart shows that either one missing is enough to give null without a
// request.
TEST_F(OtherTabData, WithoutChildOrParentDefinitionNothingIsFetched)
{
    EXPECT_EQ(load(FormTabTitle{QStringLiteral("notes"), QStringLiteral("orders_notes"), std::nullopt}), nullptr);
    parent->entityDefinition.reset();
    EXPECT_EQ(load(linesTab), nullptr);
    EXPECT_TRUE(fetched.isEmpty());
}

// For the same tab "lines", Oracle Cloud puts the parent's path and a hyphen in front, SAP HANA
// Cloud puts "A_" in front, and Microsoft Dynamics takes the name as it is.
TEST(OtherTabNames, FollowTheParentsKind)
{
    const FormTabTitle tab{QStringLiteral("lines"), QStringLiteral("lines"), std::nullopt};
    EXPECT_EQ(FormScreenOtherTabLoader::childEntityName(*logicDocument(Value::object(), EntityType::oracleCloud), tab),
              QStringLiteral("orders-lines"));
    EXPECT_EQ(FormScreenOtherTabLoader::childEntityName(*logicDocument(Value::object(), EntityType::sapHanaCloud), tab),
              QStringLiteral("A_lines"));
    EXPECT_EQ(FormScreenOtherTabLoader::childEntityName(*logicDocument(Value::object(), EntityType::msDynamics), tab),
              QStringLiteral("lines"));
}

} // namespace
