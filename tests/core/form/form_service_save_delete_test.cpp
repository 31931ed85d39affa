/*
 * Tests saving and deleting through a form's service. Saves go to the recording repository, and
 * the road in the save event decides which of its operations runs. Deletes of cloud records go as
 * real requests to a fake server, whose request list shows the exact address used or that nothing
 * was sent. Most refusals come as exceptions, while a refusal by a hook comes back as the answer's
 * text. A change with an unknown outcome blocks further saves until the record is read again, a
 * state shared between forms open on the same record.
 */
#include "form_service_fixture.h"

#include "core/connectors/connector_fakes.h"
#include "core/connectors/http_error.h"
#include "core/form/form_screen_save.h"
#include "core/net/entity_address.h"
#include "core/net/row_address.h"
#include "core/session/session_state.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class FormServiceSave : public FormServiceFixture {};

TEST_F(FormServiceSave, SavesGoToTheLocalOrCloudHalfAndOtherKindsWriteNothing)
{
    struct Case {
        std::optional<EntityType> kind;
        const char *operation; // nullptr: nothing is written
    };
    // local has its own operation and the three cloud kinds share one; zanREST and a form without
    // a kind have none.
    const Case cases[] = {
        {EntityType::local, "save local"},   {EntityType::oracleCloud, "save cloud"},
        {EntityType::sapHanaCloud, "save cloud"}, {EntityType::quickBooks, "save cloud"},
        {EntityType::zanREST, nullptr},                  {std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toValue(c.kind).toStdString());
        repo.calls.clear();
        auto s = service(c.kind, QStringLiteral("orders"));
        const auto document = s->formHeader();
        // A second document, distinct from the form's own, shows below that the service answers
        // the repository's result and also adopts it as its current document.
        auto saved = FormHeader::withEntity(QStringLiteral("orders"), document->entityDefinition);
        repo.answer = [&](const QString &, const std::shared_ptr<FormHeader> &) { return saved; };
        // The road the form's screen chooses for the document's kind on a form of its own session.
        const SaveRoad road = FormScreenSave::chooseSaveRoad(*document, false, false);
        if (c.operation) {
            const auto answered = awaitTask(s->saveFormHeaderData(UpdateFormHeaderEvent{road}));
            EXPECT_EQ(repo.calls, QStringList{QString::fromLatin1(c.operation)});
            EXPECT_EQ(repo.lastCurrent, document) << "the repository saves the form's document";
            EXPECT_EQ(answered, saved);
            EXPECT_EQ(s->formHeader(), saved);
        } else {
            // The screen hands such a save nothing: no event, so nothing is written.
            EXPECT_EQ(road, SaveRoad::notSaved);
            // For notSaved there is no event to hand to the service, which is why this branch does
            // not call saveFormHeaderData.
            EXPECT_FALSE(FormScreenSave::prepareSave(*document, road, QDateTime::currentDateTime()));
            EXPECT_TRUE(repo.calls.isEmpty());
        }
    }
    repo.calls.clear();
    auto s = service(EntityType::local, QStringLiteral("orders"));
    EXPECT_TRUE(awaitTask(s->updateEntityDefinition()));
    EXPECT_EQ(repo.calls, QStringList{QStringLiteral("updateEntityDefinition")});
}

// The screen chose the road from its own form (a new record, or the REST road for every kind): the
// service follows it, so a screen that takes the REST road never gets a save that wrote nothing.
TEST_F(FormServiceSave, TheRoadInTheSaveEventWinsOverTheDocumentsKind)
{
    struct Case {
        EntityType kind;
        SaveRoad road;
        const char *operation; // nullptr: refused, nothing written
    };
    // The first and last rows go against the kind. zanREST, which the screen would not save by
    // kind, is written because the event says cloud; oracleCloud, normally saved, is refused
    // because the event says notSaved.
    const Case cases[] = {
        {EntityType::zanREST, SaveRoad::cloud, "save cloud"},
        {EntityType::local, SaveRoad::newLocal, "save newLocal"},
        {EntityType::local, SaveRoad::local, "save local"},
        {EntityType::oracleCloud, SaveRoad::notSaved, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toValue(c.kind).toStdString());
        repo.calls.clear();
        auto s = service(c.kind, QStringLiteral("orders"));
        const UpdateFormHeaderEvent save{c.road, QDateTime::currentDateTime()};
        if (c.operation) {
            awaitTask(s->saveFormHeaderData(save));
            EXPECT_EQ(repo.calls, QStringList{QString::fromLatin1(c.operation)});
        } else {
            // The refusal is an exception and not a quiet return, so the caller cannot mistake it
            // for a finished save.
            EXPECT_THROW(awaitTask(s->saveFormHeaderData(save)), std::exception);
            EXPECT_TRUE(repo.calls.isEmpty());
        }
    }
}

// A document whose last change may or may not have reached the server is not sent again until it
// is read again: creating again, or saving on the old tag, could make the change twice.
TEST_F(FormServiceSave, ADocumentWhoseLastChangeIsUnknownIsReadBeforeItIsSavedAgain)
{
    repo.calls.clear();
    auto s = service(EntityType::oracleCloud, QStringLiteral("orders"));
    // Set by hand here; further down a delete whose connection is cut brings about the same
    // refusal.
    s->formHeader()->lastChangeOutcomeUnknown = true;
    try {
        awaitTask(s->saveFormHeaderData(UpdateFormHeaderEvent{SaveRoad::cloud}));
        ADD_FAILURE() << "a document of unknown state was sent again";
    } catch (const std::exception &e) {
        // The message has to tell the user the way out, which is to open the record again.
        EXPECT_NE(std::string(e.what()).find("Reopen the record"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(repo.calls.isEmpty());
}

// Deletes against a fake back end, with the connectors' fake session state.
class FormServiceDelete : public ConnectorTest, protected FormServiceFixtureBase {
protected:
    // The instance points at the fake server, so its requests can be counted and their addresses
    // compared.
    std::shared_ptr<AppInstance> served(EntityType kind, const QString &code)
    {
        return formInstance(kind, code, server.url().toString(QUrl::StripTrailingSlash));
    }
    std::shared_ptr<ServedForm> deletable(EntityType kind, const QString &path, std::shared_ptr<AppInstance> instance)
    {
        auto s = service(kind, path, std::move(instance));
        // The sys_id is what a ServiceNow delete uses to name its record; other kinds in these
        // tests are addressed by their path or key.
        s->formHeader()->formData = std::make_shared<Value>(Value{{"sys_id", "abc123"}});
        // A record opened at its own whole address belongs to the collection it lies in
        // (".../orders" of ".../orders/7").
        if (RowAddress::isWhole(path))
            s->formHeader()->entityDefinition->entityPath = path.section(QLatin1Char('/'), 0, -2);
        return s;
    }
};

TEST_F(FormServiceDelete, OnlyATwoHundredStatusIsDoneAnyOtherIsAFailureWithItsStatus)
{
    struct Case {
        int status;
        bool fails;
    };
    // A 3xx (a redirect to a sign-in page) deleted nothing, as a 4xx or 5xx did not.
    for (const Case c : {Case{200, false}, Case{204, false}, Case{302, true}, Case{307, true}, Case{400, true},
                         Case{404, true}, Case{500, true}}) {
        SCOPED_TRACE(c.status);
        // Routes and requests are cleared for each status, so the count of one at the end of the
        // loop belongs to this case alone.
        server.clearRoutes();
        server.clearRequests();
        // Each answer carries the Location header, but it matters only for 302 and 307. The 204
        // case has an empty body, so its successful delete answers an empty string.
        server.route("DELETE", "/orders/7",
                     FakeResponse::json(c.status == 204 ? QByteArray() : QByteArray("{\"done\":1}"), c.status)
                         .withHeader("Location", "/login"));
        // The sign-in page answers with success. If the delete followed the redirect, it would end
        // on a 200 and look done, and the error would not contain 302 or 307.
        server.route("GET", "/login", FakeResponse::json("{\"signIn\":true}"));
        const QString address = url(QStringLiteral("/orders/7"));
        auto s = deletable(EntityType::oracleCloud, address, served(EntityType::oracleCloud, QStringLiteral("ORA")));
        if (c.fails) {
            try {
                (void)awaitTask(s->deleteFromSearchResultScreen());
                ADD_FAILURE() << "a refused delete was reported as done";
            } catch (const std::runtime_error &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::number(c.status))) << e.what();
            }
        } else {
            EXPECT_EQ(awaitTask(s->deleteFromSearchResultScreen()), c.status == 204 ? QString() : QStringLiteral("{\"done\":1}"));
        }
        EXPECT_EQ(server.requestsTo("/orders/7").size(), 1u) << "a full address is deleted as it is";
    }
}

TEST_F(FormServiceDelete, ADynamicsDeleteSendsTheLoadedEntityTagAndKeepsItsAddress)
{
    // The form knows only "SalesOrders(1)"; the "/data/" part is added when the service builds the
    // address.
    server.route("DELETE", "/data/SalesOrders(1)", FakeResponse::text(QByteArray(), 204));
    // The fake repository supplies this tag with the record. The delete must repeat it unchanged
    // in If-Match, quotes and weak prefix included, so that the server can refuse if the record
    // has changed since.
    repo.entityTag = QStringLiteral("W/\"42\"");
    auto s = deletable(EntityType::msDynamics, QStringLiteral("SalesOrders(1)"), served(EntityType::msDynamics, QStringLiteral("D365")));
    EXPECT_EQ(awaitTask(s->deleteFromSearchResultScreen()), QString());
    const auto sent = server.requestsTo("/data/SalesOrders(1)");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().header("If-Match"), QByteArray("W/\"42\"")) << "the version the user loaded";
    EXPECT_EQ(server.requests().size(), 1u) << "no read for a tag that is known";
    // The form's whole address is still there after the delete.
    EXPECT_EQ(s->formHeader()->fullEntityPathText(), url(QStringLiteral("/data/SalesOrders(1)")));
}

// A delete whose answer is cut off may or may not have removed the record: the form open on it
// refuses to save on the version read before, and the next open reads the record again instead
// of showing the copy kept from before.
TEST_F(FormServiceDelete, ACutDeleteLeavesTheRecordToBeReadAgainBeforeItIsSavedOrShown)
{
    FakeResponse cut;
    // The server takes the request and then closes the connection without an answer, which leaves
    // the outcome open.
    cut.dropConnection = true;
    server.route("DELETE", "/data/SalesOrders(1)", cut);
    repo.entityTag = QStringLiteral("W/\"42\"");
    const auto instance = served(EntityType::msDynamics, QStringLiteral("D365"));
    // This form stays open on the record while another one deletes it, so it holds the version
    // read before the delete.
    auto open = deletable(EntityType::msDynamics, QStringLiteral("SalesOrders(1)"), instance);
    (void)awaitTask(open->getFormHeaderData(GetFormHeaderEvent{}));
    // The starting count: the later open must raise it to 2, which shows that the kept copy was
    // not used.
    ASSERT_EQ(repo.fetches, 1);

    // The same record deleted from its row in the search results.
    auto row = deletable(EntityType::msDynamics, QStringLiteral("SalesOrders(1)"), instance);
    // A cut connection has its own error type, since neither "deleted" nor "failed" would be true.
    EXPECT_THROW((void)awaitTask(row->deleteFromSearchResultScreen()), OutcomeUnknownError);
    EXPECT_EQ(server.requestsTo("/data/SalesOrders(1)").size(), 1u) << "sent once";

    (*open->formHeader()->changedData)["status"] = "EDITED";
    // The mark was set through the row's service, yet it must reach the document held by this
    // other form.
    try {
        (void)awaitTask(open->saveFormHeaderData(UpdateFormHeaderEvent{SaveRoad::cloud}));
        ADD_FAILURE() << "the open form saved on the version read before the delete";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("Reopen the record"), std::string::npos) << e.what();
    }
    // The save is refused before the repository is asked, so nothing is written on the old
    // version.
    EXPECT_FALSE(repo.calls.contains(QStringLiteral("save cloud")));

    auto reopened = deletable(EntityType::msDynamics, QStringLiteral("SalesOrders(1)"), instance);
    (void)awaitTask(reopened->getFormHeaderData(GetFormHeaderEvent{}));
    EXPECT_EQ(repo.fetches, 2) << "read from the server, not the copy kept before the delete";
    // A fresh read settles the question, so the reopened record can be saved again.
    EXPECT_FALSE(reopened->formHeader()->lastChangeOutcomeUnknown);
}

// The instance form keeps the port apart from the host name; the delete goes to that port as the
// load and the save do.
TEST_F(FormServiceDelete, APortKeptApartFromTheHostNameIsDeletedOn)
{
    server.route("DELETE", "/data/SalesOrders(1)", FakeResponse::text(QByteArray(), 204));
    server.route("DELETE", "/incident/abc123", FakeResponse::json("{}", 200));
    repo.entityTag = QStringLiteral("W/\"42\"");
    // Both kinds share this setup but build their addresses differently: Dynamics from the form's
    // own path, ServiceNow from the definition's path and the sys_id.
    for (const EntityType kind : {EntityType::msDynamics, EntityType::serviceNow}) {
        auto instance = served(kind, QStringLiteral("APART"));
        // The host name has no port. If the separate port were ignored, the request would go to
        // the default HTTP port and never reach the fake server.
        instance->hostName = QStringLiteral("http://127.0.0.1");
        instance->hostPort = server.url().port();
        auto s = deletable(kind, QStringLiteral("SalesOrders(1)"), instance);
        // Only ServiceNow uses this path here; the Dynamics delete still goes to SalesOrders(1).
        s->formHeader()->entityDefinition->entityPath = QStringLiteral("incident");
        EXPECT_NO_THROW((void)awaitTask(s->deleteFromSearchResultScreen()));
    }
    EXPECT_EQ(server.requestsTo("/data/SalesOrders(1)").size(), 1u);
    EXPECT_EQ(server.requestsTo("/incident/abc123").size(), 1u);
}

TEST_F(FormServiceDelete, AServiceNowDeleteNamesTheRecordBySysIdAndRefusesWithoutOne)
{
    server.route("DELETE", "/incident/abc123", FakeResponse::json("{}", 200));
    // The form's path carries a list query. The delete must not reuse it, but build
    // "/incident/abc123" from the table and the sys_id.
    auto s = deletable(EntityType::serviceNow, QStringLiteral("incident?sysparm_limit=1"), served(EntityType::serviceNow, QStringLiteral("SN")));
    s->formHeader()->entityDefinition->entityPath = QStringLiteral("incident");
    EXPECT_EQ(awaitTask(s->deleteFromSearchResultScreen()), QStringLiteral("{}"));
    EXPECT_EQ(server.requestsTo("/incident/abc123").size(), 1u);

    // Without a sys_id the address would end at the table itself, so the service has to refuse.
    s->formHeader()->formData = std::make_shared<Value>(Value::object());
    EXPECT_THROW(awaitTask(s->deleteFromSearchResultScreen()), std::runtime_error) << "never the whole table";
    // Still the one request of the successful delete above.
    EXPECT_EQ(server.requests().size(), 1u);
}

// A sys_id is one segment of the table's address: one that would name another table's record, or
// none, sends nothing; any other goes whole into its one segment.
TEST_F(FormServiceDelete, AServiceNowSysIdIsOneSegmentOfItsTable)
{
    // This route would accept a delete that strays into the other table, so a sys_id climbing out
    // of its segment would succeed and show in the final check.
    server.route("DELETE", "/sys_user/1", FakeResponse::json("{}", 200));
    struct Case {
        const char *sysId;
        const char *sentTo;  // the target as sent; null: refused with nothing sent
    };
    // A separator that would lead elsewhere is refused both plain and already encoded, and so are
    // the dot names and the empty id. "a/b c" also has a slash but names no other place: the slash
    // is sent as %2F and the space as %20, so the server sees one segment.
    for (const Case c : {Case{"../sys_user/1", nullptr}, Case{"..%2Fsys_user%2F1", nullptr},
                         Case{"..", nullptr}, Case{".", nullptr}, Case{"", nullptr}, Case{"a/b c", "/incident/a%2Fb%20c"}}) {
        SCOPED_TRACE(c.sysId);
        server.clearRequests();
        auto s = deletable(EntityType::serviceNow, QStringLiteral("incident"), served(EntityType::serviceNow, QStringLiteral("SN")));
        s->formHeader()->entityDefinition->entityPath = QStringLiteral("incident");
        s->formHeader()->formData = std::make_shared<Value>(Value{{"sys_id", c.sysId}});
        if (!c.sentTo) {
            EXPECT_THROW((void)awaitTask(s->deleteFromSearchResultScreen()), std::runtime_error);
            EXPECT_TRUE(server.requests().empty());
            continue;
        }
        server.route("DELETE", QByteArray(c.sentTo), FakeResponse::json("{}", 200));
        (void)awaitTask(s->deleteFromSearchResultScreen());
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests().front().method, "DELETE");
        // The target is compared in its encoded form, since decoding would make the id's slash
        // look like a separator.
        EXPECT_EQ(server.requests().front().target, QByteArray(c.sentTo));
    }
    EXPECT_TRUE(server.requestsTo("/sys_user/1").empty());
}

// An Oracle record is deleted at its own link where the rule lets it go (without the link's
// query), else at its key address; without a key it is refused. Never at its collection.
TEST_F(FormServiceDelete, AnOracleRecordWhoseLinkIsRefusedIsNeverDeletedAsItsCollection)
{
    const auto instance = served(EntityType::oracleCloud, QStringLiteral("ORA"));
    instance->baseApi = QStringLiteral("11.13.18.05");
    // This definition is only used to compute the collection's address, so the expectations follow
    // the service's own address rules and not a copied path.
    const auto probe = formDefinition(EntityType::oracleCloud, QStringLiteral("purchaseOrders"));
    const QUrl collection(net::getFullEntityUrl(instance.get(), probe.get(), {.entityPath = probe->entityPath}).value_or(QString()));
    // Every link and route below is built from this address; an empty one would make the cases
    // meaningless, so the test stops here.
    ASSERT_TRUE(collection.isValid() && !collection.host().isEmpty());
    // Drops the last segment: from ".../purchaseOrders" it keeps the part before it with a closing
    // slash, which is the base the links are appended to.
    const QString root = collection.toString().section(QLatin1Char('/'), 0, -2) + QLatin1Char('/');
    // The key is 7 while the links name 9, so the address of the request tells whether the key or
    // the link was used.
    const QByteArray keyPath = collection.path().toUtf8() + "/7";
    server.route("DELETE", keyPath, FakeResponse::json("{}", 200));
    server.route("DELETE", collection.path().toUtf8() + "/9", FakeResponse::json("{}", 200));

    struct Case {
        const char *name;
        QString link;
        bool keyed;
        QByteArray sentTo;  // empty: refused with nothing sent
    };
    // There are three outcomes. A link directly to the record goes to 9, with its query removed. A
    // link with dot segments or encoded separators, or one that stops at the service root, is
    // passed over and the key address with 7 is used. Where the link names the collection, or no
    // key can stand in for the link, nothing is sent.
    const std::vector<Case> cases{
        {"its own link", root + QStringLiteral("purchaseOrders/9"), true, collection.path().toUtf8() + "/9"},
        {"its own link with a query", root + QStringLiteral("purchaseOrders/9?expand=all"), true, collection.path().toUtf8() + "/9"},
        {"dots with parameters", root + QStringLiteral("..;/hcm/purchaseOrders/9"), true, keyPath},
        {"dot segments", root + QStringLiteral("../hcm/purchaseOrders/9"), true, keyPath},
        {"encoded dots", root + QStringLiteral("%2E%2E/hcm/purchaseOrders/9"), true, keyPath},
        {"encoded slashes", root + QStringLiteral("..%2F..%2Fhcm/purchaseOrders/9"), true, keyPath},
        {"the service root", root, true, keyPath},
        // A link inside the service that names the collection is refused, key or not: the record
        // is not where its link says.
        {"the collection itself", collection.toString(), true, {}},
        {"double-encoded dots and no key", root + QStringLiteral("%252E%252E/hcm/purchaseOrders/9"), false, {}},
        {"no link and no key", QString(), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        auto s = service(EntityType::oracleCloud, c.link, instance, {QStringLiteral("POHeaderId")});
        s->formHeader()->entityDefinition->entityPath = QStringLiteral("purchaseOrders");
        s->formHeader()->entityDefinition->formFields->front()->isPrimaryKey = true;
        // An absent link is stored as no value instead of an empty string, so the last case tests
        // a record that has no address at all.
        s->formHeader()->entityPath = c.link.isEmpty() ? std::nullopt : std::optional(c.link);
        // Without the key value the record cannot be addressed by key, although the definition
        // still marks POHeaderId as its primary key.
        s->formHeader()->formData = std::make_shared<Value>(c.keyed ? Value{{"POHeaderId", 7}} : Value::object());
        if (c.sentTo.isEmpty()) {
            EXPECT_THROW((void)awaitTask(s->deleteFromSearchResultScreen()), std::runtime_error);
            EXPECT_TRUE(server.requests().empty());
            continue;
        }
        (void)awaitTask(s->deleteFromSearchResultScreen());
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests().front().method, "DELETE");
        EXPECT_EQ(server.requests().front().target, c.sentTo) << "at its own path, without the link's query";
    }
}

TEST_F(FormServiceDelete, WithoutItsOwnInstanceTheKindsOnlySignedInInstanceIsUsedElseTheReasonIsGiven)
{
    server.route("DELETE", "/orders/7", FakeResponse::json("{}", 200));
    const QString address = url(QStringLiteral("/orders/7"));
    // The form has a whole address but no instance of its own, so the service must look for one
    // among the signed-in sessions.
    auto s = deletable(EntityType::oracleCloud, address, nullptr);
    try {
        (void)awaitTask(s->deleteFromSearchResultScreen());
        ADD_FAILURE() << "deleted without an instance";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("No oracleCloud instance is signed in"))) << e.what();
    }
    // Two sessions are signed in but only one is of the record's kind, which makes the choice
    // certain.
    SessionState::instance().activeSessions << served(EntityType::sapHanaCloud, QStringLiteral("SAP"))
                                            << served(EntityType::oracleCloud, QStringLiteral("ORA1"));
    EXPECT_EQ(awaitTask(s->deleteFromSearchResultScreen()), QStringLiteral("{}"));
    // One request in all, so the earlier attempt without an instance sent nothing.
    EXPECT_EQ(server.requests().size(), 1u);

    // With two sessions of the same kind there is no certain choice, and the service must refuse
    // instead of taking the first.
    SessionState::instance().activeSessions << served(EntityType::oracleCloud, QStringLiteral("ORA2"));
    try {
        (void)awaitTask(s->deleteFromSearchResultScreen());
        ADD_FAILURE() << "deleted on a guessed instance";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("2 oracleCloud instances"))) << e.what();
    }
    // The instance code in the definition settles it between the two.
    s->formHeader()->entityDefinition->entityInstanceCode = QStringLiteral("ORA2");
    EXPECT_EQ(awaitTask(s->deleteFromSearchResultScreen()), QStringLiteral("{}")) << "the record's own instance";
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(FormServiceDelete, HooksWrapTheDeleteAndARefusalStopsItBeforeAnythingIsSent)
{
    server.route("DELETE", "/orders/7", FakeResponse::json("{}", 200));
    auto s = deletable(EntityType::oracleCloud, url(QStringLiteral("/orders/7")), served(EntityType::oracleCloud, QStringLiteral("ORA")));
    // Both hooks are given a text, as a hook without one does not run.
    s->formHeader()->menuPath->beforeDelete = QStringLiteral("check()");
    s->formHeader()->menuPath->afterDelete = QStringLiteral("done()");
    EXPECT_EQ(awaitTask(s->deleteFromSearchResultScreen()), QStringLiteral("{}"));
    EXPECT_EQ(hookRuns, (QStringList{QStringLiteral("beforeDelete:check()"), QStringLiteral("afterDelete:done()")}));

    hookRuns.clear();
    server.clearRequests();
    // The refusal is set on the document directly. The beforeDelete hook still runs, and the
    // service reads the status after it and stops there.
    s->formHeader()->status = FormHeaderStatus::accessDenied;
    s->formHeader()->statusMessage = QStringLiteral("Closed orders stay");
    // The refusal is returned as text and not thrown: a fixed sentence followed by the document's
    // own status message.
    EXPECT_EQ(awaitTask(s->deleteFromSearchResultScreen()), QStringLiteral("Custom validation failed.\n Closed orders stay"));
    EXPECT_TRUE(server.requests().empty());
    // Only the first hook ran; afterDelete belongs to a delete that took place.
    EXPECT_EQ(hookRuns, QStringList{QStringLiteral("beforeDelete:check()")});
}

TEST_F(FormServiceDelete, LocalAndOtherKindsNeverReachABackEnd)
{
    auto local = service(EntityType::local, QStringLiteral("menu_path"));
    EXPECT_EQ(awaitTask(local->deleteFromSearchResultScreen()), QStringLiteral("true"));
    // The repository can answer yes, no or nothing. Nothing is reported as "false", so the caller
    // does not treat an undecided delete as done.
    repo.localDeleteAnswer = std::nullopt;
    EXPECT_EQ(awaitTask(local->deleteFromSearchResultScreen()), QStringLiteral("false")) << "an undecided delete is no success";
    EXPECT_EQ(repo.calls, (QStringList{QStringLiteral("deleteLocalEntityDetails"), QStringLiteral("deleteLocalEntityDetails")}));

    // This form has an instance on the fake server, so a missing connection is not the reason for
    // the "false": its kind has no delete here.
    auto other = service(EntityType::zanREST, QStringLiteral("orders"), served(EntityType::zanREST, QStringLiteral("ZAN")));
    EXPECT_EQ(awaitTask(other->deleteFromSearchResultScreen()), QStringLiteral("false"));
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
