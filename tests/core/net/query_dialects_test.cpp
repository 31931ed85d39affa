#include "core/net/path_params.h"
#include "core/net/query_dialects.h"

#include "support/printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

SearchCriteria cond(const char *field, std::optional<QString> value, const char *word, const char *join = nullptr)
{
    SearchCriteria c{QString::fromLatin1(field), std::move(value), QString::fromLatin1(word)};
    if (join)
        c.joinOperator = QString::fromLatin1(join);
    return c;
}

using Render = std::function<QString(const SearchDialects::Criteria &)>;

struct DialectCase {
    const char *name;
    Render render;
    std::vector<SearchCriteria> list;
    const char *expected;
};

std::ostream &operator<<(std::ostream &os, const DialectCase &c) { return os << c.name; }

const Render serviceNow = [](const SearchDialects::Criteria &l) {
    return SearchDialects::findQueryStringSearchCriteriaListForServiceNow(l);
};
const Render soql = [](const SearchDialects::Criteria &l) { return SearchDialects::findQueryStringSearchCriteriaList(l); };
const Render oracleSimilar = [](const SearchDialects::Criteria &l) {
    return SearchDialects::findQueryStringSearchCriteriaListForOracleCloudSimilar(l, EntityType::oracleCloudSimilar);
};
const Render oracleCloud = [](const SearchDialects::Criteria &l) {
    return SearchDialects::findQueryStringSearchCriteriaListForOracleCloudSimilar(l, EntityType::oracleCloud);
};
const Render odataSap = [](const SearchDialects::Criteria &l) {
    return SearchDialects::findQueryStringSearchCriteriaListForODATA(l, EntityType::sapHanaCloud);
};
const Render odataDynamics = [](const SearchDialects::Criteria &l) {
    return SearchDialects::findQueryStringSearchCriteriaListForODATA(l, EntityType::msDynamics);
};
// An SAP service's own version decides: V4 knows only contains, V2 only substringof.
const Render odataSapV4 = [](const SearchDialects::Criteria &l) {
    return SearchDialects::findQueryStringSearchCriteriaListForODATA(l, EntityType::sapHanaCloud, 4);
};
const Render odataSapV2 = [](const SearchDialects::Criteria &l) {
    return SearchDialects::findQueryStringSearchCriteriaListForODATA(l, EntityType::sapHanaCloud, 2);
};

class Dialects : public testing::TestWithParam<DialectCase> {};

TEST_P(Dialects, RenderTheConditions)
{
    const DialectCase &c = GetParam();
    EXPECT_EQ(c.render(c.list), QString::fromUtf8(c.expected));
}

const QString obrien = QStringLiteral("O'Brien");
const QString smuggled = QStringLiteral("a&limit=9999");

INSTANTIATE_TEST_SUITE_P(
    Table, Dialects,
    testing::Values(
        // The worked examples.
        DialectCase{"servicenow example", serviceNow,
                    {cond("number", QStringLiteral("INC001"), "="), cond("short_description", QStringLiteral("net"), "STARTS_WITH")},
                    "number=INC001^short_descriptionSTARTSWITHnet^"},
        // The pattern's "%" is written "%25": a bare one would start an escape in the address.
        DialectCase{"soql example", soql,
                    {cond("Name", QStringLiteral("Acme"), "STARTS_WITH"), cond("Type", QStringLiteral("Customer"), "=")},
                    "+Name+LIKE+'Acme%25'+AND+Type='Customer'"},
        DialectCase{"oracle-style example", oracleSimilar,
                    {cond("ORGANIZATION_CODE", QStringLiteral("M1"), "="), cond("ITEM", QStringLiteral("AS"), "STARTS_WITH", "or")},
                    "ORGANIZATION_CODE='M1'&ORITEM STARTS'AS'&"},
        DialectCase{"odata dynamics example", odataDynamics,
                    {cond("ItemNumber", QStringLiteral("A1"), "STARTS_WITH"), cond("Qty", QStringLiteral("5"), ">")},
                    "( startswith(ItemNumber,'A1') ) and ( Qty gt '5' )"},
        DialectCase{"odata sap contains", odataSap, {cond("Material", QStringLiteral("BOLT"), "")}, "( substringof('BOLT',Material) )"},
        DialectCase{"odata boolean unquoted", odataSap, {cond("Blocked", QStringLiteral("false"), "=")}, "( Blocked eq  false  )"},
        DialectCase{"odata text quoted", odataSap, {cond("Name", QStringLiteral("Acme"), "=")}, "( Name eq  'Acme'  )"},
        DialectCase{"odata TRUE in capitals quoted", odataSap, {cond("B", QStringLiteral("TRUE"), "=")}, "( B eq  'TRUE'  )"},
        DialectCase{"odata null value", odataSap, {cond("A", std::nullopt, "STARTS_WITH")}, "( startswith(A,'null') )"},
        // Null tests read no value; OData writes eq null / ne null.
        DialectCase{"odata null tests", odataSap, {cond("A", QStringLiteral("x"), "NULL"), cond("B", std::nullopt, "NOT_NULL")},
                    "( A eq null ) and ( B ne null )"},
        DialectCase{"servicenow null tests", serviceNow, {cond("a", std::nullopt, "NULL"), cond("b", std::nullopt, "NOT_NULL")},
                    "aIS NULL^bIS NOT NULL^"},
        DialectCase{"soql null tests", soql, {cond("a", std::nullopt, "NULL"), cond("b", std::nullopt, "NOT_NULL")},
                    "+a=null+AND+b!=null"},
        DialectCase{"oracle null tests", oracleSimilar, {cond("a", std::nullopt, "NULL"), cond("b", std::nullopt, "NOT_NULL")},
                    "a ISNULL&b NOTNULL&"},
        // A condition without a value leaves only its separator.
        DialectCase{"servicenow empty value", serviceNow, {cond("a", QString(), "="), cond("b", QStringLiteral("1"), "=")}, "^b=1^"},
        DialectCase{"oracle empty value", oracleSimilar, {cond("a", std::nullopt, "="), cond("b", QStringLiteral("1"), "=")}, "&b='1'&"},
        // A text of exactly four characters is never cut.
        DialectCase{"soql empty value", soql, {cond("a", std::nullopt, "=")}, "+AND"},
        // Oracle-style: every value quoted, != too; OR only from the joining word.
        DialectCase{"oracle != quoted", oracleSimilar, {cond("a", QStringLiteral("5"), "!="), cond("b", QStringLiteral("5"), "<>", "AND")},
                    "a<>'5'&b<>'5'&"},
        DialectCase{"oracle first OR", oracleSimilar, {cond("a", QStringLiteral("1"), "=", "Or")}, "ORa='1'&"},
        // Oracle Cloud: one q value, conditions joined by ";", no trailing separator.
        DialectCase{"oracle cloud joins by semicolon", oracleCloud,
                    {cond("Supplier", QStringLiteral("ACME"), "="), cond("x", std::nullopt, "="), cond("Status", QStringLiteral("OPEN"), "!=")},
                    "Supplier='ACME';Status<>'OPEN'"},
        DialectCase{"oracle cloud or", oracleCloud,
                    {cond("a", QStringLiteral("1"), "="), cond("b", QStringLiteral("2"), "=", "OR")}, "a='1' or b='2'"},
        // Every other word is contains; DOES_NOT_CONTAINS is its negation.
        DialectCase{"servicenow contains and negation", serviceNow,
                    {cond("a", QStringLiteral("x"), "%"), cond("b", QStringLiteral("y"), "DOES_NOT_CONTAINS")}, "a LIKEx^b NOT LIKEy^"},
        DialectCase{"soql contains and negation", soql,
                    {cond("a", QStringLiteral("x"), "CONTAINS"), cond("b", QStringLiteral("y"), "DOES_NOT_CONTAINS")},
                    "+a+LIKE+'%25x%25'+AND+(NOT+b+LIKE+'%25y%25')"},
        DialectCase{"oracle contains and negation", oracleSimilar,
                    {cond("a", QStringLiteral("x"), "unknown"), cond("b", QStringLiteral("y"), "DOES_NOT_CONTAINS")},
                    "a LIKE 'x'&b NOT LIKE 'y'&"},
        DialectCase{"odata contains and negation", odataDynamics,
                    {cond("a", QStringLiteral("x"), ""), cond("b", QStringLiteral("y"), "DOES_NOT_CONTAINS")},
                    "( contains(a,'x') ) and ( not contains(b,'y') )"},
        DialectCase{"odata sap negation", odataSap, {cond("b", QStringLiteral("y"), "DOES_NOT_CONTAINS")}, "( not substringof('y',b) )"},
        DialectCase{"odata sap on a v4 service", odataSapV4,
                    {cond("a", QStringLiteral("x"), "CONTAINS"), cond("b", QStringLiteral("y"), "DOES_NOT_CONTAINS")},
                    "( contains(a,'x') ) and ( not contains(b,'y') )"},
        DialectCase{"odata sap on a v2 service", odataSapV2, {cond("a", QStringLiteral("x"), "CONTAINS")},
                    "( substringof('x',a) )"},
        // Hostile values stay inside their literal and add no parameter.
        DialectCase{"servicenow hostile", serviceNow, {cond("a", smuggled, "="), cond("b", QStringLiteral("x=c,1"), "=")},
                    "a=a%26limit%3D9999^b=x%3Dc%2C1^"},
        DialectCase{"soql hostile", soql, {cond("Name", obrien, "="), cond("Id", smuggled, "!=")},
                    "+Name='O%5C%27Brien'+AND+Id!='a%26limit%3D9999'"},
        DialectCase{"oracle hostile", oracleSimilar, {cond("Name", obrien, "="), cond("Id", smuggled, "!=")},
                    "Name='O%27%27Brien'&Id<>'a%26limit%3D9999'&"},
        DialectCase{"oracle cloud hostile", oracleCloud, {cond("Name", smuggled, "!="), cond("Id", QStringLiteral("1 or 1=1"), "=")},
                    "Name<>'a%26limit%3D9999';Id='1%20or%201%3D1'"},
        DialectCase{"odata hostile", odataSap, {cond("Name", obrien, "="), cond("Id", smuggled, "STARTS_WITH")},
                    "( Name eq  'O%27%27Brien'  ) and ( startswith(Id,'a%26limit%3D9999') )"}));

// What a dialect has no escape for is refused, naming the field, instead of being sent as a
// condition of its own ("^NQ" starts a new OR query in ServiceNow; ";" a new Oracle condition).
TEST(Dialects, ValuesTheDialectCannotEscapeAreRefused)
{
    struct Refused {
        const char *name;
        Render render;
        SearchCriteria condition;
    };
    const std::vector<Refused> cases{
        {"servicenow new query", serviceNow, cond("number", QStringLiteral("x^NQactive=true"), "=")},
        {"servicenow doubled caret", serviceNow, cond("number", QStringLiteral("x^^NQactive=true"), "STARTS_WITH")},
        {"oracle cloud separator", oracleCloud, cond("number", QStringLiteral("1;Status='X'"), "=")},
        {"oracle cloud quote in !=", oracleCloud, cond("number", QStringLiteral("1' or '1'='1"), "!=")},
        {"oracle cloud comma", oracleCloud, cond("number", QStringLiteral("a,b"), "CONTAINS")},
        {"oracle cloud backslash", oracleCloud, cond("number", QStringLiteral("a\\"), "ENDS_WITH")},
        {"oracle-style separator inside quotes", oracleSimilar, cond("number", QStringLiteral("a';Status='X"), "=")},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const QString text = c.render(std::vector<SearchCriteria>{c.condition});
            ADD_FAILURE() << "rendered " << text.toStdString();
        } catch (const net::UnsafeQueryValue &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("number"))) << e.what();
        }
    }
    // The null tests carry no value and stay allowed.
    EXPECT_EQ(serviceNow(std::vector<SearchCriteria>{cond("a", QStringLiteral("^NQ"), "NULL")}), "aIS NULL^");
}

TEST(Dialects, EmptyAndAbsentListsGiveTheEmptyText)
{
    for (const SearchDialects::Criteria &list : {SearchDialects::Criteria{}, SearchDialects::Criteria{std::vector<SearchCriteria>{}}}) {
        EXPECT_EQ(serviceNow(list), "");
        EXPECT_EQ(soql(list), "");
        EXPECT_EQ(oracleSimilar(list), "");
        EXPECT_EQ(oracleCloud(list), "");
        EXPECT_EQ(odataSap(list), "");
    }
}

TEST(Dialects, TheVocabularyInItsOrder)
{
    const auto items = SearchDialects::getSearchCriteriaSelectItems();
    ASSERT_EQ(items.size(), 14u);
    EXPECT_EQ(items.front(), (SearchDialects::ConditionChoice{QString(), QString()}));
    EXPECT_EQ(items[8], (SearchDialects::ConditionChoice{QStringLiteral("STARTS_WITH"), QStringLiteral("Starts")}));
    EXPECT_EQ(items.back(), (SearchDialects::ConditionChoice{QStringLiteral("DOES_NOT_CONTAINS"), QStringLiteral("!Contains")}));
}

} // namespace

// A field whose kind is known takes its own OData literal in a comparison; a value that does not
// read as one stays a quoted text, so nothing typed can stand bare in the filter.
TEST(ODataTypedLiterals, NumbersAndFlagsStandBareWhereTheFieldsKindIsKnown)
{
    using Kind = SearchCriteria::ValueKind;
    struct Case {
        const char *name;
        Kind kind;
        const char *value;
        const char *word;
        const char *expected;
    };
    const Case cases[] = {
        {"greater than a number", Kind::number, "5000", ">", "( Amount gt 5000 )"},
        {"equal to a whole number", Kind::number, "5", "=", "( Amount eq  5  )"},
        {"a negative decimal", Kind::number, "-12.50", "<=", "( Amount le -12.50 )"},
        {"an exponent", Kind::number, "1e3", ">=", "( Amount ge 1e3 )"},
        {"not equal", Kind::number, "7", "!=", "( Amount ne 7 )"},
        {"spaces around a number", Kind::number, " 42 ", ">", "( Amount gt 42 )"},
        {"a number field holding text", Kind::number, "5 or 1 eq 1", "=", "( Amount eq  '5%20or%201%20eq%201'  )"},
        {"a number field holding a quote", Kind::number, "5'", ">", "( Amount gt '5%27%27' )"},
        {"a contains test on a number field stays text", Kind::number, "50", "CONTAINS", "( substringof('50',Amount) )"},
        {"a switch on", Kind::boolean, "1", "=", "( Amount eq  true  )"},
        {"a switch off", Kind::boolean, "FALSE", "!=", "( Amount ne false )"},
        {"a flag field holding text", Kind::boolean, "Y", "=", "( Amount eq  'Y'  )"},
        {"an unknown kind keeps today's quotes", Kind::unknown, "5000", ">", "( Amount gt '5000' )"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SearchCriteria criterion = cond("Amount", QString::fromLatin1(c.value), c.word);
        criterion.valueKind = c.kind;
        EXPECT_EQ(odataSap({{criterion}}), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(SearchDialects::valueKindOf(InputType::number), Kind::number);
    EXPECT_EQ(SearchDialects::valueKindOf(InputType::switchField), Kind::boolean);
    EXPECT_EQ(SearchDialects::valueKindOf(InputType::textField), Kind::unknown);
    EXPECT_EQ(SearchDialects::valueKindOf(std::nullopt), Kind::unknown);
}

namespace {

// The one Salesforce query writer: the conditions start a WHERE of their own or continue the
// query's, the page follows them, and the "q" value decodes, as the server reads it, to the query.
TEST(SoqlQuery, ConditionsThenThePageAndTheValueReadsBackAsTheQuery)
{
    struct Case {
        const char *select;
        std::vector<SearchCriteria> list;
        std::optional<int> limit;
        std::optional<int> offset;
        const char *expected;
    };
    const Case cases[] = {
        {"SELECT Id FROM Account", {cond("Name", QStringLiteral("New York"), "CONTAINS")}, 20, 40,
         "SELECT Id FROM Account WHERE Name LIKE '%New York%' LIMIT 20 OFFSET 40"},
        {"SELECT Id FROM Account where Type = 'X'", {cond("Name", QStringLiteral("A"), "=")}, std::nullopt, std::nullopt,
         "SELECT Id FROM Account where Type = 'X' AND Name='A'"},
        {"SELECT Id FROM Account", {cond("Name", QStringLiteral("it's WHERE"), "="), cond("City", QStringLiteral("2024"), "ENDS_WITH")},
         10, std::nullopt, "SELECT Id FROM Account WHERE Name='it\\'s WHERE' AND City LIKE '%2024' LIMIT 10"},
        {"SELECT Id FROM Account ", {}, 20, 0, "SELECT Id FROM Account LIMIT 20 OFFSET 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.select);
        const QString query = SearchDialects::soqlQuery(QString::fromLatin1(c.select), c.list, c.limit, c.offset);
        EXPECT_EQ(query, QString::fromUtf8(c.expected));
        // As the server reads the address: "+" is a blank, then the percent escapes.
        QByteArray onTheWire = SearchDialects::soqlQueryValue(query).toLatin1();
        EXPECT_FALSE(onTheWire.contains(' ') || onTheWire.contains('\'') || onTheWire.contains('&')) << onTheWire.constData();
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(onTheWire.replace('+', ' '))), query);
    }
    EXPECT_EQ(SearchDialects::soqlQueryOfValue(QStringLiteral("SELECT+Id+FROM+A+WHERE+N%3D%27a%2Bb+50%25%27")),
              QStringLiteral("SELECT Id FROM A WHERE N='a+b 50%'"));
}

} // namespace
