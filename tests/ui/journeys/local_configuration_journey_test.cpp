#include "journey.h"

#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

namespace {

// The local configuration of the sample instance, as a new user walks it: no server, the shipped
// database in the app's data folder.
class LocalConfiguration : public Journey {
protected:
    // Signs in and opens the search of a configuration table; types the criteria given
    // (field name -> text) and the page size, then searches.
    SearchResultScreen *searchTable(const QString &table, const QList<std::pair<QString, QString>> &criteria = {},
                                    const QString &perPage = QString())
    {
        EntitySearchScreen *screen = openLocalTable(table);
        if (!screen)
            return nullptr;
        for (const auto &[name, text] : criteria)
            if (!type(screen->findChild<QWidget *>(QStringLiteral("searchControl_") + name), text))
                return nullptr;
        if (!perPage.isEmpty()) {
            auto *size = screen->findChild<QLineEdit *>(QStringLiteral("PerPage"));
            size->selectAll();
            size->insert(perPage);
            Q_EMIT size->textEdited(perPage);
        }
        return search(screen);
    }
};

TEST_F(LocalConfiguration, AnEditedRecordIsSavedTwiceAndStillThereAfterARestart)
{
    ASSERT_TRUE(signIn());
    grab(QStringLiteral("1_dashboard"));

    // Every menu path, ten to a page: the next page shows the next ten.
    SearchResultScreen *result = searchTable(QStringLiteral("menu_path"), {}, QStringLiteral("10"));
    ASSERT_TRUE(result);
    grab(QStringLiteral("2_results"));
    const QStringList firstPage = rows(result);
    ASSERT_EQ(firstPage.size(), 10) << firstPage.join('\n').toStdString();
    ASSERT_TRUE(click(QStringLiteral("resultNext")));
    ASSERT_TRUE(waitFor([&] { return rows(result) != firstPage; })) << "the next page";
    EXPECT_EQ(rows(result).size(), 10);

    // The first row of that page opens beside the list; its description is edited and saved.
    ASSERT_TRUE(rows(result).front().contains(QStringLiteral("dashboard_tab"))) << rows(result).front().toStdString();
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    ASSERT_TRUE(waitFor([&] { return fieldText(QStringLiteral("description")) == QLatin1String("Dashboard Tab (local table)"); }))
        << fieldText(QStringLiteral("description")).toStdString();
    ASSERT_TRUE(type(topPage()->findChild<QWidget *>(QStringLiteral("field_description")), QStringLiteral("Tabs of the dashboards")));
    grab(QStringLiteral("3_form"));
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(click(QStringLiteral("saveButton")));
        QTest::qWait(300); // the save runs on; the message of the first stays until another replaces it
        EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Action is successfully completed")); }))
            << shownMessages().join(" / ").toStdString();
        EXPECT_EQ(fieldText(QStringLiteral("description")), QStringLiteral("Tabs of the dashboards"));
    }
    grab(QStringLiteral("4_saved"));

    // Closed and opened again on the same folder: the record is found with its new description.
    quitApp();
    startApp();
    ASSERT_TRUE(signIn());
    result = searchTable(QStringLiteral("menu_path"), {{QStringLiteral("path_url"), QStringLiteral("dashboard_tab")}});
    ASSERT_TRUE(result);
    ASSERT_EQ(rows(result).size(), 1) << "saved twice, stored once: " << rows(result).join('\n').toStdString();
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    EXPECT_TRUE(waitFor([&] { return fieldText(QStringLiteral("description")) == QLatin1String("Tabs of the dashboards"); }))
        << fieldText(QStringLiteral("description")).toStdString();
    grab(QStringLiteral("5_after_restart"));
}

} // namespace
