/*
 * Checks how a form field is tied to a list of values by its name, and the tables that decide it.
 * ReviewRules passes a stored field through FieldReview::reviewAndUpdateField with the business
 * table and compares the outcome and the members that linking changes. The plain tests then look
 * at the stored mappings and at the row counts and order of the generation tables. SuffixLookup
 * works on small tables built in place, so the lookup by a name's tail is tested apart from the
 * real rows.
 */
#include "core/generation/field_review.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

using Outcome = FieldReview::Outcome;

// Each value set here is the opposite of what linking leaves: read-only against editable, not
// posted on patch against posted, text against deferred select. A linked field can thus be told
// from an untouched one.
MenuFormField stored(const char *name, bool key = false)
{
    MenuFormField f{QString::fromLatin1(name)};
    f.id = 1;
    f.isPrimaryKey = key;
    f.isReadonly = true;
    f.isPostedOnPatch = false;
    f.inputType = InputType::text;
    return f;
}

struct ReviewCase {
    const char *name;
    const char *field;
    bool key;
    const char *pathUrl;
    QStringList keyFields;
    Outcome outcome;
    const char *lovPath; // expected list path when linked
};

class ReviewRules : public testing::TestWithParam<ReviewCase> {};

TEST_P(ReviewRules, FieldIsLinkedOrLeft)
{
    const ReviewCase &c = GetParam();
    MenuFormField field = stored(c.field, c.key);
    const Outcome outcome = FieldReview::reviewAndUpdateField(field, c.keyFields, LovTable::business(), QString::fromLatin1(c.pathUrl));
    EXPECT_EQ(outcome, c.outcome);
    // Branches on the actual outcome, so a case with the wrong outcome still has its members
    // checked for consistency with what was returned.
    if (outcome == Outcome::linked) {
        EXPECT_EQ(field.lovHrefPath, QString::fromLatin1(c.lovPath));
        EXPECT_EQ(field.inputType, InputType::defferedSelect);
        EXPECT_EQ(field.isReadonly, false) << "a linked field is editable";
        EXPECT_EQ(field.isPostedOnPatch, true);
    } else {
        EXPECT_EQ(field.inputType, InputType::text);
        EXPECT_EQ(field.lovHrefPath, std::nullopt);
    }
}

// Several rows differ from a neighbour in one input, which isolates the rule. glCalendarHeaderId
// links, but not when it is the primary key or is listed among the key fields. vvCoaName links
// until the key field CoaName, its tail, is given. vvGlCoaId is left alone on path GlCoa yet links
// on GlCoaCombination, so a path that merely begins with the list's path is not the field's own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewRules,
    testing::Values(
        ReviewCase{"primary_key_kept", "glCalendarHeaderId", true, "GlThing", {}, Outcome::unchanged, ""},
        ReviewCase{"exact_name", "glCalendarHeaderId", false, "GlThing", {}, Outcome::linked, "GlCalendarHeader"},
        // Step 4: vvCoaName has an entry of its own and coaName none.
        ReviewCase{"vv_exact", "vvCoaName", false, "GlThing", {}, Outcome::linked, "GlCoa"},
        // Step 5.1: matched by its end, without regard to case.
        ReviewCase{"suffix", "ShipFromGlCalendarHeaderId", false, "GlThing", {}, Outcome::linked, "GlCalendarHeader"},
        // The field's own entity: a list on its own path (or its views) is not bound.
        ReviewCase{"own_path", "vvGlCoaId", false, "GlCoa", {}, Outcome::unchanged, ""},
        ReviewCase{"other_path", "vvGlCoaId", false, "GlCoaCombination", {}, Outcome::linked, "GlCoa"},
        ReviewCase{"key_field_name", "glCalendarHeaderId", false, "GlThing", {"glCalendarHeaderId"}, Outcome::unchanged, ""},
        ReviewCase{"key_field_tail", "vvCoaName", false, "GlThing", {"CoaName"}, Outcome::unchanged, ""},
        ReviewCase{"no_entry", "colour", false, "GlThing", {}, Outcome::unchanged, ""},
        ReviewCase{"one_letter", "x", false, "GlThing", {}, Outcome::skippedShortName, ""},
        ReviewCase{"empty_name", "", false, "GlThing", {}, Outcome::skippedShortName, ""}),
    [](const testing::TestParamInfo<ReviewCase> &info) { return std::string(info.param.name); });

TEST(ReviewLinking, TheFirstRowOfANameWinsAndItsMappingsAreStored)
{
    // glAcLineType stands twice; the first row's label is the one stored.
    MenuFormField lineType = stored("glAcLineType");
    ASSERT_EQ(FieldReview::reviewAndUpdateField(lineType, {}, LovTable::business(), QStringLiteral("X")), Outcome::linked);
    EXPECT_EQ(lineType.selectPathCodeFieldLabel, QStringLiteral("lineTypeCode|description|glAcLineTypeId"));
    EXPECT_EQ(lineType.selectPathCodeFieldName, QStringLiteral("lineTypeCode"));
    // A row without further mappings stores an empty map, not an absent one, hence the two checks.
    ASSERT_TRUE(lineType.selectOtherFieldMappings);
    EXPECT_TRUE(lineType.selectOtherFieldMappings->empty());

    MenuFormField calendar = stored("vvCalendarName");
    ASSERT_EQ(FieldReview::reviewAndUpdateField(calendar, {}, LovTable::business(), QStringLiteral("X")), Outcome::linked);
    ASSERT_TRUE(calendar.selectOtherFieldMappings);
    // The whole text is compared, so the field's own entry must come first and the id entry
    // second.
    EXPECT_EQ(value::dump(*calendar.selectOtherFieldMappings),
              QStringLiteral(R"({"vvCalendarName":"calendarName","glCalendarHeaderId":"glCalendarHeaderId"})"));

    // A list path with a query: the select path is the part before "?".
    MenuFormField profile = stored("glAcProfileAcId");
    ASSERT_EQ(FieldReview::reviewAndUpdateField(profile, {}, LovTable::business(), QStringLiteral("X")), Outcome::linked);
    EXPECT_EQ(profile.selectPathCode, QStringLiteral("GlCoaCombinationAcProfileV"));
    // The full list path keeps its query with the {{acType}} placeholder unfilled; only the start
    // is compared.
    EXPECT_TRUE(profile.lovHrefPath->startsWith(QLatin1String("GlCoaCombinationAcProfileV?q=acType={{acType}}")));
}

TEST(ReviewTables, TheTablesHoldTheirRowsInOrder)
{
    const auto &business = generation_tables::businessLovRows();
    // ASSERT, because the lines below index into the rows. The exact counts in this test must be
    // changed along with the tables.
    ASSERT_EQ(business.size(), 319u);
    EXPECT_EQ(business.front().formFieldName, QStringLiteral("glCalendarHeaderId"));
    EXPECT_EQ(business[20].formFieldName, QStringLiteral("glAcLineType"));
    // Index 20 is the twenty-first row, counting from one.
    EXPECT_EQ(business[20].fieldMappings.size(), 1u) << "row 21 keeps its own columns";
    for (const auto &row : business)
        EXPECT_FALSE(row.entityPath.isEmpty()) << row.formFieldName.toStdString();
    // A row known only by name points at the entity its name names.
    const LovTable &table = LovTable::business();
    // The lookup may find nothing, so it is checked before the result is dereferenced.
    ASSERT_TRUE(table.first(QStringLiteral("vvPeriodName")));
    EXPECT_EQ(table.first(QStringLiteral("vvPeriodName"))->dbFieldName, QStringLiteral("periodName"));
    EXPECT_EQ(table.first(QStringLiteral("vvPeriodName"))->entityPath, QStringLiteral("Period"));
    EXPECT_EQ(table.first(QStringLiteral("glPeriodId"))->entityPath, QStringLiteral("GlPeriod"));
    const auto &local = generation_tables::localLovRows();
    ASSERT_EQ(local.size(), 26u);
    EXPECT_EQ(local[22].applicationCode, QStringLiteral("Brelix"));
    EXPECT_EQ(local[0].applicationCode, QString());
    EXPECT_EQ(generation_tables::pathKeyFields().size(), 24u);
    EXPECT_EQ(generation_tables::viewObjectChildStems().size(), 164u);
    EXPECT_EQ(generation_tables::nonLinkingKeyNames().size(), 864);
    EXPECT_EQ(generation_tables::moduleKeywords().size(), 152u);
    EXPECT_EQ(generation_tables::moduleShortCodes().size(), 35u);
    EXPECT_EQ(generation_tables::auditColumnNames().size(), 16);
}

} // namespace

namespace {

// Fills just the two columns the suffix lookup is judged by; the rest keep their defaults. An
// empty entityPath makes the row unusable.
generation_tables::LovRow lovRow(const char *name, const char *entityPath)
{
    generation_tables::LovRow row;
    row.formFieldName = QString::fromLatin1(name);
    row.entityPath = QString::fromLatin1(entityPath);
    return row;
}

struct SuffixCase {
    const char *name;
    std::vector<generation_tables::LovRow> rows;
    const char *field;
    const char *expected; // entity path of the row found; null when none
};

class SuffixLookup : public testing::TestWithParam<SuffixCase> {};

// The row found by a field's tail: the first in table order that ends the name in lower case
// decides (an unusable one hands over to the names as written); rows are tried only where they
// can match, so order must hold across rows ending in different letters and empty names.
TEST_P(SuffixLookup, FindsTheFirstRowThatEndsTheName)
{
    const SuffixCase &c = GetParam();
    const LovTable table(c.rows);
    const generation_tables::LovRow *row = table.firstSuffixOf(QString::fromLatin1(c.field));
    if (!c.expected)
        EXPECT_EQ(row, nullptr);
    else
        ASSERT_NE(row, nullptr) << c.field;
    // The check above for "no row" does not stop the test, so a row found unexpectedly still
    // reaches this line; the second condition keeps it from being compared with a null path.
    if (row && c.expected)
        EXPECT_EQ(row->entityPath, QString::fromLatin1(c.expected));
}

// "shipOrgId" ends in both "OrgId" and "Id", so the first two rows show that table order decides,
// not the longer match. An empty name ends every text, so it is found once the rows before it
// fail. In unusable_then_as_written, "code" matches "itemCode" in lower case but has no path; the
// second try compares case, where only "Code" fits, and gives "C".
INSTANTIATE_TEST_SUITE_P(
    Cases, SuffixLookup,
    testing::Values(
        SuffixCase{"first_in_order", {lovRow("OrgId", "Org"), lovRow("Id", "Any")}, "shipOrgId", "Org"},
        SuffixCase{"shorter_first", {lovRow("Id", "Any"), lovRow("OrgId", "Org")}, "shipOrgId", "Any"},
        SuffixCase{"case_ignored", {lovRow("ORGID", "Org")}, "shipOrgId", "Org"},
        SuffixCase{"other_letters", {lovRow("Name", "N"), lovRow("Code", "C")}, "itemCode", "C"},
        SuffixCase{"none", {lovRow("Name", "N")}, "itemCode", nullptr},
        SuffixCase{"empty_name_in_order", {lovRow("Code", "C"), lovRow("", "E")}, "itemName", "E"},
        SuffixCase{"empty_name_after_match", {lovRow("Name", "N"), lovRow("", "E")}, "itemName", "N"},
        SuffixCase{"unusable_then_as_written", {lovRow("code", ""), lovRow("Code", "C")}, "itemCode", "C"},
        SuffixCase{"unusable_only", {lovRow("Code", "")}, "itemCode", nullptr}),
    [](const testing::TestParamInfo<SuffixCase> &info) { return std::string(info.param.name); });

} // namespace
