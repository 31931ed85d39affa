/*
 * Checks the functions that turn server replies and local link texts into the data a form works
 * on: one record, or a map with its lines under "items". The functions that build a shape return a
 * new value, while orderLineKeys and clearNotCopiedFields change the value passed to them. Most
 * results are compared as dumped text, so the order of the keys counts as well as their values.
 * The tests share no state and may run in any order.
 */
#include "core/loader/form_data_shaping.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace FormDataShaping;

namespace {

Value json(const char *text) { return Value::parse(text); }

TEST(LocalLink, TableAndConditions)
{
    EXPECT_EQ(parseLocalLink(QStringLiteral("menu_path")), (LocalLink{QStringLiteral("menu_path"), {}}));
    // Conditions are split at ";" and each one at its first "=" only, so "name=a=b" gives the name
    // "name" and the value "a=b".
    EXPECT_EQ(parseLocalLink(QStringLiteral("menu_form_field?q=menu_path_id=7;name=a=b")),
              (LocalLink{QStringLiteral("menu_form_field"),
                         {{QStringLiteral("menu_path_id"), QStringLiteral("7")},
                          {QStringLiteral("name"), QStringLiteral("a=b")}}}));
    // A condition without "=" is an error, not a condition with an empty value.
    EXPECT_THROW((void)parseLocalLink(QStringLiteral("t?q=broken")), std::invalid_argument);
}

TEST(LocalLink, BlankLineTakesConditionValuesAndNullsElsewhere)
{
    // A field without a condition, here "id", becomes null, and the values stay text ("12", not
    // 12). Unlike parseLocalLink, this keeps only what stands between the first and second "=", so
    // "kind=x=y" gives "x".
    const Value line = blankLocalLine(QStringLiteral("tab_line?q=tab_id=12;kind=x=y"),
                                      {QStringLiteral("id"), QStringLiteral("tab_id"), QStringLiteral("kind")});
    EXPECT_EQ(value::dump(line), QStringLiteral(R"({"id":null,"tab_id":"12","kind":"x"})"));
    // The broken condition throws even though its text "a" is also a field of the line.
    EXPECT_THROW((void)blankLocalLine(QStringLiteral("t?q=a"), {QStringLiteral("a")}), std::invalid_argument);
}

struct SapCase {
    const char *name;
    const char *reply;
    const char *expected;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const SapCase &c, std::ostream *os) { *os << c.name; }

class SapRecord : public testing::TestWithParam<SapCase> {};

TEST_P(SapRecord, Shape) { EXPECT_EQ(value::dump(sapRecord(json(GetParam().reply))), QString::fromUtf8(GetParam().expected)); }

// Under "d", a "results" list goes to "items", a "results" object is the record itself, and
// without "results" the whole "d" is. In the V4 form a "value" list goes to "items" and the
// context key is dropped; without such a list the context key marks the reply as one record, kept
// whole. The case names become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, SapRecord,
    testing::Values(SapCase{"ResultsList", R"({"d":{"results":[{"a":1}]}})", R"({"items":[{"a":1}]})"},
                    SapCase{"ResultsObject", R"({"d":{"results":{"a":1}}})", R"({"a":1})"},
                    SapCase{"NoResults", R"({"d":{"a":1,"b":"x"}})", R"({"a":1,"b":"x"})"},
                    // The same system's V4 services.
                    SapCase{"V4Rows", R"({"@odata.context":"$metadata#A","value":[{"a":1}]})", R"({"items":[{"a":1}]})"},
                    SapCase{"V4NoRows", R"({"value":[]})", R"({"items":[]})"},
                    SapCase{"V4Entity", R"({"@odata.context":"$metadata#A/$entity","a":1})",
                            R"({"@odata.context":"$metadata#A/$entity","a":1})"}),
    [](const testing::TestParamInfo<SapCase> &info) { return std::string(info.param.name); });

TEST(SapRecord, ReplyWithoutDFails)
{
    // A "d" that is not an object is no record either: the tab data must be a map.
    for (const char *reply : {R"({"value":{}})", R"({"a":1})", R"({"d":null})", R"({"d":[{"a":1}]})", R"({"d":"text"})"})
        EXPECT_THROW((void)sapRecord(json(reply)), std::invalid_argument) << reply;
}

TEST(ObjectOrItems, ListBecomesItems)
{
    EXPECT_EQ(value::dump(objectOrItems(json(R"([{"a":1}])"))), QStringLiteral(R"({"items":[{"a":1}]})"));
    EXPECT_EQ(value::dump(objectOrItems(json(R"({"a":1})"))), QStringLiteral(R"({"a":1})"));
}

struct PathCase {
    const char *name;
    QString path;
    // Empty stands for an entity of no known kind, which gets the same "limit" parameter as Oracle
    // Cloud.
    std::optional<EntityType> type;
    QString expected;
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class ChildPath : public testing::TestWithParam<PathCase> {};

TEST_P(ChildPath, LimitParameter) { EXPECT_EQ(childPathWithLimit(GetParam().path, GetParam().type), GetParam().expected); }

// The limit is joined with "&" when the path already has a query and with "?" otherwise:
// "table/x?sysparm_query=a" gets "&sysparm_limit=1000", plain "table/x" gets
// "?sysparm_limit=1000". Salesforce and local paths must come back untouched.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ChildPath,
    testing::Values(
        PathCase{"ServiceNowWithQuery", QStringLiteral("table/x?sysparm_query=a"), EntityType::serviceNow,
                 QStringLiteral("table/x?sysparm_query=a&sysparm_limit=1000")},
        PathCase{"ServiceNowPlain", QStringLiteral("table/x"), EntityType::serviceNow,
                 QStringLiteral("table/x?sysparm_limit=1000")},
        PathCase{"SapTop", QStringLiteral("A_Item"), EntityType::sapHanaCloud, QStringLiteral("A_Item?$top=1000")},
        PathCase{"DynamicsTop", QStringLiteral("Lines"), EntityType::msDynamics, QStringLiteral("Lines?$top=1000")},
        PathCase{"OracleLimit", QStringLiteral("lines"), EntityType::oracleCloud, QStringLiteral("lines?limit=1000")},
        PathCase{"AbsentKindLimit", QStringLiteral("lines"), std::nullopt, QStringLiteral("lines?limit=1000")},
        PathCase{"SalesforceUnchanged", QStringLiteral("query?q=SELECT+Id"), EntityType::salesForce,
                 QStringLiteral("query?q=SELECT+Id")},
        PathCase{"LocalUnchanged", QStringLiteral("tab_line?q=tab_id=1"), EntityType::local,
                 QStringLiteral("tab_line?q=tab_id=1")}),
    [](const testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

TEST(LineOrder, FormFieldsFirstThenTheRestNonMapsDropped)
{
    // With the order a, b, missing, the line {z, b, a} becomes {a, b, z}: listed keys first, then
    // the others. "missing" adds no key, "stray" is dropped because it is no map, and the header
    // key "h" stays.
    Value data = json(R"({"h":1,"items":[{"z":1,"b":2,"a":3},"stray",{"a":4}]})");
    orderLineKeys(data, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("missing")});
    EXPECT_EQ(value::dump(data), QStringLiteral(R"({"h":1,"items":[{"a":3,"b":2,"z":1},{"a":4}]})"));

    // When no entry is a map, the list is left as it was instead of being emptied.
    Value onlyStrays = json(R"({"items":["x",1]})");
    orderLineKeys(onlyStrays, {QStringLiteral("a")});
    EXPECT_EQ(value::dump(onlyStrays), QStringLiteral(R"({"items":["x",1]})"));
}

TEST(NotCopiedFields, ClearedInLinesNotInHeader)
{
    // Only a key that is present is set to null, so {"Qty":3} gains no "LineId". The header's own
    // "LineId" keeps 5, and the entry "x" stays, whereas orderLineKeys would drop it here.
    Value list = json(R"({"LineId":5,"items":[{"LineId":1,"Qty":2},"x",{"Qty":3}]})");
    clearNotCopiedFields(list, {QStringLiteral("LineId")});
    EXPECT_EQ(value::dump(list), QStringLiteral(R"({"LineId":5,"items":[{"LineId":null,"Qty":2},"x",{"Qty":3}]})"));

    // "items" may also be a single map, which is then treated as one line.
    Value single = json(R"({"items":{"LineId":1,"Qty":2}})");
    clearNotCopiedFields(single, {QStringLiteral("LineId")});
    EXPECT_EQ(value::dump(single), QStringLiteral(R"({"items":{"LineId":null,"Qty":2}})"));
}

TEST(ElementNames, FromFirstLine)
{
    // The names keep the key order of the first line, b before a; "c" appears only in the second
    // line and is not collected.
    EXPECT_EQ(elementNamesFromItems(json(R"({"items":[{"b":1,"a":2},{"c":3}]})")),
              (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(elementNamesFromItems(json(R"({"items":[]})")).isEmpty());
    EXPECT_TRUE(elementNamesFromItems(json(R"({"items":["x"]})")).isEmpty());
}

TEST(SelfLink, OnlyForOneLineAndLastSelfWins)
{
    // Both "a/1" and "a/2" are self links and the later one is answered; the "child" link between
    // them is ignored.
    EXPECT_EQ(selfLinkOfSingleLine(json(
                  R"({"items":[{"links":[{"rel":"self","href":"a/1"},{"rel":"child","href":"c"},{"rel":"self","href":"a/2"}]}]})")),
              QStringLiteral("a/2"));
    // A second line, even an empty one, means no link is given, although the first line has one.
    EXPECT_FALSE(selfLinkOfSingleLine(json(R"({"items":[{"links":[{"rel":"self","href":"a"}]},{}]})")));
    EXPECT_FALSE(selfLinkOfSingleLine(json(R"({"items":[{"links":[]}]})")));
}

} // namespace
