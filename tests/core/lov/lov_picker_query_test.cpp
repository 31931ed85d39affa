/*
 * Checks how a picker page is requested and turned into something to show. Paging text and search
 * conditions are tested as plain string work on an address, one dialect per kind of system. Whole
 * reads then run against a fake HTTP server: a bad reply must throw, while a condition that cannot
 * be written must come back as a single error row. Later tests turn rows into value and display
 * text, and read local pages from a database table. Pages hold 20 rows and the first has index 0.
 */
#include "core/db/db_fixture.h"
#include "core/connectors/http_error.h"
#include "core/connectors/server_paging.h"
#include "core/lov/lov_picker_query.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/path_params.h"
#include "core/net/query_dialects.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

struct PagingCase {
    std::optional<EntityType> kind;
    const char *address;
    int pageIndex;
    const char *expected;
};

// GoogleTest prints a failing parameter with this operator; without it the report would show the
// raw bytes of the struct. It has to stay in the namespace of PagingCase to be found.
std::ostream &operator<<(std::ostream &os, const PagingCase &c)
{
    return os << toValue(c.kind).toStdString() << " " << c.address << " page " << c.pageIndex;
}

class LovPaging : public testing::TestWithParam<PagingCase> {};

TEST_P(LovPaging, AppendsTheKindsPagingText)
{
    const PagingCase &c = GetParam();
    EXPECT_EQ(LovPickerQuery::withPaging(c.kind, QString::fromLatin1(c.address), c.pageIndex),
              QString::fromLatin1(c.expected));
}

// For the limit and offset kinds, the offset is the page index times 20, so page 2 expects 40 and
// page 3 expects 60. A missing kind is paged the same way. An address without a query gets "?",
// one with a query gets "&", and one ending in either gets no joining character: "items?x=1&"
// becomes "items?x=1&limit=20&offset=20".
INSTANTIATE_TEST_SUITE_P(
    Table, LovPaging,
    testing::Values(
        // Oracle-style: one trailing ";" goes; "&" joins unless the address ends in "?" or "&".
        PagingCase{EntityType::oracleCloud, "http://h/items", 0, "http://h/items?limit=20&offset=0"},
        PagingCase{EntityType::oracleCloud, "http://h/items;", 0, "http://h/items?limit=20&offset=0"},
        PagingCase{EntityType::oracleCloud, "http://h/items?q=a=1;", 2, "http://h/items?q=a=1&limit=20&offset=40"},
        PagingCase{EntityType::oracleCloud, "http://h/items?", 1, "http://h/items?limit=20&offset=20"},
        PagingCase{EntityType::zanREST, "http://h/items?x=1&", 1, "http://h/items?x=1&limit=20&offset=20"},
        PagingCase{std::nullopt, "http://h/items", 3, "http://h/items?limit=20&offset=60"},
        // OData kinds.
        PagingCase{EntityType::sapHanaCloud, "http://h/A_Product", 2, "http://h/A_Product?$top=20&$skip=40"},
        PagingCase{EntityType::msDynamics, "http://h/data/Items?$filter=a eq 1", 2,
                   "http://h/data/Items?$filter=a eq 1&$top=20&$skip=40"},
        PagingCase{EntityType::msDynamicsBusiness, "http://h/items?", 0, "http://h/items?$top=20&$skip=0"},
        // ServiceNow pages advance with its offset key.
        PagingCase{EntityType::serviceNow, "http://h/table/incident", 0,
                   "http://h/table/incident?sysparm_limit=20&sysparm_offset=0"},
        PagingCase{EntityType::serviceNow, "http://h/table/incident?sysparm_query=a=1", 1,
                   "http://h/table/incident?sysparm_query=a=1&sysparm_limit=20&sysparm_offset=20"},
        // Salesforce and QuickBooks write paging inside their query text.
        PagingCase{EntityType::salesForce, "http://h/query?q=SELECT+Id+FROM+Account", 2,
                   "http://h/query?q=SELECT+Id+FROM+Account+LIMIT+20+OFFSET+40"},
        PagingCase{EntityType::salesForce, "http://h/query", 0, "http://h/query?LIMIT 20+OFFSET 0"},
        PagingCase{EntityType::quickBooks, "http://h/query?query=select * from Item", 1,
                   "http://h/query?query=select * from Item+MAXRESULTS+20+STARTPOSITION+20"}));

// The picker writes its conditions as a search does, in the kind's dialect: a number field's value
// stands bare where the source's fields say so ("ID eq 5.0", which a V4 service refuses quoted).
TEST(LovConditions, AreWrittenByTheSearchDialects)
{
    using Kind = SearchCriteria::ValueKind;
    // The value kind is left at its default here, so the OData and Oracle texts expect quoted
    // values. A bare "&" in "A&B" would end the query parameter, so it must be written as "%26".
    const std::vector<SearchCriteria> conditions{{QStringLiteral("Item"), QStringLiteral("A&B"), QStringLiteral("=")},
                                                 {QStringLiteral("Org"), QStringLiteral("M1"), QStringLiteral("!=")}};
    SearchCriteria id{QStringLiteral("ID"), QStringLiteral("5.0"), QStringLiteral("=")};
    id.valueKind = Kind::number;
    const std::vector<SearchCriteria> typed{id};
    struct Case {
        EntityType kind;
        const char *address;
        std::vector<SearchCriteria> conditions;
        QString expected;
    };
    // ServiceNow closes each condition with "^", OData joins them with "and", and Oracle joins
    // them with ";". When the Oracle address already holds "q=a=1", the conditions continue that
    // parameter instead of opening a second "q". The comparison is exact, so the doubled spaces in
    // the OData texts count. No conditions means an unchanged address.
    const std::vector<Case> cases{
        {EntityType::serviceNow, "http://h/t", conditions, QStringLiteral("?sysparm_query=Item=A%26B^Org<>M1^")},
        {EntityType::sapHanaCloud, "http://h/t?x=1", conditions,
         QStringLiteral("&$filter=( Item eq  'A%26B'  ) and ( Org ne 'M1' )")},
        {EntityType::msDynamics, "http://h/t", typed, QStringLiteral("?$filter=( ID eq  5.0  )")},
        {EntityType::sapHanaCloud, "http://h/t", typed, QStringLiteral("?$filter=( ID eq  5.0  )")},
        {EntityType::oracleCloud, "http://h/t", conditions, QStringLiteral("?q=Item='A%26B';Org<>'M1'")},
        {EntityType::oracleCloud, "http://h/t?q=a=1", conditions, QStringLiteral(";Item='A%26B';Org<>'M1'")},
        {EntityType::oracleCloud, "http://h/t", {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(LovPickerQuery::withConditions(c.kind, QString::fromLatin1(c.address), c.conditions),
                  QString::fromLatin1(c.address) + c.expected);
    }
    // The field's type comes from the source's definition.
    EntityDefinition source(QStringLiteral("Orders"), std::nullopt, EntityType::msDynamics);
    auto number = std::make_shared<MenuFormField>(QStringLiteral("ID"));
    number->inputType = InputType::number;
    source.formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{number});
    // Both boxes hold text that reads as a number, but only "ID" has a declared input type, so the
    // decision rests on the definition and not on the text. typeConditions changes the boxes in
    // place and keeps their order.
    LovPickerQuery::Conditions boxes{{QStringLiteral("ID"), QStringLiteral("5.0"), QStringLiteral("=")},
                                     {QStringLiteral("Name"), QStringLiteral("5"), QStringLiteral("=")}};
    LovPickerQuery::typeConditions(boxes, &source);
    EXPECT_EQ(boxes[0].valueKind, Kind::number);
    EXPECT_EQ(boxes[1].valueKind, Kind::unknown) << "a field the source does not type stays text";
}

// A refused read, a sign-in page or an empty reply says why instead of showing an empty list.
TEST(LovConditions, ARefusedReadSaysWhy)
{
    FakeHttpServer server;
    auto instance = std::make_shared<AppInstance>();
    instance->type = EntityType::msDynamics;
    instance->hostName = QStringLiteral("http://127.0.0.1");
    instance->hostPort = server.port();
    // Two of the three replies carry status 200, so the status alone cannot decide: an HTML page
    // and an empty body must raise the same HttpError as the 400 does.
    for (const FakeResponse &reply : {FakeResponse::json(R"({"error":{"message":"ID is a number"}})", 400),
                                      FakeResponse::text("<html><body>Sign in</body></html>", 200).withHeader("Content-Type", "text/html"),
                                      FakeResponse::text("", 200)}) {
        server.route("GET", "/lookups", reply);
        EXPECT_THROW((void)awaitTask(LovPickerQuery::externalPage(instance, EntityType::msDynamics,
                                                                  server.url(QStringLiteral("/lookups")).toString(), {}, 0)),
                     HttpError);
    }
}

// A picker page past the read budget (its length not said) is refused, and no row of it is
// shown: a page of 20 rows is read within the same bytes and rows as a whole read, and refused at
// whichever it passes first (wide rows the bytes, narrow ones the rows). (How little of such a
// reply comes in before it is cut off is the connector's own test.)
TEST(LovConditions, APagePastTheReadBudgetIsRefused)
{
    FakeHttpServer server;
    auto instance = std::make_shared<AppInstance>();
    instance->type = EntityType::msDynamics;
    instance->hostName = QStringLiteral("http://127.0.0.1");
    instance->hostPort = server.port();
    // Both bodies grow to about the same size, so the row width decides which limit is met first:
    // at 100 bytes a row, the same bytes hold ten times as many rows as at 1000.
    for (const auto &[name, rowWidth, pastRecords] :
         {std::tuple{"wide rows", 1000, false}, std::tuple{"narrow rows", 100, true}}) {
        SCOPED_TRACE(name);
        QByteArray huge = R"({"value":[)";
        QByteArray row = R"({"ID":1,"Name":")";
        // Pads the row to exactly rowWidth bytes. The opening text takes 16 and the closing quote,
        // brace and comma take 3, so a width of 1000 needs 981 dots. The width must not go below
        // 19.
        row += QByteArray(rowWidth - row.size() - 3, '.') + R"("},)";
        while (huge.size() < ServerPaging::Budget{}.maxBytes + 1024 * 1024)
            huge += row;
        // The rows added so far each end in a comma, so a last row without one is needed to close
        // the array as valid JSON.
        huge += R"({"ID":2}]})";
        FakeResponse reply = FakeResponse::json(huge);
        reply.untilClose = true;
        server.route("GET", "/lookups", reply);
        try {
            (void)awaitTask(LovPickerQuery::externalPage(instance, EntityType::msDynamics,
                                                         server.url(QStringLiteral("/lookups")).toString(), {}, 0));
            ADD_FAILURE() << "a page past the read budget was shown";
        } catch (const ReplyTooLargeError &) {
            EXPECT_FALSE(pastRecords) << "refused by its bytes, not its rows";
        } catch (const ReplyTooManyRecordsError &) {
            EXPECT_TRUE(pastRecords) << "refused by its rows, not its bytes";
        }
    }
}

// Typed text never adds a condition: what the dialect cannot hold inside its literal is refused,
// and the picker shows the refusal as its one row instead of sending anything.
TEST(LovConditions, TextThatWouldAddAConditionIsRefused)
{
    struct Case {
        EntityType kind;
        const char *typed;
    };
    // Each text holds a character that has a meaning in its dialect, such as the ";" between
    // Oracle conditions or the "^" between ServiceNow ones. Written out as typed,
    // "x^NQactive=true" would make "active=true" a condition of its own.
    const std::vector<Case> cases{
        {EntityType::oracleEBS, "a';LookupCode='X"}, {EntityType::oracleCloud, "a;LookupCode=X"},
        {EntityType::oracleCloud, "a,b"},          {EntityType::oracleCloud, "a\"b"},
        {EntityType::oracleCloudSimilar, "a;LookupCode=X"}, {EntityType::serviceNow, "x^NQactive=true"},
        {EntityType::serviceNow, "x^^ORactive=true"},
    };
    FakeHttpServer server;
    auto instance = std::make_shared<AppInstance>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<SearchCriteria> typed{{QStringLiteral("LookupType"), QString::fromUtf8(c.typed), QStringLiteral("=")}};
        // One refusal shows up in two ways. withConditions throws, while externalPage returns a
        // row whose "error" names the field, so a caller of externalPage must look for that row
        // and not for an exception.
        EXPECT_THROW((void)LovPickerQuery::withConditions(c.kind, QStringLiteral("http://h/t"), typed), net::UnsafeQueryValue);
        const auto rows = awaitTask(
            LovPickerQuery::externalPage(instance, c.kind, server.url(QStringLiteral("/lookups")).toString(), typed, 0));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(value::toQString(rows[0].value("error", Value())).contains(QStringLiteral("LookupType")));
    }
    EXPECT_TRUE(server.requests().empty()) << "nothing is sent";
}

TEST(LovDisplayText, ValueAndTextBySpecs)
{
    struct Case {
        const char *row;
        const char *labelSpec;
        const char *valueSpec;
        std::optional<std::pair<QString, QString>> expected;
    };
    // The expected pair is the value, then the text. A field missing from the row drops out
    // together with its separator, giving "A1", while a null is written out, giving "A1.null". A
    // missing value field gives no result when the spec is the single name "code", but the joined
    // spec "a|b" gives two empty strings. Numbers become text, so 7 and "M1" give "7-M1".
    const Case cases[] = {
        {R"({"code":"A1","name":"Bolt"})", "code|name", "code", std::pair{QStringLiteral("A1"), QStringLiteral("A1|Bolt")}},
        {R"({"code":"A1"})", "code|name", "code", std::pair{QStringLiteral("A1"), QStringLiteral("A1")}},
        {R"({"code":"A1","name":null})", "code.name", "code", std::pair{QStringLiteral("A1"), QStringLiteral("A1.null")}},
        {R"({"name":"Bolt"})", "name", "code", std::nullopt},
        {R"({"other":1})", "a|b", "a|b", std::pair{QString(), QString()}},
        {R"({"id":7,"org":"M1"})", "id-org", "id-org", std::pair{QStringLiteral("7-M1"), QStringLiteral("7-M1")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LovPickerQuery::fieldValueAndText(Value::parse(c.row), QString::fromLatin1(c.labelSpec),
                                                    QString::fromLatin1(c.valueSpec)),
                  c.expected)
            << c.row << " " << c.labelSpec;
}

TEST(LovDisplayText, RulesInOrder)
{
    std::vector<Value> rows{Value::parse(R"({"code":"A1","name":"Bolt"})"),
                            Value::parse(R"({"LookupCode":"EA","Meaning":"Each"})"),
                            Value::parse(R"({"name":"Nut"})"), Value::parse("5")};
    // Once the field has a spec, a row without the value field is left out and no other rule is
    // tried for it. The lookup row, "Nut" and the bare number all disappear, leaving one entry of
    // four.
    MenuFormField bySpec(QStringLiteral("ItemNumber"));
    bySpec.selectPathCodeFieldName = QStringLiteral("code");
    bySpec.selectPathCodeFieldLabel = QStringLiteral("code|name");
    const auto specTexts = LovPickerQuery::displayTexts(rows, &bySpec);
    ASSERT_EQ(specTexts.size(), 1u);
    EXPECT_EQ(specTexts[0].text, "A1|Bolt");

    MenuFormField byName(QStringLiteral("name"));
    const auto nameTexts = LovPickerQuery::displayTexts(rows, &byName);
    QStringList texts;
    for (const auto &c : nameTexts)
        texts << c.text;
    EXPECT_EQ(texts, (QStringList{"Bolt", "Each", "Nut"}));
    // The entry carries the whole row, so the code "EA" can still be reached after "Each" has been
    // shown.
    EXPECT_EQ(nameTexts[1].row, rows[1]) << "a lookup row is entered under its own map";
}

// Fills a table with 45 rows, U0 to U44, whose meanings alternate between even and odd. That gives
// two full pages and a third of five, and 22 odd rows, enough to overfill a page.
class LovLocalPage : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        connection().executeOrThrow(QStringLiteral("CREATE TABLE lov_units (code TEXT, meaning TEXT)"));
        for (int i = 0; i < 45; ++i)
            connection().executeOrThrow(QStringLiteral("INSERT INTO lov_units VALUES (?1, ?2)"),
                                        {Value(QStringLiteral("U%1").arg(i).toStdString()),
                                         Value(i % 2 ? "odd" : "even")});
        // The table was created by plain SQL, and localPage answers only for tables the database
        // lists, so anything the schema object remembers from before has to go.
        connection().schema().forget();
    }
};

TEST_F(LovLocalPage, PagesAdvanceAndConditionsAreBound)
{
    const auto page = [](int index) {
        QStringList codes;
        for (const Value &row : LovPickerQuery::localPage(QStringLiteral("lov_units"), {}, index))
            codes << QString::fromStdString(row["code"].get<std::string>());
        return codes;
    };
    EXPECT_EQ(page(0).size(), 20);
    EXPECT_EQ(page(0).first(), "U0");
    EXPECT_EQ(page(1).first(), "U20");
    EXPECT_EQ(page(2), (QStringList{"U40", "U41", "U42", "U43", "U44"}));
    // The value is compared as one whole text, quotes included, and no row has that meaning.
    // Pasted into the statement, its OR part would hold for each row and a full page would come
    // back.
    const auto odd = LovPickerQuery::localPage(QStringLiteral("lov_units"),
                                               {{QStringLiteral("MEANING"), QStringLiteral("odd' OR '1'='1"), {}}}, 0);
    EXPECT_TRUE(odd.empty()) << "a value never changes the statement";
    EXPECT_EQ(LovPickerQuery::localPage(QStringLiteral("lov_units"), {{QStringLiteral("meaning"), QStringLiteral("odd"), {}}}, 0)
                  .size(),
              20u);
}

TEST_F(LovLocalPage, TablesAndColumnsTheDatabaseDoesNotListAreRefused)
{
    for (const char *table : {"lov_units; DROP TABLE lov_units", "lov_units\" --", "no_such_table", ""})
        EXPECT_TRUE(LovPickerQuery::localPage(QString::fromLatin1(table), {}, 0).empty()) << table;
    // A column name cannot be bound like a value, so an unknown one refuses the whole read.
    // Dropping just that condition would return 20 rows here.
    EXPECT_TRUE(LovPickerQuery::localPage(QStringLiteral("lov_units"),
                                          {{QStringLiteral("code = code OR 1"), QStringLiteral("x"), {}}}, 0)
                    .empty());
    EXPECT_EQ(LovPickerQuery::localPage(QStringLiteral("lov_units"), {}, 0).size(), 20u) << "the table survived";
}

TEST(LovExternalPage, WithoutInstanceASingleLoginRow)
{
    // A null instance is an accepted input and gives an ordinary result, not an exception. The
    // whole row is compared, so "error" must be its only member.
    const auto rows = awaitTask(
        LovPickerQuery::externalPage(nullptr, EntityType::oracleCloud, QStringLiteral("http://h/x"), {}, 0));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], Value::parse(R"({"error":"Login to the instance"})"));
}

} // namespace
