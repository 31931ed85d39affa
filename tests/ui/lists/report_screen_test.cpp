/*
 * Checks the report screen with a report runner that lives in the fixture instead of a server.
 * open() gives the screen a callback to runReport(), which notes the run and then either throws or
 * returns a copy of the sections set with answerWith(). Answer and failure flag are read when a
 * run starts, so a test sets them before it opens or refreshes the screen. The tests then read the
 * tab heads, the state and the recorded dialogs, and call the title and count functions directly.
 */
#include "core/metadata/saved_search_result.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "support/await_task.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/lists/report_screen.h"
#include "ui/navigation/navigation_fixture.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The screen holds a callback that captures this fixture, so the screen must not outlive it.
class ReportScreenTest : public NavigationTest {
protected:
    void TearDown() override
    {
        // The window is the screen's Qt parent as well, so the screen has to go before the window
        // does, or it would be deleted twice.
        screen.reset();
        NavigationTest::TearDown();
    }
    // Returns once the first run has ended, in success or failure. The result of the wait is not
    // passed on, so tests assert state() themselves. The pointer is valid until the next open().
    ReportScreen *open(ReportScreen::Setup setup, QSize size = QSize(1280, 800))
    {
        screen.reset();
        resizeWindow(size);
        screen = std::make_unique<ReportScreen>(std::move(setup), [this](std::optional<ReportHeader>, std::optional<qint64> id) {
            return runReport(id);
        });
        screen->setParent(window.get());
        screen->setGeometry(QRect(QPoint(), size));
        screen->show();
        waitFor([this] { return screen->state() != ReportScreen::State::waiting; });
        return screen.get();
    }
    QCoro::Task<std::vector<MenuAndSearchResult>> runReport(std::optional<qint64> id)
    {
        ++runs;
        askedIds.push_back(id.value_or(-1));
        // The run has been counted by now, so failed runs are part of runs too. Inside a coroutine
        // the throw is stored in the task and meets the screen when it awaits the answer.
        if (fail)
            throw std::runtime_error("the server did not answer");
        std::vector<MenuAndSearchResult> copy = answer; // a member would be moved out
        co_return copy;
    }
    // A saved-query section holding `rows` stored rows; titles are set by the caller.
    static MenuAndSearchResult savedSection(int rows)
    {
        MenuAndSearchResult result;
        result.type = MenuAndSearchResultType::SAVED_QUERY;
        // Starts as an array, so that zero rows are stored as an empty list.
        Value items = Value::array();
        for (int i = 0; i < rows; ++i)
            items.push_back(Value{{"id", i}});
        auto saved = std::make_shared<SavedSearchResult>();
        saved->savedResultName = QStringLiteral("Saved");
        // The rows are kept as JSON text, so the screen has to parse them to count them.
        // savedSection(3) holds three objects with the ids 0 to 2.
        saved->resultItems = fromStd(items.dump());
        result.savedSearchResult = saved;
        return result;
    }
    // All sections share one title list, in which a title belongs to the section at the same
    // position and std::nullopt means untitled. Tabs already on screen stay as they are until the
    // next run.
    void answerWith(std::vector<MenuAndSearchResult> sections, const QList<std::optional<QString>> &titles)
    {
        auto shared = std::make_shared<ReportTitles>(titles);
        for (auto &section : sections)
            section.reportTitle = shared;
        answer = std::move(sections);
    }
    // A tab's head is a widget set as its left button and not the tab's text, so the label with
    // the given object name is read from there, in tab order.
    QStringList heads(const char *name) const
    {
        QStringList out;
        QTabBar *bar = screen->tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            out << bar->tabButton(i, QTabBar::LeftSide)->findChild<QLabel *>(QString::fromLatin1(name))->text();
        return out;
    }

    std::unique_ptr<ReportScreen> screen;
    std::vector<MenuAndSearchResult> answer;
    // Read anew at each run, so a test can open the screen with success and then let a refresh
    // fail.
    bool fail = false;
    int runs = 0;
    // Gets one entry per run, with -1 where the screen passed no id.
    std::vector<qint64> askedIds;
};

// Three sections give three tabs in the answer's order, each headed by its own title (cut to 20
// characters) and count; a section without its saved query shows the note in its tab.
TEST_F(ReportScreenTest, OneTabPerSectionWithItsTitleAndCount)
{
    MenuAndSearchResult missing;
    missing.type = MenuAndSearchResultType::MENU; // its fetch gave nothing
    // "Open purchase orders by supplier" is cut to "Open purchase orders", which is exactly 20
    // characters. The third section has no title and is named by its place, "Result 3".
    answerWith({savedSection(3), missing, savedSection(0)},
               {QStringLiteral("Open purchase orders by supplier"), QStringLiteral("Receipts"), std::nullopt});
    ReportScreen *s = open({.reportHeaderId = 12, .reportName = QStringLiteral("Buying")});
    ASSERT_EQ(s->state(), ReportScreen::State::shown);
    EXPECT_EQ(askedIds, std::vector<qint64>{12});
    ASSERT_EQ(s->tabs()->count(), 3);
    EXPECT_EQ(heads("reportTabTitle"), (QStringList{"Open purchase orders", "Receipts", "Result 3"}));
    EXPECT_EQ(heads("reportTabCount"), (QStringList{"3", "0", "0"}));
    auto *note = s->tabs()->widget(1)->findChild<QLabel *>(QStringLiteral("reportNoResults"));
    // findChild() searches below the page but not the page itself, so the case where the note is
    // the whole tab page needs this cast.
    if (!note)
        note = qobject_cast<QLabel *>(s->tabs()->widget(1));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), ReportScreen::kNoResults);
    auto *bar = s->findChild<AppBar *>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->title(), "Report : Buying ");
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        // Opening again replaces the screen: `s` is gone, use the new one.
        ReportScreen *again = open({.reportHeaderId = 12, .reportName = QStringLiteral("Buying")}, size);
        // Puts the section without results in front, so that the picture shows its note.
        again->tabs()->setCurrentIndex(1);
        grab(screen.get(), QStringLiteral("lists_report_%1x%2").arg(size.width()).arg(size.height()));
    }
}

// Both functions work without a screen. The index is zero-based, so an untitled section at 1 reads
// "Result 2". A title of 25 digits loses its last five, and one of exactly 20 characters stays
// whole.
TEST_F(ReportScreenTest, TitlesAreCutTo20AndCountsComeFromThePageOrTheStoredRows)
{
    struct TitleCase {
        std::optional<QString> title;
        QString head;
    };
    for (const TitleCase &c : {TitleCase{QStringLiteral("1234567890123456789012345"), "12345678901234567890"},
                               TitleCase{QStringLiteral("Exactly twenty chars"), "Exactly twenty chars"},
                               TitleCase{QStringLiteral("Short"), "Short"}, TitleCase{std::nullopt, "Result 2"}})
        EXPECT_EQ(ReportScreen::tabTitle(c.title, 1), c.head);

    // A menu section is counted by the items its search result holds: two here, although the page
    // size is 10.
    MenuAndSearchResult menu;
    menu.searchResultService = SearchResultService::create({.pageSize = 10, .address = QStringLiteral("orders")});
    menu.searchResultService->searchResult->items = std::vector<Value>{Value{{"a", 1}}, Value{{"a", 2}}};
    EXPECT_EQ(ReportScreen::countOf(menu), 2);
    EXPECT_EQ(ReportScreen::countOf(savedSection(4)), 4);
    // Takes a valid section and spoils just its stored text. Text that cannot be parsed must count
    // as 0 and not throw.
    MenuAndSearchResult broken = savedSection(0);
    broken.savedSearchResult->resultItems = QStringLiteral("not json");
    EXPECT_EQ(ReportScreen::countOf(broken), 0);
    EXPECT_EQ(ReportScreen::countOf(MenuAndSearchResult{}), 0);
}

// Refresh on any tab runs the whole report again behind "Refreshing report data"; a refresh that
// fails leaves the tabs shown.
TEST_F(ReportScreenTest, RefreshRunsEveryTabAgainAndAFailedRefreshKeepsTheTabs)
{
    answerWith({savedSection(1), savedSection(2)}, {QStringLiteral("One"), QStringLiteral("Two")});
    ReportScreen *s = open({.reportHeaderId = 5});
    ASSERT_EQ(runs, 1);
    // Other counts than in the first run, so that 4 and 5 can only come from a new one. Both
    // change although the button of the second tab alone is clicked.
    answerWith({savedSection(4), savedSection(5)}, {QStringLiteral("One"), QStringLiteral("Two")});
    auto *refresh = s->tabs()->tabBar()->tabButton(1, QTabBar::LeftSide)->findChild<QToolButton *>(QStringLiteral("reportRefresh"));
    ASSERT_TRUE(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The refresh goes on after the click has returned, so the new heads are waited for.
    ASSERT_TRUE(waitFor([this] { return heads("reportTabCount") == QStringList{"4", "5"}; }));
    EXPECT_EQ(runs, 2);
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().operation, "showProgressPopUp");
    EXPECT_EQ(dialogs.calls.back().text, ReportScreen::kRefreshing);

    fail = true;
    // Called directly because its task can be awaited, so the checks below run after the failure
    // has been dealt with.
    awaitTask(s->refreshSearchResult());
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(s->state(), ReportScreen::State::shown);
    EXPECT_EQ(heads("reportTabCount"), (QStringList{"4", "5"}));
}

// A run that fails, or answers no sections, shows that no report is defined.
TEST_F(ReportScreenTest, AFailedOrEmptyRunSaysNoReportIsDefined)
{
    for (const bool failing : {true, false}) {
        SCOPED_TRACE(failing);
        // answer is empty in both rounds, so the second one is a run that succeeds and brings no
        // sections.
        fail = failing;
        answer.clear();
        ReportScreen *s = open({.reportHeaderId = 9, .showAppBar = false});
        EXPECT_EQ(s->state(), ReportScreen::State::failed);
        EXPECT_FALSE(s->findChild<AppBar *>()) << "embedded: no title bar";
        auto *card = s->findChild<FullPageCard *>(QStringLiteral("reportFailed"));
        ASSERT_TRUE(card);
        bool said = false;
        for (QLabel *label : card->findChildren<QLabel *>())
            said = said || label->text() == ReportScreen::kNoReport;
        EXPECT_TRUE(said);
    }
}

} // namespace
