/*
 * Follows the links in a record: which controls they turn into, what pressing or uploading through
 * them does, and how the child rows behind them are edited, added and deleted. The fixture sets up
 * a ShowFormCubit on a plain QObject and collects the names of its states in order. A link's
 * answer becomes a child form kept in the record under the link's address, and ChildFormEntries
 * builds lines over the rows of that child. The dialogs, notices, sessions, open forms and
 * repository factory are shared by the whole process, so a test that changes them has to put them
 * back.
 */
#include "core/shell/delete_outcome.h"
#include "core/loader/backend_fixture.h"

#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/metadata/cache_state.h"
#include "core/form/child_form_entries.h"
#include "core/form/field_value_updates.h"
#include "core/form/line_actions.h"
#include "core/form/form_header_repository.h"
#include "core/form/form_header_service.h"
#include "core/form/link_buttons.h"
#include "core/form/show_form_cubit.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/session/session_state.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the cubit bodies to show without any real widgets. Each body is a bare QObject whose
// parent is owner, so it is freed along with the factory.
class LinkTabBodies : public TabBodyFactory {
public:
    QObject *buildWidget(const TabBodyRequest &) override { return new QObject(&owner); }
    // Hands back the body it was given, without a wrapper, so the margin plays no part in these
    // tests.
    QObject *withMargin(QObject *body, double) override { return body; }
    QObject owner;
};
// Answers each request for a tab's data with a null document and without waiting, so only the link
// buttons bring child forms into these tests.
class LinkNoChildTabs : public ChildTabLoader {
public:
    QCoro::Task<std::shared_ptr<FormHeader>> getDataForOthersTab(std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader>,
                                                                FormViewMode, FormTabTitle) override
    {
        std::shared_ptr<FormHeader> none;
        co_return none;
    }
};
// Shows nothing and writes down the texts. Sheets and snack bars go into one list, so a test sees
// them in the order they came but not which of the two was used.
class LinkSheets : public ShellNotices {
public:
    QStringList texts;
    void showSheet(QObject *, const SheetRequest &request) override { texts << request.text; }
    void showSnackBar(QObject *, const QString &text, const QColor &, std::optional<int>) override { texts << text; }
};

// A tab with its display controller, as the form screen makes it; `tab` is the context the
// controls inside the tab act from.
class ChildLinksTest : public BackendFixture {
protected:
    ChildLinksTest()
    {
        // Each setter returns the service in use until then. Both are kept, because the destructor
        // has to put them back.
        m_previousDialogs = DialogServices::setDialogs(&dialogs);
        m_previousNotices = ShellServices::setNotices(&sheets);
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("purchaseOrders"), QStringLiteral("fscm"),
                                                             EntityType::oracleCloud);
        // The record that the buttons act on; answers end up in its childForms.
        record = FormHeader::withData(std::make_shared<Value>(Value{{"OrderId", 7}}), definition);
        record->entityPath = definition->entityPath;
        ShowFormCubit::Setup setup;
        setup.formHeader = record;
        setup.menuPath = std::make_shared<MenuPath>();
        cubit = new ShowFormCubit(setup, bodies, childTabs, &tab);
        // Naming tab as the context ties the connection to it: Qt drops the connection when tab is
        // destroyed.
        QObject::connect(cubit, &ShowFormCubit::stateChanged, &tab,
                         [this](const ShowFormState &state) { states << stateName(state); });
        // Brings the cubit to the loaded state before a test starts, as it would be with a form on
        // screen. The list is then cleared, so that states.front() is the first state the test
        // itself caused.
        cubit->emitShowFormLoaded(cubit->getFormWidget());
        states.clear();
    }
    // The two services are members of this fixture. Without the restore, the process would go on
    // pointing at objects that are about to be destroyed.
    ~ChildLinksTest() override
    {
        DialogServices::setDialogs(m_previousDialogs);
        ShellServices::setNotices(m_previousNotices);
    }

    // Makes a button whose request reaches no server: it counts the call and gives the answer
    // passed in. An answer of std::nullopt stands for a request that brought nothing back.
    std::shared_ptr<LinkButtons::ChildFormButton> buttonAnswering(std::optional<Value> answer,
                                                                  HrefLinkAction action = HrefLinkAction::get)
    {
        auto button = std::make_shared<LinkButtons::ChildFormButton>();
        button->name = QStringLiteral("lines");
        // After a press, the child form is looked up in the record under this address, not under
        // the button's name.
        button->href = QStringLiteral("https://h/purchaseOrders/7/child/lines");
        button->formHeader = record;
        button->hrefLinkAction = action;
        // The answer is captured by copy and read when the coroutine runs. A lambda's captures
        // live in the lambda object and not in the coroutine, so the function held by the button
        // has to outlast the call.
        button->request = [answer, this](QObject *, QString, std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader>,
                                         std::optional<HrefLinkAction>, std::optional<HrefLinkType>)
            -> QCoro::Task<std::optional<Value>> {
            ++requests;
            co_return answer;
        };
        return button;
    }

    // Members are destroyed in reverse order, so the body factory and the tab loader given to the
    // cubit outlast tab, which was given to it as well.
    LinkTabBodies bodies;
    LinkNoChildTabs childTabs;
    QObject tab;
    ShowFormCubit *cubit = nullptr;
    std::shared_ptr<FormHeader> record;
    // State names in the order they were emitted, since the fixture was set up or the list was
    // last cleared.
    QStringList states;
    // Counts the requests made by buttons from buttonAnswering. It staying at 0 is how a test
    // shows that a child was found in memory.
    int requests = 0;
    ScriptedDialogs dialogs;
    LinkSheets sheets;

private:
    DialogService *m_previousDialogs = nullptr;
    ShellNotices *m_previousNotices = nullptr;
};

// Turns each control into one line of text, so a case can compare kind, name and order in one go.
// A child button for "lines" that fetches reads "button lines child get".
QStringList describeLinkControls(const LinkButtons::LinkControls &controls)
{
    QStringList out;
    for (const auto &c : controls.controls) {
        switch (c.kind) {
        case LinkButtons::LinkControl::Kind::button:
            out << QStringLiteral("button %1 %2 %3").arg(c.name, toValue(c.linkType), toValue(c.action));
            break;
        case LinkButtons::LinkControl::Kind::upload:
            out << QStringLiteral("upload ") + c.href;
            break;
        case LinkButtons::LinkControl::Kind::childEntry:
            out << QStringLiteral("entry ") + c.name;
            break;
        }
    }
    return out;
}

Value linkEntry(const char *rel, const char *name, const char *kind = nullptr, const char *actionType = nullptr)
{
    Value v{{"rel", rel}, {"href", std::string("https://h/") + name}, {"name", name}};
    if (kind)
        v["kind"] = kind;
    if (actionType)
        v["actionType"] = actionType;
    return v;
}

} // namespace

TEST_F(ChildLinksTest, LinksBecomeButtonsByTheirRelationAndKind)
{
    struct Case {
        const char *what;
        QString field;
        Value value;
        // Which sort of button the caller wants; no value means it did not ask for one.
        std::optional<QString> kind;
        QStringList controls;
    };
    // One link of each relation. The self link must produce nothing in either case that uses this
    // list.
    const Value mixed = Value::array({linkEntry("self", "me"), linkEntry("child", "lines"), linkEntry("action", "submit", "x", "POST")});
    // An entry follows the button or upload made from the same link. Asked for no kind, "lines"
    // gets a button and "submit" only an entry; asked for "action", it is "submit" that gets the
    // button and "lines" disappears. In the third case "run" has the kind "collection", and it
    // turns the list over to action buttons: "lines" after it keeps only its entry, while "go"
    // gets a button. "POST" and "patch" come out in small letters.
    const std::vector<Case> cases{
        {"child entries only", QStringLiteral("links"), mixed, std::nullopt,
         {QStringLiteral("button lines child get"), QStringLiteral("entry lines"), QStringLiteral("entry submit")}},
        {"as action buttons", QStringLiteral("links"), mixed, QStringLiteral("action"),
         {QStringLiteral("button submit action post"), QStringLiteral("entry submit")}},
        {"a collection action switches the list", QStringLiteral("links"),
         Value::array({linkEntry("action", "run", "collection"), linkEntry("child", "lines"), linkEntry("action", "go", "x", "patch")}),
         std::nullopt,
         {QStringLiteral("button run action get"), QStringLiteral("entry run"), QStringLiteral("entry lines"),
          QStringLiteral("button go action patch"), QStringLiteral("entry go")}},
        {"an upload is never a button", QStringLiteral("links"), Value::array({linkEntry("child", "docs", "upload")}),
         std::nullopt, {QStringLiteral("upload https://h/docs"), QStringLiteral("entry docs")}},
        {"a reference map", QStringLiteral("caller"), Value{{"link", "https://h/user/1"}}, std::nullopt,
         {QStringLiteral("button caller child get"), QStringLiteral("entry caller")}},
        {"a scalar shows nothing", QStringLiteral("links"), Value(5), std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describeLinkControls(LinkButtons::linkControls(*record, c.field, c.value, c.kind)), c.controls);
    }
    // With no control to show, the placeholder flag tells the caller so.
    EXPECT_TRUE(LinkButtons::linkControls(*record, QStringLiteral("links"), Value(5)).placeholder);
}

// The address of a deferred reference is found whether it comes as a map, as JSON text or as text
// without quotes. In the last form the address starts with the blank that follows the colon.
TEST_F(ChildLinksTest, SapDeferredReferences)
{
    EXPECT_EQ(LinkButtons::sapAddress(Value{{"__deferred", {{"uri", "https://s/A(1)/to_Item"}}}}),
              QStringLiteral("https://s/A(1)/to_Item"));
    EXPECT_EQ(LinkButtons::sapAddress(Value(R"({"__deferred":{"uri":"https://s/x"}})")), QStringLiteral("https://s/x"));
    EXPECT_EQ(LinkButtons::sapAddress(Value("{__deferred: {uri: https://s/y}}")), QStringLiteral(" https://s/y"));
    // A null value has no address in it, so the field gets the placeholder instead of a button.
    EXPECT_TRUE(LinkButtons::sapLinkControls(QStringLiteral("to_Item"), Value()).placeholder);
}

// An upload link is the server's text: it is sent only inside the record's service on the
// instance, at its path; a link into another service on the same host, one that climbs, the
// service root or another host is refused with the reason, and so is any link without an
// instance or definition to hold it against.
TEST_F(ChildLinksTest, UploadLinksResolveOnlyInsideTheRecordsService)
{
    const auto instance = instanceOf(EntityType::oracleCloudSimilar);
    // The definition has the same kind as the instance. Together they tell resolveLink which
    // service the link has to stay in; in these cases that is the one under /ebs.
    const EntityDefinition definition(QStringLiteral("documents"), std::nullopt, EntityType::oracleCloudSimilar);
    struct Case {
        const char *what;
        QString link;
        QString address; // empty: refused
    };
    // A relative link is joined to the service, so documents/1/upload becomes
    // /ebs/documents/1/upload. The climbing one begins with the right path, but its first ".."
    // takes away documents and its second takes away ebs, which leaves /hcm/upload. The check
    // therefore has to look at the path after the dots are worked out, not at how the text begins.
    const std::vector<Case> cases{
        {"a record's upload link", url(QStringLiteral("/ebs/documents/1/upload")), url(QStringLiteral("/ebs/documents/1/upload"))},
        {"relative to the service", QStringLiteral("documents/1/upload"), url(QStringLiteral("/ebs/documents/1/upload"))},
        {"its own query is not carried", url(QStringLiteral("/ebs/documents/1/upload?x=1")),
         url(QStringLiteral("/ebs/documents/1/upload"))},
        {"another service on the same host", url(QStringLiteral("/hcm/employees/1/upload")), {}},
        {"climbing out", url(QStringLiteral("/ebs/documents/../../hcm/upload")), {}},
        {"the service root", url(QStringLiteral("/ebs/")), {}},
        {"another host", QStringLiteral("https://elsewhere.example/ebs/documents/1/upload"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const LinkButtons::ResolvedLink resolved = LinkButtons::resolveLink(c.link, instance.get(), &definition);
        // A refused link has no address object. Reading that as an empty text lets one comparison
        // serve both kinds of case.
        EXPECT_EQ(resolved.address ? resolved.address->text() : QString(), c.address);
        if (c.address.isEmpty())
            EXPECT_TRUE(resolved.refusal.contains(QStringLiteral("outside the record's service")));
    }
    // Both calls use a link that lies inside the service, so the missing instance or the missing
    // definition is the only ground for refusing it.
    EXPECT_FALSE(LinkButtons::resolveLink(url(QStringLiteral("/ebs/documents/1")), nullptr, &definition).address);
    EXPECT_FALSE(LinkButtons::resolveLink(url(QStringLiteral("/ebs/documents/1")), instance.get(), nullptr).address);
}

TEST_F(ChildLinksTest, AnUploadSucceedsOnlyOnA2xxWithoutError)
{
    struct Case {
        const char *what;
        FakeResponse reply;
        bool success;
        QString title; // empty: not looked at; "Upload failed" stands for no title of its own
    };
    // The status alone does not decide. A 200 with an "error" in its body fails, and so does a 200
    // with an HTML page where an answer to the upload was due. When the connection drops after
    // sending, the server may already have the file, so the title says the outcome is unknown and
    // does not claim a failure.
    const std::vector<Case> cases{
        {"created", FakeResponse::json(R"({"id":1})", 201), true},
        {"ok but an error inside", FakeResponse::json(R"({"error":"virus found"})", 200), false},
        {"refused", FakeResponse::text("no", 500), false},
        {"a sign-in page answered 200",
         FakeResponse{.status = 200, .headers = {{"Content-Type", "text/html"}}, .body = "<html><body>Sign in</body></html>"},
         false, QStringLiteral("Upload failed")},
        {"sent, answer cut off", FakeResponse{.dropConnection = true}, false, QStringLiteral("Upload outcome unknown")},
    };
    // The Oracle-style REST services are the ones that take uploads.
    const auto instance = instanceOf(EntityType::oracleCloudSimilar);
    const auto definition =
        std::make_shared<const EntityDefinition>(QStringLiteral("docs"), std::nullopt, EntityType::oracleCloudSimilar);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the reply of the case before, since each case routes the same address.
        server.clearRoutes();
        server.route("POST", "/ebs/docs/1", c.reply);
        const LinkButtons::UploadOutcome outcome = awaitTask(LinkButtons::uploadFile(
            instance, definition, url(QStringLiteral("/ebs/docs/1")), UploadFile{QStringLiteral("a.txt"), "hello"}));
        EXPECT_EQ(outcome.success, c.success) << outcome.message.toStdString();
        if (!c.title.isEmpty())
            EXPECT_EQ(outcome.title.isEmpty() ? QStringLiteral("Upload failed") : outcome.title, c.title);
    }
    // The uploads above did reach the server. Clearing them makes the empty list checked below
    // speak for the refused links alone.
    server.clearRequests();
    // Another host, and another service on the right host. Both must be turned down before a
    // request is made, since the file's contents would travel with it.
    for (const QString &away : {QStringLiteral("https://elsewhere.example/ebs/docs/1"), url(QStringLiteral("/hcm/docs/1"))}) {
        const LinkButtons::UploadOutcome refused =
            awaitTask(LinkButtons::uploadFile(instance, definition, away, UploadFile{QStringLiteral("a.txt"), "hello"}));
        EXPECT_FALSE(refused.success);
        EXPECT_EQ(refused.title, QStringLiteral("Upload refused"));
    }
    EXPECT_TRUE(server.requests().empty());
    // No file was chosen. The link itself is good, so the title shows that the missing file is
    // what stops the upload.
    EXPECT_EQ(awaitTask(LinkButtons::uploadFile(instance, definition, url(QStringLiteral("/ebs/docs/1")), std::nullopt)).title,
              QStringLiteral("Invalid File"));
}

// How each answer of a link's request ends: the tab's state, and what the record keeps.
TEST_F(ChildLinksTest, TheChildFormButtonReportsEveryOutcome)
{
    struct Case {
        const char *what;
        std::optional<Value> answer;
        HrefLinkAction action;
        QString state;
        // Whether the record has a child form under the button's address afterwards. Among these
        // answers only the map with rows under items leaves one.
        bool childStored;
    };
    // An error ends in the error state whatever the action was, and so does no answer at all. A
    // message without rows ends as updated. Rows end as completed, but a bare list from a local
    // fetch completes without leaving a child form under the button's address.
    const std::vector<Case> cases{
        {"no answer", std::nullopt, HrefLinkAction::get, QStringLiteral("ShowFormFetchingNewDataError"), false},
        {"an error", Value{{"error", "Action Message : bad "}}, HrefLinkAction::post, QStringLiteral("ShowFormFetchingNewDataError"), false},
        {"a patch answering an error", Value{{"error", "bad"}}, HrefLinkAction::patch, QStringLiteral("ShowFormFetchingNewDataError"), false},
        {"a message", Value{{"message", "done"}}, HrefLinkAction::post, QStringLiteral("ShowFormUpdated"), false},
        {"rows", Value{{"items", Value::array({Value{{"LineId", 1}}})}}, HrefLinkAction::get,
         QStringLiteral("ShowFormFetchingNewDataCompleted"), true},
        {"a list of local rows", Value::array({Value{{"a", 1}}}), HrefLinkAction::localGet,
         QStringLiteral("ShowFormFetchingNewDataCompleted"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case, so that a child stored by one case does not count as stored
        // by the next.
        record->childForms = std::make_shared<ChildForms>();
        states.clear();
        auto button = buttonAnswering(c.answer, c.action);
        awaitTask(LinkButtons::ChildFormButton::press(button, &tab));
        ASSERT_FALSE(states.isEmpty());
        // Only the two ends are fixed: a press first says that it is fetching and last says how it
        // went.
        EXPECT_EQ(states.front(), QStringLiteral("ShowFormFetchingNewData"));
        EXPECT_EQ(states.back(), c.state);
        EXPECT_EQ(record->childForms->contains(button->href), c.childStored);
    }
    EXPECT_TRUE(dialogs.calls.empty()) << "a patch with an error shows no list of the answer";
}

// An empty answer is no row: nothing named "No records found" may be saved later, and the rows
// of a stored record never go out again as new records.
TEST_F(ChildLinksTest, AnEmptyAnswerGivesAChildWithoutRowsKeptInTheRecordsMode)
{
    // An empty object is an answer, unlike std::nullopt, so the press still stores a child form.
    auto button = buttonAnswering(Value::object());
    awaitTask(LinkButtons::ChildFormButton::press(button, &tab));
    const auto child = record->childForms->value(button->href);
    ASSERT_TRUE(child);
    // The child gets an empty list and no row with a text in it. The wording for the user is kept
    // apart, in statusMessage.
    EXPECT_EQ(*child->formData, (Value{{"items", Value::array()}}));
    EXPECT_EQ(child->statusMessage, QStringLiteral("No records found"));
    EXPECT_EQ(child->formViewMode, FormViewMode::update);
    ASSERT_TRUE(child->parentFormCopy);
    // The child points to a copy made for it and not to the record object itself.
    EXPECT_NE(child->parentFormCopy, record);

    // The child takes its mode from the record at the moment of the press, so after this change
    // the next child is in create mode, where the first one was in update.
    record->formViewMode = FormViewMode::create;
    auto again = buttonAnswering(Value{{"items", Value::array({Value{{"LineId", 2}}})}});
    awaitTask(LinkButtons::ChildFormButton::press(again, &tab));
    EXPECT_EQ(record->childForms->value(again->href)->formViewMode, FormViewMode::create);
}

// A child stored under the button's name is found, shown, and from then on also kept under the
// link's address.
TEST_F(ChildLinksTest, AChildInMemoryIsShownWithoutARequest)
{
    auto stored = FormHeader::withData(std::make_shared<Value>(Value{{"items", Value::array({Value{{"a", 1}}})}}));
    record->childForms->insert(QStringLiteral("lines"), stored);
    // Set to give no answer, so if a request were made after all, the press would end in the error
    // state and not as completed.
    auto button = buttonAnswering(std::nullopt);
    awaitTask(LinkButtons::ChildFormButton::press(button, &tab));
    EXPECT_EQ(requests, 0);
    ASSERT_TRUE(record->childForms->value(button->href));
    EXPECT_EQ(*record->childForms->value(button->href)->formData, *stored->formData);
    EXPECT_EQ(states.back(), QStringLiteral("ShowFormFetchingNewDataCompleted"));
}

// Each line of a child-form entry holds the child's own row: a value written through a line (as a
// field does when the user leaves it) is in the child's data, and in the lines built next.
TEST_F(ChildLinksTest, AnEditThroughAChildLineIsInTheChildAfterTheEntryIsBuiltAgain)
{
    struct Case {
        const char *what;
        Value data;
        std::size_t line;  // the line written through
        // Given as a pointer because the number of a line and the number of its row may differ,
        // and a single record has no list at all.
        Value::json_pointer stored; // where the child keeps that row's "Qty"
    };
    const std::vector<Case> cases{
        {"rows under items", Value{{"items", Value::array({Value{{"Lot", "L-1"}, {"Qty", 4}}, Value{{"Lot", "L-2"}, {"Qty", 6}}})}},
         1, Value::json_pointer("/items/1/Qty")},
        {"a row that is no map is skipped", Value{{"items", Value::array({7, Value{{"Lot", "L-2"}, {"Qty", 6}}})}}, 0,
         Value::json_pointer("/items/1/Qty")},
        {"the whole data as the one row", Value{{"Lot", "L-1"}, {"Qty", 4}}, 0, Value::json_pointer("/Qty")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto child = FormHeader::withData(std::make_shared<Value>(c.data));
        ChildFormEntries::buildChildLines(*child);
        // Stops the test before the line is taken by its index, which must not lie beyond the end
        // of the list.
        ASSERT_GT(child->formLines->size(), c.line);
        // Nothing is copied back after the write. The child sees "9" because the line's formData
        // is the child's row.
        ASSERT_TRUE(FormFieldUpdate::writeRecordValue(*(*child->formLines)[c.line], QStringLiteral("Qty"), QStringLiteral("9")));
        EXPECT_EQ(child->formData->at(c.stored), "9");
        // The second build makes its lines from the child's data. Had the write gone into a copy,
        // the old quantity would come back here.
        ChildFormEntries::buildChildLines(*child);
        EXPECT_EQ((*(*child->formLines)[c.line]->formData)["Qty"], "9");
        EXPECT_EQ(ChildFormEntries::childRows(*child)[c.line]["Qty"], "9");
    }
}

// Rows added or removed move the rows in memory: the lines built before keep copies of theirs, so a
// late write through one of them touches no other row, and the lines built next hold the new rows.
TEST_F(ChildLinksTest, LinesBuiltBeforeTheRowsChangeShapeKeepCopiesOfTheirRows)
{
    struct Case {
        const char *what;
        std::function<void(FormHeader &child)> change;
        std::size_t rowsAfter;
    };
    // Both changes go through LineActions and not straight into the array, whose elements may move
    // in memory when it grows or shrinks. Two rows become 3 after the added one and 1 after the
    // removed one.
    const std::vector<Case> cases{
        {"a row added", [](FormHeader &child) { LineActions::tabItems(child).push_back(Value{{"Lot", "L-3"}}); }, 3},
        {"the first row removed", [](FormHeader &child) {
             // Taken as a copy, since forgetLine removes that row from the list and a reference
             // into the list would not outlast it.
             const Value first = (*child.formData)["items"][0];
             LineActions::forgetLine(child, first);
         }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto child = FormHeader::withData(std::make_shared<Value>(
            Value{{"items", Value::array({Value{{"Lot", "L-1"}, {"Qty", 4}}, Value{{"Lot", "L-2"}, {"Qty", 6}}})}}));
        ChildFormEntries::buildChildLines(*child);
        // Copies the list of pointers, so the old lines stay alive and reachable after the child
        // builds new ones.
        const FormHeader::Lines before = *child->formLines;
        // A copy by value taken before the change, to be found again afterwards at whatever index
        // the row has then.
        const Value secondRow = (*child->formData)["items"].back();
        c.change(*child);
        // The old first line is still writable, and the write must succeed. What matters is that
        // "99" lands in that line's own copy.
        ASSERT_TRUE(FormFieldUpdate::writeRecordValue(*before[0], QStringLiteral("Qty"), QStringLiteral("99")));
        EXPECT_EQ((*before[1]->formData)["Lot"], "L-2") << "the old line still holds its own row's values";
        EXPECT_EQ((*child->formData)["items"].size(), c.rowsAfter);
        // The added row L-3 has no Qty, so the lookup falls back to a null value, which is also
        // not "99".
        for (const Value &row : (*child->formData)["items"])
            EXPECT_NE(row.value("Qty", Value()), Value("99")) << "a line built before wrote into a row of the new list";
        ChildFormEntries::buildChildLines(*child);
        EXPECT_EQ(child->formLines->size(), c.rowsAfter);
        // After the added row the second row is still at index 1. After the first row is gone it
        // has moved up to index 0.
        EXPECT_EQ(*child->formLines->at(c.rowsAfter == 1 ? 0 : 1)->formData, secondRow);
    }
}

// A child line's own "self" link becomes its address only inside its service on the instance:
// one on another host or climbing into another module leaves the line without an address.
TEST_F(ChildLinksTest, ALinesSelfLinkIsItsAddressOnlyInsideItsService)
{
    auto instance = instanceOf(EntityType::oracleCloud);
    // Signed in, as a login leaves the kind's session.
    SessionState::instance().activeSessionsMap[EntityType::oracleCloud] = {QStringLiteral("ann"), QStringLiteral("pw"), instance};
    SessionState::instance().activeSessions.append(instance);
    // The address of the list of lines on the test server. A line's own address is this text with
    // its key after it.
    const QString service = server.url(QStringLiteral("/fscm/resources/11.13.18.05/purchaseOrders/1/child/lines")).toString();
    const std::pair<QString, std::optional<QString>> cases[] = {
        {service + QStringLiteral("/7"), service + QStringLiteral("/7")},
        {QStringLiteral("https://elsewhere.example/fscm/resources/11.13.18.05/purchaseOrders/1/child/lines/7"), std::nullopt},
        {service + QStringLiteral("/%2E%2E/%2E%2E/%2E%2E/%2E%2E/%2E%2E/hcm/workers/7"), std::nullopt},
    };
    for (const auto &[href, address] : cases) {
        SCOPED_TRACE(href.toStdString());
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("purchaseOrders/1/child/lines"),
                                                             QStringLiteral("fscm"), EntityType::oracleCloud);
        // The link sits in the row, as the server sends it, so the address has to come from the
        // row while the lines are built.
        auto child = FormHeader::withEntityDefinition(definition, std::make_shared<Value>(Value{
            {"items", Value::array({Value{{"Qty", 1}, {"links", Value::array({Value{{"rel", "self"}, {"href", href.toStdString()}}})}}})}}));
        ChildFormEntries::buildChildLines(*child);
        ASSERT_EQ(child->formLines->size(), 1u);
        EXPECT_EQ((*child->formLines)[0]->fullEntityPathText(), address);
    }
    // The sessions belong to the whole process, so the one added above is taken out again and
    // later tests do not find themselves signed in.
    SessionState::instance().activeSessionsMap.erase(EntityType::oracleCloud);
    SessionState::instance().activeSessions.removeAll(instance);
}

TEST_F(ChildLinksTest, FindingTheChildOfALink)
{
    const QString address = QStringLiteral("https://h/child");
    auto single = FormHeader::withData(std::make_shared<Value>(Value{{"only", 1}}));
    // Stored on the record itself, which is where the child is found as long as no line has one
    // under the same address.
    record->childForms->insert(address, single);
    EXPECT_EQ(ChildFormEntries::findChild(*record, nullptr, address), single);
    // Data without items counts as one row.
    EXPECT_EQ(ChildFormEntries::childRows(*single), Value::array({Value{{"only", 1}}}));

    auto line = FormHeader::noParams();
    auto fromLine = FormHeader::withData(std::make_shared<Value>(Value{{"items", Value::array({1, Value{{"x", 1}}})}}));
    // The same address as the record's own child, which is still there. The line's child is the
    // one returned, so the lines are asked first.
    line->childForms->insert(address, fromLine);
    record->formLines->push_back(line);
    EXPECT_EQ(ChildFormEntries::findChild(*record, nullptr, address), fromLine);
    EXPECT_EQ(ChildFormEntries::childRows(*fromLine), Value::array({Value{{"x", 1}}})) << "rows that are not maps are skipped";

    record->formLines->clear();
    // In create mode the address is not enough: the child also has to carry the record's
    // qvNewElementId. Here the ids are "1" and "2", so the child stored under that address belongs
    // to another new record and is not returned.
    record->formViewMode = FormViewMode::create;
    (*record->formData)["qvNewElementId"] = "1";
    (*single->formData)["qvNewElementId"] = "2";
    EXPECT_EQ(ChildFormEntries::findChild(*record, nullptr, address), nullptr);

    // Keys that start with an underscore are passed over, so the label comes from OrderId, whose
    // name is split at the capital. The blank at the end is part of the label.
    EXPECT_EQ(ChildFormEntries::rowLabel(Value{{"__metadata", 1}, {"_toItem", 2}, {"OrderId", 7}}), QStringLiteral("Order Id - 7 "));
    // The part before the underscore is dropped and the rest is split at its capitals:
    // purchase_orderLines gives orderLines and then Order Lines.
    EXPECT_EQ(ChildFormEntries::entryTitle(QStringLiteral("purchase_orderLines")), QStringLiteral("Order Lines"));
}

// The three fields stand for the three rules of a new line: a is copied, b is marked as not
// copied, and d is a foreign key that takes its value from the parent.
TEST_F(ChildLinksTest, ChildRowsAreCopiedAndAddedInMemory)
{
    auto definition = std::make_shared<EntityDefinition>();
    auto a = std::make_shared<MenuFormField>(QStringLiteral("a"));
    auto b = std::make_shared<MenuFormField>(QStringLiteral("b"));
    b->isNotCopied = true;
    auto d = std::make_shared<MenuFormField>(QStringLiteral("d"));
    d->isForeignKey = true;
    definition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{a, b, d});
    // This child starts as one with nothing in it: a row that only says so, and an error beside
    // the list. Adding a line has to clear away both.
    auto child = FormHeader::withData(
        std::make_shared<Value>(Value{{"items", Value::array({Value{{"error", "No records found"}}})}, {"error", "x"}}), definition);
    auto parent = FormHeader::withData(std::make_shared<Value>(Value{{"d", "P-1"}}));
    // Holds the value for d. The line being copied has an empty d, so "P-1" can only come from
    // here.
    child->parentFormCopy = parent;

    ChildFormEntries::ChildActionRequest request;
    request.childFormHeader = child;
    request.formHeader = record;
    request.lineData = Value{{"a", "A"}, {"b", "B"}, {"d", ""}};
    request.context = &tab;
    request.action = FormAction::duplicate;
    // Only builds the values and returns them. Putting the line into the child is left to
    // runChildAction.
    Value copy = ChildFormEntries::newChildLine(request);
    EXPECT_EQ(copy["a"], Value("A"));
    EXPECT_EQ(copy["b"], Value(""));
    EXPECT_EQ(copy["d"], Value("P-1"));

    // The same request with another action: lineData still has "A", but an added line starts
    // empty, so a must come out as "".
    request.action = FormAction::add;
    awaitTask(ChildFormEntries::runChildAction(request));
    // Fetched after the action has run, since the list may have been replaced by then. A count of
    // 1 and not 2 shows that the "No records found" row made way for the new one.
    const Value &items = (*child->formData)["items"];
    ASSERT_EQ(items.size(), 1u) << items.dump();
    EXPECT_EQ(items[0]["a"], Value(""));
    // The mark that tells an added row from one the server already has.
    EXPECT_EQ(items[0]["qvIsNewElement"], Value(true));
    EXPECT_FALSE(child->formData->contains("error"));
    EXPECT_EQ(child->formViewMode, FormViewMode::update) << "adding leaves the child's mode alone";
    EXPECT_EQ(states.front(), QStringLiteral("ShowFormLoading"));
    EXPECT_EQ(states.back(), QStringLiteral("ShowFormLoaded"));

    // A child without items, whose only record is its data itself. The request is used again as it
    // is, with this child in place of the first.
    auto bare = FormHeader::withData(std::make_shared<Value>(Value{{"x", 1}}), definition);
    request.childFormHeader = bare;
    awaitTask(ChildFormEntries::runChildAction(request));
    // A child that holds its one record itself (a tab of a new document) shows it as its first
    // line: the added line comes after it, and the record is not left beside the list.
    const Value &made = (*bare->formData)["items"];
    ASSERT_EQ(made.size(), 2u) << bare->formData->dump();
    EXPECT_EQ(made[0], (Value{{"x", 1}}));
    EXPECT_EQ(made[1]["qvIsNewElement"], Value(true));
    EXPECT_FALSE(bare->formData->contains("x"));
}

// On a tab of an entity definition's fields, Delete takes the line's field out of the stored
// definition and of the open menu path form at once: no dialog is shown.
TEST_F(ChildLinksTest, DeletingEntityDefinitionFieldsAsksNothingAndRemovesTheField)
{
    EntityDefinition stored(QStringLiteral("purchaseOrders"), std::nullopt, EntityType::oracleCloud);
    stored.formFields = std::make_shared<EntityDefinition::FieldList>();
    // Two fields, so the test can tell one being removed from the whole list being emptied.
    for (const char *name : {"f", "g"})
        stored.formFields->append(std::make_shared<MenuFormField>(QString::fromLatin1(name)));
    Value pathRow{{"path_url", "purchaseOrders"}, {"type", "oracleCloud"}, {"path_code", "PO"}, {"module_name", "Buy"}, {"module_api", "fscmRestApi"}, {"sequence", 5},
                  {"parent_path_code", "ROOT"}, {"entity_definition", stored.entityForDb().toStdString()}};
    const auto saved = LocalDataRepository::saveEntity<MenuPath>(pathRow, std::nullopt, true);
    ASSERT_TRUE(saved && saved->contains("id"));
    // Turned into text first and then into a number, so it makes no difference which of the two
    // the saved row has as its id.
    const Value id = value::toQString((*saved)["id"]).toLongLong();
    // The open form for the same row, with the same id and the same text of the definition.
    auto pathForm = FormHeader::withData(
        std::make_shared<Value>(Value{{"id", id}, {"entity_definition", stored.entityForDb().toStdString()}}),
        std::make_shared<EntityDefinition>(QStringLiteral("menu_path"), std::nullopt, EntityType::local));
    // Open forms are registered for the whole process under a key. The entry is removed at the end
    // of the test.
    CacheState::instance().allActiveOpenForms.insert(QStringLiteral("menu_path_form"), pathForm);

    auto child = FormHeader::withData(std::make_shared<Value>(Value{{"items", Value::array({Value{{"name", "f"}}})}}));
    ChildFormEntries::ChildActionRequest request;
    request.childFormHeader = child;
    request.formHeader = record;
    // The field to delete is known by its name, so this is all the line has to carry.
    request.lineData = Value{{"name", "f"}};
    request.formTabTitle = FormTabTitle{QStringLiteral("Fields"), QStringLiteral("entity_definition"), std::nullopt};
    request.context = &tab;
    request.action = FormAction::delete_;
    awaitTask(ChildFormEntries::runChildAction(request));

    EXPECT_TRUE(dialogs.operations().isEmpty()) << dialogs.operations().join(u',').toStdString();
    EXPECT_EQ(sheets.texts, QStringList{QStringLiteral("Action is successfully competed")});
    // Reads the row back from the database. The map returned by the save was made before the
    // delete and would still show both fields.
    const ColumnSearch byId{.values = {{"id", value::toQString(id).toStdString()}}, .exactMatch = true};
    const std::vector<Value> rows = DbConnection::instance().findByColumnValues(QStringLiteral("menu_path"), byId);
    ASSERT_EQ(rows.size(), 1u);
    const Value kept = rows.front();
    // Both texts are parsed again and must hold g alone. A form still holding f would no longer
    // agree with the stored row.
    for (const Value &text : {kept["entity_definition"], (*pathForm->formData)["entity_definition"]}) {
        const EntityDefinition reread = EntityDefinition::fromString(value::toQString(text));
        ASSERT_TRUE(reread.formFields);
        ASSERT_EQ(reread.formFields->size(), 1);
        EXPECT_EQ(reread.formFields->front()->name, QStringLiteral("g"));
    }
    CacheState::instance().allActiveOpenForms.remove(QStringLiteral("menu_path_form"));
}

namespace {

// A row's delete runs through the form service once the dialog is confirmed: it goes to the row's
// own link and carries the entity tag the row was read with, and the dialog reports the answer.
TEST_F(ChildLinksTest, DeletingARowSendsItsEntityTagToItsOwnLink)
{
    // Puts the real repository in place, so that the delete reaches the test server. The factory
    // in use before is kept for the end.
    const FormHeaderRepositoryFactory previous = FormHeaderService::setRepositoryFactory(&FormHeaderRepository::make);
    struct Case {
        const char *name;
        FakeResponse response;
        QString heading;
    };
    // A 204 has no body and still counts as done. A 404 is named in the heading. If the connection
    // drops, the row may or may not be gone, so the heading must not claim either.
    const Case cases[] = {
        {"deleted", FakeResponse::text(QByteArray(), 204), QStringLiteral("Delete request is complete.")},
        {"gone", FakeResponse::json(R"({"error":"gone"})", 404), QStringLiteral("Delete failed: Not Found")},
        {"answer cut off", FakeResponse{.dropConnection = true}, DeleteOutcomeTexts::kUnknownHeading},
    };
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("SalesOrderLines"), QStringLiteral("data"),
                                                         EntityType::msDynamics);
    const QString self = server.url(QStringLiteral("/data/SalesOrderLines(3)")).toString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Routes, requests and dialog calls are cleared for each case, so the counts of one below
        // belong to this case only.
        server.clearRoutes();
        server.clearRequests();
        dialogs.calls.clear();
        server.route("DELETE", "/data/SalesOrderLines(3)", c.response);
        // The tag is W/"42" with its quotes, and it has to go back in the same spelling. The self
        // link is the address the delete must use.
        const Value row{{"@odata.etag", "W/\"42\""}, {"LineId", 3},
                        {"links", Value::array({Value{{"rel", "self"}, {"href", self.toStdString()}}})}};
        auto child = FormHeader::withData(std::make_shared<Value>(Value{{"items", Value::array({row})}}), definition);
        ChildFormEntries::ChildActionRequest request;
        request.childFormHeader = child;
        request.formHeader = record;
        request.menuPath = std::make_shared<MenuPath>();
        // The menu path decides whether rows may be deleted; here it allows it.
        request.menuPath->allowDelete = 1;
        request.appInstance = instanceOf(EntityType::msDynamics);
        request.lineData = row;
        request.context = &tab;
        request.action = FormAction::delete_;
        awaitTask(ChildFormEntries::runChildAction(request));
        ASSERT_EQ(dialogs.operations(), QStringList{QStringLiteral("showDelete")});
        EXPECT_EQ(dialogs.calls.front().text, c.heading);
        const auto sent = server.requestsTo("/data/SalesOrderLines(3)");
        // Exactly one request to the row's address, so the delete is not sent again even when the
        // connection drops without an answer.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.front().method, "DELETE");
        EXPECT_EQ(sent.front().header("If-Match"), QByteArray("W/\"42\"")) << "the version the row was read in";
        EXPECT_EQ(server.requests().size(), 1u) << "no read for a tag that is known";
    }
    // The factory is shared by the whole process, so the one found at the start goes back in for
    // the tests that follow.
    FormHeaderService::setRepositoryFactory(previous);
}

} // namespace
