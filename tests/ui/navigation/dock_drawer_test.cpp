// The window dock and the side drawer, driven by their keys under offscreen.
#include "navigation_fixture.h"

#include "core/document/form_header.h"
#include "core/metadata/menu_path.h"
#include "core/session/settings_state.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/pinned_windows.h"
#include "core/shell/screen_state.h"
#include "ui/kit/eliding_label.h"
#include "ui/kit/form_message.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/navigation/primary_drawer.h"
#include "ui/navigation/window_dock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the smallest form that can be pinned: a path, an empty menu path and one value derived
// from the path, so "receipts" carries the order number "receipts-1". The header is held by shared
// pointer, so a test that keeps the returned form also sees what the dock later changes in that
// header.
GlobalStates::PinnedForm dockForm(const QString &path)
{
    auto header = std::make_shared<FormHeader>();
    header->entityPath = path;
    header->formData = std::make_shared<Value>(Value{{"OrderNumber", toStd(path) + "-1"}});
    return {header, std::make_shared<MenuPath>(), nullptr};
}

// Puts a dock at the bottom of the fixture's window. The tests then pin forms through
// PinnedWindows and read the outcome back from chip keys, tooltips and the change notifiers.
class WindowDock : public NavigationTest {
protected:
    // Call it once per test: it gives the window its layout, and a widget that already has one
    // does not take a second. The layout makes the dock a child of the window, so tests use the
    // returned pointer without deleting it.
    WindowListBarDown *showDock(WindowListBarDown::Options options = {})
    {
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare height, which keeps the dock at its own height along the
        // bottom edge.
        column->addStretch(1);
        auto *dock = new WindowListBarDown(std::move(options));
        column->addWidget(dock);
        settle();
        return dock;
    }
    // Reads the captions from the tooltips of the visible chips, either in the whole window or
    // only below the widget named by `under`. That name must exist, because the widget found is
    // used at once.
    QStringList chipCaptions(const QString &under = {}) const
    {
        QStringList captions;
        QWidget *root = under.isEmpty() ? window.get() : window->findChild<QWidget *>(under);
        for (auto *button : root->findChildren<QPushButton *>()) {
            // The name prefix keeps other push buttons out. Visibility is asked relative to the
            // window, so a chip in a hidden panel is left out whether or not the window itself is
            // on screen.
            if (button->objectName().startsWith(QLatin1String("openWindow_")) && button->isVisibleTo(window.get()))
                captions << button->toolTip();
        }
        return captions;
    }
};

// Two panels listen to the same pins. After a removal and a further pin both must show the same
// chips, which fails if one of them keeps a list of its own that goes stale.
TEST_F(WindowDock, APinAfterARemovalShowsBesideTheOthersInEveryDock)
{
    WindowListBarDown *dock = showDock({.dockFlag = true});
    auto *second = new AllOpenWindows(std::nullopt, window.get()); // another screen's panel
    second->setObjectName(QStringLiteral("secondPanel"));

    ASSERT_TRUE(PinnedWindows::pin(dockForm("purchaseOrders")));
    ASSERT_TRUE(PinnedWindows::pin(dockForm("receipts")));
    settle();
    // A key is the pin's number, an underscore and the form's path, in the order of pinning.
    EXPECT_EQ(dock->windows()->chipKeys(), (QStringList{"1_purchaseOrders", "2_receipts"}));

    QTest::mouseClick(find<QToolButton>("removeWindow_1_purchaseOrders"), Qt::LeftButton);
    // The chip may go only after events have run, so the test polls for the smaller list instead
    // of reading it straight after the click.
    ASSERT_TRUE(waitFor([&] { return dock->windows()->chipKeys().size() == 1; }));
    EXPECT_EQ(ScreenState::changeNotifiers().noOfWindows(), 1);

    ASSERT_TRUE(PinnedWindows::pin(dockForm("items")));
    settle();
    // Numbers are not handed out again: with 1 removed and only 2 left, the next pin becomes 3.
    // Reusing the count would have given a second 2 and two chips with the same number.
    EXPECT_EQ(dock->windows()->chipKeys(), (QStringList{"2_receipts", "3_items"}));
    EXPECT_EQ(second->chipKeys(), dock->windows()->chipKeys());
    // The search is limited to the dock so that chips of the second panel cannot be counted too.
    // The caption joins the key's number with a readable form of the path: 2_receipts reads "2
    // Receipts".
    EXPECT_EQ(chipCaptions("windowListBarDown"), (QStringList{"2 Receipts", "3 Items"}));
    EXPECT_EQ(ScreenState::changeNotifiers().noOfWindows(), 2);
}

// Follows the placeholder through a full round: there at the start, gone with the first pin, back
// once the last pin is removed.
TEST_F(WindowDock, NothingPinnedReadsNoPinnedWindowsAgainAfterTheLastRemoval)
{
    WindowListBarDown *dock = showDock();
    auto *none = find<QLabel>("noPinnedWindows");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), "No pinned windows");

    ASSERT_TRUE(PinnedWindows::pin(dockForm("workOrders")));
    settle();
    // The label must not be findable at all while a chip is there; hiding it would not satisfy
    // this check if the lookup also returns hidden widgets.
    EXPECT_FALSE(find<QLabel>("noPinnedWindows"));
    QTest::mouseClick(find<QToolButton>("removeWindow_1_workOrders"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return find<QLabel>("noPinnedWindows") != nullptr; }));
    // The panel and the store behind it are checked apart, since an empty panel alone would not
    // prove that the pin is gone.
    EXPECT_TRUE(dock->windows()->chipKeys().isEmpty());
    EXPECT_EQ(PinnedWindows::count(), 0);
}

// A chip is a way back to its form, not a one-time ticket: each click sends another request to
// open it and leaves the pin in place.
TEST_F(WindowDock, AChipReopensItsFormEachTimeWithTheDockFlagAndStays)
{
    showDock({.dockFlag = true});
    const GlobalStates::PinnedForm form = dockForm("purchaseOrders");
    // Starts from LIST so that the switch to TABLE made by the click can be seen; a header already
    // on TABLE would prove nothing.
    form.formHeader->searchResultDisplayType = SearchResultDisplayType::LIST;
    ASSERT_TRUE(PinnedWindows::pin(form));
    settle();

    QTest::mouseClick(find<QPushButton>("openWindow_1_purchaseOrders"), Qt::LeftButton);
    // The second click finds the chip by name again, so it also shows that the first click did not
    // take the chip away.
    QTest::mouseClick(find<QPushButton>("openWindow_1_purchaseOrders"), Qt::LeftButton);
    ASSERT_EQ(formLinks.opened.size(), 2);
    const FormLinkRequest &r = formLinks.opened[0];
    EXPECT_EQ(r.path, "purchaseOrders");
    // The values are compared by content through the pointer, while the pinned form itself stays
    // with the test.
    EXPECT_EQ(r.formData, *form.formHeader->formData);
    EXPECT_EQ(r.menuPath, form.menuPath);
    // The dock's flag travels to the opened form as the pass-through value, here true.
    EXPECT_EQ(r.passThrough, Value(true));
    // Visible here because the pinned form shares its header with the local copy.
    EXPECT_EQ(form.formHeader->searchResultDisplayType, SearchResultDisplayType::TABLE);
    EXPECT_EQ(PinnedWindows::count(), 1);
}

// Message and window panel share one place in the dock. Showing a message hides the panel, and
// hiding the message brings the panel back with its chips.
TEST_F(WindowDock, AFormMessageTakesThePanelsPlaceUntilHidden)
{
    showDock();
    ASSERT_TRUE(PinnedWindows::pin(dockForm("receipts")));
    settle();
    // The message widget exists before there is a message and is used again after hiding, so the
    // dock has to switch its content rather than create and destroy it.
    auto *message = find<FormMessage>("formMessage");
    ASSERT_TRUE(message);

    ScreenState::changeNotifiers().setFormMessage(QStringLiteral("Receipt 42 saved"));
    settle();
    EXPECT_TRUE(message->isShowingMessage());
    EXPECT_EQ(find<QLabel>("formMessageText")->text(), "Receipt 42 saved");
    EXPECT_FALSE(find<QWidget>("allOpenWindows")->isVisibleTo(window.get()));

    // Opening the log leaves the message standing; it is the separate hide button below that ends
    // it.
    QTest::mouseClick(find<QAbstractButton>("viewAllMessages"), Qt::LeftButton);
    ASSERT_EQ(navigation.pushed.size(), 1);
    EXPECT_EQ(navigation.pushed[0].page, PageNames::sessionLog);

    QTest::mouseClick(find<QAbstractButton>("hideMessages"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(message->isShowingMessage());
    // Hiding also empties the notifier's text. Were only the widget hidden, the old message would
    // still be held as the current one.
    EXPECT_EQ(ScreenState::changeNotifiers().formMessage(), "");
    EXPECT_TRUE(find<QWidget>("allOpenWindows")->isVisibleTo(window.get()));
    // The pin made before the message is still there, under its first number.
    EXPECT_EQ(chipCaptions(), (QStringList{"1 Receipts"}));
}

// Covers the optional widget in front of the panel: it gets a fixed share of the width and must
// not make the dock taller than five times the default font size.
TEST_F(WindowDock, AResultBarStands400WideBeforeThePanel)
{
    auto *resultBar = new QLabel(QStringLiteral("result bar"));
    resultBar->setObjectName(QStringLiteral("fakeResultBar"));
    showDock({.resultBar = resultBar});
    EXPECT_EQ(resultBar->width(), 400);
    auto *panel = find<QWidget>("formMessage");
    ASSERT_TRUE(panel);
    // Both corners are mapped to the window first, because positions inside different parents
    // cannot be compared. The panel may start at the bar's left edge plus 400 or further right,
    // but must not overlap the bar.
    EXPECT_GE(panel->mapTo(window.get(), QPoint()).x(), resultBar->mapTo(window.get(), QPoint()).x() + 400);
    EXPECT_LE(find<QWidget>("windowListBarDown")->height(), qRound(5 * DeviceDetails::defaultFontSize()));
}

class SideDrawer : public NavigationTest {};

// Clicks through the whole drawer with one table as the reference for order, caption, icon, path
// and destination. A new entry needs a row at the same position.
TEST_F(SideDrawer, EachOfTheSixteenEntriesLeadsToItsScreen)
{
    // A row names either a page or a dialog. The address is null in every row, so the browser
    // recorder is expected to stay empty throughout, even for the documentation entry.
    struct Expected {
        const char *caption;
        const char *icon;
        const char *uriPath;
        const char *page;    // a page pushed, by name
        const char *address; // or an address handed to the browser
        const char *dialog;  // or a dialog shown, by title
    };
    const QString guide = GlobalStates::userGuideStartPage();
    const Expected table[] = {
        {"Home Screen", "home", "home_page", "HomePage", nullptr, nullptr},
        {"Application Instance", "link", "app_instance", "EntitySearchScreen", nullptr, nullptr},
        {"Navigation Menus", "menu_open", "menu_path", "EntitySearchScreen", nullptr, nullptr},
        {"All Dashboards", "dashboard_customize", "dashboard_list", "DashboardListScreen", nullptr, nullptr},
        {"Point of sale", "point_of_sale", "pos", "PosScreen", nullptr, nullptr},
        {"Favourites", "favorite", "user_favourite", "UserFavouriteScreen", nullptr, nullptr},
        {"My Charts", "bubble_chart", "chart_definition", "ChartListScreen", nullptr, nullptr},
        {"Reports", "scatter_plot", "report_screen", "ReportListScreen", nullptr, nullptr},
        {"Tabs", "tab", "tab_header", "TabListScreen", nullptr, nullptr},
        {"Saved Queries", "saved_search", "saved_search_result", "SavedQueryListScreen", nullptr, nullptr},
        {"Applications", "apps", "zandoro_application", "ApplicationListScreen", nullptr, nullptr},
        {"App Defaults", "featured_play_list", "app_default", "AddDefaultListScreen", nullptr, nullptr},
        {"Configuration", "build", "customization_list", "CustomizationListScreen", nullptr, nullptr},
        {"Settings", "settings", "app_config", "AppConfig", nullptr, nullptr},
        {"Documentation", "book", "documentation", "OpenInBrowser", nullptr, nullptr},
        {"About ZanDoro Pontum", "info", "about_zandoro", nullptr, nullptr, "About ZanDoro Pontum"},
    };
    // Must stop the test on a mismatch: the loop below runs over the entries and indexes the table
    // with the same number, so an extra entry would read past the table's end.
    ASSERT_EQ(DrawerEntries::all().size(), std::size(table));

    auto *drawer = new PrimaryDrawer(nullptr, window.get());
    drawer->resize(600, 800);
    drawer->show();
    settle();
    for (qsizetype i = 0; i < DrawerEntries::all().size(); ++i) {
        const Expected &e = table[i];
        const DrawerEntry &entry = DrawerEntries::all()[i];
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(entry, (DrawerEntry{e.caption, e.icon, e.uriPath}));
        auto *tile = drawer->findChild<NavigationListTile *>(QStringLiteral("navigationListTile_") + e.uriPath);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->caption(), e.caption);

        // The recorders are emptied before each click, so a count of one belongs to this entry and
        // index 0 is its request.
        navigation.pushed.clear();
        browser.opened.clear();
        dialogs.calls.clear();
        QTest::mouseClick(tile, Qt::LeftButton);
        settle();
        if (e.page) {
            ASSERT_EQ(navigation.pushed.size(), 1);
            EXPECT_EQ(navigation.pushed[0].page, e.page);
            // The name is turned into a QString because comparing two char pointers would compare
            // addresses, not text. The guide's address is passed as the path of a pushed page.
            if (QString(e.page) == "OpenInBrowser") {
                EXPECT_EQ(navigation.pushed[0].title, QStringLiteral("User Guide"));
                EXPECT_EQ(navigation.pushed[0].path, guide);
            }
            // Two entries lead to this page, so the page name alone cannot tell them apart; the
            // path code of the menu path does, for example "app_instance" against "menu_path".
            if (QString(e.page) == "EntitySearchScreen") {
                ASSERT_TRUE(navigation.pushed[0].menuPath);
                EXPECT_EQ(navigation.pushed[0].menuPath->pathCode, e.uriPath);
            }
        } else {
            EXPECT_TRUE(navigation.pushed.isEmpty());
        }
        EXPECT_EQ(browser.opened, e.address ? QStringList{guide} : QStringList{});
        if (e.dialog) {
            ASSERT_EQ(dialogs.calls.size(), 1u);
            EXPECT_EQ(dialogs.calls[0].title, e.dialog);
            EXPECT_TRUE(dialogs.calls[0].text.contains("Version : " + SettingsState::instance().pontumVersion));
            EXPECT_TRUE(dialogs.calls[0].text.contains(GlobalStates::productWebAddress()));
        } else {
            EXPECT_TRUE(dialogs.calls.empty());
        }
    }
}

// Checks the width rule by itself and then on a real drawer. Four fifths of 500 is 400 and of 390
// is 312, while 1000 and 1280 both give the fixed 600.
TEST_F(SideDrawer, IsSixHundredWideOnWideScreensElseFourFifthsAndClosesOnAChoice)
{
    struct Case {
        int screenWidth;
        int drawerWidth;
    };
    for (const Case c : {Case{1000, 600}, Case{500, 400}, Case{1280, 600}, Case{390, 312}}) {
        SCOPED_TRACE(c.screenWidth);
        EXPECT_EQ(DrawerEntries::drawerWidth(c.screenWidth), c.drawerWidth);
        // The window has to have its new size before the drawer opens, since the drawer is
        // measured against it.
        resizeWindow(QSize(c.screenWidth, 800));
        auto *opener = new QWidget(window.get());
        PrimaryDrawer *drawer = PrimaryDrawer::open(opener);
        settle();
        EXPECT_EQ(drawer->width(), c.drawerWidth);
        EXPECT_EQ(drawer->height(), 800);
        QTest::mouseClick(drawer->findChild<NavigationListTile *>("navigationListTile_home_page"), Qt::LeftButton);
        // Closing takes a while. Waiting for the overlay to go keeps the next pass from finding
        // the old one, and keeps the opener alive until the drawer is done with it.
        ASSERT_TRUE(waitFor([&] { return !find<QWidget>("primaryDrawerOverlay"); }));
        delete opener;
    }
    // Every choice went to the opener's navigator.
    EXPECT_EQ(navigation.pushed.size(), 4);
}

TEST_F(SideDrawer, ATapBesideItOrTheBackActionClosesIt)
{
    auto *opener = new QWidget(window.get());
    PrimaryDrawer::open(opener);
    settle();
    auto *overlay = find<QWidget>("primaryDrawerOverlay");
    ASSERT_TRUE(overlay);
    // At x 1200 the click falls outside the 600 wide drawer but still inside the 1280 wide window,
    // so the overlay gets it and no tile does.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(1200, 400));
    ASSERT_TRUE(waitFor([&] { return !find<QWidget>("primaryDrawerOverlay"); }));

    PrimaryDrawer::open(opener);
    settle();
    QTest::keyClick(find<QWidget>("primaryDrawerOverlay"), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !find<QWidget>("primaryDrawerOverlay"); }));
    // Neither way of closing counts as a choice, so nothing may have been pushed.
    EXPECT_TRUE(navigation.pushed.isEmpty());
}

// Runs the tile outside any drawer, with a callback that records what a tap hands over.
TEST(NavigationListTileTest, CaptionFallsBackToTheEntryIdAndSimpleTapsPassNoValues)
{
    struct Case {
        std::optional<QString> label;
        bool simpleTap;
        QString caption;
        bool valuesPassed;
    };
    const Case cases[] = {
        {std::nullopt, false, "User Favourite", true},
        {QString("Favourites"), true, "Favourites", false},
    };
    for (const Case &c : cases) {
        // Two layers tell two things apart: the outer one is filled once the callback has run, the
        // inner one only if values came with the tap. A single optional could not tell a simple
        // tap from no tap.
        std::optional<std::optional<NavigationTapValues>> received;
        NavigationListTile tile({.label = c.label,
                                 .onTap = [&](QObject *, std::optional<NavigationTapValues> values) -> QCoro::Task<> {
                                     // Assigning an empty inner optional still fills the outer
                                     // one. The coroutine awaits nothing, so it has finished when
                                     // the call returns and the reference to the local stays
                                     // valid.
                                     received = values;
                                     co_return;
                                 },
                                 .uriPath = "user_favourite",
                                 .module = QString("INV"),
                                 .index = 3,
                                 .entityType = EntityType::local,
                                 .simpleTap = c.simpleTap});
        // Without a label the entry's path is made readable: "user_favourite" becomes "User
        // Favourite".
        EXPECT_EQ(tile.caption(), c.caption);
        QTest::mouseClick(&tile, Qt::LeftButton);
        ASSERT_TRUE(received);
        EXPECT_EQ(received->has_value(), c.valuesPassed);
        if (c.valuesPassed) {
            EXPECT_EQ((*received)->uriPath, "user_favourite");
            EXPECT_EQ((*received)->module, "INV");
            EXPECT_EQ((*received)->index, 3);
        }
    }
    NavigationListTile withoutAction({.uriPath = "pos"});
    QTest::mouseClick(&withoutAction, Qt::LeftButton); // nothing to run, nothing breaks
}

// A caption longer than a narrow row ends in dots, its whole text the tip; a row wide enough shows
// it whole. It was cut off mid-word ("Dynamics 365 Finance and Ope").
TEST(NavigationListTileTest, ALongCaptionEndsInDotsWhereItDoesNotFit)
{
    const QString caption = QStringLiteral("Dynamics 365 Finance and Operations");
    NavigationListTile tile({.label = caption, .uriPath = "d365fo"});
    auto *label = tile.findChild<ElidingLabel *>(QStringLiteral("tileCaption"));
    ASSERT_TRUE(label);
    struct Case {
        int width;
        bool elided;
    };
    // One tile goes from narrow to wide, so the second case also shows that the dots disappear
    // again when room is gained.
    for (const Case c : {Case{200, true}, Case{1200, false}}) {
        tile.resize(c.width, tile.height());
        tile.show();
        // Showing and resizing reach the label through events, so these must run before its lines
        // are read.
        QApplication::processEvents();
        EXPECT_EQ(label->isElided(), c.elided) << c.width;
        // With no lines at all this yields an empty string, which fails the comparisons below
        // instead of indexing out of range.
        const QString shown = label->shownLines().value(0);
        EXPECT_EQ(shown.endsWith(QStringLiteral("…")), c.elided) << c.width;
        EXPECT_EQ(shown == caption, !c.elided) << c.width;
        if (c.elided)
            EXPECT_EQ(label->toolTip(), caption);
        // The tile reports its full caption whatever the label has room to draw.
        EXPECT_EQ(tile.caption(), caption);
    }
}

} // namespace
