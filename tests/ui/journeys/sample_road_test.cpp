#include "core/db/db_connection.h"
#include "core/dashboard/menu_tap.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_repository.h"
#include "core/form/form_header_service.h"
#include "core/form/form_header_service_interface.h"
#include "core/lov/local_schedule_program.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_path.h"
#include "core/rules/js_device_config.h"
#include "core/search/form_service_maker.h"
#include "core/search/navigate_form_link.h"
#include "core/search/search_engine.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/local_app_instance_source.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/event_waits.h"
#include "support/fake_credential_store.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "ui/app/app_composition.h"
#include "ui/dashboard/dashboard_pages.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/login/home_page.h"
#include "ui/login/instance_list.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"
#include "ui/search/search_screens.h"
#include "ui/shell/error_handler.h"
#include "ui/shell/main_window.h"
#include "ui/shell/navigator.h"
#include "ui/shell/stand_in_pages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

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
class SampleRoad : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        ErrorHandler::resetForTests();
        LocalScheduleProgram::instance().reset();
        LocalScheduleProgram::instance().setPreloader([](std::shared_ptr<AppInstance>) -> QCoro::Task<void> { co_return; });
        m_prefs = std::make_shared<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
        SettingsState::instance().prefs = m_prefs;
        SettingsState::instance().isDatabaseUpToDate = true;
        useTestDatabaseIn(m_dir.subdir("support"), InitialDatabase::Contents::shipped);
        session::setAppInstanceSource(&m_instances);
        // The app as main puts it together; only the credential store is the test's own.
        AppComposition::install(m_dir.path(), std::make_shared<FakeCredentialStore>());
    }
    void TearDown() override
    {
        session::setAppInstanceSource(nullptr);
        LocalScheduleProgram::instance().reset();
        DbConnection::instance().close();
        GlobalStates::reset();
    }
    static bool waitFor(const std::function<bool()> &condition, int ms = 4000)
    {
        return runEventsUntil(condition, ms);
    }
    static void grab(QWidget *w, const QString &name)
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        w->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    }
    static QWidget *topPage(MainWindow &window)
    {
        auto *navigator = window.findChild<Navigator *>();
        return navigator ? navigator->top() : nullptr;
    }
    static QString topName(MainWindow &window)
    {
        QWidget *top = topPage(window);
        return top ? top->objectName() : QStringLiteral("<none>");
    }

    TempDir m_dir;
    std::shared_ptr<QSettings> m_prefs;
    LocalAppInstanceSource m_instances;
};

TEST_F(SampleRoad, SignInOpenTheLocalConfigurationSearchEditAndSave)
{
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    InstanceListWidget *list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        list = window.findChild<InstanceListWidget *>(QStringLiteral("instanceLov"));
        return list && list->isVisible();
    }));
    RoadDialogs dialogs;
    DialogServices::setDialogs(&dialogs);

    // Sign in: the sample instance lands on its module-group dashboard.
    list->choose(list->indexOfKey(QStringLiteral("Instance_Sample_0")));
    QTest::mouseClick(window.findChild<QPushButton *>("loginBtn"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return topName(window) == PageNames::defaultDashboardErp; })) << topName(window).toStdString();
    QTest::qWait(300);
    grab(&window, QStringLiteral("road_1_dashboard"));

    // The configuration tab's "Local" button opens the module of the local tables.
    auto *local = topPage(window)->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_LOCAL_ADMIN"));
    ASSERT_TRUE(local) << "the sample dashboard offers the local configuration";
    awaitTask(local->boxTap());
    ASSERT_TRUE(waitFor([&] { return topName(window) == QLatin1String("moduleDashboard"); })) << topName(window).toStdString();
    QTest::qWait(300);
    grab(&window, QStringLiteral("road_2_module"));

    // Its "Navigation Group" menu opens the search with the table's fields.
    auto *groups = topPage(window)->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_navigation_group"));
    ASSERT_TRUE(groups);
    EXPECT_EQ(awaitTask(groups->menuOnTapAction(ButtonActionType::search)), MenuTapOutcome::searchDialog);
    ASSERT_TRUE(dialogs.searched && dialogs.searched->entityDefinition);
    const auto definition = dialogs.searched->entityDefinition;
    ASSERT_TRUE(definition->formFields && !definition->formFields->isEmpty());

    // Search: a stored group is found in its local table.
    DbConnection::instance().database().exec(
        "INSERT INTO navigation_group (group_name, group_code, sequence) VALUES ('Setup', 'SETUP', 10)");
    auto service = SearchResultService::create(QString(), 10, 0);
    service = awaitTask(service->getLocalSearchResult(definition, 10, 0));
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
    // The longest stretch without a timer tick while the record opens: a hook run on the GUI
    // thread would stand the window still for its whole 1.5 s.
    QElapsedTimer sinceTick;
    qint64 longestStill = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStill = std::max(longestStill, sinceTick.restart());
    });
    sinceTick.start();
    ticker.start(20);
    NavigateFormLink link;
    link.pathUrl = QStringLiteral("navigation_group");
    link.entityDefinition = definition;
    link.context = topPage(window);
    link.data = std::make_shared<Value>(row);
    link.menuPath = slowPath;
    link.appInstance = dialogs.searched->instance;
    link.formViewMode = FormViewMode::update;
    const auto bloc = link.navigate();
    ASSERT_TRUE(bloc);
    ASSERT_TRUE(waitFor([&] { return topPage(window) && topPage(window)->findChild<QToolButton *>("saveButton"); }))
        << topName(window).toStdString();
    awaitTask(bloc->settled());
    ASSERT_TRUE(waitFor([&] { return !hookLog.isEmpty(); })) << "the record's hook ran";
    EXPECT_EQ(hookLog, QStringList{QStringLiteral("checking SETUP")});
    EXPECT_LT(longestStill, 1000) << "the window stood still while the hook ran";
    ticker.stop();
    JsDeviceConfig::reset();
    QTest::qWait(200);

    // Edit the group's name and save.
    auto *field = topPage(window)->findChild<QWidget *>(QStringLiteral("field_group_name"));
    ASSERT_TRUE(field);
    auto *input = field->findChild<QLineEdit *>();
    ASSERT_TRUE(input);
    input->setFocus();
    input->selectAll();
    QTest::keyClicks(input, QStringLiteral("Setup and tools"));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(input, &out);
    Q_EMIT input->editingFinished();
    grab(&window, QStringLiteral("road_3_form"));
    QTest::mouseClick(topPage(window)->findChild<QToolButton *>("saveButton"), Qt::LeftButton);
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
    MainWindow window;
    window.resize(390, 844);
    window.show();
    InstanceListWidget *list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        list = window.findChild<InstanceListWidget *>(QStringLiteral("instanceLov"));
        return list && list->isVisible();
    }));
    DbConnection::instance().database().exec(
        "INSERT INTO navigation_group (group_name, group_code, sequence) VALUES ('Setup', 'SETUP', 10)");
    list->choose(list->indexOfKey(QStringLiteral("Instance_Sample_0")));
    QTest::mouseClick(window.findChild<QPushButton *>("loginBtn"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return topName(window) == PageNames::defaultDashboardErp; })) << topName(window).toStdString();
    auto *local = topPage(window)->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_LOCAL_ADMIN"));
    ASSERT_TRUE(local);
    awaitTask(local->boxTap());
    ASSERT_TRUE(waitFor([&] { return topName(window) == QLatin1String("moduleDashboard"); }));
    auto *groups = topPage(window)->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_navigation_group"));
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->options().menuElementType, MenuElementType::list);
    EXPECT_EQ(awaitTask(groups->menuOnTapAction(ButtonActionType::search)), MenuTapOutcome::searchPage);

    EntitySearchScreen *search = nullptr;
    ASSERT_TRUE(waitFor([&] { return (search = qobject_cast<EntitySearchScreen *>(topPage(window))) != nullptr; }))
        << topName(window).toStdString();
    QTest::qWait(200);
    grab(&window, QStringLiteral("road_phone_1_search"));
    awaitTask(search->search());
    SearchResultScreen *result = nullptr;
    ASSERT_TRUE(waitFor([&] { return (result = qobject_cast<SearchResultScreen *>(topPage(window))) != nullptr; }))
        << topName(window).toStdString();
    QTest::qWait(200);
    grab(&window, QStringLiteral("road_phone_2_results"));
    ASSERT_TRUE(result->currentPage() && result->currentPage()->searchResult->items);
    const std::vector<Value> &rows = *result->currentPage()->searchResult->items;
    int index = -1;
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)].value("group_code", "") == "SETUP")
            index = i;
    ASSERT_GE(index, 0) << "the stored group is found";
    const auto bloc = awaitTask(result->rowAction(FormAction::view, rows[size_t(index)], index, true));
    ASSERT_TRUE(bloc);
    ASSERT_TRUE(waitFor([&] { return topPage(window) && topPage(window)->findChild<QToolButton *>("saveButton"); }))
        << topName(window).toStdString();
    awaitTask(bloc->settled());
    QTest::qWait(200);
    grab(&window, QStringLiteral("road_phone_3_form"));
    auto *field = topPage(window)->findChild<QWidget *>(QStringLiteral("field_group_name"));
    ASSERT_TRUE(field);
    EXPECT_EQ(bloc->formHeaderService()->formHeader()->formData->value("group_code", ""), "SETUP");
}

} // namespace
