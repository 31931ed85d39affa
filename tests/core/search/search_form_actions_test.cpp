/*
 * Runs the search screen's actions for favourites, new charts and menu path records, then checks
 * what each one left behind. A test builds its actions from an entity path, a module and a menu
 * path, and awaits the returned task before looking at anything. Favourites are checked as
 * database rows, while chart and path actions are checked through the form that the installed
 * fakes recorded and the events its service was sent.
 */
#include "core/loader/backend_fixture.h"

#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/search/search_screen_actions.h"

#include "search_fakes.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// The actions hold the address of context, so they must not outlive the fixture; each test keeps
// them in a local, which goes before these members do.
class FormActions : public BackendFixture {
protected:
    // The entity name has a blank on both sides on purpose: the chart test can then tell a trimmed
    // value from one taken over as it is.
    std::unique_ptr<SearchScreenActions> actionsFor(const QString &path, const QString &module, std::shared_ptr<MenuPath> menu)
    {
        auto definition = std::make_shared<EntityDefinition>(path, module, EntityType::oracleCloud);
        definition->entityName = QStringLiteral(" Sales Order ");
        return std::make_unique<SearchScreenActions>(true, definition, FormHeader::noParams(), FormHeader::noParams(), &context,
                                                     [] { return true; }, std::move(menu), instanceOf(EntityType::oracleCloud));
    }
    static std::shared_ptr<MenuPath> menuOf(std::optional<qint64> id, std::optional<QString> description = std::nullopt)
    {
        auto menu = std::make_shared<MenuPath>();
        menu->id = id;
        menu->description = std::move(description);
        menu->pathUrl = QStringLiteral("salesOrders");
        menu->pathCode = QStringLiteral("SO");
        menu->moduleApi = QStringLiteral("fscmRestApi");
        menu->moduleName = QStringLiteral("OM");
        return menu;
    }
    // The values the one opened form was given.
    Value openedData() const
    {
        // ASSERT_EQ only works in a function returning void, so the count is an EXPECT here.
        EXPECT_EQ(fakes.screens.forms.size(), 1u);
        return *fakes.screens.forms.back().bloc->document()->formData;
    }

    QObject context;
    InstalledSearchFakes fakes;
};

TEST_F(FormActions, EachFavouriteIsANewRow)
{
    auto actions = actionsFor(QStringLiteral("salesOrders"), QStringLiteral("fscmRestApi"), menuOf(77));
    const Value first = awaitTask(actions->completeAddToFavouriteAction());
    awaitTask(actions->completeAddToFavouriteAction());
    const auto rows = DbConnection::instance().findBySQL(QStringLiteral("SELECT * FROM user_favourite ORDER BY id"));
    // Fatal, because the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["path_id"], rows[1]["path_id"]);
    // The capital words of a name end with a blank, as they are stored everywhere.
    EXPECT_EQ(rows[0]["link_name"], "Sales Orders ");
    // The two blanks are right: "salesOrders" becomes "Sales Orders " with its own closing blank,
    // and the sentence adds another before "available".
    EXPECT_EQ(rows[0]["description"], "Sales Orders  available in Fscm Rest Api ");
    EXPECT_EQ(first.value("link_name", ""), "Sales Orders ");

    // A description on the menu path replaces the composed sentence.
    auto described = actionsFor(QStringLiteral("salesOrders"), QStringLiteral("fscmRestApi"), menuOf(77, QStringLiteral("Orders")));
    EXPECT_EQ(awaitTask(described->completeAddToFavouriteAction()).value("description", ""), "Orders");
}

// With the table gone the insert cannot succeed, and the error has to reach the caller through the
// awaited task.
TEST_F(FormActions, AFavouriteThatWasNotStoredIsReported)
{
    DbConnection::instance().executeOrThrow(QStringLiteral("DROP TABLE user_favourite"));
    auto actions = actionsFor(QStringLiteral("salesOrders"), QStringLiteral("fscmRestApi"), menuOf(77));
    EXPECT_THROW(awaitTask(actions->completeAddToFavouriteAction()), std::runtime_error);
}

TEST_F(FormActions, ANewChartIsPrefilledForTheEntity)
{
    auto actions = actionsFor(QStringLiteral("salesOrders"), QStringLiteral("fscmRestApi"), menuOf(77));
    awaitTask(actions->completeNewChartDefinition());
    const Value data = openedData();
    // From " Sales Order " the chart name is trimmed, the code is upper case with an underscore,
    // and the description keeps its blanks.
    EXPECT_EQ(data["chartName"], "Sales Order");
    EXPECT_EQ(data["chartCode"], "SALES_ORDER");
    EXPECT_EQ(data["description"], " Sales Order ");
    EXPECT_EQ(data["chartType"], "HorizontalBar");
    EXPECT_EQ(data["pathUrl"], "salesOrders");
    EXPECT_EQ(data["applicationCode"], "APP");
    EXPECT_EQ(data["width"], 450);
    EXPECT_TRUE(data.contains("showInAllNavigators"));
    // The chart form's fields are the table's columns: the values stand under those names too.
    for (const char *column : {"chart_name", "chart_code", "chart_type", "path_url", "path_code", "application_code",
                               "module_name", "module_api", "width", "height", "sequence"})
        EXPECT_EQ(data[column], data[StringExtension::snakeToCamelCase(QString::fromLatin1(column))->toStdString()]) << column;
    // The loop only shows that both spellings agree, so one column is also compared with a fixed
    // value.
    EXPECT_EQ(data["path_url"], "salesOrders");
    EXPECT_TRUE(fakes.screens.forms.front().formScreenFlag);
    // Comparing the whole list also proves that no fetch event was sent along with the create
    // event.
    EXPECT_EQ(fakes.services.made.back()->events, QStringList{QStringLiteral("CreateFormHeaderEvent")});
    EXPECT_EQ(fakes.services.made.back()->params.entityPath, QStringLiteral("chart_header"));
}

TEST_F(FormActions, TheEntitysOwnMenuPathRowIsFoundByExactMatchFirst)
{
    // The longer path is stored first, so a lookup by prefix that takes the first hit would open
    // SO2 instead of SO.
    addMenuPath(Value{{"path_url", "salesOrdersV2"}, {"path_code", "SO2"}, {"type", "oracleCloud"}});
    addMenuPath(Value{{"path_url", "salesOrders"}, {"path_code", "SO"}, {"type", "oracleCloud"}});
    auto actions = actionsFor(QStringLiteral("salesOrders"), QStringLiteral("fscmRestApi"), menuOf(77));
    awaitTask(actions->completePathUpdateAction(&context));
    EXPECT_EQ(openedData()["path_code"], "SO");
    EXPECT_EQ(fakes.services.made.back()->events, QStringList{QStringLiteral("FetchFormHeaderEvent")});
}

// No row is added for "nowhere"; the action still opens a form, whose id is -2, rather than
// failing.
TEST_F(FormActions, AnEntityWithoutMenuPathRowOpensAnEmptyRecord)
{
    auto actions = actionsFor(QStringLiteral("nowhere"), QStringLiteral("fscmRestApi"), menuOf(77));
    awaitTask(actions->completePathUpdateAction(&context));
    EXPECT_EQ(openedData()["id"], -2);
}

} // namespace
