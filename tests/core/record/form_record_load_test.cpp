/*
 * Drives a record load from end to end: a document is opened on an address or a search row, a
 * FormHeaderRepository reads or decodes a reply into it, and the document's status, name, tabs,
 * fields and address are then checked. Tests of the whole road register routes on the fake server
 * and await fetchEntityDetails; tests of decoding alone hand a body to
 * fetchCloudEntityDetailsForSuccess on a repository without an instance. Failures surface as a
 * RecordLoadError thrown out of awaitTask. Caches, settings and sessions are process-wide, so
 * several loops reset them before each round, and a route has to be registered before the fetch is
 * awaited.
 */
#include "form_record_fixture.h"

#include "core/record/form_entity_action.h"
#include "core/record/form_record_decoding.h"
#include "core/record/form_record_fetch.h"
#include "core/record/rest_cloud.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/list_of_value.h"
#include "core/net/entity_address.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>

using Road = backend::FormRoad;

namespace {

// An Oracle record's address inside the entity's service on the fixture's instance (module "scm",
// base API 11.13.18.05), as a search row's own link names it.
const char *const kOracleRecord = "/scm/resources/11.13.18.05/purchaseOrders/300";

// One back-end road: how a document of the kind is opened and which fetch reads it.
struct RecordLoadRoad {
    const char *name;
    // Has to agree with the kind of the definition that the document function builds, because the
    // tests make the instance and choose the reply body from this value alone.
    EntityType kind;
    // The document as the app opens it on the instance, the path the request must reach and the
    // road that reads it.
    std::function<std::shared_ptr<FormHeader>(const QString &host, const AppInstance &instance)> document;
    // The path as the server receives it, without the host. It is also the only route a round
    // registers, so a road that asked for any other address would miss the prepared reply.
    QByteArray requestPath;
    backend::FormRoad road;
};

// A free function because the table of roads is built outside the fixture, whose own definitionOf
// is protected. It sets no form fields, which is enough for tests that look only at the outcome of
// a load.
std::shared_ptr<EntityDefinition> recordLoadDefinition(EntityType kind, const QString &path)
{
    auto definition = std::make_shared<EntityDefinition>(path, QStringLiteral("scm"), kind);
    definition->entityPathCode = QStringLiteral("CODE_") + path;
    return definition;
}

// The documents are made by functions rather than stored, since the fake server's address is known
// only while a test runs. That also lets a test aim the same roads at another host, as the refused
// connection does.
std::vector<RecordLoadRoad> recordLoadRoads()
{
    std::vector<RecordLoadRoad> roads;
    // Opened on a search row whose own link the rule took inside the entity's service.
    roads.push_back({"Oracle Cloud", EntityType::oracleCloud,
                     [](const QString &host, const AppInstance &instance) {
                         // The link has to lie under the address the instance gives the entity.
                         // Host, module "scm", base API and "purchaseOrders" all have to match, or
                         // documentOfRow leaves fullEntityPath unset and the road has no accepted
                         // link to read.
                         const Value row{{"POHeaderId", 300},
                                         {"links", Value::array({Value{{"rel", "self"},
                                                                       {"href", toStd(host + QString::fromLatin1(kOracleRecord))}}})}};
                         return documentOfRow(recordLoadDefinition(EntityType::oracleCloud, "purchaseOrders"),
                                                              row, instance);
                     },
                     kOracleRecord,
                     backend::FormRoad::oracle});
    roads.push_back({"SAP", EntityType::sapHanaCloud,
                     [](const QString &host, const AppInstance &) {
                         // An absolute address, so the expected request path is this text without
                         // its host, with the quotes and brackets of the key kept as they are.
                         return FormHeader::withEntity(host + QStringLiteral("/sap/API_PO/A_PurchaseOrder('4500')"),
                                                       recordLoadDefinition(EntityType::sapHanaCloud, "A_PurchaseOrder"));
                     },
                     "/sap/API_PO/A_PurchaseOrder('4500')",
                     backend::FormRoad::sap});
    roads.push_back({"Dynamics", EntityType::msDynamics,
                     [](const QString &, const AppInstance &) {
                         // Only the key path is given here. The road itself supplies the host and
                         // "/data/", which turns SalesOrders('SO-1') into the request path
                         // /data/SalesOrders('SO-1').
                         return FormHeader::withEntity(QStringLiteral("SalesOrders('SO-1')"),
                                                       recordLoadDefinition(EntityType::msDynamics, "SalesOrders"));
                     },
                     "/data/SalesOrders('SO-1')",
                     backend::FormRoad::dynamics});
    roads.push_back({"ServiceNow", EntityType::serviceNow,
                     [](const QString &, const AppInstance &) {
                         // Opened on data alone, with no address, so the road has to build one
                         // from the definition and the record: prefix "api/now/table/", table
                         // "incident" and sys_id "abc1" give /api/now/table/incident/abc1.
                         auto definition = recordLoadDefinition(EntityType::serviceNow, "incident");
                         definition->pathPreFix = QStringLiteral("api/now/table/");
                         auto doc = FormHeader::withData(std::make_shared<Value>(Value{{"sys_id", "abc1"}}), definition);
                         return doc;
                     },
                     "/api/now/table/incident/abc1",
                     backend::FormRoad::serviceNow});
    roads.push_back({"Salesforce", EntityType::salesForce,
                     [](const QString &host, const AppInstance &) {
                         return FormHeader::withEntity(host + QStringLiteral("/services/data/v58.0/sobjects/Account/001"),
                                                       recordLoadDefinition(EntityType::salesForce, "Account"));
                     },
                     "/services/data/v58.0/sobjects/Account/001",
                     backend::FormRoad::salesForceOrQuickBooks});
    roads.push_back({"own REST ERP", EntityType::zanREST,
                     [](const QString &host, const AppInstance &) {
                         return FormHeader::withEntity(host + QStringLiteral("/erp/items/5"),
                                                       recordLoadDefinition(EntityType::zanREST, "items"));
                     },
                     "/erp/items/5",
                     backend::FormRoad::oracleSimilar});
    return roads;
}

// A body every kind reads as a record.
QByteArray recordLoadPlainBody(EntityType kind)
{
    // SAP wraps its record in "d" and ServiceNow in "result"; the other kinds in the tables accept
    // a bare object. A kind added with an envelope of its own needs a branch here, or its success
    // round would decode the wrong shape.
    if (kind == EntityType::sapHanaCloud)
        return R"({"d":{"__metadata":{"type":"API_PO.A_PurchaseOrderType"},"PurchaseOrder":"4500"}})";
    if (kind == EntityType::serviceNow)
        return R"({"result":{"sys_id":"abc1","number":"INC1"}})";
    return R"({"Id":"5","Name":"Hammer"})";
}

} // namespace

// Only a 2xx reply that is no web page is a record; every other outcome marks the document as not
// loaded, says why, and fails the fetch, on every road.
TEST_F(RecordLoadTest, OnlyASuccessfulReplyIsALoadedRecord)
{
    // Status and page type are separate because a sign-in page can arrive with status 200. Testing
    // the status alone would take such a page for a record.
    struct Outcome {
        int status;
        bool html;
        bool loaded;
        // A fragment looked for in the document's status message. It is read only in the failing
        // branch, so it plays no part in the outcome that loads.
        const char *says;
    };
    const Outcome outcomes[] = {
        {200, false, true, ""},       {401, false, false, "(401)"}, {403, false, false, "(403)"},
        {404, false, false, "(404)"}, {500, false, false, "(500)"}, {200, true, false, "web page"},
    };
    // Six roads times six outcomes make 36 loads, each with its own document and repository, so no
    // round can pass on a status left by the one before.
    for (const RecordLoadRoad &road : recordLoadRoads()) {
        for (const Outcome &outcome : outcomes) {
            // The page marker is part of the trace because two outcomes share status 200 and could
            // not be told apart in a failure report without it.
            SCOPED_TRACE(std::string(road.name) + " status " + std::to_string(outcome.status) +
                         (outcome.html ? " html" : ""));
            // The rounds of one road all use the same path, so the previous reply has to be
            // dropped before the next is registered. Resetting the global state keeps cached lists
            // and sessions from carrying over.
            GlobalStates::reset();
            server.clearRoutes();
            // The refusals answer with well-formed JSON, so it is the status that has to stop
            // them; a decoder looking only at the body would accept {"title":"refused"} as a
            // record.
            FakeResponse reply = outcome.html
                ? FakeResponse::text("<html><body>Sign in</body></html>", outcome.status)
                      .withHeader("Content-Type", "text/html; charset=utf-8")
                : FakeResponse::json(outcome.status == 200 ? recordLoadPlainBody(road.kind) : R"({"title":"refused"})",
                                     outcome.status);
            server.route("GET", road.requestPath, reply);
            const QString host = server.url().toString(QUrl::StripTrailingSlash);
            auto instance = instanceOf(road.kind);
            // The instance has to exist first, because the Oracle document takes its address from
            // the row and the instance together. The repository is then given that same instance,
            // so address and credentials belong to one host.
            auto document = road.document(host, *instance);
            FormHeaderRepository repository(instance);
            if (outcome.loaded) {
                // The load fills the document it was given and returns that same one, so code
                // already holding the document sees the result without taking the return value.
                const auto loaded = awaitTask(repository.fetchEntityDetails(road.road, document, GetFormHeaderEvent{}));
                EXPECT_EQ(loaded, document);
                EXPECT_EQ(document->status, FormHeaderStatus::loaded);
                // A load without trouble leaves the message unset. A loaded document may still
                // carry one, as the SAP test with a refused list of values shows, so the message
                // alone is no sign of failure.
                EXPECT_FALSE(document->statusMessage);
            } else {
                EXPECT_THROW(awaitTask(repository.fetchEntityDetails(road.road, document, GetFormHeaderEvent{})), RecordLoadError);
                EXPECT_EQ(document->status, FormHeaderStatus::loadingFailed);
                // An unset message becomes empty text here, so a missing explanation fails the
                // check instead of reading an empty optional.
                EXPECT_TRUE(document->statusMessage.value_or(QString()).contains(QLatin1String(outcome.says)))
                    << document->statusMessage.value_or(QString()).toStdString();
            }
        }
    }
}

// With no reply there is no status to quote, so the test asks only for some explanation and does
// not fix its wording, which may come from the network layer. Every road is tried, since each
// makes its own request.
TEST_F(RecordLoadTest, ARefusedConnectionIsNoRecord)
{
    // A port on which nothing listens: the connection is refused.
    QString closedHost;
    {
        // The inner scope matters: the server takes a port, its address is copied out, and the
        // server is gone before the first load starts. Were it declared beside closedHost, it
        // would still be listening.
        FakeHttpServer gone;
        closedHost = gone.url().toString(QUrl::StripTrailingSlash);
    }
    for (const RecordLoadRoad &road : recordLoadRoads()) {
        SCOPED_TRACE(road.name);
        GlobalStates::reset();
        auto instance = instanceOf(road.kind);
        // The instance has to move to the closed host together with the document, and before the
        // document is made. A record address on a host other than the instance's is refused
        // without a request, so the test would pass for the wrong reason.
        instance->hostName = closedHost;
        auto document = road.document(closedHost, *instance);
        FormHeaderRepository repository(instance);
        EXPECT_THROW(awaitTask(repository.fetchEntityDetails(road.road, document, GetFormHeaderEvent{})), RecordLoadError);
        EXPECT_EQ(document->status, FormHeaderStatus::loadingFailed);
        EXPECT_TRUE(document->statusMessage && !document->statusMessage->isEmpty());
    }
}

TEST_F(RecordLoadTest, ADocumentWithoutDefinitionFailsInsteadOfCrashing)
{
    // The server would answer this read with a proper record, so the failure can only come from
    // the missing definition and not from the network.
    server.route("GET", "/erp/items/5", FakeResponse::json(R"({"Id":"5"})"));
    auto document = FormHeader::path(server.url(QStringLiteral("/erp/items/5")).toString());
    FormHeaderRepository repository(instanceOf(EntityType::zanREST));
    EXPECT_THROW(awaitTask(repository.fetchEntityDetails(Road::oracleSimilar, document, GetFormHeaderEvent{})), RecordLoadError);
    EXPECT_EQ(document->status, FormHeaderStatus::loadingFailed);

    // The second half enters at the decoding step, past the checks the fetch makes first. The body
    // is valid JSON, which leaves the missing definition as the reason for the error here too.
    auto empty = FormHeader::path(QStringLiteral("x"));
    FormHeaderRepository decoding(nullptr);
    EXPECT_THROW(awaitTask(decoding.fetchCloudEntityDetailsForSuccess(empty, GetFormHeaderEvent{}, {}, QStringLiteral("{}"))), RecordLoadError);
}

// Replies of each kind, decoded into the record, its name, its tabs and its fields.
TEST_F(RecordLoadTest, OracleReplyGivesNameChildTabsAndActions)
{
    const QString host = server.url().toString(QUrl::StripTrailingSlash);
    const QString record = host + QString::fromLatin1(kOracleRecord);
    // The marker %1 is filled with the record's address in every link. The self link gives the
    // name, and the two child collections give tabs. " SUBMIT " counts as a repeat of "submit"
    // despite its case and spaces, so three action links leave two actions. The last child has no
    // "kind" and is passed over.
    const QByteArray body = QStringLiteral(R"({"POHeaderId":300,"OrderNumber":"PO-1","links":[
        {"rel":"self","href":"%1","name":"purchaseOrders","kind":"item"},
        {"rel":"child","href":"%1/child/lines","name":"lines","kind":"collection"},
        {"rel":"child","href":"%1/child/DFF","name":"DFF","kind":"collection"},
        {"rel":"action","href":"%1/action/submit","name":"submit","kind":"other"},
        {"rel":"action","href":"%1/action/submit2","name":" SUBMIT ","kind":"other"},
        {"rel":"action","href":"%1/action/close","name":"close","kind":"other","actionType":"POST"},
        {"rel":"child","href":"%1/ignored","name":"nokind"}]})").arg(record).toUtf8();
    server.route("GET", kOracleRecord, FakeResponse::json(body));
    auto definition = definitionOf(EntityType::oracleCloud, QStringLiteral("purchaseOrders"),
                                   {QStringLiteral("OrderNumber"), QStringLiteral("POHeaderId"), QStringLiteral("Missing")});
    // Opened on the search row, as the app opens it: the row's own link, taken by the rule.
    const auto instance = instanceOf(EntityType::oracleCloud);
    const Value row{{"POHeaderId", 300}, {"links", Value::array({Value{{"rel", "self"}, {"href", toStd(record)}}})}};
    auto document = documentOfRow(definition, row, *instance);
    // Stops the test if the row's link was not accepted. Everything below depends on that address,
    // and going on would only bury the cause under later failures.
    ASSERT_TRUE(document->fullEntityPath);
    FormHeaderRepository repository(instance);
    awaitTask(repository.fetchEntityDetails(Road::oracle, document, FetchFormHeaderEvent{}));

    EXPECT_EQ(document->status, FormHeaderStatus::loaded);
    // The name comes from the "name" of the self link, not from the definition's path code, which
    // would be "CODE_purchaseOrders".
    EXPECT_EQ(document->name, QStringLiteral("purchaseOrders"));
    // The title is split at the capitals, so "purchaseOrders" becomes "Purchase Orders " with a
    // space at its end. The comparison is exact, so that space is part of what is expected.
    EXPECT_EQ(repository.session()->docTitle, QStringLiteral("Purchase Orders "));
    // The order is part of the check: the basic tab first, the child tabs in the order of their
    // links, and the actions last.
    EXPECT_EQ(tabTitles(*repository.session()), (QStringList{"Basics", "lines", "DFF", "Actions"}));
    ASSERT_TRUE(document->childForms->contains(QStringLiteral("lines")));
    EXPECT_EQ(document->childForms->value(QStringLiteral("lines"))->entityPath, record + QStringLiteral("/child/lines"));
    EXPECT_EQ(document->childForms->value(QStringLiteral("lines"))->entityDefinition->entityHierarchyType,
              EntityHierarchyType::child);
    // An assertion rather than an expectation, because the next lines index both entries.
    ASSERT_EQ(document->formEntityActions->size(), 2u);
    EXPECT_EQ(document->formEntityActions->at(0)->name, QStringLiteral("submit"));
    // A link without "actionType" leaves the value unset instead of filling in a default, so
    // callers can tell a missing type from the given "POST".
    EXPECT_FALSE(document->formEntityActions->at(0)->actionType);
    EXPECT_EQ(document->formEntityActions->at(1)->actionType, QStringLiteral("POST"));
    EXPECT_EQ(fieldText(*document, QStringLiteral("OrderNumber")), QStringLiteral("PO-1"));
    EXPECT_EQ(fieldText(*document, QStringLiteral("POHeaderId")), QStringLiteral("300"));
    // Empty text shows that the field exists although the reply lacks it. Had the field been
    // dropped, fieldText would have returned "<no field>" instead.
    EXPECT_EQ(fieldText(*document, QStringLiteral("Missing")), QString());

    // The lines tab is read at the child link the rule took, held by the tab, with the kind's row
    // limit.
    const QString lines = QUrl(record + QStringLiteral("/child/lines")).path(QUrl::FullyEncoded);
    // Registered by path alone, although the request carries a query. The fake server matches
    // without it, so the row limit has to be checked on the recorded target below.
    server.route("GET", lines.toUtf8(), FakeResponse::json(R"({"items":[{"LineNumber":1}],"count":1})"));
    // Drops the record's own read, so that the count of one below speaks only of the tab's
    // request.
    server.clearRequests();
    RestCloud tab(document, document->childForms->value(QStringLiteral("lines")), QStringLiteral("lines"), instance);
    awaitTask(tab.getAndSetCloudEntityDataAsMap());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().target, (lines + QStringLiteral("?limit=1000")).toUtf8());

    // Only child links that have a menu path, when the setting asks for that.
    SettingsState::instance().showOnlyDefinedTabsForOracle = true;
    // Needs a new document and repository, because the first pair already holds the tabs built
    // while the setting was off.
    auto again = documentOfRow(definition, row, *instance);
    FormHeaderRepository second(instance);
    awaitTask(second.fetchEntityDetails(Road::oracle, again, FetchFormHeaderEvent{}));
    // Neither "lines" nor "DFF" has a menu path in the fixture's database, so both fall away along
    // with their child forms. The actions do not depend on the setting, and both remain.
    EXPECT_EQ(tabTitles(*second.session()), (QStringList{"Basics", "Actions"}));
    EXPECT_TRUE(again->childForms->empty());
    EXPECT_EQ(again->formEntityActions->size(), 2u);
}

TEST_F(RecordLoadTest, SapV2RecordGivesNavigationTabsNameAndEntityTag)
{
    const QString host = server.url().toString(QUrl::StripTrailingSlash);
    // Two navigation properties show the difference that counts: the one with a deferred link
    // becomes a child form, while "to_Notes", which arrives with an empty list inline, does not.
    // The entity tag sits in "__metadata", and this reply sets no tag header.
    const QByteArray body = QStringLiteral(R"({"d":{"__metadata":{"type":"API_PO.A_PurchaseOrderType","etag":"W/\"20240101\""},
        "PurchaseOrder":"4500","Supplier":"S1",
        "to_PurchaseOrderItem":{"__deferred":{"uri":"%1/sap/API_PO/A_PurchaseOrder('4500')/to_PurchaseOrderItem"}},
        "to_Notes":{"results":[]}}})").arg(host).toUtf8();
    server.route("GET", "/sap/API_PO/A_PurchaseOrder('4500')", FakeResponse::json(body));
    auto definition = definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_PurchaseOrder"),
                                   {QStringLiteral("PurchaseOrder"), QStringLiteral("Supplier")});
    auto document = documentAt(host + QStringLiteral("/sap/API_PO/A_PurchaseOrder('4500')"), definition);
    FormHeaderRepository repository(instanceOf(EntityType::sapHanaCloud));
    awaitTask(repository.fetchEntityDetails(Road::sap, document, GetFormHeaderEvent{}));

    EXPECT_EQ(document->status, FormHeaderStatus::loaded);
    // The type in "__metadata" gives the name. The definition's path code is not used, even though
    // it is set.
    EXPECT_EQ(document->name, QStringLiteral("API_PO.A_PurchaseOrderType"));
    EXPECT_EQ((*document->formData)["PurchaseOrder"], Value("4500"));
    EXPECT_EQ(repository.loadedEntityTag(*document), QStringLiteral("W/\"20240101\""));
    // The prefix "to_" is cut from the navigation name, for the tab title and the child form's key
    // alike. SAP gets the actions tab even though the reply lists no action.
    EXPECT_EQ(tabTitles(*repository.session()), (QStringList{"Basics", "PurchaseOrderItem", "Actions"}));
    ASSERT_TRUE(document->childForms->contains(QStringLiteral("PurchaseOrderItem")));
    const auto items = document->childForms->value(QStringLiteral("PurchaseOrderItem"));
    // The address keeps the "to_" that title and key lose, because the server knows the navigation
    // property only by its full name.
    EXPECT_EQ(items->entityPath, host + QStringLiteral("/sap/API_PO/A_PurchaseOrder('4500')/to_PurchaseOrderItem"));
    EXPECT_EQ(items->entityDefinition->entityName, QStringLiteral("PurchaseOrderItem"));
    EXPECT_FALSE(document->childForms->contains(QStringLiteral("Notes")));
    EXPECT_EQ(fieldText(*document, QStringLiteral("Supplier")), QStringLiteral("S1"));
}

// What a V2 gateway does that the record must survive: its own host name in its links, dates as
// "/Date(ms)/", a list of values the user may not read.
TEST_F(RecordLoadTest, SapV2RecordOpensDespiteARefusedListWithItsDatesAndLinksOnTheInstancesHost)
{
    const QUrl served = server.url();
    const QString host = served.toString(QUrl::StripTrailingSlash);
    // The name the reply uses for its own server. The child address expected below starts with the
    // instance's host instead, so a link kept exactly as written would fail the test.
    const QString gatewayName = QStringLiteral("http://localhost:%1").arg(served.port());
    // The raw string needs its own delimiter, since the text contains a bracket followed directly
    // by a quote, in Things('1')", which would end a plain raw string there.
    const QByteArray body = QStringLiteral(R"json({"d":{"__metadata":{"etag":"W/\"1\""},"PurchaseOrder":"4500",
        "Supplier":"S1","CreatedOn":"/Date(1773304200000+0000)/",
        "to_Item":{"__deferred":{"uri":"%1/sap/API_PO/A_PurchaseOrder('4500')/to_Item"}},
        "to_Elsewhere":{"__deferred":{"uri":"https://elsewhere.example/other/Things('1')"}}}})json")
                                .arg(gatewayName)
                                .toUtf8();
    server.route("GET", "/sap/API_PO/A_PurchaseOrder('4500')", FakeResponse::json(body));
    // The list of values is refused while the record itself is readable, which lets the checks
    // below separate a failed side read from a failed load.
    server.route("GET", "/A_Supplier", FakeResponse::json(R"({"error":{"message":"not yours"}})", 403));
    auto definition = definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_PurchaseOrder"),
                                   {QStringLiteral("PurchaseOrder"), QStringLiteral("Supplier"), QStringLiteral("CreatedOn")});
    // The date text is turned into a readable time for a field typed as a date, so the type has to
    // be set on the definition before the load copies its fields.
    for (const auto &field : *definition->formFields)
        if (field->name == QLatin1String("CreatedOn"))
            field->inputType = InputType::dateTime;
    auto list = std::make_shared<ListOfValue>();
    list->formFieldName = QStringLiteral("Supplier");
    list->entityPath = QStringLiteral("A_Supplier");
    // Both caches are filled: lovFieldNames says that the field has a list, and lovList says where
    // that list is read. The request to /A_Supplier counted below depends on the path given here.
    CacheState::instance().lovList = {list};
    CacheState::instance().lovFieldNames = {QStringLiteral("Supplier")};

    auto document = documentAt(host + QStringLiteral("/sap/API_PO/A_PurchaseOrder('4500')"), definition);
    FormHeaderRepository repository(instanceOf(EntityType::sapHanaCloud));
    awaitTask(repository.fetchEntityDetails(Road::sap, document, GetFormHeaderEvent{}));
    // Turns the event loop once more, so that work the load left queued is done before the checks
    // look at the document.
    QTest::qWait(0);

    EXPECT_EQ(document->status, FormHeaderStatus::loaded);
    // The refusal is reported by naming the field, but the document stays loaded: a missing list
    // costs the user the choices, not the record.
    EXPECT_TRUE(document->statusMessage.value_or(QString()).contains(QStringLiteral("Supplier")))
        << document->statusMessage.value_or(QString()).toStdString();
    // Exactly one request means the refused list is not tried again during the load.
    EXPECT_EQ(server.requestsTo("/A_Supplier").size(), 1u);
    // 1773304200000 milliseconds after the start of 1970 is 08:30 UTC on 12 March 2026, and the
    // offset +0000 adds nothing. The result is in UTC, so it does not depend on the time zone of
    // the machine.
    EXPECT_EQ(fieldText(*document, QStringLiteral("CreatedOn")), QStringLiteral("2026-03-12T08:30:00Z"));
    ASSERT_TRUE(document->childForms->contains(QStringLiteral("Item")));
    EXPECT_EQ(document->childForms->value(QStringLiteral("Item"))->entityPath,
              host + QStringLiteral("/sap/API_PO/A_PurchaseOrder('4500')/to_Item"))
        << "read on the host the instance names, where its credentials go";
    // The foreign link still gets a child form, already marked as failed, so the refusal can be
    // shown on the tab instead of the tab silently vanishing.
    const auto elsewhere = document->childForms->value(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, FormHeaderStatus::loadingFailed) << "a link to another server is not followed";
}

// Records as the other kinds wrap them, and the tag of the version read.
TEST_F(RecordLoadTest, EachKindsEnvelopeGivesTheRecordItsNameAndTag)
{
    struct Case {
        const char *name;
        EntityType kind;
        const char *body;
        // Null leaves the header out altogether, so that any tag found must come from the body.
        const char *etagHeader;
        // One field of the inner record. Finding it directly in formData shows that the envelope
        // was taken off and not stored along with the record.
        const char *key;
        const char *value;
        const char *expectedName; // null: the definition's path code
        // Null means that no tag at all is expected, which is not the same as an empty one.
        const char *tag;
    };
    // Where a reply carries a tag both in its header and in its body, the header wins: the first
    // Dynamics case sends "body" inside the record and expects "header". Envelopes that hold a
    // list contain one record each, and that record is what gets loaded.
    const Case cases[] = {
        {"SAP V2 results", EntityType::sapHanaCloud,
         R"({"d":{"results":[{"__metadata":{"type":"API.T","etag":"W/\"r1\""},"Id":"7"}]}})", nullptr, "Id", "7",
         "API.T", "W/\"r1\""},
        {"SAP V4 value", EntityType::sapHanaCloud,
         R"({"@odata.context":"$metadata#X","value":[{"@odata.etag":"W/\"v4\"","Id":"8"}]})", nullptr, "Id", "8",
         nullptr, "W/\"v4\""},
        {"Dynamics header tag", EntityType::msDynamics, R"({"@odata.etag":"W/\"body\"","SalesOrderNumber":"SO-1"})",
         "W/\"header\"", "SalesOrderNumber", "SO-1", nullptr, "W/\"header\""},
        {"Dynamics collection", EntityType::msDynamicsBusiness, R"({"value":[{"number":"1001"}]})", "W/\"h2\"",
         "number", "1001", nullptr, "W/\"h2\""},
        {"ServiceNow result", EntityType::serviceNow, R"({"result":{"sys_id":"abc1","number":"INC1"}})", nullptr,
         "number", "INC1", nullptr, nullptr},
        {"ServiceNow bare", EntityType::serviceNow, R"({"sys_id":"abc1","number":"INC2"})", nullptr, "number", "INC2",
         nullptr, nullptr},
        {"Salesforce query", EntityType::salesForce, R"({"totalSize":1,"records":[{"Id":"001","Name":"Acme"}]})",
         nullptr, "Name", "Acme", nullptr, nullptr},
        {"QuickBooks query", EntityType::quickBooks,
         R"({"QueryResponse":{"Item":[{"Id":"5","Name":"Hammer"}],"startPosition":1},"time":"t"})", nullptr, "Name",
         "Hammer", nullptr, nullptr},
        {"QuickBooks read", EntityType::quickBooks, R"({"Item":{"Id":"5","Name":"Saw"},"time":"t"})", nullptr, "Name",
         "Saw", nullptr, nullptr},
        {"array of one", EntityType::externalREST, R"([{"Id":"9"}])", nullptr, "Id", "9", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GlobalStates::reset();
        auto definition = definitionOf(c.kind, QStringLiteral("Entity"));
        // QuickBooks files the record under its entity's name, beside neighbours such as
        // "startPosition" and "time". The definition has to say "Item" for the record to be found
        // among them.
        definition->entityName = c.kind == EntityType::quickBooks ? std::optional<QString>(QStringLiteral("Item"))
                                                                  : std::nullopt;
        // The address is a mere filler. The reply is handed over directly below, so nothing is
        // requested from it.
        auto document = documentAt(QStringLiteral("x"), definition);
        FormHeaderRepository repository(nullptr);
        QMap<QString, QString> headers{{QStringLiteral("content-type"), QStringLiteral("application/json")}};
        if (c.etagHeader)
            headers.insert(QStringLiteral("etag"), QString::fromUtf8(c.etagHeader));
        awaitTask(repository.fetchCloudEntityDetailsForSuccess(document, GetFormHeaderEvent{}, headers, QString::fromUtf8(c.body)));
        EXPECT_EQ(document->status, FormHeaderStatus::loaded);
        EXPECT_EQ((*document->formData)[c.key], Value(c.value));
        if (c.expectedName) {
            EXPECT_EQ(document->name, QString::fromUtf8(c.expectedName));
        } else if (c.kind == EntityType::externalREST || c.kind == EntityType::sapHanaCloud) {
            EXPECT_FALSE(document->name); // no self link, no SAP type
        } else {
            EXPECT_EQ(document->name, QStringLiteral("CODE_Entity")); // the definition's path code
        }
        // The tag is asked of the repository by document, after the load. It is not a field of the
        // record itself.
        EXPECT_EQ(repository.loadedEntityTag(*document), c.tag ? std::optional(QString::fromUtf8(c.tag)) : std::nullopt);
        // The reply's headers are kept with the document under the names they were given, apart
        // from the record in formData.
        EXPECT_EQ((*document->formHeaderData)["content-type"], Value("application/json"));
    }
}

TEST_F(RecordLoadTest, RepliesWithoutARecordFailTheDecoding)
{
    // The first four bodies fail on their form: no JSON, an empty list, a list whose entry is no
    // object, and null. The others parse well, but their envelope reports an error or holds no
    // record, which must not pass as an empty record.
    const std::pair<EntityType, const char *> cases[] = {
        {EntityType::oracleCloud, "not json"},
        {EntityType::oracleCloud, "[]"},
        {EntityType::oracleCloud, "[1]"},
        {EntityType::oracleCloud, "null"},
        {EntityType::sapHanaCloud, R"({"error":{"code":"x"}})"},
        {EntityType::sapHanaCloud, R"({"d":"text"})"},
        {EntityType::sapHanaCloud, R"({"d":{"results":[]}})"},
        {EntityType::serviceNow, R"({"result":[]})"},
        {EntityType::msDynamics, R"({"value":[]})"},
        {EntityType::quickBooks, R"({"QueryResponse":{}})"},
    };
    for (const auto &[kind, body] : cases) {
        SCOPED_TRACE(body);
        auto document = documentAt(QStringLiteral("x"), definitionOf(kind, QStringLiteral("E")));
        FormHeaderRepository repository(nullptr);
        EXPECT_THROW(awaitTask(repository.fetchCloudEntityDetailsForSuccess(document, GetFormHeaderEvent{}, {}, QString::fromUtf8(body))),
                     RecordLoadError);
        // Rules out only a loaded document. Marking it as failed is checked where the load goes
        // through fetchEntityDetails, so this test leaves open which other status decoding alone
        // leaves behind.
        EXPECT_NE(document->status, FormHeaderStatus::loaded);
    }
}

TEST_F(RecordLoadTest, AGivenNameStaysAndANullNameIsReplaced)
{
    const QByteArray body = R"({"links":[{"rel":"self","name":"fromReply","kind":"item"}]})";
    // The texts "null" and "{}" count as no name, just like an unset one, because they can be what
    // is left of an empty value turned into text. Any other given name is kept over the reply's.
    for (const auto &[given, expected] : std::vector<std::pair<std::optional<QString>, QString>>{
             {QStringLiteral("Given"), QStringLiteral("Given")},
             {QStringLiteral("null"), QStringLiteral("fromReply")},
             {QStringLiteral("{}"), QStringLiteral("fromReply")},
             {std::nullopt, QStringLiteral("fromReply")}}) {
        auto document = documentAt(QStringLiteral("x"), definitionOf(EntityType::zanREST, QStringLiteral("E")));
        // Set before the load, since decoding looks at the name already there to decide whether
        // the reply may replace it.
        document->name = given;
        FormHeaderRepository repository(nullptr);
        awaitTask(repository.fetchCloudEntityDetailsForSuccess(document, GetFormHeaderEvent{}, {}, QString::fromUtf8(body)));
        EXPECT_EQ(document->name, expected);
    }
}

// The address each road requests, and what it records as the record's address.
TEST_F(RecordLoadTest, AddressesOfTheRoads)
{
    const QString host = server.url().toString(QUrl::StripTrailingSlash);
    const QByteArray record = R"({"Id":"1"})";

    // Dynamics Finance and Operations: host, "data/", key path.
    server.route("GET", "/data/SalesOrders('SO-1')", FakeResponse::json(record));
    // Opened on a key path without a host; the check below shows that the full address is written
    // back into the document, where later code can use it.
    auto dynamics = documentAt(QStringLiteral("SalesOrders('SO-1')"),
                               definitionOf(EntityType::msDynamics, QStringLiteral("SalesOrders")));
    auto d365 = instanceOf(EntityType::msDynamics);
    FormHeaderRepository dynamicsRepository(d365);
    awaitTask(dynamicsRepository.fetchEntityDetails(Road::dynamics, dynamics, GetFormHeaderEvent{}));
    EXPECT_EQ(dynamics->fullEntityPathText(), host + QStringLiteral("/data/SalesOrders('SO-1')"));

    // ServiceNow from an absolute address, and built from the table and sys_id.
    server.route("GET", "/api/now/table/incident/a%2Fb", FakeResponse::json(R"({"result":{"sys_id":"a/b"}})"));
    auto definition = definitionOf(EntityType::serviceNow, QStringLiteral("incident"));
    definition->pathPreFix = QStringLiteral("api/now/table/");
    // The slash inside the sys_id has to be sent as %2F. Sent as it is, "a/b" would split into two
    // path segments and name a different resource.
    auto built = FormHeader::withData(std::make_shared<Value>(Value{{"sys_id", "a/b"}}), definition);
    FormHeaderRepository builtRepository(instanceOf(EntityType::serviceNow));
    awaitTask(builtRepository.fetchEntityDetails(Road::serviceNow, built, GetFormHeaderEvent{}));
    EXPECT_EQ(built->fullEntityPathText(), host + QStringLiteral("/api/now/table/incident/a%2Fb"));

    // Opened on a search row: read at the address its road put into the document.
    server.route("GET", "/api/now/table/incident/1", FakeResponse::json(R"({"result":{"sys_id":"1"}})"));
    const auto serviceNow = instanceOf(EntityType::serviceNow);
    // The same kind opened the other way round: here documentOfRow has already put the address
    // into the document, so the road has to use that one, and the recorded address has to match
    // it.
    auto opened = documentOfRow(definition, Value{{"sys_id", "1"}}, *serviceNow);
    FormHeaderRepository openedRepository(serviceNow);
    awaitTask(openedRepository.fetchEntityDetails(Road::serviceNow, opened, GetFormHeaderEvent{}));
    EXPECT_EQ(opened->status, FormHeaderStatus::loaded);
    EXPECT_EQ(opened->fullEntityPathText(), host + QStringLiteral("/api/now/table/incident/1"));

    // Without a sys_id there is nothing to read.
    auto keyless = FormHeader::withData(std::make_shared<Value>(Value::object()), definition);
    FormHeaderRepository keylessRepository(instanceOf(EntityType::serviceNow));
    EXPECT_THROW(awaitTask(keylessRepository.fetchEntityDetails(Road::serviceNow, keyless, GetFormHeaderEvent{})), RecordLoadError);
    EXPECT_EQ(keyless->status, FormHeaderStatus::loadingFailed);

    // Salesforce keeps the address it was given.
    server.route("GET", "/services/data/v58.0/sobjects/Account/001", FakeResponse::json(record));
    auto account = documentAt(host + QStringLiteral("/services/data/v58.0/sobjects/Account/001"),
                              definitionOf(EntityType::salesForce, QStringLiteral("Account")));
    FormHeaderRepository accountRepository(instanceOf(EntityType::salesForce));
    awaitTask(accountRepository.fetchEntityDetails(Road::salesForceOrQuickBooks, account, GetFormHeaderEvent{}));
    // Compares two values of one document: the address recorded by the load has to equal the one
    // it was opened with, with no part added or rewritten.
    EXPECT_EQ(account->fullEntityPathText(), account->entityPath);
}

// A record opened on a search row is read at the address its row's road made and the document
// holds: a link the server wrote only inside the entity's service (moved onto the instance where
// an OData gateway names itself by another host), a key as one segment; a row whose link leads
// elsewhere opens a document that reads nothing at all.
TEST_F(RecordLoadTest, ARowsRecordIsReadOnlyAtTheAddressItsRowMade)
{
    struct Case {
        const char *name;
        EntityType kind;
        Road road;
        // The row, from the entity's address on the instance and the instance's host.
        std::function<Value(const QString &entity, const QString &host)> row;
        // The path read, from the entity's address; empty: nothing is read.
        std::function<QString(const QString &entity)> readAt;
    };
    // Strips scheme and host but keeps percent signs encoded. Decoding here would turn "a%2Fb"
    // into "a/b" and hide the very difference that the ServiceNow case checks.
    const auto path = [](const QString &address) { return QUrl(address).path(QUrl::FullyEncoded); };
    const auto oracleRow = [](const QString &href) {
        return Value{{"links", Value::array({Value{{"rel", "self"}, {"href", toStd(href)}}})}};
    };
    // An empty path tells the loop that the row must be refused, so no route is registered and no
    // request is tolerated.
    const auto nothing = [](const QString &) { return QString(); };
    // Accepted rows stand beside refused ones that look much alike. The climbing Oracle link
    // begins with the entity's own address, so comparing beginnings would accept it. Its encoded
    // dots, %2E%2E twice, step back over the entity and the API version and so leave the service.
    const Case cases[] = {
        {"Oracle link inside the service", EntityType::oracleCloud, Road::oracle,
         [&](const QString &entity, const QString &) { return oracleRow(entity + QStringLiteral("/300")); },
         [&](const QString &entity) { return path(entity + QStringLiteral("/300")); }},
        {"Oracle link into another service on the same host", EntityType::oracleCloud, Road::oracle,
         [&](const QString &, const QString &host) {
             // The host is the instance's own, so comparing hosts is not enough: the path has to
             // lie inside the entity's service as well.
             return oracleRow(host + QStringLiteral("/hcmRestApi/resources/11.13.18.05/emps/1"));
         },
         nothing},
        {"Oracle link climbing out of the service", EntityType::oracleCloud, Road::oracle,
         [&](const QString &entity, const QString &) { return oracleRow(entity + QStringLiteral("/%2E%2E/%2E%2E/hcm/1")); },
         nothing},
        {"SAP link on the gateway's own host name", EntityType::sapHanaCloud, Road::sap,
         [&](const QString &entity, const QString &) {
             // Only the host differs from the instance's; the path is the entity's own. That is
             // the one case here in which a link from another host is accepted, and it is read at
             // the same path on the instance.
             const QString gateway = QStringLiteral("http://gateway.internal:8000") + path(entity);
             return Value{{"__metadata", Value{{"uri", toStd(gateway + QStringLiteral("('4500')"))}}}};
         },
         [&](const QString &entity) { return path(entity) + QStringLiteral("('4500')"); }},
        {"Salesforce record's own url", EntityType::salesForce, Road::salesForceOrQuickBooks,
         [](const QString &, const QString &) {
             return Value{{"attributes", Value{{"url", "/services/data/v58.0/sobjects/Account/001"}}}};
         },
         [](const QString &) { return QStringLiteral("/services/data/v58.0/sobjects/Account/001"); }},
        {"Salesforce url out of the REST root", EntityType::salesForce, Road::salesForceOrQuickBooks,
         [](const QString &, const QString &) {
             // Three steps up undo "v58.0", "data" and "services", so the url really means
             // /secur/logout.jsp, although it begins like a record's address.
             return Value{{"attributes", Value{{"url", "/services/data/v58.0/../../../secur/logout.jsp"}}}};
         },
         nothing},
        {"ServiceNow sys_id as one segment", EntityType::serviceNow, Road::serviceNow,
         [](const QString &, const QString &) { return Value{{"sys_id", "a/b"}}; },
         [&](const QString &entity) { return path(entity + QStringLiteral("/a%2Fb")); }},
    };
    const QString host = server.url().toString(QUrl::StripTrailingSlash);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GlobalStates::reset();
        server.clearRoutes();
        server.clearRequests();
        auto instance = instanceOf(c.kind);
        // Salesforce needs "Account" because its row names that object in a fixed url, and the
        // link has to fit the definition.
        auto definition = definitionOf(c.kind, c.kind == EntityType::salesForce ? QStringLiteral("Account")
                                                                                 : QStringLiteral("purchaseOrders"));
        if (c.kind == EntityType::serviceNow)
            definition->pathPreFix = QStringLiteral("api/now/table/");
        if (c.kind == EntityType::sapHanaCloud)
            definition->pathPreFix = QStringLiteral("sap/opu/odata/sap/API_PO_SRV/");
        // Has to come after the prefixes are set, since they are part of the entity's address.
        // Both the row and the expected path grow from this text, so an address taken too early
        // would send them elsewhere.
        const QString entity = net::getFullEntityUrl(instance.get(), definition.get()).value_or(QString());
        ASSERT_FALSE(entity.isEmpty());
        const QString readAt = c.readAt(entity);
        if (!readAt.isEmpty())
            server.route("GET", readAt.toUtf8(), FakeResponse::json(recordLoadPlainBody(c.kind)));
        auto document = documentOfRow(definition, c.row(entity, host), *instance);
        FormHeaderRepository repository(instance);
        if (readAt.isEmpty()) {
            // A refused link leaves the address unset when the document is opened, before any
            // load. The fetch must then fail rather than fall back on the link that still stands
            // in the row.
            EXPECT_FALSE(document->fullEntityPath);
            EXPECT_THROW(awaitTask(repository.fetchEntityDetails(c.road, document, GetFormHeaderEvent{})), RecordLoadError);
            EXPECT_TRUE(server.requests().empty()) << "nothing is read for a row whose link leads elsewhere";
            continue;
        }
        awaitTask(repository.fetchEntityDetails(c.road, document, GetFormHeaderEvent{}));
        EXPECT_EQ(document->status, FormHeaderStatus::loaded);
        ASSERT_EQ(server.requests().size(), 1u);
        // The query is dropped before comparing, because a road may add parameters of its own and
        // only the resource matters here.
        EXPECT_EQ(QUrl(QString::fromUtf8(server.requests().front().target)).path(QUrl::FullyEncoded), readAt);
        EXPECT_TRUE(server.requests().front().hasHeader("authorization"));
    }
}

TEST_F(RecordLoadTest, ARecordWithoutAddressIsReadByItsKey)
{
    auto instance = instanceOf(EntityType::externalREST);
    auto definition = definitionOf(EntityType::externalREST, QStringLiteral("headers"),
                                   {QStringLiteral("HeaderId"), QStringLiteral("OrgId"), QStringLiteral("Note")});
    (*definition->formFields)[0]->isPrimaryKey = true;
    (*definition->formFields)[1]->isPrimaryKey = true;
    auto keyed = FormHeader::withData(std::make_shared<Value>(Value{{"HeaderId", 5}, {"OrgId", "A B"}}), definition);
    // Makes sure that no address is left on the document, so the load has to build one from the
    // primary key fields.
    keyed->entityPath = std::nullopt;
    // Each key field adds "name=value," in the order of the definition, so a comma stays before
    // the closing bracket. Values are percent-encoded one by one: "A B" becomes "A%20B".
    EXPECT_EQ(FormRecordFetch::getPrimaryKeyStrForEbs(*keyed), QStringLiteral("(HeaderId=5,OrgId=A%20B,)"));

    // No field is marked as a primary key here, which sends the key builder to its fallback names.
    auto plain = definitionOf(EntityType::externalREST, QStringLiteral("headers"), {QStringLiteral("Note")});
    // The order of the fallbacks counts: the first row has both "rowid" and "id", and "rowid"
    // wins, written as "Rowid" in the result. "Id" and "id" keep their own spelling, and a row
    // with none of them gives empty brackets.
    const std::pair<Value, QString> fallbacks[] = {
        {Value{{"rowid", "AAB"}, {"id", 3}}, QStringLiteral("(Rowid=AAB)")},
        {Value{{"Id", 4}}, QStringLiteral("(Id=4)")},
        {Value{{"id", 3}}, QStringLiteral("(id=3)")},
        {Value{{"Note", "x"}}, QStringLiteral("()")},
    };
    for (const auto &[data, expected] : fallbacks) {
        auto doc = FormHeader::withData(std::make_shared<Value>(data), plain);
        EXPECT_EQ(FormRecordFetch::getPrimaryKeyStrForEbs(*doc), expected);
    }

    const std::optional<QString> entity = net::getFullEntityUrl(instance.get(), definition.get());
    ASSERT_TRUE(entity);
    // The key follows the entity's address directly, without a slash. The text is written out
    // rather than taken from the key builder, so a change in its form shows up here as a missed
    // route.
    const QString address = *entity + QStringLiteral("(HeaderId=5,OrgId=A%20B,)");
    server.route("GET", QUrl(address).path(QUrl::FullyEncoded).toUtf8(), FakeResponse::json(R"({"HeaderId":5})"));
    FormHeaderRepository repository(instance);
    awaitTask(repository.fetchEntityDetails(Road::oracleSimilar, keyed, GetFormHeaderEvent{}));
    EXPECT_EQ(keyed->status, FormHeaderStatus::loaded);
}

// The document's own instance is asked; without one, the kind's only signed-in instance.
TEST_F(RecordLoadTest, TheInstanceAskedIsTheDocumentsOwnOrTheKindsOnlySession)
{
    server.route("GET", "/erp/items/5", FakeResponse::json(R"({"Id":"5"})"));
    const QString address = server.url(QStringLiteral("/erp/items/5")).toString();
    auto own = instanceOf(EntityType::zanREST, 41);

    SessionState &sessions = SessionState::instance();
    auto only = instanceOf(EntityType::zanREST, 42);
    // The only session of its kind, which is what lets a repository without an instance find one.
    // With a second session the choice would no longer be clear, as the end of this test shows.
    sessions.activeSessions.append(only);
    auto document = documentAt(address, definitionOf(EntityType::zanREST, QStringLiteral("items")));
    FormHeaderRepository fallback(nullptr);
    awaitTask(fallback.fetchEntityDetails(Road::oracleSimilar, document, GetFormHeaderEvent{}));
    EXPECT_EQ(fallback.appInstance(), only); // the road that keeps the instance it picked

    FormHeaderRepository owned(own);
    auto ownedDocument = documentAt(address, definitionOf(EntityType::zanREST, QStringLiteral("items")));
    awaitTask(owned.fetchEntityDetails(Road::oracleSimilar, ownedDocument, GetFormHeaderEvent{}));
    // The repository's own instance wins although it is not among the active sessions and another
    // of the same kind is, so the sessions are only a fallback.
    EXPECT_EQ(owned.appInstance(), own);

    // Two signed-in instances of the kind and none of the document's own: which one holds the
    // record is unknown, so nothing is read.
    sessions.activeSessions.append(instanceOf(EntityType::zanREST, 43));
    // Gives null instead of taking the first match. Callers have to treat that as having no server
    // to ask.
    EXPECT_EQ(FormRecordFetch::instanceFor(nullptr, EntityType::zanREST), nullptr);
    auto ambiguous = documentAt(std::nullopt, definitionOf(EntityType::zanREST, QStringLiteral("items")));
    FormHeaderRepository none(nullptr);
    EXPECT_THROW(awaitTask(none.fetchEntityDetails(Road::oracleSimilar, ambiguous, GetFormHeaderEvent{})), RecordLoadError);
    EXPECT_EQ(ambiguous->status, FormHeaderStatus::loadingFailed);
}

// Credentials go with the request only to the instance's own host: a record address on another
// host is not read at all.
TEST_F(RecordLoadTest, CredentialsReachOnlyTheInstancesHost)
{
    // Both servers answer the same path with the same record, so the host is the only thing that
    // can make the second read fail.
    FakeHttpServer foreign;
    server.route("GET", "/api/now/table/incident/1", FakeResponse::json(R"({"result":{"sys_id":"1"}})"));
    foreign.route("GET", "/api/now/table/incident/1", FakeResponse::json(R"({"result":{"sys_id":"1"}})"));
    auto definition = definitionOf(EntityType::serviceNow, QStringLiteral("incident"));
    auto instance = instanceOf(EntityType::serviceNow);

    auto home = documentAt(server.url(QStringLiteral("/api/now/table/incident/1")).toString(), definition);
    FormHeaderRepository homeRepository(instance);
    awaitTask(homeRepository.fetchEntityDetails(Road::serviceNow, home, GetFormHeaderEvent{}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests().front().hasHeader("authorization"));

    auto away = documentAt(foreign.url(QStringLiteral("/api/now/table/incident/1")).toString(), definition);
    FormHeaderRepository awayRepository(instance);
    EXPECT_THROW(awaitTask(awayRepository.fetchEntityDetails(Road::serviceNow, away, GetFormHeaderEvent{})), RecordLoadError);
    EXPECT_EQ(away->status, FormHeaderStatus::loadingFailed);
    // Asks for no contact at all, which is stricter than a request without credentials: even the
    // record's path stays unknown to the other host.
    EXPECT_TRUE(foreign.requests().empty());
}

// Working copies of the fields: values, copies, read-only markers.
TEST_F(RecordLoadTest, FieldsAreFilledAndCopiesClearWhatTheyMust)
{
    // The read-only markers come in two forms, the text "1" and the value true, and both have to
    // count. The one under "entityObject" concerns the whole form, the one under "Supplier" that
    // field alone.
    const QString body = QStringLiteral(R"({"OrderNumber":"PO-1","Supplier":"S1","Amount":12.5,
        "dataDefinition":{"entityObject":{"readonly":"1"},"Supplier":{"readonly":true}}})");
    // Builds a new definition for each document, so that flags or values one load sets on the
    // fields cannot reach the next case.
    auto definitionWithFlags = [] {
        auto definition = definitionOf(EntityType::zanREST, QStringLiteral("orders"),
                                       {QStringLiteral("OrderNumber"), QStringLiteral("Supplier"),
                                        QStringLiteral("Amount"), QStringLiteral("Absent")});
        (*definition->formFields)[0]->isNotCopied = true;
        // A field the record does not carry shows its default value.
        (*definition->formFields)[3]->defaultValue = QStringLiteral("kept");
        return definition;
    };
    struct Case {
        FormHeaderEvent event;
        QString order;
        QString supplier;
        // Told apart from the shown text because a cleared field has to be null in the record's
        // data too; otherwise the old value could be saved with the copy.
        bool orderNull;
        bool supplierNull;
    };
    // OrderNumber is marked as not copied, so an ordinary copy clears it and keeps Supplier.
    // Copying to a new record clears both, though Supplier has no such mark.
    const Case cases[] = {
        {GetFormHeaderEvent{}, QStringLiteral("PO-1"), QStringLiteral("S1"), false, false},
        {CopyFormHeaderEvent{}, QString(), QStringLiteral("S1"), true, false},
        {CopyToNewFormHeaderEvent{}, QString(), QString(), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(eventName(c.event).toStdString());
        auto document = documentAt(QStringLiteral("x"), definitionWithFlags());
        FormHeaderRepository repository(nullptr);
        awaitTask(repository.fetchCloudEntityDetailsForSuccess(document, c.event, {}, body));
        ASSERT_EQ(document->formFields->size(), 4u);
        EXPECT_EQ(fieldText(*document, QStringLiteral("OrderNumber")), c.order);
        EXPECT_EQ(fieldText(*document, QStringLiteral("Supplier")), c.supplier);
        // Events are variants, so comparing their index asks which kind of event this is without
        // comparing contents. Amount goes empty only when copying to a new record.
        EXPECT_EQ(fieldText(*document, QStringLiteral("Amount")),
                  c.event.index() == FormHeaderEvent(CopyToNewFormHeaderEvent{}).index() ? QString() : QStringLiteral("12.5"));
        // The default appears for all three events, since the record has no value for this field
        // that could be shown or cleared.
        EXPECT_EQ(fieldText(*document, QStringLiteral("Absent")), QStringLiteral("kept"));
        EXPECT_EQ((*document->formData)["OrderNumber"].is_null(), c.orderNull);
        EXPECT_EQ((*document->formData)["Supplier"].is_null(), c.supplierNull);
        EXPECT_EQ(document->formViewMode, FormViewMode::readOnly);
        EXPECT_TRUE((*document->formFields)[1]->isReadonly.value_or(false));
        EXPECT_TRUE((*document->formFields)[1]->isDisabled.value_or(false));
        EXPECT_FALSE((*document->formFields)[0]->isReadonly.value_or(false));
    }

    // A second load (no copy) keeps the prepared fields; a copy rebuilds them.
    auto document = documentAt(QStringLiteral("x"), definitionWithFlags());
    FormHeaderRepository repository(nullptr);
    awaitTask(repository.fetchCloudEntityDetailsForSuccess(document, GetFormHeaderEvent{}, {}, body));
    // Compares the lists by identity, not by content. Holding the old list here also keeps it
    // alive, so a rebuilt one cannot happen to get the same address and look unchanged.
    const auto prepared = document->formFields;
    awaitTask(repository.fetchCloudEntityDetailsForSuccess(document, GetFormHeaderEvent{}, {}, body));
    EXPECT_EQ(document->formFields, prepared);
    awaitTask(repository.fetchCloudEntityDetailsForSuccess(document, CopyFormHeaderEvent{}, {}, body));
    EXPECT_NE(document->formFields, prepared);
}

// Lists of values: looked up for defined fields that have one, never twice, never over a list
// another form stored meanwhile.
TEST_F(RecordLoadTest, ListsOfValuesOfTheLoadedFields)
{
    CacheState &cache = CacheState::instance();
    // The three fields cover the three cases: Status has a list still to be looked up, Kind has
    // one already stored, and Other has none.
    cache.lovFieldNames = QStringList{QStringLiteral("Status"), QStringLiteral("Kind")};
    cache.lovMapValues.insert(QStringLiteral("Kind"), Value{{"A", "Alpha"}});
    auto definition = definitionOf(EntityType::zanREST, QStringLiteral("orders"),
                                   {QStringLiteral("Status"), QStringLiteral("Kind"), QStringLiteral("Other")});
    auto document = documentAt(QStringLiteral("x"), definition);
    FormHeaderRepository repository(nullptr);
    awaitTask(repository.fetchCloudEntityDetailsForSuccess(document, GetFormHeaderEvent{}, {}, QStringLiteral(R"({"Status":"O"})")));
    // Without an instance the resolver asks no server; the answer (none) is stored once.
    EXPECT_TRUE(cache.lovMapValues.contains(QStringLiteral("Status")));
    // The stored list must survive unchanged. Looking it up again without an instance would find
    // nothing and could wipe out the values.
    EXPECT_EQ(cache.lovMapValues.value(QStringLiteral("Kind")), (Value{{"A", "Alpha"}}));
    EXPECT_FALSE(cache.lovMapValues.contains(QStringLiteral("Other")));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RecordLoadTest, RepositoryDelegatesAndDescribesItself)
{
    auto document = documentAt(QStringLiteral("orders"), definitionOf(EntityType::zanREST, QStringLiteral("orders")));
    std::unique_ptr<FormHeaderRepositoryInterface> made = FormHeaderRepository::make(nullptr);
    // Checked mostly by the compiler: the line builds only while make still fits the factory type
    // through which repositories are created elsewhere.
    FormHeaderRepositoryFactory factory = &FormHeaderRepository::make;
    EXPECT_NE(factory, nullptr);
    // Before any read there is no tag to give back, and asking for one is allowed.
    EXPECT_FALSE(made->loadedEntityTag(*document));
    EXPECT_EQ(made->toString(), QStringLiteral("FormHeaderRepository{}"));
}

// The tag a read answered belongs to the document it was read into: a copy or another document
// never sends it back.
TEST_F(RecordLoadTest, TheTagOfAReadBelongsToTheDocumentReadIntoOnly)
{
    auto definition = definitionOf(EntityType::msDynamics, QStringLiteral("SalesOrders"));
    auto read = documentAt(QStringLiteral("x"), definition);
    FormHeaderRepository repository(nullptr);
    QMap<QString, QString> headers;
    headers.insert(QStringLiteral("etag"), QStringLiteral("W/\"7\""));
    awaitTask(repository.fetchCloudEntityDetailsForSuccess(read, GetFormHeaderEvent{}, headers, QStringLiteral(R"({"Id":"1"})")));
    EXPECT_EQ(repository.loadedEntityTag(*read), QStringLiteral("W/\"7\""));
    // Has the same address and definition as the document that was read, so the repository has to
    // tell documents apart by identity. Matching by address would hand this one a version it did
    // not read.
    auto other = documentAt(QStringLiteral("x"), definition);
    EXPECT_FALSE(repository.loadedEntityTag(*other));
}
