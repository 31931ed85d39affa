/*
 * Drives page navigation and the notices shown over pages, from the helper calls down to the
 * widgets that appear. A helper reaches the installed navigation service, the page registry turns
 * the request into a widget, and the navigator stacks it; sheets, snack bars and dialogs go over
 * the current page. Tests read the result back from the widget tree by object name, or from the
 * requests recorded by their own page factories. The services are installed as global pointers to
 * fixture members, so they must be withdrawn before the fixture goes.
 */
#include "core/session/settings_state.h"
#include "core/shell/screen_state.h"
#include "shell_fixture.h"
#include "ui/shell/error_handler.h"

#include "core/session/color_schemes.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/session_log.h"
#include "core/shell/shell_services.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "support/await_task.h"
#include "ui/kit/eliding_label.h"
#include "ui/shell/download_notices.h"
#include "ui/shell/open_in_browser_page.h"
#include "core/shell/url_opener.h"
#include "ui/shell/navigator.h"
#include "ui/shell/notices.h"
#include "ui/shell/page_transition.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// A window with a navigator and the notice and navigation services installed over it.
class Navigation : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_window.resize(1280, 800);
        m_nav = new Navigator(&m_window);
        m_nav->resize(1280, 800);
        // Both services get their fallback before they are installed and before the first page is
        // made.
        m_navigation.setFallback(m_nav);
        m_notices.setFallback(&m_window);
        ShellServices::setNavigation(&m_navigation);
        ShellServices::setNotices(&m_notices);
        // Stands in for real screens and keeps every request it gets, so that tests can check what
        // was asked for.
        PageRegistry::add("Recorder", [this](const PageRequest &r) {
            m_requests.append(r);
            return new Page(new AppBar(r.title.value_or("Recorder"), Qt::darkBlue, Qt::white), new QLabel("body"));
        });
        // Goes through the registry too, so m_requests already holds the home page at index 0 and
        // a test's own requests start at 1.
        m_nav->push([] { return PageRegistry::create({.page = "Recorder", .title = "Home"}); });
        m_window.show();
    }
    void TearDown() override
    {
        // The installed pointers refer to members of this fixture and must not outlive them.
        ShellServices::setNavigation(nullptr);
        ShellServices::setNotices(nullptr);
        ShellTest::TearDown();
    }
    QWidget *top() const { return m_nav->top(); }

    // Declared before the services, so it is destroyed after them. It owns the navigator, which is
    // why m_nav is a plain pointer.
    QWidget m_window;
    Navigator *m_nav = nullptr;
    NavigatorService m_navigation;
    NoticesService m_notices;
    QList<PageRequest> m_requests;
};

TEST_F(Navigation, PushShowsBackOnlyOnTheTopPageAndPopReturns)
{
    QWidget *home = top();
    GlobalStates::navigateToSessionLog(home);
    ASSERT_EQ(m_nav->depth(), 2);
    EXPECT_EQ(top()->objectName(), PageNames::sessionLog);
    auto *back = top()->findChild<QWidget *>("appBarBack");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisible());
    // Home is no longer the top page, so isVisible() could be false just because home is hidden.
    // isVisibleTo(home) asks whether the button would show if home did, which proves that the
    // button itself is hidden.
    EXPECT_FALSE(home->findChild<QWidget *>("appBarBack")->isVisibleTo(home));

    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(m_nav->depth(), 1);
    EXPECT_EQ(top(), home);
    EXPECT_FALSE(m_nav->pop()); // the last page stays
}

TEST_F(Navigation, ReplaceAllLeavesOnlyTheNewPage)
{
    // Makes the stack two deep, so that the replacement has more than one page to clear.
    GlobalStates::navigateToSessionLog(top());
    PageRegistry::add(PageNames::defaultDashboardOracle, [](const PageRequest &) {
        auto *w = new QLabel("oracle");
        w->setObjectName("oracleDashboard");
        return w;
    });
    GlobalStates::navigateToDefaultOracleDashboard(top());
    EXPECT_EQ(m_nav->depth(), 1);
    EXPECT_EQ(top()->objectName(), "oracleDashboard");
}

TEST_F(Navigation, UserGuideOpensTheStartPageOrTheGivenPath)
{
    // Takes the place of the real browser page, so nothing is opened and the path can be read from
    // the request.
    PageRegistry::add(PageNames::openInBrowser, PageRegistry::Factory([this](const PageRequest &r) {
                          m_requests.append(r);
                          return new QLabel(r.path.value_or(""));
                      }));
    // Without a path the helper falls back to the start page; the second call's own path is passed
    // on unchanged.
    GlobalStates::navigateToUserGuide(top());
    GlobalStates::navigateToUserGuide(top(), QStringLiteral("https://docs.example/forms"));
    ASSERT_EQ(m_requests.size(), 3); // the home page, then the two guides
    EXPECT_EQ(m_requests[1].title, "User Guide");
    EXPECT_EQ(m_requests[1].path, GlobalStates::userGuideStartPage());
    EXPECT_EQ(m_requests[2].path, "https://docs.example/forms");
}

TEST_F(Navigation, AScreenNotBuiltYetSaysSoAndOneThatFailsShowsTheErrorPage)
{
    // A handler with a builder is needed for the failing page below to turn into an error page.
    ErrorHandler handler;
    handler.setBuilder([](const ErrorDetails &d) { return ZanErrorWidgetWithAppBar(d).showWidget(); });
    m_navigation.push(top(), {.page = "AppActionsScreen"});
    EXPECT_EQ(top()->objectName(), "notBuiltYet");
    QStringList texts;
    for (const QLabel *label : top()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("App Actions is not available yet.")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("App Actions")) << "its title";

    PageRegistry::add("Failing", [](const PageRequest &) -> QWidget * { throw std::runtime_error("cannot build"); });
    m_navigation.push(top(), {.page = "Failing"});
    EXPECT_EQ(top()->objectName(), "errorPage");

    // Without the stand-in a missing screen is an error as well.
    const PageRegistry::Factory standIn = PageRegistry::setUnbuilt(nullptr);
    m_navigation.push(top(), {.page = "NoSuchScreen"});
    EXPECT_EQ(top()->objectName(), "errorPage");
    PageRegistry::setUnbuilt(standIn);
}

TEST_F(Navigation, SessionLogScreenListsNewestFirst)
{
    GlobalStates::navigateToSessionLog(top());
    EXPECT_TRUE(top()->findChild<QLabel *>("noSessionLog"));
    // The page is left and opened again after the entries are written, so the test does not depend
    // on an open page following the log.
    m_nav->pop();
    shell::updateSessionLog("saved order 1", std::nullopt, QStringLiteral("PurchaseOrders"));
    shell::updateSessionLog("saved order 2", std::nullopt, QStringLiteral("PurchaseOrders"));
    GlobalStates::navigateToSessionLog(top());
    auto *list = top()->findChild<QListWidget *>("sessionLogList");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    // Only the end is compared, as a row may carry more text before the message. The entry written
    // last is expected in row 0.
    EXPECT_TRUE(list->item(0)->text().endsWith("saved order 2"));
}

TEST_F(Navigation, PersistentSheetWithLoadingAndNoButtonOnTheHeaderColour)
{
    // The context is a label inside the page, not the page itself; the sheet is still expected
    // under the top page.
    GlobalStates::showBottomSheet(top()->findChild<QLabel *>(), "Saving...", std::nullopt, true, true);
    auto *sheet = top()->findChild<BottomSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isModal());
    EXPECT_EQ(sheet->content()->height(), 200);
    EXPECT_TRUE(sheet->findChild<CircularProgress *>("sheetProgress"));
    EXPECT_FALSE(sheet->findChild<QPushButton *>("closeMessageBtn"));
    QColor expected = SettingsState::schemeColor(ColorSchemes::headerBg);
    // The sheet uses the header colour at 80 percent: 0.8 * 255 = 204, so the name in the style
    // sheet starts with "#cc" before the colour's own digits.
    expected.setAlphaF(0.8f);
    EXPECT_TRUE(sheet->content()->styleSheet().contains(expected.name(QColor::HexArgb)));
    EXPECT_EQ(sheet->findChild<QLabel *>("sheetText")->text(), "Saving...");
    grab(top(), "bottom_sheet_loading");
}

TEST_F(Navigation, ADownloadNoticeShowsItsWholeFileNameOnAPhone)
{
    // Window and navigator both shrink, so that the sheet is laid out at the phone's width.
    m_window.resize(390, 844);
    m_nav->resize(390, 844);
    // A long path without spaces is the hard case: wrapping at words alone could not fit it into
    // 390 pixels.
    const QString notice = QStringLiteral("Data is exported to file /home/someone/Downloads/Pontum/"
                                          "navigation_group_search_results_1734272000000.csv");
    GlobalStates::showBottomSheet(top()->findChild<QLabel *>(), notice);
    auto *sheet = top()->findChild<BottomSheet *>();
    ASSERT_TRUE(sheet);
    // Gives the layout time to settle before anything is measured.
    QTest::qWait(50);
    auto *text = sheet->findChild<ElidingLabel *>("sheetText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), notice);
    EXPECT_FALSE(text->isElided()) << "the whole notice is shown";
    // Spaces are taken out on both sides because a line break may swallow one. What must match is
    // every other character, in order.
    EXPECT_EQ(text->shownLines().join(QString()).remove(QLatin1Char(' ')), QString(notice).remove(QLatin1Char(' ')));
    // Mapped to window coordinates, since the label's own position is relative to its parent.
    const QRect placed(text->mapTo(&m_window, QPoint(0, 0)), text->size());
    // QRect::right() is left + width - 1, so the last column of a window 390 wide is 389.
    EXPECT_LE(placed.right(), 389) << "the notice stays inside the phone's width";
    // Being inside the window is not enough: a line wider than its label would be cut off, so each
    // one is measured as well.
    for (const QString &line : text->shownLines())
        EXPECT_LE(text->fontMetrics().horizontalAdvance(line), text->contentsRect().width()) << line.toStdString();
    grab(&m_window, "bottom_sheet_download_390x844");
    // Closed before the dialog opens, so that the second half looks at the dialog alone.
    sheet->close();

    // The dialog of a saved download, on the same phone.
    const QString path = QStringLiteral("/home/someone/Downloads/Pontum/navigation_group_search_results_1734272000000.csv");
    DownloadNotices notices;
    // The returned task is kept because it does not finish until the dialog is answered; the test
    // goes on while it is pending.
    auto shown = notices.showFileSaved(top(), {.message = QStringLiteral("File is saved to ") + path, .path = path});
    ElidingLabel *message = nullptr;
    // The dialog may come up only after the event loop has run. The condition stores the label it
    // finds, so the pointer is valid once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (message = m_window.findChild<ElidingLabel *>(QStringLiteral("dialogMessage"))) != nullptr; }));
    QTest::qWait(300);
    EXPECT_FALSE(message->isElided()) << "the whole path is shown";
    const QRect inDialog(message->mapTo(&m_window, QPoint(0, 0)), message->size());
    // A dialog that is too wide can also stick out on the left, so both edges are checked.
    EXPECT_GE(inDialog.left(), 0);
    EXPECT_LE(inDialog.right(), 389) << "the message stays inside the phone's width";
    auto *ok = m_window.findChild<QPushButton *>(QStringLiteral("dialogOk"));
    ASSERT_TRUE(ok);
    EXPECT_LE(QRect(ok->mapTo(&m_window, QPoint(0, 0)), ok->size()).right(), 389);
    grab(&m_window, "download_notice_390x844");
    QTest::mouseClick(ok, Qt::LeftButton);
    // Ok lets the task finish, and waiting for it here keeps it from running on past the end of
    // the test.
    awaitTask(std::move(shown));
}

TEST_F(Navigation, ModalSheetDefaultsAndClosesWithItsButtonOrOnePop)
{
    GlobalStates::showCustomModalBottomSheet(top(), "Posted");
    auto *sheet = top()->findChild<BottomSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isModal());
    EXPECT_EQ(sheet->content()->height(), 200);
    // The default background is fully opaque, unlike the header colour of the loading sheet.
    EXPECT_TRUE(sheet->content()->styleSheet().contains("#ff607d8b"));
    EXPECT_FALSE(sheet->findChild<CircularProgress *>());
    auto *close = sheet->findChild<QPushButton *>("closeMessageBtn");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), "Close Message");
    grab(top(), "bottom_sheet_modal");

    // One pop closes the sheet and keeps the page.
    EXPECT_TRUE(m_nav->pop());
    EXPECT_FALSE(sheet->isVisible());
    // The sheet is no page of its own: the pop was used up by it, and the depth did not change.
    EXPECT_EQ(m_nav->depth(), 1);

    GlobalStates::showCustomModalBottomSheet(top(), "Again");
    // Asks for the sheet that is open now, as findChild() might still find the first one if it has
    // not been deleted yet. The guarded pointer turns null if closing deletes the sheet.
    QPointer<BottomSheet> second = BottomSheet::openModalOn(top());
    ASSERT_TRUE(second);
    QTest::mouseClick(second->findChild<QPushButton *>("closeMessageBtn"), Qt::LeftButton);
    // Passes whether the sheet has been deleted or only hidden.
    EXPECT_FALSE(second && second->isVisible());
}

TEST_F(Navigation, ProgressHelpersFollowTheirFlags)
{
    // With a false flag the helper may return a widget, but no spinner. The results have no
    // parent, so the test owns them.
    std::unique_ptr<QWidget> none(uishell::showProgressIndicator(false));
    EXPECT_FALSE(qobject_cast<CircularProgress *>(none.get()));
    std::unique_ptr<QWidget> shown(uishell::showProgressIndicator(true));
    auto *spinner = qobject_cast<CircularProgress *>(shown.get());
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->strokeWidth(), 15);
    EXPECT_EQ(spinner->trackColor(), QColor(Qt::white));

}

TEST_F(Navigation, SnackBarsCarryTextColourAndDuration)
{
    GlobalStates::customSnackBar(top(), "Saved", Qt::darkGreen);
    auto *snack = top()->findChild<SnackBar *>();
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->text(), "Saved");
    EXPECT_EQ(snack->color(), QColor(Qt::darkGreen));
    EXPECT_EQ(snack->durationMs(), 3000);

    GlobalStates::showSnackBarWithoutTimeConstraint(top(), "Heads up");
    // The second snack bar replaces the first, whose removal may need the event loop. With exactly
    // one left, the lookup below cannot return the old one.
    ASSERT_TRUE(waitFor([&] { return top()->findChildren<SnackBar *>().size() == 1; }));
    snack = top()->findChild<SnackBar *>();
    EXPECT_EQ(snack->text(), "Heads up");
    EXPECT_EQ(snack->color().rgba(), 0xFF607D8Bu);
    // The helper without a time constraint gives the default duration, not an endless one.
    EXPECT_EQ(snack->durationMs(), SnackBar::defaultDurationMs);
}


TEST_F(Navigation, ASavedDownloadIsToldWithAnOpenButtonThatShowsTheFile)
{
    PageRegistry::add(PageNames::openInBrowser, PageRegistry::Factory([this](const PageRequest &r) {
                          m_requests.append(r);
                          return new QLabel(r.path.value_or(""));
                      }));
    // The file itself is never written: the notice and the page request need only its path.
    const QString path = m_dir.filePath(QStringLiteral("report.csv"));
    DownloadNotices notices;
    auto shown = notices.showFileSaved(top(), {.message = QStringLiteral("File is saved to ") + path, .path = path});
    QLabel *title = nullptr;
    ASSERT_TRUE(waitFor([&] { return (title = m_window.findChild<QLabel *>(QStringLiteral("dialogTitle"))) != nullptr; }));
    EXPECT_EQ(title->text(), QStringLiteral("File DownLoad"));
    EXPECT_EQ(m_window.findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(), QStringLiteral("File is saved to ") + path);
    auto *open = m_window.findChild<QPushButton *>(QStringLiteral("openDownload"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), QStringLiteral("Open"));
    grab(&m_window, QStringLiteral("download_notice_1280"));

    QTest::mouseClick(open, Qt::LeftButton);
    // The request is there right after the click, with no waiting. The dialog stays open behind
    // the new page.
    ASSERT_EQ(m_requests.size(), 2); // the home page, then the file
    EXPECT_EQ(m_requests[1].page, PageNames::openInBrowser);
    EXPECT_EQ(m_requests[1].title, QStringLiteral("Downloaded File"));
    EXPECT_EQ(m_requests[1].path, path);
    // Opening the file must not complete the task; the click on Ok below does that.
    EXPECT_FALSE(shown.isReady()) << "only Ok closes the notice";
    QTest::mouseClick(m_window.findChild<QPushButton *>(QStringLiteral("dialogOk")), Qt::LeftButton);
    awaitTask(std::move(shown));
}


// The desktop has no web view: a web address goes to the browser, a downloaded document to the
// system's handler of its type, and a file that could start a program nowhere.
TEST_F(Navigation, TheBrowserPageHandsOnAddressesAndOnlyDocumentsAmongFiles)
{
    // Notes each address instead of starting a browser, and reports success.
    class RecordingBrowser : public UrlOpener {
    public:
        bool openUrl(const QUrl &url) override
        {
            opened << url;
            return true;
        }
        QList<QUrl> opened;
    } browser;
    // The opener is a local of this test, so the previous one is kept and put back at the end.
    UrlOpener *previousBrowser = UrlOpeners::setOpener(&browser);
    QList<QUrl> files;
    // Catches what would go to the system's file handler. The lambda refers to the local list, so
    // it has to be replaced again as well.
    OpenInBrowserPage::FileOpener previousFiles = OpenInBrowserPage::setFileOpener([&files](const QUrl &file) {
        files << file;
        return true;
    });
    // Writes a small file into the test's folder and returns its path. The executable bit is added
    // on top of the existing permissions once the file is closed.
    const auto write = [this](const QString &name, const QByteArray &bytes, bool executable) {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return file.fileName();
    };
    // What the system gets: the web address, the document itself, or for anything that could
    // start a program, only the folder that holds it.
    const QString folder = QFileInfo(m_dir.path()).absoluteFilePath();
    const QString csv = write(QStringLiteral("orders.csv"), "id,name\r\n1,a\r\n", false);
    const QString pdf = write(QStringLiteral("report.pdf"), "%PDF-1.4\n", false);
    // The rows separate the two ways a file can count as a program: run.sh and launcher.desktop by
    // their type, without an executable bit, and notes.txt by its permission, despite its harmless
    // type. Other schemes and a missing file lead nowhere.
    const struct {
        QString address;
        bool toBrowser;
        QString handed; // the local path handed to the system's handler; empty: none
    } cases[] = {
        {QStringLiteral("https://docs.example/guide"), true, {}},
        {QStringLiteral("http://docs.example/guide"), true, {}},
        {QStringLiteral("javascript:alert(1)"), false, {}},
        {QStringLiteral("ftp://files.example/a.pdf"), false, {}},
        {csv, false, csv},
        {pdf, false, pdf},
        {QUrl::fromLocalFile(pdf).toString(), false, pdf},
        {write(QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n", false), false, folder},
        {write(QStringLiteral("launcher.desktop"), "[Desktop Entry]\nExec=xterm\n", false), false, folder},
        {write(QStringLiteral("notes.txt"), "plain, but executable", true), false, folder},
        {m_dir.filePath(QStringLiteral("missing.csv")), false, {}},
    };
    // For notes.txt the browser gets nothing and the file handler gets one path, the folder. As
    // that is not the file itself, opened is false and the note must not claim to be opening it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        browser.opened.clear();
        files.clear();
        // The address is handed on while the page is being constructed, so both lists can be
        // checked at once without showing it.
        OpenInBrowserPage page(QStringLiteral("Downloaded File"), c.address);
        EXPECT_EQ(browser.opened.size(), c.toBrowser ? 1 : 0);
        // Asserted, because the next check reads the first entry.
        ASSERT_EQ(files.size(), c.handed.isEmpty() ? 0 : 1);
        if (!c.handed.isEmpty())
            EXPECT_EQ(QFileInfo(files.front().toLocalFile()).absoluteFilePath(), c.handed);
        // True only when the address itself was handed on; showing the folder in its place does
        // not count.
        const bool opened = c.toBrowser || (!c.handed.isEmpty() && c.handed != folder);
        EXPECT_EQ(page.note().startsWith(QStringLiteral("View is not available on this platform. Opening ")), opened)
            << page.note().toStdString();
        EXPECT_EQ(page.findChild<AppBar *>()->title(), QStringLiteral("Downloaded File"));
        // One case is enough for the pictures, taken at desktop and at phone width.
        if (c.address == csv)
            for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
                page.resize(size);
                grab(&page, QStringLiteral("open_in_browser_%1").arg(size.width()));
            }
    }
    // browser and files end with this test, so neither may stay installed.
    UrlOpeners::setOpener(previousBrowser);
    OpenInBrowserPage::setFileOpener(std::move(previousFiles));
}

} // namespace

TEST_F(Navigation, PushedPageIsCurrentAtOnceAndSettlesAfterItsFadeUpwards)
{
    QWidget *page = m_nav->push([] { return new QLabel("next"); });

    EXPECT_EQ(top(), page); // nobody waits for the animation
    // The effect exists only while the page fades, so the tests take its absence as the sign that
    // the page has settled.
    ASSERT_NE(page->graphicsEffect(), nullptr);
    // The page starts below its final place and moves up to y = 0.
    EXPECT_GT(page->pos().y(), 0);

    // Looks every 20 ms and stops as soon as the effect is gone, with a limit of about 2 seconds
    // so that a stuck animation fails the checks below instead of hanging.
    for (int waited = 0; page->graphicsEffect() && waited < 2000; waited += 20)
        QTest::qWait(20);
    EXPECT_EQ(page->graphicsEffect(), nullptr);
    EXPECT_EQ(page->pos(), QPoint(0, 0));
}

// A page whose content the user switches during its fade settles at once, wherever in the page
// the switch is; settling anything not fading (a settled page, a widget of no page) changes
// nothing.
TEST_F(Navigation, PageSettlesAtOnceWhenAskedFromInsideItsFade)
{
    QWidget *page = m_nav->push([] {
        auto *made = new QWidget;
        // The label sits two levels down, so settling has to climb from it through a plain widget
        // to the page that is fading.
        new QLabel("deep", new QWidget(made));
        return made;
    });
    ASSERT_NE(page->graphicsEffect(), nullptr);
    QLabel *deep = page->findChild<QLabel *>();
    ASSERT_NE(deep, nullptr);

    // Ends the fade within the call: effect and offset are checked straight after it, with no
    // event loop in between.
    PageTransition::settle(deep);
    EXPECT_EQ(page->graphicsEffect(), nullptr);
    EXPECT_EQ(page->pos(), QPoint(0, 0));

    PageTransition::settle(deep); // settled already
    // Has no parent and was never pushed, so the search for a fading page comes to an end without
    // finding one.
    QWidget alone;
    PageTransition::settle(&alone);
    PageTransition::settle(nullptr);
    EXPECT_EQ(page->graphicsEffect(), nullptr);
    EXPECT_EQ(page->pos(), QPoint(0, 0));
    EXPECT_EQ(top(), page);
}
