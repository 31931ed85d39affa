#include "journey.h"

#include "core/db/db_connection.h"
#include "core/shell/shell_services.h"
#include "core/session/session_state.h"
#include "ui/search/search_result_screen.h"
#include "ui/shell/navigator.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

// What a user meets around a result and a session: a deleted row leaves the grid, the title's
// Restart keeps the user signed in, its dashboard entry opens the session's own dashboard, and an
// ended session's screens are gone from Back.
class ResultAndSessionJourney : public Journey {
protected:
    Navigator *navigator() const { return window().findChild<Navigator *>(); }
};

TEST_F(ResultAndSessionJourney, ARowDeletedFromItsMenuLeavesTheGridAtOnce)
{
    addNavigationGroups({QStringLiteral("PACKING"), QStringLiteral("RECEIVING")});
    ASSERT_TRUE(signIn());
    SearchResultScreen *result = searchLocalTable(QStringLiteral("navigation_group"));
    ASSERT_TRUE(result);
    ASSERT_EQ(rows(result).size(), 2) << rows(result).join('\n').toStdString();
    const QString deleted = rows(result).front();
    const QString kept = rows(result).back();

    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("Delete")));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    ASSERT_TRUE(waitFor([&] { return rows(result).size() == 1; })) << rows(result).join('\n').toStdString();
    EXPECT_EQ(rows(result), QStringList{kept}) << deleted.toStdString();
    EXPECT_TRUE(waitFor([&] {
        return shownMessages().contains(QStringLiteral(" Action is successfully completed. Message from server :\n true"));
    })) << shownMessages().join(" / ").toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("result_row_deleted"));

    // A delete answered No leaves the row where it was.
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("Delete")));
    ASSERT_TRUE(click(QStringLiteral("confirmNo")));
    QTest::qWait(300);
    EXPECT_EQ(rows(result), QStringList{kept});
}

// The title's Restart, at both sizes (a button on wide windows, an entry of the title's menu on
// narrow ones), rebuilds the app from its first screen and keeps the session: the Sessions tab
// lists it under "Active Sessions", and its name leads straight back to its dashboard.
TEST_F(ResultAndSessionJourney, RestartReturnsToTheFirstScreenWhoseSessionsListLeadsBack)
{
    ASSERT_TRUE(signIn());
    const QString dashboard = topPageName();
    const auto &sessions = SessionState::instance().userSessionMap;
    ASSERT_EQ(sessions.size(), 1);
    const QString code = sessions.begin().key();
    const auto backThroughTheSessionsList = [&](const QString &size) {
        ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("screenController"); })) << topPageName().toStdString();
        EXPECT_EQ(navigator()->depth(), 1);
        ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("loginBtn"))) << "the first screen shows the login card";
        QTest::qWait(300);
        grab(QStringLiteral("restart_first_screen_") + size);
        ASSERT_TRUE(click(QStringLiteral("sessionsTab")));
        auto *heading = waitForVisible<QLabel>(QStringLiteral("sessionsHeading"));
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->text(), QStringLiteral("Active Sessions"));
        QTest::qWait(300);
        grab(QStringLiteral("restart_sessions_") + size);
        ASSERT_TRUE(click(QStringLiteral("sessionName_") + code));
        ASSERT_TRUE(waitFor([&] { return topPageName() == dashboard; })) << topPageName().toStdString();
        EXPECT_EQ(navigator()->depth(), 1);
    };

    ASSERT_TRUE(searchLocalTable(QStringLiteral("menu_path")));
    ASSERT_TRUE(click(QStringLiteral("titleRestart")));
    backThroughTheSessionsList(QStringLiteral("1280"));
    EXPECT_EQ(sessions.size(), 1) << "the restart kept the session";

    window().resize(390, 844);
    QTest::qWait(300);
    ASSERT_TRUE(searchLocalTable(QStringLiteral("menu_path")));
    // The entry's own button in the title's menu (the menu's event loop is not entered here).
    auto *menuButton = visible<QToolButton>(QStringLiteral("titleMenu"));
    ASSERT_TRUE(menuButton && menuButton->menu());
    auto *restart = menuButton->menu()->findChild<QToolButton *>(QStringLiteral("titleMenuRestart"));
    ASSERT_TRUE(restart);
    restart->click();
    backThroughTheSessionsList(QStringLiteral("390"));
}

// The title's dashboard entry opens the dashboard sign-in opened for the session's instance, with
// nothing to go back to, from the button on wide windows and the menu entry on narrow ones.
TEST_F(ResultAndSessionJourney, TheTitlesDashboardIsTheOneSignInOpened)
{
    ASSERT_TRUE(signIn());
    const QString dashboard = topPageName();
    ASSERT_TRUE(searchLocalTable(QStringLiteral("menu_path")));
    ASSERT_TRUE(click(QStringLiteral("titleCurrentDashboard")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == dashboard; })) << topPageName().toStdString();
    EXPECT_EQ(navigator()->depth(), 1);
    QTest::qWait(300);
    grab(QStringLiteral("title_dashboard_1280"));

    window().resize(390, 844);
    QTest::qWait(300);
    ASSERT_TRUE(searchLocalTable(QStringLiteral("menu_path")));
    auto *menuButton = visible<QToolButton>(QStringLiteral("titleMenu"));
    ASSERT_TRUE(menuButton && menuButton->menu());
    auto *entry = menuButton->menu()->findChild<QToolButton *>(QStringLiteral("titleMenuDashboard"));
    ASSERT_TRUE(entry);
    entry->click();
    ASSERT_TRUE(waitFor([&] { return topPageName() == dashboard; })) << topPageName().toStdString();
    EXPECT_EQ(navigator()->depth(), 1);
    QTest::qWait(300);
    grab(QStringLiteral("title_dashboard_390"));
}

// The side drawer's "Home Screen" over the dashboard, its Sessions tab, and the session ended
// there: Back no longer reaches the dashboard of that session.
TEST_F(ResultAndSessionJourney, AnEndedSessionsScreensAreGoneFromBack)
{
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(openFromDrawer(QStringLiteral("Home Screen")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::homePage; })) << topPageName().toStdString();
    ASSERT_GT(navigator()->depth(), 1);
    ASSERT_TRUE(click(QStringLiteral("sessionsTab")));
    const auto &sessions = SessionState::instance().userSessionMap;
    ASSERT_EQ(sessions.size(), 1);
    const QString code = sessions.begin().key();
    ASSERT_TRUE(click(QStringLiteral("removeSession_") + code));
    ASSERT_TRUE(waitFor([&] { return !visible<QWidget>(QStringLiteral("session_") + code); }));
    EXPECT_EQ(navigator()->depth(), 1);
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("appBarBack")));
    EXPECT_FALSE(navigator()->pop());
    EXPECT_EQ(topPageName(), PageNames::homePage);
    QTest::qWait(300);
    grab(QStringLiteral("session_ended_1280"));
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("session_ended_390"));
}

} // namespace
