/*
 * Tests how an open form becomes the draft of a new record. newRecordService builds a form in
 * update mode, create awaits the service's creation task, and the tests then read the returned
 * state, the service's document, the session's tabs and the repository's recorded calls. An
 * oracleCloud draft gets its child forms from menu_path rows and leaves the menus in CacheState
 * for the next draft. A zanREST draft copies a record loaded earlier or fetches one, and a local
 * record is fetched by a call of its own.
 */
#include "form_service_fixture.h"
#include "support/held_address.h"

#include "core/db/db_fixture.h"
#include "core/document/form_session.h"
#include "core/form/form_new_record.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/record_classes.h"
#include "core/shell/screen_state.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// Keeps the session's tab order, so a comparison checks the sequence as well as the titles.
QStringList newRecordTabTitles(const ServedForm &service)
{
    QStringList titles;
    for (const auto &tab : service.session()->tabTitles())
        titles << tab->title;
    return titles;
}

// A new record's service over a temporary database holding a small menu tree.
class FormServiceNewRecord : public DbFixture, protected FormServiceFixtureBase {
protected:
    void SetUp() override
    {
        registerRecordClasses();
        DbFixture::SetUp();
    }
    void TearDown() override
    {
        DbFixture::TearDown();
    }

    // Children of "orders": two tabs (one shown inside its parent), a grandchild under each, and a
    // menu path under another parent code.
    void seedMenuTree()
    {
        // Row 91002 has no parent code and 91003 has the code of "orders"; both count as children.
        // Row 91005 has the same parent address but the code SOMETHING_ELSE, so it must stay out
        // of the results. Rows 91004 and 91006 hang under the two children, which makes four menus
        // below "orders" in all.
        database().exec(
            "INSERT INTO menu_path (id, path_url, parent_path_url, parent_path_code, path_code, description, type, "
            "module_name, module_api, as_child_show_in_main) VALUES "
            "(91001, 'orders', 'home', NULL, 'ORDERS', 'a', 'oracleCloud', 'SCM', 'scm', 0),"
            "(91002, 'orders/lines', 'orders', NULL, 'ORDERS_lines', 'b', 'oracleCloud', 'SCM', 'scm', 0),"
            "(91003, 'orders/notes', 'orders', 'ORDERS', 'ORDERS-notes', 'c', 'oracleCloud', 'SCM', 'scm', 1),"
            "(91004, 'orders/lines/lots', 'orders/lines', 'ORDERS_lines', 'LINES_lots', 'd', 'oracleCloud', 'SCM', 'scm', 0),"
            "(91005, 'orders/other', 'orders', 'SOMETHING_ELSE', 'OTHER', 'e', 'oracleCloud', 'SCM', 'scm', 0),"
            "(91006, 'orders/notes/pages', 'orders/notes', NULL, 'NOTES_pages', 'f', 'oracleCloud', 'SCM', 'scm', 0)");
        // One field for "orders/lines" lets a test see that a child form arrives with its field
        // definitions loaded.
        database().exec("INSERT INTO menu_form_field (menu_path_id, name, sequence) VALUES (91002, 'qty', '1')");
    }

    std::shared_ptr<ServedForm> newRecordService(EntityType kind)
    {
        auto s = service(kind, QStringLiteral("orders"), formInstance(kind, QStringLiteral("ORA")),
                         {"OrderNumber", "Supplier", "Secret"});
        auto &definition = *s->formHeader()->entityDefinition;
        definition.entityPathCode = QStringLiteral("ORDERS");
        // Index 2 is "Secret", the third name passed to service above; the two must stay in step
        // if the list changes.
        definition.formFields->at(2)->isNotCopied = true;
        // Starting in update mode makes the change to create mode visible, and also shows when a
        // stopped creation left the mode alone.
        s->formHeader()->formViewMode = FormViewMode::update;
        return s;
    }

    FormHeaderState create(ServedForm &s)
    {
        return awaitTask(s.createFormHeaderData());
    }
};

TEST_F(FormServiceNewRecord, ACloudRecordKeepsDefinedValuesAndGetsATabPerChildMenuPath)
{
    seedMenuTree();
    auto s = newRecordService(EntityType::oracleCloud);
    // Each entry meets a different rule: OrderNumber is a defined field and keeps its 5, Secret is
    // marked not copied and becomes null, Extra has no field and is dropped, and links survives
    // without a field. Supplier is missing here and is added as null.
    s->formHeader()->formData = std::make_shared<Value>(
        Value{{"OrderNumber", 5}, {"Secret", "x"}, {"Extra", 1}, {"links", Value::array({"self"})}});
    const FormHeaderState state = create(*s);
    const auto *loaded = std::get_if<FormHeaderLoaded>(&state);
    ASSERT_TRUE(loaded);
    const auto document = loaded->formHeader;
    EXPECT_EQ(document, s->formHeader());
    EXPECT_EQ(document->formViewMode, FormViewMode::create);
    EXPECT_EQ(*document->formData,
              (Value{{"OrderNumber", 5}, {"Supplier", nullptr}, {"Secret", nullptr}, {"links", Value::array({"self"})}}));
    ASSERT_EQ(document->formFields->size(), 3u);
    EXPECT_NE(document->formFields->front(), document->entityDefinition->formFields->front()) << "fields are copies";
    EXPECT_EQ(s->session()->docTitle, QStringLiteral("orders")) << "the title is the new form's own";
    EXPECT_EQ(repo.calls, QStringList{QStringLiteral("getChildFormsAndSetFormTabTitles")});
    EXPECT_TRUE(CacheState::instance().formHeaderMap.isEmpty()) << "a draft is never kept for reuse";

    EXPECT_EQ(newRecordTabTitles(*s), (QStringList{QStringLiteral("Basics"), QStringLiteral("lines"), QStringLiteral("lots"),
                                                 QStringLiteral("pages")}))
        << "a child shown inside its parent gets no tab; grandchildren follow the children";
    // Unlike the tab list, the child forms include "notes", so a child without a tab still has its
    // form. Both children come before both grandchildren.
    EXPECT_EQ(document->childForms->keys(),
              (QStringList{QStringLiteral("lines"), QStringLiteral("notes"), QStringLiteral("lots"), QStringLiteral("pages")}));
    const auto lines = document->childForms->value(QStringLiteral("lines"));
    EXPECT_EQ(lines->entityPath, QStringLiteral("orders/lines"));
    ASSERT_TRUE(lines->entityDefinition && lines->entityDefinition->formFields);
    EXPECT_EQ(lines->entityDefinition->formFields->size(), 1);

    // The cache key is the kind and the entity's path code joined by an underscore.
    const auto cached = CacheState::instance().cachedMenuPaths.find(QStringLiteral("oracleCloud_ORDERS"));
    ASSERT_NE(cached, CacheState::instance().cachedMenuPaths.end());
    EXPECT_EQ(cached->second, document->menuPath);
    EXPECT_EQ(cached->second->allMenus->size(), 4);
    // allMenus collects all four rows, but childMenus holds only what was found under the last
    // child: "notes" comes after "lines", so "pages" is left and "lots" is not.
    ASSERT_EQ(cached->second->childMenus->size(), 1) << "the children of the last child menu path";
    EXPECT_EQ(cached->second->childMenus->front()->pathCode, QStringLiteral("NOTES_pages"));
}

TEST_F(FormServiceNewRecord, ASecondNewRecordReusesTheCachedMenusWithoutQuerying)
{
    seedMenuTree();
    auto first = newRecordService(EntityType::oracleCloud);
    (void)create(*first);
    // With the rows gone a new query would find nothing, so the four child forms of the second
    // draft can only come from the cached menus.
    database().exec("DELETE FROM menu_path");
    auto second = newRecordService(EntityType::oracleCloud);
    (void)create(*second);
    EXPECT_EQ(second->formHeader()->childForms->keys(),
              (QStringList{QStringLiteral("lines"), QStringLiteral("notes"), QStringLiteral("lots"), QStringLiteral("pages")}));
}

TEST_F(FormServiceNewRecord, LaterQueriesRelaxTheConditionsWhenTheFirstFindsNothing)
{
    // Neither row carries the code RECEIPTS. While 91101 exists the search stops at it and leaves
    // 91102 out; once it is deleted, 91102 is accepted in spite of its foreign parent code and its
    // "Misc" transaction.
    database().exec(
        "INSERT INTO menu_path (id, path_url, parent_path_url, parent_path_code, path_code, default_trnx, type, "
        "module_name, module_api) VALUES "
        "(91101, 'receipts/a', 'receipts', NULL, 'R_a', '', 'oracleCloud', 'SCM', 'scm'),"
        "(91102, 'receipts/b', 'receipts', 'ELSEWHERE', 'R_b', 'Misc', 'oracleCloud', 'SCM', 'scm')");
    auto definition = formDefinition(EntityType::oracleCloud, QStringLiteral("receipts"));
    definition->entityPathCode = QStringLiteral("RECEIPTS");
    EXPECT_EQ(FormNewRecord::getAllChildMenus(*definition).allMenus.size(), 1) << "an empty default transaction";
    database().exec("DELETE FROM menu_path WHERE id = 91101");
    const auto third = FormNewRecord::getAllChildMenus(*definition);
    ASSERT_EQ(third.allMenus.size(), 1) << "any menu path under the entity";
    EXPECT_EQ(third.allMenus.front()->pathCode, QStringLiteral("R_b"));
}

TEST_F(FormServiceNewRecord, ChildFormsKeepOneBlankLineWithAuditDefaults)
{
    auto s = newRecordService(EntityType::sapHanaCloud);
    auto child = FormHeader::withEntity(QStringLiteral("lines"), nullptr);
    child->fullEntityPath = heldServerLink(QStringLiteral("https://host/lines"));
    // Five lines with quantities 0 to 4 go in, and the draft must keep exactly one of them.
    for (int i = 0; i < 5; ++i) {
        auto line = FormHeader::withEntity(QStringLiteral("lines"), nullptr);
        line->formData = std::make_shared<Value>(Value{{"qty", i}, {"CreatedBy", "ann"}});
        line->changedData = std::make_shared<Value>(Value{{"qty", 1}});
        auto audit = std::make_shared<MenuFormField>(QStringLiteral("CreatedBy"));
        audit->defaultValue = QStringLiteral("me");
        auto qty = std::make_shared<MenuFormField>(QStringLiteral("qty"));
        line->formFields->push_back(audit);
        line->formFields->push_back(qty);
        line->fieldTexts->setText(*audit, QStringLiteral("ann"));
        line->fieldTexts->setText(*qty, QStringLiteral("4"));
        child->formLines->push_back(line);
    }
    s->formHeader()->childForms->insert(QStringLiteral("lines"), child);
    (void)create(*s);
    EXPECT_EQ(repo.calls, QStringList{}) << "a document with child forms starts no tab loading";
    ASSERT_EQ(child->formLines->size(), 1u);
    const auto &line = *child->formLines->front();
    // Data and shown text are reset separately: the quantity is blanked in both, while CreatedBy
    // keeps "ann" in the data but shows its default "me".
    EXPECT_EQ(*line.formData, (Value{{"qty", ""}, {"CreatedBy", "ann"}}));
    EXPECT_TRUE(line.changedData->empty());
    EXPECT_EQ(line.fieldTexts->text(*line.formFields->at(0)), QStringLiteral("me"));
    EXPECT_EQ(line.fieldTexts->text(*line.formFields->at(1)), QString());
    // The tab keeps the address its road made; its path's text is never made into one.
    EXPECT_EQ(child->fullEntityPathText(), QStringLiteral("https://host/lines"));
}

TEST_F(FormServiceNewRecord, OtherKindsStartFromACopyOfTheStoredRecordOrFetch)
{
    // No record has been loaded yet, so creation has nothing to copy and must fetch.
    auto fetched = newRecordService(EntityType::zanREST);
    (void)create(*fetched);
    EXPECT_EQ(repo.calls, QStringList{QStringLiteral("fetch oracleSimilar")});

    // The first service only loads the record so that it is stored. Its calls are cleared, so any
    // call seen later would come from the second service.
    auto loader = newRecordService(EntityType::zanREST);
    const auto stored = load(*loader, GetFormHeaderEvent{});
    repo.calls.clear();
    auto s = newRecordService(EntityType::zanREST);
    const FormHeaderState state = create(*s);
    EXPECT_TRUE(repo.calls.isEmpty());
    const auto *loaded = std::get_if<FormHeaderLoaded>(&state);
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded->formHeader, stored) << "the stored record is not turned into the draft";
    EXPECT_EQ(*loaded->formHeader->formData, *stored->formData);
}

TEST_F(FormServiceNewRecord, ALocalRecordIsReadByTheLocalRoadAndAnAccessDeniedHookStopsEverything)
{
    auto local = newRecordService(EntityType::local);
    // Set beforehand so that the test can see the local read clear it.
    local->session()->isNewForm = true;
    (void)create(*local);
    EXPECT_EQ(repo.calls, QStringList{QStringLiteral("fetch local")});
    EXPECT_FALSE(local->session()->isNewForm);

    repo.calls.clear();
    auto denied = newRecordService(EntityType::oracleCloud);
    denied->formHeader()->menuPath->beforeGet = QStringLiteral("deny()");
    // The hook refuses by setting the status on the document itself; its null answer plays no
    // part. The lambda refers to the local variable, which outlives the awaited creation.
    hookAnswer = [&](const QString &) {
        denied->formHeader()->status = FormHeaderStatus::accessDenied;
        return Value();
    };
    EXPECT_TRUE(std::holds_alternative<FormHeaderAccessDenied>(create(*denied)));
    // Still in update mode: the refusal takes effect before the form is turned into a draft.
    EXPECT_EQ(denied->formHeader()->formViewMode, FormViewMode::update);
    EXPECT_TRUE(repo.calls.isEmpty());
}

} // namespace
