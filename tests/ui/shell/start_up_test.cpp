/*
 * Opens a real MainWindow and checks which first screen the start-up tasks lead to, how stored
 * settings colour it, and where the window is placed. Each window test sets its input through the
 * fixture's source, settings or page registry, shows the window, and then mostly waits until the
 * controller reports done. Input that start-up reads has to be in place before the window is made.
 * The state it lands in is process-wide, so it is read back through singletons such as
 * SettingsState and ScreenState.
 */
#include "core/session/settings_state.h"
#include "core/shell/screen_state.h"
#include "shell_fixture.h"
#include "ui/shell/error_handler.h"

#include "core/session/color_schemes.h"
#include "core/shell/shell_services.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/shell/error_page.h"
#include "ui/shell/main_window.h"
#include "ui/shell/navigator.h"
#include "ui/shell/root_widget.h"
#include "ui/shell/screen_controller.h"
#include "ui/shell/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class StartUp : public ShellTest {
protected:
    // The screen the main screen controller settles on, once its tasks are done.
    static QWidget *firstScreen(MainWindow &window)
    {
        // The controller is looked up anew at each poll, because a restart rebuilds the tree and a
        // pointer kept from earlier could dangle. On a timeout the result is null, which the
        // callers' ASSERT_TRUE turns into a failure.
        MainScreenController *controller = nullptr;
        const bool found = waitFor([&] {
            controller = window.findChild<MainScreenController *>();
            return controller && controller->stage() == MainScreenController::Stage::done;
        });
        return found ? controller->current() : nullptr;
    }
};

TEST_F(StartUp, WithoutInstancesTheFirstScreenIsTheApplicationsScreen)
{
    // A wide window and a phone-sized one must reach the same screen. SetUp runs once for the
    // whole test, so the second pass starts with the process-wide state the first one left.
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        MainWindow window;
        window.resize(size);
        window.show();
        QWidget *screen = firstScreen(window);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->objectName(), PageNames::applicationList);
        EXPECT_EQ(window.windowTitle(), "ZanDoro Pontum");
        grab(&window, QStringLiteral("first_screen_%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(StartUp, AFirstScreenReadyAtOnceIsBuiltWhenTheWindowIsShown)
{
    // Not painted over a blank page first: the screen is there before any event is handled.
    MainWindow window;
    // Making the window already creates the controller, but its tasks start only with show().
    auto *controller = window.findChild<MainScreenController *>();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->stage(), MainScreenController::Stage::notStarted);
    window.show();
    // Checked without waitFor, which would run the event loop and so hide a screen that is built
    // late.
    EXPECT_EQ(controller->stage(), MainScreenController::Stage::done);
    ASSERT_TRUE(controller->current());
    EXPECT_EQ(controller->current()->objectName(), PageNames::applicationList);
}

TEST_F(StartUp, WithInstancesTheFirstScreenHoldsTheHomePageTab)
{
    // The instance points to its application by code, so "ORA" has to be the same in both lists.
    m_source.instances = {FakeInstanceSource::instance("ERP1", "ORA")};
    m_source.applications = {FakeInstanceSource::application("ORA", 1)};
    MainWindow window;
    window.show();
    QWidget *screen = firstScreen(window);
    ASSERT_TRUE(screen);
    auto *tabs = qobject_cast<QTabWidget *>(screen);
    ASSERT_TRUE(tabs) << screen->metaObject()->className() << " " << screen->objectName().toStdString();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "HomePage");
    EXPECT_EQ(tabs->widget(0)->objectName(), PageNames::homePage);
    // The tab is recorded in ScreenState as well as in the widget, and the two must agree.
    ASSERT_EQ(ScreenState::instance().mainTabs.size(), 1);
    EXPECT_EQ(ScreenState::instance().mainTabs[0].first, "HomePage");
}

TEST_F(StartUp, FailingTasksShowTheNothingFoundCard)
{
    // Only the instances task throws; the applications task still succeeds, with an empty list.
    m_source.failInstances = true;
    MainWindow window;
    window.show();
    QWidget *screen = firstScreen(window);
    ASSERT_TRUE(screen);
    auto *card = qobject_cast<FullPageCard *>(screen);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<QLabel *>("fullPageCardMessage")->text(), "No default elements found for this screen.");
    // The value is ARGB: black with alpha 0x73, which is 115 of 255 or about 45 percent.
    EXPECT_EQ(card->cardColor().rgba(), 0x73000000u);
    EXPECT_TRUE(card->withoutBackground());
}

TEST_F(StartUp, AFirstScreenThatCannotBeBuiltShowsTheErrorPage)
{
    ErrorHandler handler;
    handler.setBuilder([](const ErrorDetails &d) { return ZanErrorWidgetWithAppBar(d).showWidget(); });
    // The registry hands back the factory it replaces, kept here to be restored. The lambda spells
    // out its return type because a body that only throws would be deduced as void.
    const PageRegistry::Factory previous = PageRegistry::add(
        PageNames::applicationList, [](const PageRequest &) -> QWidget * { throw std::runtime_error("no screen"); });
    MainWindow window;
    window.show();
    QWidget *screen = firstScreen(window);
    // Restored ahead of the assertions, since a failing ASSERT leaves the test body at once and
    // would skip it.
    PageRegistry::add(PageNames::applicationList, previous);
    ASSERT_TRUE(screen);
    auto *page = qobject_cast<ErrorPage *>(screen);
    ASSERT_TRUE(page) << screen->metaObject()->className();
    // The page can be on screen before its log is written, so the files are counted only after the
    // page reports it.
    ASSERT_TRUE(waitFor([&] { return page->isLogWritten(); }));
    EXPECT_EQ(logFiles().size(), 1);
}

TEST_F(StartUp, StoredSettingsReachTheStateBeforeTheFirstScreen)
{
    // Stored as text, as an INI file holds it; the state must turn it into the number 25.
    m_prefs->setValue("SearchResultLimit", "25");
    m_prefs->setValue("SelectedColorSchemeName", "Green");
    MainWindow window;
    window.show();
    ASSERT_TRUE(firstScreen(window));
    EXPECT_EQ(SettingsState::instance().perPage, 25);
    EXPECT_EQ(SettingsState::instance().selectedColorSchemeName, "Green");
}

TEST_F(StartUp, RestartRebuildsTheTreeWithTheStoredScheme)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(firstScreen(window));
    // Without a stored scheme the defaults apply, which gives the later change to black a known
    // starting point.
    EXPECT_EQ(SettingsState::instance().primaryColor.rgba(), 0xFF0D3B54u);
    EXPECT_EQ(SettingsState::schemeColor(ColorSchemes::headerBg).rgba(), 0xFF0D3B54u);

    // Something typed and a page opened below the root must be gone after the restart.
    ApplicationFrame *before = window.root()->frame();
    Navigator *nav = before->navigator();
    auto *typed = new QLineEdit("typed text");
    typed->setObjectName("typedField");
    nav->push([typed] { return typed; });
    // The first screen's level plus the pushed field make two; a rebuilt navigator is back at one.
    ASSERT_EQ(nav->depth(), 2);
    // The key is compared rather than the frame's address, as a new frame could be allocated where
    // the old one was.
    const quint64 oldKey = window.root()->restartWidget()->key();

    m_prefs->setValue("SelectedColorSchemeName", "Black");
    // The call starts from a widget deep in the tree, not from the root. Once the key has changed,
    // typed, nav and before belong to the replaced tree and must not be used.
    ASSERT_TRUE(RestartWidget::restartApp(typed));
    ASSERT_TRUE(waitFor([&] { return window.root()->restartWidget()->key() != oldKey; }));

    ApplicationFrame *after = window.root()->frame();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->navigator()->depth(), 1);
    EXPECT_FALSE(window.findChild<QLineEdit *>("typedField"));
    EXPECT_EQ(after->themeController()->schemeName(), "Black");
    EXPECT_EQ(SettingsState::instance().primaryColor.rgba(), 0xFF000000u);
    EXPECT_EQ(SettingsState::schemeColor(ColorSchemes::headerText).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF121212u);
    // The rebuilt tree runs its own start-up, so the first screen is awaited a second time.
    ASSERT_TRUE(firstScreen(window));
    grab(&window, "first_screen_black");
}

TEST_F(StartUp, UnknownStoredSchemeStillColoursTheScreens)
{
    m_prefs->setValue("SelectedColorSchemeName", "Sepia");
    MainWindow window;
    window.show();
    ASSERT_TRUE(firstScreen(window));
    // An unknown name must still yield usable colours, here the same ones as with nothing stored.
    EXPECT_EQ(SettingsState::schemeColor(ColorSchemes::headerBg).rgba(), 0xFF0D3B54u);
    EXPECT_EQ(SettingsState::instance().primaryColor.rgba(), 0xFF0D3B54u);
}

} // namespace

namespace {

TEST(Themes, LookupIsExactAndSharesOneThemePerName)
{
    const ThemeData &primary = uishell::findTheme("DarkBlue");
    // Addresses are compared, not values: unknown names share one fallback object, and "red"
    // counts as unknown because case matters.
    EXPECT_EQ(&uishell::findTheme("Sepia"), &primary);
    EXPECT_EQ(&uishell::findTheme("red"), &primary);
    EXPECT_EQ(primary.name, "primaryThemeData");
    // One step of blue below the 0xFF0D3B54 that SettingsState gives, so the two colours are not
    // interchangeable.
    EXPECT_EQ(primary.primaryColor.rgba(), 0xFF0D3B53u);
    EXPECT_EQ(&uishell::findTheme("Red"), &uishell::findTheme("Red"));
    EXPECT_EQ(uishell::findTheme("Red").name, "darkRedThemeData");
    const ThemeData &black = uishell::findTheme("Black");
    EXPECT_TRUE(black.dark);
    EXPECT_EQ(black.palette().color(QPalette::Highlight).rgba(), 0xFFBB86FCu);
    EXPECT_EQ(uishell::findTheme("White").tabLabelColor.rgba(), 0x73000000u);
    EXPECT_EQ(uishell::findTheme("Purple").visualDensity, "compact");
    EXPECT_FALSE(uishell::findTheme("Green").dark);
}

TEST_F(StartUp, TheWindowOpensWithinTheAvailableScreen)
{
    // Only the top margin is used, so 30 pixels come off the available height: 728 leaves 698,
    // below the preferred 800, while 844 leaves 814 and the height stays 800.
    const QMargins titleBar(0, 30, 0, 0);
    const struct {
        QSize available;
        QSize opens;
    } cases[] = {
        {QSize(1920, 1040), QSize(1280, 800)}, // room to spare: the preferred size
        {QSize(1366, 728), QSize(1280, 698)},  // a small laptop under a task bar: never taller
        {QSize(390, 844), QSize(390, 800)},    // a phone: as wide as the screen
        {QSize(360, 640), QSize(360, 610)},
    };
    for (const auto &c : cases) {
        const QSize opens = MainWindow::startSize(c.available, titleBar);
        EXPECT_EQ(opens, c.opens) << c.available.width() << "x" << c.available.height();
        EXPECT_LE(opens.height() + titleBar.top(), c.available.height());
    }

    // The window made by main fits the screen it is shown on (the offscreen screen is small).
    MainWindow window;
    window.show();
    const QRect available = window.screen()->availableGeometry();
    EXPECT_LE(window.frameGeometry().height(), available.height());
    EXPECT_LE(window.frameGeometry().width(), available.width());
    // The size checks alone would pass for a window that hangs over an edge; this one covers its
    // position too.
    EXPECT_TRUE(available.contains(window.frameGeometry())) << "placed inside the available area";
}

} // namespace
