/*
 * Drives the running app through its Applications screen and the login form's database panel:
 * installing, uninstalling, reinitializing and updating. The tests find widgets by object name,
 * click them and poll until a page, button text or message appears, because the app answers after
 * the click. Several then read the local database through count(), so that what the screen claims
 * is compared with the stored rows. The FreshInstall tests start without the sample application;
 * those on plain Journey sign in or use the login form.
 */
#include "journey.h"

#include "core/admin/zandoro_application_service.h"
#include "core/db/db_connection.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/tiles_panels.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The query has to name its single number n and has to return a row, since front() needs one. A
// COUNT(*) without GROUP BY meets this even when nothing matches: it then gives one row with n =
// 0.
qint64 count(const char *sql)
{
    return DbConnection::instance().findBySQL(QString::fromLatin1(sql)).front()["n"].get<qint64>();
}

// A new user on a fresh data folder: the Applications screen comes first.
class FreshInstall : public Journey {
protected:
    // GoogleTest constructs the fixture before it calls SetUp(), so the flag is already cleared
    // when the set-up runs.
    FreshInstall() { m_installSample = false; }
};

// Fresh folder -> Applications screen -> install the sample application -> sign in -> its menus.
TEST_F(FreshInstall, InstallTheSampleApplicationSignInAndItsMenusAppear)
{
    ASSERT_TRUE(waitForVisible<QWidget>(PageNames::applicationList)) << topPageName().toStdString();
    auto *install = waitForVisible<QPushButton>(QStringLiteral("appButton_Sample"));
    ASSERT_TRUE(install);
    EXPECT_EQ(install->text(), QStringLiteral("Install"));
    EXPECT_EQ(waitForVisible<QPushButton>(QStringLiteral("appButton_Local"))->text(), QStringLiteral("ViewOnly"));
    QTest::qWait(300);
    grab(QStringLiteral("applications_1280"));
    // The zero here is the baseline: it makes the count above zero after the installation proof
    // that the installation wrote the menus.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM menu_path WHERE application_code = 'Sample'"), 0);

    // A kind whose standard configuration does not ship says so, and nothing changes.
    ASSERT_TRUE(click(QStringLiteral("appButton_OracleCloud")));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    // The messages are joined first because the expected words are only a part of one.
    // QStringList::contains would match whole entries only.
    ASSERT_TRUE(waitFor([&] { return shownMessages().join(QLatin1Char(' ')).contains(QStringLiteral("not part of this installation")); }))
        << shownMessages().join(" / ").toStdString();
    EXPECT_TRUE(shownMessages().join(QLatin1Char(' ')).contains(QStringLiteral("Error in completing last action")));
    // A button that still reads "Install" shows that the failed attempt did not leave the
    // application marked as installed.
    EXPECT_EQ(waitForVisible<QPushButton>(QStringLiteral("appButton_OracleCloud"))->text(), QStringLiteral("Install"));
    grab(QStringLiteral("applications_not_shipped_1280"));

    ASSERT_TRUE(click(QStringLiteral("appButton_Sample")));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    // The home page follows with the sample instance's login card.
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("instanceLov"), 10000)) << shownMessages().join(" / ").toStdString();
    // Here contains compares whole entries, so the space at the end of the text is part of what
    // has to match.
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Action is complete ")); }))
        << shownMessages().join(" / ").toStdString();
    EXPECT_GT(count("SELECT COUNT(*) AS n FROM menu_path WHERE application_code = 'Sample'"), 0);

    ASSERT_TRUE(signIn());
    // The search starts at the top page, so an element of the same name on a page beneath it is
    // not picked up.
    auto *module = topPage()->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_SAMPLE"));
    ASSERT_TRUE(module) << "the sample dashboard offers the sample module";
    // Calls the tap's handler directly instead of sending a mouse click, and waits for the task it
    // returns before the page is checked.
    awaitTask(module->boxTap());
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("moduleDashboard"); })) << topPageName().toStdString();
    // Its menus: the products and messages kept on this device.
    EXPECT_TRUE(waitFor([&] { return topPage()->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_pos_product")); }));
    EXPECT_TRUE(topPage()->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_message_box")));
    QStringList captions;
    // findChildren also returns hidden labels, so they are filtered out: a caption counts only if
    // the user can see it. The collected list doubles as the failure message.
    for (QLabel *label : topPage()->findChildren<QLabel *>())
        if (label->isVisible())
            captions << label->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Products")) && captions.contains(QStringLiteral("Messages")))
        << captions.join(" | ").toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("applications_sample_menus_1280"));
}

// The installer's pop-up at both sizes, with its hints typing in.
TEST_F(FreshInstall, TheProgressPopUpShowsTheInstallersHints)
{
    // The fixture's app is already running, so each round quits it and starts it again at the
    // wanted size. The trace adds the width to a failure, which tells the two rounds apart.
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        quitApp();
        startApp(size);
        auto *screen = waitForVisible<QWidget>(PageNames::applicationList);
        ASSERT_TRUE(screen);
        grab(QStringLiteral("applications_%1").arg(size.width()));
        // Opens the pop-up on its own, with no installation behind it, so it stays open until
        // close() is called below and the hints have time to show.
        auto progress = ZandoroApplicationService::openProgressPopUp(screen, QStringLiteral("Installation is in progress"),
                                                                     QStringLiteral("Sample Application"));
        auto *hints = waitForVisible<AnimatedMessage>(QStringLiteral("installerHints"));
        ASSERT_TRUE(hints);
        QTest::qWait(1500);
        // How much text has appeared by now depends on timing, so the check asks only that some
        // has.
        EXPECT_FALSE(hints->shownText().isEmpty());
        grab(QStringLiteral("applications_progress_%1").arg(size.width()));
        progress->close();
        // Closing may end after close() returns, so the state is polled. It also has to end before
        // the next round quits the app that holds the pop-up's screen.
        EXPECT_TRUE(waitFor([&] { return !progress->isOpen(); }));
    }
}

// Without an installed instance the back arrow says what to do; the search icon searches the
// applications' own table.
TEST_F(FreshInstall, TheBackArrowSaysWhyAndTheSearchIconSearchesTheApplications)
{
    ASSERT_TRUE(waitForVisible<QWidget>(PageNames::applicationList));
    ASSERT_TRUE(click(QStringLiteral("applicationsBack")));
    ASSERT_TRUE(waitFor([&] { return shownMessages().join(QLatin1Char(' ')).contains(QStringLiteral("First, install an application.")); }))
        << shownMessages().join(" / ").toStdString();
    // The message is a dialog over the screen, so it is closed before the search icon behind it is
    // clicked.
    ASSERT_TRUE(click(QStringLiteral("dialogOk")));
    ASSERT_TRUE(click(QStringLiteral("applicationsSearch")));
    EXPECT_TRUE(waitFor([&] { return topPageName() == PageNames::entitySearch; })) << topPageName().toStdString();
}

// "App Actions" opens the administrator's actions in their panels.
TEST_F(FreshInstall, AppActionsOpensFromTheApplicationsScreen)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        quitApp();
        startApp(size);
        auto *field = waitForVisible<QWidget>(QStringLiteral("appActions"));
        ASSERT_TRUE(field);
        // The named widget is a field around its button. The inner name "button" is shared with
        // other fields, so it is looked up inside this field and not on the whole page.
        QTest::mouseClick(field->findChild<QPushButton *>(QStringLiteral("button")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
        ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("actionPanel")));
        QWidget *panel = nullptr;
        // The panels share one object name and differ in their "group" property, which holds a key
        // and not the heading shown. If none matches, panel stays null and the assert below ends
        // the test.
        for (QWidget *shown : topPage()->findChildren<QWidget *>(QStringLiteral("actionPanel")))
            if (shown->property("group").toString() == QLatin1String("SubListContainerName.OtherActions"))
                panel = shown;
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("actionPanelHeading"))->text(), QStringLiteral("Other Actions"));
        EXPECT_TRUE(panel->findChild<QWidget *>(QStringLiteral("action_UpdateDataBase")));
        EXPECT_TRUE(visible<QWidget>(QStringLiteral("saveDocument")));
        QTest::qWait(300);
        grab(QStringLiteral("app_actions_%1").arg(size.width()));
    }
}

// Uninstalling from the Applications screen opened over the dashboard, while the user has already
// dismissed the pop-up: the installer closes only its own pop-up, so the screen stays; the sample
// application's menus go and the local configuration's stay.
TEST_F(Journey, UninstallAfterADismissedPopUpKeepsTheScreenAndOtherApplicationsPaths)
{
    ASSERT_TRUE(signIn());
    const qint64 localPaths = count("SELECT COUNT(*) AS n FROM menu_path WHERE application_code = 'Local'");
    // Without this check the comparison at the end could hold as 0 equals 0 and prove nothing
    // about the paths being kept.
    ASSERT_GT(localPaths, 0);
    // The screen is pushed over the dashboard so that closing one page too many would uncover the
    // dashboard, which the page name check after the uninstall would catch.
    ShellServices::navigation()->push(topPage(), {.page = PageNames::applicationList});
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::applicationList; })) << topPageName().toStdString();

    // The user taps beside the pop-up as soon as it shows.
    auto previous = ZandoroApplicationService::setProgressOpener({});
    // The call above handed back the opener in use while setting an empty one; this one wraps it.
    // The real pop-up still opens, is tapped away at once, and its handle goes back to the
    // installer, which therefore later closes a pop-up that is already gone.
    ZandoroApplicationService::setProgressOpener([previous](QObject *context, const QString &message, const QString &title) {
        auto handle = previous(context, message, title);
        // The point is in the overlay's own coordinates, two pixels from its top left corner, and
        // so beside the pop-up and not on it.
        for (DialogOverlay *overlay : DialogOverlay::openOn(DialogOverlay::rootHost(context)))
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
        return handle;
    });
    auto *uninstall = waitForVisible<QPushButton>(QStringLiteral("appButton_Sample"));
    ASSERT_TRUE(uninstall);
    EXPECT_EQ(uninstall->text(), QStringLiteral("Uninstall"));
    ASSERT_TRUE(click(QStringLiteral("appButton_Sample")));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    EXPECT_TRUE(waitFor([&] {
        // The button is looked up again on each poll, because the screen may replace it when the
        // state changes; the null check covers a moment without one.
        auto *button = visible<QPushButton>(QStringLiteral("appButton_Sample"));
        return button && button->text() == QLatin1String("Install");
    }));
    // The opener belongs to the service and not to the fixture, so the wrapper would otherwise go
    // on tapping pop-ups away in later tests of the same process.
    ZandoroApplicationService::setProgressOpener(previous);

    EXPECT_EQ(topPageName(), PageNames::applicationList);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM menu_path WHERE application_code = 'Sample'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM menu_path WHERE application_code = 'Local'"), localPaths);
    // Looks for form fields left behind by their menu path. If path 12 were deleted and a field
    // with menu_path_id 12 remained, the count would be 1.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM menu_form_field WHERE menu_path_id NOT IN (SELECT id FROM menu_path)"), 0);
}

// "Reinitialize Application" replaces the local database by the shipped one, losing every change
// made on this device: it asks first. "No" changes nothing; "Yes" brings the shipped database back,
// the change gone and the local configuration's menus there again.
TEST_F(Journey, ReinitializeAsksFirstAndOnYesBringsTheShippedDatabaseBack)
{
    ASSERT_TRUE(signIn());
    // The row is filed under "Sample", so it does not enter the count of "Local" paths taken next.
    // Its path_code is the mark by which the change is found again.
    Value change = {{"path_url", "my_change"}, {"path_code", "MY_CHANGE"}, {"module_name", "Mine"}, {"module_api", "mine"},
                    {"type", "local"}, {"application_code", "Sample"}};
    DbConnection::instance().insertObject(QStringLiteral("menu_path"), change);
    const qint64 localPaths = count("SELECT COUNT(*) AS n FROM menu_path WHERE application_code = 'Local'");
    ASSERT_GT(localPaths, 0);
    ShellServices::navigation()->push(topPage(), {.page = PageNames::applicationList});
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::applicationList; })) << topPageName().toStdString();
    // Finds the button afresh at each use, so no pointer is kept across an action that may rebuild
    // the screen. It gives null when the field does not show in time.
    auto reinitialize = [&] {
        auto *field = waitForVisible<QWidget>(QStringLiteral("reinitializeApplication"));
        return field ? field->findChild<QPushButton *>(QStringLiteral("button")) : nullptr;
    };
    ASSERT_TRUE(reinitialize());
    EXPECT_EQ(reinitialize()->text(), QStringLiteral("Reinitialize Application"));

    QTest::mouseClick(reinitialize(), Qt::LeftButton);
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("confirmNo")));
    QTest::qWait(300);
    grab(QStringLiteral("reinitialize_1_confirm"));
    ASSERT_TRUE(click(QStringLiteral("confirmNo")));
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Reinitialize Application action is cancelled")); }))
        << shownMessages().join(" / ").toStdString();
    // The change has to be there still after "No"; only then does its absence at the end show the
    // effect of "Yes".
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM menu_path WHERE path_code = 'MY_CHANGE'"), 1);

    QTest::mouseClick(reinitialize(), Qt::LeftButton);
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    ASSERT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Action is complete ")); }))
        << shownMessages().join(" / ").toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("reinitialize_2_done"));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM menu_path WHERE path_code = 'MY_CHANGE'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM menu_path WHERE application_code = 'Local'"), localPaths);
    EXPECT_EQ(topPageName(), PageNames::applicationList);
}

// The login form's status panel: here the schema cannot be read against a definition file (the
// test installation ships none), so the panel asks for the update; "No" changes nothing, and
// "Yes" ends in the error it really was, not in a success.
TEST_F(Journey, TheStatusPanelOffersTheUpdateAndShowsItsFailureAsOne)
{
    // The order of the sizes matters: the steps after the loop go on in the app started last, the
    // one 1280 wide, as the name of the final screenshot says.
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        quitApp();
        startApp(size);
        auto *panel = waitForVisible<QWidget>(QStringLiteral("dbStatusPanel"), 10000);
        ASSERT_TRUE(panel) << topPageName().toStdString();
        EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("dbStatusText"))->text(), QStringLiteral("Database Update Required"));
        QTest::qWait(300);
        grab(QStringLiteral("status_panel_%1").arg(size.width()));
    }
    auto updateNow = [&] {
        auto *field = waitForVisible<QWidget>(QStringLiteral("updateDbField"));
        return field ? field->findChild<QPushButton *>(QStringLiteral("button")) : nullptr;
    };
    ASSERT_TRUE(updateNow());
    EXPECT_EQ(updateNow()->text(), QStringLiteral("Update Now"));
    QTest::mouseClick(updateNow(), Qt::LeftButton);
    ASSERT_TRUE(click(QStringLiteral("confirmNo")));
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Update Now action is cancelled")); }));
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("dbStatusPanel")));

    QTest::mouseClick(updateNow(), Qt::LeftButton);
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("dbStatusError")));
    const QString shown = shownMessages().join(QLatin1Char('|'));
    // Only the fixed beginning of the message is compared; the cause that follows it is left open.
    EXPECT_TRUE(shown.contains(QStringLiteral("Error in completing last action : Error in updating database : error is :")))
        << shown.toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("status_panel_error_1280"));
}

} // namespace
