/*
 * Walks two roads through the local administration screens of the sample application, on the
 * running app and its real window. The first journey turns a search result into a saved query,
 * finds it again in a list by the name read from the app's own message, and opens it to compare
 * the row count. The second opens a drawer page that has nothing to list and looks for its
 * explanation. Both go step by step: each wait must succeed before the next click, since the
 * following step acts on the page it brought up.
 */
#include "journey.h"

#include "core/db/db_connection.h"
#include "core/shell/shell_services.h"
#include "ui/dashboard/home_tabs.h"
#include "ui/dashboard/saved_query_screen.h"
#include "ui/kit/full_page_card.h"
#include "ui/lists/local_list_screen.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/search/search_result_screen.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>

namespace {

class LocalAdminJourney : public Journey {
protected:
    // Polls the window's tiles until a visible one has the caption, for up to the 15 seconds
    // waitFor allows by default. On a timeout it answers null without failing the test, so the
    // caller must assert the result.
    NavigationListTile *tileCaptioned(const QString &caption)
    {
        NavigationListTile *found = nullptr;
        (void)waitFor([&] {
            for (NavigationListTile *t : window().findChildren<NavigationListTile *>())
                if (t->isVisible() && t->caption() == caption)
                    found = t;
            return found != nullptr;
        });
        return found;
    }
};

// A query saved from a local table's result is listed on the Queries tab of the local tables'
// module ("Local"), and opens on the rows of that table.
TEST_F(LocalAdminJourney, AQuerySavedFromALocalTableIsListedAndOpensItsRows)
{
    // Stored before the search, these two groups account for both the 2 rows of the result and the
    // 2 rows the saved query must show later.
    addNavigationGroups({QStringLiteral("PACKING"), QStringLiteral("RECEIVING")});
    ASSERT_TRUE(signIn());
    SearchResultScreen *result = searchLocalTable(QStringLiteral("navigation_group"));
    ASSERT_TRUE(result);
    ASSERT_EQ(rows(result).size(), 2);
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("navBarActions"), QStringLiteral("Save Result")));
    QString notice;
    ASSERT_TRUE(waitFor([&] {
        for (const QString &m : shownMessages())
            if (m.startsWith(QLatin1String("A new saved query named")))
                notice = m;
        return !notice.isEmpty();
    })) << shownMessages().join(" / ").toStdString();
    // The name is the text between the first two quotes: from 'named "Navigation Group saved on
    // ..."' section 1 is 'Navigation Group saved on ...'. The list is searched for exactly this
    // text below.
    const QString name = notice.section(QLatin1Char('"'), 1, 1);
    EXPECT_TRUE(name.startsWith(QLatin1String("Navigation Group saved on "))) << notice.toStdString();
    EXPECT_TRUE(notice.startsWith(QLatin1String("A new saved query named \"Navigation Group saved on "))) << notice.toStdString();

    // Back to the module of the local tables, its Queries tab.
    for (int i = 0; i < 3 && topPageName() != QLatin1String("moduleDashboard"); ++i) {
        // Each step back must change the page before the next click, or one page could be clicked
        // twice. Three steps are the limit.
        const QString before = topPageName();
        ASSERT_TRUE(click(visible<QWidget>(QStringLiteral("titleBack")) ? QStringLiteral("titleBack") : QStringLiteral("appBarBack")));
        ASSERT_TRUE(waitFor([&] { return topPageName() != before; }));
    }
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("moduleDashboard"); })) << topPageName().toStdString();
    // A null name matches any object name, so this is the first visible HomeTabs.
    auto *tabs = waitForVisible<HomeTabs>(QString());
    ASSERT_TRUE(tabs);
    int queries = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QLatin1String("Queries"))
            queries = i;
    ASSERT_GE(queries, 0);
    // tabRect is in the tab bar's coordinates, so the click goes to the bar and not to the tab
    // widget.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(queries).center());
    auto *list = waitForVisible<LocalListScreen>(PageNames::savedQueryList);
    ASSERT_TRUE(list) << "no Queries list";
    int row = -1;
    // Rows are read only once the list is loaded; until then the wait goes on.
    ASSERT_TRUE(waitFor([&] {
        if (list->state() != LocalListScreen::State::loaded)
            return false;
        for (int r = 0; r < list->view()->model()->rowCount(); ++r)
            if (list->view()->model()->index(r, 0).data().toString() == name)
                row = r;
        return row >= 0;
    })) << "the Queries tab lists no " << name.toStdString() << "; it says " << list->shownMessage().toStdString();
    QTest::qWait(300);
    grab(QStringLiteral("local_admin_queries_1280"));

    // visualRect is in viewport coordinates, so the viewport gets the click.
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                      list->view()->visualRect(list->view()->model()->index(row, 0)).center());
    auto *saved = waitForVisible<SavedSearchResultScreen>(QStringLiteral("savedSearchResultScreen"));
    ASSERT_TRUE(saved) << topPageName().toStdString();
    ASSERT_TRUE(waitFor([&] { return saved->shownRows() == 2; })) << saved->shownRows();
    QTest::qWait(300);
    grab(QStringLiteral("local_admin_saved_query_1280"));
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("local_admin_saved_query_390"));
}

// "App Defaults" of the side drawer with no default of a signed-in application: a page that
// says so and where one is added, not an empty page.
TEST_F(LocalAdminJourney, AppDefaultsWithoutDefaultsSaysWhereToAddOne)
{
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(click(QStringLiteral("openDrawer")));
    NavigationListTile *tile = tileCaptioned(QStringLiteral("App Defaults"));
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appDefaultList; })) << topPageName().toStdString();
    auto *list = qobject_cast<LocalListScreen *>(topPage());
    ASSERT_TRUE(list);
    // Any state but waiting will do, so the check does not depend on which one a list without
    // entries ends in.
    ASSERT_TRUE(waitFor([list] { return list->state() != LocalListScreen::State::waiting; }));
    bool said = false;
    ASSERT_TRUE(waitFor([&] {
        for (QLabel *label : topPage()->findChildren<QLabel *>())
            if (label->isVisible() && label->text().startsWith(QLatin1String("No application defaults for the applications signed in")))
                said = true;
        return said;
    }));
    QTest::qWait(300);
    grab(QStringLiteral("app_defaults_none_1280"));
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("app_defaults_none_390"));
}

} // namespace
