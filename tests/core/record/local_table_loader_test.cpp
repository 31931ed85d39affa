/*
 * Checks how a record of a local table is turned into a loaded form: its status, view mode,
 * values, tabs and child forms. Each case builds a document from a few values and a hand-made
 * entity definition, passes it with a load kind to LocalTableLoader, and then inspects the
 * document together with the session the loader filled. Where the values should come from the
 * database, the row is inserted first; where they are already in the document, loadFromLocalDb is
 * switched off before the call. The session belongs to the fixture, so loads within one test share
 * it, while process-wide state is reset around each test. A last group calls the loader's helpers
 * for control fields and chart definitions directly.
 */
#include "core/db/db_fixture.h"
#include "core/document/form_header.h"
#include "core/document/form_session.h"
#include "core/record/form_record_decoding.h"
#include "core/record/local_table_loader.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/record_classes.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"

#include <gtest/gtest.h>

namespace {

// Builds the metadata a load needs, with the path doubling as the entity name. Form fields and
// element names are appended together, so the same index in both lists means the same field.
// Without field names both lists exist but are empty, which lets callers use them without a null
// check.
std::shared_ptr<EntityDefinition> definitionOf(const QString &path, const QStringList &fields = {})
{
    auto definition = std::make_shared<EntityDefinition>(path, std::nullopt, EntityType::local);
    definition->entityName = path;
    definition->formFields = std::make_shared<EntityDefinition::FieldList>();
    definition->elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    for (const QString &name : fields) {
        definition->formFields->append(std::make_shared<MenuFormField>(name));
        definition->elementNames->append(name);
    }
    return definition;
}

// Flattens the session's tabs into plain titles, so that one comparison covers their number,
// wording and order.
QStringList tabTitles(const FormSession &session)
{
    QStringList titles;
    for (const auto &tab : session.tabTitles())
        titles << tab->title;
    return titles;
}

class LocalTableLoading : public DbFixture {
protected:
    void SetUp() override
    {
        // Global state outlives a single test in the process, so it is cleared before the base
        // fixture starts and again after it ends. What one test leaves there then cannot decide
        // the result of the next.
        GlobalStates::reset();
        registerRecordClasses(); // as the app does at start: tab contents come back as objects
        DbFixture::SetUp();
    }
    void TearDown() override
    {
        // The order mirrors SetUp: the base fixture goes first, and the global state is cleared
        // once nothing of the fixture runs any more.
        DbFixture::TearDown();
        GlobalStates::reset();
    }

    // Runs one load from start to end. The view mode is set before the call, since the loader
    // receives it as part of the document. Callers look at the returned document, not at the one
    // built here. The flag loadFromLocalDb keeps its default, so tests that must change it, or the
    // field flags, build their document themselves.
    std::shared_ptr<FormHeader> load(const QString &path, Value values, RecordLoadKind loadKind,
                                     const QStringList &fields = {}, FormViewMode mode = FormViewMode::update)
    {
        auto doc = FormHeader::withData(std::make_shared<Value>(std::move(values)), definitionOf(path, fields));
        doc->formViewMode = mode;
        return LocalTableLoader::fetchLocalEntityDetails(session, doc, loadKind);
    }

    // GoogleTest makes a new fixture object for each test, so the session starts fresh there;
    // several loads inside one test go through this same object.
    FormSession session; // the session of the form being loaded
};

TEST_F(LocalTableLoading, ReadsTheRecordOrNamesEveryElementEmpty)
{
    database().exec("INSERT INTO navigation_group (id, group_name, group_code) VALUES (90001, 'Stock', 'STOCK')");
    const auto found = load(QStringLiteral("navigation_group"), Value{{"id", 90001}}, RecordLoadKind::read);
    EXPECT_EQ(found->status, FormHeaderStatus::loaded);
    // Only the id was passed in, so "STOCK" can have come only from the stored row.
    EXPECT_EQ((*found->formData)["group_code"], Value("STOCK"));
    EXPECT_EQ(found->formViewMode, FormViewMode::update);
    // The tabs are checked right after the first load because the loads further down use the same
    // session.
    EXPECT_EQ(tabTitles(session), QStringList{QStringLiteral("Basics")});
    EXPECT_EQ(found->name, QStringLiteral("navigation_group"));
    EXPECT_EQ(session.docTitle, QStringLiteral("Navigation Group"));

    // A record whose row is gone (deleted since it was shown) is never a blank form: its save
    // would insert a new record. The read fails and says why.
    try {
        (void)load(QStringLiteral("navigation_group"), Value{{"id", 99999}}, RecordLoadKind::read,
                   {QStringLiteral("group_name"), QStringLiteral("group_code")});
        // ADD_FAILURE records the failure without leaving the test, so the cases below still run
        // when no exception comes.
        ADD_FAILURE() << "a gone record was read";
    } catch (const RecordLoadError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), LocalTableLoader::kRecordGone);
    }
    // A document that names no stored row (no id) still opens with every element empty.
    const auto unnamed = load(QStringLiteral("navigation_group"), Value{{"group_code", "NEW"}}, RecordLoadKind::read,
                              {QStringLiteral("group_name"), QStringLiteral("group_code")});
    EXPECT_EQ(unnamed->status, FormHeaderStatus::loaded);
    // Even the value that was passed in is dropped: group_code goes in as "NEW" and comes out
    // null, because the elements come from the field list and no row fills them.
    EXPECT_EQ(*unnamed->formData, (Value{{"group_name", nullptr}, {"group_code", nullptr}}));

    // A new form keeps the values it was given and is in create mode.
    const auto created = load(QStringLiteral("navigation_group"), Value{{"group_name", "Draft"}}, RecordLoadKind::create, {},
                              FormViewMode::create);
    EXPECT_EQ(created->formViewMode, FormViewMode::create);
    // The definition has no fields here, so the name is not produced by the field list; it has to
    // survive from the values handed in.
    EXPECT_EQ((*created->formData)["group_name"], Value("Draft")) << "the form's own values";
}

// A copy is a new record with the source's values: only its own key is new. The key is what the
// metadata flags (local tables flag "id"); a reference to another row, whatever its name, keeps
// its value, and an empty value stays empty.
TEST_F(LocalTableLoading, ACopyGetsANewKeyAndKeepsItsReferencesAndEmpties)
{
    // The references include a number, a null and an empty string. The results are compared whole,
    // so a copy that turned the empty string into null, or the other way round, would fail.
    const Value product{{"id", 12},          {"mdm_category_id", 1}, {"src_entity_id", nullptr},
                        {"parent_mdm_category_id", ""}, {"image_file_id", nullptr}, {"item_number", "COF-ESP"},
                        {"long_description", "Dark roast"}};
    struct Case {
        const char *what;
        // An empty list stands for a table without field metadata, where no field can be flagged
        // as the key.
        QStringList fields;
        const char *key;         // the field flagged primary key, if any
        const char *notCopied;   // the field flagged not-copied, if any
        Value values;
        Value expected;
    };
    // The renewed key has two forms. With a flagged key field it becomes -1: id 12 turns into -1,
    // and OrderKey 70 turns into -1 while CustomerId stays 8. Without fields there is no flag to
    // go by, and id 5 becomes null instead.
    const Case cases[] = {
        {"a product: its key, as the table flags it",
         {"id", "mdm_category_id", "src_entity_id", "parent_mdm_category_id", "image_file_id", "item_number", "long_description"},
         "id", nullptr, product,
         Value{{"id", -1}, {"mdm_category_id", 1}, {"src_entity_id", nullptr}, {"parent_mdm_category_id", ""},
               {"image_file_id", nullptr}, {"item_number", "COF-ESP"}, {"long_description", "Dark roast"}}},
        {"a field not copied starts empty",
         {"id", "mdm_category_id", "src_entity_id", "parent_mdm_category_id", "image_file_id", "item_number", "long_description"},
         "id", "long_description", product,
         Value{{"id", -1}, {"mdm_category_id", 1}, {"src_entity_id", nullptr}, {"parent_mdm_category_id", ""},
               {"image_file_id", nullptr}, {"item_number", "COF-ESP"}, {"long_description", nullptr}}},
        {"a form field: its path is a reference, kept",
         {"id", "menu_path_id", "name"}, "id", nullptr, Value{{"id", 5}, {"menu_path_id", 3}, {"name", "qty"}},
         Value{{"id", -1}, {"menu_path_id", 3}, {"name", "qty"}}},
        {"a key of another name is the one renewed",
         {"OrderKey", "CustomerId", "Total"}, "OrderKey", nullptr,
         Value{{"OrderKey", 70}, {"CustomerId", 8}, {"Total", "9.50"}},
         Value{{"OrderKey", -1}, {"CustomerId", 8}, {"Total", "9.50"}}},
        {"no fields: the id is emptied, references kept", {}, nullptr, nullptr,
         Value{{"id", 5}, {"menu_path_id", 3}, {"name", "qty"}},
         Value{{"id", nullptr}, {"menu_path_id", 3}, {"name", "qty"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The document is built by hand because the field flags have to be set between making the
        // definition and loading.
        auto doc = FormHeader::withData(std::make_shared<Value>(c.values), definitionOf(QStringLiteral("pos_product"), c.fields));
        if (c.fields.isEmpty())
            doc->entityDefinition->formFields->clear();
        for (const auto &field : *doc->entityDefinition->formFields) {
            // The pointer is tested first, so a case with no key never compares against a null
            // string and leaves each field unflagged. Both flags are assigned on each field, so
            // they do not depend on their defaults.
            field->isPrimaryKey = c.key && field->name == QLatin1String(c.key);
            field->isNotCopied = c.notCopied && field->name == QLatin1String(c.notCopied);
        }
        // The document already holds the source's values and this test stores no row for them, so
        // the loader must work from the document alone.
        doc->loadFromLocalDb = false;
        // The result is ignored on purpose of the checks below: they read the document that was
        // passed in, so the loader has to change it in place.
        LocalTableLoader::fetchLocalEntityDetails(session, doc, RecordLoadKind::copy);
        EXPECT_EQ(doc->formViewMode, FormViewMode::create);
        EXPECT_EQ(*doc->formData, c.expected);
    }

    // Copying to a new record keeps only the shape. The source has id 5 and name "qty" but no
    // label; the result has the three fields of the definition, all null, including the label the
    // source lacked.
    auto fresh = FormHeader::withData(std::make_shared<Value>(Value{{"id", 5}, {"name", "qty"}}),
                                      definitionOf(QStringLiteral("menu_form_field"), {"id", "name", "label"}));
    fresh->loadFromLocalDb = false;
    LocalTableLoader::fetchLocalEntityDetails(session, fresh, RecordLoadKind::copyToNew);
    EXPECT_EQ(fresh->formViewMode, FormViewMode::create);
    EXPECT_EQ(*fresh->formData, (Value{{"id", nullptr}, {"name", nullptr}, {"label", nullptr}}));
}

TEST_F(LocalTableLoading, ADashboardTabShowsItsNavigationButtonsInOrder)
{
    // OM-Oracle is written first but carries the number 2, and INV-Oracle carries 1. The rows
    // below are expected by number, so INV-Oracle comes first.
    database().exec("INSERT INTO dashboard_tab (id, tab_name, tab_code, sequence, content_type, tab_content) VALUES "
                    "(90002, 'Home', 'HOME', 1, 'NAV_MENU', "
                    "'{\"NavigationList\":{\"tabName\":\"NavigationList\",\"enabledButtons\":{\"OM-Oracle\":2,\"INV-Oracle\":1}}}')");
    const auto doc = load(QStringLiteral("dashboard_tab"), Value{{"id", 90002}}, RecordLoadKind::read);
    EXPECT_EQ(tabTitles(session), (QStringList{QStringLiteral("Basics"), QStringLiteral("content")}));
    // Loading the tab also fills the value list for content_type in the shared cache, from where
    // it is read here.
    EXPECT_EQ(CacheState::instance().lovMapValues.value(QStringLiteral("content_type")),
              (Value{{"NAV_MENU", "Navigation Menus"}, {"SAVED_QUERY", "Saved Query Result"}, {"CHART", "Chart"}}));
    const auto tab = doc->childForms->value(QStringLiteral("content"));
    // The assertion stops the test here if the child form is missing, since the next line
    // dereferences it. The same holds for the size check before the rows are indexed.
    ASSERT_TRUE(tab);
    const Value &rows = (*tab->formData)["items"];
    // Ten rows come back though the record enables two buttons, so buttons that are not enabled
    // are listed too. MFG-Oracle is one of them: it gets sequence 100 and enable_flag false, which
    // puts it behind 1 and 2.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], (Value{{"name", "INV-Oracle"}, {"sequence", 1}, {"enable_flag", true}}));
    EXPECT_EQ(rows[1], (Value{{"name", "OM-Oracle"}, {"sequence", 2}, {"enable_flag", true}}));
    EXPECT_EQ(rows[2], (Value{{"name", "MFG-Oracle"}, {"sequence", 100}, {"enable_flag", false}}));
    EXPECT_EQ(tab->entityDefinition->entityPath, QStringLiteral("tab_content"));
}

TEST_F(LocalTableLoading, AMenuPathGetsATabPerChildMenuPath)
{
    // The field with sequence '2' is inserted before the one with '1', so reading them in
    // insertion order would put "qty" first. Both belong to menu path 90010, the id given to the
    // child menu below.
    database().exec("INSERT INTO menu_form_field (menu_path_id, name, sequence) VALUES (90010, 'qty', '2'), (90010, 'item', '1')");
    auto doc = FormHeader::withData(std::make_shared<Value>(Value{{"id", 1}, {"path_url", "orders"}}),
                                    definitionOf(QStringLiteral("orders")));
    // Only the document's own record is kept from being read; the child's fields still come from
    // the table filled above.
    doc->loadFromLocalDb = false;
    doc->entityDefinition->entityPathCode = QStringLiteral("ORDERS");
    doc->menuPath = std::make_shared<MenuPath>();
    doc->menuPath->childMenus = std::make_shared<MenuPath::PathList>();
    auto self = std::make_shared<MenuPath>();
    // This child menu points back at the document itself. The blanks around the path have to be
    // ignored for it to match, and a match means that it gets neither a tab nor a child form.
    self->pathUrl = QStringLiteral(" ORDERS ");
    self->pathCode = QStringLiteral("SELF");
    auto lines = std::make_shared<MenuPath>();
    lines->id = 90010;
    lines->pathUrl = QStringLiteral("order_lines");
    lines->pathCode = QStringLiteral("orders__order_lines");
    // The tab kind is held as text here and is expected back as the enum value
    // FormTabType::reference on the session's last tab.
    lines->pathType = QStringLiteral("FormTabType.reference");
    // The child's definition starts without fields or element names, so the two found after the
    // load were added from menu_form_field.
    lines->entityDefinition = definitionOf(QStringLiteral("order_lines"));
    *doc->menuPath->childMenus = {self, lines};

    LocalTableLoader::fetchLocalEntityDetails(session, doc, RecordLoadKind::read);
    EXPECT_EQ(tabTitles(session), (QStringList{QStringLiteral("Basics"), QStringLiteral("lines")}));
    EXPECT_EQ(session.tabTitles().back()->formTabType, FormTabType::reference);
    // The child form is filed under the full path code, while its tab shows the shorter title
    // "lines".
    const auto child = doc->childForms->value(QStringLiteral("orders__order_lines"));
    ASSERT_TRUE(child);
    EXPECT_FALSE(doc->childForms->contains(QStringLiteral("SELF")));
    ASSERT_EQ(child->entityDefinition->formFields->size(), 2);
    EXPECT_EQ(child->entityDefinition->formFields->front()->name, QStringLiteral("item")) << "fields in sequence order";
    EXPECT_EQ(child->entityDefinition->entityHierarchyType, EntityHierarchyType::child);
    EXPECT_EQ(lines->entityDefinition->elementNames->size(), 2);
}

TEST_F(LocalTableLoading, ControlFieldsOfOrganisationFieldsDefaultToTheirDependents)
{
    auto definition = definitionOf(QStringLiteral("x"), {"OrganizationId", "Subinventory"});
    // One row serves both calls below, so the second call starts with the control field the first
    // one left.
    Value row = Value::object();
    LocalTableLoader::setControlField(*(*definition->formFields)[0], row, *definition);
    ASSERT_TRUE(row["controlField"].is_object()) << row.dump();
    EXPECT_EQ(row["controlField"]["independentField"], Value("OrganizationId"));

    auto unrelated = definitionOf(QStringLiteral("x"), {"OrganizationCode", "Item"});
    LocalTableLoader::setControlField(*(*unrelated->formFields)[0], row, *unrelated);
    // Neither field of this definition leads to a control field, so the object from the first call
    // must be cleared, not merely left alone.
    EXPECT_TRUE(row["controlField"].is_null());

    // A module that does not exist does not stop a known path_url from giving its element names.
    // An unknown path_url still gives a usable path, whose first element name is the fixed marker
    // "unKnownElement".
    const auto path =
        LocalTableLoader::getLovValuesForChartDefinition(Value{{"path_url", "menu_path"}, {"module_api", "no-such-module"}});
    ASSERT_TRUE(path && path->entityDefinition && path->entityDefinition->elementNames);
    // This number has to change together with the element names the loader gives for menu_path.
    EXPECT_EQ(path->entityDefinition->elementNames->size(), 15);
    EXPECT_EQ(LocalTableLoader::getLovValuesForChartDefinition(Value{{"path_url", "nowhere"}})->entityDefinition->elementNames->front(),
              QStringLiteral("unKnownElement"));
}

} // namespace
