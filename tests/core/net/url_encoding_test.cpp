/*
 * Checks how one raw text is escaped for three positions, a URL component, the body of a SOQL
 * string literal and the body of an OData one, and how a value is written as an OData key. Each
 * table row becomes its own test, handed by the parameterised fixture to a body that compares
 * results with expected texts. The two literal functions leave URL characters alone, so their
 * output still needs encoding before it goes into an address, while the key function quotes and
 * encodes in one go.
 */
#include "core/net/url_encoding.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

struct EncodingCase {
    QString raw;
    QString component;
    QString soql;
    QString odata;
};

// GoogleTest finds this overload through the argument's namespace and prints the raw text when it
// shows a parameter, instead of the struct's bytes.
void PrintTo(const EncodingCase &c, std::ostream *os) { *os << c.raw.toStdString(); }

class Escaping : public testing::TestWithParam<EncodingCase> {};

TEST_P(Escaping, EscapesForEachPosition)
{
    const EncodingCase &c = GetParam();
    EXPECT_EQ(UrlEncoding::encodeComponent(c.raw), c.component);
    EXPECT_EQ(UrlEncoding::soqlLiteralBody(c.raw), c.soql);
    EXPECT_EQ(UrlEncoding::odataLiteralBody(c.raw), c.odata);
}

// Input counts as raw, never as already encoded, so %27 becomes %2527. SOQL puts a backslash
// before both a quote and a backslash; OData doubles the quote and leaves the backslash as it is.
INSTANTIATE_TEST_SUITE_P(
    Values, Escaping,
    testing::Values(EncodingCase{"plain-1.2_x~", "plain-1.2_x~", "plain-1.2_x~", "plain-1.2_x~"},
                    EncodingCase{"", "", "", ""},
                    EncodingCase{"a/b?c&d#e", "a%2Fb%3Fc%26d%23e", "a/b?c&d#e", "a/b?c&d#e"},
                    EncodingCase{"O'Brien", "O%27Brien", "O\\'Brien", "O''Brien"},
                    EncodingCase{"%27", "%2527", "%27", "%27"},
                    EncodingCase{"x+AND+y=1", "x%2BAND%2By%3D1", "x+AND+y=1", "x+AND+y=1"},
                    EncodingCase{"back\\slash'", "back%5Cslash%27", "back\\\\slash\\'", "back\\slash''"},
                    EncodingCase{"a b", "a%20b", "a b", "a b"},
                    EncodingCase{QString::fromUtf8("Müller"), "M%C3%BCller", QString::fromUtf8("Müller"),
                                 QString::fromUtf8("Müller")}));

struct KeyValueCase {
    const char *raw;
    const char *key;
};

class KeyPredicateValue : public testing::TestWithParam<KeyValueCase> {};

TEST_P(KeyPredicateValue, OnlyANumberOrAGuidStandsBare)
{
    EXPECT_EQ(UrlEncoding::odataKeyValue(QString::fromUtf8(GetParam().raw)), QString::fromUtf8(GetParam().key));
}

// In O'Brien the quote is doubled first and then percent-encoded, giving %27%27, while the
// enclosing quotes stay literal.
INSTANTIATE_TEST_SUITE_P(
    Values, KeyPredicateValue,
    testing::Values(KeyValueCase{"42", "42"}, KeyValueCase{"-1.5", "-1.5"},
                    KeyValueCase{"12345678-1234-1234-1234-123456789abc", "12345678-1234-1234-1234-123456789abc"},
                    KeyValueCase{"O'Brien", "'O%27%27Brien'"},
                    // a line break after a number or a GUID is text, never a bare key
                    KeyValueCase{"5\n", "'5%0A'"}, KeyValueCase{"12345678-1234-1234-1234-123456789abc\n", "'12345678-1234-1234-1234-123456789abc%0A'"}));

} // namespace
