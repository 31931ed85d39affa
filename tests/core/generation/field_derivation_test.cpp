/*
 * Checks how one JSON column descriptor becomes a form field: its name, input kind, sequence,
 * flags, group, label and choice list. The checks mainly go through fieldOf, which parses the text
 * and runs FieldDerivation::getFormField with a fixed application code. A table of FieldCase rows
 * feeds one parameterised test that compares the members a row fills in; the plain tests after it
 * walk small tables of their own. The final test also calls the derivation directly, because it
 * must see both an absent result and a thrown error.
 */
#include "core/generation/descriptor_reading.h"
#include "core/generation/field_derivation.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// The default sequence 10 is the base of expected numbers below: 5010 is 10 + 5000, and 10010 is
// 10 + 2 * 5000. Changing the default shifts them.
MenuFormField fieldOf(const char *json, int sequence = 10, std::optional<QString> moduleShort = std::nullopt)
{
    auto field = FieldDerivation::getFormField(Value::parse(json), sequence, moduleShort, QStringLiteral("APP"));
    // An absent field must not be dereferenced, so it becomes an exception naming the descriptor,
    // which GoogleTest reports as a failure of the running test.
    if (!field)
        throw std::runtime_error(std::string("no field for ") + json);
    return std::move(*field);
}

// One expectation per case: what the field must hold. Absent members are not looked at.
struct FieldCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    const char *descriptor;
    QString fieldName;
    // From here on {} means "do not compare". Rows are filled by position, so a member inserted or
    // moved here can shift the expectations of existing rows without a compile error, above all
    // among the neighbouring bool members.
    std::optional<InputType> inputType{};
    std::optional<int> sequence{};
    std::optional<bool> readOnly{};
    std::optional<bool> required{};
    std::optional<bool> notCopied{};
    std::optional<bool> notPosted{};
    std::optional<bool> postedOnPatch{};
    std::optional<bool> primaryKey{};
    std::optional<bool> uniqueKey{};
    std::optional<bool> foreignKey{};
    std::optional<bool> printable{};
    // QString() is a value and expects an empty default, while {} skips the check.
    std::optional<QString> defaultValue{};
    std::optional<QString> group{};
    // The text "{}" expects a stored map without entries, which differs from leaving the member
    // out.
    std::optional<QString> selectList{}; // compact JSON
};

class FieldRules : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldRules, DescriptorGivesTheField)
{
    const FieldCase &c = GetParam();
    const MenuFormField f = fieldOf(c.descriptor);
    EXPECT_EQ(f.name, c.fieldName);
    if (c.inputType)
        EXPECT_EQ(f.inputType, c.inputType);
    if (c.sequence)
        EXPECT_EQ(f.sequence, c.sequence);
    if (c.readOnly)
        EXPECT_EQ(f.isReadonly, c.readOnly);
    if (c.required)
        EXPECT_EQ(f.isRequired, c.required);
    if (c.notCopied)
        EXPECT_EQ(f.isNotCopied, c.notCopied);
    if (c.notPosted)
        EXPECT_EQ(f.isNotPosted, c.notPosted);
    if (c.postedOnPatch)
        EXPECT_EQ(f.isPostedOnPatch, c.postedOnPatch);
    if (c.primaryKey)
        EXPECT_EQ(f.isPrimaryKey, c.primaryKey);
    if (c.uniqueKey)
        EXPECT_EQ(f.isUniqueKey, c.uniqueKey);
    if (c.foreignKey)
        EXPECT_EQ(f.isForeignKey, c.foreignKey);
    if (c.printable)
        EXPECT_EQ(f.isPrintable, c.printable);
    if (c.defaultValue)
        EXPECT_EQ(f.defaultValue, c.defaultValue);
    if (c.group)
        EXPECT_EQ(f.fieldGroup, c.group);
    if (c.selectList) {
        // ASSERT leaves the test here when no map was stored, because the next line dereferences
        // it.
        ASSERT_TRUE(f.selectList);
        // Comparing the dumped text makes the order of the entries count as well as their
        // contents.
        EXPECT_EQ(value::dump(*f.selectList), *c.selectList);
    }
}

// The rows also fix which rule wins when two meet. A primary key or a vv column is not required
// even with isNullable "NO"; isRequired "0" beats isNullable "NO"; a referenced table gives an
// editable deferred select although isReadonly is "1". line_num and line_seq replace the given
// sequence 10 with 6 and 5. The last row shows the plain outcome for a column no special rule
// touches: editable, posted on patch, printable, group DEFAULT.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldRules,
    testing::Values(
        FieldCase{"audit_snake", R"({"columnName":"creation_date"})", "creationDate", InputType::text, 5010, true, {}, true,
                  {}, {}, {}, {}, {}, false, QStringLiteral("QV_CURRENT_DATE_TIME"), QStringLiteral("REFERENCE")},
        // Already camel case: lower-cased by the conversion, still an audit name, no token.
        FieldCase{"audit_camel", R"({"columnName":"creationDate"})", "creationdate", {}, 5010, true, {}, {}, {}, {}, {}, {},
                  {}, {}, QString()},
        // Named twice among the audit names: moved back twice.
        FieldCase{"audit_twice", R"({"columnName":"last_update_by"})", "lastUpdateBy", {}, 10010, true, {}, {}, {}, {}, {},
                  {}, {}, {}, QStringLiteral("QV_USER_ID_ALWAYS")},
        FieldCase{"vv_reference", R"({"columnName":"vv_inv_org_code","isNullable":"NO"})", "vvInvOrgCode", InputType::text,
                  {}, true, false, {}, true, false, {}, {}, true},
        FieldCase{"primary_any_case", R"({"columnName":"asset_id","columnKey":"pri","isNullable":"NO"})", "assetId",
                  InputType::text, {}, true, false, true, true, {}, true, {}, {}, {}, {}, {}, QStringLiteral("{}")},
        FieldCase{"primary_by_column_name", R"({"columnName":"code","primaryColumnName":"CODE"})", "code", {}, {}, true, {},
                  {}, {}, {}, true},
        FieldCase{"primary_flag_text_only", R"({"columnName":"code","isPrimary":1})", "code", {}, {}, {}, {}, {}, {}, {}, false},
        FieldCase{"unique_mul", R"({"columnName":"asset_number","columnKey":"MUL"})", "assetNumber", {}, {}, {}, {}, {}, {},
                  {}, false, true, {}, {}, {}, QStringLiteral("DATA")},
        FieldCase{"enum_select", R"j({"columnName":"state","dataType":"enum","columnType":"enum('open','in_progress')"})j",
                  "state", InputType::select, {}, false, {}, {}, {}, {}, {}, {}, {}, true, {}, {},
                  QStringLiteral(R"({"open":"Open","in_progress":"In Progress"})")},
        // Read-only wins: the map goes and the kind is plain text.
        FieldCase{"enum_read_only", R"j({"columnName":"state","dataType":"enum","columnType":"enum('a')","isReadonly":"1"})j",
                  "state", InputType::text, {}, true, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("{}")},
        // A descriptor list keeps the kind the data type gives; its map is stored.
        FieldCase{"select_list_text", R"({"columnName":"grade","selectList":"a:Alpha, b : Beta"})", "grade",
                  InputType::textField, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                  QStringLiteral(R"({"a":"Alpha","b":"Beta"})")},
        FieldCase{"select_list_json", R"({"columnName":"grade","selectList":"{\"x\":\"Ex\"}"})", "grade", {}, {}, {}, {}, {},
                  {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral(R"({"x":"Ex"})")},
        FieldCase{"id_is_reference", R"({"columnName":"inv_item_master_id","isNullable":"NO"})", "invItemMasterId",
                  InputType::text, {}, true, false, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("REFERENCE")},
        FieldCase{"line_num", R"({"columnName":"line_num"})", "lineNum", {}, 6},
        FieldCase{"line_seq", R"({"columnName":"line_seq"})", "lineSeq", {}, 5},
        FieldCase{"required_flag_wins", R"({"columnName":"qty","isNullable":"NO","isRequired":"0"})", "qty", {}, {}, {},
                  false},
        FieldCase{"nullable_no", R"({"columnName":"qty","isNullable":"no"})", "qty", {}, {}, {}, true},
        FieldCase{"status_disabled", R"({"columnName":"doc_status","inputType":"select"})", "docStatus", InputType::text,
                  5010, true, {}, true},
        FieldCase{"referenced", R"({"columnName":"item_ref","referencedTableName":"inv_item_master","referencedColumnName":"inv_item_master_id","isReadonly":"1"})",
                  "itemRef", InputType::defferedSelect, {}, false, {}, {}, {}, true, {}, {}, true},
        FieldCase{"posted_on_patch_off", R"({"columnName":"qty","isPostedOnPatch":"0"})", "qty", {}, {}, {}, {}, {}, {},
                  false},
        FieldCase{"foreign_key_list", R"({"columnName":"org_id"})", "orgId", {}, {}, {}, {}, {}, {}, {}, {}, {}, true},
        FieldCase{"nav_group", R"({"columnName":"asset_id","navGroup":"MINE"})", "assetId", {}, {}, false, {}, {}, {}, {},
                  {}, {}, {}, {}, {}, QStringLiteral("MINE")},
        FieldCase{"group_default", R"({"columnName":"colour"})", "colour", InputType::textField, {}, false, false, false,
                  false, true, false, false, false, true, QString(), QStringLiteral("DEFAULT")}),
    [](const testing::TestParamInfo<FieldCase> &info) { return std::string(info.param.name); });

// Just the descriptor's side is raised: "pri" equals "PRI" but not "Pri", since the word is taken
// as written. Blanks are not trimmed, and a number is compared by its text. A null and a missing
// key both read as "NULL", so a missing key does not equal the empty text.
TEST(DescriptorReading, UpperIsComparesTheRaisedText)
{
    const Value d = Value::parse(R"({"a":"pri","b":"PRI ","n":5,"s":"straße","i":"prı","z":null})");
    const struct {
        const char *key;
        const char *word;
        bool equal;
    } cases[] = {
        {"a", "PRI", true},   {"a", "Pri", false},       {"b", "PRI", false},     {"n", "5", true},
        {"z", "NULL", true},  {"missing", "NULL", true}, {"missing", "", false},  {"a", "PRIMARY", false},
        // Beyond ASCII the raised text may be longer, and a dotless i is raised to I.
        {"s", "STRASSE", true}, {"i", "PRI", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(descriptor::upperIs(d, c.key, QString::fromUtf8(c.word)), c.equal) << c.key << " " << c.word;
}

// A name's group is that of the first table entry, in table order, with a word the lower-cased
// name contains anywhere: not the word that comes first in the name.
TEST(FieldGroups, TheFirstGroupWithAWordInTheNameWins)
{
    // Together the rows pin part of the table's order: "paid_date" puts REFERENCE ahead of DATE,
    // and "unit_cost_date" puts DATE ahead of FINANCE. Reordering that table therefore changes the
    // groups of existing names.
    const struct {
        const char *column;
        const char *group;
    } cases[] = {
        {"unit_cost_date", "DATE"},      // "cost" (FINANCE) stands first in the name; DATE comes first in the table
        {"amount_type", "CONTROL"},      // "type" before "amount"
        {"paid_date", "REFERENCE"},      // "id" inside "paid"
        {"sub_inventory", "ENTITY"},     // a word written with capitals in the table
        {"plt", "PLANNING"},             // a two-letter word at the end
        {"item_number", "DEFAULT"},      // a word of the first entry
        {"colour", "DEFAULT"},           // no word: the default
        {"x", "DEFAULT"},
    };
    for (const auto &c : cases) {
        // Held in a named string so that the pointer from c_str() stays valid during the call.
        const std::string descriptor = std::string(R"({"columnName":")") + c.column + "\"}";
        EXPECT_EQ(fieldOf(descriptor.c_str()).fieldGroup, QString::fromLatin1(c.group)) << c.column;
    }
}

// For the neutral name x the data type decides. Without a data type the name does, as in done_cb,
// start_time and due_date, and an explicit inputType is taken when it names a known kind. A
// descriptor that settles nothing, such as "nonsense", ends as a text field.
TEST(FieldInputKinds, DataTypeAndNameChooseTheKind)
{
    struct Case {
        const char *descriptor;
        InputType kind;
    } cases[] = {
        {R"({"columnName":"x","dataType":"datetime"})", InputType::dateTime},
        {R"({"columnName":"x","dataType":"timestamp"})", InputType::dateTime},
        {R"({"columnName":"x","dataType":"date"})", InputType::date},
        {R"({"columnName":"x","dataType":"time"})", InputType::dateTime},
        {R"({"columnName":"x","dataType":"tinyint"})", InputType::checkBox},
        {R"({"columnName":"x","dataType":"bigint"})", InputType::number},
        {R"j({"columnName":"x","dataType":"decimal(number)"})j", InputType::number},
        {R"({"columnName":"x","dataType":"enum"})", InputType::textField}, // no column type: not a select
        {R"({"columnName":"done_cb"})", InputType::switchField},
        {R"({"columnName":"start_time"})", InputType::dateTime},
        {R"({"columnName":"due_date"})", InputType::date},
        {R"({"columnName":"x","inputType":"json"})", InputType::json},
        {R"({"columnName":"x","inputType":"nonsense"})", InputType::textField},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fieldOf(c.descriptor).inputType, c.kind) << c.descriptor;
}

TEST(FieldLabels, VvAndModulePrefixShortenTheLabel)
{
    // The capital words of vvInvOrgCode less their first two characters: a leading blank stays.
    EXPECT_EQ(fieldOf(R"({"columnName":"vv_inv_org_code"})").label, QStringLiteral(" Inv Org Code "));
    EXPECT_EQ(fieldOf(R"({"columnName":"vv_inv_org_code"})").title, QStringLiteral("Vv Inv Org Code "));
    // "Am" matches the first capital word, which is dropped together with the outer blanks: "Am
    // Asset " becomes "Asset".
    EXPECT_EQ(fieldOf(R"({"columnName":"am_asset"})", 10, QStringLiteral("Am")).label, QStringLiteral("Asset"));
    // The match is case-sensitive: "am" is not "Am", so the label stays whole with its trailing
    // blank.
    EXPECT_EQ(fieldOf(R"({"columnName":"am_asset"})", 10, QStringLiteral("am")).label, QStringLiteral("Am Asset "));
    EXPECT_EQ(fieldOf(R"({"columnName":"item_number"})").dbColumnName, QStringLiteral("item_number"));
    EXPECT_EQ(fieldOf(R"({"columnName":"item_number"})").applicationCode, QStringLiteral("APP"));
}

// Two refusals are kept apart: a descriptor without a usable column name gives an absent result,
// while a named column whose other contents cannot be read raises GenerationError.
TEST(FieldRulesFailures, NoColumnNoFieldAndBrokenInputsFail)
{
    // The text "null" and the name EFID count as no column, just like a missing or empty name.
    for (const char *none : {R"({})", R"({"columnName":""})", R"({"columnName":"null"})", R"({"columnName":"EFID"})"})
        EXPECT_FALSE(FieldDerivation::getFormField(Value::parse(none), 10, std::nullopt, {})) << none;
    // In turn: a list entry without a colon, text that opens like JSON but does not parse, and a
    // length that is not a whole number.
    for (const char *broken : {R"({"columnName":"a","selectList":"a:A,b"})", R"({"columnName":"a","selectList":"{nope"})",
                               R"({"columnName":"a","characterMaximumLength":"10.5"})"})
        EXPECT_THROW((void)FieldDerivation::getFormField(Value::parse(broken), 10, std::nullopt, {}), GenerationError) << broken;
    // The length arrives as text and is stored as a number; a JSON null leaves it unset instead of
    // failing.
    EXPECT_EQ(fieldOf(R"({"columnName":"a","characterMaximumLength":"40"})").maxLength, 40);
    EXPECT_EQ(fieldOf(R"({"columnName":"a","characterMaximumLength":null})").maxLength, std::nullopt);
}

} // namespace
