/*
 * Presses record links through HrefLinkActions and checks both what is sent and what is answered,
 * using local fake servers, a temporary download folder and the test database. The fixture's press
 * helper builds a new action object over the shared file helper and notices, then waits for its
 * task. A server link uses the instance passed in, or else one found from the document and the
 * signed-in sessions, and must stay within the service of the record's entity. Failed requests and
 * refused links come back as a Value with an error entry, while malformed local links throw. The
 * last two tests need no fixture and cover the rules for new lines and for column input kinds.
 */
#include "core/session/session_state.h"
#include "support/held_address.h"
#include "core/session/settings_state.h"
#include "core/loader/backend_fixture.h"

#include "core/db/db_error.h"
#include "core/document/form_header.h"
#include "core/form/href_link_actions.h"
#include "core/foundation/file_utils.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Stands in for the user interface: a notice is stored and the task finishes at once, so a
// download never waits for anyone to close a message.
class RecordingNotices : public LinkActionNotices {
public:
    QCoro::Task<void> showFileSaved(QObject *, FileSavedNotice notice) override
    {
        shown.push_back(std::move(notice));
        co_return;
    }
    // Grows with each saved file, so a test that presses several times must clear it before
    // counting.
    std::vector<FileSavedNotice> shown;
};

class HrefLinkActionsTest : public BackendFixture {
protected:
    // Only the downloads folder is given a place; the other three locations answer with nothing,
    // which leaves the temporary folder as the one place a file can be saved.
    HrefLinkActionsTest()
    {
        FileLocations locations;
        // The folder's path is read when the lambda is called, so the lambda must not outlive this
        // fixture.
        locations.downloads = [this] { return std::optional(m_downloads.path()); };
        locations.temporary = [] { return std::nullopt; };
        locations.documents = [] { return std::nullopt; };
        locations.appSupport = [] { return std::nullopt; };
        m_files = std::make_unique<FileUtils>(locations);
    }

    // The entity is purchaseOrders under fscmRestApi whatever the kind, so a test that needs
    // another service path has to build its own definition.
    std::shared_ptr<FormHeader> documentOf(EntityType kind, Value formData = Value::object())
    {
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("purchaseOrders"), QStringLiteral("fscmRestApi"), kind);
        return FormHeader::withData(std::make_shared<Value>(std::move(formData)), std::move(definition));
    }
    // Signs an instance in, as the login road does.
    static void signIn(const std::shared_ptr<AppInstance> &instance)
    {
        SessionState::instance().activeSessions.append(instance);
    }
    // The action object is a local that the task works on, so the task has to be finished before
    // this returns; awaitTask sees to that. Without an instance, the code under test must find one
    // from the document and the sessions.
    std::optional<Value> press(QString link, std::shared_ptr<FormHeader> document,
                               std::optional<HrefLinkAction> action = {}, std::optional<HrefLinkType> type = {},
                               std::shared_ptr<AppInstance> instance = {})
    {
        HrefLinkActions actions(*m_files, &notices);
        return awaitTask(actions.completeHrefLinkAction(nullptr, std::move(link), std::move(instance),
                                                        std::move(document), action, type));
    }
    // Keeps "no answer at all" apart from an empty object, which prints as {}.
    QString dump(const std::optional<Value> &v) const { return v ? value::dump(*v) : QStringLiteral("<none>"); }
    // The service of documentOf's purchase orders on instanceOf's Oracle instance, as its links name it.
    QString inService(const QString &path) const { return url(kService + path); }

    static inline const QString kService = QStringLiteral("/fscmRestApi/resources/11.13.18.05/");

    // Declared before m_files and therefore destroyed after it, so the folder outlasts the file
    // helper that refers to it.
    TempDir m_downloads;
    std::unique_ptr<FileUtils> m_files;
    RecordingNotices notices;
};

TEST_F(HrefLinkActionsTest, AnActionIsPostedToTheRecordAndItsAnswerReadByStatus)
{
    struct Case {
        int status;
        QByteArray body;
        QString answer;
    };
    // A list of objects is merged into one with later keys winning: a is 1, then 3, so 3 stays. An
    // empty 204 gets a fixed message. A failure puts the body's text under error, or "HTTP 401"
    // when the body is empty; a JSON object, as in the 404 row, keeps its own entries and gains
    // the error beside them.
    const std::vector<Case> cases{
        {200, R"({"result":"ok"})", R"({"result":"ok"})"},
        {201, R"([{"a":1},{"b":2},{"a":3}])", R"({"a":3,"b":2})"},
        {204, "", R"({"message":"Action is successfully completed "})"},
        {400, "Quantity is missing", R"({"error":"Action Message : Quantity is missing "})"},
        {401, "", R"({"error":"Action Message : HTTP 401 "})"},
        {404, R"({"title":"Not Found"})", R"({"title":"Not Found","error":"Action Message : {\"title\":\"Not Found\"} "})"},
        {500, "Server down", R"({"error":"Action Message : Server down "})"},
    };
    const auto instance = instanceOf(EntityType::oracleCloud);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // Each case gives the same address another reply, so the old route goes first; clearing
        // the requests lets the count below be exactly one.
        server.clearRoutes();
        server.clearRequests();
        FakeResponse reply{.status = c.status, .body = c.body};
        // Only bodies that look like JSON are labelled as such; the plain texts go out without
        // that header.
        if (c.body.startsWith('{') || c.body.startsWith('['))
            reply.withHeader("Content-Type", "application/json");
        // The route is the record's own address, without /action/submit, so a request sent to the
        // uncut link would not reach this reply.
        server.route("POST", (kService + QStringLiteral("purchaseOrders/300")).toLatin1(), reply);
        const std::optional<Value> answer =
            press(inService(QStringLiteral("purchaseOrders/300/action/submit")), documentOf(EntityType::oracleCloud),
                  HrefLinkAction::post, HrefLinkType::action, instance);
        EXPECT_EQ(dump(answer), c.answer);
        ASSERT_EQ(server.requests().size(), 1u);
        // The action's name leaves the address and travels in the body instead.
        EXPECT_EQ(server.requests().front().body, QByteArray(R"({"name":"submit"})"));
    }
}

TEST_F(HrefLinkActionsTest, AnActionAnsweredWithARedirectOrASignInPageIsAFailure)
{
    const QByteArray page("<!DOCTYPE html><html><body>Sign in</body></html>");
    // The middle reply has status 200, so the status alone cannot settle success; its HTML content
    // has to be noticed. The last one is a redirect that names no target.
    const std::vector<std::pair<const char *, FakeResponse>> cases{
        {"redirect to sign-in", FakeResponse::text("", 302).withHeader("Location", "/login")},
        {"sign-in page", FakeResponse{.status = 200, .headers = {{"Content-Type", "text/html"}}, .body = page}},
        {"see other", FakeResponse::text("", 303)},
    };
    const auto instance = instanceOf(EntityType::oracleCloud);
    for (const auto &[name, reply] : cases) {
        SCOPED_TRACE(name);
        server.clearRoutes();
        server.route("POST", (kService + QStringLiteral("purchaseOrders/300")).toLatin1(), reply);
        // Lets the redirect lead to a page that answers 200. Following it and taking that status
        // at its word would turn a lost session into a success.
        server.route("GET", "/login", FakeResponse{.status = 200, .headers = {{"Content-Type", "text/html"}}, .body = page});
        const std::optional<Value> answer =
            press(inService(QStringLiteral("purchaseOrders/300/action/submit")), documentOf(EntityType::oracleCloud),
                  HrefLinkAction::post, HrefLinkType::action, instance);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->contains("error")) << dump(answer).toStdString();
        // The success text is reported under message, so its absence shows that the failure was
        // not also announced as done.
        EXPECT_FALSE(answer->contains("message")) << dump(answer).toStdString();
    }
}

TEST_F(HrefLinkActionsTest, TheAddressIsCutOnlyForARealActionLink)
{
    struct Case {
        const char *link;
        const char *postedTo;
        const char *name;
    };
    // The address loses its tail only when a whole piece named action is followed by a name. With
    // xaction, or with no such piece, the link is posted to as it stands and its last piece still
    // becomes the name; a link that ends in action/ also stays whole and has an empty name.
    const std::vector<Case> cases{
        {"purchaseOrders/300/action/submit", "purchaseOrders/300", "submit"},
        {"purchaseOrders/300/xaction/submit", "purchaseOrders/300/xaction/submit", "submit"},
        {"purchaseOrders/300/approve", "purchaseOrders/300/approve", "approve"},
        {"purchaseOrders/300/action/", "purchaseOrders/300/action/", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        // This test registers no route and ignores the answer, because only the recorded request
        // matters. The clearing keeps front() below on the current case.
        server.clearRequests();
        press(inService(QString::fromLatin1(c.link)), documentOf(EntityType::oracleCloud), HrefLinkAction::post,
              HrefLinkType::action, instanceOf(EntityType::oracleCloud));
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests().front().path(), (kService + QString::fromLatin1(c.postedTo)).toLatin1());
        // An empty name is dropped with the other empty values before posting.
        const Value body = value::parse(server.requests().front().body).value_or(Value::object());
        // The default of an empty string lets a body without a name match the last case, where the
        // expected name is empty.
        EXPECT_EQ(body.value("name", std::string()), std::string(c.name));
    }
}

TEST_F(HrefLinkActionsTest, ADynamicsActionIsAlwaysPostedAsABoundAction)
{
    // The bound action is addressed as the record's path, then Microsoft.NAV. and the action's
    // name, so Confirm ends up as Microsoft.NAV.Confirm.
    server.route("POST", "/data/SalesOrders('1')/Microsoft.NAV.Confirm", FakeResponse::text("", 204));
    const auto document = documentOf(EntityType::msDynamics);
    document->fullEntityPath = heldServerLink(url(QStringLiteral("/data/SalesOrders('1')")));
    // The link is a bare name, so the address has to come from the document's fullEntityPath. The
    // action passed is get, yet a POST is expected below.
    const auto answer = press(QStringLiteral("Confirm"), document, HrefLinkAction::get, HrefLinkType::action,
                              instanceOf(EntityType::msDynamics));
    EXPECT_EQ(dump(answer), QStringLiteral(R"({"message":"Action is successfully completed "})"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().method, QByteArray("POST"));
}

TEST_F(HrefLinkActionsTest, AReadAnswersItsItemsOrTheFailure)
{
    struct Case {
        const char *what;
        FakeResponse reply;
        QString answer;
    };
    // Readers of the answer can count on items: a bare list or a single object is wrapped in it,
    // while an object that already has items passes through with its other entries. Text gives an
    // empty object. The 404 carries a well-formed items list and still has to come out as an
    // error, so the status is weighed before the shape.
    const std::vector<Case> cases{
        {"a list", FakeResponse::json(R"([1,2])"), R"({"items":[1,2]})"},
        {"an object with items", FakeResponse::json(R"({"items":[1],"count":1})"), R"({"items":[1],"count":1})"},
        {"another object", FakeResponse::json(R"({"id":7})"), R"({"items":{"id":7}})"},
        {"text", FakeResponse::text("hello"), R"({})"},
        {"a missing record", FakeResponse::json(R"({"items":[]})", 404), R"({"error":"Action Message : {\"items\":[]} "})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRoutes();
        server.route("GET", (kService + QStringLiteral("purchaseOrders/300/child/lines")).toLatin1(), c.reply);
        EXPECT_EQ(dump(press(inService(QStringLiteral("purchaseOrders/300/child/lines")), documentOf(EntityType::oracleCloud), {},
                             HrefLinkType::child, instanceOf(EntityType::oracleCloud))),
                  c.answer);
    }
}

TEST_F(HrefLinkActionsTest, ADownloadIsSavedByteForByteUnderItsOwnBaseName)
{
    struct Case {
        const char *disposition;
        QString savedAs; // empty: a generated name
    };
    // The extended filename* wins over the plain one even when it comes first, and its %C3%A9
    // decodes to é. Folder pieces are cut off, so ../../x.pdf becomes x.pdf. Two dots leave no
    // usable name, and a generated one takes its place.
    const std::vector<Case> cases{
        {"attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf; filename=\"fallback.pdf\"", QStringLiteral("résumé.pdf")},
        {"attachment; filename=\"../../x.pdf\"", QStringLiteral("x.pdf")},
        {"attachment; filename=\"..\"", QString()},
    };
    // The length is passed because the byte at index 4 is zero, where a plain C string would end;
    // 15 also counts the literal's closing zero. The bytes ff and fe are not valid UTF-8, so a
    // detour through text would change the file.
    const QByteArray bytes("%PDF\x00\xff\xfe binary", 15);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.disposition);
        server.clearRoutes();
        server.route("GET", (kService + QStringLiteral("purchaseOrders/300/child/attachment")).toLatin1(),
                     FakeResponse{.body = bytes}.withHeader("Content-Disposition", c.disposition));
        // Notices from earlier cases would otherwise break the count of one below.
        notices.shown.clear();
        const std::optional<Value> answer = press(inService(QStringLiteral("purchaseOrders/300/child/attachment")),
                                                  documentOf(EntityType::oracleCloud), {}, HrefLinkType::self,
                                                  instanceOf(EntityType::oracleCloud));
        // The next line dereferences the answer, so a missing one must stop the test here.
        ASSERT_TRUE(answer && answer->contains("message")) << dump(answer).toStdString();
        const QString message = value::toQString((*answer)["message"]);
        ASSERT_TRUE(message.startsWith(QStringLiteral("File is saved to ")));
        // The prefix "File is saved to " is 17 characters long, so the remainder is the path.
        const QFileInfo saved(message.mid(17));
        EXPECT_EQ(saved.absolutePath(), QFileInfo(m_downloads.path()).absoluteFilePath()) << "never outside the folder";
        if (c.savedAs.isEmpty())
            EXPECT_TRUE(saved.fileName().startsWith(QStringLiteral("zandoro_"))) << saved.fileName().toStdString();
        else
            EXPECT_EQ(saved.fileName(), c.savedAs);
        QFile file(saved.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        ASSERT_EQ(notices.shown.size(), 1u);
        EXPECT_EQ(notices.shown.front().title, QStringLiteral("File DownLoad"));
        // The notice and the returned message must carry the same path, whatever name was chosen.
        EXPECT_EQ(notices.shown.front().message, message);
    }
}

TEST_F(HrefLinkActionsTest, DownloadNamesFollowTheHeaderRules)
{
    struct Case {
        const char *header;
        std::optional<QString> name;
    };
    // Inside quotes a semicolon does not end the name and a backslash escapes the next character.
    // The parameter's name may be in any case, and an unknown character set in filename* falls
    // back to filename. Both kinds of slash separate folders: the doubled backslashes are first
    // unescaped to C:\temp\evil.exe, then cut to evil.exe. A line break, an empty name, a lone dot
    // or a name ending in a slash gives no name at all.
    const std::vector<Case> cases{
        {"attachment; filename=\"plain.csv\"", QStringLiteral("plain.csv")},
        {"attachment; filename=token.txt", QStringLiteral("token.txt")},
        {"attachment; filename=\"semi;colon.txt\"", QStringLiteral("semi;colon.txt")},
        {"attachment; filename=\"a\\\"b.txt\"", QStringLiteral("a\"b.txt")},
        {"attachment; FILENAME*=utf-8'en'%E2%82%AC.txt", QStringLiteral("€.txt")},
        {"attachment; filename*=unknown''x.txt; filename=\"y.txt\"", QStringLiteral("y.txt")},
        {"attachment; filename=\"C:\\\\temp\\\\evil.exe\"", QStringLiteral("evil.exe")},
        {"attachment; filename=\"line\nbreak.txt\"", std::nullopt},
        // Bidirectional controls are dropped, so the name shows the extension the file really has.
        {"attachment; filename=\"invoice\u202Efdp.exe\"", QStringLiteral("invoicefdp.exe")},
        {"attachment; filename*=utf-8''report%E2%81%A6txt.exe%E2%81%A9", QStringLiteral("reporttxt.exe")},
        {"attachment; filename=\"\u202E\u202C\"", std::nullopt},
        {"attachment; filename=\"\"", std::nullopt},
        {"attachment; filename=\".\"", std::nullopt},
        {"attachment; filename=\"dir/\"", std::nullopt},
        {"attachment", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        // Some rows hold characters beyond ASCII, such as the direction marks, so the header has
        // to be read as UTF-8.
        EXPECT_EQ(HrefLinkActions::downloadFileName(QString::fromUtf8(c.header)), c.name);
    }
    // The content type alone can mark a reply as a file, with no disposition present; an inline
    // disposition does not.
    EXPECT_TRUE(HrefLinkActions::checkIfFileData({{QStringLiteral("content-type"), QStringLiteral("application/file_download")}}));
    EXPECT_FALSE(HrefLinkActions::checkIfFileData({{QStringLiteral("content-disposition"), QStringLiteral("inline")}}));
}

TEST_F(HrefLinkActionsTest, RequestsGoToTheDocumentsOwnInstanceAndNowhereElse)
{
    // A second server plays the other host. It would answer the same record path, so a request
    // that strayed there would show up in both its reply and its request list.
    FakeHttpServer foreign;
    const QByteArray record = (kService + QStringLiteral("purchaseOrders/300")).toLatin1();
    foreign.route("POST", record, FakeResponse::json(R"({"stolen":true})"));
    server.route("POST", record, FakeResponse::json(R"({"result":"ok"})"));

    const auto own = instanceOf(EntityType::oracleCloud, 3);
    own->instanceName = QStringLiteral("Production");
    auto other = instanceOf(EntityType::oracleCloud, 4);
    other->instanceName = QStringLiteral("Test");
    other->hostName = foreign.url().toString(QUrl::StripTrailingSlash);
    signIn(own);
    signIn(other); // the later login of the same kind

    const auto document = documentOf(EntityType::oracleCloud);
    // The code is matched against an instance's name: Production picks the first login, although
    // another of the same kind was signed in after it.
    document->entityDefinition->entityInstanceCode = QStringLiteral("Production");
    EXPECT_EQ(dump(press(inService(QStringLiteral("purchaseOrders/300/action/submit")), document, HrefLinkAction::post,
                         HrefLinkType::action)),
              QStringLiteral(R"({"result":"ok"})"));

    // A link to another host is not followed, whatever it is; nor one of the own host that
    // climbs elsewhere. The user is told that nothing was sent.
    const QString refusedAction = QStringLiteral(
        R"({"error":"Action Message : The link leads outside the record's service on its instance; nothing was sent. "})");
    // The path is the very one that was just accepted, so only the host can be the reason for the
    // refusal.
    const QString elsewhere = foreign.url(kService + QStringLiteral("purchaseOrders/300/action/submit")).toString();
    EXPECT_EQ(dump(press(elsewhere, document, HrefLinkAction::post, HrefLinkType::action)), refusedAction);
    for (const QString &bent : {inService(QStringLiteral("purchaseOrders/300/../../../../admin/action/submit")),
                                inService(QStringLiteral("purchaseOrders/300/%2E%2E/%2E%2E/%2E%2E/%2E%2E/admin/action/submit"))})
        EXPECT_EQ(dump(press(bent, document, HrefLinkAction::post, HrefLinkType::action)), refusedAction)
            << bent.toStdString();
    // A read reports the bare sentence, while an action wraps the same sentence in "Action Message
    // : ".
    EXPECT_EQ(dump(press(foreign.url(kService + QStringLiteral("purchaseOrders/300")).toString(), document, {},
                         HrefLinkType::self)),
              QStringLiteral(R"({"error":"The link leads outside the record's service on its instance; nothing was sent."})"));

    // Without its own instance signed in and two of its kind, there is no instance to ask: the
    // action and the read say which instance is missing instead of answering nothing.
    document->entityDefinition->entityInstanceCode = QStringLiteral("Staging");
    // The text holds both reasons: the named instance is missing, and the two that are signed in
    // leave no single one to fall back on.
    const QString several = QStringLiteral(
        "The instance Staging is not signed in. 2 oracleCloud instances are signed in and the record does not say which one "
        "it belongs to");
    EXPECT_EQ(dump(press(inService(QStringLiteral("purchaseOrders/300/action/submit")), document, HrefLinkAction::post,
                         HrefLinkType::action)),
              QStringLiteral(R"({"error":"Action Message : %1 "})").arg(several));
    EXPECT_EQ(dump(press(inService(QStringLiteral("purchaseOrders/300/child/lines")), document, {}, HrefLinkType::child)),
              QStringLiteral(R"({"error":"%1"})").arg(several));
    // With no sessions left and no code on the record, the message changes to one that names only
    // the kind.
    SessionState::instance().activeSessions.clear();
    document->entityDefinition->entityInstanceCode.reset();
    EXPECT_EQ(dump(press(inService(QStringLiteral("purchaseOrders/300/child/lines")), document, {}, HrefLinkType::child)),
              QStringLiteral(R"({"error":"No oracleCloud instance is signed in, so the record cannot be reached"})"));
    // The requests are not cleared in this test, so the single one is the accepted action at the
    // start; each later press sent nothing to either server.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(foreign.requests().empty());
}

// Every kind of link a record's buttons follow (an Oracle child, action or upload link, an SAP
// deferred reference, a ServiceNow reference) goes through the one rule for a server's links: it is
// acted on inside the service of the record's entity, or refused with nothing sent. A link into
// another service on the same host (the instance's credentials would act there), one that climbs
// out, or the service root itself is refused; the server sees no request outside the service.
TEST_F(HrefLinkActionsTest, LinkButtonsOfEveryKindActOnlyInsideTheRecordsService)
{
    struct Kind {
        const char *name;
        EntityType type;
        QString entity;  // the document's entity path
        QString prefix;  // the definition's path prefix
        QString service; // the service's path on the host, as its links name it
        std::optional<HrefLinkAction> action;
        HrefLinkType linkType;
    };
    // The three Oracle rows share a service and differ in what the button does, so reading,
    // posting and deleting face the same limit. For SAP and ServiceNow the service path comes from
    // the definition's prefix instead.
    const std::vector<Kind> kinds{
        {"oracle child", EntityType::oracleCloud, QStringLiteral("purchaseOrders"), {}, kService, {}, HrefLinkType::child},
        {"oracle action", EntityType::oracleCloud, QStringLiteral("purchaseOrders"), {}, kService, HrefLinkAction::post,
         HrefLinkType::action},
        {"oracle delete action", EntityType::oracleCloud, QStringLiteral("purchaseOrders"), {}, kService,
         HrefLinkAction::delete_, HrefLinkType::action},
        {"sap deferred", EntityType::sapHanaCloud, QStringLiteral("A_PurchaseOrder"), QStringLiteral("sap/API_PO_SRV/"),
         QStringLiteral("/sap/API_PO_SRV/"), {}, HrefLinkType::self},
        {"servicenow reference", EntityType::serviceNow, QStringLiteral("incident"), QStringLiteral("api/now/table/"),
         QStringLiteral("/api/now/table/"), {}, HrefLinkType::child},
    };
    struct Link {
        const char *name;
        QString path; // on the instance's own host; "%s" stands for the service's path
        bool followed;
    };
    // Three steps up undo the three pieces of Oracle's or ServiceNow's service path and more than
    // the two of SAP's, so the climbing links land on /hcmRestApi in each case. The service root
    // is refused too, since it names no record.
    const std::vector<Link> links{
        {"a record of the service", QStringLiteral("%sOrders/300/child/lines"), true},
        {"another service on the same host", QStringLiteral("/hcmRestApi/resources/11.13.18.05/employees/1"), false},
        {"climbing out of the service", QStringLiteral("%s../../../hcmRestApi/employees/1"), false},
        {"climbing out, encoded", QStringLiteral("%s%2E%2E/%2E%2E/%2E%2E/hcmRestApi/employees/1"), false},
        {"the service root", QStringLiteral("%s"), false},
        {"the host's root", QStringLiteral("/"), false},
    };
    for (const Kind &k : kinds) {
        const auto instance = instanceOf(k.type);
        auto definition = std::make_shared<EntityDefinition>(k.entity, QStringLiteral("fscmRestApi"), k.type);
        // An empty prefix is not assigned, so the Oracle definitions keep whatever they were built
        // with.
        if (!k.prefix.isEmpty())
            definition->pathPreFix = k.prefix;
        for (const Link &l : links) {
            SCOPED_TRACE(std::string(k.name) + ": " + l.name);
            server.clearRequests();
            server.clearRoutes();
            // The path is copied first, because replace changes the string it is called on and the
            // table is reused for the next kind.
            const QString path = QString(l.path).replace(QStringLiteral("%s"), k.service);
            const auto document = FormHeader::withData(std::make_shared<Value>(Value::object()), definition);
            const std::optional<Value> answer = press(url(path), document, k.action, k.linkType, instance);
            ASSERT_TRUE(answer.has_value());
            // Checked for followed links as well: it is not enough that a request was made, it
            // must also have stayed under the service's path.
            for (const RecordedRequest &request : server.requests())
                EXPECT_TRUE(request.path().startsWith(k.service.toLatin1())) << request.path().constData();
            // This test routes no reply, so for a followed link only the fact that one request
            // went out is checked, not the content of the answer.
            if (l.followed) {
                EXPECT_EQ(server.requests().size(), 1u);
                continue;
            }
            EXPECT_TRUE(server.requests().empty());
            EXPECT_TRUE(dump(answer).contains(QStringLiteral("nothing was sent"))) << dump(answer).toStdString();
        }
    }
}

TEST_F(HrefLinkActionsTest, TheSapReadTakesTheStatusOfItsOwnReply)
{
    struct Case {
        FakeResponse reply;
        QString answer;
    };
    // SAP wraps its data in d, and a list once more in results; both layers are removed, so the
    // callers see the same items entry as in the other reads. The 404 body is JSON as well, and is
    // reported as an error with its text quoted inside.
    const std::vector<Case> cases{
        {FakeResponse::json(R"({"d":{"results":[{"Item":"10"}]}})"), R"({"items":[{"Item":"10"}]})"},
        {FakeResponse::json(R"({"d":{"Item":"10"}})"), R"({"items":{"Item":"10"}})"},
        {FakeResponse::json(R"({"error":{"code":"404"}})", 404), R"({"error":"Action Message : {\"error\":{\"code\":\"404\"}} "})"},
    };
    for (const Case &c : cases) {
        server.clearRoutes();
        server.route("GET", "/sap/A_PurchaseOrder('1')/to_Item", c.reply);
        EXPECT_EQ(dump(press(url(QStringLiteral("/sap/A_PurchaseOrder('1')/to_Item")),
                             documentOf(EntityType::sapHanaCloud), {}, HrefLinkType::child,
                             instanceOf(EntityType::sapHanaCloud))),
                  c.answer);
    }
    server.clearRoutes();
    // A login page served as plain text is no JSON, and here the read throws instead of returning
    // an error entry.
    server.route("GET", "/sap/x", FakeResponse::text("<html>login</html>"));
    EXPECT_ANY_THROW(press(url(QStringLiteral("/sap/x")), documentOf(EntityType::sapHanaCloud), {}, HrefLinkType::child,
                           instanceOf(EntityType::sapHanaCloud)));
}

TEST_F(HrefLinkActionsTest, LocalLinksReadOnlyRealTablesAndColumnsWithBoundValues)
{
    // The second code contains a quote character, which would end the string early if the link's
    // value were pasted into the SQL text.
    for (const char *code : {"PO", "O'Brien"}) {
        SqlParams params{Value("Purchasing"), Value(code), Value("SCM")};
        DbConnection::instance().executeOrThrow(
            QStringLiteral("INSERT INTO module (module_name, module_code, module_type) VALUES (?1, ?2, ?3)"), params);
    }
    const auto document = documentOf(EntityType::local);
    // The pieces of a local link are the table, then pairs of column and value. No instance is
    // passed, as the rows come from the local database.
    const auto rows = press(QStringLiteral("module/module_code/O'Brien"), document, HrefLinkAction::localGet);
    ASSERT_TRUE(rows && rows->is_array());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0]["module_code"], "O'Brien");
    // A table without any pair returns all of its rows, here the two inserted above.
    EXPECT_EQ(press(QStringLiteral("module"), document, HrefLinkAction::localGet)->size(), 2u);
    // An empty link gives no answer at all, which is different from an empty list.
    EXPECT_EQ(dump(press(QString(), document, HrefLinkAction::localGet)), QStringLiteral("<none>"));

    struct Hostile {
        const char *link;
        bool dbError; // else: the segments do not pair up
    };
    // The first four name something that is not accepted as a table or column, and fail as
    // database errors. That includes sqlite_master, which SQLite does have. The last has a column
    // but no value, so it is refused as a malformed link.
    for (const Hostile &h : std::vector<Hostile>{{"module; DROP TABLE module/module_code/x", true},
                                                 {"module/module_code = module_code OR 1/x", true},
                                                 {"sqlite_master/type/table", true},
                                                 {"no_such_table", true},
                                                 {"module/module_code", false}}) {
        SCOPED_TRACE(h.link);
        if (h.dbError)
            EXPECT_THROW(press(QString::fromLatin1(h.link), document, HrefLinkAction::localGet), DbError);
        else
            EXPECT_THROW(press(QString::fromLatin1(h.link), document, HrefLinkAction::localGet), std::invalid_argument);
    }
    EXPECT_EQ(press(QStringLiteral("module"), document, HrefLinkAction::localGet)->size(), 2u) << "nothing dropped";
}

TEST_F(HrefLinkActionsTest, LocalSettingsTakeTheCompanyFromTheDocument)
{
    // The settings are pointed at a file in the test's own folder, so the preferences of the user
    // running the tests are not touched.
    SettingsState::instance().prefs = std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    const auto company = documentOf(EntityType::msDynamicsBusiness, Value{{"id", "c-42"}, {"name", "CRONUS"}});
    // The link says which setting to write, and the document supplies the value: its name entry
    // for D365bcCompanyName, its id entry for D365bcCompanyId. Success is an empty object.
    EXPECT_EQ(dump(press(QStringLiteral("D365bcCompanyName"), company, HrefLinkAction::localUpdate)), QStringLiteral("{}"));
    press(QStringLiteral("D365bcCompanyId"), company, HrefLinkAction::localUpdate);
    EXPECT_EQ(SettingsState::instance().d365bcCompanyName, QStringLiteral("CRONUS"));
    EXPECT_EQ(SettingsState::instance().d365bcCompanyId, QStringLiteral("c-42"));
    // The value has to reach the stored preferences too, and not just the state in memory.
    EXPECT_EQ(SettingsState::instance().prefs->value(QStringLiteral("D365bcCompanyName")).toString(), QStringLiteral("CRONUS"));

    // The number 7 is not turned into text; the press throws, and the company set earlier must
    // still be there afterwards.
    const auto nameless = documentOf(EntityType::msDynamicsBusiness, Value{{"name", 7}});
    EXPECT_THROW(press(QStringLiteral("D365bcCompanyName"), nameless, HrefLinkAction::localUpdate), std::invalid_argument);
    EXPECT_EQ(SettingsState::instance().d365bcCompanyName, QStringLiteral("CRONUS"));
}

TEST(LineRules, NewLinesFollowTheAllowedOperations)
{
    struct Case {
        const char *what;
        std::optional<EntityType> kind; // absent: no definition
        std::optional<int> allowPost;
        std::optional<int> allowPatch;
        bool enabled;
    };
    // Without a definition no line can be added, while a local entity allows it even with both
    // operations at 0. For the others only an explicit 0 counts as off: post 0 with patch absent
    // is still enabled, post 0 with patch 0 is not.
    for (const Case &c : std::vector<Case>{{"no definition", std::nullopt, {}, {}, false},
                                           {"local", EntityType::local, 0, 0, true},
                                           {"both off", EntityType::oracleCloud, 0, 0, false},
                                           {"post off, patch absent", EntityType::oracleCloud, 0, {}, true},
                                           {"post on", EntityType::oracleCloud, 1, 0, true}}) {
        SCOPED_TRACE(c.what);
        const auto document = FormHeader::noParams();
        // The first row skips this block, which leaves the document without any definition.
        if (c.kind) {
            document->entityDefinition = std::make_shared<EntityDefinition>(QStringLiteral("x"), std::nullopt, *c.kind);
            document->entityDefinition->allowPost = c.allowPost;
            document->entityDefinition->allowPatch = c.allowPatch;
        }
        // The first argument is false in all rows, so the differences come from the definition
        // alone.
        EXPECT_EQ(HrefLinkActions::checkCreateNewEnabled(false, *document), c.enabled);
    }
}

TEST(LineRules, LineColumnsGetAnInputKindFromTheirNameOrList)
{
    struct Case {
        const char *name;
        bool givenList;
        InputType type;
    };
    // The type is read from the name: OrderDate gives a date and ShipDatetime a date with time, so
    // the longer ending must not be taken for the shorter. Names that are nothing but Date,
    // Datetime or flag stay text fields. Supplier says nothing by itself and becomes a select only
    // when a list is given.
    for (const Case &c : std::vector<Case>{{"OrderDate", false, InputType::date},
                                           {"ShipDatetime", false, InputType::dateTime},
                                           {"Datetime", false, InputType::textField},
                                           {"ActiveFlag", false, InputType::checkBox},
                                           {"flag", false, InputType::textField},
                                           {"isHidden", false, InputType::checkBox},
                                           {"Date", false, InputType::textField},
                                           {"Supplier", true, InputType::select},
                                           {"Supplier", false, InputType::textField}}) {
        SCOPED_TRACE(c.name);
        MenuFormField field(QString::fromLatin1(c.name));
        auto list = c.givenList ? std::make_shared<Value>(Value{{"A", "Acme"}}) : nullptr;
        // The result is written into the field rather than returned. When a list is given, the
        // field must hold that same shared list, as the comparison below is by pointer.
        HrefLinkActions::getFieldTypeForRowListForFormLines(field, list);
        EXPECT_EQ(field.inputType, c.type);
        if (c.givenList)
            EXPECT_EQ(field.selectList, list);
    }
}

} // namespace
