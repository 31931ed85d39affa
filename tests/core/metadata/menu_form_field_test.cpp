/*
 * Pins how MenuFormField reads a record and writes it back in its different forms: the table row
 * with snake_case keys, the embedded JSON with camelCase keys, and the script view. fromMap
 * accepts both spellings and several value kinds, so most tests feed it odd input and check which
 * key or default wins. The round trips then show what each written form keeps, and the last tests
 * cover copying and the column list.
 */
#include "core/metadata/menu_form_field.h"
#include "core/metadata/record_reads.h"

#include "support/printers.h"
#include "record_reads_test_support.h"

#include <gtest/gtest.h>

TEST(MenuFormFieldInputType, StoredTextsBothWays)
{
    // Blanks and the "InputType." prefix are dropped, but letter case counts: "checkBox" is read,
    // while "CheckBox" ends up as textField. Unknown text falls back to textField as well and
    // raises no error.
    const std::vector<std::pair<QString, InputType>> reads{
        {"text", InputType::textField},          {"InputType.text", InputType::textField},
        {"textField", InputType::textField},     {"CheckBox", InputType::textField},
        {"unknown", InputType::textField},       {" select ", InputType::select},
        {"InputType.checkBox", InputType::checkBox}, {"searchField", InputType::searchField},
        {"defferedSelect", InputType::defferedSelect}, {"InputType.dateTime", InputType::dateTime},
    };
    for (const auto &[text, type] : reads)
        EXPECT_EQ(MenuFormFieldIntegrator::getInputTypeFromString(text), type) << text.toStdString();

    // Writing is not the reverse of reading. textField is stored as "text", and text as
    // "textField", and both read back as textField. searchField is also stored as "textField", so
    // it does not survive a round trip, although the text "searchField" can be read.
    const std::vector<std::pair<std::optional<InputType>, QString>> writes{
        {InputType::textField, "text"},      {InputType::searchField, "textField"},
        {InputType::text, "textField"},      {std::nullopt, "textField"},
        {InputType::defferedSelect, "defferedSelect"}, {InputType::switchField, "switchField"},
    };
    for (const auto &[type, text] : writes)
        EXPECT_EQ(MenuFormFieldIntegrator::getInputTypeAsString(type), text);
}

TEST(MenuFormFieldFromMap, FlagsNeedOneTrueKeyAndPrintableDefaultsOn)
{
    // Neither flag has a key here: printable then defaults to true and hidden to false.
    const MenuFormField none = MenuFormField::fromMap(parsed(R"J({"name":"a"})J"));
    EXPECT_EQ(none.isPrintable, true);
    EXPECT_EQ(none.isHidden, false);

    // A flag is true if either spelling holds a true value, so "isRequired":"1" outweighs
    // "is_required":0. The printable default applies only when the key is missing; a null under
    // that key gives false. Hidden is true because of the 1.0, since "TRUE" alone does not count,
    // as the next record shows.
    const MenuFormField row = MenuFormField::fromMap(
        parsed(R"J({"name":"a","is_printable":null,"is_required":0,"isRequired":"1","is_hidden":"TRUE","isHidden":1.0})J"));
    EXPECT_EQ(row.isPrintable, false);
    EXPECT_EQ(row.isRequired, true);
    EXPECT_EQ(row.isHidden, true);

    const MenuFormField capitals = MenuFormField::fromMap(parsed(R"J({"name":"a","is_readonly":"TRUE"})J"));
    EXPECT_EQ(capitals.isReadonly, false);

    // The defaults belong to fromMap; a field made with the constructor leaves the flag unset.
    const MenuFormField built(QStringLiteral("a"));
    EXPECT_EQ(built.isPrintable, std::nullopt);
}

TEST(MenuFormFieldFromMap, NumbersAndMenuPathId)
{
    struct Case {
        const char *json;
        std::optional<qint64> menuPathId;
        std::optional<int> sequence;
        std::optional<int> maxLength;
    };
    // The camelCase id wins when it is readable; "x" is not, so 12 is taken from the other key. A
    // sequence that is present but null or empty becomes 1000, while a missing one stays unset. An
    // empty max_length stays unset, and 12.9 is cut to 12.
    const std::vector<Case> cases{
        {R"J({"menuPathId":5,"menu_path_id":7})J", 5, std::nullopt, std::nullopt},
        {R"J({"menuPathId":"x","menu_path_id":12})J", 12, std::nullopt, std::nullopt},
        {R"J({"sequence":null,"max_length":""})J", std::nullopt, 1000, std::nullopt},
        {R"J({"sequence":"","maxLength":"40"})J", std::nullopt, 1000, 40},
        {R"J({"sequence":"20","max_length":12.9})J", std::nullopt, 20, 12},
    };
    for (const Case &c : cases) {
        const MenuFormField f = MenuFormField::fromMap(parsed(c.json));
        EXPECT_EQ(f.menuPathId, c.menuPathId) << c.json;
        EXPECT_EQ(f.sequence, c.sequence) << c.json;
        EXPECT_EQ(f.maxLength, c.maxLength) << c.json;
    }
}

TEST(MenuFormFieldFromMap, SelectListsFromObjectsJsonAndPairs)
{
    // The list is a JSON object inside a text, so it is parsed a second time.
    const MenuFormField json = MenuFormField::fromMap(parsed(R"J({"select_list":"{\"A\":\"Open\"}"})J"));
    ASSERT_TRUE(json.selectList);
    EXPECT_EQ(*json.selectList, parsed(R"J({"A":"Open"})J"));
    EXPECT_EQ(json.originalSelectList, json.selectList); // the same map object

    // Text that isn't JSON is split at commas and then at colons. Blanks after a comma stay in the
    // key, so B is found under " B". "C:x:y" keeps only "x", and "junk" has no colon and is
    // dropped.
    const MenuFormField pairs = MenuFormField::fromMap(parsed(R"J({"selectList":"{A:Open, B:Closed, C:x:y, junk}"})J"));
    ASSERT_TRUE(pairs.selectList);
    EXPECT_EQ(*pairs.selectList, parsed(R"J({"A":"Open"," B":"Closed"," C":"x"})J"));

    const MenuFormField map = MenuFormField::fromMap(parsed(R"J({"select_list":{"A":"Open"}})J"));
    ASSERT_TRUE(map.selectList);
    // The original list is kept only when the list was read from text, not when a ready object is
    // given.
    EXPECT_FALSE(map.originalSelectList);

    const MenuFormField empty = MenuFormField::fromMap(parsed(R"J({"select_list":"null"})J"));
    EXPECT_FALSE(empty.selectList);
}

TEST(MenuFormFieldFromMap, TextMembersRejectOtherKinds)
{
    // Text members are strict: a number is not turned into text but throws, so a caller passing
    // raw rows has to be ready for RecordTypeError.
    EXPECT_THROW((void)MenuFormField::fromMap(parsed(R"J({"name":5})J")), RecordTypeError);
    EXPECT_THROW((void)MenuFormField::fromMap(parsed(R"J({"input_type":1})J")), RecordTypeError);
    EXPECT_THROW((void)MenuFormField::fromMap(parsed(R"J({"label":["a"]})J")), RecordTypeError);
    // With both spellings present, the camelCase value is the one that stays.
    const MenuFormField later = MenuFormField::fromMap(parsed(R"J({"field_group":"A","fieldGroup":"B"})J"));
    EXPECT_EQ(later.fieldGroup, QStringLiteral("B"));
}

TEST(MenuFormFieldFromMap, StartsWithItsDefaultValue)
{
    const MenuFormField f = MenuFormField::fromMap(parsed(R"J({"name":"qty","default_value":"1"})J"));
    EXPECT_EQ(f.defaultValue, QStringLiteral("1"));
}

TEST(MenuFormFieldRows, RowKeysInColumnOrder)
{
    MenuFormField f(QStringLiteral("a"));
    const Value row = f.toMapFromEntity();
    // A field without an id writes -1, not null.
    EXPECT_EQ(row["id"], -1);
    const QStringList keys = keysOf(row);
    EXPECT_EQ(keys.first(3), (QStringList{"id", "input_type", "menu_path_id"}));
    EXPECT_EQ(keys.last(), QStringLiteral("sequence"));
    // An unset select list or control field leaves its key out of the row altogether, while an
    // unset button function is written as null.
    EXPECT_FALSE(row.contains("select_list"));
    EXPECT_FALSE(row.contains("control_field"));
    EXPECT_TRUE(row["button_function"].is_null());
}

// A stored row reads into a field that writes the same row back (flags come back as booleans,
// which the connection stores as 1 and 0).
TEST(MenuFormFieldRows, RowRoundTrip)
{
    const Value stored = parsed(R"J({
        "id": 7, "menu_path_id": 3, "name": "OrganizationId", "parent_field_name": "OrgId",
        "application_code": "Oracle", "label": "Organization", "title": "Org", "field_group": "DEFAULT",
        "description": "The org", "input_type": "select", "default_value": "204", "max_length": "10",
        "is_readonly": 1, "is_hidden": 0, "is_primary_key": 1, "is_intransient": 0, "is_foreign_key": 0,
        "field_formula": "a+b", "is_readonly_after_insert": 1, "is_printable": 1, "is_disabled": 0,
        "validation_formula": null, "java_script_function": "f()", "is_not_selectable": 0, "is_unique_key": 0,
        "is_required": 1, "is_not_posted": 0, "is_posted_on_patch": 1, "is_not_copied": 0,
        "is_confirmation_required": 0, "is_required_in_search": 1, "button_path": null, "button_function": null,
        "button_function_name": "go", "source_field_name": "src", "select_path_code": "ORGS",
        "select_path_code_field_name": "OrganizationId", "lov_href_path": null,
        "select_path_code_field_label": "OrganizationCode|OrganizationName", "sequence": "30",
        "select_list": "{\"204\":\"V1\"}", "select_other_field_mappings": "{\"OrgCode\":\"OrganizationCode\"}",
        "control_field": "{\"Subinventory\":{\"subinventories\":\"SecondaryInventoryName\"}}",
        "db_column_name": "ORGANIZATION_ID"})J");
    const MenuFormField f = MenuFormField::fromMap(stored);
    const Value row = f.toMapFromEntity();
    // The loop runs over the stored keys, so a column that is written in addition to these would
    // not be noticed.
    for (const auto &[key, v] : stored.items()) {
        ASSERT_TRUE(row.contains(key)) << key;
        const Value &written = row[key];
        // Flags go in as 1 or 0 and come out as booleans, so they are compared by meaning. The
        // integer ids are written as numbers and take the last branch.
        if (v.is_number_integer() && written.is_boolean())
            EXPECT_EQ(v.get<int>() == 1, written.get<bool>()) << key;
        else if (key == "max_length" || key == "sequence")
            EXPECT_EQ(value::toQString(written), value::toQString(v)) << key;
        else
            EXPECT_EQ(written, v) << key;
    }
}

TEST(MenuFormFieldJson, EmbeddedObjectRoundTripKeepsControlField)
{
    MenuFormField f = MenuFormField::fromMap(parsed(R"J({"name":"OrganizationId"})J"));
    // Both ids are set on purpose; otherwise their absence from the embedded form below would
    // prove nothing.
    f.id = 9;
    f.menuPathId = 4;
    f.label = QStringLiteral("Organization");
    f.inputType = InputType::select;
    f.isRequired = true;
    f.sequence = 20;
    f.selectList = std::make_shared<Value>(parsed(R"J({"1":"One"})J"));
    f.controlField = std::make_shared<ControlField>(
        parsed(R"J({"WorkAreaCode":{"workAreas":"WorkAreaCode"}})J"), QStringLiteral("OrganizationId"));
    const Value json = f.toMapForDb();
    EXPECT_EQ(keysOf(json).first(8), (QStringList{"name", "parentFieldName", "applicationCode", "label", "title",
                                                  "fieldGroup", "description", "inputType"}));
    EXPECT_EQ(keysOf(json).last(), QStringLiteral("buttonFunction"));
    // In this form the unset button function is the text "null", unlike in the table row, where it
    // is a real null.
    EXPECT_EQ(json["buttonFunction"], "null");
    EXPECT_FALSE(json.contains("id"));
    EXPECT_FALSE(json.contains("menuPathId"));

    const MenuFormField back = MenuFormField::fromMap(json);
    // Writing the reloaded field again must give the same JSON, which covers all embedded keys,
    // the select list included.
    EXPECT_EQ(back.toMapForDb(), json);
    ASSERT_TRUE(back.controlField);
    // The pointers differ after a reload, so the control fields are compared by content.
    EXPECT_EQ(*back.controlField, *f.controlField);
    EXPECT_EQ(back.id, std::nullopt);
    EXPECT_EQ(f.toStringForDbInArray(), value::dump(json));
    EXPECT_FALSE(f.toMapForJs().contains("selectList"));
}

TEST(MenuFormFieldCopy, NewRecordWithSharedMaps)
{
    MenuFormField source = MenuFormField::fromMap(parsed(R"J({"id":3,"name":"a","button_function_name":"go",
        "select_list":"{\"1\":\"One\"}","default_value":"x"})J"));
    const MenuFormField copy = MenuFormField::withCopy(source);
    // A copy stands for a record not yet saved, so it must not carry the id of its source. The
    // button function name is left out as well.
    EXPECT_EQ(copy.id, std::nullopt);
    EXPECT_EQ(copy.buttonFunctionName, std::nullopt);
    EXPECT_EQ(copy.defaultValue, QStringLiteral("x"));
    // This compares pointers: both fields share one select list, so a change made through one is
    // seen in the other.
    EXPECT_EQ(copy.selectList, source.selectList);
    EXPECT_EQ(copy.name, QStringLiteral("a"));
}

TEST(MenuFormFieldColumns, ControlFieldListedTwice)
{
    const QStringList &columns = MenuFormField::entityColumnNames();
    // The total counts control_field twice, so code that builds something from this list must cope
    // with a repeated name.
    EXPECT_EQ(columns.size(), 45);
    EXPECT_EQ(columns.count(QStringLiteral("control_field")), 2);
    EXPECT_EQ(columns.last(), QStringLiteral("db_column_name"));
}
