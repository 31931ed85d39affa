/*
 * Builds FormHeader documents in memory and checks what each way of making one fills in, what a
 * copy shares with its source, when two documents count as equal, and what they give as maps. The
 * helpers supply the maps, the entity definitions and one well-filled document, so that a part
 * which a copy drops or clones shows up. Further on, tests put texts and changed marks into a
 * document's fieldTexts and follow them into the merged submission. The last group drives
 * FormFieldTexts by itself, where the name of a field, not the field object, is the key.
 */
#include "core/document/form_header.h"
#include "core/document/form_header_utils.h"
#include "core/document/form_tab_title.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/foundation/text_controller.h"
#include "support/printers.h"
#include "support/value_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Each call gives a map of its own, even for equal values. The tests that compare maps by address
// depend on that.
std::shared_ptr<Value> mapOf(Value v)
{
    // The argument comes by value and is moved on, so a braced list at the call ends up as the
    // shared map without one more copy.
    return std::make_shared<Value>(std::move(v));
}

// Two calls with one path give definitions that are equal in value but are separate objects. The
// equality test needs exactly this pair to show that definitions are compared by value.
std::shared_ptr<EntityDefinition> definition(const QString &path = QStringLiteral("purchaseOrders"))
{
    return std::make_shared<EntityDefinition>(path, QStringLiteral("fscmRestApi"), EntityType::oracleCloud);
}

// A document with every shared collection and a definition set, so sharing is observable.
std::shared_ptr<FormHeader> loadedDocument()
{
    // Only the map and the definition are passed in. The change maps, lines, fields and the other
    // collections come from withData itself, and the copy test checks that they are not null.
    auto document = FormHeader::withData(mapOf({{"OrderNumber", "PO-1"}, {"Supplier", "Acme"}}), definition());
    document->name = QStringLiteral("Purchase Order");
    document->entityPath = QStringLiteral("purchaseOrders");
    // A map apart from formData, with one key instead of two, so that the two cannot be mistaken
    // for each other when a copy is checked.
    document->formHeaderData = mapOf({{"OrderNumber", "PO-1"}});
    document->status = FormHeaderStatus::loaded;
    // Set so that its absence in a copy is a real loss: on a document without a menu path that
    // check would pass whatever the copy did.
    document->menuPath = std::make_shared<MenuPath>();
    document->parentFormCopy = FormHeader::path(QStringLiteral("parent"));
    // These three settings are the opposite of what a new document starts with. A copy that
    // carried them over would show true, false and TABLE, where the copy test expects false, true
    // and LIST.
    document->isDataReloaded = true;
    document->loadFromLocalDb = false;
    document->searchResultDisplayType = SearchResultDisplayType::TABLE;
    document->fieldTexts->setText(QStringLiteral("Supplier"), QStringLiteral("Acme"));
    return document;
}

// Compares the ways of making a document side by side. They share the empty change maps and the
// update mode, and differ in whether there is a formData and where the entity path comes from.
TEST(FormHeaderConstructors, EachGivesItsOwnStartingValues)
{
    auto data = mapOf({{"a", 1}});
    const FormHeader unnamed(data);
    EXPECT_EQ(unnamed.formData, data) << "the very map is kept";
    EXPECT_EQ(unnamed.name, QStringLiteral("app_default"));
    EXPECT_EQ(unnamed.entityPath, QStringLiteral("app_default"));
    EXPECT_EQ(unnamed.module, QStringLiteral("ADMIN"));

    struct Case {
        const char *constructor;
        // Kept as a function and called inside the loop, so each document is made after the name
        // of its case has gone into the trace.
        std::function<std::shared_ptr<FormHeader>()> make;
        bool hasEmptyMap; // false: no form data at all
        std::optional<QString> entityPath;
    };
    // Its path "items" differs from the "orders" given beside it. withEntity must keep the
    // "orders" it was told, while withEntityDefinition has no path argument and must take "items"
    // from the definition.
    const auto def = definition(QStringLiteral("items"));
    const std::vector<Case> cases{
        {"noParams", [] { return FormHeader::noParams(); }, false, std::nullopt},
        {"withEntity", [&] { return FormHeader::withEntity(QStringLiteral("orders"), def); }, true,
         QStringLiteral("orders")},
        {"path", [] { return FormHeader::path(QStringLiteral("orders")); }, true, QStringLiteral("orders")},
        {"withEntityDefinition", [&] { return FormHeader::withEntityDefinition(def, mapOf(Value::object())); }, true,
         QStringLiteral("items")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.constructor);
        const auto document = c.make();
        // An assertion that stops the test, because the next check dereferences formData and must
        // not be reached with a null one. noParams is the case that expects null.
        ASSERT_EQ(document->formData != nullptr, c.hasEmptyMap);
        if (c.hasEmptyMap)
            EXPECT_TRUE(document->formData->empty());
        EXPECT_EQ(document->entityPath, c.entityPath);
        // The shared body: new empty change maps and lists, mode update, validation none.
        ASSERT_TRUE(document->changedData && document->childForms && document->formLines && document->formFields);
        EXPECT_TRUE(document->changedData->empty());
        EXPECT_EQ(document->formViewMode, FormViewMode::update);
        EXPECT_EQ(document->formValidationType, FormValidationType::none);
        EXPECT_FALSE(document->isDataReloaded);
    }
    // The entity path is read from the definition, so a null definition is refused with an
    // exception and no half-filled document comes back.
    EXPECT_THROW((void)FormHeader::withEntityDefinition(nullptr, mapOf(Value::object())), std::invalid_argument);
}

// allParams adds no collections of its own, unlike the constructors above. Code that gets such a
// document has to test changedData, formLines or formFields for null before it uses them.
TEST(FormHeaderConstructors, AllParamsLeavesWhatItWasNotGivenEmpty)
{
    // Designated initializers name the four parts given. A member left out keeps its empty
    // default, and the checks below go through those one by one.
    const auto document = FormHeader::allParams({.entityPath = QStringLiteral("orders"),
                                                 .formData = mapOf(Value::object()),
                                                 .entityDefinition = definition(),
                                                 .addedFromHeaderData = true});
    EXPECT_EQ(document->entityPath, QStringLiteral("orders"));
    EXPECT_EQ(document->addedFromHeaderData, true);
    EXPECT_FALSE(document->changedData);
    EXPECT_FALSE(document->changedDataForSingleForm);
    EXPECT_FALSE(document->childForms);
    EXPECT_FALSE(document->formLines);
    EXPECT_FALSE(document->formFields);
    EXPECT_FALSE(document->formEntityActions);
    EXPECT_FALSE(document->formValidationConditions);
    EXPECT_FALSE(document->formViewMode);
    EXPECT_FALSE(document->formValidationType);
    EXPECT_FALSE(document->name);
    // Fields it does not take keep their declaration defaults.
    EXPECT_TRUE(document->loadFromLocalDb);
    EXPECT_EQ(document->searchResultDisplayType, SearchResultDisplayType::LIST);
}

// Draws the line between the parts of a copy that are the same objects as in the source and the
// two value maps, which are new. Writing to a shared part through the copy changes the source as
// well.
TEST(FormHeaderCopy, SharesCollectionsButNotTheValueMaps)
{
    const auto source = loadedDocument();
    // One line stands in the list before the copy is made. With the one pushed through the copy
    // later, the source must count 1 + 1 = 2.
    source->formLines->push_back(FormHeader::path(QStringLiteral("lines")));
    const auto copy = FormHeader::withCopy(*source);

    // Untyped pointers let one table hold the addresses of lists, maps and definitions alike. Only
    // identity is compared, never content.
    struct Shared {
        const char *field;
        const void *inSource;
        const void *inCopy;
    };
    for (const Shared &s : std::vector<Shared>{
             {"changedData", source->changedData.get(), copy->changedData.get()},
             {"changedDataForSingleForm", source->changedDataForSingleForm.get(),
              copy->changedDataForSingleForm.get()},
             {"childForms", source->childForms.get(), copy->childForms.get()},
             {"formLines", source->formLines.get(), copy->formLines.get()},
             {"formFields", source->formFields.get(), copy->formFields.get()},
             {"formEntityActions", source->formEntityActions.get(), copy->formEntityActions.get()},
             {"formValidationConditions", source->formValidationConditions.get(),
              copy->formValidationConditions.get()},
             {"entityDefinition", source->entityDefinition.get(), copy->entityDefinition.get()},
             {"parentFormCopy", source->parentFormCopy.get(), copy->parentFormCopy.get()},
         }) {
        SCOPED_TRACE(s.field);
        // Two null pointers would also be equal, so without this check a collection missing on
        // both sides would pass as shared.
        EXPECT_NE(s.inSource, nullptr);
        EXPECT_EQ(s.inSource, s.inCopy);
    }

    // Shared pointers compare by address, so this asks for a different map object; the line after
    // it compares what the maps hold.
    ASSERT_NE(copy->formData, source->formData);
    EXPECT_EQ(*copy->formData, *source->formData);
    EXPECT_EQ(keysOf(*copy->formData), (QStringList{"OrderNumber", "Supplier"}));
    ASSERT_NE(copy->formHeaderData, source->formHeaderData);

    (*copy->formData)["Extra"] = 1;
    EXPECT_FALSE(source->formData->contains("Extra"));
    // Pushed through the copy and counted through the source, which shows that the list is one
    // object. A copy that needs lines of its own has to be given a new list.
    copy->formLines->push_back(FormHeader::path(QStringLiteral("lines")));
    EXPECT_EQ(source->formLines->size(), 2u);

    // The source has a menu path, yet the copy has none. Whoever needs it on the copy must set it
    // after copying.
    EXPECT_FALSE(copy->menuPath);
    EXPECT_EQ(copy->status, FormHeaderStatus::loaded);
    EXPECT_EQ(copy->name, source->name);
    // From here on the copy shows starting values, not those of its source, which had true, false
    // and TABLE.
    EXPECT_FALSE(copy->isDataReloaded);
    EXPECT_TRUE(copy->loadFromLocalDb);
    EXPECT_EQ(copy->searchResultDisplayType, SearchResultDisplayType::LIST);
    // The copy shows the same fields, so it shows the same texts.
    EXPECT_EQ(copy->fieldTexts, source->fieldTexts);
}

// A copy made for one line of a tab holds that line's own map, never a copy of the tab's items:
// each line of a long tab copying all of them made n lines cost n times n records.
TEST(FormHeaderCopy, ACopyHoldingALineSharesWhatACopySharesAndTakesNoneOfTheItems)
{
    const auto source = loadedDocument();
    (*source->formData)["items"] = Value::array({Value{{"n", 1}}, Value{{"n", 2}}});
    // Equal to the second record under items but a separate object, so the address check below can
    // only pass if the copy keeps this map itself.
    auto item = std::make_shared<Value>(Value{{"n", 2}});
    const auto line = FormHeader::withCopyHolding(*source, item);
    // An ordinary copy of the same source serves as the yardstick: what both copies hold by the
    // same address is what withCopy shares.
    const auto copy = FormHeader::withCopy(*source);

    EXPECT_EQ(line->formData, item) << "the very map it was given";
    EXPECT_FALSE(line->formData->contains("items"));
    EXPECT_EQ(source->formData->at("items").size(), 2u) << "the tab keeps its items";
    // Everything else as withCopy makes it.
    EXPECT_EQ(line->changedData, copy->changedData);
    EXPECT_EQ(line->formLines, copy->formLines);
    EXPECT_EQ(line->formFields, copy->formFields);
    EXPECT_EQ(line->entityDefinition, copy->entityDefinition);
    EXPECT_EQ(line->fieldTexts, copy->fieldTexts);
    // The header values are still copied for each line. Only formData is replaced by the map
    // handed in.
    EXPECT_NE(line->formHeaderData, source->formHeaderData);
    EXPECT_FALSE(line->menuPath);
    EXPECT_EQ(line->status, copy->status);

    // A null item is answered with a new empty object, so a caller may dereference formData
    // without testing it first.
    const auto empty = FormHeader::withCopyHolding(*source, nullptr);
    ASSERT_TRUE(empty->formData);
    EXPECT_TRUE(empty->formData->is_object() && empty->formData->empty()) << "no map given: an empty one";
}

// Both maps are null in the source here. The copy must still have two it can be written through.
TEST(FormHeaderCopy, ADocumentWithoutValuesGivesEmptyMaps)
{
    const auto copy = FormHeader::withCopy(*FormHeader::noParams());
    ASSERT_TRUE(copy->formData && copy->formHeaderData);
    // An empty() test alone would also accept a null value, so is_object makes sure that there is
    // an object to put keys into.
    EXPECT_TRUE(copy->formData->is_object() && copy->formData->empty());
    EXPECT_TRUE(copy->formHeaderData->is_object() && copy->formHeaderData->empty());
}

// A value map with equal contents makes two documents unequal if it is another object, while a
// definition or a parent copy may be another object as long as it is equal in value.
TEST(FormHeaderEquality, CollectionsCompareByIdentityAndTheDefinitionByValue)
{
    const auto source = loadedDocument();
    // Rebuilds the source from the very same pointers, then lets a case replace one part. Whatever
    // inequality follows comes from that part alone. The menu path, isDataReloaded,
    // loadFromLocalDb and the search display type are not handed over, and the case that changes
    // nothing still expects equality, so these four do not count.
    const auto sameParts = [&](const std::function<void(FormHeader::AllParams &)> &change) {
        FormHeader::AllParams p{.name = source->name,
                                .entityPath = source->entityPath,
                                .formData = source->formData,
                                .formHeaderData = source->formHeaderData,
                                .status = source->status,
                                .entityDefinition = source->entityDefinition,
                                .changedData = source->changedData,
                                .changedDataForSingleForm = source->changedDataForSingleForm,
                                .childForms = source->childForms,
                                .formLines = source->formLines,
                                .parentFormCopy = source->parentFormCopy,
                                .formEntityActions = source->formEntityActions,
                                .formFields = source->formFields,
                                .formViewMode = source->formViewMode,
                                .formValidationType = source->formValidationType,
                                .formValidationConditions = source->formValidationConditions};
        // Runs after the parts are filled in, so that what the case sets is what stays.
        change(p);
        return FormHeader::allParams(std::move(p));
    };

    struct Case {
        const char *change;
        std::function<void(FormHeader::AllParams &)> apply;
        bool equal;
    };
    const std::vector<Case> cases{
        {"nothing", [](auto &) {}, true},
        {"an equal definition object", [](auto &p) { p.entityDefinition = definition(); }, true},
        {"an equal parent copy object",
         [&](auto &p) {
             // The parent is made anew as another object but holds the same maps and lists as the
             // first. With separate lists it would differ, since a parent is compared by the same
             // rules as the document itself.
             p.parentFormCopy = FormHeader::allParams({.entityPath = source->parentFormCopy->entityPath,
                                                       .formData = source->parentFormCopy->formData,
                                                       .changedData = source->parentFormCopy->changedData,
                                                       .changedDataForSingleForm =
                                                           source->parentFormCopy->changedDataForSingleForm,
                                                       .childForms = source->parentFormCopy->childForms,
                                                       .formLines = source->parentFormCopy->formLines,
                                                       .formEntityActions = source->parentFormCopy->formEntityActions,
                                                       .formFields = source->parentFormCopy->formFields,
                                                       .formViewMode = source->parentFormCopy->formViewMode,
                                                       .formValidationType =
                                                           source->parentFormCopy->formValidationType,
                                                       .formValidationConditions =
                                                           source->parentFormCopy->formValidationConditions});
         },
         true},
        {"another name", [](auto &p) { p.name = QStringLiteral("Other"); }, false},
        {"an equal but separate value map", [&](auto &p) { p.formData = mapOf(*source->formData); }, false},
        {"separate lines", [](auto &p) { p.formLines = std::make_shared<FormHeader::Lines>(); }, false},
        {"separate child forms", [](auto &p) { p.childForms = std::make_shared<ChildForms>(); }, false},
        {"another status", [](auto &p) { p.status = FormHeaderStatus::updated; }, false},
        {"another mode", [](auto &p) { p.formViewMode = FormViewMode::create; }, false},
        {"another definition", [](auto &p) { p.entityDefinition = definition(QStringLiteral("items")); }, false},
        {"no parent copy", [](auto &p) { p.parentFormCopy = nullptr; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        const auto other = sameParts(c.apply);
        // Compared in both directions, because an operator that looked at a part on one side only
        // could answer differently when the sides are swapped.
        EXPECT_EQ(*other == *source, c.equal);
        EXPECT_EQ(*source == *other, c.equal);
        // Equal documents must have the same hash, or a hashed container could not find one by the
        // other. Unequal documents may share a hash by chance, so nothing is asked of them.
        if (c.equal)
            EXPECT_EQ(other->hashCode(), source->hashCode());
    }
    EXPECT_TRUE(*source == *source);
    EXPECT_FALSE(*FormHeader::withCopy(*source) == *source) << "a copy's formData is a new map";
    // Two null documents are the same and a null one differs from a real one, so callers can
    // compare pointers that may be null without testing them first.
    EXPECT_TRUE(sameDocument(nullptr, nullptr));
    EXPECT_FALSE(sameDocument(source, nullptr));
}

// Keys with no value are still written, but entityDefinition and menuPath appear only when the
// document has them. The order of the keys is part of what is checked.
TEST(FormHeaderMaps, KeysInOrderAndEmptyEntriesAlwaysPresent)
{
    const auto bare = FormHeader::path(QStringLiteral("orders"));
    const Value map = bare->toMap();
    EXPECT_EQ(keysOf(map), (QStringList{"entityPath", "name", "fullEntityPath", "parentPath", "module", "formData",
                                        "formHeaderData", "links", "primaryId", "status", "statusMessage",
                                        "selectedAction", "formViewMode"}));
    // A missing status is the text "null", whereas the keys checked two lines down hold a JSON
    // null. A reader of the map has to tell the two apart.
    EXPECT_EQ(map["status"], "null");
    EXPECT_EQ(map["formViewMode"], "FormViewMode.update");
    EXPECT_TRUE(map["parentPath"].is_null() && map["links"].is_null() && map["primaryId"].is_null()
                && map["selectedAction"].is_null());

    const auto loaded = loadedDocument();
    const Value full = loaded->toMap();
    // The two additional keys have fixed places: entityDefinition goes in before formViewMode, and
    // menuPath comes last.
    EXPECT_EQ(keysOf(full), (QStringList{"entityPath", "name", "fullEntityPath", "parentPath", "module", "formData",
                                         "formHeaderData", "links", "primaryId", "status", "statusMessage",
                                         "selectedAction", "entityDefinition", "formViewMode", "menuPath"}));
    EXPECT_EQ(full["status"], "FormHeaderStatus.loaded");
    EXPECT_EQ(keysOf(full["formData"]), (QStringList{"OrderNumber", "Supplier"}));
    // toMap embeds the definition as it is written for the database and toMapForJs as it is
    // written for scripts. Otherwise the definition would reach one of the two readers in the
    // wrong form.
    EXPECT_EQ(full["entityDefinition"], loaded->entityDefinition->toMapForDb());
    EXPECT_EQ(loaded->toMapForJs()["entityDefinition"], loaded->entityDefinition->toMapForJs());
}

// The two parsers treat unknown text differently: a view mode comes back as no value, a tab type
// as child.
TEST(FormHeaderTexts, ViewModesAndTabTypesParseExactly)
{
    struct ModeCase {
        const char *text;
        std::optional<FormViewMode> mode;
    };
    // A bare name and one with the "FormViewMode." prefix are both accepted, but the letters must
    // match exactly and nothing is trimmed: "create" is a mode, while " create" and
    // "FormViewMode.Create" are not.
    for (const ModeCase &c : std::vector<ModeCase>{{"create", FormViewMode::create},
                                                   {"FormViewMode.update", FormViewMode::update},
                                                   {"readOnly", FormViewMode::readOnly},
                                                   {"FormViewMode.noFormReadOnly", FormViewMode::noFormReadOnly},
                                                   {"UPDATE", std::nullopt},
                                                   {"FormViewMode.Create", std::nullopt},
                                                   {" create", std::nullopt},
                                                   {"", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormHeader::getFormViewModeFromStr(QString::fromLatin1(c.text)), c.mode);
    }

    struct TabCase {
        const char *text;
        FormTabType type;
    };
    // "reference" counts in all capitals or all small letters, with or without the prefix. The
    // mixed "Reference" matches neither spelling and so becomes child, as an empty text does.
    for (const TabCase &c : std::vector<TabCase>{{"REFERENCE", FormTabType::reference},
                                                 {"FormTabType.REFERENCE", FormTabType::reference},
                                                 {"reference", FormTabType::reference},
                                                 {"FormTabType.reference", FormTabType::reference},
                                                 {"Reference", FormTabType::child},
                                                 {"child", FormTabType::child},
                                                 {"", FormTabType::child}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormTabTitle::getFormTabType(QString::fromLatin1(c.text)), c.type);
    }
}

// The old values go in either case. With a definition the new map has one null entry for each
// element name, and without one it is empty.
TEST(FormHeaderValues, ResetFromElementsKeepsTheListOrder)
{
    const auto withoutDefinition = FormHeader::withData(mapOf({{"old", 1}}));
    withoutDefinition->resetFormDataFromEntityElements();
    ASSERT_TRUE(withoutDefinition->formData);
    EXPECT_TRUE(withoutDefinition->formData->empty());

    const auto document = FormHeader::withData(mapOf({{"old", 1}}), definition());
    // The names are deliberately out of alphabetical order, so a map that sorted its keys would
    // give Alpha first and fail.
    document->entityDefinition->elementNames = std::make_shared<EntityDefinition::OptionalTexts>(
        EntityDefinition::OptionalTexts{QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("Mid")});
    // Holding the old map keeps it alive through the reset. Were it freed, the new map might land
    // at the same address and the comparison below would mean nothing.
    const std::shared_ptr<Value> before = document->formData;
    document->resetFormDataFromEntityElements();
    EXPECT_NE(document->formData, before) << "a new map, so earlier holders keep theirs";
    EXPECT_EQ(keysOf(*document->formData), (QStringList{"Zeta", "Alpha", "Mid"}));
    EXPECT_TRUE((*document->formData)["Alpha"].is_null());
}

// Inserting a key again changes its value but not its place. zLines goes in first, then
// attachments, then zLines again, and the keys still read zLines, attachments. Sorted keys would
// come out the other way round.
TEST(FormHeaderValues, ChildFormsKeepInsertionOrderAndReplaceInPlace)
{
    ChildForms children;
    children.insert(QStringLiteral("zLines"), FormHeader::path(QStringLiteral("a")));
    children.insert(QStringLiteral("attachments"), FormHeader::path(QStringLiteral("b")));
    const auto replacement = FormHeader::path(QStringLiteral("c"));
    children.insert(QStringLiteral("zLines"), replacement);
    EXPECT_EQ(children.keys(), (QStringList{"zLines", "attachments"}));
    EXPECT_EQ(children.value(QStringLiteral("zLines")), replacement);
    // A key that was never inserted gives a null pointer, so the result has to be tested before
    // use.
    EXPECT_FALSE(children.value(QStringLiteral("missing")));
}

// Leaves a document as typing into a field does. The text and the changed mark go into fieldTexts
// under the field's name, and the field goes into formFields. The merge test sets up a field
// without the mark to show that text alone is not enough.
void addEditedField(FormHeader &document, const QString &name, const QString &text)
{
    auto field = std::make_shared<MenuFormField>(name);
    document.fieldTexts->setText(*field, text);
    document.fieldTexts->setChanged(*field);
    document.formFields->push_back(field);
}

// The merged map is nested by entity path: the lines come first inside the header's entry, the
// header's changed values follow, and child forms stand beside that entry under their tab names.
TEST(FormHeaderMerge, LinesFirstThenChangedValuesThenChildFormsUnderTheirTabs)
{
    const auto header = FormHeader::withEntity(QStringLiteral("orders"), definition(QStringLiteral("orders")));
    addEditedField(*header, QStringLiteral("Description"), QStringLiteral("Rush"));
    // Has a text but no changed mark. "Acme" must therefore be missing from the merged text, while
    // "Rush" is there.
    auto untouched = std::make_shared<MenuFormField>(QStringLiteral("Supplier"));
    header->fieldTexts->setText(*untouched, QStringLiteral("Acme"));
    header->formFields->push_back(untouched);
    const auto edited = FormHeader::withEntity(QStringLiteral("lines"), definition(QStringLiteral("lines")));
    addEditedField(*edited, QStringLiteral("Quantity"), QStringLiteral("5"));
    header->formLines->push_back(edited);
    // A line nobody edited still takes its place in the list as an empty entry, so two lines give
    // two entries.
    header->formLines->push_back(FormHeader::withEntity(QStringLiteral("lines"), definition(QStringLiteral("lines"))));
    // The key "Shipments" and the path "shipments" differ in their first letter, so the expected
    // text shows which one names the outer entry and which the inner.
    header->childForms->insert(QStringLiteral("Shipments"),
                               FormHeader::withEntity(QStringLiteral("shipments"), definition(QStringLiteral("shipments"))));

    const Value merged = FormHeaderUtils(header).mergeChangedDataForSingleFormSubmission();
    // Compared as dumped text, so the order of the keys is checked together with the values.
    EXPECT_EQ(value::dump(merged),
              QStringLiteral(R"({"orders":{"lines":[{"lines":{"Quantity":"5"}},{"lines":{}}],"Description":"Rush"},)"
                             R"("Shipments":{"shipments":{}}})"));
    // The merge also leaves its result on the document, where code that has only the header can
    // pick it up.
    ASSERT_TRUE(header->changedDataForSingleForm);
    EXPECT_EQ(*header->changedDataForSingleForm, merged);

    // This document was given neither a definition nor a path, so there is nothing to name the
    // outer entry by. The merge throws and returns no map.
    const auto noPath = FormHeader::withData(mapOf(Value::object()));
    EXPECT_THROW((void)FormHeaderUtils(noPath).mergeChangedDataForSingleFormSubmission(), std::runtime_error);
}

TEST(FormFieldTexts, OneTextPerNameFallingBackToTheDefaultUntilSet)
{
    MenuFormField quantity(QStringLiteral("qty"));
    quantity.defaultValue = QStringLiteral("1");
    // A second field object with the same name and no default. What it reads and writes has to be
    // the same text as quantity's.
    MenuFormField twin(QStringLiteral("qty"));
    FormFieldTexts texts;
    EXPECT_EQ(texts.text(quantity), QStringLiteral("1"));
    EXPECT_FALSE(texts.contains(QStringLiteral("qty"))) << "reading makes no holder";

    // Asking for the holder creates it, whereas the read above did not, and it starts with the "1"
    // that the field was already showing.
    const std::shared_ptr<TextController> shown = texts.holder(quantity);
    EXPECT_EQ(shown->text(), QStringLiteral("1")) << "a holder starts with the default";
    EXPECT_EQ(texts.holder(twin), shown) << "fields named alike share one holder";
    texts.setText(twin, QStringLiteral("7"));
    EXPECT_EQ(shown->text(), QStringLiteral("7"));
    // Setting an empty text counts as setting one. If emptiness meant "not set", the user's
    // cleared field would turn back into "1".
    texts.setText(quantity, QString());
    EXPECT_EQ(texts.text(quantity), QString()) << "an emptied field does not fall back to its default";

    texts.setText(QStringLiteral("note"), QStringLiteral("rush"));
    // Both directions are tried: a write to the copy must not reach the original, and the later
    // write to the original must not reach the copy.
    const std::shared_ptr<FormFieldTexts> copied = texts.copy();
    copied->setText(QStringLiteral("note"), QStringLiteral("later"));
    EXPECT_EQ(texts.text(QStringLiteral("note")), QStringLiteral("rush")) << "a copy has holders of its own";
    texts.setText(QStringLiteral("note"), QString());
    EXPECT_EQ(copied->text(QStringLiteral("note")), QStringLiteral("later"));
}

// A text is kept plain until a control asks for its holder; every change counts once, whichever
// way it comes; the marks are the form's, by name, and a mark is no text.
TEST(FormFieldTexts, PlainTextsBecomeHoldersAndMarksStayWithTheForm)
{
    MenuFormField price(QStringLiteral("price"));
    price.defaultValue = QStringLiteral("5");
    const MenuFormField twin(QStringLiteral("price"));
    FormFieldTexts texts;
    // Stores a text, since contains turns true, yet leaves the count at 0 because the field showed
    // "5" already.
    texts.setText(price, QStringLiteral("5"));
    EXPECT_EQ(texts.writes(), 0u) << "the default written again is no change";
    EXPECT_TRUE(texts.contains(QStringLiteral("price")));
    // From "5" to "6" is one change; writing "6" a second time adds none, so the count is 1.
    texts.setText(price, QStringLiteral("6"));
    texts.setText(price, QStringLiteral("6"));
    EXPECT_EQ(texts.writes(), 1u);
    // find only looks for a holder and gives null if there is none, while holder makes one.
    EXPECT_FALSE(texts.find(QStringLiteral("price"))) << "no control asked: no holder";

    const std::shared_ptr<TextController> held = texts.holder(price);
    EXPECT_EQ(held->text(), QStringLiteral("6")) << "a holder starts with the plain text";
    // Counting on from 1, typing "7" straight into the holder makes 2, and writing "8" through the
    // twin field makes 3.
    held->setText(QStringLiteral("7"));
    texts.setText(twin, QStringLiteral("8"));
    EXPECT_EQ(held->text(), QStringLiteral("8"));
    EXPECT_EQ(texts.text(price), QStringLiteral("8"));
    EXPECT_EQ(texts.writes(), 3u) << "keystrokes into the holder and the form's writes alike";

    MenuFormField note(QStringLiteral("note"));
    note.defaultValue = QStringLiteral("none");
    // Marks are kept apart from texts, so marking a field does not stop it from showing its
    // default.
    texts.setChanged(note);
    texts.setFromLookup(note);
    EXPECT_FALSE(texts.contains(QStringLiteral("note"))) << "a mark is no text";
    EXPECT_EQ(texts.text(note), QStringLiteral("none"));
    EXPECT_TRUE(texts.isChanged(note));
    EXPECT_TRUE(texts.isFromLookup(note));
    texts.setFromLookup(note, false);
    EXPECT_FALSE(texts.isFromLookup(note));
    texts.setChanged(price);
    EXPECT_TRUE(texts.isChanged(twin)) << "fields named alike share one mark, as one text";
    texts.setChanged(MenuFormField(QStringLiteral("other")), false);
    // Only price has a text. note carries marks alone and other carries nothing, so neither is
    // among the names.
    EXPECT_EQ(texts.names().size(), 1) << "unmarking a name never seen keeps nothing for it";

    // The copy takes the texts but not the marks, so a field edited in the original does not count
    // as edited in the copy.
    const std::shared_ptr<FormFieldTexts> copied = texts.copy();
    EXPECT_EQ(copied->text(price), QStringLiteral("8"));
    EXPECT_FALSE(copied->isChanged(price)) << "a copy's fields start unchanged";
    EXPECT_FALSE(copied->isChanged(note));
}

// A field record may be shared between documents because nothing typed is stored in it. Text kept
// on the record would show up in each document that uses it.
TEST(FormFieldTexts, TwoDocumentsOfOneDefinitionKeepTheirOwnTexts)
{
    // The same field records stand in both documents (and in the definition cache).
    auto shared = std::make_shared<MenuFormField>(QStringLiteral("Supplier"));
    const auto first = FormHeader::withEntity(QStringLiteral("orders"), definition(QStringLiteral("orders")));
    const auto second = FormHeader::withEntity(QStringLiteral("orders"), definition(QStringLiteral("orders")));
    first->formFields->push_back(shared);
    second->formFields->push_back(shared);
    first->fieldTexts->setText(*shared, QStringLiteral("Acme"));
    EXPECT_EQ(second->fieldTexts->text(*shared), QString());
    // Holds even for a document given no parts at all, so fieldTexts may be used without a null
    // test, unlike the collections that allParams leaves empty.
    EXPECT_TRUE(FormHeader::allParams({})->fieldTexts) << "every document has texts";
}

} // namespace
