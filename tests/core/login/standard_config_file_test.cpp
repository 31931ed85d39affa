/*
 * Tests for two stages of reading a configuration file: StandardConfigFile::decode undoes Base64
 * and gzip and parses the JSON into lists of tuple strings, and TupleReader splits one such string
 * into typed literals. The stages are tested apart, so the decoding tests compare tuples as raw
 * text and the reading tests need no file. Valid input comes from config_fixture or gzipJson, and
 * damaged input must end in a FileError or a false read, with a reason. Two parameterised suites
 * hold the case tables, and each row becomes a test named after its name field.
 */
#include "core/foundation/gzip_codec.h"
#include "core/login/standard_config_file.h"
#include "support/standard_config_fixture.h"

#include <gtest/gtest.h>

#include <cctype>

using StandardConfigFile::Literal;
using StandardConfigFile::TupleReader;

namespace {

// A file of any JSON text, in the file's Base64-of-gzip wrapping.
QByteArray gzipJson(const char *json)
{
    // The bytes are packed as they stand, with no check for valid JSON or UTF-8, so the damaged
    // cases can use this too. The text ends at its first NUL, because it is taken from a C string.
    return gzip::compress(QByteArray(json)).toBase64();
}

// What a literal reads as, in one comparable text: N for NULL, T:text, I:number, R:number.
std::string shown(const Literal &literal)
{
    switch (literal.kind) {
    case Literal::Kind::Null:
        return "N";
    case Literal::Kind::Text:
        // Copies the characters, so the result outlives the tuple string that the literal points
        // into.
        return "T:" + std::string(literal.text);
    case Literal::Kind::Integer:
        return "I:" + std::to_string(literal.integer);
    case Literal::Kind::Real:
        // std::to_string prints six decimals, so 0.5 is shown as R:0.500000 and 1e3 as
        // R:1000.000000. The expected values must be written that way.
        return "R:" + std::to_string(literal.real);
    }
    return "?";
}

struct ReadCase {
    // Must stay unique within the table after every character other than a letter or digit has
    // become an underscore, since the test name is made from it.
    const char *name;
    std::string tuple;
    std::vector<std::string> values;  // empty: the tuple must be rejected
};

class TupleReading : public testing::TestWithParam<ReadCase> {};

TEST_P(TupleReading, ReadsLiteralsOrRejectsTheTuple)
{
    TupleReader reader;
    const ReadCase &c = GetParam();
    const bool ok = reader.read(c.tuple);
    if (c.values.empty()) {
        EXPECT_FALSE(ok) << c.tuple;
        EXPECT_FALSE(reader.error().isEmpty());
        return;
    }
    // Stops here on failure, so the values of a failed read are never compared.
    ASSERT_TRUE(ok) << reader.error().toStdString();
    std::vector<std::string> got;
    for (const Literal &literal : reader.values())
        got.push_back(shown(literal));
    EXPECT_EQ(got, c.values);
}

// A doubled quote stands for one quote inside a text, so '''' reads as a single quote and 'a''''b'
// as a''b. This decides the DROP TABLE rows: in 'x''); the text goes on and the statement is plain
// data, while in 'x'); the text and tuple end there and the leftover characters make the read
// fail. A number with a fraction or exponent is Real, so 1e3 is not an Integer, and a point needs
// digits after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TupleReading,
    testing::Values(
        ReadCase{"texts", "('a','b c')", {"T:a", "T:b c"}},
        ReadCase{"blanks between tokens", " ( 'a' ,\n'b' ) ", {"T:a", "T:b"}},
        ReadCase{"empty text", "('')", {"T:"}},
        ReadCase{"doubled quotes", "('it''s','''','a''''b')", {"T:it's", "T:'", "T:a''b"}},
        ReadCase{"commas and parentheses inside texts", "('a,b','c'',''d','(x)')", {"T:a,b", "T:c','d", "T:(x)"}},
        ReadCase{"null in any case", "(NULL,null,Null)", {"N", "N", "N"}},
        ReadCase{"numbers", "(12,-3,0.5,1e3)", {"I:12", "I:-3", "R:0.500000", "R:1000.000000"}},
        ReadCase{"statement inside a text stays text", "('x''); DROP TABLE menu_path; --')",
                 {"T:x'); DROP TABLE menu_path; --"}},
        ReadCase{"statement after the tuple", "('x'); DROP TABLE menu_path; --", {}},
        ReadCase{"quote closed early", "('x'); DROP TABLE menu_path; --','y')", {}},
        ReadCase{"second tuple", "('a'),('b')", {}},
        ReadCase{"no parentheses", "'a','b'", {}},
        ReadCase{"no closing parenthesis", "('a','b'", {}},
        ReadCase{"quote never closes", "('a)", {}},
        ReadCase{"bare word", "('a',b)", {}},
        ReadCase{"function call", "('a',lower('B'))", {}},
        ReadCase{"missing comma", "('a' 'b')", {}},
        ReadCase{"empty value", "('a',)", {}},
        ReadCase{"no values", "()", {}},
        ReadCase{"half a number", "(1.)", {}},
        ReadCase{"word glued to null", "(NULLx)", {}},
        ReadCase{"comment", "('a' -- c\n)", {}}),
    [](const testing::TestParamInfo<ReadCase> &info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "half a
        // number" becomes half_a_number. The cast matters because isalnum is undefined for
        // negative char values.
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(TupleWriting, WrittenTuplesReadBackUnchanged)
{
    // Covers what quoting could damage: quotes, a text that looks like the end of a tuple, and
    // characters outside ASCII. The empty text and nullopt sit side by side because they must stay
    // distinct, the first as Text and the second as Null.
    const config_fixture::Values values = {"plain", "it's", "'); DROP TABLE menu_path; --", "", std::nullopt, "ü€"};
    const std::string text = config_fixture::tuple(values);  // the values point into it
    TupleReader reader;
    ASSERT_TRUE(reader.read(text)) << reader.error().toStdString();
    // Must be fatal, as the loop indexes the reader's values by positions in the list written.
    ASSERT_EQ(reader.values().size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) {
            EXPECT_EQ(reader.values()[i].kind, Literal::Kind::Null);
            continue;
        }
        EXPECT_EQ(reader.values()[i].kind, Literal::Kind::Text);
        EXPECT_EQ(reader.values()[i].text, *values[i]);
    }
}

TEST(TupleWriting, FixtureRowsHaveOneValuePerTuplePosition)
{
    using StandardConfigFile::Table;
    EXPECT_EQ(config_fixture::menuPathValues(1, "sapHanaCloud", "A").size(),
              StandardConfigFile::tupleColumns(Table::MenuPath).size());
    EXPECT_EQ(config_fixture::formFieldValues(1, 1, "f").size(), StandardConfigFile::tupleColumns(Table::MenuFormField).size());
    // The comparisons above would still pass if fixture and column list changed together, so the
    // widths are also pinned as numbers.
    EXPECT_EQ(StandardConfigFile::tupleColumns(Table::MenuPath).size(), 50u);
    EXPECT_EQ(StandardConfigFile::tupleColumns(Table::MenuFormField).size(), 45u);
}

TEST(ConfigFileDecoding, EncodedListsDecodeInOrder)
{
    const std::vector<std::string> paths = {"('1')", "('2')"};
    const std::vector<std::string> fields = {"('f')"};
    const auto content = StandardConfigFile::decode(config_fixture::file(paths, fields));
    // Both lists are optional and are dereferenced below, so a missing one has to end the test
    // here.
    ASSERT_TRUE(content.menuPaths && content.formFields);
    EXPECT_EQ(*content.menuPaths, paths);
    EXPECT_EQ(*content.formFields, fields);
    // Base64 wrapped over lines, with blanks around it, is the same file.
    QByteArray wrapped = config_fixture::file(paths, fields);
    // The step is 61 because each inserted break lengthens the text by one: breaks land at 60, 121
    // and so on, leaving 60 characters per line. The size is read again on each pass, since it
    // grows.
    for (qsizetype at = 60; at < wrapped.size(); at += 61)
        wrapped.insert(at, '\n');
    EXPECT_EQ(*StandardConfigFile::decode("  " + wrapped + "\n").menuPaths, paths);
}

TEST(ConfigFileDecoding, KeysThatNameNoTableAreSetApart)
{
    // The unknown key comes first and holds nested, mixed values, so decoding has to get past all
    // of them to reach MenuPath. Only the top-level key is reported, not the inner x.
    const QByteArray text = gzipJson(R"J({"Other": {"x": [1, "y"]}, "MenuPath": ["('1')"]})J");
    const auto content = StandardConfigFile::decode(text);
    EXPECT_EQ(content.otherKeys, QStringList{"Other"});
    ASSERT_TRUE(content.menuPaths);
    EXPECT_EQ(content.menuPaths->size(), 1u);
    // A table absent from the file gives an unset list, not an empty one.
    EXPECT_FALSE(content.formFields);
}

TEST(ConfigFileDecoding, JsonEscapesInsideTuplesAreResolved)
{
    const auto content = StandardConfigFile::decode(
        gzipJson(R"J({"MenuPath": ["(\u0027a\u0027,'\n\t\"\\\/')", "('\ud83d\ude00 \u00fc')"], "Other": {"n": [1.5e3, -0, true, null]}})J"));
    ASSERT_TRUE(content.menuPaths);
    EXPECT_EQ(*content.menuPaths, (std::vector<std::string>{"('a','\n\t\"\\/')", "('\xF0\x9F\x98\x80 \xC3\xBC')"}));
}

TEST(StandardConfigFileTest, AFileThatUnpacksPastTheConfigurationCapIsRefused)
{
    // Valid JSON once unpacked, but 40 MiB of it from a packed file of a few dozen kilobytes.
    QByteArray json("{\"MenuPath\": [");
    // Blanks are legal between JSON tokens, so size is the only ground for refusal, and they pack
    // very tightly.
    json += QByteArray(40 * 1024 * 1024, ' ');
    json += "]}";
    const QByteArray text = gzip::compress(json).toBase64();
    // Shows that the packed text is small, so the refusal below has to come from the unpacked
    // size.
    ASSERT_LT(text.size(), 256 * 1024);
    try {
        (void)StandardConfigFile::decode(text);
        FAIL() << "decoded";
    } catch (const StandardConfigFile::FileError &e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
}

struct BadFile {
    const char *name;
    QByteArray text;
};

class DamagedFile : public testing::TestWithParam<BadFile> {};

TEST_P(DamagedFile, IsRefusedWithAReason)
{
    try {
        (void)StandardConfigFile::decode(GetParam().text);
        // Reached only if decode returns. An exception of another type is not caught below and
        // fails the test as well.
        FAIL() << "decoded";
    } catch (const StandardConfigFile::FileError &e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
}

// The rows damage one layer each: Base64, gzip, JSON syntax, or the expected shape of string lists
// under the table keys. The broken value under Other shows that ignored keys must still hold valid
// JSON, and the 300 nested lists are balanced, so only their depth is at fault. Names are used
// unchanged here, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(BadFile{"empty", ""}, BadFile{"not_base64", "@@ not base64 @@"},
                    BadFile{"cut_in_half", config_fixture::file(std::vector<std::string>(50, "('a','b')"), std::nullopt)
                                               .left(40)},
                    BadFile{"not_gzip", QByteArray("plain text").toBase64()},
                    BadFile{"not_json", gzipJson("MenuPath: ('1')")},
                    BadFile{"a_list", gzipJson(R"J(["('1')"])J")},
                    BadFile{"list_of_numbers", gzipJson(R"J({"MenuPath": [1, 2]})J")},
                    BadFile{"text_instead_of_list", gzipJson(R"J({"MenuPath": "('1')"})J")},
                    BadFile{"object_in_list", gzipJson(R"J({"MenuFormField": [{"id": 1}]})J")},
                    BadFile{"key_twice", gzipJson(R"J({"MenuPath": ["('1')"], "MenuPath": ["('2')"]})J")},
                    BadFile{"trailing_text", gzipJson(R"J({"MenuPath": ["('1')"]} x)J")},
                    BadFile{"lone_surrogate", gzipJson(R"J({"MenuPath": ["('\udc00')"]})J")},
                    BadFile{"unknown_escape", gzipJson(R"J({"MenuPath": ["('\x')"]})J")},
                    BadFile{"line_break_inside_a_text", gzipJson("{\"MenuPath\": [\"('a\nb')\"]}")},
                    BadFile{"not_utf8", gzipJson("{\"MenuPath\": [\"('\xFF')\"]}")},
                    BadFile{"broken_value_under_another_key", gzipJson(R"J({"Other": [1, tru], "MenuPath": ["('1')"]})J")},
                    BadFile{"unclosed_object", gzipJson(R"J({"MenuPath": ["('1')"])J")},
                    BadFile{"nested_too_deeply", gzipJson(("{\"Other\": " + std::string(300, '[') + std::string(300, ']') + "}").c_str())}),
    [](const testing::TestParamInfo<BadFile> &info) { return std::string(info.param.name); });

} // namespace
