/*
 * Sets up a LoginRoad whose surroundings are under the test's control: a form that answers from a
 * flag, effects that turn into lines of text, and two text fields owned by the fixture. A test
 * makes instances, puts them in the session state with load, builds a road and later compares the
 * recorded lines and the session. The session, the connector cache and the schedule program are
 * shared by the whole process, so the fixture resets them both before and after each test.
 */
#pragma once

#include "core/connectors/rest_service.h"
#include "core/foundation/text_controller.h"
#include "core/login/login_road.h"
#include "core/lov/local_schedule_program.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/global_states.h"
#include "support/temp_dir.h"

#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// The login form as the road sees it: the checks answer as told.
class FakeLoginForm : public LoginFormFields {
public:
    bool valid = true;
    int validations = 0;
    bool validate() override
    {
        ++validations;
        return valid;
    }
};

// Everything the road shows and opens, one line each, in order.
class RecordingEffects : public LoginEffects {
public:
    QStringList events;
    void showModalSheet(const QString &text, bool showLoading) override
    {
        // With showLoading the line reads "modal+spinner: Processing ...", without it "modal:
        // ...". Tests compare whole lines, so a change of this format breaks their expected lists.
        events << QStringLiteral("modal%1: %2").arg(showLoading ? QStringLiteral("+spinner") : QString(), text);
    }
    void closeTopRoute() override { events << QStringLiteral("close"); }
    void showSheet(const QString &text) override { events << QStringLiteral("sheet: ") + text; }
    void openAuthLogin(const std::shared_ptr<AppInstance> &instance) override
    {
        // An instance without a code is recorded with an empty one instead of dereferencing an
        // unset optional.
        events << QStringLiteral("auth: ") + instance->instanceCode.value_or(QString());
    }
    void openDashboard(const std::shared_ptr<AppInstance> &instance) override
    {
        events << QStringLiteral("dashboard: ") + instance->instanceCode.value_or(QString());
    }
    void createJsBase() override { events << QStringLiteral("js"); }
};

// Fresh session state, an empty connector cache, no preload work, and a settings file of its own.
class LoginTest : public testing::Test {
protected:
    LoginTest()
    {
        GlobalStates::reset();
        RestService::clearCache();
        LocalScheduleProgram::instance().reset();
        // The lambda captures nothing, so the coroutine it starts depends on no closure that could
        // be gone by the time it runs.
        LocalScheduleProgram::instance().setPreloader([](std::shared_ptr<AppInstance>) -> QCoro::Task<void> { co_return; });
        m_prefs = std::make_shared<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
        SettingsState::instance().prefs = m_prefs;
    }
    ~LoginTest() override
    {
        RestService::clearCache();
        LocalScheduleProgram::instance().reset();
        GlobalStates::reset();
    }

    static std::shared_ptr<AppInstance> instance(qint64 id, std::optional<EntityType> kind,
                                                 std::optional<AuthorizationType> auth, const QString &host = {},
                                                 std::optional<int> port = std::nullopt)
    {
        // Name and code follow from the id: 7 gives "Instance 7" and "C7", the code that tests
        // look for in events and session maps. An empty host is passed on as unset, not as an
        // empty string.
        auto made = std::make_shared<AppInstance>(id, kind, QStringLiteral("Instance %1").arg(id),
                                                  QStringLiteral("C%1").arg(id),
                                                  host.isEmpty() ? std::optional<QString>() : host, port, auth,
                                                  std::nullopt);
        return made;
    }
    // The instances the login form lists.
    static void load(QList<std::shared_ptr<AppInstance>> instances)
    {
        SessionState::instance().loadedAppInstanceList = std::move(instances);
    }

    // A road over a form and recorded effects, with the two fields filled in.
    std::shared_ptr<LoginRoad> road(const std::shared_ptr<AppInstance> &chosen, const QString &user = {},
                                    const QString &password = {})
    {
        // The fields belong to the fixture, not to the road, so building a second road overwrites
        // the text that the first one works with.
        m_userName.setText(user);
        m_password.setText(password);
        // The road gets plain pointers to the two fields and must not be used after the fixture is
        // gone.
        auto made = std::make_shared<LoginRoad>(m_form, m_effects, &m_userName, &m_password);
        made->setInstance(chosen);
        return made;
    }

    // Declared before m_prefs, hence destroyed after it, because the settings file lies in this
    // directory.
    TempDir m_dir;
    std::shared_ptr<QSettings> m_prefs;
    std::shared_ptr<FakeLoginForm> m_form = std::make_shared<FakeLoginForm>();
    std::shared_ptr<RecordingEffects> m_effects = std::make_shared<RecordingEffects>();
    TextController m_userName;
    TextController m_password;
};
