/*
 * Checks how a page of search results is fetched, cached, turned and reported as failed for each
 * kind of back end, and how page addresses are written. Most tests sign an instance in to the
 * session state, give the local HTTP server a reply, build a service for one address and await it.
 * They then compare the page with the requests the server really received, which is how a cache
 * hit is told from a read. Session and cache state are reached through singletons, so a session
 * must be registered before the service that looks for it is run. The address tests need none of
 * this and call the paging functions on plain text.
 */
#include "core/loader/backend_fixture.h"

#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/zandoro_application.h"
#include "core/net/search_paging.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/session_state.h"

#include "support/await_task.h"
#include "support/printers.h"

#include "core/session/page_size.h"
#include <gtest/gtest.h>

namespace {

// Common steps for the tests that talk to the fake server: register a session, build a service,
// await its page.
class SearchPages : public BackendFixture {
protected:
    // A session is entered twice: appended to the list and set in the map under its kind. A second
    // sign-in of the same kind therefore lengthens the list but replaces the map's entry. Tests
    // that need a session known to the list alone append it themselves.
    std::shared_ptr<AppInstance> signIn(EntityType kind, qint64 id = 3)
    {
        auto instance = instanceOf(kind, id);
        SessionState::instance().activeSessions.append(instance);
        SessionState::instance().activeSessionsMap[kind] = ActiveSession{QStringLiteral("ann"), QStringLiteral("pw"), instance};
        return instance;
    }

    // Each call makes a new definition and a new service, so two calls with the same path have
    // only the address in common. Leaving the instance empty makes the service find a session by
    // itself.
    std::shared_ptr<SearchResultService> pageOf(EntityType kind, const QString &pathAndQuery,
                                                std::shared_ptr<AppInstance> instance = {}, int pageSize = 10)
    {
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), QStringLiteral("fscmRestApi"), kind);
        definition->entityName = QStringLiteral("Items");
        return SearchResultService::create({.definition = definition,
                                            .instance = std::move(instance),
                                            .pageSize = pageSize,
                                            .address = server.url(pathAndQuery).toString()});
    }

    // Without a value for fromServer a stored page may be answered; true forces a request.
    std::shared_ptr<SearchResult> fetch(const std::shared_ptr<SearchResultService> &service,
                                        std::optional<bool> fromServer = std::nullopt)
    {
        return awaitTask(service->getSearchResult(fromServer));
    }
};

// One reply in the form a back end sends it, with the row count and first id that must be read
// from it.
struct ShapeCase {
    const char *name;
    EntityType kind;
    FakeResponse reply;
    std::size_t rows;
    const char *firstId;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name instead of
// raw bytes.
std::ostream &operator<<(std::ostream &os, const ShapeCase &c) { return os << c.name; }

class SearchReplyShapes : public SearchPages, public testing::WithParamInterface<ShapeCase> {};

// The same assertions hold for each kind, although the rows lie under different keys: "items",
// "value", "result", "records", or a bare list.
TEST_P(SearchReplyShapes, TheRowsOfEachBackEndsReply)
{
    const ShapeCase &c = GetParam();
    const auto instance = signIn(c.kind);
    server.route("GET", "/rows", c.reply);
    const auto page = fetch(pageOf(c.kind, QStringLiteral("/rows"), instance));
    // The checks up to the row count are fatal because the lines after them dereference the rows
    // and read the first one.
    ASSERT_FALSE(page->fetchFailed) << page->message.value_or(QString()).toStdString();
    ASSERT_TRUE(page->items);
    ASSERT_EQ(page->items->size(), c.rows);
    EXPECT_EQ(page->items->front().value("id", ""), c.firstId);
    // Back-end pages keep the row offset they were asked at.
    EXPECT_EQ(page->offset, 0);
}

// One kind can have two shapes: SAP rows lie under d.results in one case and under value in the
// other. The QuickBooks rows are one level deeper, in a list named after the entity inside
// QueryResponse. The first ids differ from case to case, so a row from the wrong reply would show.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchReplyShapes,
    testing::Values(
        ShapeCase{"oracle cloud", EntityType::oracleCloud,
                  FakeResponse::json(R"({"items":[{"id":"a"},{"id":"b"}],"count":2,"hasMore":true,"limit":2,"offset":0})"), 2, "a"},
        ShapeCase{"oracle-style list", EntityType::oracleCloudSimilar, FakeResponse::json(R"([{"id":"s"}])"), 1, "s"},
        ShapeCase{"oracle-style object", EntityType::oracleCloudSimilar,
                  FakeResponse::json(R"({"items":[{"id":"o"},{"id":"p"}],"hasMore":false})"), 2, "o"},
        ShapeCase{"sap v2", EntityType::sapHanaCloud, FakeResponse::json(R"({"d":{"results":[{"id":"d"}]}})"), 1, "d"},
        ShapeCase{"sap v4", EntityType::sapHanaCloud, FakeResponse::json(R"({"value":[{"id":"v"}]})"), 1, "v"},
        ShapeCase{"dynamics", EntityType::msDynamics, FakeResponse::json(R"({"value":[{"id":"m"}]})"), 1, "m"},
        ShapeCase{"servicenow", EntityType::serviceNow, FakeResponse::json(R"({"result":[{"id":"n"}]})"), 1, "n"},
        ShapeCase{"salesforce", EntityType::salesForce, FakeResponse::json(R"({"records":[{"id":"r"}]})"), 1, "r"},
        ShapeCase{"quickbooks", EntityType::quickBooks,
                  FakeResponse::json(R"({"QueryResponse":{"Item":[{"id":"q"},{"id":"w"}]}})"), 2, "q"}));

// The reply holds both keys, and "result" is empty. Reading the usual key would give no rows, so
// the single row proves that the application's own key was used.
TEST_F(SearchPages, AServiceNowResultKeyOfTheInstalledApplication)
{
    const auto instance = signIn(EntityType::serviceNow);
    // The instance is shared with the session state, so setting the application after signing in
    // still reaches it, as long as it happens before the fetch.
    instance->application = std::make_shared<ZandoroApplication>();
    instance->application->searchResultKey = QStringLiteral("rows");
    server.route("GET", "/rows", FakeResponse::json(R"({"result":[],"rows":[{"id":"k"}]})"));
    const auto page = fetch(pageOf(EntityType::serviceNow, QStringLiteral("/rows"), instance));
    ASSERT_TRUE(page->items);
    EXPECT_EQ(page->items->size(), 1u);
}

TEST_F(SearchPages, AStoredPageIsAnsweredWithoutARequestUntilAFetchFromTheServer)
{
    const auto instance = signIn(EntityType::oracleCloud);
    server.route("GET", "/rows", FakeResponse::json(R"({"items":[{"id":"a"}],"offset":0})"));
    const auto first = fetch(pageOf(EntityType::oracleCloud, QStringLiteral("/rows"), instance));
    EXPECT_EQ(server.requests().size(), 1u);

    // A new service with the same address finds the page, so the cache belongs to the address and
    // not to the service.
    const auto again = fetch(pageOf(EntityType::oracleCloud, QStringLiteral("/rows"), instance));
    EXPECT_EQ(server.requests().size(), 1u) << "a cache hit sends nothing";
    // These are shared pointers, so equality means the same object and not merely equal rows.
    EXPECT_EQ(again, first) << "the stored page itself is answered";

    const auto fresh = fetch(pageOf(EntityType::oracleCloud, QStringLiteral("/rows"), instance), true);
    EXPECT_EQ(server.requests().size(), 2u);
    // The forced read also replaces the stored page: the map, keyed by the full address, now holds
    // the fresh one.
    EXPECT_EQ(CacheState::instance().searchResultMap.value(server.url(QStringLiteral("/rows")).toString()), fresh);
}

// A reply that must end in a failed page, and a part of the message the user has to see.
struct FailureCase {
    const char *name;
    EntityType kind;
    FakeResponse reply;
    const char *messagePart;
};

std::ostream &operator<<(std::ostream &os, const FailureCase &c) { return os << c.name; }

class SearchFailures : public SearchPages, public testing::WithParamInterface<FailureCase> {};

// Each failure is fetched twice. If a failed page were stored, the second attempt would send
// nothing and the request count would stay at 1, leaving the user with the old error after the
// cause is gone.
TEST_P(SearchFailures, AreShownAndAskedAgain)
{
    const FailureCase &c = GetParam();
    const auto instance = signIn(c.kind);
    server.route("GET", "/rows", c.reply);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const auto page = fetch(pageOf(c.kind, QStringLiteral("/rows"), instance));
        EXPECT_TRUE(page->fetchFailed);
        EXPECT_FALSE(page->hasRows());
        EXPECT_TRUE(page->message && page->message->contains(QString::fromLatin1(c.messagePart)))
            << page->message.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(server.requests().size(), std::size_t(attempt)) << "a failed page is never answered from the cache";
    }
    EXPECT_TRUE(CacheState::instance().searchResultMap.isEmpty());
}

// The message comes from different places: a 500 shows its status text and not the "boom" in the
// body, a 401 names the entity ("Items", set in pageOf), and a 400 passes the server's own text
// on. The last case fails only when the body is parsed, and the HTML page is refused as not being
// data.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchFailures,
    testing::Values(
        FailureCase{"server error", EntityType::oracleCloud, FakeResponse::json(R"({"title":"boom"})", 500), "Internal Server Error"},
        FailureCase{"unauthorised", EntityType::msDynamics, FakeResponse::text("expired", 401), "You don't have access to Items"},
        FailureCase{"login page instead of data", EntityType::serviceNow,
                    FakeResponse::text("<html>login</html>").withHeader("Content-Type", "text/html"), "did not answer with data"},
        FailureCase{"refused", EntityType::salesForce, FakeResponse::text("MALFORMED_QUERY", 400), "MALFORMED_QUERY"},
        FailureCase{"not json", EntityType::oracleCloud, FakeResponse::text("oops"), "could not be read"}));

// The server's refusal names the attributes it wants, and these are added to the definition so
// that the user can fill them in. As failed pages are not cached, the second fetch reads the same
// text again; the lists must still hold two entries, not four.
TEST_F(SearchPages, RequiredAttributesOfARefusedSearchJoinTheDefinitionOnce)
{
    const auto instance = signIn(EntityType::oracleCloud);
    server.route("GET", "/rows",
                 FakeResponse::text("At least one of the following attributes ItemNumber, OrganizationCode is required", 400));
    const auto service = pageOf(EntityType::oracleCloud, QStringLiteral("/rows"), instance);
    const auto definition = service->searchResult->definition();
    fetch(service);
    fetch(service);
    ASSERT_TRUE(definition->elementNames);
    EXPECT_EQ(*definition->elementNames,
              (EntityDefinition::OptionalTexts{QStringLiteral("ItemNumber"), QStringLiteral("OrganizationCode")}));
    // Names, values and count have to grow together, because a value belongs to the name at the
    // same index.
    EXPECT_EQ(definition->elementValues->size(), 2);
    EXPECT_EQ(definition->elementCount, 2);

    // The sentence ends before any attribute is named, so the list must stay unset rather than
    // become an empty one.
    server.route("GET", "/short", FakeResponse::text("At least one of the following attributes", 400));
    const auto shortService = pageOf(EntityType::oracleCloud, QStringLiteral("/short"), instance);
    fetch(shortService);
    EXPECT_FALSE(shortService->searchResult->definition()->elementNames) << "a text without a list adds nothing";
}

// Two instances of one kind are active. The map by kind knows only the first, while the second is
// in the list alone and carries the code that the definition asks for. Choosing by kind would take
// the wrong session.
TEST_F(SearchPages, AFinderAsksTheEntitysOwnInstance)
{
    FakeHttpServer other;
    auto elsewhere = signIn(EntityType::msDynamics, 4);
    auto own = instanceOf(EntityType::msDynamics, 5);
    own->instanceCode = QStringLiteral("D365B");
    own->hostName = other.url().toString(QUrl::StripTrailingSlash);
    SessionState::instance().activeSessions.append(own);
    other.route("GET", "/rows", FakeResponse::json(R"({"value":[{"id":"own"}]})"));

    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), std::nullopt, EntityType::msDynamics);
    definition->applicationCode = QStringLiteral("D365B");
    // No instance is given, which leaves the choice of session to the service.
    auto service = SearchResultService::create(
        {.definition = definition, .pageSize = 10, .address = other.url(QStringLiteral("/rows")).toString()});
    const auto page = fetch(service);
    ASSERT_TRUE(page->hasRows());
    EXPECT_EQ(other.requests().size(), 1u);
    EXPECT_TRUE(server.requests().empty()) << "the session of another instance of the kind gets nothing";
    EXPECT_NE(elsewhere, own);
}

// Neither instance is given a code of its own here, unlike in the finder test, so the application
// code of the menu path does not separate them. The one appended last must win, although the map
// by kind still points to the first.
TEST_F(SearchPages, TheLaterSessionOfTheMenuPathsApplicationIsAsked)
{
    FakeHttpServer later;
    signIn(EntityType::serviceNow, 4);
    auto second = instanceOf(EntityType::serviceNow, 5);
    second->hostName = later.url().toString(QUrl::StripTrailingSlash);
    SessionState::instance().activeSessions.append(second);
    later.route("GET", "/rows", FakeResponse::json(R"({"result":[{"id":"x"}]})"));
    auto menu = std::make_shared<MenuPath>();
    menu->applicationCode = QStringLiteral("APP");
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), std::nullopt, EntityType::serviceNow);
    auto service = SearchResultService::create(
        {.definition = definition, .pageSize = 10, .address = later.url(QStringLiteral("/rows")).toString()});
    awaitTask(service->getSearchResult(std::nullopt, menu));
    // The fetch stores the session it chose in the service, where later calls can find it.
    EXPECT_EQ(service->appInstance, second);
    EXPECT_EQ(later.requests().size(), 1u);
    EXPECT_TRUE(server.requests().empty());
}

// A missing session is something the user can put right, so it comes back as a failed page with a
// message and not as an exception.
TEST_F(SearchPages, WithoutASessionNothingIsSentAndTheUserIsTold)
{
    const auto page = fetch(pageOf(EntityType::serviceNow, QStringLiteral("/rows")));
    EXPECT_TRUE(page->fetchFailed);
    EXPECT_EQ(page->message, QStringLiteral("Login to the instance"));
    EXPECT_TRUE(server.requests().empty());
}

// A missing definition is a mistake of the caller and is thrown as a logic error, before any
// request is sent.
TEST_F(SearchPages, APageWithoutDefinitionIsNotFetched)
{
    auto service = SearchResultService::create({.pageSize = 10, .address = server.url(QStringLiteral("/rows")).toString()});
    EXPECT_THROW(awaitTask(service->getSearchResult()), std::logic_error);
    EXPECT_TRUE(server.requests().empty());
}

// An address, the page size and the row offset wanted, with the address that must come out. An
// empty kind stands for the default way of paging.
struct PagingCase {
    const char *name;
    std::optional<EntityType> kind;
    const char *address;
    int limit;
    int offset;
    const char *expected;
};

std::ostream &operator<<(std::ostream &os, const PagingCase &c) { return os << c.name; }

// Only text goes in and out, so these cases do without the back-end fixture.
class SearchPagingAddresses : public testing::TestWithParam<PagingCase> {};

TEST_P(SearchPagingAddresses, EachKindWithItsOwnParameter)
{
    const PagingCase &c = GetParam();
    EXPECT_EQ(SearchPaging::pageAddress(c.kind, QString::fromLatin1(c.address), c.limit, c.offset),
              QString::fromLatin1(c.expected));
}

// An offset already in the address is replaced, not added twice: $skip=20 at offset 0 becomes
// $skip=0. For Oracle, whatever follows the limit is cut, so "&x=1" is lost. QuickBooks counts
// rows from 1, so offset 10 is written as STARTPOSITION 11. Salesforce has its offset inside the
// query text, so it is appended there as "+OFFSET+30".
INSTANTIATE_TEST_SUITE_P(
    Table, SearchPagingAddresses,
    testing::Values(
        PagingCase{"oracle first", EntityType::oracleCloud, "h/items?q=a&limit=20", 20, 20, "h/items?q=a&limit=20&offset=20"},
        PagingCase{"oracle drops what followed", EntityType::oracleEBS, "h/items?limit=20&offset=20&x=1", 20, 40,
                   "h/items?limit=20&offset=40"},
        PagingCase{"sap skip", EntityType::sapHanaCloud, "h/A?$top=20", 20, 20, "h/A?$top=20&$skip=20"},
        PagingCase{"dynamics skip", EntityType::msDynamicsBusiness, "h/A?$top=20&$skip=20", 20, 0, "h/A?$top=20&$skip=0"},
        PagingCase{"servicenow offset", EntityType::serviceNow, "h/t?sysparm_query=a=1^&sysparm_limit=10", 10, 10,
                   "h/t?sysparm_query=a=1^&sysparm_limit=10&sysparm_offset=10"},
        PagingCase{"salesforce offset", EntityType::salesForce, "h/query?q=SELECT+FIELDS(ALL)+from+A+limit 10", 10, 30,
                   "h/query?q=SELECT+FIELDS(ALL)+from+A+limit 10+OFFSET+30"},
        PagingCase{"quickbooks one-based", EntityType::quickBooks, "h/query?query=SELECT+*+from+Item+STARTPOSITION+1+MAXRESULTS+10",
                   10, 10, "h/query?query=SELECT+*+from+Item+STARTPOSITION+11+MAXRESULTS+10"},
        PagingCase{"local kind and others", std::nullopt, "h/x?limit=5", 5, 5, "h/x?limit=5&offset=5"}));

// An address written elsewhere (a saved query's) keeps its page size only within 1 to 10,000;
// outside it the page's own size is written instead. Sizes within the bound and other numbers
// stay as they are.
TEST(StoredPageSizes, AreKeptWithinTheBoundOfEveryPage)
{
    struct Case {
        const char *name;
        std::optional<EntityType> kind;
        const char *address;
        const char *expected;
    };
    // Zero and negative sizes become 10000, the size passed in, and not the nearest allowed
    // number. The twenty-digit size does not fit a 64-bit integer and must still be bounded.
    // "0010" is replaced too, although it reads as ten. Only the size parameter itself counts:
    // 5000000 inside a $filter stays, and so does "speedlimit", which merely ends in "limit".
    const Case cases[] = {
        {"odata top", EntityType::sapHanaCloud, "h/A?$top=5000000&$skip=0", "h/A?$top=10000&$skip=0"},
        {"odata top encoded", EntityType::msDynamics, "h/A?%24top=99999999999999999999", "h/A?%24top=10000"},
        {"odata top zero", EntityType::sapHanaCloud, "h/A?$filter=x eq 5000000&$top=0", "h/A?$filter=x eq 5000000&$top=10000"},
        {"odata top within", EntityType::sapHanaCloud, "h/A?$top=10000", "h/A?$top=10000"},
        // A number a server still reads, whatever its spelling, is bounded as well.
        {"odata top with a plus", EntityType::sapHanaCloud, "h/A?$top=+5000000&$skip=0", "h/A?$top=10000&$skip=0"},
        {"odata top with an encoded plus", EntityType::sapHanaCloud, "h/A?$top=%2B5000000", "h/A?$top=10000"},
        {"odata top with leading zeros", EntityType::sapHanaCloud, "h/A?$top=0005000000", "h/A?$top=10000"},
        {"odata top with leading zeros within", EntityType::sapHanaCloud, "h/A?$top=0010", "h/A?$top=10000"},
        {"odata top negative", EntityType::msDynamics, "h/A?%24top=-1", "h/A?%24top=10000"},
        {"odata top after an encoded blank", EntityType::sapHanaCloud, "h/A?$top=%205000000", "h/A?$top=10000"},
        {"salesforce limit with a plus", EntityType::salesForce, "h/query?q=SELECT+Id+from+A+limit+%2B5000000",
         "h/query?q=SELECT+Id+from+A+limit+10000"},
        {"quickbooks with leading zeros", EntityType::quickBooks, "h/query?query=SELECT+*+from+Item+MAXRESULTS+000020000",
         "h/query?query=SELECT+*+from+Item+MAXRESULTS+10000"},
        {"oracle limit", EntityType::oracleCloud, "h/items?q=a=1&limit=20000&offset=5", "h/items?q=a=1&limit=10000&offset=5"},
        {"oracle other parameter", EntityType::oracleCloud, "h/items?speedlimit=20000", "h/items?speedlimit=20000"},
        {"servicenow", EntityType::serviceNow, "h/t?sysparm_limit=10001", "h/t?sysparm_limit=10000"},
        {"salesforce", EntityType::salesForce, "h/query?q=SELECT+Id+from+A+limit 5000000", "h/query?q=SELECT+Id+from+A+limit 10000"},
        {"quickbooks", EntityType::quickBooks, "h/query?query=SELECT+*+from+Item+STARTPOSITION+1+MAXRESULTS+20000",
         "h/query?query=SELECT+*+from+Item+STARTPOSITION+1+MAXRESULTS+10000"},
    };
    // The name is added to the message because one test runs the whole table, and a failure would
    // not otherwise say which case it was.
    for (const Case &c : cases)
        EXPECT_EQ(SearchPaging::boundedPageSize(c.kind, QString::fromLatin1(c.address), PageSize::kMax),
                  QString::fromLatin1(c.expected))
            << c.name;
}

// A saved query's address asking the server for 5,000,000 rows is sent asking for the page's
// size, 10,000 at most, and so are the pages after it.
TEST_F(SearchPages, AStoredAddressAsksForAPageWithinTheBound)
{
    const auto instance = signIn(EntityType::sapHanaCloud);
    server.route("GET", "/A", FakeResponse::json(R"({"d":{"results":[{"id":"1"}]}})"));
    // The page size passed is the upper bound itself, so the oversized $top=5000000 turns into
    // 10000.
    auto stored = pageOf(EntityType::sapHanaCloud, QStringLiteral("/A?$top=5000000"), instance, PageSize::kMax);
    fetch(stored);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().back().target, QByteArray("/A?$top=10000"));
    (void)awaitTask(stored->turnPage(false));
    // The reply held a single row, so the next page starts at row 1, not at row 10000: the step is
    // the number of rows received. The bounded $top is kept.
    EXPECT_EQ(server.requests().back().target, QByteArray("/A?$top=10000&$skip=1"));
}

// Turning a page gives a new service for the new position; true goes back and false goes forward.
TEST_F(SearchPages, NextAndPreviousPagesByRowOffset)
{
    const auto instance = signIn(EntityType::sapHanaCloud);
    // The reply fills the page of ten exactly, so stepping by rows received and stepping by page
    // size give the same offsets here: 0, 10, 20.
    QByteArray tenRows = R"({"d":{"results":[)";
    for (int i = 0; i < 10; ++i)
        tenRows += QByteArray(i ? "," : "") + R"({"id":")" + QByteArray::number(i) + R"("})";
    server.route("GET", "/A", FakeResponse::json(tenRows + "]}}"));
    auto first = pageOf(EntityType::sapHanaCloud, QStringLiteral("/A?$top=10"), instance);
    fetch(first);
    EXPECT_EQ(first->searchResult->offset, 0);

    // "Previous" on a first page reads the first page again: one read of row 0, not the next page.
    const auto again = awaitTask(first->turnPage(true));
    // The first page was already stored under this address, so a second request shows that
    // "previous" at row 0 reads from the server again.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests().back().target, QByteArray("/A?$top=10"));
    EXPECT_EQ(again->searchResult->offset, 0);
    EXPECT_EQ(again->searchResult->items->size(), 10u);
    // Cleared so that the count at the end covers only the pages at skip 10 and skip 20.
    server.clearRequests();

    const auto second = awaitTask(first->turnPage(false));
    EXPECT_EQ(server.requests().back().target, QByteArray("/A?$top=10&$skip=10"));
    EXPECT_EQ(second->searchResult->offset, 10);
    const auto third = awaitTask(second->turnPage(false));
    EXPECT_EQ(server.requests().back().target, QByteArray("/A?$top=10&$skip=20"));
    // From offset 20 back by ten rows gives offset 10, the address the second page was stored
    // under.
    const auto back = awaitTask(third->turnPage(true));
    EXPECT_EQ(back->searchResult->offset, 10);
    EXPECT_EQ(server.requests().size(), 2u) << "the page at skip 10 is answered from the cache";
    EXPECT_EQ(first->searchResult->offset, 0) << "paging leaves the old page as it was";
}

// A server caps a reply below the page size asked for: the page follows its next links until it
// holds the page size, and the next page starts after the rows really received.
TEST_F(SearchPages, ACappedPageFollowsTheServersLinksAndTheNextStartsAfterItsRows)
{
    const auto instance = signIn(EntityType::msDynamics);
    // The replies are used up in order. The first two give 2 + 1 = 3 rows, which fills the page,
    // so the second link is not followed and the third reply is left for the next page.
    server.routeSequence("GET", "/A",
                         {FakeResponse::json(R"({"value":[{"id":1},{"id":2}],"@odata.nextLink":"A?$skiptoken=2"})"),
                          FakeResponse::json(R"({"value":[{"id":3}],"@odata.nextLink":"A?$skiptoken=3"})"),
                          FakeResponse::json(R"({"value":[{"id":4}]})")});
    auto first = pageOf(EntityType::msDynamics, QStringLiteral("/A?$top=3"), instance, 3);
    const auto page = fetch(first);
    ASSERT_TRUE(page->hasRows()) << page->message.value_or(QString()).toStdString();
    EXPECT_EQ(page->items->size(), 3u) << "a short reply with a next link is not the end of the page";
    ASSERT_EQ(server.requests().size(), 2u) << "no more than the page size is read";
    // The link is relative, and is resolved against the address of the page that sent it.
    EXPECT_EQ(server.requests().back().target, QByteArray("/A?$skiptoken=2"));

    const auto second = awaitTask(first->turnPage(false));
    // The next page is addressed by offset, 0 + 3 rows, from the original address; the unused link
    // with skiptoken=3 plays no part.
    EXPECT_EQ(server.requests().back().target, QByteArray("/A?$top=3&$skip=3"));
    EXPECT_EQ(second->searchResult->offset, 3);

    // A back end that answers fewer rows than asked, without links: the next page starts after them.
    server.route("GET", "/rows", FakeResponse::json(R"({"items":[{"id":"a"},{"id":"b"}]})"));
    const auto oracle = signIn(EntityType::oracleCloud, 4);
    auto capped = pageOf(EntityType::oracleCloud, QStringLiteral("/rows?limit=5"), oracle, 5);
    fetch(capped);
    awaitTask(capped->turnPage(false));
    // Two rows came back where five were asked for. An offset of 5 would skip the rows at 2, 3 and
    // 4.
    EXPECT_EQ(server.requests().back().target, QByteArray("/rows?limit=5&offset=2"));
}

// Neither the service nor the address states a page size, and the page is turned before anything
// was fetched, so there are no received rows to count. The step falls back to twenty, and no limit
// is written into the address.
TEST_F(SearchPages, APageWithoutLimitPagesByTwenty)
{
    const auto instance = signIn(EntityType::oracleCloud);
    server.route("GET", "/rows", FakeResponse::json(R"({"items":[{"id":"a"}]})"));
    auto service = SearchResultService::create(
        {.definition = std::make_shared<EntityDefinition>(QStringLiteral("rows"), std::nullopt, EntityType::oracleCloud),
         .instance = instance,
         .address = server.url(QStringLiteral("/rows?q=x")).toString()});
    awaitTask(service->turnPage(false));
    EXPECT_EQ(server.requests().back().target, QByteArray("/rows?q=x&offset=20"));
}

// The address is put together from the definition's module, path and filled-in elements, so the
// "/unused" address of the service is not requested.
TEST_F(SearchPages, TheRebuiltSavedQueryAddressCarriesLimitAndOffset)
{
    auto instance = signIn(EntityType::oracleCloud);
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/items", FakeResponse::json(R"({"items":[{"id":"a"}]})"));
    auto service = pageOf(EntityType::oracleCloud, QStringLiteral("/unused"), instance);
    auto &definition = *service->searchResult->definition();
    // Names and values are matched by index. "Empty" has a null value and must be left out of the
    // query.
    definition.elementNames = std::make_shared<EntityDefinition::OptionalTexts>(
        EntityDefinition::OptionalTexts{QStringLiteral("ItemNumber"), QStringLiteral("Org"), QStringLiteral("Empty")});
    definition.elementValues = std::make_shared<EntityDefinition::OptionalTexts>(
        EntityDefinition::OptionalTexts{QStringLiteral("A 1"), QStringLiteral("a&limit=9999"), QString()});

    const auto next = awaitTask(service->startCloudSearchResults(10, 20));
    ASSERT_EQ(server.requests().size(), 1u);
    // The blank becomes %20, and the "&" and "=" inside a value are encoded as well. Unencoded,
    // the second value would end the q parameter early and add a limit of its own beside limit=10.
    EXPECT_EQ(server.requests().front().query(), QByteArray("q=ItemNumber=A%201;Org=a%26limit%3D9999&limit=10&offset=20"));
    EXPECT_EQ(next->searchResult->offset, 20);

    // Only the offset differs, yet the page is requested: the position is part of the address and
    // so part of the cache key.
    awaitTask(service->startCloudSearchResults(10, 30));
    EXPECT_EQ(server.requests().size(), 2u) << "another position is another address";
}

// Here a missing session is thrown as a runtime error, unlike in getSearchResult, which returns a
// failed page. Callers of the saved query have to handle the exception.
TEST_F(SearchPages, ASavedQueryWithoutAnOracleSessionFails)
{
    auto service = pageOf(EntityType::oracleCloud, QStringLiteral("/unused"));
    EXPECT_THROW(awaitTask(service->startCloudSearchResults(10, 0)), std::runtime_error);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
