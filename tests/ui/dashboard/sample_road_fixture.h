/*
 * Builds the running application for a test that walks through its real screens, with stored state
 * kept in a temporary directory. Much of what the walk touches lives in process-wide singletons,
 * so the fixture resets them before a test, fills them in a fixed order and detaches them
 * afterwards. The composition is installed last, once preferences, database and instance source
 * are in place. The dialog double keeps the latest search request, which lets a test carry on from
 * it as the search screen would. The static helpers turn the event loop, take pictures and tell
 * which page is on top.
 */
#pragma once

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


// The search dialog of a menu tap, recorded so the road can go on from the definition it was given.
class RoadDialogs : public ScriptedDialogs {
public:
    // The request is copied before it is moved into the base class, since nothing dependable could
    // be read from it afterwards. The base call still does the usual recording, and its task is
    // awaited so the caller resumes after it has finished.
    QCoro::Task<> showSearchScreen(QObject *context, SearchDialogRequest request) override
    {
        searched = request;
        auto recorded = ScriptedDialogs::showSearchScreen(context, std::move(request));
        co_await std::move(recorded);
    }
    // Empty until a search dialog is asked for; a later request replaces the earlier one.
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
        // A preloader that finishes at once, so no schedule loading runs alongside the test.
        LocalScheduleProgram::instance().setPreloader([](std::shared_ptr<AppInstance>) -> QCoro::Task<void> { co_return; });
        // An ini file in the temporary directory keeps the test away from the settings of whoever
        // runs it.
        m_prefs = std::make_shared<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
        SettingsState::instance().prefs = m_prefs;
        SettingsState::instance().isDatabaseUpToDate = true;
        useTestDatabaseIn(m_dir.subdir("support"), InitialDatabase::Contents::shipped);
        // Hands over the address of a fixture member, which is why TearDown must set the source
        // back to null before the fixture is destroyed.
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
    // The folder is relative to the working directory, and mkpath succeeds when it already exists.
    // A second picture of the same name replaces the first.
    static void grab(QWidget *w, const QString &name)
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        w->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    }
    // Null while the window has no navigator, so callers must check before using the page.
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

    // Declared first and therefore destroyed last, after this fixture's own hold on the settings
    // file inside it is gone.
    TempDir m_dir;
    std::shared_ptr<QSettings> m_prefs;
    LocalAppInstanceSource m_instances;
};

