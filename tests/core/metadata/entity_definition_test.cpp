/*
 * Pins how EntityDefinition turns text into values and back: the kind enums, the JSON kept under
 * an "entity" key, the map of post addresses, and copying, comparing and printing. Many tests
 * build a definition from Params or fromString and read it back through entityForDb, so a changed
 * key name or key position shows up here. The lists and maps inside a definition sit behind shared
 * pointers, which is why the copy and equality tests look at identity as well as content. One
 * address test fills the CacheState singleton and resets the global state afterwards; the other
 * address tests pass their transaction types as arguments.
 */
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/global_states.h"

#include "record_reads_test_support.h"
#include "support/printers.h"

#include <gtest/gtest.h>

TEST(EntityDefinitionKinds, EntityTypeFromStoredText)
{
    // Reading trims outer blanks and drops an "EntityType." prefix, but letter case must match, so
    // "ORACLECLOUD" is not accepted for oracleCloud. The names scan and modulePath exist in the
    // enum and still read as absent, with or without the prefix.
    const std::vector<std::pair<std::optional<QString>, std::optional<EntityType>>> cases{
        {QStringLiteral("  msDynamics "), EntityType::msDynamics},
        {QStringLiteral("EntityType.zanREST"), EntityType::zanREST},
        {QStringLiteral("local"), EntityType::local},
        {QStringLiteral("Others"), EntityType::Others},
        {QStringLiteral("chart"), EntityType::chart},
        {QStringLiteral("ORACLECLOUD"), std::nullopt},
        {QStringLiteral("NULL"), std::nullopt},
        {QStringLiteral("{}"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("scan"), std::nullopt},
        {QStringLiteral("EntityType.modulePath"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(EntityDefinition::getEntityTypeFromString(text), expected) << text.value_or("<absent>").toStdString();
}

TEST(EntityDefinitionKinds, MenuEntryKindsHaveNoEntityText)
{
    EXPECT_EQ(EntityDefinition::getEntityTypeAsString(EntityType::sapHanaCloud), QStringLiteral("sapHanaCloud"));
    // The text getter answers nullopt for the kinds that have no entity text, while toValue still
    // gives their enum name. An empty optional goes through toValue as the four-letter text
    // "null", so the two functions are not interchangeable.
    EXPECT_EQ(EntityDefinition::getEntityTypeAsString(EntityType::modulePath), std::nullopt);
    EXPECT_EQ(EntityDefinition::getEntityTypeAsString(EntityType::scan), std::nullopt);
    EXPECT_EQ(toValue(EntityType::modulePath), QStringLiteral("modulePath"));
    EXPECT_EQ(toValue(std::optional<EntityType>()), QStringLiteral("null"));
}

TEST(EntityDefinitionKinds, HierarchyTypeIsExactAndUntrimmed)
{
    EXPECT_EQ(EntityDefinition::getEntityHierarchyType(QStringLiteral("child")), EntityHierarchyType::child);
    EXPECT_EQ(EntityDefinition::getEntityHierarchyType(QStringLiteral("EntityHierarchyType.buttonChild")),
              EntityHierarchyType::buttonChild);
    // Unlike the entity type reader, this one does not trim: a single leading blank is enough to
    // make "child" unreadable. The prefix is still dropped, as the buttonChild line shows.
    EXPECT_EQ(EntityDefinition::getEntityHierarchyType(QStringLiteral(" child")), std::nullopt);
    EXPECT_EQ(EntityDefinition::getEntityHierarchyType(QStringLiteral("Parent")), std::nullopt);
    EXPECT_EQ(EntityDefinition::getEntityHierarchyType(std::nullopt), std::nullopt);
}

TEST(EntityDefinitionJson, StoredKeysInOrderWithEmptyListsAsNull)
{
    EntityDefinition::Params params;
    params.entityPath = QStringLiteral("items");
    params.entityType = EntityType::local;
    // Only the path and the kind are set, so the remaining keys show what the writer puts out for
    // unset members.
    const EntityDefinition d = EntityDefinition::noParams(params);
    const Value stored = parsed(d.entityForDb());
    ASSERT_EQ(keysOf(stored), QStringList{"entity"});
    const Value &entity = stored["entity"];
    // QStringList comparison depends on order, so this list fixes the position of each key as well
    // as its presence. A new stored key has to be added here at the place where the writer emits
    // it.
    const QStringList expectedKeys{
        "entityPath", "pathUrlAsChild", "alternateHost", "applicationCode", "pathPreFix", "parentEntityPath",
        "entityInstanceCode", "enableSingleFormSubmission", "usePathFromDataToPost", "entityModule",
        "resultDisplay", "allowGet", "allowDelete", "allowPatch", "allowPost", "pathType", "postUrl",
        "postPathCode", "entityType", "formFields", "entityName", "elementCount", "elementNames", "boolElements",
        "selectElements", "elementValues", "links", "lovValues", "selectedAction", "entityHierarchyType",
        "restTableName", "baseTableName", "defaultDisplay", "entityPathCode", "entityParentPathCode"};
    EXPECT_EQ(keysOf(entity), expectedKeys);
    EXPECT_EQ(entity["entityType"], "local");
    // An empty field list is written as empty text, whereas the lists checked below are written as
    // a JSON null. A reader has to accept both forms.
    EXPECT_EQ(entity["formFields"], "");
    for (const char *key : {"boolElements", "selectElements", "elementValues", "links", "lovValues"})
        EXPECT_TRUE(entity[key].is_null()) << key;
}

TEST(EntityDefinitionJson, KindsWithoutEntityTextReadBackAbsent)
{
    for (const std::optional<EntityType> kind :
         {std::optional<EntityType>(), std::optional(EntityType::scan), std::optional(EntityType::modulePath)}) {
        EntityDefinition d(QStringLiteral("p"), std::nullopt, kind);
        const Value entity = parsed(d.entityForDb())["entity"];
        // The writer uses the toValue form, so the stored texts are "null", "scan" and
        // "modulePath". The reader accepts none of them, which means that these kinds are lost
        // after one store and load.
        EXPECT_EQ(entity["entityType"], toValue(kind).toStdString());
        EXPECT_EQ(EntityDefinition::fromString(d.entityForDb()).entityType, std::nullopt);
    }
}

// Everything the definition holds survives a store/load round trip, form fields included.
TEST(EntityDefinitionJson, StoreLoadRoundTripKeepsEveryStoredField)
{
    EntityDefinition::Params params;
    params.entityPath = QStringLiteral("purchaseOrders");
    params.entityModule = QStringLiteral("fscmRestApi");
    params.entityType = EntityType::oracleCloud;
    params.entityHierarchyType = EntityHierarchyType::buttonChild;
    params.restTableName = QStringLiteral("PO_HEADERS_ALL");
    params.baseTableName = QStringLiteral("po_headers");
    params.defaultDisplay = FormDisplayType::gantt;
    params.entityPathCode = QStringLiteral("PO");
    params.entityParentPathCode = QStringLiteral("ROOT");
    params.elementCount = 3;
    // Addresses and codes are each one comma-separated text, paired by position when the post map
    // is built: a with A and b with B.
    params.postUrl = QStringLiteral("a,b");
    params.postPathCodeInDb = QStringLiteral("A,B");
    // The two flags get opposite values, so swapping them or falling back to the default of 0 for
    // both would be noticed.
    params.enableSingleFormSubmission = 1;
    params.usePathFromDataToPost = 0;
    EntityDefinition d = EntityDefinition::noParams(params);
    d.allowGet = 1;
    d.allowPost = 0;
    // The second entry is deliberately without a value: a gap inside a list must keep its place,
    // or names and values would no longer line up by index.
    d.elementNames = std::make_shared<EntityDefinition::OptionalTexts>(
        EntityDefinition::OptionalTexts{QStringLiteral("PoNumber"), std::nullopt});
    d.elementValues = std::make_shared<EntityDefinition::OptionalTexts>(
        EntityDefinition::OptionalTexts{QStringLiteral("42"), std::nullopt});
    d.boolElements = std::make_shared<QStringList>(QStringList{"Approved"});
    d.lovValues = std::make_shared<Value>(parsed(R"({"Status":{"A":"Approved"}})"));
    d.links = std::make_shared<Value>(parsed(R"([{"rel":"self","href":"x"}])"));
    d.selectedAction = parsed(R"({"action":"approve"})");
    // Built through fromMap so that the field starts with the reader's flag defaults, for example
    // printable on and hidden off; the plain constructor leaves isPrintable unset.
    auto field = std::make_shared<MenuFormField>(MenuFormField::fromMap(Value::parse(R"({"name":"PoNumber"})")));
    field->label = QStringLiteral("PO Number");
    field->inputType = InputType::number;
    field->sequence = 10;
    field->isRequired = true;
    d.formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{field});

    const QString stored = d.entityForDb();
    const EntityDefinition loaded = EntityDefinition::fromString(stored);
    // Comparing the text of the second store with the first covers all stored keys at once. It
    // can't notice a value that the first store already dropped, since both texts would then
    // agree, so the checks below look at single members.
    EXPECT_EQ(loaded.entityForDb(), stored);
    EXPECT_EQ(loaded.entityHierarchyType, EntityHierarchyType::buttonChild);
    EXPECT_EQ(loaded.defaultDisplay, FormDisplayType::gantt);
    EXPECT_EQ(loaded.elementCount, 3);
    // initialEntityPath is not one of the stored keys; the loader fills it from entityPath.
    EXPECT_EQ(loaded.initialEntityPath, QStringLiteral("purchaseOrders"));
    ASSERT_TRUE(loaded.elementValues);
    EXPECT_EQ(loaded.elementValues->value(0), QStringLiteral("42"));
    // The size check has to stop the test on failure, because at(0) below needs an element.
    ASSERT_TRUE(loaded.formFields && loaded.formFields->size() == 1);
    EXPECT_EQ(loaded.formFields->at(0)->isRequired, true);
    EXPECT_EQ(loaded.formFields->at(0)->inputType, InputType::number);
}

TEST(EntityDefinitionJson, OlderTextWithoutNewerKeysStillLoads)
{
    // The text mixes forms the reader must accept: numbers as text, a real array for elementNames,
    // a list written as the text "[]" for boolElements, and a kind with its enum prefix.
    const EntityDefinition d = EntityDefinition::fromString(QStringLiteral(
        R"({"entity":{"entityPath":"items","allowPost":"1","allowGet":"yes","elementNames":["a","b"],)"
        R"("boolElements":"[]","links":[],"entityType":"EntityType.sapHana","postPathCode":"IT"}})"));
    EXPECT_EQ(d.entityPath, QStringLiteral("items"));
    EXPECT_EQ(d.allowPost, 1);
    EXPECT_EQ(d.allowGet, std::nullopt); // not numeric: the field keeps its value
    EXPECT_EQ(d.entityType, EntityType::sapHana);
    EXPECT_EQ(d.postPathCodeInDb, QStringLiteral("IT"));
    // The hierarchy key is missing from the text, and a definition without one counts as a parent.
    EXPECT_EQ(d.entityHierarchyType, EntityHierarchyType::parent);
    ASSERT_TRUE(d.elementNames && d.elementValues);
    EXPECT_EQ(d.elementNames->size(), 2);
    // With no elementValues in the text, the loader makes one empty slot per element name: two
    // names give two absent values. Code that walks both lists by the same index relies on equal
    // lengths.
    EXPECT_EQ(*d.elementValues, (EntityDefinition::OptionalTexts{std::nullopt, std::nullopt}));
    ASSERT_TRUE(d.boolElements);
    // The text "[]" gives a list that exists and is empty, not a null pointer.
    EXPECT_TRUE(d.boolElements->isEmpty());
    // The two submission flags are missing from the text and become 0 instead of staying unset.
    EXPECT_EQ(d.enableSingleFormSubmission, 0);
    EXPECT_EQ(d.usePathFromDataToPost, 0);
}

TEST(EntityDefinitionJson, UnreadableTextsKeepTheDefaults)
{
    struct Case {
        std::optional<QString> text;
        std::optional<int> flags; // enableSingleFormSubmission and usePathFromDataToPost afterwards
    };
    // Absent or empty text leaves both flags unset. Text that is present but is broken JSON, has
    // no "entity" key or holds a null entity still gets the stored-text default of 0. None of
    // these inputs throws.
    const std::vector<Case> cases{{std::nullopt, std::nullopt},
                                  {QStringLiteral(""), std::nullopt},
                                  {QStringLiteral("{not json"), 0},
                                  {QStringLiteral(R"({"other":1})"), 0},
                                  {QStringLiteral(R"({"entity":null})"), 0}};
    for (const Case &c : cases) {
        const EntityDefinition d = EntityDefinition::fromString(c.text);
        EXPECT_EQ(d.enableSingleFormSubmission, c.flags) << c.text.value_or("<absent>").toStdString();
        EXPECT_EQ(d.usePathFromDataToPost, c.flags);
        EXPECT_EQ(d.entityPath, std::nullopt);
        EXPECT_EQ(d.entityHierarchyType, EntityHierarchyType::parent);
        // Even after a failed read the field list is an empty list and not a null pointer, so it
        // can be walked or appended to without a check.
        ASSERT_TRUE(d.formFields);
        EXPECT_TRUE(d.formFields->isEmpty());
    }
    // The map reader does not add the stored-text defaults.
    EXPECT_EQ(EntityDefinition::fromMap(parsed(R"({"entityPath":"x"})")).enableSingleFormSubmission, std::nullopt);
}

TEST(EntityDefinitionOperations, TableNameOfEntityPath)
{
    // The name is what follows the last double underscore, with the query cut off at the question
    // mark: "a__b__c" gives "c" and "items?q=Name=x" gives "items". An absent path gives an empty
    // string.
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {QStringLiteral("inventory__items"), QStringLiteral("items")},
        {QStringLiteral("a__b__c"), QStringLiteral("c")},
        {QStringLiteral("items?q=Name=x"), QStringLiteral("items")},
        {QStringLiteral("items"), QStringLiteral("items")},
        {std::nullopt, QString()},
    };
    for (const auto &[path, table] : cases) {
        EntityDefinition d(path, std::nullopt, std::nullopt);
        EXPECT_EQ(d.getTableName(), table);
    }
}

TEST(EntityDefinitionOperations, PostAddressMap)
{
    struct Case {
        const char *name;
        std::optional<QString> postUrl;
        std::optional<QString> codes;
        QStringList inventoryTypes;
        std::optional<QStringList> ebsTypes;
        const char *expected;
    };
    // Codes and addresses pair by position, and an address without a code is its own key: u1 goes
    // under C1, u2 under C2, and u3 under u3. The inventory address gives way to the given types
    // if there are some, the EBS interface address only if it has no code. In the last row two
    // codes meet one address; each code then maps to a label made from itself, "item_number" to
    // "Item Number", and u1 does not appear.
    const std::vector<Case> cases{
        {"three addresses, two codes", "u1,u2,u3", "C1,C2", {}, {}, R"({"C1":"u1","C2":"u2","u3":"u3"})"},
        {"one address", "u1", std::nullopt, {}, {}, R"({"u1":"u1"})"},
        {"one address with a code", "u1", "C1", {}, {}, R"({"C1":"u1"})"},
        {"no address", std::nullopt, std::nullopt, {}, {}, R"({})"},
        {"null text", "null", std::nullopt, {}, {}, R"({})"},
        {"inventory, no types", "inventoryTransactions", std::nullopt, {}, {},
         R"({"inventoryTransactions":"inventoryTransactions"})"},
        {"inventory with types", "inventoryTransactions", std::nullopt, {"Issue", "Receipt"}, {},
         R"({"Issue":"Issue","Receipt":"Receipt"})"},
        {"EBS interface, no code", "MtlTransactionsInterfaceInvQveo", std::nullopt, {}, QStringList{"Misc"},
         R"({"Misc":"Misc"})"},
        {"EBS interface with code", "MtlTransactionsInterfaceInvQveo", "MTL", {}, QStringList{"Misc"},
         R"({"MTL":"MtlTransactionsInterfaceInvQveo"})"},
        {"codes only label themselves", "u1", "purchaseOrder,item_number", {}, {},
         R"({"purchaseOrder":"Purchase Order ","item_number":"Item Number"})"},
    };
    for (const Case &c : cases) {
        // Each row needs a new definition, because the addresses seen by the first getPostUrlMap
        // call are kept; a reused one would carry u1, u2 and u3 into the rows after it.
        EntityDefinition d(QStringLiteral("p"), std::nullopt, std::nullopt);
        d.postUrl = c.postUrl;
        d.postPathCodeInDb = c.codes;
        // Comparing the dumped text also checks the order of the entries.
        EXPECT_EQ(value::dump(d.getPostUrlMap(c.inventoryTypes, c.ebsTypes)), QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(EntityDefinitionOperations, PostAddressMapUsesTheSessionTransactionTypes)
{
    // Called without arguments, getPostUrlMap takes the transaction types from this singleton, so
    // it must be filled before the call.
    CacheState::instance().inventoryTransactionTypes = QStringList{"Issue"};
    EntityDefinition d(QStringLiteral("p"), std::nullopt, std::nullopt);
    // The address with the "-transactionLines" ending is replaced by the transaction types just
    // like the plain inventory address.
    d.postUrl = QStringLiteral("inventoryTransactions-transactionLines");
    EXPECT_EQ(value::dump(d.getPostUrlMap()), QStringLiteral(R"({"Issue":"Issue"})"));
    // The singleton outlives the test, so the "Issue" type would otherwise leak into tests that
    // run later in the same process. The check above doesn't abort, so this line is reached even
    // when it fails.
    GlobalStates::reset();
}

TEST(EntityDefinitionOperations, PostAddressesAreCapturedAtFirstCall)
{
    EntityDefinition d(QStringLiteral("p"), std::nullopt, std::nullopt);
    d.postUrl = QStringLiteral("first");
    EXPECT_EQ(value::dump(d.getPostUrlMap({}, {})), QStringLiteral(R"({"first":"first"})"));
    // A later change of postUrl has no effect on the map: the second call still answers with
    // "first". Code that changes the address has to do so before the first call or work on another
    // definition.
    d.postUrl = QStringLiteral("second");
    EXPECT_EQ(value::dump(d.getPostUrlMap({}, {})), QStringLiteral(R"({"first":"first"})"));
}

TEST(EntityDefinitionOperations, CopySharesListsButNotFieldsOrName)
{
    EntityDefinition original = EntityDefinition::fromString(QStringLiteral(
        R"({"entity":{"entityPath":"items","entityName":"Items","elementNames":["a"],"postUrl":"u"}})"));
    // The field is added by hand because the text above has no formFields; appending works since
    // the loader always provides a list here.
    original.formFields->append(std::make_shared<MenuFormField>(QStringLiteral("a")));
    (void)original.getPostUrlMap({}, {});
    const EntityDefinition copy = EntityDefinition::withCopy(original);
    EXPECT_EQ(copy.entityName, std::nullopt);
    // The original's addresses were captured by the call just before the copy. The copy starts
    // without them, so it will read its own postUrl on its first call.
    EXPECT_EQ(copy.postUrlList, std::nullopt);
    EXPECT_EQ(copy.entityPath, QStringLiteral("items"));
    // The copy is const, but that protects only the pointer and not the list behind it. Appending
    // "b" through the copy therefore makes the original's list grow from one entry to two.
    copy.elementNames->append(QStringLiteral("b"));
    EXPECT_EQ(original.elementNames->size(), 2);
    ASSERT_EQ(copy.formFields->size(), 1);
    // These are pointers, so this proves that the copy has its own field object: editing a field
    // there leaves the original's field alone.
    EXPECT_NE(copy.formFields->at(0), original.formFields->at(0));
    EXPECT_EQ(copy.formFields->at(0)->name, QStringLiteral("a"));
}

TEST(EntityDefinitionOperations, EqualityComparesListsByIdentity)
{
    const QString text = QStringLiteral(R"({"entity":{"entityPath":"items","elementNames":["a"]}})");
    const EntityDefinition a = EntityDefinition::fromString(text);
    const EntityDefinition b = EntityDefinition::fromString(text);
    // Both come from the same text, but each load creates its own list objects, and equality
    // compares those by identity. Don't use it to find out whether two loaded definitions have the
    // same content.
    EXPECT_FALSE(a == b);
    EntityDefinition c = a;
    // Plain assignment copies the shared pointers, so a and c hold the very same lists; withCopy
    // above behaves differently for the form fields.
    EXPECT_TRUE(a == c);
    // Equal definitions must have equal hashes, or lookups in hashed containers would miss them.
    EXPECT_EQ(a.hashCode(), c.hashCode());
    c.errorMessage = QStringLiteral("failed");
    EXPECT_FALSE(a == c);
}

TEST(EntityDefinitionOperations, ScriptViewCarriesFieldDataWithoutSelectLists)
{
    EntityDefinition d(QStringLiteral("items"), std::nullopt, EntityType::local);
    // The value is text that contains JSON, not a nested object, and the match is exact down to
    // the blank before the closing brace.
    EXPECT_EQ(d.toMapForJs()["formFields"], R"({"fieldData": [] })");
    auto field = std::make_shared<MenuFormField>(QStringLiteral("a"));
    field->selectList = std::make_shared<Value>(parsed(R"({"1":"One"})"));
    d.formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{field});
    const QString text = value::toQString(d.toMapForJs()["formFields"]);
    // The text has to be parsed a second time before its entries can be reached.
    const auto decoded = value::parse(text);
    ASSERT_TRUE(decoded) << text.toStdString();
    EXPECT_EQ((*decoded)["fieldData"][0]["name"], "a");
    EXPECT_FALSE((*decoded)["fieldData"][0].contains("selectList"));
    // No element names were given to this definition; the call builds the list from the names of
    // its form fields, here just "a".
    d.setElementNamesFromFormFields();
    EXPECT_EQ(*d.elementNames, (EntityDefinition::OptionalTexts{QStringLiteral("a")}));
}

TEST(EntityDefinitionOperations, TextFormNamesEveryComparedField)
{
    EntityDefinition d(QStringLiteral("items"), QStringLiteral("inv"), EntityType::local, EntityHierarchyType::child);
    // The comparison is exact, including the double blank before entityModule. Unset members print
    // as null, enums print with their type name, and tabName shows "Entity" although nothing here
    // sets it.
    EXPECT_EQ(d.toString(),
              QStringLiteral("EntityDefinition{entityPath: items, parentEntityPath: null,  entityModule: inv, postUrl: null, "
                             "links: null, entityType: EntityType.local, elementCount: null, entityName: null, "
                             "formFields: null, elementNames: null, boolElements: null, selectElements: null, "
                             "elementValues: null, lovValues: null, entityHierarchyType: EntityHierarchyType.child, "
                             "errorMessage: null, tabName: Entity}"));
}
