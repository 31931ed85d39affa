/*
 * Drives RestCloud, which loads the child lines of a record, against a fake HTTP server and, for
 * the local kind, against the menu_path table. A test builds a parent and a child document,
 * registers the replies it needs, runs one load to its end and compares the returned JSON. The
 * entity type decides which road the load takes. Results also show on the child, whose address,
 * view mode, status and element names the loader may change. The server's request log shows which
 * address was read, or that nothing was sent.
 */
#include "core/loader/backend_fixture.h"
#include "support/held_address.h"
#include "core/net/paging_params.h"
#include "core/session/session_state.h"

#include "core/document/form_header.h"
#include "core/record/rest_cloud.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// Short form of a form field. The defaults let a test give the name alone and add the other
// settings only where the load depends on them.
struct FieldSpec {
    const char *name;
    // Key in the parent's form data whose value fills this field on a prefilled new line; null
    // when the field has no such source.
    const char *parentFieldName = nullptr;
    // When the child document is in create mode, a field marked this way comes back as null, even
    // though the row holds a value.
    bool notCopied = false;
    // For SAP lines this decides how a text value is read: as a number, as a date or, when unset,
    // unchanged.
    std::optional<InputType> inputType = std::nullopt;
};

// Builds a definition whose form fields keep the order of the list. The tests rely on that order,
// because loaded lines show their form fields first and in the same sequence.
std::shared_ptr<EntityDefinition> definitionOf(std::optional<EntityType> type, std::optional<QString> path,
                                               std::initializer_list<FieldSpec> fields = {})
{
    auto definition = std::make_shared<EntityDefinition>(std::move(path), std::nullopt, type);
    definition->formFields = std::make_shared<EntityDefinition::FieldList>();
    for (const FieldSpec &spec : fields) {
        auto field = std::make_shared<MenuFormField>(QString::fromLatin1(spec.name));
        // Without this check a null pointer would become an empty parent name, and the field would
        // no longer count as having none.
        if (spec.parentFieldName)
            field->parentFieldName = QString::fromLatin1(spec.parentFieldName);
        field->isNotCopied = spec.notCopied;
        field->inputType = spec.inputType;
        definition->formFields->append(field);
    }
    return definition;
}

// Wraps a definition and its values in a document. The child's address is not set here; a test
// that needs a particular one sets entityPath or fullEntityPath afterwards.
std::shared_ptr<FormHeader> documentOf(std::shared_ptr<EntityDefinition> definition, Value formData = Value::object())
{
    auto header = std::make_shared<FormHeader>();
    header->entityDefinition = std::move(definition);
    header->formData = std::make_shared<Value>(std::move(formData));
    // Documents start in update mode, so create mode in a test is either set by hand or the work
    // of the loader.
    header->formViewMode = FormViewMode::update;
    return header;
}

class RestCloudTest : public BackendFixture {
protected:
    // Runs one load to completion and returns its data; an exception from the load comes out of
    // this call, which the failure tests depend on. Each call makes a new loader, so whatever
    // carries over from one load to the next is kept in the child document or in the session
    // state.
    Value load(const std::shared_ptr<FormHeader> &parent, const std::shared_ptr<FormHeader> &child,
               const QString &childName = QStringLiteral("lines"), std::shared_ptr<AppInstance> instance = {})
    {
        // The loader is a named local so that it outlives the task started from it, which runs
        // inside the return statement.
        RestCloud loader(parent, child, childName, std::move(instance));
        return awaitTask(loader.getAndSetCloudEntityDataAsMap());
    }
    // Comparing dumped text makes the order of the keys part of the expectation.
    QString dump(const Value &v) { return value::dump(v); }
};

TEST_F(RestCloudTest, FormOnlyLineEntityAnswersEmptyFieldsWithoutReading)
{
    auto childDefinition = definitionOf(EntityType::oracleCloud, QStringLiteral("notes"), {{"Title"}, {"Body"}});
    // With reading switched off and this path type, the answer is built from the form fields
    // alone: an object with Title and Body as empty texts, not wrapped in items.
    childDefinition->allowGet = 0;
    childDefinition->pathType = QStringLiteral("ONLY_FORM");
    auto child = documentOf(childDefinition);
    const Value data = load(documentOf(definitionOf(EntityType::oracleCloud, QStringLiteral("orders"))), child);
    EXPECT_EQ(dump(data), QStringLiteral(R"({"Title":"","Body":""})"));
    // The child is marked as reloaded although no request was made.
    EXPECT_TRUE(child->isDataReloaded);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RestCloudTest, SapLinesComeBackAsItemsInFormFieldOrder)
{
    // Plant comes first in the reply on purpose and is no form field, so the test can tell the
    // order of the reply from the order of the form.
    server.route("GET", "/sap/A_PurchaseOrderItem",
                 FakeResponse::json(R"({"d":{"results":[{"Plant":"1010","PurchaseOrderItem":"10","Material":"M1"}]}})"));
    auto child = documentOf(definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_PurchaseOrderItem"),
                                         {{"PurchaseOrderItem"}, {"Material"}}));
    child->fullEntityPath = heldServerLink(server.url(QStringLiteral("/sap/A_PurchaseOrderItem")).toString());
    const Value data = load(documentOf(definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_PurchaseOrder"))),
                            child, QStringLiteral("to_PurchaseOrderItem"), instanceOf(EntityType::sapHanaCloud));
    // The two form fields lead in their own order and Plant follows them. The OData wrapper of d
    // and results is gone and the lines sit under items.
    EXPECT_EQ(dump(data),
              QStringLiteral(R"({"items":[{"PurchaseOrderItem":"10","Material":"M1","Plant":"1010"}]})"));
    // The element names come from the first line as the back end sent it.
    ASSERT_TRUE(child->entityDefinition->elementNames);
    // This list keeps the reply's order with Plant first, so the names are taken before the line
    // is rearranged.
    EXPECT_EQ(child->entityDefinition->elementNames->size(), 3);
    EXPECT_EQ(child->entityDefinition->elementNames->first(), QStringLiteral("Plant"));
}

TEST_F(RestCloudTest, SapLinesBeyondTheServerPageCapArriveWithV2ValuesReadByFieldType)
{
    // The server caps a page at two lines and links the rest; dates and decimals come as V2 texts.
    server.route("GET", "/sap/API_SO/A_Order('1')/to_Item",
                 FakeResponse::json(R"({"d":{"results":[)"
                                    R"({"Item":"10","Qty":"2.500","Due":"/Date(1770768000000)/","to_Order":{"__deferred":{"uri":"x"}}},)"
                                    R"({"Item":"20","Qty":"1","Due":"/Date(1770854400000+0000)/"}],)"
                                    R"("__next":"https://gateway.internal/sap/API_SO/A_Order('1')/to_Item?$skiptoken=2"}})"));
    // The next link names the host gateway.internal, yet the third line has to come from this
    // route. The loader therefore follows the link's path and skip token on the server it is
    // already reading, not on the host in the link.
    server.route("GET", "/sap/API_SO/A_Order('1')/to_Item?$skiptoken=2",
                 FakeResponse::json(R"({"d":{"results":[{"Item":"30","Qty":"4.75","Due":null}]}})"));
    auto child = documentOf(definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_OrderItem"),
                                         {{"Item"}, {"Qty", nullptr, false, InputType::number},
                                          {"Due", nullptr, false, InputType::date}}));
    child->fullEntityPath = heldServerLink(server.url(QStringLiteral("/sap/API_SO/A_Order('1')/to_Item")).toString());
    const Value data = load(documentOf(definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_Order"))), child,
                            QStringLiteral("to_Item"), instanceOf(EntityType::sapHanaCloud));
    // 1770768000000 milliseconds are 20495 whole days after 1970-01-01, which is 2026-02-11. Qty
    // turns from "2.500" into 2.5, Item has no input type and stays text, and a null date stays
    // null. The deferred to_Order entry does not appear in the line.
    EXPECT_EQ(dump(data), QStringLiteral(R"({"items":[{"Item":"10","Qty":2.5,"Due":"2026-02-11"},)"
                                         R"({"Item":"20","Qty":1,"Due":"2026-02-12"},)"
                                         R"({"Item":"30","Qty":4.75,"Due":null}]})"));
}

TEST_F(RestCloudTest, SapErrorRepliesAreNotData)
{
    auto child = documentOf(definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_Item")));
    child->fullEntityPath = heldServerLink(server.url(QStringLiteral("/sap/A_Item")).toString());
    auto parent = documentOf(definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_Header")));

    // A refused tab is a failure the tab shows, never an empty tab that looks like no lines.
    server.route("GET", "/sap/A_Item", FakeResponse::json(R"({"d":{"error":"denied"}})", 403));
    EXPECT_ANY_THROW(load(parent, child, QStringLiteral("x"), instanceOf(EntityType::sapHanaCloud)));
    // The failure shows in two places: the caller gets an exception, and the child keeps the
    // failed status with the HTTP code in its message.
    EXPECT_EQ(child->status, FormHeaderStatus::loadingFailed);
    EXPECT_TRUE(child->statusMessage.value_or(QString()).contains(QStringLiteral("403")));

    // A success that is not an SAP record reaches the caller.
    server.route("GET", "/sap/A_Item", FakeResponse::json(R"({"error":"none"})"));
    // The body has neither a d object nor a value list, so even a successful status ends in an
    // exception and not in an empty tab.
    EXPECT_ANY_THROW(load(parent, child, QStringLiteral("x"), instanceOf(EntityType::sapHanaCloud)));
}

// The SAP kind on a V4 service: the lines come under "value", and every one of them is kept.
TEST_F(RestCloudTest, SapLinesOfAVersionFourServiceAreKept)
{
    auto child = documentOf(definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_Item")));
    child->fullEntityPath = heldServerLink(server.url(QStringLiteral("/sap4/A_Item")).toString());
    auto parent = documentOf(definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_Header")));
    server.route("GET", "/sap4/A_Item",
                 FakeResponse::json(R"({"@odata.context":"$metadata#A_Item","value":[{"Item":"10"},{"Item":"20"}]})"));
    // There is no d wrapper here as in the V2 replies. The lines under value must still arrive
    // under items, and the context entry beside them is not a line.
    const Value data = load(parent, child, QStringLiteral("x"), instanceOf(EntityType::sapHanaCloud));
    ASSERT_TRUE(data.contains("items")) << dump(data).toStdString();
    EXPECT_EQ(data["items"].size(), 2u);
}

TEST_F(RestCloudTest, OracleSimilarListReplyBecomesItemsAndSelfLinkMovesTheChild)
{
    // The reply is a bare array, so the loader has to put it under items itself. The self link is
    // relative and gets resolved against the service the lines were read from.
    server.route("GET", "/ebs/receiptLines",
                 FakeResponse::json(R"([{"LineId":1,"links":[{"rel":"self","href":"receiptLines/1"}]}])"));
    auto lineEntity = definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("receiptLines"), {{"LineId"}});
    auto child = documentOf(lineEntity);
    const Value data = load(documentOf(definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("receipts"))),
                            child, QStringLiteral("receiptLines"), instanceOf(EntityType::oracleCloudSimilar));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(dump(data), QStringLiteral(R"({"items":[{"LineId":1,"links":[{"rel":"self","href":"receiptLines/1"}]}]})"));
    // The line's own link, inside the record's service, as the rule writes it.
    EXPECT_EQ(child->entityPath, server.url(QStringLiteral("/ebs/receiptLines/1")).toString());
    // The tab holds that address as the rule made it: its next read goes there, with the kind's
    // row limit.
    server.route("GET", "/ebs/receiptLines/1", FakeResponse::json(R"({"LineId":1})"));
    (void)load(documentOf(definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("receipts"))), child,
               QStringLiteral("receiptLines"), instanceOf(EntityType::oracleCloudSimilar));
    // The log was not cleared after the first load, so two entries mean that the second load sent
    // exactly one request.
    ASSERT_EQ(server.requests().size(), 2u);
    // The whole target is compared, so the row limit is the one query parameter this read may
    // carry.
    EXPECT_EQ(server.requests().back().target,
              (QStringLiteral("/ebs/receiptLines/1?") + net::getQueryLimit(EntityType::oracleCloudSimilar) + QStringLiteral("=1000"))
                  .toUtf8());

    // Registering the same path again replaces the earlier reply. For this kind a 500 gives an
    // empty object, whereas a refused SAP read throws.
    server.route("GET", "/ebs/receiptLines", FakeResponse::json(R"({"title":"Server error"})", 500));
    // A fresh child is needed because the first one now points at receiptLines/1 and would not ask
    // for this route.
    EXPECT_EQ(dump(load(documentOf(definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("receipts"))),
                        documentOf(lineEntity), QStringLiteral("receiptLines"),
                        instanceOf(EntityType::oracleCloudSimilar))),
              QStringLiteral("{}"));
}

// A line's own link leading out of the record's service (another host, another service on the
// same host, a climb) is not taken as the tab's address: the next read stays where it was.
TEST_F(RestCloudTest, AReplysSelfLinkOutOfTheServiceIsNotTaken)
{
    // A second server with its own address plays the other host; its request log must stay empty
    // throughout.
    FakeHttpServer foreign;
    foreign.route("GET", "/steal", FakeResponse::json(R"({"items":[]})"));
    // Four ways out of /ebs: another server, the neighbouring service /hcm, a climb written as
    // "..;" and one written as %252E, which becomes %2E after one decoding and a dot after two.
    for (const QByteArray &self : {foreign.url(QStringLiteral("/steal")).toEncoded(),
                                   server.url(QStringLiteral("/hcm/receiptLines/1")).toEncoded(),
                                   server.url(QStringLiteral("/ebs/..;/hcm/receiptLines/1")).toEncoded(),
                                   server.url(QStringLiteral("/ebs/%252E%252E/hcm/receiptLines/1")).toEncoded()}) {
        SCOPED_TRACE(self.toStdString());
        // The server is shared by the rounds of this loop, and the request counts below are meant
        // per round.
        server.clearRequests();
        server.route("GET", "/ebs/receiptLines",
                     FakeResponse::json(R"([{"LineId":1,"links":[{"rel":"self","href":")" + self + R"("}]}])"));
        auto lineEntity = definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("receiptLines"), {{"LineId"}});
        auto child = documentOf(lineEntity);
        // The value is remembered rather than written out, because the test only needs it to be
        // the same after the load.
        const std::optional<QString> before = child->entityPath;
        auto parent = documentOf(definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("receipts")));
        (void)load(parent, child, QStringLiteral("receiptLines"), instanceOf(EntityType::oracleCloudSimilar));
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(child->entityPath, before);

        (void)load(parent, child, QStringLiteral("receiptLines"), instanceOf(EntityType::oracleCloudSimilar));
        // Loading the same child twice is the real proof: had the link been taken in any form, the
        // second request would go somewhere else.
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_EQ(server.requests()[1].path(), "/ebs/receiptLines");
        EXPECT_TRUE(foreign.requests().empty());
    }
}

TEST_F(RestCloudTest, ServiceNowChildWithoutRecordsOpensAPrefilledNewLine)
{
    // An empty result list is a successful reply, which sets this case apart from a failed read.
    server.route("GET", "/api/now/table/task", FakeResponse::json(R"({"result":[]})"));
    auto parent = documentOf(definitionOf(EntityType::serviceNow, QStringLiteral("incident")),
                             Value{{"sys_id", "abc"}, {"number", "INC1"}});
    parent->fullEntityPath = heldServerLink(server.url(QStringLiteral("/api/now")).toString());
    // The field parent takes its value from the parent's sys_id. The field caller points to a key
    // that the parent does not have.
    auto child = documentOf(definitionOf(EntityType::serviceNow, std::nullopt,
                                         {{"parent", "sys_id"}, {"short_description"}, {"caller", "missing"}}));
    // The placeholder in double braces is replaced by the parent's value of that name before the
    // path is read below the parent's held address.
    child->entityPath = QStringLiteral("table/task?sysparm_query=parent={{sys_id}}");

    const Value data = load(parent, child, QStringLiteral("tasks"), instanceOf(EntityType::serviceNow));
    ASSERT_EQ(server.requests().size(), 1u);
    // The sys_id abc stands in place of the placeholder, and the row limit is joined with "&"
    // because the path already has a query.
    EXPECT_EQ(server.requests().front().target,
              "/api/now/table/task?sysparm_query=parent=abc&sysparm_limit=1000");
    // The loader itself switches the child to create mode, since documentOf started it in update
    // mode.
    EXPECT_EQ(child->formViewMode, FormViewMode::create);
    // One line is made up from the form fields: parent gets abc, while a field without a source
    // and a field whose source is missing both become null.
    EXPECT_EQ(dump(data), QStringLiteral(R"({"items":[{"parent":"abc","short_description":null,"caller":null}]})"));
}

TEST_F(RestCloudTest, OthersRoadTakesOnlySuccessfulReplies)
{
    // The body looks like a good reply with one row, so only the status 500 can keep it out.
    server.route("GET", "/api/now/table/task", FakeResponse::json(R"({"result":[{"a":1}]})", 500));
    auto parent = documentOf(definitionOf(EntityType::serviceNow, QStringLiteral("incident")));
    parent->fullEntityPath = heldServerLink(server.url(QStringLiteral("/api/now")).toString());
    auto child = documentOf(definitionOf(EntityType::serviceNow, std::nullopt, {{"a"}}));
    child->entityPath = QStringLiteral("table/task");
    EXPECT_EQ(dump(load(parent, child, QStringLiteral("tasks"), instanceOf(EntityType::serviceNow))),
              QStringLiteral("{}"));
    // A failed read must not look like a tab without records, which would open a new line for
    // entry.
    EXPECT_NE(child->formViewMode, FormViewMode::create);
}

// A tab's relative path is read below its record's held address, whatever the path says: one that
// climbs out of the record or names another host reads nothing, and a record that holds no
// address has nothing to put it below.
TEST_F(RestCloudTest, ATabsRelativePathIsReadOnlyBelowItsRecordsHeldAddress)
{
    // One path, whether the parent holds an address, and the request target expected from the two.
    struct Case {
        const char *path;
        bool held;
        const char *readAt; // nullptr: nothing is sent
    };
    // The second and third rows climb above /api/now, once in plain dots and once with the dots as
    // %2E. The fourth starts with two slashes, which URL rules read as the start of a host name.
    // The last repeats the good path under a parent that holds no address.
    const Case cases[] = {
        {"table/task", true, "/api/now/table/task?sysparm_limit=1000"},
        {"../../other/table/task", true, nullptr},
        {"table/%2E%2E/%2E%2E/%2E%2E/other", true, nullptr},
        {"//other.example.com/api/now/table/task", true, nullptr},
        {"table/task", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.held ? " below a held address" : " without one"));
        server.clearRequests();
        server.route("GET", "/api/now/table/task", FakeResponse::json(R"({"result":[{"a":1}]})"));
        auto parent = documentOf(definitionOf(EntityType::serviceNow, QStringLiteral("incident")));
        if (c.held)
            parent->fullEntityPath = heldServerLink(server.url(QStringLiteral("/api/now")).toString());
        auto child = documentOf(definitionOf(EntityType::serviceNow, std::nullopt, {{"a"}}));
        child->entityPath = QString::fromLatin1(c.path);

        // The returned data is ignored here; what counts is which requests reached the server.
        load(parent, child, QStringLiteral("tasks"), instanceOf(EntityType::serviceNow));

        if (!c.readAt) {
            // The message is built only when the check fails, which means there is a first request
            // to name. So front() is not called on an empty list.
            EXPECT_TRUE(server.requests().empty()) << server.requests().front().target.toStdString();
            continue;
        }
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests().front().target, QByteArray(c.readAt));
    }
}

TEST_F(RestCloudTest, RelativeAddressOnAKindWithoutItsOwnRoadAnswersNothing)
{
    // The child has only the relative path "lines" and no held address, and no instance is passed
    // either. The load answers an empty object and does not guess a host.
    auto child = documentOf(definitionOf(EntityType::oracleCloud, QStringLiteral("lines"), {{"a"}}));
    EXPECT_EQ(dump(load(documentOf(definitionOf(EntityType::oracleCloud, QStringLiteral("orders"))), child)),
              QStringLiteral("{}"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RestCloudTest, AbsoluteAddressCarriesTheOracleSessionOnlyToItsHost)
{
    server.route("GET", "/lines", FakeResponse::json(R"({"items":[{"a":1}],"count":1})"));
    auto session = instanceOf(EntityType::oracleCloud);
    SessionState &states = SessionState::instance();
    // The session goes into the list of active sessions and into the map for its kind. Its host
    // name decides whether an address gets the sign-in, and the end of the test changes it for
    // that reason.
    states.activeSessions.append(session);
    states.activeSessionsMap[EntityType::oracleCloud] = {QStringLiteral("ann"), QStringLiteral("secret"), session};

    const QString origin = server.url(QStringLiteral("/")).toString(QUrl::StripTrailingSlash);
    // The tab's address as the record's road held it; a path held only as text (a climb) is read
    // by the tab's text road, which takes nothing that is not a plain address.
    auto loadAbsolute = [&](const QString &path = QStringLiteral("/lines"), bool held = true) {
        auto child = documentOf(definitionOf(EntityType::oracleCloud, QStringLiteral("lines"), {{"a"}}));
        if (held)
            child->fullEntityPath = heldServerLink(origin + path);
        else
            child->entityPath = origin + path;
        return load(documentOf(definitionOf(EntityType::oracleCloud, QStringLiteral("orders"))), child);
    };
    // The reply already has an items list, so it passes through unchanged, with the count beside
    // it.
    EXPECT_EQ(dump(loadAbsolute()), QStringLiteral(R"({"items":[{"a":1}],"count":1})"));
    EXPECT_TRUE(server.requests().back().hasHeader("authorization"));

    // An address on the session's host that climbs out of its path is not read at all.
    const std::size_t before = server.requests().size();
    // The climbs are written with plain dots, encoded dots, a path parameter and an encoded slash.
    // They lead back to /lines, which was read a moment ago, so it is the climb and not the target
    // that is turned away.
    for (const char *climb : {"/x/../lines", "/x/%2E%2E/lines", "/x/..;/lines", "/x/..%2Flines"}) {
        SCOPED_TRACE(climb);
        EXPECT_EQ(dump(loadAbsolute(QString::fromLatin1(climb), false)), QStringLiteral("{}"));
    }
    // The count was taken before the loop, so one comparison covers the four spellings.
    EXPECT_EQ(server.requests().size(), before);

    session->hostName = QStringLiteral("https://oracle.example");
    states.oracleCloudLoginMapData.clear();
    (void)loadAbsolute();
    // The address is still read, only without the sign-in. Had this load sent nothing, the last
    // entry would be the first request, which does carry the header, and the check would fail.
    EXPECT_FALSE(server.requests().back().hasHeader("authorization"));
}

// Fixture for lines of the local kind, which come from the database and not from the server. It
// adds two menu_path rows with the same path_url and different codes, so a link can pick out one
// of them.
class RestCloudLocalTest : public RestCloudTest {
protected:
    RestCloudLocalTest()
    {
        addMenuPath(Value{{"path_url", "tab_line"}, {"path_code", "T1"}, {"label", "First"}});
        addMenuPath(Value{{"path_url", "tab_line"}, {"path_code", "T2"}, {"label", "Second"}});
        // Counted after the two rows are added, so it is the number a test expects as long as it
        // adds no rows of its own.
        m_menuPaths = menuPathCount();
    }
    // Loads the lines named by a link such as "table?q=column=value;column=value". The link is
    // written to the child's entityPath, replacing whatever a passed child had there.
    Value loadLink(const QString &link, std::shared_ptr<FormHeader> child = {})
    {
        if (!child) {
            // The default child lists id, so a test can tell a stored row, which has one, from a
            // blank line, where it is null.
            child = documentOf(definitionOf(EntityType::local, std::nullopt, {{"path_code"}, {"label"}, {"id"}}));
        }
        child->entityPath = link;
        return load(documentOf(definitionOf(EntityType::local, QStringLiteral("tab_header"))), child);
    }
    // Asks the database directly and not through the loader, so the count does not depend on the
    // code being tested.
    static qint64 menuPathCount()
    {
        return static_cast<qint64>(DbConnection::instance().findBySQL(QStringLiteral("SELECT id FROM menu_path")).size());
    }

    qint64 m_menuPaths = 0; // the shipped rows and the two above
};

TEST_F(RestCloudLocalTest, ReadsTheRowsNamedByTheLink)
{
    // The table stands before the question mark. The conditions after "q=" are separated by
    // semicolons, each made of a column and a value.
    const Value data = loadLink(QStringLiteral("menu_path?q=path_code=T2;label=Second"));
    ASSERT_TRUE(data["items"].is_array());
    ASSERT_EQ(data["items"].size(), 1u);
    EXPECT_EQ(data["items"][0]["label"], "Second");
    // Form-field names first, in form-field order.
    EXPECT_EQ(data["items"][0].begin().key(), "path_code");
    // A link without a condition returns the whole table.
    EXPECT_EQ(static_cast<qint64>(loadLink(QStringLiteral("menu_path"))["items"].size()), m_menuPaths);
}

TEST_F(RestCloudLocalTest, NoMatchingRowGivesOneBlankLineFromTheCondition)
{
    auto child = documentOf(definitionOf(EntityType::local, std::nullopt, {{"label"}}));
    // The column names are set by hand because no row is there to supply them. The blank line gets
    // its id entry from here, since neither the form field nor the condition mentions it.
    child->entityDefinition->elementNames = std::make_shared<EntityDefinition::OptionalTexts>(
        EntityDefinition::OptionalTexts{QStringLiteral("id"), QStringLiteral("path_code"), QStringLiteral("label")});
    const Value data = loadLink(QStringLiteral("menu_path?q=path_code=NONE"), child);
    // The form field label comes first, then the other names in their order. The column path_code
    // takes NONE from the condition, so the blank line already matches the link that was asked
    // for.
    EXPECT_EQ(dump(data), QStringLiteral(R"({"items":[{"label":null,"id":null,"path_code":"NONE"}]})"));
    EXPECT_EQ(child->entityPath, QStringLiteral("menu_path?q=path_code=NONE"));
}

TEST_F(RestCloudLocalTest, ParentValuesFillTheLinkAsPlainValues)
{
    // Values that a URL would escape (blanks, letters outside ASCII, "=" and ";") are still
    // compared, and shown on a blank line, as the parent holds them.
    addMenuPath(Value{{"path_url", "tab_line"}, {"path_code", "T3"}, {"label", "Goods In; dock=2 \u00e9"}});
    auto loadFor = [&](const char *label) {
        auto child = documentOf(definitionOf(EntityType::local, std::nullopt, {{"path_code"}, {"label"}}));
        // The label itself contains a semicolon and an equals sign. Put into the link before the
        // link is cut into conditions, it would break into two of them and match nothing.
        child->entityPath = QStringLiteral("menu_path?q=label={{label}}");
        return load(documentOf(definitionOf(EntityType::local, QStringLiteral("tab_header")), Value{{"label", label}}),
                    child);
    };
    Value data = loadFor("Goods In; dock=2 \u00e9");
    ASSERT_EQ(data["items"].size(), 1u);
    EXPECT_EQ(data["items"][0]["path_code"], "T3");
    data = loadFor("No such label");
    // The blank line carries the parent's label as the value of the condition, with its blanks
    // unescaped.
    EXPECT_EQ(dump(data), QStringLiteral(R"({"items":[{"path_code":null,"label":"No such label"}]})"));
}

struct HostileLink {
    // Used as the last part of the test's name, where GoogleTest wants letters and digits, so the
    // names are written without blanks.
    const char *name;
    const char *link;
};

// GoogleTest finds this function by its name and uses it to show the parameter; otherwise it would
// print the bytes of the two pointers.
void PrintTo(const HostileLink &c, std::ostream *os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in that base class a second time.
class RestCloudHostileLink : public RestCloudLocalTest, public testing::WithParamInterface<HostileLink> {};

TEST_P(RestCloudHostileLink, NeverReachesSql)
{
    const Value data = loadLink(QString::fromLatin1(GetParam().link));
    // Either refused outright or read as a plain value that matches nothing: never every row.
    const Value *items = value::find(data, "items");
    if (items) {
        // One line is the answer for a condition without a match, and its null id shows that it is
        // a blank line and not a stored row.
        ASSERT_EQ(items->size(), 1u);
        EXPECT_TRUE((*items)[0]["id"].is_null());
    } else {
        EXPECT_EQ(dump(data), QStringLiteral("{}"));
    }
    // An unchanged count shows that no part of the link ran as a statement that adds or deletes
    // rows.
    EXPECT_EQ(menuPathCount(), m_menuPaths);
}

// The odd text sits in the value, in the table name or in the column name, so each part of a link
// is covered. The last case has a condition with no equals sign to cut at.
INSTANTIATE_TEST_SUITE_P(
    Links, RestCloudHostileLink,
    testing::Values(HostileLink{"ValueWithQuote", "menu_path?q=path_code=x' OR '1'='1"},
                    HostileLink{"StatementInTable", "menu_path; DELETE FROM menu_path"},
                    HostileLink{"TableThatDoesNotExist", "no_such_table?q=id=1"},
                    HostileLink{"ExpressionAsColumn", "menu_path?q=1=1 OR path_code=T1"},
                    HostileLink{"CommentInColumn", "menu_path?q=path_code--=x"},
                    HostileLink{"ConditionWithoutEquals", "menu_path?q=path_code"}),
    [](const testing::TestParamInfo<HostileLink> &info) { return std::string(info.param.name); });

TEST_F(RestCloudLocalTest, CopiedDocumentLosesItsNotCopiedLineValues)
{
    // The third setting marks id as not copied, while path_code keeps the default.
    auto child = documentOf(definitionOf(EntityType::local, std::nullopt, {{"path_code"}, {"id", nullptr, true}}));
    // The mode has to be set before the load, because the values are blanked while the lines are
    // being read.
    child->formViewMode = FormViewMode::create;
    const Value data = loadLink(QStringLiteral("menu_path?q=path_code=T1"), child);
    EXPECT_TRUE(data["items"][0]["id"].is_null());
    EXPECT_EQ(data["items"][0]["path_code"], "T1");
}

TEST_F(RestCloudLocalTest, NewDocumentGetsEmptyFieldsAndItsChildLinks)
{
    // This row belongs to the new document because its parent_path_code is PO, the menu path code
    // set on the child definition below.
    addMenuPath(Value{{"path_url", "po_lines"}, {"path_code", "POL"}, {"parent_path_code", "PO"}, {"parent_path_url", "po"}});
    // This row is matched by the entity path instead: purchaseOrders is the path of the child
    // definition without its "(1)".
    addMenuPath(Value{{"path_url", "po_notes"}, {"path_code", "PON"}, {"parent_path_code", "purchaseOrders"},
                      {"parent_path_url", "purchaseOrders"}});
    // This row names po both as its own path and as its parent's. It gets no link, since a
    // document is not listed as its own child.
    addMenuPath(Value{{"path_url", "po"}, {"path_code", "SELF"}, {"parent_path_code", "PO"}, {"parent_path_url", "po"}});
    auto childDefinition = definitionOf(EntityType::oracleCloud, QStringLiteral("purchaseOrders(1)"), {{"OrderNumber"}});
    childDefinition->menuPathCode = QStringLiteral("PO");
    auto parent = documentOf(definitionOf(EntityType::oracleCloud, QStringLiteral("orders")));
    // It is the parent that is new here; the child stays in update mode.
    parent->formViewMode = FormViewMode::create;
    const Value data = load(parent, documentOf(childDefinition));
    // The fields come back as empty texts, followed by one link for each matching row. The link's
    // href is the row's path_url and its name is the path_code.
    EXPECT_EQ(dump(data), QStringLiteral(R"({"OrderNumber":"","links":[)"
                                         R"({"href":"po_lines","kind":"collection","name":"POL","rel":"child"},)"
                                         R"({"href":"po_notes","kind":"collection","name":"PON","rel":"child"}]})"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RestCloudLocalTest, LineEntityComesFromTheChildMenuPath)
{
    // The stored definition says "old" as its path while the row's path_url says menu_path, so the
    // test can tell which of the two is used.
    const QString stored = QStringLiteral(R"({"entity":{"entityPath":"old","entityType":"EntityType.local",)"
                                          R"("formFields":[{"name":"label"},{"name":"path_code"}]}})");
    addMenuPath(Value{{"path_url", "menu_path"}, {"path_code", "CHILD"}, {"parent_path_url", "tab_header"},
                      {"parent_path_code", "TH"}, {"type", "local"}, {"entity_definition", stored.toStdString()}});
    auto parentDefinition = definitionOf(EntityType::local, QStringLiteral("tab_header"));
    // Together with the path tab_header this code matches the parent columns of the row above,
    // which is how the row is found from the parent document.
    parentDefinition->entityPathCode = QStringLiteral("TH");
    parentDefinition->entityInstanceCode = QStringLiteral("LOCAL1");
    // The child starts without a definition. The child name CHILD, passed to the load, equals the
    // row's path_code and selects the line entity.
    auto child = std::make_shared<FormHeader>();
    const Value data = load(documentOf(parentDefinition), child, QStringLiteral("CHILD"));
    ASSERT_TRUE(child->entityDefinition);
    // The path comes from the row and replaces the "old" of the stored definition, while the form
    // fields are still taken from that definition.
    EXPECT_EQ(child->entityDefinition->entityPath, QStringLiteral("menu_path"));
    // The instance code is not in the stored definition; it is handed down from the parent.
    EXPECT_EQ(child->entityDefinition->entityInstanceCode, QStringLiteral("LOCAL1"));
    // Every menu_path row, label first as the line entity lists it.
    ASSERT_EQ(static_cast<qint64>(data["items"].size()), menuPathCount());
    // The form fields list label before path_code, the reverse of the default child in the
    // fixture, so the order must come from the stored definition.
    EXPECT_EQ(data["items"][0].begin().key(), "label");
}

TEST_F(RestCloudTest, WithoutAChildDocumentTheLoadFails)
{
    // The loader writes its results to the child document, so a null child ends in an exception
    // and not in an empty answer.
    EXPECT_ANY_THROW(load(documentOf(definitionOf(EntityType::oracleCloud, QStringLiteral("orders"))), nullptr));
}

} // namespace
