/*
 * Exercises the add, copy and delete actions on the lines of a form, mostly against a fake back
 * end and with scripted answers to the confirm dialog. The fixture puts its own dialogs, notices
 * and repository factory into process-wide slots and puts the earlier ones back when a test ends.
 * A helper builds a tab whose rows live twice, as entries of the `items` array and as line
 * documents, and a second helper turns one row into a delete request. The tests then run the
 * action to its end and compare the tab's data, the recorded notices and the requests the server
 * received. Value building, foreign key lookup, address building and the enabling of the delete
 * entry are called directly, without running a whole action.
 */
#include "core/shell/delete_outcome.h"
#include "core/loader/backend_fixture.h"

#include "core/document/form_header.h"
#include "core/form/form_header_repository.h"
#include "core/form/form_header_service.h"
#include "core/form/form_screen_save.h"
#include "core/form/line_actions.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/shell/dialog_service.h"
#include "core/shell/screen_state.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Sheets and snack bars land in one list, in the order they were shown, so a test can demand
// exactly one notice without caring which channel carried it.
class LineSheetRecorder : public ShellNotices {
public:
    QStringList texts;
    void showSheet(QObject *, const SheetRequest &request) override { texts << request.text; }
    void showSnackBar(QObject *, const QString &text, const QColor &, std::optional<int>) override { texts << text; }
};

// The flags are set only when asked for, so a plain field keeps whatever defaults `MenuFormField`
// has. The two flags are independent: `lineField("d", false, true)` is a foreign key that may
// still be copied.
std::shared_ptr<MenuFormField> lineField(const QString &name, bool notCopied = false, bool foreignKey = false)
{
    auto field = std::make_shared<MenuFormField>(name);
    field->label = name;
    if (notCopied)
        field->isNotCopied = true;
    if (foreignKey)
        field->isForeignKey = true;
    return field;
}

// The installed services are pointers to this object's own members, so they must not outlive a
// test. Code under test reaches them through the global slots and not through an argument.
class LineActionsTest : public BackendFixture {
protected:
    LineActionsTest()
    {
        // Each setter hands back what was installed before, and the destructor needs that value to
        // undo the change.
        m_previousDialogs = DialogServices::setDialogs(&dialogs);
        m_previousNotices = ShellServices::setNotices(&sheets);
        // As the app puts it together: a back-end delete runs through the form service's repository.
        m_previousRepositories = FormHeaderService::setRepositoryFactory(&FormHeaderRepository::make);
    }
    // The destructor body runs before the members are destroyed, so the global slots stop pointing
    // at `dialogs` and `sheets` while both still exist.
    ~LineActionsTest() override
    {
        DialogServices::setDialogs(m_previousDialogs);
        ShellServices::setNotices(m_previousNotices);
        FormHeaderService::setRepositoryFactory(m_previousRepositories);
    }

    // A tab of two order lines on the fake back end, with a line document per line.
    std::shared_ptr<FormHeader> orderLines(EntityType type = EntityType::oracleCloud)
    {
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("purchaseOrders/1/child/lines"),
                                                             QStringLiteral("fscm"), type);
        // Row i of `items` and entry i of `formLines` stand for the same line. Tests rely on this
        // pairing when they check that a delete shrinks both lists.
        auto tab = FormHeader::withData(std::make_shared<Value>(Value{{"items", Value::array({
                                                                          Value{{"id", 1}, {"LineId", 1}},
                                                                          Value{{"id", 2}, {"LineId", 2}},
                                                                      })}}),
                                        definition);
        tab->entityPath = definition->entityPath;
        for (int i = 0; i < 2; ++i) {
            auto line = FormHeader::withEntity(definition->entityPath, definition);
            // The line document gets its own copy of the row. A test that later writes links or
            // markers into `items` does not change this copy, which is why the changed row is also
            // passed along as the request's `lineMap`.
            line->formData = std::make_shared<Value>((*tab->formData)["items"][std::size_t(i)]);
            tab->formLines->push_back(line);
        }
        return tab;
    }
    // Builds a request that passes the menu path's permission check, so a test has to take away
    // only what it wants refused. The index must exist in `formLines`, as the access is unchecked.
    LineActionRequest deleteRequest(const std::shared_ptr<FormHeader> &tab, int index, Value lineMap)
    {
        LineActionRequest request;
        request.instance = instanceOf(EntityType::oracleCloud);
        request.tabHeader = tab;
        request.lineHeader = (*tab->formLines)[std::size_t(index)];
        request.action = FormAction::delete_;
        request.lineMap = std::move(lineMap);
        request.lineIndex = index;
        // Every request gets a menu path of its own, so a test can set `allowDelete` to 0 without
        // touching another request.
        request.menuPath = std::make_shared<MenuPath>();
        request.menuPath->allowDelete = 1;
        request.deleteSettleMs = 0;
        return request;
    }

    ScriptedDialogs dialogs;
    LineSheetRecorder sheets;

private:
    DialogService *m_previousDialogs = nullptr;
    ShellNotices *m_previousNotices = nullptr;
    FormHeaderRepositoryFactory m_previousRepositories = nullptr;
};

} // namespace

// A copy takes the line's values but the not-copied ones; an add keeps only the foreign keys.
TEST_F(LineActionsTest, NewLineValuesByActionAndFieldFlags)
{
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("lines"), QStringLiteral("m"), EntityType::oracleCloud);
    // One field for each rule: `a` is plain, `b` is not copied, `d` and `e` are foreign keys, and
    // `missing` has no value in the source line.
    definition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{
        lineField(QStringLiteral("a")), lineField(QStringLiteral("b"), true), lineField(QStringLiteral("d"), false, true),
        lineField(QStringLiteral("e"), false, true), lineField(QStringLiteral("missing"))});
    auto line = FormHeader::withEntity(QStringLiteral("lines"), definition);
    // `d` is present but empty, which sends the lookup to the header, while `e` has a value of its
    // own that must win even on an add.
    const Value lineMap{{"a", "A"}, {"b", "B"}, {"d", ""}, {"e", "E"}};
    auto top = FormHeader::withData(std::make_shared<Value>(Value{{"d", "FROM-HEADER"}}));
    struct Case {
        FormAction action;
        Value expected;
    };
    // The two actions differ only in `a`: a duplicate keeps "A", an add blanks it. `b` is blank
    // both times, `d` comes from the header, `e` stays "E", and `missing` still gets a key with
    // empty text.
    const std::vector<Case> cases{
        {FormAction::duplicate, Value{{"a", "A"}, {"b", ""}, {"d", "FROM-HEADER"}, {"e", "E"}, {"missing", ""}}},
        {FormAction::add, Value{{"a", ""}, {"b", ""}, {"d", "FROM-HEADER"}, {"e", "E"}, {"missing", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toValue(c.action).toStdString());
        Value made = LineActions::newLineValues(*line, lineMap, c.action, top);
        EXPECT_EQ(made["name"], Value("NewElement"));
        EXPECT_EQ(made["qvIsNewElement"], Value(true));
        // The id is generated, so it can only be checked for being there. The markers are then
        // erased so that the remaining keys can be compared exactly, and an unexpected extra key
        // would fail the test.
        EXPECT_FALSE(value::toQString(made["qvNewElementId"]).isEmpty());
        for (const char *marker : {"name", "label", "qvNewElementId", "qvIsNewElement"})
            made.erase(marker);
        EXPECT_EQ(made, c.expected);
    }
    // Without a header to look in, an empty foreign key stays empty.
    EXPECT_EQ(LineActions::newLineValues(*line, lineMap, FormAction::add, nullptr)["d"], Value(""));
}

// With no field list set on the definition, the keys of the source line decide which keys the new
// line gets.
TEST_F(LineActionsTest, NewLineValuesWithoutFieldsFollowTheSourceKeys)
{
    auto line = FormHeader::withEntity(QStringLiteral("lines"), std::make_shared<EntityDefinition>());
    // Each key meets a different rule: `ID` becomes null on an add, `qty` becomes empty text on an
    // add but stays 3 on a copy, `error` is dropped from the copy, and `name` is overwritten by
    // the new-element marker.
    const Value lineMap{{"ID", 4}, {"qty", 3}, {"error", "x"}, {"name", "n"}};
    const Value added = LineActions::newLineValues(*line, lineMap, FormAction::add, nullptr);
    const Value copied = LineActions::newLineValues(*line, lineMap, FormAction::duplicate, nullptr);
    EXPECT_EQ(added["ID"], Value());
    EXPECT_EQ(added["qty"], Value(""));
    EXPECT_EQ(copied["qty"], Value(3));
    EXPECT_FALSE(copied.contains("error"));
    EXPECT_EQ(copied["name"], Value("NewElement"));
    // Two new lines from the same source must still get different ids, or they could not be told
    // apart before they are saved.
    EXPECT_NE(added["qvNewElementId"], copied["qvNewElementId"]);
}

// Removes one source after another from the same header, so each check shows which source is next
// in rank. The order of the steps matters, since each builds on the state the previous one left.
TEST_F(LineActionsTest, ForeignKeysPreferATypedTextThenChangedThenStoredValues)
{
    // `Org` starts with all three sources filled in below, `Parent` is stored at the top level,
    // and `Deep` exists only inside the first row of `items`.
    auto top = FormHeader::withData(std::make_shared<Value>(Value{{"Org", "stored"}, {"Parent", "P"},
                                                                  {"items", Value::array({Value{{"Deep", "first"}}})}}));
    auto field = lineField(QStringLiteral("Org"));
    top->formFields->push_back(field);
    top->fieldTexts->setText(*field, QStringLiteral("typed"));
    (*top->changedData)["Org"] = "changed";
    EXPECT_EQ(LineActions::foreignKeyValueForAll(QStringLiteral("Org"), top.get()), Value("typed"));
    // Empty typed text counts as nothing typed, so the lookup falls through to the changed value
    // instead of returning an empty key.
    top->fieldTexts->setText(*field, QString());
    EXPECT_EQ(LineActions::foreignKeyValueForAll(QStringLiteral("Org"), top.get()), Value("changed"));
    (*top->changedData)["Org"] = "{}";
    // The changed value is now the text "{}", which is treated as no value, so the stored one is
    // used.
    EXPECT_EQ(LineActions::foreignKeyValueForAll(QStringLiteral("Org"), top.get()), Value("stored"));
    // A name not found at the top level is looked for inside nested rows, here `items[0]`.
    EXPECT_EQ(LineActions::foreignKeyValueForAll(QStringLiteral("Deep"), top.get()), Value("first"));

    // A field whose own name matches nothing gives no value at all, not an empty text. Once it
    // names a parent field, that field's value is used, here "P".
    MenuFormField child(QStringLiteral("Nothing"));
    EXPECT_EQ(LineActions::foreignKeyValue(child, top.get()), std::nullopt);
    child.parentFieldName = QStringLiteral("Parent");
    EXPECT_EQ(LineActions::foreignKeyValue(child, top.get()), Value("P"));
}

TEST_F(LineActionsTest, AddWithoutALineRefusesAndChangesNothing)
{
    auto tab = orderLines();
    // A full copy, not a reference, so the later comparison would notice a change made in place.
    const Value before = *tab->formData;
    // Neither a line document nor a line map is set, so there is nothing to model the new line on.
    // The action must end in a single notice and not in a half-built row.
    LineActionRequest request;
    request.tabHeader = tab;
    request.action = FormAction::add;
    awaitTask(LineActions::runLineAction(request));
    EXPECT_EQ(*tab->formData, before);
    ASSERT_EQ(sheets.texts.size(), 1);
    EXPECT_TRUE(sheets.texts.front().startsWith(QStringLiteral("A line cannot be added")));
}

// Runs the duplicate action on the second row, through the same entry point the other line actions
// use. The new row goes to the end of `items` and nothing is sent to the server.
TEST_F(LineActionsTest, AddAppendsANewLineInMemory)
{
    auto tab = orderLines();
    (*tab->formData)["error"] = "old";
    LineActionRequest request;
    request.tabHeader = tab;
    request.lineHeader = (*tab->formLines)[1];
    request.lineMap = (*tab->formData)["items"][1];
    request.action = FormAction::duplicate;
    awaitTask(LineActions::runLineAction(request));
    const Value &items = (*tab->formData)["items"];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2]["id"], Value()) << "a copy never takes the record's id";
    // `LineId` is an ordinary value to the copy and is taken over as 2, while `id` is cleared
    // although the source row has 2 there as well.
    EXPECT_EQ(items[2]["LineId"], Value(2));
    EXPECT_EQ(items[2]["qvIsNewElement"], Value(true));
    EXPECT_FALSE(tab->formData->contains("error"));
    // The tab remembers the id of the row just made, so both must carry the same generated value.
    EXPECT_EQ(tab->newElementId, value::toQString(items[2]["qvNewElementId"]));
    // The document passed in as the source line is itself switched to create mode.
    EXPECT_EQ(request.lineHeader->formViewMode, FormViewMode::create);
    EXPECT_TRUE(server.requests().empty());
}

// A line is deleted only at its own address; a collection, a parent or another relation is
// never sent a DELETE, and only a 2xx answer counts as deleted.
TEST_F(LineActionsTest, DeleteGoesOnlyToTheLinesOwnAddress)
{
    // Negative, so it cannot collide with a real HTTP status.
    constexpr int kDropped = -1; // the server closes the connection without answering
    // `links` goes into the row, `status` is the server's answer, and `removed` stands both for a
    // successful outcome and for the row having left the tab.
    struct Case {
        const char *what;
        Value links;
        int status;
        QByteArray deletedPath; // empty: nothing may be sent
        bool removed;
        // Empty means that only the "Delete failed: " start is checked; otherwise the whole text
        // must match.
        QString notice;
    };
    // The lines live under their order in the instance's service.
    const QString service = QStringLiteral("/fscm/resources/11.13.18.05/purchaseOrders/1/child");
    const auto link = [this, service](const char *rel, const char *path) {
        return Value{{"rel", rel}, {"href", toStd(url(service + QString::fromLatin1(path)))}};
    };
    // Stays on the fake server's host but not under the order's path, so the refusal must come
    // from the path and not from the host.
    const auto elsewhere = [this](const char *path) {
        return Value{{"rel", "self"}, {"href", toStd(url(QString::fromLatin1(path)))}};
    };
    const QString noAddress =
        QStringLiteral("Delete refused: the line lines has no address of its own inside the instance's service.");
    // The encoded case needs decoding to be seen: `%2E%2E` is "..", and three of them after
    // `/lines` take away `lines`, `child` and `1`, leaving `purchaseOrders/workers/1`, which is no
    // longer below order 1. With two self links the last one wins, so `/lines/7` is deleted. An
    // edit link is no substitute for a self link, even when it holds the same address.
    const std::vector<Case> cases{
        {"self beside edit", Value::array({link("self", "/lines/1"), link("edit", "/lines/1/edit")}), 204, "/lines/1",
         true, QStringLiteral("Action completed but no message received from server")},
        {"the later of two self links", Value::array({link("self", "/lines/1"), link("self", "/lines/7")}), 200,
         "/lines/7", true, QStringLiteral("Message from server : done")},
        {"a single edit link is not the line", Value::array({link("edit", "/lines/1")}), 204, "", false, noAddress},
        {"a collection or parent is never deleted", Value::array({link("collection", "/lines"), link("parent", "/orders/1")}),
         204, "", false, noAddress},
        {"no links", Value(), 204, "", false, noAddress},
        // The server's own link, but outside the order's service on the instance.
        {"a self link into another service", Value::array({elsewhere("/hcm/resources/11.13.18.05/workers/1")}), 204, "",
         false, noAddress},
        {"a self link climbing out of the service", Value::array({link("self", "/lines/%2E%2E/%2E%2E/%2E%2E/workers/1")}),
         204, "", false, noAddress},
        {"not found", Value::array({link("self", "/lines/1")}), 404, "/lines/1", false, QString()},
        {"server error", Value::array({link("self", "/lines/1")}), 500, "/lines/1", false, QString()},
        // Sent and the connection closed before an answer: the line may be gone or not.
        {"answer cut off", Value::array({link("self", "/lines/1")}), kDropped, "/lines/1", false,
         DeleteOutcomeTexts::kUnknownHeading + QStringLiteral(": ") + DeleteOutcomeTexts::kUnknownMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Server, notices and dialogs are shared by all cases, so leftovers from the previous case
        // would spoil the counts below.
        server.clearRoutes();
        server.clearRequests();
        sheets.texts.clear();
        dialogs.confirmAnswers = {UserAction::Yes};
        // Only a 200 carries a body, which is what separates the notice quoting the server's
        // "done" from the one saying that no message was received.
        FakeResponse answer = FakeResponse::text(c.status == 200 ? "done" : "", c.status);
        answer.dropConnection = c.status == kDropped;
        server.route("DELETE", service.toUtf8() + "/lines/1", answer);
        // Both line addresses answer alike, so picking the wrong self link shows up in the path
        // check and not as a 404.
        server.route("DELETE", service.toUtf8() + "/lines/7", FakeResponse::text(c.status == 200 ? "done" : "", c.status));
        auto tab = orderLines();
        Value lineMap = (*tab->formData)["items"][0];
        // For a null value the `links` key is left out entirely, which is the "no links" case.
        if (!c.links.is_null())
            lineMap["links"] = c.links;
        (*tab->formData)["items"][0] = lineMap;
        const LineActions::DeleteOutcome outcome = awaitTask(LineActions::deleteLine(deleteRequest(tab, 0, lineMap)));
        if (c.deletedPath.isEmpty()) {
            EXPECT_TRUE(server.requests().empty());
        } else {
            // Must stop the test when nothing was sent, since `front()` on an empty list is
            // undefined.
            ASSERT_EQ(server.requests().size(), 1u);
            EXPECT_EQ(server.requests().front().method, QByteArray("DELETE"));
            EXPECT_EQ(server.requests().front().path(), service.toUtf8() + c.deletedPath);
        }
        EXPECT_EQ(outcome.success, c.removed);
        // The stored rows and the line documents have to shrink together, or the indexes of the
        // remaining lines would no longer match. On any failure both keep their two entries.
        EXPECT_EQ((*tab->formData)["items"].size(), c.removed ? 1u : 2u);
        EXPECT_EQ(tab->formLines->size(), c.removed ? 1u : 2u);
        ASSERT_EQ(sheets.texts.size(), 1) << sheets.texts.join(QStringLiteral(" / ")).toStdString();
        if (c.notice.isEmpty())
            EXPECT_TRUE(sheets.texts.front().startsWith(QStringLiteral("Delete failed: ")))
                << sheets.texts.front().toStdString();
        else
            EXPECT_EQ(sheets.texts.front(), c.notice);
        // Progress must be closed on every way out, including the refusals and the dropped
        // connection.
        EXPECT_EQ(dialogs.openProgress(), 0);
    }
}

// A back end that guards its changes with versions gets the version the line was read in: a
// line changed meanwhile is refused instead of deleted blindly.
TEST_F(LineActionsTest, ALinesDeleteCarriesTheVersionItWasReadIn)
{
    auto tab = orderLines(EntityType::msDynamics);
    tab->entityDefinition->entityPath = QStringLiteral("Lines");
    Value lineMap = (*tab->formData)["items"][0];
    // The quotes belong to the version text. It has to arrive in `If-Match` unchanged, as `W/"7"`
    // with its weak marker.
    lineMap["@odata.etag"] = "W/\"7\"";
    lineMap["links"] = Value::array({Value{{"rel", "self"}, {"href", toStd(url(QStringLiteral("/data/Lines(1)")))}}});
    (*tab->formData)["items"][0] = lineMap;
    server.route("DELETE", "/data/Lines(1)", FakeResponse::text("", 204));
    dialogs.confirmAnswers = {UserAction::Yes};
    LineActionRequest request = deleteRequest(tab, 0, lineMap);
    // The helper always fills in an Oracle instance, so the kind has to be replaced to match the
    // tab.
    request.instance = instanceOf(EntityType::msDynamics);
    const LineActions::DeleteOutcome outcome = awaitTask(LineActions::deleteLine(request));
    EXPECT_TRUE(outcome.success);
    ASSERT_EQ(server.requests().size(), 1u) << "no read for a version that is known";
    EXPECT_EQ(server.requests().front().header("If-Match"), QByteArray("W/\"7\""));
    EXPECT_EQ(tab->formLines->size(), 1u);
}

// A line's delete address is its own, on the instance's host: an SAP line's link (whatever host
// the gateway names itself by), a V4 line's keys, a Dynamics line's key path, never the collection
// its tab or child form reads, and never another kind's metadata.
TEST(LineDeleteAddress, ComesFromTheShapeOfTheLinesBackEnd)
{
    // A null `documentPath` leaves the line's path as it was built. An empty `expected` means that
    // no address may be produced, which is a result of its own and not an error.
    struct Case {
        const char *what;
        EntityType kind;
        const char *documentPath; // the line's (or the child form's) own path
        Value line;
        std::optional<QString> expected;
    };
    // `item` and `internal` share the path but differ in scheme, host and port. Both must give
    // `onInstance`: the path comes from the link, the host from the instance.
    const std::string item = "https://h/API_SALES_ORDER_SRV/A_SalesOrderItem(SalesOrder='1',SalesOrderItem='20')";
    const QString onInstance = QStringLiteral("https://h/API_SALES_ORDER_SRV/A_SalesOrderItem(SalesOrder='1',SalesOrderItem='20')");
    const std::string internal = "http://gw-internal:8000/API_SALES_ORDER_SRV/A_SalesOrderItem(SalesOrder='1',SalesOrderItem='20')";
    // Without a link, a SAP address is put together from the prefix, the entity and the keys:
    // `API_SALES_ORDER_SRV/` + `A_SalesOrderItem` + `(SalesOrder='1',SalesOrderItem='20')`. For
    // the Dynamics child row, `SalesOrders(1)/Lines` is replaced by the entity with its keys,
    // directly below `/data/`. If the key values are missing, the path of the child form must not
    // be used in their place.
    const std::vector<Case> cases{
        {"SAP metadata", EntityType::sapHanaCloud, nullptr, Value{{"__metadata", Value{{"uri", item}, {"etag", "W/\"2\""}}}},
         onInstance},
        {"SAP link naming the gateway's internal host", EntityType::sapHanaCloud, nullptr,
         Value{{"__metadata", Value{{"uri", internal}}}}, onInstance},
        {"SAP V4 line by its keys", EntityType::sapHanaCloud, nullptr, Value{{"SalesOrder", "1"}, {"SalesOrderItem", "20"}},
         onInstance},
        {"SAP without keys or metadata", EntityType::sapHanaCloud, nullptr, Value{{"Material", "M-20"}}, std::nullopt},
        {"SAP metadata without an address", EntityType::sapHana, nullptr, Value{{"__metadata", Value{{"uri", ""}}}}, std::nullopt},
        {"metadata of another kind", EntityType::oracleCloud, nullptr, Value{{"__metadata", Value{{"uri", item}}}}, std::nullopt},
        {"Dynamics line document's whole key path", EntityType::msDynamics, "https://h/data/A_SalesOrderItem(SalesOrder='1',SalesOrderItem='20')",
         Value{{"SalesOrder", "1"}, {"SalesOrderItem", "20"}},
         QStringLiteral("https://h/data/A_SalesOrderItem(SalesOrder='1',SalesOrderItem='20')")},
        {"Dynamics child row: its keys, not the record's navigation", EntityType::msDynamics, "https://h/data/SalesOrders(1)/Lines",
         Value{{"SalesOrder", "1"}, {"SalesOrderItem", "20"}},
         QStringLiteral("https://h/data/A_SalesOrderItem(SalesOrder='1',SalesOrderItem='20')")},
        {"Dynamics child row without keys", EntityType::msDynamics, "https://h/data/SalesOrders(1)/Lines",
         Value{{"Material", "M-20"}}, std::nullopt},
    };
    AppInstance instance;
    instance.hostName = QStringLiteral("https://h");
    for (const Case &c : cases) {
        instance.type = c.kind;
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("A_SalesOrderItem"), std::nullopt, c.kind);
        // Only the SAP kinds carry the service prefix; the Dynamics cases take the part before the
        // entity from the document's path.
        if (c.kind == EntityType::sapHanaCloud || c.kind == EntityType::sapHana)
            definition->pathPreFix = QStringLiteral("API_SALES_ORDER_SRV/");
        auto keyField = [](const char *name) {
            auto f = std::make_shared<MenuFormField>(QString::fromLatin1(name));
            f->inputType = InputType::textField;
            f->isPrimaryKey = true;
            return f;
        };
        // Every case declares both key fields, so a missing address is due to the line's values or
        // its kind and not to a missing definition. Their order here is also the order of the keys
        // in the expected addresses.
        definition->formFields =
            std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{keyField("SalesOrder"), keyField("SalesOrderItem")});
        const auto line = FormHeader::withData(std::make_shared<Value>(c.line), definition);
        if (c.documentPath)
            line->entityPath = QString::fromLatin1(c.documentPath);
        const std::optional<net::RequestAddress> address = LineActions::deleteAddressOf(c.line, *line, &instance);
        // The address is turned into optional text, so one comparison covers both a wrong address
        // and one that should not exist.
        EXPECT_EQ(address ? std::optional(address->text()) : std::nullopt, c.expected) << c.what;
    }
}

// Two deletes on the same tab. The first is declined and must leave the rows alone, as the second
// expects to go from two rows to one.
TEST_F(LineActionsTest, ACancelledDeleteSaysSoAndANewLineLeavesMemoryOnly)
{
    auto tab = orderLines();
    const Value lineMap = (*tab->formData)["items"][0];
    dialogs.confirmAnswers = {UserAction::No};
    LineActions::DeleteOutcome outcome = awaitTask(LineActions::deleteLine(deleteRequest(tab, 0, lineMap)));
    EXPECT_FALSE(outcome.confirmed);
    EXPECT_EQ(sheets.texts, QStringList{QStringLiteral("FormAction.delete action is cancelled")});

    Value fresh = lineMap;
    // The marker decides here: although the row carries a self link, it leaves the tab without a
    // request.
    fresh["qvIsNewElement"] = true;
    fresh["links"] = Value::array({Value{{"rel", "self"}, {"href", toStd(url(QStringLiteral("/lines/1")))}}});
    (*tab->formData)["items"][0] = fresh;
    dialogs.confirmAnswers = {UserAction::Yes};
    outcome = awaitTask(LineActions::deleteLine(deleteRequest(tab, 0, fresh)));
    EXPECT_TRUE(outcome.success);
    // Covers both deletes, since the request list is not cleared in between.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ((*tab->formData)["items"].size(), 1u);
    EXPECT_EQ(tab->formLines->size(), 1u);
}

// A failed delete must not switch the form to "new": the next save of the local record updates
// it instead of inserting a copy.
TEST_F(LineActionsTest, ALocalSaveAfterAFailedDeleteUpdates)
{
    auto tab = orderLines(EntityType::local);
    // Names a table that does not exist, which makes the local delete fail after the user has
    // confirmed it.
    tab->entityDefinition->entityPath = QStringLiteral("no_such_table");
    (*tab->formData)["id"] = 5;
    LineActionRequest request = deleteRequest(tab, 0, (*tab->formData)["items"][0]);
    dialogs.confirmAnswers = {UserAction::Yes};
    awaitTask(LineActions::runLineAction(request));
    // Guards the `back()` below, which needs at least one notice. The failure text is expected
    // last, whatever else was shown before it.
    ASSERT_FALSE(sheets.texts.isEmpty());
    EXPECT_TRUE(sheets.texts.back().startsWith(QStringLiteral("Delete failed: "))) << sheets.texts.back().toStdString();
    // Whether the form holds a new record is its own session's, which line actions never touch:
    // the save road stays the update of the stored record.
    EXPECT_EQ(FormScreenSave::chooseSaveRoad(*tab, false, false), FormScreenSave::SaveRoad::local);
    EXPECT_NE(tab->formViewMode, FormViewMode::create);
    EXPECT_EQ((*tab->formData)["items"].size(), 2u);
}

TEST_F(LineActionsTest, DeleteOnlyWhereTheMenuPathOrTheEntityDefinitionTabAllowsIt)
{
    auto tab = orderLines();
    LineActionRequest request = deleteRequest(tab, 0, (*tab->formData)["items"][0]);
    // Closes the usual way in, so only the tab can still permit the delete.
    request.menuPath->allowDelete = 0;
    request.tabTitle = FormTabTitle{QStringLiteral("entity_definition"), QStringLiteral("lines"), std::nullopt};
    awaitTask(LineActions::runLineAction(request));
    // The permission is checked before the user is asked, so a refused delete opens no dialog at
    // all.
    EXPECT_TRUE(dialogs.calls.empty()) << "a title alone does not make the entity-definition tab";
    request.tabTitle.key = QStringLiteral("entity_definition");
    // Declining is enough here: the confirm question alone proves that the request got past the
    // permission check, and no row has to be deleted for that.
    dialogs.confirmAnswers = {UserAction::No};
    awaitTask(LineActions::runLineAction(request));
    EXPECT_EQ(dialogs.operations(), QStringList{QStringLiteral("confirmAction")});
}

// A local line follows the menu path. A cloud line follows its entity definition and ignores the
// menu path in both directions: it is enabled under `forbids` while the definition says nothing,
// and disabled under `allows` once the definition holds 0. This covers only the entry's state;
// `runLineAction` still makes its own check of the menu path, also for a cloud line.
TEST_F(LineActionsTest, TheDeleteEntryFollowsTheKindOfLine)
{
    MenuPath allows;
    allows.allowDelete = 1;
    MenuPath forbids;
    forbids.allowDelete = 0;
    auto local = FormHeader::withEntity(QStringLiteral("t"), std::make_shared<EntityDefinition>(
                                                                 QStringLiteral("t"), QStringLiteral("m"), EntityType::local));
    auto cloud = FormHeader::withEntity(QStringLiteral("t"), std::make_shared<EntityDefinition>(
                                                                 QStringLiteral("t"), QStringLiteral("m"), EntityType::oracleCloud));
    EXPECT_TRUE(LineActions::deleteEnabled(local.get(), &allows));
    EXPECT_FALSE(LineActions::deleteEnabled(local.get(), &forbids));
    EXPECT_TRUE(LineActions::deleteEnabled(cloud.get(), &forbids));
    cloud->entityDefinition->allowDelete = 0;
    EXPECT_FALSE(LineActions::deleteEnabled(cloud.get(), &allows));
}
