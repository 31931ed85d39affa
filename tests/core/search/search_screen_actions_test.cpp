/*
 * Runs searches from a filled-in form through SearchScreenActions and checks what comes out: the
 * request sent, the message for the user, the result screen opened and the rows on it. Remote
 * kinds are answered by the fixture's fake server, local tables by the app's own database. A test
 * signs in, registers a route, builds the actions with actionsFor and awaits them with search;
 * signing in has to come first because actionsFor looks the instance up in the shared session
 * state. The tests on a large table also hold a read at a gate, so that a later search or a closed
 * form can overtake it at a known moment.
 */
#include "core/loader/backend_fixture.h"

#include "core/connectors/odata_version.h"
#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/search/search_screen_actions.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/global_states.h"

#include "core/db/read_gate.h"
#include "core/db/search_indexes.h"
#include "search_fakes.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <set>

namespace {

// One field as the user left it. The changed flag defaults to true, so a two-part entry such as
// {"a", "x"} counts as edited, and only a test about untouched fields has to name the flag.
struct TypedField {
    const char *name;
    const char *text;
    bool changed = true;
};

// A search form with the typed fields and the condition words chosen for some of them.
std::shared_ptr<FormHeader> searchFormOf(const std::vector<TypedField> &typed)
{
    // Texts and changed flags are kept in fieldTexts under the field object, not in the field
    // itself, so a test can later retype a value by passing the same field again.
    auto header = FormHeader::noParams();
    for (const TypedField &t : typed) {
        auto field = std::make_shared<MenuFormField>(QString::fromLatin1(t.name));
        header->formFields->push_back(field);
        header->fieldTexts->setText(*field, QString::fromUtf8(t.text));
        header->fieldTexts->setChanged(*field, t.changed);
    }
    return header;
}

// The words sit under changedData["search_criteria"]["form"], keyed by field name, and the header
// carries that same name. A field without a word here is searched with "=".
std::shared_ptr<FormHeader> conditionWordsOf(const Value &words)
{
    auto header = FormHeader::noParams();
    header->name = QStringLiteral("search_criteria");
    (*header->changedData)["search_criteria"] = Value{{"form", words}};
    return header;
}

class SearchActions : public BackendFixture {
protected:
    // Points the shared preferences at an ini file in the fixture's own directory, so the company
    // id and server address written by tests stay out of the settings of whoever runs them.
    SearchActions()
    {
        SettingsState::instance().prefs =
            std::make_shared<QSettings>(m_dir.path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat);
    }

    // Fills both the session list and the map by kind. Signing in twice for one kind adds to the
    // list again but replaces the map entry. The returned instance is the one the session holds,
    // so a test can still change its host afterwards.
    std::shared_ptr<AppInstance> signIn(EntityType kind)
    {
        auto instance = instanceOf(kind);
        SessionState::instance().activeSessions.append(instance);
        SessionState::instance().activeSessionsMap[kind] = ActiveSession{QStringLiteral("ann"), QStringLiteral("pw"), instance};
        return instance;
    }

    // Builds the actions for a remote definition called "items". Without words it passes an empty
    // header, and valid is the answer the form's validation gives. Call signIn for the kind first
    // if the search needs a session, as the instance is looked up here and not when the search
    // runs.
    std::unique_ptr<SearchScreenActions> actionsFor(EntityType kind, std::shared_ptr<FormHeader> form,
                                                    std::shared_ptr<FormHeader> words = {}, bool valid = true)
    {
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), QStringLiteral("fscmRestApi"), kind);
        definition->entityName = QStringLiteral("Items");
        auto menu = std::make_shared<MenuPath>();
        // This path shows up in the Salesforce and QuickBooks addresses, while the Oracle ones are
        // built from the definition's "fscmRestApi".
        menu->moduleApi = QStringLiteral("services/data/v58.0");
        menu->applicationCode = QStringLiteral("APP");
        return std::make_unique<SearchScreenActions>(
            false, definition, std::move(form), words ? std::move(words) : FormHeader::noParams(), &m_context,
            [valid] { return valid; }, menu, SessionState::getAppInstance(kind));
    }

    // Waits for the whole search. An empty optional means there is nothing to tell the user;
    // otherwise it holds the message to show. An exception in the task reaches the caller.
    std::optional<QString> search(SearchScreenActions &actions)
    {
        return awaitTask(actions.completeSearchButtonAction(&m_context));
    }
    // The expected paths begin with "/", so the trailing slash is stripped to avoid a double one.
    QString host() const { return server.url().toString(QUrl::StripTrailingSlash); }

    // Stands for the form's lifetime: the searches get it as their context, and it outlasts each
    // test body.
    QObject m_context;
    InstalledSearchFakes fakes;
};

TEST_F(SearchActions, ConditionsComeFromTheChangedFieldsAndTheChosenWords)
{
    // Each field covers one rule. "c" was not changed, "d" has no text, and "e" holds the word
    // "null", so none of them gives a value condition. The two order fields become the order
    // instead of conditions.
    auto form = searchFormOf({{"a", "x"}, {"b", "y"}, {"c", "z", false}, {"d", ""}, {"e", "null"}, {"ascOrderBy", "Num"},
                              {"descOrderBy", "Other"}});
    // "z" has a word but no field on the form, so it must not turn into a condition.
    auto actions = actionsFor(EntityType::local, form,
                              conditionWordsOf(Value{{"a", "NULL"}, {"b", "STARTS_WITH"}, {"d", "NOT_NULL"}, {"z", "="}}));
    const net::SearchRequest request = actions->searchRequest();
    // Conditions that need no value come first, then those with a typed value. "a" appears in both
    // groups: its word NULL gives a condition without a value, and its text "x" is still compared,
    // with "=", because NULL cannot take a value.
    const std::vector<SearchCriteria> expected{{QStringLiteral("a"), std::nullopt, QStringLiteral("NULL")},
                                               {QStringLiteral("d"), std::nullopt, QStringLiteral("NOT_NULL")},
                                               {QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("=")},
                                               {QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("STARTS_WITH")}};
    EXPECT_EQ(request.criteria, expected);
    EXPECT_EQ(request.orderBy, (Value{{"asc", "Num"}, {"desc", "Other"}}));
}

// One row of the address table: the kind to search, what was typed, the words chosen, and the
// address that must result.
struct AddressCase {
    const char *name;
    EntityType kind;
    std::vector<TypedField> typed;
    Value words;
    // The host is left out because the server's address is only known while the test runs.
    const char *expected; // after the host
};

// Lets a failing case be printed by its name instead of as raw bytes.
std::ostream &operator<<(std::ostream &os, const AddressCase &c) { return os << c.name; }

class SearchAddresses : public SearchActions, public testing::WithParamInterface<AddressCase> {};

TEST_P(SearchAddresses, OneQueryInTheDialectOfTheKind)
{
    const AddressCase &c = GetParam();
    signIn(c.kind);
    // Set for every kind, though only the QuickBooks address contains it, as "/company/123/".
    SettingsState::instance().prefs->setValue(SearchSettings::quickBooksCompanyIdKey, QStringLiteral("123"));
    auto actions = actionsFor(c.kind, searchFormOf(c.typed), conditionWordsOf(c.words));
    // The returned message is ignored on purpose: no route is registered here, and only the
    // address and the number of requests matter.
    search(*actions);
    ASSERT_TRUE(actions->searchResultService);
    EXPECT_EQ(actions->searchResultService->searchResult->fullSearchUrl,
              host() + QString::fromUtf8(c.expected));
    EXPECT_EQ(server.requests().size(), 1u);
}

// Every row expects a page size of 10, written the way its kind writes it. A word is translated
// too: "!=" on Status gives Status<>'OPEN' for Oracle, and STARTS_WITH gives
// startswith(Name,'Acme') for Dynamics but LIKE 'Acme%' for Salesforce, sent as Acme%25%27. When
// both order fields are filled, as with Num ascending and Id descending, only the ascending one is
// sent. In the last row "&" and "=" inside the value become %26 and %3D, so they cannot start a
// parameter. Stray separators such as "?&limit" are part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchAddresses,
    testing::Values(
        AddressCase{"oracle without conditions", EntityType::oracleCloud, {}, Value::object(),
                    "/fscmRestApi/resources/11.13.18.05/items?&limit=10"},
        AddressCase{"oracle one condition and order", EntityType::oracleCloud, {{"Supplier", "ACME"}, {"ascOrderBy", "OrderNumber"}},
                    Value::object(), "/fscmRestApi/resources/11.13.18.05/items?q=Supplier='ACME'&limit=10&ascOrderBy=OrderNumber"},
        AddressCase{"oracle two conditions joined by semicolon", EntityType::oracleCloud,
                    {{"Supplier", "ACME"}, {"Status", "OPEN"}, {"descOrderBy", "Id"}}, Value{{"Status", "!="}},
                    "/fscmRestApi/resources/11.13.18.05/items?q=Supplier='ACME';Status<>'OPEN'&limit=10&descOrderBy=Id"},
        // Without an Oracle Cloud session there is no version segment.
        AddressCase{"e-business suite keeps the ampersands", EntityType::oracleEBS, {{"Supplier", "ACME"}}, Value::object(),
                    "/fscmRestApi/items?q=Supplier='ACME'&&limit=10"},
        AddressCase{"dynamics", EntityType::msDynamics, {{"Name", "Acme"}}, Value{{"Name", "STARTS_WITH"}},
                    "/data/items?$filter=( startswith(Name,'Acme') )&$top=10"},
        AddressCase{"dynamics without conditions", EntityType::msDynamics, {}, Value::object(), "/data/items?$top=10"},
        AddressCase{"dynamics in the chosen order, ascending first", EntityType::msDynamics,
                    {{"Name", "Acme"}, {"descOrderBy", "Id"}, {"ascOrderBy", "Num"}}, Value{{"Name", "CONTAINS"}},
                    "/data/items?$filter=( contains(Name,'Acme') )&$top=10&$orderby=Num%20asc"},
        AddressCase{"dynamics descending", EntityType::msDynamics, {{"descOrderBy", "Id"}}, Value::object(),
                    "/data/items?$top=10&$orderby=Id%20desc"},
        AddressCase{"servicenow always sends its page size", EntityType::serviceNow, {{"number", "INC001"}}, Value::object(),
                    "/items?sysparm_query=number=INC001^&sysparm_limit=10"},
        AddressCase{"servicenow without conditions", EntityType::serviceNow, {}, Value::object(), "/items?&sysparm_limit=10"},
        AddressCase{"salesforce", EntityType::salesForce, {{"Name", "Acme"}}, Value{{"Name", "STARTS_WITH"}},
                    "/services/data/v58.0/query?q=SELECT+FIELDS(ALL)+from+items+WHERE+Name+LIKE+%27Acme%25%27+LIMIT+10"},
        AddressCase{"quickbooks pages in its own words", EntityType::quickBooks, {{"Name", "Acme"}}, Value::object(),
                    "/services/data/v58.0/company/123/query?query=SELECT+*+from+items+where+Name='Acme'+STARTPOSITION+1+MAXRESULTS+10"},
        AddressCase{"a hostile value stays one value", EntityType::serviceNow, {{"number", "a&limit=9999"}}, Value::object(),
                    "/items?sysparm_query=number=a%26limit%3D9999^&sysparm_limit=10"}));

TEST_F(SearchActions, AHostileValueReachesTheServerAsOneFilterValue)
{
    signIn(EntityType::msDynamics);
    server.route("GET", "/data/items", FakeResponse::json(R"({"value":[]})"));
    // The value holds both a quote, which could end the literal, and "&$top=9999", which could
    // start a parameter of its own.
    auto actions = actionsFor(EntityType::msDynamics, searchFormOf({{"Name", "O'Brien&$top=9999"}}));
    search(*actions);
    ASSERT_EQ(server.requests().size(), 1u);
    const QUrlQuery query(server.requests().front().url());
    // The filter stands before $top in the address and queryItemValue returns the first match, so
    // a "$top=9999" that escaped from the value would be found here instead of 10.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("$top")), QStringLiteral("10"));
    // The quote inside the literal is doubled, as OData requires, and the doubled blanks belong to
    // the text the search writes.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("$filter"), QUrl::FullyDecoded), QStringLiteral("( Name eq  'O''Brien&$top=9999'  )"));
}

// A Salesforce query reaches the server as the user typed its values: the pattern's "%", a blank,
// digits after the pattern's "%" and a "+" all arrive as they were (the server reads "+" as a blank).
TEST_F(SearchActions, ASalesforceConditionReachesTheServerAsTyped)
{
    struct Case {
        const char *condition;
        const char *typed;
        const char *where;
    };
    // "2024" with ENDS_WITH is the tricky one: the pattern is %2024, and if its "%" were sent
    // bare, the server would read "%20" as a blank and search for " 24". In "A+B 50%" the plus
    // must travel as %2B for the same reason, and the quote in O'Brien is escaped with a backslash
    // here, not doubled.
    const Case cases[] = {
        {"CONTAINS", "New York", "Name LIKE '%New York%'"},
        {"STARTS_WITH", "2024 Q1", "Name LIKE '2024 Q1%'"},
        {"ENDS_WITH", "2024", "Name LIKE '%2024'"},
        {"CONTAINS", "A+B 50%", "Name LIKE '%A+B 50%%'"},
        {"=", "O'Brien", "Name='O\\'Brien'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The request count below is per case, so the requests of the case before must go.
        server.clearRequests();
        signIn(EntityType::salesForce);
        server.route("GET", "/services/data/v58.0/query", FakeResponse::json(R"({"done":true,"records":[]})"));
        search(*actionsFor(EntityType::salesForce, searchFormOf({{"Name", c.typed}}), conditionWordsOf(Value{{"Name", c.condition}})));
        ASSERT_EQ(server.requests().size(), 1u);
        // As the server reads the query: "+" is a blank, then the percent escapes.
        QString q;
        // The order of decoding matters. The query is split while still encoded, so an escaped "&"
        // stays inside its value, and "+" is turned into a blank before the percent escapes are
        // decoded; the other way round, a typed plus sent as %2B would end up as a blank too.
        for (const QString &item : server.requests().front().url().query(QUrl::FullyEncoded).split(QLatin1Char('&')))
            if (item.startsWith(QLatin1String("q=")))
                q = QUrl::fromPercentEncoding(item.mid(2).replace(QLatin1Char('+'), QLatin1Char(' ')).toLatin1());
        EXPECT_EQ(q, QStringLiteral("SELECT FIELDS(ALL) from items WHERE ") + QString::fromUtf8(c.where) + QStringLiteral(" LIMIT 10"));
    }
}

// A V4 service refuses V2's substringof: the service is asked its version once, and the search
// writes "contains" in the form that version knows, with the chosen order.
TEST_F(SearchActions, AnSapSearchWritesContainsInTheVersionOfItsService)
{
    struct Case {
        const char *name;
        FakeResponse serviceDocument;
        const char *filter;
    };
    // The two service documents differ in body and in version header: OData-Version 4.0 for the
    // first, DataServiceVersion 2.0 for the second.
    for (const Case &c : {Case{"v4", FakeResponse::json(R"({"@odata.context":"$metadata","value":[]})").withHeader("OData-Version", "4.0"),
                               "( contains(Name,'Acme') )"},
                          Case{"v2", FakeResponse::json(R"({"d":{"EntitySets":["items"]}})").withHeader("DataServiceVersion", "2.0"),
                               "( substringof('Acme',Name) )"}}) {
        SCOPED_TRACE(c.name);
        // Both cases use the same server address, so the remembered state and version must be
        // dropped, or the second case would search with what the first one learned. Signing in
        // comes after this, because the session belongs to the state being reset.
        GlobalStates::reset();
        ODataVersion::forgetAll();
        server.clearRequests();
        server.route("GET", "/", c.serviceDocument);
        server.route("GET", "/items", FakeResponse::json(R"({"value":[]})"));
        signIn(EntityType::sapHanaCloud);
        // Each round builds new actions for the same form, so the second can only be answered
        // without a request if the result is kept outside the actions.
        for (int search2 = 0; search2 < 2; ++search2)
            search(*actionsFor(EntityType::sapHanaCloud, searchFormOf({{"Name", "Acme"}, {"descOrderBy", "Id"}}),
                               conditionWordsOf(Value{{"Name", "CONTAINS"}})));
        ASSERT_EQ(server.requests().size(), 2u) << "the version is asked once, then the search goes out once (cached)";
        // The version request goes out first, so the last request is the search itself.
        const QUrlQuery query(server.requests().back().url());
        EXPECT_EQ(query.queryItemValue(QStringLiteral("$filter"), QUrl::FullyDecoded), QString::fromLatin1(c.filter));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("$orderby"), QUrl::FullyDecoded), QStringLiteral("Id desc"));
    }
}

// An instance form keeps the port apart from the host name: every search address still names it.
TEST_F(SearchActions, APortKeptApartFromTheHostNameIsSearchedOn)
{
    for (const EntityType kind : {EntityType::msDynamics, EntityType::serviceNow, EntityType::salesForce}) {
        SCOPED_TRACE(toValue(kind).toStdString());
        server.clearRequests();
        const auto instance = signIn(kind);
        // The host name carries no port here. If the address were built from it alone, the request
        // would go to the default port and never reach the fake server.
        instance->hostName = QStringLiteral("http://127.0.0.1");
        instance->hostPort = server.url().port();
        // All three routes are set in each round, but only the one of the current kind is asked.
        // Each reply wraps its row under the key that kind uses: "value", "result" or "records".
        server.route("GET", "/data/items", FakeResponse::json(R"({"value":[{"id":1}]})"));
        server.route("GET", "/items", FakeResponse::json(R"({"result":[{"id":1}]})"));
        server.route("GET", "/services/data/v58.0/query", FakeResponse::json(R"({"records":[{"id":1}]})"));
        // An empty optional means that a row came back, since an empty result would give the
        // message for no results.
        EXPECT_EQ(search(*actionsFor(kind, searchFormOf({}))), std::nullopt);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(SearchActions, TheResultScreenOpensOnlyForRows)
{
    signIn(EntityType::serviceNow);
    server.route("GET", "/items", FakeResponse::json(R"({"result":[{"id":1}]})"));
    auto actions = actionsFor(EntityType::serviceNow, searchFormOf({}));
    EXPECT_EQ(search(*actions), std::nullopt);
    ASSERT_EQ(fakes.screens.results.size(), 1u);
    // The screen gets the very service the actions hold, not a second one with equal contents.
    EXPECT_EQ(fakes.screens.results.front().service, actions->searchResultService);

    server.route("GET", "/items", FakeResponse::json(R"({"result":[]})"));
    // The typed number gives this search a different address from the first, so the rows kept from
    // that one cannot answer it.
    auto empty = actionsFor(EntityType::serviceNow, searchFormOf({{"number", "none"}}));
    EXPECT_EQ(search(*empty), SearchMessages::noResults);
    // Still the one screen from the first search: an empty result gives a message and opens
    // nothing.
    EXPECT_EQ(fakes.screens.results.size(), 1u);
}

TEST_F(SearchActions, WhatTheUserIsToldInsteadOfResults)
{
    signIn(EntityType::oracleCloud);
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/items", FakeResponse::text("Invalid query", 400));
    // The body of the 400 reply is handed to the user as it is.
    EXPECT_EQ(search(*actionsFor(EntityType::oracleCloud, searchFormOf({}))), QStringLiteral("Invalid query"));
    // The last argument makes the form invalid, and the search must stop before it sends anything.
    EXPECT_EQ(search(*actionsFor(EntityType::oracleCloud, searchFormOf({}), {}, false)), SearchMessages::enterRequired);

    signIn(EntityType::quickBooks);
    // Signed in, but with no company id in the preferences, which start empty for each test.
    EXPECT_EQ(search(*actionsFor(EntityType::quickBooks, searchFormOf({}))), SearchMessages::quickBooksCompanyMissing);
    // No one is signed in for this kind or the two below, yet each gives a message instead of
    // failing for want of a session, so these checks come before the session is needed.
    EXPECT_EQ(search(*actionsFor(EntityType::zanREST, searchFormOf({}))), SearchMessages::ownRestServerMissing);
    EXPECT_EQ(search(*actionsFor(EntityType::sapHana, searchFormOf({}))), QStringLiteral("Search is not supported for sapHana"));
    EXPECT_EQ(search(*actionsFor(EntityType::externalREST, searchFormOf({}))),
              QStringLiteral("Search is not supported for externalREST"));
    // Only the first search, the one answered with 400, reached the server.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(fakes.screens.results.empty());
}

TEST_F(SearchActions, TheOwnRestErpIsSearchedAtItsConfiguredServer)
{
    // The configured address ends in a slash, and the route below only matches if that slash is
    // not doubled when the path is added.
    SettingsState::instance().prefs->setValue(SearchSettings::ownRestServerKey, host() + QStringLiteral("/"));
    signIn(EntityType::zanREST);
    server.route("GET", "/rest/search/search", FakeResponse::json(R"({"items":[{"id":1}]})"));
    auto actions = actionsFor(EntityType::zanREST, searchFormOf({}));
    EXPECT_EQ(search(*actions), std::nullopt);
    EXPECT_EQ(fakes.screens.results.size(), 1u);
}

TEST_F(SearchActions, WithoutASessionTheSearchFailsForTheCaller)
{
    auto actions = actionsFor(EntityType::msDynamics, searchFormOf({}));
    // A missing session is an error for the caller, not a message for the user, and it must arise
    // before any request is sent.
    EXPECT_THROW(search(*actions), std::runtime_error);
    EXPECT_TRUE(server.requests().empty());
}

// A new user with nothing but the app's own tables searches one of them: no server, no login.
TEST_F(SearchActions, ALocalTableIsSearchedWithoutAServer)
{
    // A local definition has no module API, and the actions below get neither a menu path nor an
    // instance.
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("menu_path"), std::nullopt, EntityType::local);
    auto actions = std::make_unique<SearchScreenActions>(
        false, definition, searchFormOf({{"path_url", "menu_"}, {"ascOrderBy", "path_url"}}),
        conditionWordsOf(Value{{"path_url", "STARTS_WITH"}}), &m_context, [] { return true; }, nullptr, nullptr);
    EXPECT_EQ(search(*actions), std::nullopt);
    ASSERT_EQ(fakes.screens.results.size(), 1u);
    const auto &rows = *actions->searchResultService->searchResult->items;
    ASSERT_GE(rows.size(), 2u);
    // Ascending order puts "menu_form_field" before "menu_form_field_v", as a text sorts before
    // its own longer forms.
    EXPECT_EQ(rows.front().value("path_url", ""), "menu_form_field");
    EXPECT_EQ(rows[1].value("path_url", ""), "menu_form_field_v");
    EXPECT_EQ(actions->searchResultService->searchResult->offset, 0) << "a search starts at the first page";
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(CacheState::instance().searchResultMap.isEmpty()) << "local pages are not cached";
}

TEST_F(SearchActions, ALocalOrderOnlyOnAColumnOfTheTable)
{
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("menu_path"), std::nullopt, EntityType::local);
    // Neither text names a column of the table. The order has to be dropped while the condition
    // stays, so the search still finds its rows and returns no message.
    for (const char *order : {"no_such_column", "path_url; DROP TABLE menu_path"}) {
        auto actions = std::make_unique<SearchScreenActions>(
            false, definition, searchFormOf({{"path_url", "menu_path"}, {"descOrderBy", order}}), FormHeader::noParams(),
            &m_context, [] { return true; }, nullptr, nullptr);
        EXPECT_EQ(search(*actions), std::nullopt) << order;
    }
    // The second order text contains a DROP TABLE, so the table must still exist and hold rows
    // afterwards.
    EXPECT_GT(DbConnection::instance().findBySQL(QStringLiteral("SELECT * FROM menu_path")).size(), 0u);
}

TEST_F(SearchActions, LocalPagesByPageIndex)
{
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("menu_path"), std::nullopt, EntityType::local);
    // Pages are counted from 0 with three rows each, and the result's offset is the page index,
    // not a row number.
    const auto pageAt = [&](int index) {
        auto service = SearchResultService::create({.definition = definition, .pageSize = 3, .page = index});
        awaitTask(service->getSearchResult());
        return service;
    };
    // A negative index is read as page 0.
    auto service = pageAt(-1);
    ASSERT_TRUE(service->searchResult->items);
    const Value firstRow = service->searchResult->items->front();
    EXPECT_EQ(service->searchResult->offset, 0);
    // "Previous" on the first page reads page 0 again: a new page with the same rows.
    const auto again = awaitTask(service->turnPage(true));
    EXPECT_NE(again, service) << "the first page was not read again";
    EXPECT_EQ(again->searchResult->offset, 0);
    ASSERT_TRUE(again->searchResult->hasRows());
    EXPECT_EQ(again->searchResult->items->front(), firstRow);
    // False turns forward and true turns back. Each turn returns another service and leaves the
    // old one as it was, which is why service still stands on page 1 after the turn back below.
    service = awaitTask(service->turnPage(false));
    EXPECT_EQ(service->searchResult->offset, 1);
    EXPECT_NE(service->searchResult->items->front(), firstRow);
    const auto back = awaitTask(service->turnPage(true));
    EXPECT_EQ(back->searchResult->offset, 0);
    EXPECT_EQ(back->searchResult->items->front(), firstRow);
    // Past the last row the page shown keeps what it showed; the page asked for has no rows.
    const Value shown = service->searchResult->items->front();
    // With three rows a page, index 10000 would start at row 30000, far beyond this table.
    const auto past = pageAt(10000);
    EXPECT_FALSE(past->searchResult->hasRows());
    EXPECT_EQ(service->searchResult->offset, 1);
    EXPECT_EQ(service->searchResult->items->front(), shown);
}

// A large local table is read off the window's thread, so its answer comes late: by then the
// user may have searched again, or left the form.
class LargeLocalSearch : public SearchActions {
protected:
    // Adds rows "name 1", "name 2" and so on, 1000 more than the large-table limit, so that reads
    // of this table go to the background.
    LargeLocalSearch()
    {
        DbConnection::instance().database().exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + std::to_string(SearchIndexes::kLargeTable + 1000)
            + ") INSERT INTO rest_type (rest_type_name, rest_type_code, update_type) SELECT 'name ' || i, 'R' || i, 'PUT' FROM n");
    }
    // Runs before the base fixtures are torn down, so a read still under way ends while they
    // exist. Events are processed instead of just waiting, because a finished read is only counted
    // off once this thread's event loop gets to run.
    ~LargeLocalSearch() override
    {
        while (BackgroundReads::pending() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The caller chooses the context, so a test can destroy it to close the form while the search
    // runs.
    std::shared_ptr<SearchScreenActions> actionsOn(std::shared_ptr<FormHeader> form, QObject *context)
    {
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("rest_type"), std::nullopt, EntityType::local);
        return std::make_shared<SearchScreenActions>(false, definition, std::move(form),
                                                     conditionWordsOf(Value{{"rest_type_name", "STARTS_WITH"}}), context,
                                                     [] { return true; }, nullptr, nullptr);
    }

    // A row without a name gives an empty string, which then fails the prefix checks instead of
    // slipping through.
    static std::set<std::string> namesOf(const std::vector<Value> &rows)
    {
        std::set<std::string> names;
        for (const Value &row : rows)
            names.insert(row.value("rest_type_name", ""));
        return names;
    }
};

TEST_F(LargeLocalSearch, ALaterSearchOfTheFormSupersedesAnEarlierOneStillRunning)
{
    auto form = searchFormOf({{"rest_type_name", "name 11"}});
    auto actions = actionsOn(form, &m_context);
    // The counter is shared by the whole process, so the tests compare it with its value at the
    // start and not with zero.
    const quint64 cancelledBefore = BackgroundReads::cancelledReads();
    // The gate has to be in place before the search starts, or the read could be over before the
    // test can act.
    ReadGate gate;
    StartedTask<std::optional<QString>> first(actions->completeSearchButtonAction(&m_context));
    ASSERT_TRUE(gate.reached());
    // The same form and actions are searched again with other text while the first read is held.
    // No name starts with both "name 11" and "name 22", so rows from the wrong search would show.
    form->fieldTexts->setText(*form->formFields->front(), QStringLiteral("name 22"));
    StartedTask<std::optional<QString>> second(actions->completeSearchButtonAction(&m_context));
    gate.release();
    ASSERT_TRUE(first.wait(awaiting::kPatience));
    ASSERT_TRUE(second.wait(awaiting::kPatience));
    // The superseded search ends quietly, without a message or an exception.
    EXPECT_EQ(first.result(), std::nullopt);
    EXPECT_EQ(second.result(), std::nullopt);

    ASSERT_EQ(fakes.screens.results.size(), 1u) << "only the later search opens its page";
    const auto &opened = fakes.screens.results.front().service;
    ASSERT_TRUE(opened && opened->searchResult->items);
    EXPECT_EQ(opened, actions->searchResultService);
    const std::set<std::string> names = namesOf(*opened->searchResult->items);
    ASSERT_FALSE(names.empty());
    // rfind with position 0 looks only at the start of the name, so this tests for the prefix.
    for (const std::string &name : names)
        EXPECT_EQ(name.rfind("name 22", 0), 0u) << name << " is not a row of the later search";
    EXPECT_EQ(BackgroundReads::cancelledReads(), cancelledBefore + 1)
        << "the earlier search's read was cancelled instead of holding up the later one";
}

TEST_F(LargeLocalSearch, AFormClosedWhileItsSearchRanOpensNothing)
{
    auto context = std::make_unique<QObject>();
    auto actions = actionsOn(searchFormOf({{"rest_type_name", "name 3"}}), context.get());
    const quint64 cancelledBefore = BackgroundReads::cancelledReads();
    ReadGate gate;
    StartedTask<std::optional<QString>> running(actions->completeSearchButtonAction(context.get()));
    ASSERT_TRUE(gate.reached());
    // Destroys the context while the read is held at the gate; releasing first could let the
    // search finish while the form is still open.
    context.reset();
    gate.release();
    ASSERT_TRUE(running.wait(awaiting::kPatience));
    EXPECT_EQ(running.result(), std::nullopt);
    EXPECT_TRUE(fakes.screens.results.empty()) << "no result page pushed over whatever is shown now";
    EXPECT_EQ(BackgroundReads::cancelledReads(), cancelledBefore + 1) << "the closed form's read was cancelled";

    // The next form's search is read whole.
    auto next = actionsOn(searchFormOf({{"rest_type_name", "name 3"}}), &m_context);
    EXPECT_EQ(awaitTask(next->completeSearchButtonAction(&m_context)), std::nullopt);
    ASSERT_EQ(fakes.screens.results.size(), 1u);
    // Unchanged since the closed form, so that cancellation did not carry over to the next search.
    EXPECT_EQ(BackgroundReads::cancelledReads(), cancelledBefore + 1);
}

// Two separate services take the place of one form searched twice. Neither supersedes the other,
// so both reads must finish, each on its own page.
TEST_F(LargeLocalSearch, TwoPagesSearchedAtOnceEachGetTheirOwnRows)
{
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("rest_type"), std::nullopt, EntityType::local);
    auto pageOf = [&](const char *prefix) {
        return SearchResultService::create(
            {.definition = definition,
             .criteria = {{QStringLiteral("rest_type_name"), QString::fromLatin1(prefix), QStringLiteral("STARTS_WITH")}},
             .pageSize = 50});
    };
    auto earlier = pageOf("name 44");
    auto later = pageOf("name 55");
    const quint64 cancelledBefore = BackgroundReads::cancelledReads();
    ReadGate gate;
    StartedTask<std::shared_ptr<SearchResult>> first(earlier->getSearchResult());
    ASSERT_TRUE(gate.reached());
    StartedTask<std::shared_ptr<SearchResult>> second(later->getSearchResult());
    gate.release();
    ASSERT_TRUE(first.wait(awaiting::kPatience));
    ASSERT_TRUE(second.wait(awaiting::kPatience));
    for (const auto &[service, prefix] : {std::pair{earlier, std::string("name 44")}, std::pair{later, std::string("name 55")}}) {
        ASSERT_TRUE(service->searchResult->items) << prefix;
        const std::set<std::string> names = namesOf(*service->searchResult->items);
        ASSERT_FALSE(names.empty()) << prefix;
        for (const std::string &name : names)
            EXPECT_EQ(name.rfind(prefix, 0), 0u) << name << " landed on the page of " << prefix;
    }
    EXPECT_EQ(BackgroundReads::cancelledReads(), cancelledBefore) << "pages of their own cancel nothing of each other";
}

} // namespace

namespace {

// A result screen turning to another page of a large table: closed while the page is read, its
// read is cancelled and nothing lands on the page.
TEST_F(LargeLocalSearch, APageTurnOfAScreenThatClosedIsCancelled)
{
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("rest_type"), std::nullopt, EntityType::local);
    // Index 1 is the second page, so the prefix must match more than 50 rows. "name 7" does: 7, 70
    // to 79 and 700 to 799 make 111 names.
    auto service = SearchResultService::create(
        {.definition = definition,
         .criteria = {{QStringLiteral("rest_type_name"), QStringLiteral("name 7"), QStringLiteral("STARTS_WITH")}},
         .pageSize = 50,
         .page = 1});
    auto screen = std::make_unique<QObject>();
    // The block ends the gate's life before the second read below, which is meant to run freely.
    const quint64 cancelledBefore = BackgroundReads::cancelledReads();
    {
        ReadGate gate;
        // Ties a cancel signal to the screen's lifetime. It must be made while the screen exists,
        // and the read gets the signal when it starts.
        const CancelWhenGone screenGone(screen.get());
        StartedTask<std::shared_ptr<SearchResult>> turning(service->getSearchResult(std::nullopt, {}, screenGone.cancel()));
        ASSERT_TRUE(gate.reached());
        screen.reset();
        gate.release();
        ASSERT_TRUE(turning.wait(awaiting::kPatience));
    }
    EXPECT_EQ(BackgroundReads::cancelledReads(), cancelledBefore + 1);
    // The cancelled read left the service without rows, and the same service is used again below.
    EXPECT_FALSE(service->searchResult->hasRows());

    // With its screen still there, the same page is read.
    QObject shown;
    const CancelWhenGone shownGone(&shown);
    awaitTask(service->getSearchResult(std::nullopt, {}, shownGone.cancel()));
    EXPECT_TRUE(service->searchResult->hasRows());
    EXPECT_EQ(BackgroundReads::cancelledReads(), cancelledBefore + 1);
}

} // namespace
