/*
 * Checks how a picker's look-up turns search boxes and a path into conditions, conditions into an
 * address in the back end's dialect, and a reply into rows with labels. The first suites call
 * SearchForField directly and need no server. The FieldLookups tests run whole look-ups against
 * the fixture's local database or its fake server, whose routes and request log are what they set
 * up and inspect. Where a rule must hold for both SearchForField and LovPickerQuery, the test goes
 * through pickerPage, which hides the difference between the two.
 */
#include "core/loader/backend_fixture.h"

#include "core/db/db_connection.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/path_params.h"
#include "core/connectors/http_error.h"
#include "core/lov/lov_picker_query.h"
#include "core/search/search_for_field.h"

#include "support/await_task.h"
#include "support/printers.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using Box = SearchForField::SearchBox;

TEST(FieldLookupCriteria, SearchBoxesFirstThenThePathsPairs)
{
    // The boxes show the clean-up rules: "a|b" loses its bar and becomes "ab", the box for "c" has
    // no value and is dropped, and a missing or "null" condition becomes "=". The joining word is
    // matched by case, so "OR" is kept while "or" falls back to "AND". The path's query then adds
    // x and y, split at ";".
    SearchForField lookup(nullptr, nullptr, EntityType::oracleCloud, QStringLiteral("items?q=x=1;y=2"),
                          {Box{QStringLiteral("a|b"), QStringLiteral("1"), QString(), QString()},
                           Box{QStringLiteral("c"), QString(), QStringLiteral("="), QString()},
                           Box{QStringLiteral("d"), QStringLiteral("2"), QStringLiteral("STARTS_WITH"), QStringLiteral("OR")},
                           Box{QStringLiteral("e"), QStringLiteral("3"), QStringLiteral("null"), QStringLiteral("or")}},
                          0);
    const std::vector<SearchCriteria> expected{
        {QStringLiteral("ab"), QStringLiteral("1"), QStringLiteral("="), QStringLiteral("AND")},
        {QStringLiteral("d"), QStringLiteral("2"), QStringLiteral("STARTS_WITH"), QStringLiteral("OR")},
        {QStringLiteral("e"), QStringLiteral("3"), QStringLiteral("="), QStringLiteral("AND")},
        {QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("=")},
        {QStringLiteral("y"), QStringLiteral("2"), QStringLiteral("=")}};
    EXPECT_EQ(lookup.criteria(), expected);

    lookup.searchBoxes.clear();
    // Pairs may also be split at "&". A piece needs exactly one "=" to count, so "z=1=2" and "w"
    // are both left out. With the boxes cleared, only the path's pairs can appear.
    lookup.searchPath = QStringLiteral("items?q=x=1&y=2&z=1=2&w");
    EXPECT_EQ(lookup.criteria(), (std::vector<SearchCriteria>{{QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("=")},
                                                              {QStringLiteral("y"), QStringLiteral("2"), QStringLiteral("=")}}));
}

// A box on a field the looked-up entity holds as a number or a switch takes that kind of literal.
TEST(FieldLookupCriteria, ABoxTakesTheKindOfItsFieldInTheLookedUpEntity)
{
    SearchForField lookup(nullptr, nullptr, EntityType::sapHanaCloud, std::nullopt,
                          {Box{QStringLiteral("Qty"), QStringLiteral("5"), QStringLiteral(">"), QString()},
                           Box{QStringLiteral("Blocked"), QStringLiteral("1"), QStringLiteral("="), QString()},
                           Box{QStringLiteral("Name"), QStringLiteral("5"), QStringLiteral("="), QString()}},
                          0);
    // The definition is set after construction and read by criteria(). restAddress is given only
    // the criteria, so the kind of each field has to travel inside them.
    lookup.entityDefinition = std::make_shared<EntityDefinition>(QStringLiteral("Items"), std::nullopt, EntityType::sapHanaCloud);
    auto field = [](const char *name, InputType type) {
        auto f = std::make_shared<MenuFormField>(QString::fromLatin1(name));
        f->inputType = type;
        return f;
    };
    lookup.entityDefinition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{
        field("Qty", InputType::number), field("Blocked", InputType::switchField), field("Name", InputType::textField)});
    const std::vector<SearchCriteria> criteria = lookup.criteria();
    // The first section drops everything up to "$filter=", the second cuts at the next "&", so
    // paging parameters do not enter the comparison. The same typed "5" comes out bare for the
    // number and quoted for the text, and "1" on the switch becomes true. The doubled blanks are
    // part of the exact text.
    EXPECT_EQ(SearchForField::restAddress(EntityType::sapHanaCloud, QStringLiteral("https://h/Items"), criteria, 0, 4)
                  .section(QStringLiteral("$filter="), 1)
                  .section(QLatin1Char('&'), 0, 0),
              QStringLiteral("( Qty gt 5 ) and ( Blocked eq  true  ) and ( Name eq  '5'  )"));
}

struct LookupAddressCase {
    const char *name;
    std::optional<EntityType> kind;
    const char *address;
    std::vector<SearchCriteria> criteria;
    int page;
    const char *expected;
};

// GoogleTest uses this operator to describe the parameter in its output, so a failing row is shown
// by its name.
std::ostream &operator<<(std::ostream &os, const LookupAddressCase &c) { return os << c.name; }

class FieldLookupAddresses : public testing::TestWithParam<LookupAddressCase> {};

TEST_P(FieldLookupAddresses, ConditionsAndPageInTheKindsDialect)
{
    const LookupAddressCase &c = GetParam();
    // No page size is passed, so the expected addresses also pin the default of 20.
    EXPECT_EQ(SearchForField::restAddress(c.kind, QString::fromLatin1(c.address), c.criteria, c.page),
              QString::fromLatin1(c.expected));
}

const SearchCriteria nameIsAcme{QStringLiteral("Name"), QStringLiteral("Acme"), QStringLiteral("=")};

// The offset is the page index times the page size, so page 2 gives 40. An address that already
// carries conditions is extended, not given a second query: Oracle Cloud appends after ";" and
// QuickBooks finds the existing WHERE and adds AND. Salesforce needs its WHERE ahead of LIMIT and
// OFFSET, with "=" and the quotes percent-encoded. The ServiceNow condition ends in "^" even when
// it is the only one.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldLookupAddresses,
    testing::Values(
        LookupAddressCase{"oracle-style page 2", EntityType::oracleCloudSimilar, "http://h/items", {}, 2,
                          "http://h/items?limit=20&offset=40"},
        LookupAddressCase{"oracle-style conditions", EntityType::oracleEBS, "http://h/items", {nameIsAcme}, 0,
                          "http://h/items?q=Name='Acme'&limit=20&offset=0"},
        LookupAddressCase{"oracle cloud joins the path's q", EntityType::oracleCloud, "http://h/items?q=Org=M1", {nameIsAcme}, 1,
                          "http://h/items?q=Org=M1;Name='Acme'&limit=20&offset=20"},
        LookupAddressCase{"servicenow sends its offset", EntityType::serviceNow, "http://h/t", {}, 2,
                          "http://h/t?sysparm_limit=20&sysparm_offset=40"},
        LookupAddressCase{"servicenow conditions", EntityType::serviceNow, "http://h/t", {nameIsAcme}, 0,
                          "http://h/t?sysparm_query=Name=Acme^&sysparm_limit=20&sysparm_offset=0"},
        LookupAddressCase{"odata", EntityType::sapHanaCloud, "http://h/A", {nameIsAcme}, 1,
                          "http://h/A?$filter=( Name eq  'Acme'  )&$top=20&$skip=20"},
        LookupAddressCase{"salesforce conditions before its limit", EntityType::salesForce,
                          "http://h/query?q=SELECT+Id+FROM+Account", {nameIsAcme}, 1,
                          "http://h/query?q=SELECT+Id+FROM+Account+WHERE+Name%3D%27Acme%27+LIMIT+20+OFFSET+20"},
        LookupAddressCase{"quickbooks joins an existing where", EntityType::quickBooks,
                          "http://h/query?query=select+*+from+Item+WHERE+Active=true", {nameIsAcme}, 0,
                          "http://h/query?query=select+*+from+Item+WHERE+Active=true+AND+Name='Acme'+MAXRESULTS+20+STARTPOSITION+0"}));

struct LabelCase {
    const char *name;
    const char *row;
    const char *labelSpec;
    std::optional<QString> valueSpec;
    // The pair holds the value first and the label second; nullopt means the row offers nothing to
    // pick.
    std::optional<std::pair<QString, QString>> expected;
};

std::ostream &operator<<(std::ostream &os, const LabelCase &c) { return os << c.name; }

class FieldLookupLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(FieldLookupLabels, ValueAndLabelOfARow)
{
    const LabelCase &c = GetParam();
    EXPECT_EQ(SearchForField::getFieldValueMapFromDataAndSeparator(Value::parse(c.row), QString::fromLatin1(c.labelSpec),
                                                                   c.valueSpec),
              c.expected);
}

// Label keys are joined with the separator found in their spec, and a key the row lacks is skipped
// along with its separator, so "a|b" without b gives "1" and not "1|". An underscore separates
// too, but only in a label: "item_number" as the value reads that one key and gives "7", while as
// the label it reads item and number and gives "I_N".
INSTANTIATE_TEST_SUITE_P(
    Table, FieldLookupLabels,
    testing::Values(
        LabelCase{"two keys joined", R"({"a":"1","b":"2","id":"x"})", "a|b", QStringLiteral("id"),
                  std::pair{QStringLiteral("x"), QStringLiteral("1|2")}},
        LabelCase{"only the first key", R"({"a":"1","id":"x"})", "a|b", QStringLiteral("id"),
                  std::pair{QStringLiteral("x"), QStringLiteral("1")}},
        LabelCase{"a snake-case value is one key, a label is split", R"({"item_number":"7","item":"I","number":"N"})",
                  "item_number", QStringLiteral("item_number"), std::pair{QStringLiteral("7"), QStringLiteral("I_N")}},
        LabelCase{"an empty value gets no label", R"({"id":"","a":"1"})", "a", QStringLiteral("id"), std::nullopt},
        LabelCase{"a null value gets no label", R"({"id":null,"a":"1"})", "a", QStringLiteral("id"), std::nullopt},
        LabelCase{"no value spec", R"({"a":"1"})", "a", std::nullopt, std::nullopt}));

class FieldLookups : public BackendFixture {};

TEST_F(FieldLookups, ALocalLookUpReadsTheAskedPage)
{
    const auto page = [](int index) {
        SearchForField lookup(nullptr, nullptr, EntityType::local, QStringLiteral("menu_form_field"),
                              {Box{QStringLiteral("name"), QStringLiteral("a"), QString(), QString()}}, index);
        return awaitTask(lookup.completeSearch());
    };
    const CompletedSearchData first = page(0);
    const CompletedSearchData second = page(1);
    // These two checks stop the test before front() is called on an empty vector, which would be
    // undefined. A full first page and a second one that starts with a different row show that the
    // index moves the window.
    ASSERT_EQ(first.rows.size(), 20u);
    ASSERT_FALSE(second.rows.empty());
    EXPECT_NE(first.rows.front(), second.rows.front());
}

TEST_F(FieldLookups, ALocalTableOrColumnTheDatabaseDoesNotListGivesNoRows)
{
    // The first pair spoils the table name; the second keeps a real table and spoils only the
    // column, so both names are shown to be checked.
    for (const auto &[table, column] : {std::pair{"menu_path; DROP TABLE menu_path", "path_url"},
                                        std::pair{"menu_path", "path_url = path_url OR 1"}}) {
        SearchForField lookup(nullptr, nullptr, EntityType::local, QString::fromLatin1(table),
                              {Box{QString::fromLatin1(column), QStringLiteral("x"), QString(), QString()}}, 0);
        EXPECT_TRUE(awaitTask(lookup.completeSearch()).rows.empty()) << table << " " << column;
    }
    // An empty result alone would not prove that the appended DROP did not run, so the table is
    // read again and must still hold rows.
    EXPECT_FALSE(DbConnection::instance().findBySQL(QStringLiteral("SELECT * FROM menu_path")).empty());
}

TEST_F(FieldLookups, WithoutAnInstanceNothingIsSent)
{
    SearchForField lookup(nullptr, nullptr, EntityType::serviceNow, server.url(QStringLiteral("/t")).toString(), {}, 0);
    const CompletedSearchData data = awaitTask(lookup.completeSearch());
    // The missing instance is reported as a single error row instead of an exception, and values
    // stays empty so that the message cannot be picked as an entry. The empty request log shows
    // that the look-up stopped before the network. Local look-ups in the tests above run with a
    // null instance, so this applies to a back-end kind.
    ASSERT_EQ(data.rows.size(), 1u);
    EXPECT_EQ(data.rows.front(), (Value{{"error", "Login to the instance"}}));
    EXPECT_TRUE(data.values.empty());
    EXPECT_TRUE(server.requests().empty());
}

// The picker's query answered with a sign-in page, nothing or other text fails saying so, as a
// refused read does, instead of showing an empty list.
TEST_F(FieldLookups, AReplyThatIsNotTheListSaysWhy)
{
    struct Case {
        const char *name;
        FakeResponse reply;
        const char *told;
    };
    // Four of the five replies have status 200, so the status alone cannot tell them from a list.
    // The second page lacks the HTML header that the first one adds, so it has to be recognised by
    // its body.
    const Case cases[] = {
        {"sign-in page", FakeResponse::text("<!DOCTYPE html><html><body><form>Sign in</form></body></html>", 200)
                             .withHeader("Content-Type", "text/html; charset=utf-8"),
         "with a web page (often a sign-in page)"},
        {"sign-in page sent as text", FakeResponse::text("<html><body>Sign in</body></html>", 200), "with a web page"},
        {"empty body", FakeResponse::text("", 200), "with an empty reply"},
        {"other text", FakeResponse::text("maintenance until 6", 200), "is not JSON"},
        {"refused", FakeResponse::json(R"({"error":"no"})", 401), ""},
    };
    auto instance = instanceOf(EntityType::oracleCloud);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/lookups", c.reply);
        SearchForField lookup(instance, nullptr, EntityType::oracleCloud, server.url(QStringLiteral("/lookups")).toString(), {}, 0);
        try {
            (void)awaitTask(lookup.completeSearch());
            // Reaching this line means no exception came. The failure is not fatal, so the
            // remaining replies are still tried.
            ADD_FAILURE() << "the picker showed a list";
        } catch (const HttpError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.told))) << e.what();
        }
    }
}

// The two roads of the picker's back-end page: the field look-up the search engine installs, and
// the picker's own page query.
enum class PickerRoad { fieldLookup, pageQuery };

std::vector<Value> pickerPage(PickerRoad road, const std::shared_ptr<AppInstance> &instance, EntityType kind,
                              const QString &address, std::vector<Box> boxes, int pageIndex)
{
    if (road == PickerRoad::fieldLookup) {
        SearchForField lookup(instance, nullptr, kind, address, std::move(boxes), pageIndex);
        return awaitTask(lookup.completeSearch()).rows;
    }
    // The look-up builds its criteria from the boxes itself, but the page query expects them ready
    // made. Only key, value and condition are copied here: the joining word is dropped and no
    // missing condition is filled in with "=", so a caller comparing both roads should state the
    // condition.
    std::vector<SearchCriteria> conditions;
    for (const Box &box : boxes)
        conditions.push_back({box.key, box.value, box.condition});
    return awaitTask(LovPickerQuery::externalPage(instance, kind, address, std::move(conditions), pageIndex));
}

// The Salesforce query as the server reads it: "+" is a blank, then the percent escapes.
QString soqlAsTheServerReadsIt(const RecordedRequest &request)
{
    // The raw query is split before decoding, so an encoded "&" stays inside its value. The "+"
    // signs must become blanks before the percent escapes are resolved: "A%2BB" then gives "A+B",
    // whereas the other order would turn the typed plus into a blank.
    for (QByteArray item : request.query().split('&'))
        if (item.startsWith("q="))
            return QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(2).replace('+', ' ')));
    return {};
}

// The picker asks Salesforce what the user typed: blanks, quotes, digits after the pattern's "%"
// and a "+" reach the server as they were, on both roads, inside the list's own query.
TEST_F(FieldLookups, ASalesforcePickerAsksWhatWasTyped)
{
    struct Case {
        const char *condition;
        const char *typed;
        const char *where;
    };
    // "2024" after the pattern's percent sign is the telling case: sent unencoded, "%2024" would
    // be read as a blank followed by "24". A typed percent sign is passed on as it is, so "50%"
    // inside CONTAINS ends in two of them, the second being the pattern's own. The doubled
    // backslash in the source is one backslash before the quote in the query.
    const Case cases[] = {
        {"CONTAINS", "New York", "Name LIKE '%New York%'"},
        {"ENDS_WITH", "2024", "Name LIKE '%2024'"},
        {"STARTS_WITH", "Ann's", "Name LIKE 'Ann\\'s%'"},
        {"CONTAINS", "A+B 50%", "Name LIKE '%A+B 50%%'"},
        {"=", "20 24", "Name='20 24'"},
    };
    auto instance = instanceOf(EntityType::salesForce);
    // An empty records array still counts as a list, so the calls return normally and only the
    // request they sent matters.
    server.route("GET", "/services/data/v58.0/query", FakeResponse::json(R"({"done":true,"totalSize":0,"records":[]})"));
    // Stripping the slash from the server's address keeps the path from starting with two, which
    // would not match the route.
    const QString address = server.url().toString(QUrl::StripTrailingSlash) +
                            QStringLiteral("/services/data/v58.0/query?q=SELECT+Id,Name+FROM+Account");
    for (const PickerRoad road : {PickerRoad::fieldLookup, PickerRoad::pageQuery}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            // The log is emptied for each case, so the count of one below also shows that a page
            // takes a single request.
            server.clearRequests();
            (void)pickerPage(road, instance, EntityType::salesForce, address,
                             {Box{QStringLiteral("Name"), QString::fromUtf8(c.typed), QString::fromLatin1(c.condition), QString()}}, 1);
            ASSERT_EQ(server.requests().size(), 1u);
            EXPECT_EQ(soqlAsTheServerReadsIt(server.requests().front()),
                      QStringLiteral("SELECT Id,Name FROM Account WHERE ") + QString::fromUtf8(c.where) +
                          QStringLiteral(" LIMIT 20 OFFSET 20"));
        }
    }
}

// A reply that is JSON of another shape than a list is no list: the picker says why, on both roads,
// instead of showing the message as a row.
TEST_F(FieldLookups, AReplyOfAnotherJsonShapeSaysWhy)
{
    struct Case {
        EntityType kind;
        const char *body;
    };
    // The wrong shapes sit at different depths: an object without the expected list, an "items" or
    // "d" that holds an object where rows should be, and a bare JSON string. All of them parse, so
    // the refusal has to come from looking at the shape.
    const Case cases[] = {
        {EntityType::oracleCloud, R"({"status":"ok","message":"maintenance window"})"},
        {EntityType::oracleCloud, R"({"items":{"status":"ok"}})"},
        {EntityType::msDynamics, R"({"status":"ok","message":"maintenance window"})"},
        {EntityType::serviceNow, R"({"status":"ok"})"},
        {EntityType::salesForce, R"({"status":"ok"})"},
        {EntityType::sapHanaCloud, R"({"d":{"ID":1}})"},
        {EntityType::oracleCloud, R"("maintenance window")"},
    };
    for (const PickerRoad road : {PickerRoad::fieldLookup, PickerRoad::pageQuery}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.body);
            server.route("GET", "/lookups", FakeResponse::json(c.body));
            try {
                const auto rows = pickerPage(road, instanceOf(c.kind), c.kind,
                                             server.url(QStringLiteral("/lookups")).toString(), {}, 0);
                ADD_FAILURE() << "shown as " << rows.size() << " rows";
            } catch (const HttpError &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("holds no list of rows"))) << e.what();
            }
        }
    }
}

// A server that ignores the page size fills the picker with at most the page it asked for, the
// first rows of the reply; a page that is a bare list counts as a list.
TEST_F(FieldLookups, APickerKeepsAtMostThePageItAskedFor)
{
    QByteArray many = "{\"items\":[";
    // The comma goes in front of every row but the first, which keeps the array valid. The rows
    // run from C0 to C99999, exactly the 100,000 that the read budget described further down still
    // allows, so the reply is shortened and not refused.
    for (int i = 0; i < 100000; ++i)
        many += (i ? ",{\"LookupCode\":\"C" : "{\"LookupCode\":\"C") + QByteArray::number(i) + "\",\"Meaning\":\"M\"}";
    many += "]}";
    server.route("GET", "/lookups", FakeResponse::json(many));
    server.route("GET", "/bare", FakeResponse::json(R"([{"LookupCode":"A","Meaning":"Alpha"}])"));
    auto instance = instanceOf(EntityType::oracleCloudSimilar);
    for (const PickerRoad road : {PickerRoad::fieldLookup, PickerRoad::pageQuery}) {
        const auto rows = pickerPage(road, instance, EntityType::oracleCloudSimilar,
                                     server.url(QStringLiteral("/lookups")).toString(), {}, 0);
        ASSERT_EQ(rows.size(), 20u);
        // Checking both ends shows that the kept rows are the first twenty in the reply's order,
        // C0 to C19.
        EXPECT_EQ(rows.front().value("LookupCode", Value()), Value("C0"));
        EXPECT_EQ(rows.back().value("LookupCode", Value()), Value("C19"));
        EXPECT_EQ(pickerPage(road, instance, EntityType::oracleCloudSimilar, server.url(QStringLiteral("/bare")).toString(), {}, 0)
                      .size(),
                  1u);
    }
}

// A picker page past a page's read budget (96 MiB, its length not said) is refused on both roads,
// the field look-up the search engine installs included, and cut off as it arrives at whichever
// budget it passes first: wide rows pass the 64 MiB, narrow ones the 100,000 rows long before. No
// row of it is shown.
TEST_F(FieldLookups, APickerPagePastTheReadBudgetIsRefusedOnBothRoads)
{
    struct Page {
        const char *name;
        qsizetype rowWidth;
        bool pastRecords;
    };
    auto instance = instanceOf(EntityType::oracleCloudSimilar);
    // At 1000 bytes a row, 64 MiB is reached after about 67,000 rows, before the row budget. At
    // 100 bytes a row, 100,000 rows take about 10 MB, far below the byte budget. Changing a width
    // can change which limit is met first, and so which exception is right.
    for (const Page &page : {Page{"wide rows: past the bytes", 1000, false}, Page{"narrow rows: past the rows", 100, true}}) {
        QByteArray huge = R"({"items":[)";
        QByteArray row = R"({"LookupCode":"C","Meaning":")";
        // The padding makes the row exactly rowWidth bytes long: the opening text is 29 bytes and
        // the closing quote, brace and comma are 3, so a width of 100 gets 68 dots.
        row += QByteArray(page.rowWidth - row.size() - 3, '.') + R"("},)";
        huge.reserve(96 * 1024 * 1024 + row.size());
        while (huge.size() < 96 * 1024 * 1024)
            huge += row;
        // The last row has no trailing comma and closes the array, so the whole body is valid JSON
        // and a refusal cannot be blamed on its syntax.
        huge += R"({"LookupCode":"D"}]})";
        FakeResponse reply = FakeResponse::json(huge);
        // With no length stated, the reader cannot turn the reply down from its header and has to
        // count while it reads.
        reply.untilClose = true;
        server.route("GET", "/lookups", reply);
        for (const PickerRoad road : {PickerRoad::fieldLookup, PickerRoad::pageQuery}) {
            SCOPED_TRACE(std::string(page.name) + (road == PickerRoad::fieldLookup ? ", field look-up" : ", page query"));
            // bytesSent is a running total over earlier roads and pages, so only the difference
            // belongs to this request.
            const qint64 before = server.bytesSent();
            try {
                (void)pickerPage(road, instance, EntityType::oracleCloudSimilar,
                                 server.url(QStringLiteral("/lookups")).toString(), {}, 0);
                ADD_FAILURE() << "a page past the read budget was shown";
            } catch (const ReplyTooLargeError &) {
                // The two budgets raise different exception types, and each handler checks that
                // its type was due for this page. Being refused for the wrong reason therefore
                // fails as well.
                EXPECT_FALSE(page.pastRecords) << "refused by its bytes, not its rows";
            } catch (const ReplyTooManyRecordsError &) {
                EXPECT_TRUE(page.pastRecords) << "refused by its rows, not its bytes";
            }
            // Cut at its rows (10 MB in), the page never went out whole, whatever the system's
            // socket buffers hold (up to 32 MiB here). Cut at 64 MiB, what went out depends on
            // those buffers: how little of such a reply comes in is the connector's own test.
            if (page.pastRecords)
                EXPECT_LT(server.bytesSent() - before, huge.size());
        }
    }
}

TEST_F(FieldLookups, OracleLookupRowsAreLabelledByTheirMeaning)
{
    auto instance = instanceOf(EntityType::oracleCloud);
    server.route("GET", "/lookups",
                 FakeResponse::json(R"({"items":[{"LookupCode":"A","Meaning":"Alpha"},{"LookupCode":"B","Meaning":"Beta"}]})"));
    // The box names no condition, so "=" is filled in, and page index 1 must appear as offset 20.
    // The typed text contains "&x=1" to see whether it stays inside the condition.
    SearchForField lookup(instance, nullptr, EntityType::oracleCloud, server.url(QStringLiteral("/lookups")).toString(),
                          {Box{QStringLiteral("LookupType"), QStringLiteral("Brien&x=1"), QString(), QString()}}, 1);
    const CompletedSearchData data = awaitTask(lookup.completeSearch());
    ASSERT_EQ(data.values.size(), 2u);
    EXPECT_EQ(data.values[1].text, QStringLiteral("Beta"));
    ASSERT_EQ(server.requests().size(), 1u);
    const QUrlQuery query(server.requests().front().url());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("offset")), QStringLiteral("20"));
    // Decoding gives the typed text back whole within q, and the next check confirms that its "&"
    // did not start a parameter named x.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("LookupType='Brien&x=1'"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("x")));

    // Oracle Cloud's query has no escape inside its quotes: a quote or ";" is refused, not sent.
    for (const QString &typed : {QStringLiteral("O'Brien"), QStringLiteral("a' or '1'='1"), QStringLiteral("a;Id='1'")}) {
        SearchForField hostile(instance, nullptr, EntityType::oracleCloud, server.url(QStringLiteral("/lookups")).toString(),
                               {Box{QStringLiteral("LookupType"), typed, QString(), QString()}}, 1);
        // The exception has to reach the caller, since an empty list would look like a search
        // without matches.
        EXPECT_THROW(awaitTask(hostile.completeSearch()), net::UnsafeQueryValue) << typed.toStdString();
    }
    // The count is still the one from the accepted look-up above, so the three refused values were
    // stopped before anything was sent.
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
