#include "journey.h"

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
        const int row = conditions->findText(label);
        if (row < 0) {
            ADD_FAILURE() << "no condition " << label.toStdString();
            return false;
        }
        conditions->showPopup();
        QAbstractItemView *list = conditions->view();
        if (!waitFor([&] { return list->isVisible(); }))
            return false;
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        return waitFor([&] { return conditions->currentIndex() == row && !list->isVisible(); });
    }
};

TEST_F(SearchConditions, EachConditionFindsTheRowsItNames)
{
    struct Case {
        const char *label;
        const char *value;
        std::function<bool(const QString &pathUrl)> matches;
    };
    const Case cases[] = {
        {"Contains", "ashboard_t", [](const QString &p) { return p.contains(QLatin1String("ashboard_t")); }},
        {"Starts", "dashboard_", [](const QString &p) { return p.startsWith(QLatin1String("dashboard_")); }},
        {"Ends", "board_tab", [](const QString &p) { return p.endsWith(QLatin1String("board_tab")); }},
        // "%" is a contains test.
        {"%", "ashboard_t", [](const QString &p) { return p.contains(QLatin1String("ashboard_t")); }},
        // A "%" typed in the value stands for any text, as in every LIKE pattern.
        {"Contains", "dash%tab", [](const QString &p) { return p.contains(QRegularExpression(QStringLiteral("dash.*tab"))); }},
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
            EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), c.matches)) << row.toStdString();
        }
        grab(QStringLiteral("condition_%1_%2").arg(&c - cases).arg(QString::fromLatin1(c.label)));
    }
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
        for (QScrollArea *area : groups->findChildren<QScrollArea *>())
            if (area->widget() && area->widget()->isAncestorOf(perPage))
                area->ensureWidgetVisible(perPage);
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

} // namespace
