/*
 * Exercises the lookups that turn a fixed table name, or a set of search values, into MenuPath
 * objects, together with the cache behind the fixed-name ones. A case stores its rows through
 * LocalDataRepository, waits for the asynchronous lookup with awaitTask, and checks both the
 * result and the cachedMenuPaths map of CacheState. Cache hits are recognised by getting the same
 * object back, so an expected re-read shows as changed content. The map is reached through a
 * singleton shared by the whole process, which is why the fixture resets global state around each
 * case.
 */
#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/entity_definition_service.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/printers.h"

using namespace metadata;

namespace {

class MenuPathLookup : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The shipped database holds a menu for each local table; each case states its own rows.
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path;");
        // Also runs in TearDown, so that a case neither inherits global state from an earlier one
        // nor passes its own on.
        GlobalStates::reset();
    }
    void TearDown() override
    {
        // Comes before the base class takes the database down, the reverse of the order in SetUp.
        GlobalStates::reset();
        DbFixture::TearDown();
    }

    // Returns the id read from the saved row, or -1 when the save gave nothing back. An answer
    // with an "error" key counts as a failed save too; the failure is recorded by EXPECT, so the
    // case carries on.
    qint64 addPath(const char *url, const char *code, const char *type, const char *label = "Menu")
    {
        Value row = {{"path_url", url}, {"path_code", code}, {"type", type},      {"label", label},
                     {"module_name", "m"}, {"module_api", "a"}};
        const auto saved = LocalDataRepository::saveEntityOfClass(QStringLiteral("MenuPath"), row, true);
        EXPECT_TRUE(saved && !saved->contains("error")) << (saved ? saved->dump() : "absent");
        return saved ? value::toQString((*saved)["id"]).toLongLong() : -1;
    }

    // The name doubles as the label. The sequence, not the order of the calls, decides the field's
    // place in the menu path's list.
    void addField(qint64 menuPathId, const char *name, int sequence)
    {
        Value row = {{"menu_path_id", menuPathId}, {"name", name}, {"sequence", sequence}, {"label", name}};
        const auto saved = LocalDataRepository::saveEntityOfClass(QStringLiteral("MenuFormField"), row, true);
        EXPECT_TRUE(saved && !saved->contains("error")) << (saved ? saved->dump() : "absent");
    }

    // A field without a name becomes an empty string, so the list keeps one entry per field and a
    // missing name shows up in the comparison.
    static QStringList fieldNames(const MenuPath &menuPath)
    {
        QStringList names;
        for (const auto &field : menuPath.formFields)
            names.append(field->name.value_or(QString()));
        return names;
    }
};

TEST_F(MenuPathLookup, LocalMenuPathComesWithFieldsAndIsReadOnce)
{
    const qint64 id = addPath("menu_path", "menu_path", "local");
    // Saved against their sequence: the expected order path_url (1), label (2) is neither the
    // insertion order nor the alphabetical one.
    addField(id, "label", 2);
    addField(id, "path_url", 1);

    const auto first = awaitTask(getMenuPathMenuPath());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pathUrl, QStringLiteral("menu_path"));
    EXPECT_EQ(fieldNames(*first), (QStringList{"path_url", "label"}));
    EXPECT_EQ(CacheState::instance().cachedMenuPaths.at(QStringLiteral("local_menu_path")), first);

    // The second call is served from the cache: the same object, even with the table gone.
    database().exec("ALTER TABLE menu_path RENAME TO menu_path_away");
    EXPECT_EQ(awaitTask(getMenuPathMenuPath()), first);
}

TEST_F(MenuPathLookup, OnlyAnExactLocalMatchIsFound)
{
    // Each row misses in one column: the first has the right url and code but the type
    // oracleCloud, the second the right code and type but the url tab_header_x.
    addPath("app_default", "app_default", "oracleCloud");
    addPath("tab_header_x", "tab_header", "local");
    EXPECT_FALSE(awaitTask(getAppDefaultMenuPath()));
    EXPECT_FALSE(awaitTask(getTabHeaderMenuPath()));
    // A miss leaves no entry behind in the cache.
    EXPECT_TRUE(CacheState::instance().cachedMenuPaths.empty());

    addPath("message_box", "message_box", "local");
    EXPECT_TRUE(awaitTask(getMessageBoxMenuPath()));
    EXPECT_FALSE(awaitTask(getAppInstanceMenuPath()));
}

TEST_F(MenuPathLookup, EditsOfMenuPathsOrFieldsDropTheCache)
{
    const qint64 id = addPath("app_instance", "app_instance", "local", "Before");
    // Fills the cache, without which the lookups after the edits would prove nothing about
    // dropping it.
    const auto before = awaitTask(getAppInstanceMenuPath());
    ASSERT_TRUE(before);
    EXPECT_EQ(before->label, QStringLiteral("Before"));

    // An administrator renames the menu through the generic save road.
    Value edit = {{"id", id}, {"path_url", "app_instance"}, {"path_code", "app_instance"}, {"type", "local"},
                  {"label", "After"}, {"module_name", "m"}, {"module_api", "a"}};
    // The row carries the id of the stored menu path, and the call leaves out the third argument
    // that addPath sets to true.
    ASSERT_TRUE(LocalDataRepository::saveEntityOfClass(QStringLiteral("MenuPath"), edit));
    const auto renamed = awaitTask(getAppInstanceMenuPath());
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->label, QStringLiteral("After"));

    // A new form field shows too.
    addField(id, "host_name", 1);
    // The field goes into menu_form_field while the menu path row stays untouched, so watching
    // writes to menu_path alone would still give a list without host_name.
    EXPECT_EQ(fieldNames(*awaitTask(getAppInstanceMenuPath())), QStringList{"host_name"});

    // Writes to other tables leave the cache alone.
    const auto cachedNow = awaitTask(getAppInstanceMenuPath());
    Value module = {{"module_name", "n"}, {"module_code", "c"}, {"module_type", "t"}};
    connection().insertObject(QStringLiteral("module"), module);
    EXPECT_EQ(awaitTask(getAppInstanceMenuPath()), cachedNow);
}

TEST_F(MenuPathLookup, EmptyingAWholeTableDropsTheCacheToo)
{
    const qint64 id = addPath("app_default", "app_default", "local");
    addField(id, "field_name", 1);
    ASSERT_EQ(fieldNames(*awaitTask(getAppDefaultMenuPath())), QStringList{"field_name"});

    // A table emptied by one statement without a condition is cleared without visiting its rows.
    ASSERT_EQ(connection().deleteAllRows(QStringLiteral("menu_form_field")), QStringLiteral("SUCCESS"));
    // Only the fields are gone, so the menu path must still be found, now with an empty list.
    const auto withoutFields = awaitTask(getAppDefaultMenuPath());
    ASSERT_TRUE(withoutFields);
    EXPECT_TRUE(fieldNames(*withoutFields).isEmpty());

    ASSERT_EQ(connection().deleteAllRows(QStringLiteral("menu_path")), QStringLiteral("SUCCESS"));
    EXPECT_FALSE(awaitTask(getAppDefaultMenuPath()));
}

TEST_F(MenuPathLookup, ChartMenuPathMatchesByContainingText)
{
    // Neither the url nor the code equals chart_header and the type is not local, so the exact
    // rule of the other fixed-name lookups would miss this row.
    addPath("zz/chart_header/v1", "my_chart_header", "zanREST");
    const auto chart = awaitTask(getChatMenuPath());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->pathUrl, QStringLiteral("zz/chart_header/v1"));
    EXPECT_TRUE(chart->formFields.isEmpty());
    // The key says local_chart_header although the row has the type zanREST and the code
    // my_chart_header, so it does not come from the row.
    EXPECT_EQ(CacheState::instance().cachedMenuPaths.at(QStringLiteral("local_chart_header")), chart);
}

TEST_F(MenuPathLookup, MenusOfARowSearchTrimmedContainedValues)
{
    addPath("purchaseOrders", "PO", "oracleCloud");
    addPath("purchaseOrders/lines", "PO_LINES", "oracleCloud");
    addPath("purchaseOrders", "PO", "local");

    // The trimmed url is contained in all three rows, and the type then drops the local one. The
    // null path_code sets no condition, nor does the label: the stored labels are "Menu", yet two
    // rows are found.
    const auto found = awaitTask(getMenusFromRowData({{"path_url", "  purchaseOrders "}, {"type", "oracleCloud"},
                                                      {"path_code", nullptr}, {"label", "ignored"}}));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0]->pathCode, QStringLiteral("PO"));
    EXPECT_EQ(found[1]->pathCode, QStringLiteral("PO_LINES"));
    // An empty object sets no condition at all, so all three rows come back.
    EXPECT_EQ(awaitTask(getMenusFromRowData(Value::object())).size(), 3);
    EXPECT_TRUE(CacheState::instance().cachedMenuPaths.empty());
    // A value that looks like SQL is only ever a value.
    EXPECT_TRUE(awaitTask(getMenusFromRowData({{"path_url", "x' OR '1'='1"}})).isEmpty());
}

TEST_F(MenuPathLookup, ServiceFindsTheDefinitionOfTheLocalMenuPath)
{
    const qint64 id = addPath("menu_path", "menu_path", "local");
    addField(id, "path_url", 1);
    const EntityDefinitionService menus(QStringLiteral("menu_path"), std::nullopt, EntityType::local);
    const auto definition = awaitTask(menus.getEntityDefinition());
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->entityPath, QStringLiteral("menu_path"));
    // With the form fields of its menu path: a search or form built from it has fields.
    const std::shared_ptr<MenuPath> path = awaitTask(metadata::getMenuPathFromEntityPath(QStringLiteral("menu_path")));
    ASSERT_TRUE(path);
    ASSERT_FALSE(path->formFields.isEmpty());
    ASSERT_TRUE(definition->formFields);
    EXPECT_EQ(definition->formFields->size(), path->formFields.size());
    // The service adds the form fields to the definition it hands out. If that were the same
    // object as the one inside the cached menu path, the fields would show up here.
    EXPECT_FALSE(path->entityDefinition->formFields && !path->entityDefinition->formFields->isEmpty())
        << "the cached menu path is left as it was read";

    const EntityDefinitionService missing(QStringLiteral("no_such_table"), std::nullopt, EntityType::local);
    // An entity path without a menu path gives an empty result, not an error.
    EXPECT_FALSE(awaitTask(missing.getEntityDefinition()));
    // The service keeps its own definition.
    EXPECT_EQ(menus.entityDefinition->entityPath, QStringLiteral("menu_path"));
}

} // namespace
