/*
 * Checks how placeholders such as {{poHeaderId}} in an address are filled from a JSON record, what
 * happens when a value is missing, and how values are escaped for the place where they land.
 * Escaping differs between a path segment, a key predicate, a query value and a SOQL literal, and
 * some query values are refused with an exception. Tables cover the normal forms and the hostile
 * values; single tests cover changes to the record, refusals and absent inputs. Two small helpers,
 * for splitting account-like combinations and for parsing an address, are checked at the end.
 */
#include "core/net/path_params.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace net;

namespace {

struct FillCase {
    const char *name;
    QString path;
    const char *record; // JSON
    std::optional<QString> filled;
};

void PrintTo(const FillCase &c, std::ostream *os) { *os << c.name; }

class FillPlaceholders : public testing::TestWithParam<FillCase> {};

TEST_P(FillPlaceholders, FillsOrDropsEachCondition)
{
    const FillCase &c = GetParam();
    // Parsed anew for each case and not const, because the call may add keys to the record.
    Value record = Value::parse(c.record);
    EXPECT_EQ(replacePathParamsWithValue(c.path, &record), c.filled);
}

// A missing value leaves the placeholder in a path segment but drops the whole condition from a
// query: with only itemId 7, the orgId condition goes and lines?q=itemId=7; remains. A name is
// also tried with the vv prefix removed or added, and in camel case, so PO_HEADER_ID finds
// poHeaderId. In a key predicate, numbers and GUIDs stand bare and other text is quoted. A SOQL
// value becomes a quoted literal, and the query gets LIMIT 200 at its end.
INSTANTIATE_TEST_SUITE_P(
    Forms, FillPlaceholders,
    testing::Values(
        FillCase{"parent_segment", "../lines/{{poHeaderId}}", R"({"poHeaderId":5})", "lines/5"},
        FillCase{"segment_without_value_stays", "lines/{{poHeaderId}}/child", R"({})",
                 "lines/{{poHeaderId}}/child"},
        FillCase{"query_missing_condition_dropped", "lines?q=itemId={{itemId}};orgId={{orgId}}", R"({"itemId":7})",
                 "lines?q=itemId=7;"},
        FillCase{"query_cut_before_limit", "lines?q=a={{a}}?limit=5", R"({"a":"x"})", "lines?q=a=x"},
        FillCase{"soql_literal", "x?q=SELECT+Id+FROM+Y+WHERE+a={{b}}", R"({"b":"c"})",
                 "x?q=SELECT+Id+FROM+Y+WHERE+a=%27c%27+LIMIT 200"},
        FillCase{"soql_two_conditions_one_missing", "x?q=SELECT+Id+FROM+Y+WHERE+a={{b}}+AND+c={{d}}",
                 R"({"d":4})", "x?q=SELECT+Id+FROM+Y+WHERE++AND+c=%274%27+LIMIT 200"},
        FillCase{"servicenow_query", "?sysparm_query=parent={{sys_id}}&active={{flag}}", R"({"sys_id":"ab12"})",
                 "?sysparm_query=parent=ab12&"},
        FillCase{"full_address_query", "http://h/x?q=a={{a}},b={{b}}", R"({"b":2})", "http://h/x?q=b=2"},
        FillCase{"vv_prefix_dropped", "orgs/{{vvInvOrgCode}}", R"({"invOrgCode":"M1"})", "orgs/M1"},
        FillCase{"vv_prefix_added", "orgs/{{invOrgCode}}", R"({"vvInvOrgCode":"M2"})", "orgs/M2"},
        FillCase{"snake_name_read_in_camel_case", "lines/{{PO_HEADER_ID}}", R"({"poHeaderId":9})", "lines/9"},
        FillCase{"null_value_counts_as_missing", "lines?q=a={{a}}", R"({"a":null})", "lines?q="},
        FillCase{"bare_key_predicate", "QvSecUser(id={{id}})", R"({"id":12})", "QvSecUser(id=12)"},
        FillCase{"bare_key_predicate_guid", "Users(id={{id}})", R"({"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"})",
                 "Users(id=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0)"},
        FillCase{"bare_key_predicate_text_is_quoted", "QvSecUser(id={{id}})", R"({"id":"1) or (x'y"})",
                 "QvSecUser(id='1%29%20or%20%28x%27%27y')"},
        FillCase{"lone_parenthesis_becomes_empty", "x={{id}})", R"({})", ""},
        FillCase{"no_placeholder_unchanged", "items?limit=5", R"({"a":1})", "items?limit=5"},
        FillCase{"first_item_lends_missing_keys", "lines/{{lineId}}", R"({"items":[{"lineId":3}]})", "lines/3"}),
    [](const auto &info) { return std::string(info.param.name); });

// Hostile values must stay data: the resource, the number of parameters and the filter are those
// of the template, whatever the record holds.
struct HostileCase {
    // Unlike in the table above, the result is not optional: every value here can be carried, so
    // each case must give an address.
    const char *name;
    QString path;
    QString value;
    QString filled;
};

void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.name; }

class HostileValues : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileValues, CannotChangeResourceOrFilter)
{
    const HostileCase &c = GetParam();
    Value record = Value::object();
    // Assigned directly and not parsed from JSON, so quotes and backslashes in the value need no
    // second escaping in the table.
    record["v"] = toStd(c.value);
    EXPECT_EQ(replacePathParamsWithValue(c.path, &record), c.filled);
}

// The escape follows the target: a quote in a key predicate is doubled to %27%27, while in SOQL it
// gets a backslash and becomes %5C%27. A value that already reads %27 becomes %2527, so decoding
// it once gives the text back and not a quote. A value that itself looks like a placeholder is
// encoded and is not filled in a second pass.
INSTANTIATE_TEST_SUITE_P(
    Escaping, HostileValues,
    testing::Values(
        HostileCase{"segment_slash", "orders/{{v}}/lines", "1/../../users", "orders/1%2F..%2F..%2Fusers/lines"},
        HostileCase{"segment_query_and_fragment", "orders/{{v}}", "1?a=b#c", "orders/1%3Fa%3Db%23c"},
        HostileCase{"query_ampersand", "lines?q=itemId={{v}}", "7&limit=1", "lines?q=itemId=7%26limit%3D1"},
        HostileCase{"query_encoded_quote", "lines?q=itemId={{v}}", "%27", "lines?q=itemId=%2527"},
        // A quote in an Oracle query value is refused (see QueryValuesTheDialectCannotCarryAreRefused).
        HostileCase{"quoted_literal_stays_one_literal", "lines?q=Name='{{v}}'", "x or 1=1&a=b",
                    "lines?q=Name='x%20or%201%3D1%26a%3Db'"},
        HostileCase{"key_predicate_quote_doubled", "Users(id={{v}})", "x') or ('1'='1",
                    "Users(id='x%27%27%29%20or%20%28%27%271%27%27%3D%27%271')"},
        HostileCase{"soql_quote_and_and", "x?q=SELECT+Id+FROM+Y+WHERE+Name={{v}}", "a'+AND+Id!='",
                    "x?q=SELECT+Id+FROM+Y+WHERE+Name=%27a%5C%27%2BAND%2BId%21%3D%5C%27%27+LIMIT 200"},
        HostileCase{"soql_backslash", "x?q=SELECT+Id+FROM+Y+WHERE+Name={{v}}", "a\\",
                    "x?q=SELECT+Id+FROM+Y+WHERE+Name=%27a%5C%5C%27+LIMIT 200"},
        HostileCase{"value_naming_a_placeholder_is_not_refilled", "a/{{v}}/{{w}}", "{{w}}", "a/%7B%7Bw%7D%7D/{{w}}"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FillPlaceholders, RecordGainsKeysOfItsFirstItem)
{
    // The key a exists at the top and in the first item, so it shows that the record's own value
    // wins. The key c stands only in the second item, which is not read.
    Value record = Value::parse(R"({"a":1,"items":[{"a":9,"b":2},{"c":3}]})");
    (void)replacePathParamsWithValue(QStringLiteral("x"), &record);
    EXPECT_EQ(record.at("a"), 1);
    EXPECT_EQ(record.at("b"), 2);
    EXPECT_FALSE(record.contains("c"));
}

TEST(FillPlaceholders, QueryValuesTheDialectCannotCarryAreRefused)
{
    struct Case {
        const char *name;
        const char *path;
        const char *value;
        bool refused;
    };
    // A caret joins conditions in a ServiceNow query, and a semicolon or comma does so in an
    // Oracle one. Encoding them would not help, because the server decodes the query before it
    // splits it into conditions; such values have to be refused. SOQL has an escape for quotes,
    // and a path segment has no conditions, so those rows pass.
    const std::vector<Case> cases{
        {"servicenow caret", "?sysparm_query=parent={{v}}", "x^active=false", true},
        {"servicenow caret alone", "incident?sysparm_query=number={{v}}&active=true", "^", true},
        {"servicenow plain value", "?sysparm_query=parent={{v}}", "ab12, 'quoted'; x", false},
        {"oracle semicolon", "lines?q=ItemNumber={{v}}", "A1;OrganizationId=1", true},
        {"oracle comma", "lines?q=ItemNumber={{v}}", "A,B", true},
        {"oracle single quote", "lines?q=Name='{{v}}'", "O'Brien", true},
        {"oracle double quote", "lines?q=Name={{v}}", "say \"hi\"", true},
        {"oracle backslash", "lines?q=Name={{v}}", "a\\b", true},
        {"oracle absolute address", "http://h/x?q=a={{v}}", "1;b=2", true},
        {"oracle plain value", "lines?q=ItemNumber={{v}}", "A-1 x^y", false},
        {"soql is escaped instead", "x?q=SELECT+Id+FROM+Y+WHERE+a={{v}}", "O'Brien;,", false},
        {"path segment", "lines/{{v}}", "a;b,c'd", false},
    };
    for (const Case &c : cases) {
        Value record = Value{{"v", c.value}};
        if (c.refused) {
            // Written as try and catch because the message is checked as well: it must name the
            // placeholder whose value was refused.
            try {
                (void)replacePathParamsWithValue(QString::fromUtf8(c.path), &record);
                ADD_FAILURE() << c.name << ": not refused";
            } catch (const UnsafeQueryValue &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String("The value of v holds"))) << e.what();
            }
        } else {
            EXPECT_NO_THROW((void)replacePathParamsWithValue(QString::fromUtf8(c.path), &record)) << c.name;
        }
    }
    // A local link's values are bound SQL values: nothing to refuse there.
    Value record = Value{{"v", "A;B,'C'"}};
    // The last argument, false, marks the path as local. The value holds a semicolon, a comma and
    // quotes, which the Oracle rows above refuse.
    EXPECT_NO_THROW((void)replacePathParamsWithValue(QStringLiteral("menu_path?q=label={{v}}"), &record, false));
}

TEST(FillPlaceholders, AbsentInputs)
{
    // An array has no keys to look up, so the result is nullopt; a null record, further down,
    // still gives back the path.
    Value list = Value::array();
    EXPECT_EQ(replacePathParamsWithValue(QStringLiteral("a/{{b}}"), &list), std::nullopt);
    Value record = Value::object();
    EXPECT_EQ(replacePathParamsWithValue(std::nullopt, &record), std::nullopt);
    // Without a record the placeholders stay, and a SOQL query still gets its limit.
    EXPECT_EQ(replacePathParamsWithValue(QStringLiteral("a/{{b}}"), nullptr), QStringLiteral("a/{{b}}"));
    EXPECT_EQ(replacePathParamsWithValue(QStringLiteral("x?q=SELECT+Id+FROM+Y+WHERE+a={{b}}"), nullptr),
              QStringLiteral("x?q=SELECT+Id+FROM+Y+WHERE+a={{b}}+LIMIT 200"));
}

TEST(Segments, SplitOnTheFirstSeparatorHeld)
{
    // The parentheses around the lists keep the macro from reading the commas in the braces as
    // separate arguments.
    EXPECT_EQ(getSegmentsFromCombination(QStringLiteral("01.000.5110")),
              (QStringList{QStringLiteral("01"), QStringLiteral("000"), QStringLiteral("5110")}));
    // Only one separator is used for the whole text: the hyphen splits it, and the underscore
    // stays inside the second segment.
    EXPECT_EQ(getSegmentsFromCombination(QStringLiteral("01-000_7")),
              (QStringList{QStringLiteral("01"), QStringLiteral("000_7")}));
    EXPECT_EQ(getSegmentsFromCombination(QStringLiteral("A|B")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(getSegmentsFromCombination(QStringLiteral("ABC")), QStringList{QStringLiteral("ABC")});
}

TEST(Address, ParsesTrimmedTextAndRejectsNonsense)
{
    const QUrl url = getUrl(QStringLiteral("  https://erp.example.com:8443/fscmRestApi/resources?q=a%3D1 \n"));
    EXPECT_EQ(url.host(), QStringLiteral("erp.example.com"));
    EXPECT_EQ(url.port(), 8443);
    // Read in encoded form to show that parsing left the %3D in the value alone.
    EXPECT_EQ(url.query(QUrl::FullyEncoded), QStringLiteral("q=a%3D1"));
    // The port is above 65535, so QUrl holds no valid address, and the call has to throw instead
    // of handing that on.
    EXPECT_THROW((void)getUrl(QStringLiteral("http://host:99999999/")), std::invalid_argument);
}

} // namespace
