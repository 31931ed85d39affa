/*
 * Tests how rows selected in one result screen become the lines of a new document for a post
 * target. The first tests call the row mapping and the tab naming directly; the others run the
 * whole asynchronous preparation against a local database. Those store menu paths and their
 * fields, start a post from a source entity whose postUrl names the target, and await the form
 * header bloc. Their fixture swaps in scripted dialogs and a slow override, both held in global
 * registries, and puts the earlier ones back at its end. A menu has to be stored before the post
 * that needs it starts.
 */
#include "core/loader/backend_fixture.h"

#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/rules/form_override_controller.h"
#include "core/search/controller_post_override.h"
#include "core/search/new_document_tabs.h"
#include "core/search/post_form_builder.h"

#include "search_fakes.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A null default or source leaves that member as the constructor made it, so only the fields that
// name one take part in the default and source rules.
std::shared_ptr<MenuFormField> postField(const char *name, const char *defaultValue = nullptr, const char *source = nullptr)
{
    auto field = std::make_shared<MenuFormField>(QString::fromLatin1(name));
    if (defaultValue)
        field->defaultValue = QString::fromLatin1(defaultValue);
    if (source)
        field->sourceFieldName = QString::fromLatin1(source);
    return field;
}

// The fields cover one rule each. itemNumber and vvQty match names with or without the vv prefix,
// Org reads SourceOrg, and Uom has a fixed default. Note has a placeholder default that the
// mapping copies without expanding it. Missing has neither a value nor a default, so its key must
// be absent from the expected lines.
EntityDefinition postTarget()
{
    EntityDefinition target(QStringLiteral("receipts"), std::nullopt, EntityType::oracleCloud);
    target.formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{
        postField("itemNumber"), postField("vvQty"), postField("Org", nullptr, "SourceOrg"), postField("Uom", "EA"),
        postField("Note", "{{itemNumber}}"), postField("Missing")});
    return target;
}

// Both selection and expected are JSON texts that the test parses. expected is an array even for a
// single line, because the test wraps the whole vector of lines in one Value.
struct MappingCase {
    const char *name;
    const char *selection;
    bool singleEntity;
    const char *expected;
};

// GoogleTest finds this operator by argument-dependent lookup and prints a failing case by its
// name instead of dumping the bytes of the struct.
std::ostream &operator<<(std::ostream &os, const MappingCase &c) { return os << c.name; }

class PostMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(PostMapping, SelectedRowsBecomeLinesOfTheTarget)
{
    const MappingCase &c = GetParam();
    const EntityDefinition target = postTarget();
    const std::vector<Value> lines =
        PostFormBuilder::linesFromSelection(Value::parse(c.selection), target, c.singleEntity, nullptr);
    // Whole arrays are compared, so a surplus key or a surplus line fails the case just as a wrong
    // value does.
    EXPECT_EQ(Value(lines), Value::parse(c.expected));
}

// In the token case QV_CURRENT_DATE is dropped from itemNumber, which has no default, so the key
// vanishes, while QV_UNIQUE_ID in Uom gives way to the default EA. An ordinary value beats the
// default: of the two rows A1 and B2, the first gets EA and the second keeps its own KG.
INSTANTIATE_TEST_SUITE_P(
    Table, PostMapping,
    testing::Values(
        MappingCase{"view and plain names", R"([{"vvItemNumber":"A1","qty":3}])", false,
                    R"([{"itemNumber":"A1","vvQty":3,"Uom":"EA","Note":"{{itemNumber}}"}])"},
        MappingCase{"a row holding only the source field gives its value", R"([{"itemNumber":"A1","SourceOrg":"M1"}])", false,
                    R"([{"itemNumber":"A1","Org":"M1","Uom":"EA","Note":"{{itemNumber}}"}])"},
        MappingCase{"a token value takes the field's default", R"([{"itemNumber":"QV_CURRENT_DATE","Uom":"QV_UNIQUE_ID"}])", false,
                    R"([{"Uom":"EA","Note":"{{itemNumber}}"}])"},
        MappingCase{"one line per row", R"([{"itemNumber":"A1"},{"itemNumber":"B2","Uom":"KG"}])", false,
                    R"([{"itemNumber":"A1","Uom":"EA","Note":"{{itemNumber}}"},{"itemNumber":"B2","Uom":"KG","Note":"{{itemNumber}}"}])"},
        MappingCase{"single-entity post takes the first row", R"([{"itemNumber":"A1"},{"itemNumber":"B2"}])", true,
                    R"([{"itemNumber":"A1","Uom":"EA","Note":"{{itemNumber}}"}])"},
        MappingCase{"a single row map is its own row", R"({"itemNumber":"A1","SourceOrg":"M1"})", false,
                    R"([{"itemNumber":"A1","Org":"M1","Uom":"EA","Note":"{{itemNumber}}"}])"}));

// A title is what remains after the leading part of the path: RCV_LOT-LINES is cut at its
// underscore and keeps the later hyphen, and RCV-LOTS is cut at its hyphen.
TEST(PostTabs, TitlesAndNames)
{
    MenuPath menu;
    menu.pathCode = QStringLiteral("RCV_LOT-LINES");
    EXPECT_EQ(NewDocumentTabs::tabTitle(menu), QStringLiteral("LOT-LINES"));
    menu.pathCode = QStringLiteral("RCV-LOTS");
    EXPECT_EQ(NewDocumentTabs::tabTitle(menu), QStringLiteral("LOTS"));
    // Without a code the title comes from the URL, which is cut in the same way. A URL without a
    // separator, such as serials, is taken whole.
    menu.pathCode.reset();
    menu.pathUrl = QStringLiteral("receipts-serials");
    EXPECT_EQ(NewDocumentTabs::tabTitle(menu), QStringLiteral("serials"));
    menu.pathUrl = QStringLiteral("serials");
    EXPECT_EQ(NewDocumentTabs::tabTitle(menu), QStringLiteral("serials"));
    // The two functions undo each other: viewName adds vv and raises the first letter, plainName
    // drops vv and lowers it again.
    EXPECT_EQ(NewDocumentTabs::viewName(QStringLiteral("itemNumber")), QStringLiteral("vvItemNumber"));
    EXPECT_EQ(NewDocumentTabs::plainName(QStringLiteral("vvItemNumber")), QStringLiteral("itemNumber"));
}

// An override that takes its time, so that a second preparation can start while it runs.
class SlowOverride : public PostOverride {
public:
    QCoro::Task<std::optional<std::vector<Value>>> override(std::shared_ptr<FormHeader>, std::optional<Value>,
                                                            Value, std::shared_ptr<EntityDefinition>) override
    {
        // Counted before the first suspension, so the number includes a call that is still waiting
        // on its timer.
        ++calls;
        // The timer is a local of the coroutine and so lives in its frame, which keeps it alive
        // across the suspension.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50);
        co_await qCoro(timer).waitForTimeout();
        // Thrown after the wait, so the failure reaches the builder through the awaited task, in
        // the middle of a preparation.
        if (fail)
            throw std::runtime_error("override failed");
        // A copy: returning the member itself would move it away.
        std::optional<std::vector<Value>> produced = lines;
        co_return produced;
    }
    int calls = 0;
    bool fail = false;
    // While unset, the override offers no lines and the document is filled from the selection
    // alone. A test that wants override lines sets this before it starts the post.
    std::optional<std::vector<Value>> lines;
};

class PostForms : public BackendFixture {
protected:
    PostForms()
    {
        // Both setters return what was installed before. The registries hold plain pointers into
        // this fixture, so the old values must be kept for the destructor.
        m_previousDialogs = DialogServices::setDialogs(&dialogs);
        m_previousOverride = PostOverrides::set(&slowOverride);
    }
    // The body runs before the members are destroyed, so the registries let go of dialogs and
    // slowOverride while both still exist.
    ~PostForms() override
    {
        DialogServices::setDialogs(m_previousDialogs);
        PostOverrides::set(m_previousOverride);
    }

    // Stores a menu path and its form fields the way the preparation will read them, and returns
    // the id of the menu row. The code also serves as the description; an empty label is stored as
    // it is.
    static qint64 storeMenu(const QString &pathUrl, const QString &pathCode, const std::optional<QString> &parentUrl,
                            const QStringList &fields, const QString &label = QString())
    {
        EntityDefinition definition(pathUrl, std::nullopt, EntityType::oracleCloud);
        definition.entityName = pathUrl;
        Value columns{{"path_url", pathUrl.toStdString()},
                      {"path_code", pathCode.toStdString()},
                      {"type", "oracleCloud"},
                      {"label", label.toStdString()},
                      {"description", pathCode.toStdString()},
                      {"entity_definition", definition.entityForDb().toStdString()}};
        // A menu without a parent URL gets no parent column at all, which makes it a top-level
        // target instead of a tab.
        if (parentUrl)
            columns["parent_path_url"] = parentUrl->toStdString();
        addMenuPath(columns);
        // Read before the field inserts below, since each of them would replace the last inserted
        // row id.
        const qint64 id = DbConnection::instance().database().lastInsertRowId();
        // Raised by ten before each insert, so three fields get 10, 20 and 30 and keep the order
        // of the list.
        int sequence = 0;
        for (const QString &field : fields)
            DbConnection::instance().executeOrThrow(
                QStringLiteral("INSERT INTO menu_form_field (menu_path_id, name, sequence) VALUES (?1, ?2, ?3)"),
                {Value(id), value::fromQString(field), Value(QString::number(sequence += 10).toStdString())});
        return id;
    }

    // postUrl is the link to the target: it must equal the path URL a test passes to storeMenu,
    // here receipts.
    std::shared_ptr<EntityDefinition> source()
    {
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("onhand"), std::nullopt, EntityType::oracleCloud);
        definition->entityName = QStringLiteral("On Hand");
        definition->postUrl = QStringLiteral("receipts");
        return definition;
    }

    // Hands back the task without awaiting it. A QCoro task runs on its own up to its first
    // suspension, so calling this twice gives two overlapping preparations.
    QCoro::Task<std::shared_ptr<FormHeaderBloc>> post(Value selection)
    {
        return PostFormBuilder::createFormHeaderDetailsForPost(instanceOf(EntityType::oracleCloud), &context, source(), nullptr,
                                                               std::move(selection));
    }

    QObject context;
    InstalledSearchFakes fakes;
    ScriptedDialogs dialogs;
    SlowOverride slowOverride;

private:
    DialogService *m_previousDialogs = nullptr;
    PostOverride *m_previousOverride = nullptr;
};

// The menus form a tree: receipts holds lots and serials, and each of these has one child of its
// own. The lines of a tab may link only to the children of that tab's menu, not to those of its
// sibling.
TEST_F(PostForms, EveryTabLineLinksToTheChildMenusOfItsOwnTab)
{
    storeMenu(QStringLiteral("receipts"), QStringLiteral("RCV"), std::nullopt, {QStringLiteral("itemNumber")});
    storeMenu(QStringLiteral("lots"), QStringLiteral("RCV_LOTS"), QStringLiteral("receipts"), {QStringLiteral("itemNumber")});
    storeMenu(QStringLiteral("serials"), QStringLiteral("RCV_SERIALS"), QStringLiteral("receipts"), {QStringLiteral("vvItemNumber")});
    storeMenu(QStringLiteral("lotAttrs"), QStringLiteral("LOT_ATTRS"), QStringLiteral("lots"), {}, QStringLiteral("Lot attributes"));
    storeMenu(QStringLiteral("serialAttrs"), QStringLiteral("SER_ATTRS"), QStringLiteral("serials"), {},
              QStringLiteral("Serial attributes"));

    const auto bloc = awaitTask(post(Value::parse(R"([{"itemNumber":"A1"},{"vvItemNumber":"B2"}])")));
    // A failed preparation gives a null bloc and tells its reason in a dialog, so the first dialog
    // text is the useful message here.
    ASSERT_TRUE(bloc) << (dialogs.calls.empty() ? std::string() : dialogs.calls.front().text.toStdString());
    const auto document = bloc->document();
    // LOT_ATTRS and SER_ATTRS both shorten to ATTRS, so the two grandchild menus share one key and
    // four menus give three tabs.
    EXPECT_EQ(document->childForms->keys(),
              (QStringList{QStringLiteral("LOTS"), QStringLiteral("SERIALS"), QStringLiteral("ATTRS")}));

    const auto linksOf = [&](const QString &tab) {
        const Value &line = (*document->childForms->value(tab)->formData)["items"][0];
        QStringList names;
        for (const Value &link : line["links"])
            names << value::toQString(link["name"]);
        return names;
    };
    EXPECT_EQ(linksOf(QStringLiteral("LOTS")), QStringList{QStringLiteral("Lot attributes")});
    EXPECT_EQ(linksOf(QStringLiteral("SERIALS")), QStringList{QStringLiteral("Serial attributes")});

    const Value &serials = (*document->childForms->value(QStringLiteral("SERIALS"))->formData)["items"];
    EXPECT_EQ(serials[0]["vvItemNumber"], "A1") << "a plain name fills a view-name field";
    EXPECT_EQ(serials[1]["vvItemNumber"], "B2");
    // Values copied from the selection count as changes. They are filed under the child's path
    // URL, then under the line index written as text.
    EXPECT_EQ((*document->changedData)["serials"], Value::parse(R"({"0":{"vvItemNumber":"A1"},"1":{"vvItemNumber":"B2"}})"));

    // The main lines link to every tab.
    const Value &mainLine = (*document->formData)["items"][0];
    // Asserted rather than expected, because the next check reads element 0. The lots menu was
    // stored with an empty label, and its link carries the tab title LOTS.
    ASSERT_EQ(mainLine["links"].size(), 3u);
    EXPECT_EQ(mainLine["links"][0], Value::parse(R"({"href":"lots","kind":"collection","name":"LOTS","rel":"child"})"));
    EXPECT_EQ(fakes.screens.sheets, QStringList{PostFormBuilder::kFetchingRelated});
    EXPECT_EQ(fakes.screens.openSheets, 0);
}

// The same post is tried twice, without and then with the target in the database. The second
// succeeds only if the first miss was not remembered.
TEST_F(PostForms, AMissingPostTargetIsToldAndNotKept)
{
    EXPECT_FALSE(awaitTask(post(Value::parse(R"([{"itemNumber":"A1"}])"))));
    ASSERT_EQ(dialogs.operations(), QStringList{QStringLiteral("showDialogMessage")});
    EXPECT_EQ(dialogs.calls.front().text, PostFormBuilder::kPostTargetMissing);

    storeMenu(QStringLiteral("receipts"), QStringLiteral("RCV"), std::nullopt, {QStringLiteral("itemNumber")});
    EXPECT_TRUE(awaitTask(post(Value::parse(R"([{"itemNumber":"A1"}])")))) << "the target added later is found";
}

// An exception from the override must not leave the task: it becomes a null bloc and one dialog
// with the exception's own text, and the progress sheet that was opened is closed again.
TEST_F(PostForms, AFailingStepIsShownAndTheSheetCloses)
{
    storeMenu(QStringLiteral("receipts"), QStringLiteral("RCV"), std::nullopt, {QStringLiteral("itemNumber")});
    slowOverride.fail = true;
    EXPECT_FALSE(awaitTask(post(Value::parse(R"([{"itemNumber":"A1"}])"))));
    EXPECT_EQ(fakes.screens.sheets.size(), 1);
    EXPECT_EQ(fakes.screens.openSheets, 0);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls.front().text, QStringLiteral("override failed"));
}

// The first post is waiting in the override's timer when the second starts, so the second ends
// with a null bloc and a dialog. It never reaches the override, which is why calls stays at 1.
TEST_F(PostForms, OnePreparationAtATime)
{
    storeMenu(QStringLiteral("receipts"), QStringLiteral("RCV"), std::nullopt, {QStringLiteral("itemNumber")});
    auto first = post(Value::parse(R"([{"itemNumber":"A1"}])"));
    auto second = post(Value::parse(R"([{"itemNumber":"B2"}])"));
    // Awaited ahead of the first one, so the refusal is not a result of the first having finished.
    EXPECT_FALSE(awaitTask(std::move(second)));
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_EQ(slowOverride.calls, 1);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls.front().text, PostFormBuilder::kPreparationRunning);
    EXPECT_TRUE(awaitTask(post(Value::parse(R"([{"itemNumber":"C3"}])")))) << "the next one may start once it ended";
}

TEST_F(PostForms, OverrideLinesFillTheHeaderAndBlankNotPostedFields)
{
    storeMenu(QStringLiteral("receipts"), QStringLiteral("RCV"), std::nullopt,
              {QStringLiteral("itemNumber"), QStringLiteral("Secret")});
    DbConnection::instance().executeOrThrow(QStringLiteral("UPDATE menu_form_field SET is_not_posted = 1 WHERE name = 'Secret'"));
    // Both the selection and the override give both fields. The selected A1 wins over OVR, and
    // Secret ends as null although it was given s and x, because its field is marked as not
    // posted.
    slowOverride.lines = std::vector<Value>{Value{{"Secret", "x"}, {"itemNumber", "OVR"}}};
    const auto bloc = awaitTask(post(Value::parse(R"([{"itemNumber":"A1","Secret":"s"}])")));
    ASSERT_TRUE(bloc);
    const Value &line = (*bloc->document()->formData)["items"][0];
    EXPECT_EQ(line["itemNumber"], "A1");
    EXPECT_TRUE(line["Secret"].is_null());
}


// The app's override is the rules' controller: for a plain target it copies the first selected
// row and adds the posting date, which a target field taking that source fills the line with.
TEST_F(PostForms, TheInstalledControllerGivesTheLinesItsPostingDate)
{
    ControllerPostOverride controller;
    PostOverrides::set(&controller);
    storeMenu(QStringLiteral("receipts"), QStringLiteral("RCV"), std::nullopt,
              {QStringLiteral("itemNumber"), QStringLiteral("ReceiptDate")});
    // ReceiptDate now reads PostingDate, as Org reads SourceOrg in the mapping table. The
    // selection holds no such key, so the value checked below can only come from the controller.
    DbConnection::instance().executeOrThrow(
        QStringLiteral("UPDATE menu_form_field SET source_field_name = 'PostingDate' WHERE name = 'ReceiptDate'"));
    const auto bloc = awaitTask(post(Value::parse(R"([{"itemNumber":"A1"}])")));
    // Swapped back before the first assertion. A failing ASSERT returns at once, and the registry
    // would then still point to the local controller after its destruction.
    PostOverrides::set(&slowOverride);
    ASSERT_TRUE(bloc);
    const Value &line = (*bloc->document()->formData)["items"][0];
    EXPECT_EQ(line["itemNumber"], "A1");
    EXPECT_EQ(line["ReceiptDate"], toStd(FormOverrideController::postingDate()));
}

} // namespace
