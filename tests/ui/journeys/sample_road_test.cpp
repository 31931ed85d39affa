#include "journey.h"

#include "core/db/db_connection.h"
#include "core/dashboard/menu_tap.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/rules/js_device_config.h"
#include "core/search/navigate_form_link.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"
#include "ui/shell/navigator.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The search dialog of a menu tap, recorded so the road can go on from the definition it was given.
class RoadDialogs : public ScriptedDialogs {
public:
    QCoro::Task<> showSearchScreen(QObject *context, SearchDialogRequest request) override
    {
        searched = request;
        auto recorded = ScriptedDialogs::showSearchScreen(context, std::move(request));
        co_await std::move(recorded);
    }
    std::optional<SearchDialogRequest> searched;
};

// The road of a new user, with the shipped database and no server: sign in to the sample
// instance, open the local configuration from the dashboard, search, open a record, edit, save.
using SampleRoad = Journey;

TEST_F(SampleRoad, SignInOpenTheLocalConfigurationSearchEditAndSave)
{
    // Sign in: the sample instance lands on its module-group dashboard.
    ASSERT_TRUE(signIn());
    EXPECT_EQ(topPageName(), PageNames::defaultDashboardErp);
    RoadDialogs dialogs;
    DialogServices::setDialogs(&dialogs);
    grab(QStringLiteral("road_1_dashboard"));

    // The configuration tab's "Local" button opens the module of the local tables.
    auto *local = topPage()->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_LOCAL_ADMIN"));
    ASSERT_TRUE(local) << "the sample dashboard offers the local configuration";
    awaitTask(local->boxTap());
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("moduleDashboard"); })) << topPageName().toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("road_2_module"));

    // Its "Navigation Group" menu opens the search with the table's fields.
    auto *groups = topPage()->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_navigation_group"));
    ASSERT_TRUE(groups);
    EXPECT_EQ(awaitTask(groups->menuOnTapAction(ButtonActionType::search)), MenuTapOutcome::searchDialog);
    ASSERT_TRUE(dialogs.searched && dialogs.searched->entityDefinition);
    const auto definition = dialogs.searched->entityDefinition;
    ASSERT_TRUE(definition->formFields && !definition->formFields->isEmpty());

    // Search: a stored group is found in its local table.
    DbConnection::instance().database().exec(
        "INSERT INTO navigation_group (group_name, group_code, sequence) VALUES ('Setup', 'SETUP', 10)");
    auto service = SearchResultService::create({.definition = definition, .pageSize = 10});
    awaitTask(service->getSearchResult());
    ASSERT_TRUE(service->searchResult->items && !service->searchResult->items->empty());
    const Value row = service->searchResult->items->front();
    EXPECT_EQ(row.value("group_code", ""), "SETUP");

    // Open the record: the entity form screen over it. The menu path carries a hook that runs
    // past its time: the window keeps answering while it runs, and the record opens after it.
    JsDeviceConfig::reset();
    JsDeviceConfig::instance().setLimits({.deadline = std::chrono::milliseconds(1500)});
    QStringList hookLog;
    JsDeviceConfig::instance().setMessageHandler(QStringLiteral("consoleLog"),
                                                 [&hookLog](const QString &line) { hookLog << line; });
    auto slowPath = std::make_shared<MenuPath>(*dialogs.searched->menuPath);
    slowPath->beforeGet = QStringLiteral("console.log('checking ' + data.formData.group_code); while (true) {}");
    // Turns of the event loop while the hook's worker runs: a hook run on the GUI thread would
    // stand the window still for its whole 1.5 s, and no turn would come while it runs.
    int ticksWhileHookRuns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (JsDeviceConfig::runningWorkers() > 0)
            ++ticksWhileHookRuns;
    });
    ticker.start(0);
    NavigateFormLink link;
    link.pathUrl = QStringLiteral("navigation_group");
    link.entityDefinition = definition;
    link.context = topPage();
    link.data = std::make_shared<Value>(row);
    link.menuPath = slowPath;
    link.appInstance = dialogs.searched->instance;
    link.formViewMode = FormViewMode::update;
    const auto bloc = link.navigate();
    ASSERT_TRUE(bloc);
    ASSERT_TRUE(waitFor([&] { return topPage() && topPage()->findChild<QToolButton *>("saveButton"); }))
        << topPageName().toStdString();
    awaitTask(bloc->settled());
    ASSERT_TRUE(waitFor([&] { return !hookLog.isEmpty(); })) << "the record's hook ran";
    EXPECT_EQ(hookLog, QStringList{QStringLiteral("checking SETUP")});
    EXPECT_GT(ticksWhileHookRuns, 0) << "the window stood still while the hook ran";
    ticker.stop();
    JsDeviceConfig::reset();
    QTest::qWait(200);

    // Edit the group's name and save.
    auto *field = topPage()->findChild<QWidget *>(QStringLiteral("field_group_name"));
    ASSERT_TRUE(field);
    auto *input = field->findChild<QLineEdit *>();
    ASSERT_TRUE(input);
    input->setFocus();
    input->selectAll();
    QTest::keyClicks(input, QStringLiteral("Setup and tools"));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(input, &out);
    Q_EMIT input->editingFinished();
    grab(QStringLiteral("road_3_form"));
    QTest::mouseClick(topPage()->findChild<QToolButton *>("saveButton"), Qt::LeftButton);
    awaitTask(bloc->settled());
    ASSERT_TRUE(waitFor([] {
        Statement st(DbConnection::instance().database(),
                     "SELECT group_name FROM navigation_group WHERE group_code = 'SETUP'");
        const auto rows = st.allRows();
        return !rows.empty() && rows.front().value("group_name", "") == "Setup and tools";
    })) << "the edited record is saved in the local table";
}

// The same road on a phone, through the real search screens: the menu opens the search form as a
// page, a search opens the result page, and a row opens its record.
TEST_F(SampleRoad, OnAPhoneTheMenuOpensTheSearchPageAndARowItsRecord)
{
    quitApp();
    startApp(QSize(390, 844));
    ASSERT_TRUE(signIn());
    DbConnection::instance().database().exec(
        "INSERT INTO navigation_group (group_name, group_code, sequence) VALUES ('Setup', 'SETUP', 10)");
    auto *local = topPage()->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_LOCAL_ADMIN"));
    ASSERT_TRUE(local);
    awaitTask(local->boxTap());
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("moduleDashboard"); }));
    auto *groups = topPage()->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_navigation_group"));
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->options().menuElementType, MenuElementType::list);
    EXPECT_EQ(awaitTask(groups->menuOnTapAction(ButtonActionType::search)), MenuTapOutcome::searchPage);

    EntitySearchScreen *search = nullptr;
    ASSERT_TRUE(waitFor([&] { return (search = qobject_cast<EntitySearchScreen *>(topPage())) != nullptr; }))
        << topPageName().toStdString();
    QTest::qWait(200);
    grab(QStringLiteral("road_phone_1_search"));
    awaitTask(search->search());
    SearchResultScreen *result = nullptr;
    ASSERT_TRUE(waitFor([&] { return (result = qobject_cast<SearchResultScreen *>(topPage())) != nullptr; }))
        << topPageName().toStdString();
    QTest::qWait(200);
    grab(QStringLiteral("road_phone_2_results"));
    ASSERT_TRUE(result->currentPage() && result->currentPage()->searchResult->items);
    const std::vector<Value> &rows = *result->currentPage()->searchResult->items;
    int index = -1;
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)].value("group_code", "") == "SETUP")
            index = i;
    ASSERT_GE(index, 0) << "the stored group is found";
    const auto bloc = awaitTask(result->rowAction(FormAction::view, rows[size_t(index)], index, true));
    ASSERT_TRUE(bloc);
    ASSERT_TRUE(waitFor([&] { return topPage() && topPage()->findChild<QToolButton *>("saveButton"); }))
        << topPageName().toStdString();
    awaitTask(bloc->settled());
    QTest::qWait(200);
    grab(QStringLiteral("road_phone_3_form"));
    auto *field = topPage()->findChild<QWidget *>(QStringLiteral("field_group_name"));
    ASSERT_TRUE(field);
    EXPECT_EQ(bloc->document()->formData->value("group_code", ""), "SETUP");
}

// Every configuration tile of the sample dashboard opens something that works: a search with
// fields to search by, a screen, or a page that says the screen is not available yet.
TEST_F(SampleRoad, EveryConfigurationTileOpensAWorkingScreen)
{
    ASSERT_TRUE(signIn());
    RoadDialogs dialogs;
    DialogServices::setDialogs(&dialogs);
    QWidget *dashboard = topPage();
    auto *navigator = window().findChild<Navigator *>();
    ASSERT_TRUE(navigator);
    QStringList tiles;
    // The configuration tab is the one shown; the sample application's tab holds its module.
    for (PrimaryNavigationElement *tile : dashboard->findChildren<PrimaryNavigationElement *>())
        if (tile->isVisibleTo(&window()))
            tiles << tile->objectName();
    ASSERT_EQ(tiles.size(), 18);

    for (const QString &name : tiles) {
        SCOPED_TRACE(name.toStdString());
        auto *tile = dashboard->findChild<PrimaryNavigationElement *>(name);
        ASSERT_TRUE(tile);
        dialogs.searched.reset();
        awaitTask(tile->boxTap());
        QTest::qWait(50);
        if (dialogs.searched) {
            // A wide window searches in a dialog: it gets the table's fields.
            ASSERT_TRUE(dialogs.searched->entityDefinition);
            ASSERT_TRUE(dialogs.searched->entityDefinition->formFields);
            EXPECT_FALSE(dialogs.searched->entityDefinition->formFields->isEmpty());
            continue;
        }
        QWidget *opened = topPage();
        ASSERT_NE(opened, dashboard) << "the tile opens something";
        EXPECT_NE(opened->objectName(), QStringLiteral("errorPage"));
        if (auto *search = qobject_cast<EntitySearchScreen *>(opened)) {
            EXPECT_FALSE(search->findChild<QWidget *>(QStringLiteral("noSearchFields"))) << "the search has fields";
            EXPECT_FALSE(search->findChildren<QLineEdit *>().isEmpty());
        }
        while (topPage() != dashboard && navigator->pop()) {
        }
        ASSERT_EQ(topPage(), dashboard);
    }
}

} // namespace
