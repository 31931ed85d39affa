#include "journey.h"

#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/page_size.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Searching by part of a text, the most common search there is: the user picks the condition in
// the field's list, types the value and searches.
class SearchConditions : public Journey {
protected:
    // Opens the list of conditions and clicks the one with this label, as the user does.
    bool chooseCondition(EntitySearchScreen *screen, const QString &field, const QString &label)
    {
        QWidget *control = screen->findChild<QWidget *>(QStringLiteral("searchControl_") + field);
        auto *conditions = control ? control->findChild<QComboBox *>(QStringLiteral("conditionSelect")) : nullptr;
        if (!conditions) {
            ADD_FAILURE() << "no condition list on " << field.toStdString();
            return false;
        }
        return choose(conditions, label);
    }

    // Opens the list and clicks the entry with this label, as the user does.
    bool choose(QComboBox *box, const QString &label)
    {
        const int row = box->findText(label);
        if (row < 0) {
            ADD_FAILURE() << "no entry " << label.toStdString() << " in " << box->objectName().toStdString();
            return false;
        }
        box->showPopup();
        QAbstractItemView *list = box->view();
        if (!waitFor([&] { return list->isVisible(); }))
            return false;
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        return waitFor([&] { return box->currentIndex() == row && !list->isVisible(); });
    }

    // Scrolls the search form until the widget is in sight, as the user does to reach it.
    static void bringIntoView(EntitySearchScreen *screen, QWidget *widget)
    {
        for (QScrollArea *area : screen->findChildren<QScrollArea *>())
            if (area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget);
    }

    // Back, as often as it takes, to a dashboard the local tables are opened from: the module of
    // the local tables, or the dashboard itself.
    bool backToADashboard()
    {
        const auto onADashboard = [&] {
            return topPageName() == QLatin1String("moduleDashboard") || topPageName().startsWith(QLatin1String("DefaultDashboard"));
        };
        for (int step = 0; step < 3 && !onADashboard(); ++step) {
            const QWidget *from = topPage();
            // The page's back arrow: in its title, or in its bar when the window is narrow.
            const QString arrow = visible<QWidget>(QStringLiteral("titleBack")) ? QStringLiteral("titleBack")
                                                                                : QStringLiteral("appBarBack");
            if (!click(arrow) || !waitFor([&] { return topPage() != from; }))
                return false;
        }
        EXPECT_TRUE(onADashboard()) << topPageName().toStdString();
        return onADashboard();
    }
};

TEST_F(SearchConditions, EachConditionFindsTheRowsItNames)
{
    struct Case {
        const char *label;
        const char *value;
        std::function<bool(const QString &pathUrl)> matches;
        bool everyCell = false; // a condition that excludes: no cell of a row found may match it
    };
    const Case cases[] = {
        {"Contains", "ashboard_t", [](const QString &p) { return p.contains(QLatin1String("ashboard_t")); }},
        {"Starts", "dashboard_", [](const QString &p) { return p.startsWith(QLatin1String("dashboard_")); }},
        {"Ends", "board_tab", [](const QString &p) { return p.endsWith(QLatin1String("board_tab")); }},
        // "%" is a contains test.
        {"%", "ashboard_t", [](const QString &p) { return p.contains(QLatin1String("ashboard_t")); }},
        // A "%" typed in the value stands for any text, as in every LIKE pattern.
        {"Contains", "dash%tab", [](const QString &p) { return p.contains(QRegularExpression(QStringLiteral("dash.*tab"))); }},
        // "!Contains" finds the rows the same text would not match.
        {"!Contains", "dashboard", [](const QString &p) { return !p.contains(QLatin1String("dashboard")); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each search from a fresh start on the same data folder, as a user coming back would.
        quitApp();
        startApp();
        ASSERT_TRUE(signIn());
        EntitySearchScreen *screen = openLocalTable(QStringLiteral("menu_path"));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(chooseCondition(screen, QStringLiteral("path_url"), QString::fromLatin1(c.label)));
        ASSERT_TRUE(type(screen->findChild<QWidget *>(QStringLiteral("searchControl_path_url")),
                         QString::fromLatin1(c.value)));
        SearchResultScreen *result = search(screen);
        ASSERT_TRUE(result) << shownMessages().join(" / ").toStdString();
        const QStringList found = rows(result);
        EXPECT_FALSE(found.isEmpty()) << "nothing found for " << c.label << " " << c.value;
        for (const QString &row : found) {
            // Each cell reads "<label> : <value>".
            QStringList cells;
            for (const QString &cell : row.split(QStringLiteral(" | ")))
                cells << cell.section(QStringLiteral(" : "), 1).trimmed();
            EXPECT_TRUE(c.everyCell ? std::all_of(cells.begin(), cells.end(), c.matches)
                                    : std::any_of(cells.begin(), cells.end(), c.matches))
                << row.toStdString();
        }
        grab(QStringLiteral("condition_%1_%2").arg(&c - cases).arg(QString::fromLatin1(c.label)));
    }
}

// A search form's page size starts at "10" whatever the settings file stores (that counts only
// for an empty field), and no road brings a page beyond 10,000 rows: a larger size typed is cut
// at once, one from the settings file when it is read, and the user is told each time.
TEST_F(SearchConditions, ThePageSizeStartsAtTenAndStaysWithinItsBound)
{
    setSetting(QStringLiteral("SearchResultLimit"), 25);
    quitApp();
    startApp();
    ASSERT_TRUE(signIn());
    EntitySearchScreen *form = openLocalTable(QStringLiteral("menu_path"));
    ASSERT_TRUE(form);
    auto *perPage = form->findChild<QLineEdit *>(QStringLiteral("PerPage"));
    ASSERT_TRUE(perPage);
    EXPECT_EQ(perPage->text(), QStringLiteral("10")) << "the stored 25 counts only for an empty field";
    bringIntoView(form, perPage);
    grab(QStringLiteral("page_size_starts_at_ten"));
    SearchResultScreen *found = search(form);
    ASSERT_TRUE(found) << shownMessages().join(" / ").toStdString();
    EXPECT_EQ(rows(found).size(), 10);

    ASSERT_TRUE(backToADashboard());
    form = openLocalTable(QStringLiteral("navigation_group"));
    ASSERT_TRUE(form);
    perPage = form->findChild<QLineEdit *>(QStringLiteral("PerPage"));
    ASSERT_TRUE(perPage);
    bringIntoView(form, perPage);
    perPage->selectAll();
    QTest::keyClicks(perPage, QStringLiteral("99999"));
    EXPECT_EQ(perPage->text(), QStringLiteral("10000"));
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(PageSize::cutNotice(99999)); }))
        << shownMessages().join(" / ").toStdString();
    grab(QStringLiteral("page_size_cut"));

    // From the settings file: the largest integer is read as the bound, and the next search form
    // says so; with its field emptied the search pages by the bound.
    setSetting(QStringLiteral("SearchResultLimit"), QStringLiteral("2147483647"));
    quitApp();
    startApp(QSize(390, 844));
    ASSERT_TRUE(signIn());
    form = openLocalTable(QStringLiteral("menu_path"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(PageSize::cutNotice(2147483647)); }))
        << shownMessages().join(" / ").toStdString();
    perPage = form->findChild<QLineEdit *>(QStringLiteral("PerPage"));
    ASSERT_TRUE(perPage);
    EXPECT_EQ(perPage->text(), QStringLiteral("10"));
    bringIntoView(form, perPage);
    perPage->selectAll();
    QTest::keyClick(perPage, Qt::Key_Backspace);
    grab(QStringLiteral("page_size_cut_from_settings_390"));
    found = search(form);
    ASSERT_TRUE(found) << shownMessages().join(" / ").toStdString();
    ASSERT_TRUE(found->currentPage() && found->currentPage()->searchResult);
    EXPECT_EQ(found->currentPage()->searchResult->request.pageSize, PageSize::kMax);
    EXPECT_GT(rows(found).size(), 25) << "one page of at most 10,000 rows holds every row found";
}

// A page size typed on one search form holds for the searches after it: the next search form,
// of another table, starts from it and pages by it, at either window size.
TEST_F(SearchConditions, APageSizeTypedOnceHoldsForEveryLaterSearch)
{
    addNavigationGroups({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4"),
                         QStringLiteral("A5")});
    ASSERT_TRUE(signIn());
    SearchResultScreen *paths = searchLocalTable(QStringLiteral("menu_path"), {}, QStringLiteral("3"));
    ASSERT_TRUE(paths) << shownMessages().join(" / ").toStdString();
    EXPECT_EQ(rows(paths).size(), 3);

    const auto searchGroups = [&](const QString &size) {
        EntitySearchScreen *groups = openLocalTable(QStringLiteral("navigation_group"));
        ASSERT_TRUE(groups);
        auto *perPage = groups->findChild<QLineEdit *>(QStringLiteral("PerPage"));
        ASSERT_TRUE(perPage);
        EXPECT_EQ(perPage->text(), QStringLiteral("3"));
        bringIntoView(groups, perPage);
        grab(QStringLiteral("page_size_kept_") + size);
        SearchResultScreen *found = search(groups);
        ASSERT_TRUE(found) << shownMessages().join(" / ").toStdString();
        EXPECT_EQ(rows(found).size(), 3) << rows(found).join('\n').toStdString();
    };
    ASSERT_TRUE(click(QStringLiteral("titleCurrentDashboard")));
    ASSERT_TRUE(waitFor([&] { return topPageName().startsWith(QLatin1String("DefaultDashboard")); }))
        << topPageName().toStdString();
    searchGroups(QStringLiteral("1280"));

    ASSERT_TRUE(click(QStringLiteral("titleCurrentDashboard")));
    ASSERT_TRUE(waitFor([&] { return topPageName().startsWith(QLatin1String("DefaultDashboard")); }))
        << topPageName().toStdString();
    window().resize(390, 844);
    QTest::qWait(300);
    searchGroups(QStringLiteral("390"));
}

// The page size and the display type chosen on one search form are the choice of every later
// search: the next form, of another table, starts from both, and its results are shown that way.
// A page-size field emptied there holds no number: the form keeps what else the user typed, and
// the search pages by the size chosen before. At either window size, each from a fresh start.
TEST_F(SearchConditions, ThePageSizeAndDisplayTypeChosenOnAFormHoldForLaterSearches)
{
    addNavigationGroups({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4"),
                         QStringLiteral("A5"), QStringLiteral("B1")});
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        const QString wide = QString::number(size.width());
        SCOPED_TRACE(wide.toStdString());
        quitApp();
        startApp(size);
        ASSERT_TRUE(signIn());

        EntitySearchScreen *paths = openLocalTable(QStringLiteral("menu_path"));
        ASSERT_TRUE(paths);
        auto *perPage = paths->findChild<QLineEdit *>(QStringLiteral("PerPage"));
        auto *displayType = paths->findChild<QComboBox *>(QStringLiteral("SearchResultDisplayType"));
        ASSERT_TRUE(perPage && displayType);
        bringIntoView(paths, perPage);
        perPage->selectAll();
        QTest::keyClicks(perPage, QStringLiteral("3"));
        ASSERT_TRUE(choose(displayType, QStringLiteral("Table")));
        grab(QStringLiteral("form_choices_made_") + wide);
        SearchResultScreen *found = search(paths);
        ASSERT_TRUE(found) << shownMessages().join(" / ").toStdString();
        EXPECT_EQ(found->displayType(), SearchResultDisplayType::TABLE);
        EXPECT_TRUE(grid(found)) << "the results are shown as a table";
        EXPECT_EQ(rows(found).size(), 3);

        ASSERT_TRUE(backToADashboard());
        EntitySearchScreen *groups = openLocalTable(QStringLiteral("navigation_group"));
        ASSERT_TRUE(groups);
        perPage = groups->findChild<QLineEdit *>(QStringLiteral("PerPage"));
        displayType = groups->findChild<QComboBox *>(QStringLiteral("SearchResultDisplayType"));
        ASSERT_TRUE(perPage && displayType);
        EXPECT_EQ(perPage->text(), QStringLiteral("3")) << "the next form starts from the size chosen";
        EXPECT_EQ(displayType->currentText(), QStringLiteral("Table")) << "and from the display type chosen";

        // A condition typed, then the page size emptied and letters typed into it.
        QWidget *code = groups->findChild<QWidget *>(QStringLiteral("searchControl_group_code"));
        ASSERT_TRUE(chooseCondition(groups, QStringLiteral("group_code"), QStringLiteral("Starts")));
        ASSERT_TRUE(type(code, QStringLiteral("A")));
        bringIntoView(groups, perPage);
        perPage->selectAll();
        QTest::keyClick(perPage, Qt::Key_Backspace);
        QTest::keyClicks(perPage, QStringLiteral("ab"));
        EXPECT_EQ(perPage->text(), QString()) << "the field takes no letters";
        EXPECT_EQ(code->findChild<QLineEdit *>()->text(), QStringLiteral("A")) << "the condition typed stays";
        grab(QStringLiteral("form_page_size_emptied_") + wide);
        found = search(groups);
        ASSERT_TRUE(found) << shownMessages().join(" / ").toStdString();
        EXPECT_EQ(found->displayType(), SearchResultDisplayType::TABLE);
        const QStringList shown = rows(found);
        EXPECT_EQ(shown.size(), 3) << "paged by the size chosen before: " << shown.join('\n').toStdString();
        for (const QString &row : shown)
            EXPECT_FALSE(row.contains(QStringLiteral("B1"))) << "the condition holds: " << row.toStdString();
        grab(QStringLiteral("form_later_search_") + wide);
        EXPECT_EQ(window().width(), size.width());
    }
}

} // namespace
