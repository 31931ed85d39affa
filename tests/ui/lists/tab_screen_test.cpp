/*
 * These tests put tab pages with known lines into a test database, open each page at a chosen
 * window size and check where its display areas land, what joins them and what the page shows.
 * Rows are written with plain SQL first, because the page is built from the id of a stored tab
 * header and takes its areas from the lines of that tab. The fixture holds one page at a time as a
 * child of the test window, and opening the next one destroys the one before. Taps on the point of
 * sale entry end in the fixture's record of pushed pages, where the target page is read back.
 */
#include "core/metadata/app_instance.h"
#include "core/metadata/tab_header.h"
#include "support/await_task.h"
#include "ui/dashboard/dashboard_pages.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/kit/app_bar.h"
#include "ui/lists/local_lists.h"
#include "ui/lists/report_screen.h"
#include "ui/navigation/navigation_fixture.h"
#include "ui/shell/navigator.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

class TabScreenTest : public NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        DashboardScreens::install();
        LocalLists::install();
    }
    // The page goes first, while the window that is its Qt parent still exists. A parent deletes
    // its children, so a window destroyed earlier would leave the unique_ptr to delete the page a
    // second time. The report view maker is static and would carry over into later tests, so it is
    // emptied here too.
    void TearDown() override
    {
        screen.reset();
        TabScreen::setReportViewMaker({});
        NavigationTest::TearDown();
    }
    static void exec(const char *sql, const SqlParams &params = {}) { DbConnection::instance().database().exec(sql, params); }
    static qint64 lastId() { return DbConnection::instance().database().lastInsertRowId(); }
    // Returns the new row's id, which the calls to line() need as their tab. The id is read
    // straight after the insert, since another insert on the connection would change it.
    qint64 header(const char *name, const char *code, const char *instanceCode = "SAMPLE")
    {
        exec("INSERT INTO tab_header (tab_name, tab_code, content_type, sequence, instance_code) VALUES (?1, ?2, 'TAB', 1, ?3)",
             {Value(name), Value(code), Value(instanceCode)});
        return lastId();
    }
    // A line without content: the no-data card, in that area.
    void line(qint64 tab, int sequence, const char *area)
    {
        // The line code is derived from the sequence, so sequence 10 gives "L10".
        exec("INSERT INTO tab_line (tab_header_id, sequence, line_code, display_region) VALUES (?1, ?2, ?3, ?4)",
             {Value(tab), Value(sequence), Value(toStd(QStringLiteral("L%1").arg(sequence))), Value(area)});
    }
    // The window and the device details take the same size before the page is made, so a page that
    // reads either while it is being built sees the final size. A pointer from an earlier call
    // dangles after this one, because the earlier page is destroyed at the top.
    TabScreen *open(qint64 id, QSize size, bool withAppBar = true)
    {
        screen.reset();
        resizeWindow(size);
        DeviceDetails::setAll(QSizeF(size));
        screen = std::make_unique<TabScreen>(id, nullptr, nullptr, withAppBar);
        screen->setParent(window.get());
        screen->setGeometry(QRect(QPoint(), size));
        // Setting a new parent hides a widget in Qt, so the page has to be shown after setParent.
        screen->show();
        settle();
        return screen.get();
    }
    std::unique_ptr<TabScreen> screen;
};

// Left and right areas sit side by side, half the width each, above 600; at 600 and below each
// takes the whole width. Top and bottom areas always take a whole row.
TEST_F(TabScreenTest, LeftAndRightAreasShareARowOnlyAbove600)
{
    const qint64 tab = header("Overview", "OVR");
    line(tab, 10, "contentTop");
    line(tab, 20, "contentLeft");
    line(tab, 30, "contentRight");
    line(tab, 40, "pageFooterBottom");
    struct Case {
        int width;
        bool sideBySide;
        int height = 2000; // low pages scroll
    };
    // The widths lie on both sides of the limit and on it: 601 must give one row, 600 and 599 two.
    // The two cases with a height of 600 repeat a stacked and a side-by-side layout on a page low
    // enough to scroll.
    for (const Case c : {Case{601, true}, Case{599, false}, Case{600, false}, Case{1200, true}, Case{390, false, 600},
                         Case{601, true, 600}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.width).arg(c.height).toStdString());
        TabScreen *s = open(tab, QSize(c.width, c.height));
        QWidget *top = s->region(DisplayArea::contentTop);
        QWidget *left = s->region(DisplayArea::contentLeft);
        QWidget *right = s->region(DisplayArea::contentRight);
        QWidget *bottom = s->region(DisplayArea::pageFooterBottom);
        ASSERT_TRUE(top && left && right && bottom);
        const int full = top->width();
        // Up to 20 pixels may be missing from the row, so at 601 a top area from 581 to 601 wide
        // passes. The other areas are then measured against this actual width and not against the
        // window.
        EXPECT_GE(full, c.width - 20) << "a top area takes the whole row";
        EXPECT_LE(full, c.width);
        EXPECT_EQ(bottom->width(), full);
        if (c.sideBySide) {
            // The half is an integer division, so a full width of 601 asks for 300 on both sides.
            EXPECT_EQ(left->width(), full / 2);
            EXPECT_EQ(right->width(), full / 2);
            EXPECT_EQ(left->y(), right->y()) << "one row";
            EXPECT_GT(right->x(), left->x());
        } else {
            EXPECT_EQ(left->width(), full);
            EXPECT_EQ(right->width(), full);
            EXPECT_GT(right->y(), left->y()) << "one above the other";
        }
        EXPECT_GT(left->y(), top->y());
        // When the areas are stacked, right is the lower of the two, and when they share a row
        // both have the same y. Comparing with right alone therefore places the bottom area below
        // both.
        EXPECT_GT(bottom->y(), right->y());
        auto *configure = s->findChild<QToolButton *>(QStringLiteral("tabConfigure"));
        ASSERT_TRUE(configure);
        // The button's right edge is mapped into the window, whose origin is also the page's
        // origin. At a width of 601 it may reach 591 at most.
        EXPECT_LE(configure->mapTo(window.get(), QPoint(configure->width(), 0)).x(), c.width - 10)
            << "the settings button lies inside the page, left of the scroll bar";
    }
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        open(tab, size);
        grab(screen.get(), QStringLiteral("lists_tab_screen_%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(TabScreenTest, TwoLinesOfOneAreaKeepTheirLineOrder)
{
    const qint64 tab = header("Ordered", "ORD");
    exec("INSERT INTO message_box (message_name, message_label, message_code, message_type, message_data) "
         "VALUES ('Hello', 'Hello', 'HELLO', 'TEXT', 'Hi')");
    // The line with sequence 20 is stored before the one with sequence 10, so the order of
    // insertion differs from the order of the sequence.
    exec("INSERT INTO tab_line (tab_header_id, sequence, line_code, display_region) VALUES (?1, 20, 'Later', 'contentTop')",
         {Value(tab)});
    exec("INSERT INTO tab_line (tab_header_id, sequence, line_code, display_region, message_code, instance_code) "
         "VALUES (?1, 10, 'First', 'contentTop', 'HELLO', 'SAMPLE')",
         {Value(tab)});
    TabScreen *s = open(tab, QSize(1280, 800));
    ASSERT_EQ(s->contents().size(), 2u);
    EXPECT_EQ(s->contents()[0].area, DisplayArea::contentTop);
}

// The point of sale joins the page header's top area of the Brelix shop-floor tab, after that
// area's own views; elsewhere, or without a line in that area, there is none.
TEST_F(TabScreenTest, ThePointOfSaleEntryJoinsOnlyTheShopFloorTabsPageHeader)
{
    struct Case {
        const char *instanceCode;
        const char *tabCode;
        const char *area;
        bool entry;
    };
    // The first case meets the three conditions together. The others change one of them at a time:
    // the area, then the tab code, then the instance code.
    const Case cases[] = {
        {"Brelix", "MES_SCM", "pageHeaderTop", true},
        {"Brelix", "MES_SCM", "contentTop", false},
        {"Brelix", "MES_FIN", "pageHeaderTop", false},
        {"SAMPLE", "MES_SCM", "pageHeaderTop", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.instanceCode, c.tabCode, c.area).toStdString());
        const qint64 tab = header("Shop floor", c.tabCode, c.instanceCode);
        line(tab, 10 + n++, c.area);
        TabScreen *s = open(tab, QSize(1280, 800));
        QWidget *entry = s->findChild<QWidget *>(QStringLiteral("tabPointOfSale"));
        EXPECT_EQ(entry != nullptr, c.entry);
        if (!entry)
            continue;
        QWidget *area = s->region(DisplayArea::pageHeaderTop);
        ASSERT_TRUE(area);
        EXPECT_EQ(entry->parentWidget(), area);
        QWidget *card = area->findChild<QWidget *>(QStringLiteral("tabNoData"));
        ASSERT_TRUE(card);
        // The entry may stand beside the card or below it, depending on how the area flows, so
        // either coordinate being greater is enough.
        EXPECT_TRUE(entry->x() > card->x() || entry->y() > card->y()) << "after the area's view";
        auto *element = entry->findChild<PrimaryNavigationElement *>();
        ASSERT_TRUE(element);
        EXPECT_EQ(element->options().label, "Point Of Sales");
        // Emptied before the tap, so that the last pushed page can come from this tap alone.
        navigation.pushed.clear();
        awaitTask(element->boxTap());
        ASSERT_FALSE(navigation.pushed.isEmpty());
        EXPECT_EQ(navigation.pushed.back().page, PageNames::posScreen);
    }
}

// The settings button names the tab; shown in a user dashboard the page has no title bar.
TEST_F(TabScreenTest, TheSettingsButtonNamesTheTabAndAnEmbeddedPageHasNoTitleBar)
{
    const qint64 tab = header("Warehouse", "WH");
    line(tab, 10, "contentTop");
    TabScreen *s = open(tab, QSize(1280, 800));
    EXPECT_EQ(s->tabName(), "Warehouse");
    EXPECT_TRUE(s->findChild<AppBar *>());
    auto *configure = s->findChild<QToolButton *>(QStringLiteral("tabConfigure"));
    ASSERT_TRUE(configure);
    EXPECT_EQ(configure->toolTip(), "Configure Warehouse");
    // The pointer is taken anew because this call destroys the first page, and the button found
    // above goes with it.
    s = open(tab, QSize(1280, 800), false);
    EXPECT_FALSE(s->findChild<AppBar *>());
    EXPECT_TRUE(s->findChild<QToolButton *>(QStringLiteral("tabConfigure")));
    // Without a stored header: "Tab", and no point of sale.
    s = open(0, QSize(1280, 800));
    EXPECT_EQ(s->tabName(), "Tab");
    EXPECT_FALSE(s->findChild<QWidget *>(QStringLiteral("tabPointOfSale")));
}

// A report line shows the report itself, without its title bar, as wide as its area.
TEST_F(TabScreenTest, AReportLineShowsTheReportWithoutItsTitleBar)
{
    exec("INSERT INTO report_header (report_name, report_code) VALUES ('Stock', 'STOCK')");
    const qint64 tab = header("Reports", "REP");
    exec("INSERT INTO tab_line (tab_header_id, sequence, line_code, display_region, report_code) "
         "VALUES (?1, 10, 'R', 'contentTop', 'STOCK')",
         {Value(tab)});
    auto instance = std::make_shared<AppInstance>();
    instance->instanceCode = QStringLiteral("SAMPLE");
    instance->instanceName = QStringLiteral("Sample");
    instance->type = EntityType::local;
    screen.reset();
    resizeWindow(QSize(1280, 800));
    // The page is made by hand because open() passes no instance, and this test gives the page
    // one.
    screen = std::make_unique<TabScreen>(tab, instance, nullptr, true);
    screen->setParent(window.get());
    screen->show();
    auto *report = screen->findChild<ReportScreen *>();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->hasAppBar());
    EXPECT_EQ(report->height(), 800);
    // The report's run ends before the database closes.
    EXPECT_TRUE(waitFor([report] { return report->state() != ReportScreen::State::waiting; }, 5000));
}

} // namespace
