// The start screen, the login form and the sessions list, driven by their keys under offscreen.
#include "core/db/db_connection.h"
#include "core/metadata/initial_database.h"
#include "core/login/login_form_model.h"
#include "core/admin/zandoro_application_service.h"
#include "core/lov/local_schedule_program.h"
#include "core/metadata/record_classes.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/app_instance_source.h"
#include "core/session/local_app_instance_source.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/session/user_session.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "core/shell/shell_services.h"
#include "core/metadata/app_instance_secrets.h"
#include "support/await_task.h"
#include "support/event_waits.h"
#include "support/fake_credential_store.h"
#include "support/printers.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "ui/kit/app_bar.h"
#include "ui/login/active_session_list.h"
#include "ui/login/home_page.h"
#include "ui/login/instance_list.h"
#include "ui/login/login_form.h"
#include "ui/shell/main_window.h"
#include "ui/shell/navigator.h"
#include "ui/shell/notices.h"
#include "ui/shell/root_widget.h"
#include "ui/shell/stand_in_pages.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Serves the instances a test has put into the list, without a database, and reports no
// applications. The list can be filled after the source is set, as it is read at the time of the
// call.
class FixedInstances : public AppInstanceSource {
public:
    QList<std::shared_ptr<AppInstance>> instances;
    QCoro::Task<QList<std::shared_ptr<AppInstance>>> findExistingAppInstanceRecords() override
    {
        const QList<std::shared_ptr<AppInstance>> copy = instances; // co_return of a member moves it out
        co_return copy;
    }
    QCoro::Task<QList<std::shared_ptr<ZandoroApplication>>> allApplications() override { co_return {}; }
};

// Gives every test a fresh session, its own settings file and database in a temporary folder, and
// a source of instances that the test fills before it makes a window. The tests then find widgets
// by object name and wait for changes by running events.
class LoginScreens : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
            // As the composition does before any window is made.
        ApplicationFrame::installServices();
        LocalScheduleProgram::instance().reset();
        // The preloader is replaced by a coroutine that finishes at once without doing anything.
        // The requests made of the program can still be read, which the sessions test uses to see
        // which instance was opened.
        LocalScheduleProgram::instance().setPreloader([](std::shared_ptr<AppInstance>) -> QCoro::Task<void> { co_return; });
        m_prefs = std::make_shared<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
        SettingsState::instance().prefs = m_prefs;
        // Nothing to check in these tests: the schema counts as current.
        SettingsState::instance().isDatabaseUpToDate = true;
        session::setAppInstanceSource(&m_source);
        // The shipped database in a folder of the test's own, never the user's.
        useTestDatabaseIn(m_dir.subdir("support"), InitialDatabase::Contents::shipped);
        registerStandInPages();
        registerLoginScreens();
        // The first screen without instances; the real one is the admin floor's.
        PageRegistry::add(PageNames::applicationList, [](const PageRequest &) {
            // Named after its page so that tests can find it as a child widget. It is registered
            // after the two register calls above, so neither of them can put another page under
            // this name afterwards.
            auto *page = new QWidget;
            page->setObjectName(PageNames::applicationList);
            return page;
        });
    }
    // The source points into the fixture and the states are shared by the whole process, so both
    // are cleared before the fixture goes. The database is closed here as well, while the folder
    // that holds it still exists.
    void TearDown() override
    {
        session::setAppInstanceSource(nullptr);
        LocalScheduleProgram::instance().reset();
        DbConnection::instance().close();
        GlobalStates::reset();
    }

    static bool waitFor(const std::function<bool()> &condition, int ms = 3000)
    {
        return runEventsUntil(condition, ms);
    }
    static void grab(QWidget *w, const QString &name)
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        w->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    }
    // The id shapes the other values: id 2 gives the code "C2", and the name "Dynamics" gives the
    // description "Dynamics instance". The sessions list uses that code in its widget names, such
    // as session_C2, and shows the description as the subtitle.
    static std::shared_ptr<AppInstance> makeInstance(qint64 id, const QString &name, std::optional<AuthorizationType> auth)
    {
        auto made = std::make_shared<AppInstance>(id, EntityType::msDynamics, name, QStringLiteral("C%1").arg(id),
                                                  QStringLiteral("https://erp%1.example.com").arg(id), std::nullopt,
                                                  auth, std::nullopt);
        made->description = name + QStringLiteral(" instance");
        return made;
    }
    // A local instance with id 0 that needs no credentials. The type and code from makeInstance
    // are overwritten, so its code is "SAMPLE" and not "C0".
    std::shared_ptr<AppInstance> sample()
    {
        auto made = makeInstance(0, QStringLiteral("Sample"), AuthorizationType::noAuth);
        made->type = EntityType::local;
        made->instanceCode = QStringLiteral("SAMPLE");
        return made;
    }

    // The window with its first screen up and the login card on it.
    InstanceListWidget *openLogin(MainWindow &window, QSize size = {1280, 800})
    {
        window.resize(size);
        window.show();
        InstanceListWidget *list = nullptr;
        // The list appears only once events have run, so it is looked up on each pass until it is
        // visible. If it never turns up the result is null, which is why callers check it before
        // use.
        waitFor([&] {
            list = window.findChild<InstanceListWidget *>(QStringLiteral("instanceLov"));
            return list && list->isVisible();
        });
        return list;
    }
    // Null as long as the window has no navigator, so a wait can call this from the start.
    static QWidget *topPage(MainWindow &window)
    {
        auto *navigator = window.findChild<Navigator *>();
        return navigator ? navigator->top() : nullptr;
    }

    // Declared before m_prefs and so destroyed after it, because the settings file lies in this
    // folder.
    TempDir m_dir;
    std::shared_ptr<QSettings> m_prefs;
    FixedInstances m_source;
};

TEST_F(LoginScreens, WithoutInstancesTheStartScreenIsTheApplicationsScreen)
{
    // HomePage is built on its own here, without a MainWindow, so the empty list of loaded
    // instances is put in place by hand.
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>();
    HomePage home;
    EXPECT_TRUE(home.findChild<QWidget *>(PageNames::applicationList));
    for (AppBar *bar : home.findChildren<AppBar *>())
        EXPECT_NE(bar->title(), "Instance Login");
    // The applications screen replaces the login altogether: neither its title nor its tab may be
    // there.
    EXPECT_FALSE(home.findChild<QToolButton *>("loginTab"));
}

TEST_F(LoginScreens, TheLoginFormListsTheInstancesByKeyAndHidesFieldsThatAreNotNeeded)
{
    // One instance needs no sign-in and the other needs a user name and password, so choosing one
    // after the other shows the fields going and coming back.
    m_source.instances = {sample(), makeInstance(2, QStringLiteral("Dynamics"), AuthorizationType::basic)};
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        MainWindow window;
        InstanceListWidget *list = openLogin(window, size);
        // A picture of the window is kept before the assertion below ends the test.
        if (!list)
            grab(&window, QStringLiteral("failed_login_%1").arg(size.width()));
        ASSERT_TRUE(list) << size.width();
        auto *userName = window.findChild<QLineEdit *>("userName");
        auto *password = window.findChild<QLineEdit *>("password");
        ASSERT_TRUE(userName && password);
        // The card paints its own background: a style sheet on it restyled every field inside,
        // the slowest part of the everyday first screen.
        EXPECT_EQ(userName->style(), QApplication::style());
        EXPECT_TRUE(userName->isVisible()) << "before any choice both fields show";
        // An index of -1 means that nothing is chosen, even though two instances are listed.
        EXPECT_EQ(list->currentIndex(), -1);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        grab(&window, QStringLiteral("login_form_") + tag);

        // Keys are made of the name and the id, so "Sample" with id 0 is "Instance_Sample_0".
        // Looking up by key keeps the test independent of the order in the list, and the index is
        // checked before it is used to choose.
        const int sampleIndex = list->indexOfKey(QStringLiteral("Instance_Sample_0"));
        ASSERT_GE(sampleIndex, 0);
        ASSERT_GE(list->indexOfKey(QStringLiteral("Instance_Dynamics_2")), 0);
        list->choose(sampleIndex);
        EXPECT_FALSE(userName->isVisible());
        EXPECT_FALSE(password->isVisible());
        grab(&window, QStringLiteral("login_form_sample_") + tag);

        // A basic instance without stored credentials: both fields, and their messages at once.
        list->choose(list->indexOfKey(QStringLiteral("Instance_Dynamics_2")));
        EXPECT_TRUE(userName->isVisible());
        EXPECT_EQ(window.findChild<QLabel *>("userNameError")->text(), "Enter your username");
        EXPECT_TRUE(window.findChild<QLabel *>("userNameError")->isVisible());

        // The sessions tab and back: the form is built anew, with nothing chosen.
        QTest::mouseClick(window.findChild<QToolButton *>("sessionsTab"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return window.findChild<ActiveSessionList *>() != nullptr; }));
        // Choosing an instance does not start a session, so the list is still empty at this point.
        EXPECT_EQ(window.findChild<QLabel *>("sessionsHeading")->text(), "No active sessions found");
        grab(&window, QStringLiteral("sessions_") + tag);
        QTest::mouseClick(window.findChild<QToolButton *>("loginTab"), Qt::LeftButton);
        // Comparing with the earlier pointer keeps the wait from accepting the form that was there
        // before the change of tabs. That pointer is compared and not followed, since its widget
        // may already be deleted.
        InstanceListWidget *again = nullptr;
        ASSERT_TRUE(waitFor([&] {
            again = window.findChild<InstanceListWidget *>("instanceLov");
            return again && again != list && again->isVisible();
        }));
        EXPECT_EQ(again->currentIndex(), -1);
    }
}

// A window narrowed (or widened) after the card was made: the card keeps within the window, no
// side scroll bar, and grows back to its width.
TEST_F(LoginScreens, TheLoginCardFollowsTheWindowsWidth)
{
    m_source.instances = {sample()};
    MainWindow window;
    ASSERT_TRUE(openLogin(window, QSize(1280, 800)));
    auto *card = window.findChild<QWidget *>(QStringLiteral("loginCard"));
    auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("loginScroll"));
    ASSERT_TRUE(card && scroll);
    EXPECT_EQ(card->width(), 464);
    // The first two widths are too narrow for the full card and the last one returns to the start.
    // With 32 pixels taken off, 390 gives 358 and 320 gives 288, while 1280 is capped at 464
    // again.
    for (const int width : {390, 320, 1280}) {
        window.resize(width, 800);
        // Layout changes are carried out by events that are posted after a resize, so the sizes
        // are read only after the event loop has been run.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << width;
        // The card sits inside a scroll area, so its position is mapped into the window before the
        // two rectangles can be compared.
        const QRect inWindow(card->mapTo(&window, QPoint(0, 0)), card->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << width;
        EXPECT_EQ(card->width(), std::min(464, width - 32)) << width;
    }
}

TEST_F(LoginScreens, LockedSecretsAndALostKeyAreToldOnTheLoginForm)
{
    auto locked = makeInstance(2, QStringLiteral("Dynamics"), AuthorizationType::basic);
    // The flag is set by hand, so this first half depends on the instance alone and no key is
    // involved.
    locked->secretsLocked = true;
    m_source.instances = {sample(), locked};
    // The label belongs to one window, and the test makes two, so it is looked up in the window
    // passed in.
    const auto noticeOf = [](MainWindow &window) { return window.findChild<QLabel *>("secretsNotice"); };
    {
        MainWindow window;
        InstanceListWidget *list = openLogin(window);
        ASSERT_TRUE(list && noticeOf(window));
        const int lockedIndex = list->indexOfKey(QStringLiteral("Instance_Dynamics_2"));
        const int sampleIndex = list->indexOfKey(QStringLiteral("Instance_Sample_0"));
        EXPECT_FALSE(list->itemIcon(lockedIndex).isNull()) << "a locked instance is marked in the list";
        EXPECT_TRUE(list->itemIcon(sampleIndex).isNull());
        // The unlocked instance is chosen first, so the notice has to appear with the change to
        // the locked one and cannot simply have been there from the start.
        list->choose(sampleIndex);
        EXPECT_FALSE(noticeOf(window)->isVisible());
        list->choose(lockedIndex);
        EXPECT_TRUE(noticeOf(window)->isVisible());
        EXPECT_TRUE(noticeOf(window)->text().contains(QLatin1String("cannot be opened"))) << noticeOf(window)->text().toStdString();
        grab(&window, QStringLiteral("login_form_locked_secrets"));
    }

    // The credential store lost the key it held: the reason is told, whatever is chosen.
    auto store = std::make_shared<FakeCredentialStore>();
    const QString keyFolder = m_dir.subdir("key");
    (void)awaitTask(SecretKeyStore(store, keyFolder).loadOrCreateKey());
    // The order of these steps makes the loss: the key is created with this store and folder, the
    // store is emptied while the folder stays as it is, and only then are both set as the key
    // location and the key asked for. The problem this leaves is checked before a window is made.
    store->entries.clear();
    AppInstanceSecrets::clearKey();
    AppInstanceSecrets::setKeyLocation(keyFolder, store);
    awaitTask(AppInstanceSecrets::ensureKey());
    ASSERT_TRUE(AppInstanceSecrets::keyProblem().has_value());
    {
        MainWindow window;
        InstanceListWidget *list = openLogin(window);
        ASSERT_TRUE(list);
        // This is the instance that showed no notice in the first half, so a notice here must come
        // from the missing key and not from the choice.
        list->choose(list->indexOfKey(QStringLiteral("Instance_Sample_0")));
        ASSERT_TRUE(waitFor([&] { return noticeOf(window)->isVisible(); }));
        EXPECT_TRUE(noticeOf(window)->text().startsWith(QLatin1String("key missing"))) << noticeOf(window)->text().toStdString();
        grab(&window, QStringLiteral("login_form_key_missing"));
    }
    // The key location and the key are static and outlive this test, and TearDown does not reset
    // them, so it is done here.
    AppInstanceSecrets::setKeyLocation({});
    AppInstanceSecrets::clearKey();
    EXPECT_FALSE(AppInstanceSecrets::keyProblem().has_value()) << "a new key location starts without the old problem";
}

TEST_F(LoginScreens, SigningInWithoutCredentialsAsksForThem)
{
    m_source.instances = {makeInstance(2, QStringLiteral("Dynamics"), AuthorizationType::basic)};
    MainWindow window;
    InstanceListWidget *list = openLogin(window);
    ASSERT_TRUE(list);
    // Index 0 is the sole instance in the source, so no key is needed to find it.
    list->choose(0);
    QTest::mouseClick(window.findChild<QPushButton *>("loginBtn"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window.findChild<BottomSheet *>("modalBottomSheet") != nullptr; }));
    EXPECT_EQ(window.findChild<BottomSheet *>("modalBottomSheet")->findChild<QLabel *>("sheetText")->text(),
              "Enter login credentials for the selected instance");
    // The click must stop at the message: no session may have been entered for the instance.
    EXPECT_TRUE(SessionState::instance().userSessionMap.isEmpty());
}

TEST_F(LoginScreens, AStoredPasswordStaysMaskedWhileWhatTheUserTypesCanBeShown)
{
    auto stored = makeInstance(2, QStringLiteral("Dynamics"), AuthorizationType::basic);
    stored->userName = QStringLiteral("ann");
    stored->password = QStringLiteral("stored-secret");
    m_source.instances = {stored};
    MainWindow window;
    InstanceListWidget *list = openLogin(window);
    ASSERT_TRUE(list);
    list->choose(0);
    auto *password = window.findChild<QLineEdit *>("password");
    // The action that shows the password is a child of the field itself, so it is searched for
    // there.
    auto *reveal = password->findChild<QAction *>("passwordReveal");
    ASSERT_TRUE(reveal);
    EXPECT_EQ(window.findChild<QLineEdit *>("userName")->text(), "ann");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(reveal->isEnabled());
    // Triggered although it is disabled, to check that the stored password stays masked even then.
    reveal->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(password->displayText().contains("stored-secret"));

    // The keys go into a field that already holds the stored password. Had they been added to it,
    // the text would be "stored-secretmine" and not "mine".
    QTest::keyClicks(password, "mine");
    EXPECT_EQ(password->text(), "mine") << "typing over a stored password starts afresh";
    // From here the field holds nothing but what was typed, so it may be shown in plain text.
    EXPECT_TRUE(reveal->isEnabled());
    reveal->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password->displayText(), "mine");
}

TEST_F(LoginScreens, TheSessionsListOpensADashboardAndRemovesARow)
{
    auto first = makeInstance(1, QStringLiteral("First"), AuthorizationType::basic);
    auto second = makeInstance(2, QStringLiteral("Second"), AuthorizationType::basic);
    m_source.instances = {first, second};
    SessionState &session = SessionState::instance();
    // The map is keyed by instance code, so the keys match the codes that makeInstance gives to
    // ids 1 and 2. The same two instances also go into the active sessions, as a sign-in is not
    // carried out here.
    session.userSessionMap.insert(QStringLiteral("C1"), std::make_shared<UserSession>(UserSession{first}));
    session.userSessionMap.insert(QStringLiteral("C2"), std::make_shared<UserSession>(UserSession{second}));
    session.activeSessions = {first, second};
    // Gives the first instance a token, so that its disappearance can be seen when the row is
    // removed below.
    first->accessToken = QStringLiteral("T-1");

    MainWindow window;
    ASSERT_TRUE(openLogin(window, {390, 844}));
    QTest::mouseClick(window.findChild<QToolButton *>("sessionsTab"), Qt::LeftButton);
    // Waiting for the second row means the list is filled before the first row's texts are read.
    ASSERT_TRUE(waitFor([&] { return window.findChild<QWidget *>("session_C2") != nullptr; }));
    EXPECT_EQ(window.findChild<QLabel *>("sessionsHeading")->text(), "Active Sessions");
    EXPECT_EQ(window.findChild<QLabel *>("sessionSubtitle_C1")->text(), "First instance");
    grab(&window, QStringLiteral("sessions_two_rows_390x844"));

    QTest::mouseClick(window.findChild<QToolButton *>("removeSession_C1"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window.findChild<QWidget *>("session_C1") == nullptr; }));
    EXPECT_TRUE(window.findChild<QWidget *>("session_C2"));
    // Removing the row has to clear the token on the instance too, not just take the row off the
    // screen.
    EXPECT_FALSE(first->accessToken);

    QTest::mouseClick(window.findChild<QPushButton *>("sessionName_C2"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return topPage(window) && topPage(window)->objectName() == PageNames::defaultDashboardErp; }));
    // SetUp resets the program, so the single request comes from opening this dashboard. The size
    // is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(LocalScheduleProgram::instance().requests().size(), 1);
    EXPECT_EQ(LocalScheduleProgram::instance().requests().front().appInstance, second);
}

// The road of a new user: the shipped database, its sample application installed, its sample
// instance, no server.
TEST_F(LoginScreens, ANewUserSignsInToTheSampleInstanceAndReachesTheDashboard)
{
    // Replaces the fixed list of the fixture, so that the instances come from the shipped database
    // as they would for a real user.
    LocalAppInstanceSource local;
    session::setAppInstanceSource(&local);
    registerRecordClasses();
    bool installed = false;
    for (const ZandoroApplication &application : ZandoroApplicationService::allApplications()) {
        if (application.code != QLatin1String(InitialDatabase::kSampleApplicationCode))
            continue;
        const auto message = awaitTask(ZandoroApplicationService().installApplication(application, ZandoroApplicationService::kInstall));
        // No message, or an empty one, counts as success. The flag also stays false if the sample
        // application is not among those listed, so the assertion below covers both failures.
        installed = !message || message->isEmpty();
    }
    ASSERT_TRUE(installed) << "the shipped database lists the sample application, and it installs";

    MainWindow window;
    InstanceListWidget *list = openLogin(window);
    ASSERT_TRUE(list);
    const int sampleIndex = list->indexOfKey(QStringLiteral("Instance_Sample_0"));
    ASSERT_GE(sampleIndex, 0) << "the shipped database lists the sample instance";
    list->choose(sampleIndex);
    QTest::mouseClick(window.findChild<QPushButton *>("loginBtn"), Qt::LeftButton);
    // The result is kept and asserted later, so the screenshot is taken even when the dashboard
    // was not reached, and the failure then names the page that was on top.
    const bool reached = waitFor([&] { return topPage(window) && topPage(window)->objectName() == PageNames::defaultDashboardErp; });
    QTest::qWait(400); // the page's entrance animation
    grab(&window, QStringLiteral("sample_dashboard_1280x800"));
    ASSERT_TRUE(reached) << (topPage(window) ? topPage(window)->objectName().toStdString() : "no page");
    // Signing in to the local sample instance enters a session in the map but adds nothing to the
    // active sessions.
    EXPECT_EQ(SessionState::instance().userSessionMap.size(), 1);
    EXPECT_TRUE(SessionState::instance().activeSessions.isEmpty());
}

} // namespace
