/*
 * Builds small documents in memory, saves them against a fake HTTP server, and checks both what
 * was sent and what the save left in the document. A typical test registers routes, makes a
 * document with cloudDocument, changes it with cloudEdit, awaits save(), then reads writes() and
 * the document's status, message, address and data. The grid test goes through ResultEditSession
 * instead of the fixture's save(). Tests that loop over cases share one server, so they clear the
 * recorded requests wherever they count them. Routes are often set at addresses that must not be
 * reached, so that a wrong request would be answered and noticed.
 */
#include "cloud_save_fixture.h"
#include "support/held_address.h"

#include "core/connectors/http_error.h"
#include "core/record/cloud_sender.h"
#include "core/search/result_edit_session.h"
#include "core/search/search_result.h"

#include "support/value_keys.h"

#include <gtest/gtest.h>


namespace {

// Parses and dumps the body again so that spacing does not matter to a comparison. Member order
// still does: expected texts such as Status, Stamp, Id, Code are not alphabetical, so the tests
// also fix the order in which the payload is put together. The returned QByteArray copies the
// characters before the temporary string goes away.
QByteArray compactJson(const QByteArray &json) { return Value::parse(json.toStdString()).dump().c_str(); }

} // namespace

// Follows a create from payload to folded-back answer for five back ends. The body expected below
// holds Supplier, which nobody edited, because a create sends the record and not just the edits.
// The empty PONumber and the links array, which is not among the element names, are left out.
TEST_F(CloudSaveTest, CreatePostsTheWholeRecordToEachKindsCollectionAndTakesTheAnswerBack)
{
    // One back end per row. postPath serves twice: it is the route the POST must hit, and the base
    // of the self link in the answer, which is that path plus /9. A null pathPreFix leaves the
    // definition's default in place.
    struct Case {
        EntityType kind;
        const char *entityPath;
        const char *pathPreFix;
        const char *postPath;
    };
    // The rows show how the collection path comes from the definition. A key part in parentheses
    // is dropped, so receipts(headerId) posts to /ebs/receipts, and the ServiceNow prefix
    // api/now/table goes in front of incident.
    for (const Case &c : {Case{EntityType::oracleCloud, "purchaseOrders", nullptr,
                               "/fscmRestApi/resources/11.13.18.05/purchaseOrders"},
                          Case{EntityType::oracleCloudSimilar, "receipts(headerId)", nullptr, "/ebs/receipts"},
                          Case{EntityType::msDynamics, "PurchaseOrders", nullptr, "/data/PurchaseOrders"},
                          Case{EntityType::serviceNow, "incident", "api/now/table", "/api/now/table/incident"},
                          Case{EntityType::sapHanaCloud, "A_PurchaseOrder", nullptr, "/A_PurchaseOrder"}}) {
        SCOPED_TRACE(c.postPath);
        // The server lives as long as the test, not one round. With the earlier POSTs still
        // recorded, the count of one below would fail from the second row on.
        server.clearRequests();
        server.clearRoutes();
        // The new record's own address, in its collection.
        const QByteArray self = server.url(QString::fromLatin1(c.postPath) + QStringLiteral("/9")).toString().toUtf8();
        server.route("POST", c.postPath,
                     FakeResponse::json(R"({"PONumber":"PO9","Qty":"4","links":[{"rel":"self","href":")" + self + R"("}]})",
                                        201));
        auto d = cloudDefinition(c.kind, QString::fromUtf8(c.entityPath),
                            {QStringLiteral("PONumber"), QStringLiteral("Supplier"), QStringLiteral("Qty")});
        if (c.pathPreFix)
            d->pathPreFix = QString::fromUtf8(c.pathPreFix);
        auto doc = cloudDocument(d, Value::parse(R"({"PONumber":"","Supplier":"ACME","Qty":3,"links":[{"rel":"x"}]})"),
                            FormViewMode::create);
        // cloudDocument copied the definition's path into the document. Clearing it makes this a
        // record with no address yet, so the address checked after the save can only have come
        // from the answer.
        doc->entityPath.reset();
        // Added first so that it sits at index 0, where the check after the save reads it. It
        // starts empty and must show PO9 from the answer. The Qty edit that follows finds no such
        // field and appends one flagged as edited.
        cloudAddField(*doc, QStringLiteral("PONumber"));
        cloudEdit(*doc, QStringLiteral("Qty"), QStringLiteral("4"));

        save(doc, instanceOf(c.kind));

        const auto sent = writes();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].path(), c.postPath);
        // The edited text in the type of the value it replaces: a number read as a number.
        EXPECT_EQ(compactJson(sent[0].body), R"({"Supplier":"ACME","Qty":4})");
        EXPECT_EQ(doc->status, FormHeaderStatus::updated) << doc->statusMessage.value_or(QString()).toStdString();
        EXPECT_EQ(doc->formViewMode, FormViewMode::update);
        EXPECT_EQ(doc->entityPath, QString::fromUtf8(self));
        // The created record holds the address the rule made from its answer's own link: its
        // next read and save start there.
        EXPECT_EQ(doc->fullEntityPathText(), QString::fromUtf8(self));
        EXPECT_EQ(cloudText(*doc, 0), QStringLiteral("PO9"));
        // A successful save uses up the pending changes. Left in place, they would go out again
        // with the next save.
        EXPECT_TRUE(doc->changedData->empty());
        EXPECT_TRUE(doc->statusMessage->startsWith(QStringLiteral("Action Message : Created : ")));
    }
}

// The record holds Id, Status, Note and a tag, but the expected body is just the edited Status. Id
// has no field on the form, and Note has a field that is not flagged as edited, so neither is
// sent. The tag travels in the if-match header and stays out of the body.
TEST_F(CloudSaveTest, UpdateSendsOnlyTheEditedFieldsWithTheEntityTagTheRecordWasLoadedWith)
{
    struct Case {
        EntityType kind;
        const char *ifMatch; // the connector sends the tag where its back end checks it
    };
    // The same tag is loaded for all three kinds. The empty string in the Oracle row means that no
    // tag is expected in the header, even though the record holds one.
    for (const Case &c : {Case{EntityType::sapHanaCloud, "W/\"7\""}, Case{EntityType::msDynamics, "W/\"7\""},
                          Case{EntityType::oracleCloud, ""}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        server.clearRequests();
        server.clearRoutes();
        // The address is built by the same function the app uses, so each kind's own root is
        // respected without being spelled out here. The route then takes only the path part, since
        // the fake server matches on paths.
        const QString record = recordUrl(c.kind, QStringLiteral("PurchaseOrders"), QStringLiteral("PurchaseOrders(5)"));
        server.route("PATCH", QUrl(record).path().toUtf8(), FakeResponse::text("", 204));
        auto doc = cloudDocument(cloudDefinition(c.kind, QStringLiteral("PurchaseOrders")),
                            Value::parse(R"({"Id":5,"Status":"OPEN","Note":"n","@odata.etag":"W/\"7\""})"));
        doc->entityPath = record;
        // Shows the loaded text and is not flagged as edited. It is here to prove that having a
        // field on the form is not enough to get a value sent.
        cloudAddField(*doc, QStringLiteral("Note"), QStringLiteral("n"));
        cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

        save(doc, instanceOf(c.kind));

        const auto sent = writes();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "PATCH");
        EXPECT_EQ(sent[0].path(), QUrl(record).path().toUtf8());
        EXPECT_EQ(compactJson(sent[0].body), R"({"Status":"CLOSED"})");
        EXPECT_EQ(sent[0].header("if-match"), QByteArray(c.ifMatch));
        EXPECT_EQ(doc->status, FormHeaderStatus::updated) << doc->statusMessage.value_or(QString()).toStdString();
    }
}

// A record whose address, as its server named it, climbs out of its own path or names a user is
// not saved there: nothing is sent, and the message names the record.
TEST_F(CloudSaveTest, AnAddressLeavingItsPathIsNotSavedTo)
{
    // Both spellings end at /other/Orders(5) once resolved. In the first, two .. segments cancel
    // PurchaseOrders and svc. In the second, %2E%2E is an encoded .. that cancels svc.
    for (const char *path : {"/svc/PurchaseOrders/../../other/Orders(5)", "/svc/%2E%2E/other/Orders(5)"}) {
        SCOPED_TRACE(path);
        server.clearRequests();
        // Sits where the climbing addresses would land. If the save followed one of them, the
        // request would be answered with success and appear in writes(), instead of failing for
        // lack of a route.
        server.route("PATCH", "/other/Orders(5)", FakeResponse::text("", 204));
        auto definition = cloudDefinition(EntityType::sapHanaCloud, QStringLiteral("PurchaseOrders"));
        definition->entityName = QStringLiteral("PurchaseOrders");
        auto doc = cloudDocument(definition, Value::parse(R"({"Id":5,"Status":"OPEN","@odata.etag":"W/\"7\""})"));
        doc->entityPath = url(QString::fromLatin1(path));
        cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

        save(doc, instanceOf(EntityType::sapHanaCloud));

        EXPECT_TRUE(writes().empty());
        EXPECT_NE(doc->status, FormHeaderStatus::updated);
        EXPECT_TRUE(doc->statusMessage.value_or(QString()).contains(QStringLiteral("PurchaseOrders was not saved")))
            << doc->statusMessage.value_or(QString()).toStdString();
    }
}

// With PUT the server replaces the record, so unedited values have to go along too. The body
// starts with the edited field, continues with changedData and ends with the remaining loaded
// values. The member named Empty holds an empty text and is left out.
TEST_F(CloudSaveTest, AnInstanceThatUpdatesByPutSendsTheWholeRecord)
{
    server.route("PUT", "/fscmRestApi/resources/11.13.18.05/orders/5", FakeResponse::json("{}", 200));
    auto doc = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")),
                        Value::parse(R"({"Id":5,"Status":"OPEN","Empty":"","Code":"QV_USER_ID"})"));
    doc->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/orders/5"));
    cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));
    // The same token stands in the loaded Code and in this pending Stamp. Only Stamp comes out as
    // 1, which shows that tokens are replaced in changes and not in data read from the server.
    // Assigning changedData after cloudEdit loses nothing, because cloudEdit writes only to the
    // field and its text.
    doc->changedData = std::make_shared<Value>(Value::parse(R"({"Stamp":"QV_USER_ID"})"));

    save(doc, instanceOf(EntityType::oracleCloud, QStringLiteral("PUT")));

    const auto sent = writes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    // The changes with their tokens replaced, then the unchanged filled values as loaded.
    EXPECT_EQ(compactJson(sent[0].body), R"({"Status":"CLOSED","Stamp":"1","Id":5,"Code":"QV_USER_ID"})");
    EXPECT_EQ(doc->status, FormHeaderStatus::updated);
}

TEST_F(CloudSaveTest, PerFormSaveSendsTheHeaderThenChildFormsThenLinesEachOnlyWhenChanged)
{
    server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/o/1", FakeResponse::json("{}", 200));
    server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/o/1/notes/3", FakeResponse::json("{}", 200));
    server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/o/1/lines/1", FakeResponse::json("{}", 200));
    server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/o/1/lines/2", FakeResponse::json("{}", 200));
    auto kind = EntityType::oracleCloud;
    auto header = cloudDocument(cloudDefinition(kind, QStringLiteral("orders")), Value::parse(R"({"Id":1,"Status":"OPEN"})"));
    header->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/o/1"));
    cloudAddField(*header, QStringLiteral("Status"), QStringLiteral("OPEN"));
    auto note = cloudDocument(cloudDefinition(kind, QStringLiteral("notes")), Value::parse(R"({"Id":3,"Text":"a"})"));
    note->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/o/1/notes/3"));
    cloudEdit(*note, QStringLiteral("Text"), QStringLiteral("b"));
    header->childForms->insert(QStringLiteral("Order_notes"), note);
    for (int i : {1, 2}) {
        auto line = cloudDocument(cloudDefinition(kind, QStringLiteral("lines")), Value::parse(R"({"Qty":1})"));
        line->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/o/1/lines/%1").arg(i));
        cloudAddField(*line, QStringLiteral("Qty"), QStringLiteral("1"));
        if (i == 2)
            cloudEdit(*line, QStringLiteral("Qty"), QStringLiteral("6"));
        header->formLines->push_back(line);
    }

    save(header, instanceOf(kind));

    const auto sent = writes();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path(), "/fscmRestApi/resources/11.13.18.05/o/1/notes/3");
    EXPECT_EQ(compactJson(sent[0].body), R"({"Text":"b"})");
    EXPECT_EQ(sent[1].path(), "/fscmRestApi/resources/11.13.18.05/o/1/lines/2");
    EXPECT_EQ(compactJson(sent[1].body), R"({"Qty":6})");
    // The header ends as updated although no request was made for it, so its status speaks for the
    // whole tree that was saved.
    EXPECT_EQ(header->status, FormHeaderStatus::updated);
}

// Success is not decided by the HTTP status alone. Several rows answer 200 or 201 and still must
// fail, because the body carries an error flag, a return status of ERROR or an error object.
TEST_F(CloudSaveTest, EveryAnswerBecomesTheDocumentsStatusAndMessageAndEditsStayOnFailure)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        FormHeaderStatus expected;
        // Compared with the end of the status message, since the beginning differs from row to
        // row. Null stands for the stale-record message, which is taken from its own constant and
        // so cannot be written in this table.
        const char *messageEnd;
    };
    const QString stale = StaleRecordError::message;
    // An empty 204 must read like an empty object, so both end in {}. ErrorsExistFlag counts as
    // text and as a boolean, and without an explanation the message stops at the general sentence.
    // Several ErrorMessages are joined one per line, E1 then E2. A failed status shows a message
    // member on a new line if the body has one, as for 405, and otherwise the raw body after a
    // space, as for 400 and 500.
    for (const Case &c : {
             Case{"200", 200, "{}", FormHeaderStatus::updated, "\n{}"},
             Case{"201 message", 201, R"({"message":"Created","lastInsertId":42})", FormHeaderStatus::updated,
                  "\nCreated\nlastInsertId is42"},
             Case{"204", 204, "", FormHeaderStatus::updated, "\n{}"},
             Case{"200 flag text", 200, R"({"ErrorsExistFlag":"true","ErrorExplanation":"Quantity missing"})",
                  FormHeaderStatus::updateFailed,
                  "\nTransaction failed because of wrong data. Check the logMessage for details.\nQuantity missing"},
             Case{"200 flag boolean", 200, R"({"ErrorsExistFlag":true})", FormHeaderStatus::updateFailed,
                  "Check the logMessage for details."},
             Case{"201 return status", 201, R"({"ReturnStatus":"ERROR","rows":[{"ErrorMessages":"E1"},{"ErrorMessages":"E2"}]})",
                  FormHeaderStatus::updateFailed, "details.\nE1\nE2"},
             Case{"200 error object", 200, R"({"error":{"message":{"value":"Order locked"}}})",
                  FormHeaderStatus::updateFailed, "\nOrder locked"},
             Case{"400", 400, R"({"error":"bad"})", FormHeaderStatus::updateFailed, R"( {"error":"bad"})"},
             Case{"401", 401, "denied", FormHeaderStatus::updateFailed, " denied"},
             Case{"405", 405, R"({"message":"not here"})", FormHeaderStatus::updateFailed, "\nnot here"},
             Case{"412", 412, "", FormHeaderStatus::updateFailed, nullptr},
             Case{"500", 500, "boom", FormHeaderStatus::updateFailed, " boom"},
         }) {
        SCOPED_TRACE(c.name);
        server.clearRoutes();
        server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/o/1", FakeResponse::text(c.body, c.status));
        auto doc = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")),
                            Value::parse(R"({"Id":1,"Status":"OPEN"})"));
        doc->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/o/1"));
        cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

        save(doc, instanceOf(EntityType::oracleCloud));

        EXPECT_EQ(doc->status, c.expected);
        const QString message = doc->statusMessage.value_or(QString());
        EXPECT_TRUE(message.startsWith(QStringLiteral("Action Message : "))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(c.messageEnd ? QString::fromUtf8(c.messageEnd) : stale)) << message.toStdString();
        // Needed before the next check: every string ends with the empty string, so a missing log
        // entry would pass unnoticed there.
        EXPECT_FALSE(lastSessionLog().isEmpty());
        EXPECT_TRUE(message.endsWith(lastSessionLog()));
        // Whatever the answer, the edit is still on screen and in the record.
        EXPECT_EQ(cloudText(*doc, 0), QStringLiteral("CLOSED"));
        // cloudEdit changes only the field's text, so CLOSED in formData shows that the save
        // itself wrote the edit into the record, even when the server then refused it.
        EXPECT_EQ((*doc->formData)["Status"], Value("CLOSED"));
        if (c.expected == FormHeaderStatus::updateFailed) {
            // A failed answer is never folded back into the document.
            EXPECT_EQ(doc->formViewMode, FormViewMode::update);
            EXPECT_EQ(doc->entityPath, url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/o/1")));
        }
    }
}

// Covers a failure with no HTTP answer at all. It must end like any other failed save, with a
// status, a message, a log entry and the edit still on screen.
TEST_F(CloudSaveTest, ARefusedConnectionIsAFailureWithAMessage)
{
    // The inner block starts a server just to learn a real local address, then destroys it.
    // Nothing listens there any more when the save runs, so the connection is refused at once
    // instead of waiting for a timeout.
    QString deadHost;
    {
        FakeHttpServer gone;
        deadHost = gone.url().toString(QUrl::StripTrailingSlash);
    }
    auto instance = instanceOf(EntityType::oracleCloud);
    // The instance and the document must name the same dead host. If only the document did, the
    // save would be turned down as leaving the instance's service and the network would not be
    // tried.
    instance->hostName = deadHost;
    auto doc = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")), Value::parse(R"({"Id":1})"));
    doc->entityPath = deadHost + QStringLiteral("/fscmRestApi/resources/11.13.18.05/o/1");
    cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

    save(doc, instance);

    EXPECT_EQ(doc->status, FormHeaderStatus::updateFailed);
    EXPECT_TRUE(doc->statusMessage->startsWith(QStringLiteral("Action Message : The record was not saved: ")))
        << doc->statusMessage->toStdString();
    EXPECT_EQ(lastSessionLog(), *doc->statusMessage);
    EXPECT_EQ(cloudText(*doc, 0), QStringLiteral("CLOSED"));
}

// The server took the change and the connection closed before its answer: the user is told the
// outcome is unknown (never "not saved"), the change went out once, and the document is marked so
// that it is read again before anything is sent for it.
TEST_F(CloudSaveTest, AChangeWhoseAnswerIsCutOffIsToldAsUnknown)
{
    // Creates and updates use different methods and addresses, so both are run. The request is
    // recorded before the connection drops, which lets the count below prove that the change
    // reached the server and was not repeated.
    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "create" : "update");
        server.clearRoutes();
        server.clearRequests();
        FakeResponse drop;
        drop.dropConnection = true;
        server.route("POST", "/o", drop);
        server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/o/1", drop);
        auto doc = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")),
                                 Value::parse(R"({"Id":1,"Status":"OPEN"})"));
        doc->entityPath = url(create ? QStringLiteral("/o") : QStringLiteral("/fscmRestApi/resources/11.13.18.05/o/1"));
        if (create)
            doc->formViewMode = FormViewMode::create;
        cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

        save(doc, instanceOf(EntityType::oracleCloud));

        EXPECT_EQ(writes().size(), 1u);
        EXPECT_TRUE(doc->lastChangeOutcomeUnknown);
        const QString message = doc->statusMessage.value_or(QString());
        EXPECT_TRUE(message.contains(QStringLiteral("may have saved it"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("not saved"))) << message.toStdString();
    }
}

// The second save is made without any new edit, so it can only send what the first one left
// pending. For that, a failure has to keep both the edited flag on Status and the contents of
// changedData.
TEST_F(CloudSaveTest, ASaveAfterAFailedSaveResendsThePendingChangesAndNoAddressNamedMember)
{
    // The answers are handed out in order: the first PATCH gets the 500, the second gets the 200.
    server.routeSequence("PATCH", "/fscmRestApi/resources/11.13.18.05/o/1", {FakeResponse::text("down", 500), FakeResponse::json("{}", 200)});
    auto doc = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")),
                        Value::parse(R"({"Id":1,"Status":"OPEN"})"));
    doc->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/o/1"));
    doc->changedData = std::make_shared<Value>(Value::parse(R"({"Note":"from a formula"})"));
    cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

    save(doc, instanceOf(EntityType::oracleCloud));
    ASSERT_EQ(doc->status, FormHeaderStatus::updateFailed);
    // The edited Status must not leak into changedData either. The text is compared exactly, so an
    // extra member added by the failed attempt would show.
    EXPECT_EQ(value::dump(*doc->changedData), R"({"Note":"from a formula"})");

    save(doc, instanceOf(EntityType::oracleCloud));
    const auto sent = writes();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(compactJson(sent[0].body), R"({"Status":"CLOSED","Note":"from a formula"})");
    // Equal bodies mean that the failed attempt neither lost a change nor added a member of its
    // own to the payload.
    EXPECT_EQ(compactJson(sent[1].body), compactJson(sent[0].body));
    EXPECT_EQ(doc->status, FormHeaderStatus::updated);
    EXPECT_TRUE(doc->changedData->empty());
}

// A saved record is a new version: the document takes its tag from the reply (header, V4 record,
// V2 record under "d"), else reads the record again, and its next save carries that tag.
TEST_F(CloudSaveTest, ASavedUpdateHoldsTheNewVersionSoTheNextSaveGoesThrough)
{
    // loaded carries version 1 and reply is the answer to the PATCH. reread is filled only where
    // that answer names no tag, so that the new version must be fetched with a GET.
    struct Case {
        const char *name;
        EntityType kind;
        Value loaded;
        FakeResponse reply;
        std::optional<FakeResponse> reread;  // the record read again when the reply names no tag
    };
    // Each row puts version 2 in a different place: the ETag header, the record itself, the record
    // under d, or only in a later read after a 204 without a body.
    const std::vector<Case> cases{
        {"v4 header", EntityType::msDynamics, Value::parse(R"({"Id":1,"@odata.etag":"W/\"1\""})"),
         FakeResponse::json(R"({"Id":1})").withHeader("ETag", "W/\"2\""), std::nullopt},
        {"v4 record", EntityType::msDynamics, Value::parse(R"({"Id":1,"@odata.etag":"W/\"1\""})"),
         FakeResponse::json(R"({"Id":1,"@odata.etag":"W/\"2\""})"), std::nullopt},
        {"v2 record under d", EntityType::sapHanaCloud, Value::parse(R"({"Id":1,"__metadata":{"etag":"W/\"1\""}})"),
         FakeResponse::json(R"({"d":{"Id":1,"__metadata":{"etag":"W/\"2\""}}})"), std::nullopt},
        {"v2 no content", EntityType::sapHanaCloud, Value::parse(R"({"Id":1,"__metadata":{"etag":"W/\"1\""}})"),
         FakeResponse::text("", 204), FakeResponse::json(R"({"d":{"Id":1,"__metadata":{"etag":"W/\"2\""}}})")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.clearRoutes();
        const QString record = recordUrl(c.kind, QStringLiteral("Orders"), QStringLiteral("Orders(1)"));
        server.route("PATCH", QUrl(record).path().toUtf8(), c.reply);
        // Registered for the last row only. writes() leaves out GET requests, so the extra read
        // does not disturb the count of two.
        if (c.reread)
            server.route("GET", QUrl(record).path().toUtf8(), *c.reread);
        auto doc = cloudDocument(cloudDefinition(c.kind, QStringLiteral("Orders")), c.loaded);
        doc->entityPath = record;
        // Two edits and two saves on the same document. The first edit appends the Status field
        // and the second finds it and flags it again, which gives the second save something to
        // send. Its if-match then shows which version the document kept.
        for (const char *status : {"FIRST", "SECOND"}) {
            cloudEdit(*doc, QStringLiteral("Status"), QString::fromLatin1(status));
            save(doc, instanceOf(c.kind));
            EXPECT_EQ(doc->status, FormHeaderStatus::updated) << doc->statusMessage.value_or(QString()).toStdString();
        }
        const auto sent = writes();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].header("if-match"), "W/\"1\"");
        EXPECT_EQ(sent[1].header("if-match"), "W/\"2\"") << "the second save sends the version the first one made";
    }
}

// The save must stop at the first 412. Exactly one request is expected, so it may not try again
// without the tag or with a newer one, which would overwrite the other person's change.
TEST_F(CloudSaveTest, AStaleRecordIsRefusedWithTheReloadMessageAndTheEditsStay)
{
    const QString record = recordUrl(EntityType::msDynamics, QStringLiteral("Orders"), QStringLiteral("Orders(1)"));
    server.route("PATCH", QUrl(record).path().toUtf8(), FakeResponse::text("", 412));
    auto doc = cloudDocument(cloudDefinition(EntityType::msDynamics, QStringLiteral("Orders")),
                        Value::parse(R"({"Id":1,"Status":"OPEN","@odata.etag":"W/\"old\""})"));
    doc->entityPath = record;
    cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

    save(doc, instanceOf(EntityType::msDynamics));

    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0].header("if-match"), "W/\"old\"");
    EXPECT_EQ(doc->status, FormHeaderStatus::updateFailed);
    EXPECT_TRUE(doc->statusMessage->endsWith(StaleRecordError::message));
    EXPECT_EQ(cloudText(*doc, 0), QStringLiteral("CLOSED"));
    EXPECT_EQ((*doc->formData)["Status"], Value("CLOSED"));
}

// Two ways in which another host could come into play: the document's own address, and a link in
// the answer to a create. The first makes the save fail with nothing sent. The second leaves the
// save a success and only the link is dropped.
TEST_F(CloudSaveTest, ADocumentOrLinkOnAForeignHostGetsNothing)
{
    FakeHttpServer foreign;
    // The foreign server would accept the change. An empty request list therefore means the save
    // chose not to contact it, not that the attempt failed.
    foreign.route("PATCH", "/o/1", FakeResponse::json("{}", 200));
    auto instance = instanceOf(EntityType::oracleCloud);
    auto doc = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")), Value::parse(R"({"Id":1})"));
    doc->entityPath = foreign.url(QStringLiteral("/o/1")).toString();
    cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

    save(doc, instance);

    EXPECT_TRUE(foreign.requests().empty());
    EXPECT_EQ(doc->status, FormHeaderStatus::updateFailed);
    EXPECT_TRUE(doc->statusMessage->contains(QStringLiteral("lies outside the instance's service; nothing was sent")))
        << doc->statusMessage->toStdString();

    // A created record whose answer links to another host keeps no address there.
    server.route("POST", "/fscmRestApi/resources/11.13.18.05/orders",
                 FakeResponse::json(R"({"links":[{"rel":"self","href":")" + foreign.url(QStringLiteral("/o/2")).toString().toUtf8()
                                    + R"("}]})", 201));
    auto created = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")), Value::parse(R"({"A":"1"})"),
                            FormViewMode::create);
    // Without an address of its own the record is posted to the collection on the instance, which
    // is where the answer with the foreign link comes from.
    created->entityPath.reset();
    save(created, instance);
    EXPECT_EQ(created->status, FormHeaderStatus::updated);
    EXPECT_FALSE(created->entityPath.has_value());
    // Checked again after the create, because a foreign self link could also have been followed to
    // read the new record back.
    EXPECT_TRUE(foreign.requests().empty());
}

// The permission consulted depends on what the record really is, not on the mode its form was
// opened in. Both documents here start in update mode and carry qvIsNewElement, once as text and
// once as a boolean, and both are treated as creates.
TEST_F(CloudSaveTest, AnOperationTheEntityDoesNotAllowIsNotSentAndSaysSo)
{
    auto kind = EntityType::oracleCloud;
    server.route("POST", "/fscmRestApi/resources/11.13.18.05/orders", FakeResponse::json("{}", 201));
    auto forbidCreate = cloudDefinition(kind, QStringLiteral("orders"));
    forbidCreate->allowPost = 0;
    // A line added on the screen is a new record even in an update form: the refusal applies.
    auto added = cloudDocument(forbidCreate, Value::parse(R"({"A":"1","qvIsNewElement":"true"})"));
    auto line = cloudDocument(cloudDefinition(kind, QStringLiteral("lines")), Value::parse(R"({"Q":1})"));
    // The line has a real edit, so it would be sent if it were saved by itself. Nothing goes out,
    // which shows that refusing the header stops its lines too.
    cloudEdit(*line, QStringLiteral("Q"), QStringLiteral("2"));
    added->formLines->push_back(line);
    save(added, instanceOf(kind));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(added->formViewMode, FormViewMode::create);
    // A refusal before sending has a status of its own, distinct from updateFailed, which the
    // other tests see after a request was tried and failed.
    EXPECT_EQ(added->status, FormHeaderStatus::validationFailedForSave);
    EXPECT_EQ(*added->statusMessage, QStringLiteral("This record was not saved: new records of orders are not allowed."));
    EXPECT_EQ(lastSessionLog(), *added->statusMessage);

    // Changes forbidden, but the record is new: it is posted.
    auto forbidChange = cloudDefinition(kind, QStringLiteral("orders"));
    forbidChange->allowPatch = 0;
    auto fresh = cloudDocument(forbidChange, Value::parse(R"({"A":"1","qvIsNewElement":true})"));
    save(fresh, instanceOf(kind));
    // The requests of the first half were not cleared, so a count of one covers both saves. The
    // body also shows that the qvIsNewElement marker stays out of what is posted.
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(compactJson(writes()[0].body), R"({"A":"1"})");
    EXPECT_EQ(fresh->status, FormHeaderStatus::updated);
}

// One PATCH carries the header with its lines and their distributions nested inside. Supplier is
// sent although it was not edited, while Id is not among the element names and the empty Comment
// and links are left out. The child form added under Order_lines appears as lines,
// distributions(1) appears as distributions, and the errors form does not appear at all.
TEST_F(CloudSaveTest, SingleFormSubmissionSendsOneNestedPayloadAndLeavesTheLinesAsTheyWere)
{
    server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/o/1", FakeResponse::json("{}", 200));
    auto kind = EntityType::oracleCloud;
    auto d = cloudDefinition(kind, QStringLiteral("orders"), {QStringLiteral("Status"), QStringLiteral("Comment"),
                                                         QStringLiteral("Supplier")});
    d->enableSingleFormSubmission = 1;
    auto header = cloudDocument(d, Value::parse(R"({"Id":7,"Status":"OPEN","Comment":"","links":[],"Supplier":{"Id":3}})"));
    header->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/o/1"));
    // The items list is empty here, and the rows in the payload come from the form lines added
    // below, with their edited quantities.
    auto child = cloudDocument(cloudDefinition(kind, QStringLiteral("lines")), Value::parse(R"({"items":[]})"));
    for (const char *qty : {"1", "2"}) {
        auto line = cloudDocument(cloudDefinition(kind, QStringLiteral("lines")), Value::parse(R"({"Qty":0,"Uom":"EA"})"));
        line->formData = std::make_shared<Value>(Value::parse(R"({"Qty":0,"Uom":"EA"})"));
        cloudEdit(*line, QStringLiteral("Qty"), QString::fromUtf8(qty));
        auto sub = cloudDocument(cloudDefinition(kind, QStringLiteral("distributions")),
                            Value::parse(R"({"items":[{"Pct":60},{"Pct":40}]})"));
        // This form has two rows in its items and one empty form line. The expected payload holds
        // exactly Pct 60 and Pct 40, so the items supply the rows and the empty line adds none.
        sub->formLines->push_back(cloudDocument(cloudDefinition(kind, QStringLiteral("distributions")), Value::object()));
        line->childForms->insert(QStringLiteral("distributions(1)"), sub);
        child->formLines->push_back(line);
    }
    header->childForms->insert(QStringLiteral("Order_lines"), child);
    header->childForms->insert(QStringLiteral("ShipmentTransactionRequests Errors"),
                               cloudDocument(cloudDefinition(kind, QStringLiteral("errors")), Value::object()));

    save(header, instanceOf(kind));

    const auto sent = writes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(compactJson(sent[0].body),
              R"({"Status":"OPEN","Supplier":{"Id":3},"lines":[{"Qty":1,"Uom":"EA","distributions":[{"Pct":60},{"Pct":40}]},)"
              R"({"Qty":2,"Uom":"EA","distributions":[{"Pct":60},{"Pct":40}]}]})");
    // The lines went out inside the header's payload and not as saves of their own, so their mode
    // must be the one they were built with.
    for (const auto &line : *child->formLines)
        EXPECT_EQ(line->formViewMode, FormViewMode::update);
    EXPECT_EQ(header->status, FormHeaderStatus::updated);
}

// The fixture has installed the app's payload clean-ups, and the one for this entity rejects a row
// whose fmSerialNumber is empty. The save must then end with a reason the user can read, and not
// with an empty request or a silent success.
TEST_F(CloudSaveTest, ACleanUpThatLeavesNothingSendsNothingAndSaysWhy)
{
    auto d = cloudDefinition(EntityType::oracleCloudSimilar, QStringLiteral("MtlSerialNumbersInterfaceInvQveo"),
                        {QStringLiteral("transactionInterfaceId"), QStringLiteral("fmSerialNumber")});
    auto row = cloudDocument(d, Value::parse(R"({"transactionInterfaceId":4,"fmSerialNumber":""})"), FormViewMode::create);
    row->childForms->insert(QStringLiteral("x"), cloudDocument(cloudDefinition(EntityType::oracleCloudSimilar, QStringLiteral("x")),
                                                          Value::object()));

    save(row, instanceOf(EntityType::oracleCloudSimilar));

    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(row->status, FormHeaderStatus::validationFailedForSave);
    EXPECT_EQ(*row->statusMessage,
              QStringLiteral("Nothing was sent for MtlSerialNumbersInterfaceInvQveo: the row has no serial number."));
}

TEST_F(CloudSaveTest, WithoutAnInstalledCleanUpThePayloadIsPostedAsTheDocumentHoldsIt)
{
    // Takes away the clean-up that the fixture's constructor installed. It need not be put back
    // here, because the destructor restores the override that was in force before the fixture.
    SavePayloadOverrides::set(nullptr);
    auto d = cloudDefinition(EntityType::oracleCloudSimilar, QStringLiteral("MtlSerialNumbersInterfaceInvQveo"),
                        {QStringLiteral("transactionInterfaceId"), QStringLiteral("fmSerialNumber")});
    auto row = cloudDocument(d, Value::parse(R"({"transactionInterfaceId":4,"fmSerialNumber":"SN-1"})"), FormViewMode::create);
    row->childForms->insert(QStringLiteral("x"), cloudDocument(cloudDefinition(EntityType::oracleCloudSimilar, QStringLiteral("x")),
                                                          Value::object()));

    save(row, instanceOf(EntityType::oracleCloudSimilar));

    // Must be an assertion that ends the test: front() on an empty list in the next line would be
    // undefined behaviour.
    ASSERT_EQ(writes().size(), 1u);
    const Value sent = Value::parse(writes().front().body.toStdString());
    EXPECT_EQ(sent.value("fmSerialNumber", Value()), Value("SN-1"));
    // The clean-up would have copied the interface id into the parent key.
    EXPECT_FALSE(sent.contains("zanDoroParentPrimaryKeyValue"));
}

TEST_F(CloudSaveTest, ASubFormSharedByTheLinesOfAChildFormIsSentOnceAndALineFailureFailsTheSave)
{
    server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/dist/1", FakeResponse::json("{}", 200));
    server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/l/1", FakeResponse::json("{}", 200));
    server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/l/2", FakeResponse::text("no", 400));
    auto kind = EntityType::oracleCloud;
    auto header = cloudDocument(cloudDefinition(kind, QStringLiteral("orders")), Value::parse(R"({"Id":1})"));
    auto child = cloudDocument(cloudDefinition(kind, QStringLiteral("lines")), Value::object());
    auto shared = cloudDocument(cloudDefinition(kind, QStringLiteral("distributions")), Value::parse(R"({"Pct":1})"));
    shared->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/dist/1"));
    cloudEdit(*shared, QStringLiteral("Pct"), QStringLiteral("5"));
    child->childForms->insert(QStringLiteral("distributions"), shared);
    for (int i : {1, 2}) {
        auto line = cloudDocument(cloudDefinition(kind, QStringLiteral("lines")), Value::parse(R"({"Qty":1})"));
        line->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/l/%1").arg(i));
        cloudEdit(*line, QStringLiteral("Qty"), QStringLiteral("3"));
        // Each line gets an empty form of its own under the shared name. These hold no edits, so
        // the single request to dist/1 can only come from the form on the child.
        line->childForms->insert(QStringLiteral("distributions"),
                                 cloudDocument(cloudDefinition(kind, QStringLiteral("distributions")), Value::object()));
        child->formLines->push_back(line);
    }
    header->childForms->insert(QStringLiteral("Order_lines"), child);

    save(header, instanceOf(kind));

    EXPECT_EQ(server.requestsTo("/fscmRestApi/resources/11.13.18.05/dist/1").size(), 1u);
    EXPECT_EQ(server.requestsTo("/fscmRestApi/resources/11.13.18.05/l/1").size(), 1u);
    EXPECT_EQ(server.requestsTo("/fscmRestApi/resources/11.13.18.05/l/2").size(), 1u);
    EXPECT_EQ(header->status, FormHeaderStatus::updateFailed);
    EXPECT_TRUE(header->statusMessage->endsWith(QStringLiteral(" no")));
}

// A value keeps its JSON type on every save: the first save of an open record must not leave the
// record holding the field's text, or the next whole-record save sends the number as text.
TEST_F(CloudSaveTest, NumbersStayNumbersOnEverySaveOfAnOpenRecord)
{
    server.route("PUT", "/fscmRestApi/resources/11.13.18.05/orders/5", FakeResponse::json("{}", 200));
    auto doc = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")),
                             Value::parse(R"({"Id":5,"Amount":10.5,"Status":"OPEN"})"));
    doc->entityPath = url(QStringLiteral("/fscmRestApi/resources/11.13.18.05/orders/5"));
    cloudEdit(*doc, QStringLiteral("Amount"), QStringLiteral("11.25"));
    save(doc, instanceOf(EntityType::oracleCloud, QStringLiteral("PUT")));
    // Amount is not edited again, so the second PUT takes it from the record. Had the first save
    // stored the typed text there, this body would carry "11.25" as a string instead of the number
    // 11.25.
    cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));
    save(doc, instanceOf(EntityType::oracleCloud, QStringLiteral("PUT")));

    const auto sent = writes();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto &put : sent) {
        const Value body = Value::parse(put.body.toStdString());
        // Tests for an integer and not just any number, so an Id of 5 that turned into 5.0 would
        // fail as well.
        EXPECT_TRUE(body["Id"].is_number_integer()) << put.body.toStdString();
        EXPECT_TRUE(body["Amount"].is_number()) << put.body.toStdString();
        EXPECT_DOUBLE_EQ(body["Amount"].get<double>(), 11.25);
    }
    EXPECT_EQ(Value::parse(sent[1].body.toStdString())["Status"], "CLOSED");
    EXPECT_TRUE((*doc->formData)["Amount"].is_number()) << "the record keeps the type it was read with";
}

// A new record has no read value to take a type from: an OData V4 service gets the texts of its
// number fields as numbers (it refuses "4"); other services get the text typed, as before.
TEST_F(CloudSaveTest, ANewRecordsNumberFieldsGoAsNumbersToAnODataV4Service)
{
    struct Case {
        EntityType kind;
        const char *postPath;
        const char *expected;
    };
    // The same document is saved to both services with Qty marked as a number field. Only the
    // Dynamics body turns the typed 4 into a number, and Oracle gets it as text.
    for (const Case &c : {Case{EntityType::msDynamics, "/data/PurchaseOrders", R"({"Qty":4,"Supplier":"ACME"})"},
                          Case{EntityType::oracleCloud, "/fscmRestApi/resources/11.13.18.05/PurchaseOrders",
                               R"({"Qty":"4","Supplier":"ACME"})"}}) {
        SCOPED_TRACE(c.postPath);
        server.clearRequests();
        server.clearRoutes();
        server.route("POST", c.postPath, FakeResponse::json(R"({"Qty":4})", 201));
        auto d = cloudDefinition(c.kind, QStringLiteral("PurchaseOrders"), {QStringLiteral("Qty"), QStringLiteral("Supplier")});
        // An empty object, so there is no earlier Qty whose type could be taken over. The field's
        // inputType is the only hint that the text is a number.
        auto doc = cloudDocument(d, Value::object(), FormViewMode::create);
        doc->entityPath.reset();
        cloudEdit(*doc, QStringLiteral("Qty"), QStringLiteral("4"));
        // back() is the Qty field that cloudEdit has just appended. This line has to stay before
        // the Supplier edit, or the number type would land on Supplier.
        doc->formFields->back()->inputType = InputType::number;
        cloudEdit(*doc, QStringLiteral("Supplier"), QStringLiteral("ACME"));
        save(doc, instanceOf(c.kind));
        const auto sent = writes();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(compactJson(sent[0].body), c.expected);
    }
}

namespace {

// Ends in a slash, so a collection name can be appended directly.
const QString kOracleRoot = QStringLiteral("/fscmRestApi/resources/11.13.18.05/");

// A link as an Oracle server may write it for record 5 of "orders": inside the entity's service,
// or leading out of it in the ways lenient servers and front ends read as a climb.
struct OwnLinkCase {
    const char *name;
    const char *path;       // after the host
    const char *followedAt; // the path a request follows it to; null: not followed
};

// Two tests run through this table. The climbing rows hide the .. in different ways: plain,
// followed by a semicolon parameter, percent-encoded, with encoded slashes, and encoded twice,
// where %252E becomes %2E and only then a dot. The last two rows do not climb: one lies in a
// neighbouring service on the same host and the other names the root instead of a record.
const OwnLinkCase kOwnLinks[] = {
    {"inside its service", "/fscmRestApi/resources/11.13.18.05/orders/5", "/fscmRestApi/resources/11.13.18.05/orders/5"},
    {"with a query of its own", "/fscmRestApi/resources/11.13.18.05/orders/5?sap-client=999",
     "/fscmRestApi/resources/11.13.18.05/orders/5"},
    {"dot segments", "/fscmRestApi/resources/11.13.18.05/../../hcmRestApi/resources/11.13.18.05/orders/5", nullptr},
    {"dots with parameters", "/fscmRestApi/resources/11.13.18.05/..;/..;/hcmRestApi/resources/11.13.18.05/orders/5", nullptr},
    {"encoded dots", "/fscmRestApi/resources/11.13.18.05/%2E%2E/%2E%2E/hcmRestApi/orders/5", nullptr},
    {"encoded slashes", "/fscmRestApi/resources/11.13.18.05/..%2F..%2FhcmRestApi/orders/5", nullptr},
    {"double-encoded dots", "/fscmRestApi/resources/11.13.18.05/%252E%252E/hcmRestApi/orders/5", nullptr},
    {"another service on the same host", "/hcmRestApi/resources/11.13.18.05/orders/5", nullptr},
    {"the service root", "/fscmRestApi/resources/11.13.18.05/", nullptr},
};

} // namespace

// A result grid's edit line takes the row's own "self" link as its address: its save goes there
// only where ServerLink's rule lets it go, at the record's path without the link's query; any
// other is refused with nothing sent (an Oracle row keeps no key address apart from its link).
TEST_F(CloudSaveTest, AGridLineIsSavedOnlyAtItsOwnLinkInsideItsService)
{
    for (const OwnLinkCase &c : kOwnLinks) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.clearRoutes();
        server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/orders/5", FakeResponse::json("{}", 200));
        // Stands for a page of results read from the orders collection of the instance. The row's
        // link is then judged against that instance's service when the line is saved.
        auto page = std::make_shared<SearchResult>(net::SearchRequest{}, url(kOracleRoot + QStringLiteral("orders")));
        page->items = std::vector<Value>{Value{
            {"Id", 5}, {"Qty", 1}, {"links", Value::array({{{"rel", "self"}, {"href", toStd(url(QString::fromLatin1(c.path)))}}})}}};
        auto document = FormHeader::withEntity(QStringLiteral("orders"), cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")));
        auto session = std::make_shared<ResultEditSession>(page, document, nullptr);
        // The session has to begin before an edit is recorded. The edit then names row 0 of the
        // page, and save() makes one report for the whole session.
        session->begin();
        session->recordEdit(0, QStringLiteral("Qty"), QStringLiteral("2"));

        const ResultEditSession::Report report = awaitTask(ResultEditSession::save(session, instanceOf(EntityType::oracleCloud)));

        if (!c.followedAt) {
            // Looks at all requests and not only at writes, so a mere read of the refused link
            // would fail too. The front() in the message is evaluated only when the check fails,
            // that is, when there is a request to show.
            EXPECT_TRUE(server.requests().empty()) << server.requests().front().target.toStdString();
            EXPECT_EQ(report.saved, 0);
            continue;
        }
        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].method, "PATCH");
        // Compares the raw target, which includes any query, unlike path(). The row whose link
        // ends in ?sap-client=999 therefore passes only if the query was dropped.
        EXPECT_EQ(writes()[0].target, QByteArray(c.followedAt)) << "at the record's path, without the link's query";
        EXPECT_EQ(report.saved, 1) << report.message().toStdString();
    }
}

// A saved record's answer names its own address ("self") and its child forms' ("child"): each is
// taken only where ServerLink's rule lets it go inside the entity's service, and the next save of
// the record goes to its own path.
TEST_F(CloudSaveTest, ASavedRecordTakesItsSelfAndChildLinksOnlyInsideItsService)
{
    for (const OwnLinkCase &c : kOwnLinks) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.clearRoutes();
        // The same link is used as the record's self link and as the address of its lines form, so
        // one table row tests both uses.
        const QByteArray link = url(QString::fromLatin1(c.path)).toUtf8();
        server.route("POST", "/fscmRestApi/resources/11.13.18.05/orders",
                     FakeResponse::json(R"({"Id":5,"links":[{"rel":"self","href":")" + link + R"("},)"
                                        R"({"rel":"child","name":"lines","href":")" + link + R"("}]})", 201));
        server.route("PATCH", "/fscmRestApi/resources/11.13.18.05/orders/5", FakeResponse::json("{}", 200));
        auto created = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("orders")), Value::parse(R"({"A":"1"})"),
                                     FormViewMode::create);
        created->entityPath.reset();
        auto lines = cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("lines")), Value::object());
        created->childForms = std::make_shared<ChildForms>();
        created->childForms->insert(QStringLiteral("lines"), lines);
        const auto instance = instanceOf(EntityType::oracleCloud);

        save(created, instance);

        // Holds for the refused links as well: the server did create the record, so an unusable
        // link costs it only its address and does not turn the save into a failure.
        EXPECT_EQ(created->status, FormHeaderStatus::updated) << created->statusMessage.value_or(QString()).toStdString();
        if (!c.followedAt) {
            EXPECT_FALSE(created->entityPath.has_value()) << created->entityPath->toStdString();
            EXPECT_FALSE(lines->fullEntityPath.has_value()) << lines->fullEntityPath->text().toStdString();
            continue;
        }
        ASSERT_TRUE(created->entityPath.has_value());
        EXPECT_EQ(QUrl(*created->entityPath).path(), QString::fromLatin1(c.followedAt));
        EXPECT_TRUE(QUrl(*created->entityPath).query().isEmpty()) << "a record's own address carries no query";
        ASSERT_TRUE(lines->fullEntityPath.has_value());
        EXPECT_EQ(QUrl(lines->fullEntityPath->text()).path(), QString::fromLatin1(c.followedAt));

        // Drops the POST so that the count below covers only the second save. Routes stay, since
        // the PATCH route is still needed.
        server.clearRequests();
        cloudEdit(*created, QStringLiteral("A"), QStringLiteral("2"));
        save(created, instance);
        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].target, QByteArray(c.followedAt));
    }
}

// A record held at a link that leads out of its service, one that holds no link of its own (a
// create whose answer carried none) or one whose link names its entity's collection is saved at
// its own key address inside the service (a Dynamics record's key path put on the instance), one
// request, never at the collection; without its key nothing is sent.
// A record holding the address its road made is saved there as made, at its path; one made from a
// link that climbed to it, or lying in another service, is not written to: the record's key
// address is.
TEST_F(CloudSaveTest, ARecordHoldingItsAddressIsSavedThereAsMadeOrAtItsKey)
{
    // The record's data says ID 5 while the held address says ID 7. The mismatch is deliberate in
    // effect: the target of the PATCH tells whether the held address or the record's key was used.
    const QString keyAddress = recordUrl(EntityType::msDynamics, QStringLiteral("Orders"), QStringLiteral("Orders(ID=5)"));
    const QString heldRecord = recordUrl(EntityType::msDynamics, QStringLiteral("Orders"), QStringLiteral("Orders(ID=7)"));
    // The second link resolves to the same place as the held record, yet it must not be used,
    // because it gets there through a .. segment. The third names the right record in another
    // service. Both fall back to the key address with ID=5.
    const std::pair<QString, QString> cases[] = {
        {heldRecord + QStringLiteral("?cross-company=true"), heldRecord},
        {url(QStringLiteral("/data/x/../Orders(ID=7)")), keyAddress},
        {url(QStringLiteral("/other/Orders(ID=7)")), keyAddress},
    };
    for (const auto &[link, savedAt] : cases) {
        SCOPED_TRACE(link.toStdString());
        server.clearRequests();
        server.clearRoutes();
        for (const QString &address : {keyAddress, heldRecord})
            server.route("PATCH", QUrl(address).path().toUtf8(), FakeResponse::json("{}", 200));
        auto definition = cloudDefinition(EntityType::msDynamics, QStringLiteral("Orders"));
        auto key = cloudField(QStringLiteral("ID"));
        key->inputType = InputType::number;
        // The key address is built from the definition's primary key field and its value in the
        // record. Without this field there would be nothing to fall back on.
        key->isPrimaryKey = true;
        definition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{key});
        auto doc = cloudDocument(definition, Value::parse(R"({"ID":5,"Status":"OPEN","@odata.etag":"W/\"7\""})"));
        // Leaves fullEntityPath as the only address the document holds, so the outcome depends on
        // the link of this round alone.
        doc->entityPath.reset();
        doc->fullEntityPath = heldServerLink(link);
        cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

        save(doc, instanceOf(EntityType::msDynamics));

        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].target, QUrl(savedAt).path(QUrl::FullyEncoded).toUtf8()) << "at its path, without its query";
        EXPECT_EQ(doc->status, FormHeaderStatus::updated) << doc->statusMessage.value_or(QString()).toStdString();
    }
}

// Runs six held addresses, each with and without the key value in the record, which makes twelve
// rounds. With the key, exactly one PATCH goes to the key address. Without it, nothing is sent at
// all.
TEST_F(CloudSaveTest, ARecordWithoutASoundLinkOfItsOwnIsSavedAtItsKeyAddressOrNotAtAll)
{
    const QString keyAddress = recordUrl(EntityType::msDynamics, QStringLiteral("Orders"), QStringLiteral("Orders(ID=5)"));
    const QString collection = recordUrl(EntityType::msDynamics, QStringLiteral("Orders"), QStringLiteral("Orders"));
    // Starts with no address and with the collection's own address. The latter lies inside the
    // service but names no single record, so a PATCH there must not happen.
    std::vector<std::optional<QString>> held{std::nullopt, collection};
    for (const char *link : {"/other/Orders(5)", "/data/..;/other/Orders(5)", "/data/%252E%252E/other/Orders(5)", "/data/"})
        held.emplace_back(url(QString::fromLatin1(link)));
    for (const std::optional<QString> &address : held) {
        for (const bool keyed : {true, false}) {
            SCOPED_TRACE(address.value_or(QStringLiteral("no link")).toStdString() + (keyed ? " with its key" : " without its key"));
            server.clearRequests();
            server.clearRoutes();
            server.route("PATCH", QUrl(keyAddress).path().toUtf8(), FakeResponse::json("{}", 200));
            // The collection would accept a PATCH, so the empty list of requests to it further
            // down is a real decision by the save and not a missing route.
            server.route("PATCH", QUrl(collection).path().toUtf8(), FakeResponse::json("{}", 200));
            auto definition = cloudDefinition(EntityType::msDynamics, QStringLiteral("Orders"));
            auto key = cloudField(QStringLiteral("ID"));
            key->inputType = InputType::number;
            key->isPrimaryKey = true;
            definition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{key});
            auto doc = cloudDocument(definition, keyed ? Value::parse(R"({"ID":5,"Status":"OPEN","@odata.etag":"W/\"7\""})")
                                                       : Value::parse(R"({"Status":"OPEN","@odata.etag":"W/\"7\""})"));
            doc->entityPath = address;
            cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

            save(doc, instanceOf(EntityType::msDynamics));

            EXPECT_TRUE(server.requestsTo(QUrl(collection).path().toUtf8()).empty());
            if (!keyed) {
                // All requests are checked, so the save may not try to look the record up first
                // either.
                EXPECT_TRUE(server.requests().empty());
                EXPECT_NE(doc->status, FormHeaderStatus::updated);
                continue;
            }
            ASSERT_EQ(writes().size(), 1u);
            EXPECT_EQ(writes()[0].path(), QUrl(keyAddress).path().toUtf8());
            EXPECT_EQ(doc->status, FormHeaderStatus::updated) << doc->statusMessage.value_or(QString()).toStdString();
        }
    }
}

// An OData record that holds no address of its own is saved at the address the rule made from its
// row's own link, as made: at its path, without the link's query, and never at a link that reaches
// its record by climbing (whose text names another place than the record), with nothing sent.
TEST_F(CloudSaveTest, ARecordAddressedByItsRowsLinkIsSavedAtTheRulesAddressForAWrite)
{
    const QString collection = recordUrl(EntityType::sapHanaCloud, QStringLiteral("PurchaseOrders"), QStringLiteral("PurchaseOrders"));
    // Keeps everything up to and including the last slash of the collection's address, which is
    // the service root that the links below are built on.
    const QString root = collection.left(collection.lastIndexOf(QLatin1Char('/')) + 1);
    const QString record = root + QStringLiteral("PurchaseOrders(5)");
    // The last two links name the same record once resolved, one through x/.. and the other
    // through an encoded single dot. Neither may be written to, since the text of the link differs
    // from the address it leads to.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {record + QStringLiteral("?sap-client=999"), record},
        {root + QStringLiteral("x/../PurchaseOrders(5)"), std::nullopt},
        {root + QStringLiteral("%2E/PurchaseOrders(5)"), std::nullopt},
    };
    for (const auto &[link, savedAt] : cases) {
        SCOPED_TRACE(link.toStdString());
        server.clearRequests();
        server.clearRoutes();
        server.route("PATCH", QUrl(record).path(QUrl::FullyEncoded).toUtf8(), FakeResponse::text("", 204));
        auto definition = cloudDefinition(EntityType::sapHanaCloud, QStringLiteral("PurchaseOrders"));
        definition->entityName = QStringLiteral("PurchaseOrders");
        Value row = Value::parse(R"({"Id":5,"Status":"OPEN"})");
        // Added in code because the uri changes from round to round. The link is held only inside
        // the row's __metadata, as an OData V2 service delivers it, and the document's own
        // entityPath is cleared below.
        row["__metadata"] = Value{{"uri", toStd(link)}, {"etag", "W/\"7\""}};
        auto doc = cloudDocument(definition, row);
        doc->entityPath.reset();
        cloudEdit(*doc, QStringLiteral("Status"), QStringLiteral("CLOSED"));

        save(doc, instanceOf(EntityType::sapHanaCloud));

        if (!savedAt) {
            EXPECT_TRUE(writes().empty()) << writes().front().target.toStdString();
            EXPECT_NE(doc->status, FormHeaderStatus::updated);
            // The definition declares no key field in this test, unlike the two before it, so a
            // refused link ends with nothing sent instead of a PATCH to a key address.
            continue;
        }
        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].target, QUrl(*savedAt).path(QUrl::FullyEncoded).toUtf8()) << "at its path, without its query";
        EXPECT_EQ(doc->status, FormHeaderStatus::updated) << doc->statusMessage.value_or(QString()).toStdString();
    }
}
