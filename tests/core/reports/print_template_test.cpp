/*
 * Checks how PrintTemplate reads a map and writes itself back as a row. fromMap accepts camelCase
 * and snake_case keys, but chooses between them differently for numbers and for texts. The last
 * test pins the column list and the round trip through toMapFromEntity.
 */
#include "core/reports/print_template.h"

#include "core/db/generic_entity.h"

#include <gtest/gtest.h>

namespace {

Value json(const char *text) { return Value::parse(text); }

// Text holding a number counts as numeric, and fractions are cut: "60.7" gives 60. A camelCase
// value that is no number gives way to the other key, so "big" beside 100 gives 100.
TEST(PrintTemplateRecord, IntegersPreferTheCamelCaseKeyAndOnlyWhenNumeric)
{
    struct Case {
        const char *map;
        std::optional<qint64> logoSize;
    } cases[] = {
        {R"({"template_code":"INV","logo_size":"120"})", 120},
        {R"({"logoSize":80,"logo_size":100})", 80},
        {R"({"logoSize":"big","logo_size":100})", 100},
        {R"({"logo_size":"60.7"})", 60},
        {R"({"logo_size":"abc"})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrintTemplate::fromMap(json(c.map)).logoSize, c.logoSize) << c.map;
    const PrintTemplate row = PrintTemplate::fromMap(json(R"({"template_code":"INV","logo_size":"120","id":"7"})"));
    EXPECT_EQ(row.templateCode, QStringLiteral("INV"));
    EXPECT_EQ(row.id, 7);
    EXPECT_FALSE(PrintTemplate::fromMap(json(R"({"header_text_size":null})")).headerTextSize);
    EXPECT_EQ(PrintTemplate::fromMap(json(R"({"headerTextSize":16})")).headerTextSize, 16);
}

// For texts the order of the keys in the map decides, not their spelling. A number in a text
// column throws, while unusable text in a number column only leaves it empty.
TEST(PrintTemplateRecord, TheLaterTextKeyWinsAndOtherKeysAreIgnored)
{
    EXPECT_EQ(PrintTemplate::fromMap(json(R"({"document_name":"A","documentName":"B"})")).documentName, QStringLiteral("B"));
    EXPECT_EQ(PrintTemplate::fromMap(json(R"({"documentName":"B","document_name":"A"})")).documentName, QStringLiteral("A"));
    EXPECT_EQ(PrintTemplate::fromMap(json(R"({"unknown":"x","other":5})")), PrintTemplate{});
    EXPECT_THROW((void)PrintTemplate::fromMap(json(R"({"content_line":5})")), RecordTypeError);
}

TEST(PrintTemplateRecord, ThirtyTwoColumnsInTableOrderAndTheRowReadsBack)
{
    const QStringList columns = *PrintTemplate::metadata().entityColumnNames;
    ASSERT_EQ(columns.size(), 32);
    EXPECT_EQ(columns.first(), QStringLiteral("id"));
    EXPECT_EQ(columns.mid(1, 4), QStringList({"template_name", "template_code", "description", "document_name"}));
    EXPECT_EQ(columns.mid(19, 3), QStringList({"logo", "logo_size", "barcode_field"}));
    EXPECT_EQ(columns.last(), QStringLiteral("label_text_size"));
    EXPECT_EQ(*PrintTemplate::metadata().requiredColumnNames, QStringList({"template_name", "template_code"}));

    // Keys go in as camelCase and come out as column names; the text "64" comes out as the number
    // 64.
    const PrintTemplate record = PrintTemplate::fromMap(json(
        R"({"id":3,"templateName":"Invoice","templateCode":"INV","contentLine":"vvItem|qty","logoSize":"64","pageFooterLeft":""})"));
    const Value row = record.toMapFromEntity();
    EXPECT_EQ(row.value("content_line", ""), "vvItem|qty");
    EXPECT_EQ(row.value("logo_size", 0), 64);
    EXPECT_EQ(PrintTemplate::fromMap(row), record);
}

} // namespace
