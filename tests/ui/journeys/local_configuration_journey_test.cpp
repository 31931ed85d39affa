#include "journey.h"

#include "core/db/db_connection.h"

#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

// The local configuration of the sample instance, as a new user walks it: no server, the shipped
// database in the app's data folder.
using LocalConfiguration = Journey;

TEST_F(LocalConfiguration, AnEditedRecordIsSavedTwiceAndStillThereAfterARestart)
{
    ASSERT_TRUE(signIn());
    grab(QStringLiteral("1_dashboard"));

    // Every menu path, ten to a page: the next page shows the next ten.
    SearchResultScreen *result = searchLocalTable(QStringLiteral("menu_path"), {}, QStringLiteral("10"));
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
    result = searchLocalTable(QStringLiteral("menu_path"), {{QStringLiteral("path_url"), QStringLiteral("dashboard_tab")}});
    ASSERT_TRUE(result);
    ASSERT_EQ(rows(result).size(), 1) << "saved twice, stored once: " << rows(result).join('\n').toStdString();
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    EXPECT_TRUE(waitFor([&] { return fieldText(QStringLiteral("description")) == QLatin1String("Tabs of the dashboards"); }))
        << fieldText(QStringLiteral("description")).toStdString();
    grab(QStringLiteral("5_after_restart"));
}


TEST_F(LocalConfiguration, ANewRecordIsSavedThenDeleted)
{
    ASSERT_TRUE(signIn());
    EntitySearchScreen *screen = openLocalTable(QStringLiteral("navigation_group"));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("searchMenu"), QStringLiteral("Create New")));
    ASSERT_TRUE(waitFor([&] { return visible<QWidget>(QStringLiteral("field_group_name")) && !visible<EntitySearchScreen>(QStringLiteral("EntitySearchScreen")); }))
        << "the new form shows, the search dialog gave way";
    ASSERT_TRUE(type(visible<QWidget>(QStringLiteral("field_group_name")), QStringLiteral("Receiving")));
    grab(QStringLiteral("new_1_form"));
    ASSERT_TRUE(click(QStringLiteral("saveButton")));
    // The code is left empty: the app asks, and saves on with the code taken from the name.
    auto *question = waitForVisible<QLabel>(QStringLiteral("confirmQuestion"));
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->text().contains(QStringLiteral("[group_code]"))) << question->text().toStdString();
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Action is successfully completed")); }))
        << shownMessages().join(" / ").toStdString();
    grab(QStringLiteral("new_2_saved"));

    // Edited and saved again on the same form: the stored record changes, no second one appears.
    ASSERT_TRUE(type(visible<QWidget>(QStringLiteral("field_group_name")), QStringLiteral("Receiving Goods")));
    ASSERT_TRUE(click(QStringLiteral("saveButton")));
    QTest::qWait(300);
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Action is successfully completed")); }))
        << shownMessages().join(" / ").toStdString();

    // Back at the tables, the search finds the new group once, with its code and its new name.
    ASSERT_TRUE(click(QStringLiteral("titleBack")));
    SearchResultScreen *result = searchLocalTable(QStringLiteral("navigation_group"));
    ASSERT_TRUE(result);
    ASSERT_EQ(rows(result).size(), 1) << rows(result).join('\n').toStdString();
    EXPECT_TRUE(rows(result).front().contains(QStringLiteral("RECEIVING"))) << rows(result).front().toStdString();
    EXPECT_TRUE(rows(result).front().contains(QStringLiteral("Receiving Goods"))) << rows(result).front().toStdString();

    // Deleted from its form, after the question.
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Delete")));
    auto *sure = waitForVisible<QLabel>(QStringLiteral("confirmQuestion"));
    ASSERT_TRUE(sure);
    EXPECT_EQ(sure->text(), QStringLiteral("Do you really want to delete the record"));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    EXPECT_TRUE(waitFor([&] {
        return shownMessages().contains(QStringLiteral(" Action is successfully completed. Message from server :\n true"));
    })) << shownMessages().join(" / ").toStdString();
    grab(QStringLiteral("new_3_deleted"));

    // A new search finds nothing.
    ASSERT_TRUE(click(QStringLiteral("titleBack")));
    EntitySearchScreen *again = openLocalTable(QStringLiteral("navigation_group"));
    ASSERT_TRUE(again);
    ASSERT_TRUE(pressSearch(again));
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("No Results Found. Change criteria and search again")); }))
        << shownMessages().join(" / ").toStdString();
}

TEST_F(LocalConfiguration, AResultPageIsDownloadedAsCsvIntoTheExportFolder)
{
    const QString exports = m_folder.filePath(QStringLiteral("exports"));
    setSetting(QStringLiteral("ExportFolder"), exports);
    ASSERT_TRUE(signIn());
    SearchResultScreen *result = searchLocalTable(QStringLiteral("menu_path"), {}, QStringLiteral("5"));
    ASSERT_TRUE(result);
    const QStringList shown = rows(result);
    ASSERT_EQ(shown.size(), 5);
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("navBarActions"), QStringLiteral("Download")));

    const QStringList files = QDir(exports).entryList({QStringLiteral("search_result_menu_path_*.csv")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << QDir(exports).entryList().join(", ").toStdString();
    const QString path = QDir(exports).filePath(files.front());
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Data is exported to file ") + path); }))
        << shownMessages().join(" / ").toStdString();
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << "a header and the five rows of the page";
    EXPECT_TRUE(lines[0].split(',').contains(QStringLiteral("path_url"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("app_instance"))) << "the page's first row: " << shown[0].toStdString();
}

// A stored record copied from its form: the copy is saved as a record of its own and the one it
// was copied from stays as it was.
TEST_F(LocalConfiguration, ACopiedRecordIsSavedBesideItsOriginal)
{
    addNavigationGroups({QStringLiteral("STORES")});
    ASSERT_TRUE(signIn());
    SearchResultScreen *result = searchLocalTable(QStringLiteral("navigation_group"));
    ASSERT_TRUE(result);
    ASSERT_EQ(rows(result).size(), 1) << rows(result).join('\n').toStdString();
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    ASSERT_TRUE(waitFor([&] { return fieldText(QStringLiteral("group_code")) == QLatin1String("STORES"); }))
        << fieldText(QStringLiteral("group_code")).toStdString();
    grab(QStringLiteral("copy_1_original"));
    const QStringList entries = menuEntries(QStringLiteral("formMenuButton"));
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Copy Form"))) << entries.join(" / ").toStdString();
    QTest::qWait(500);
    grab(QStringLiteral("copy_2_copy"));
    // The copy is a new record, filled in step by step from the original's values.
    ASSERT_TRUE(type(visible<QWidget>(QStringLiteral("field_group_name")), QStringLiteral("Shop goods")));
    ASSERT_TRUE(click(QStringLiteral("stepNext")));
    ASSERT_TRUE(waitFor([&] { return visible<QWidget>(QStringLiteral("field_group_code")) != nullptr; }));
    ASSERT_TRUE(type(visible<QWidget>(QStringLiteral("field_group_code")), QStringLiteral("SHOPS")));
    ASSERT_TRUE(click(QStringLiteral("saveButton")));
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Action is successfully completed")); }))
        << shownMessages().join(" / ").toStdString();
    grab(QStringLiteral("copy_3_saved"));

    const std::vector<Value> stored = DbConnection::instance().findBySQL(
        QStringLiteral("SELECT group_code, group_name FROM navigation_group ORDER BY group_code"));
    QStringList shown;
    for (const Value &row : stored)
        shown << QString::fromStdString(row.dump());
    EXPECT_EQ(shown, (QStringList{R"({"group_code":"SHOPS","group_name":"Shop goods"})", R"({"group_code":"STORES","group_name":"STORES goods"})"}))
        << shown.join('\n').toStdString();
}

// A product duplicated from its search row and saved: the copy is a row of its own with a new id,
// which the form then shows; its category and the other references are the original's, its empty
// fields stay empty, and the point of sale's categories are the ones it had.
TEST_F(LocalConfiguration, ADuplicatedProductKeepsItsReferencesAndGetsAnIdOfItsOwn)
{
    const auto products = [](const QString &condition) {
        return DbConnection::instance().findBySQL(
            QStringLiteral("SELECT id, item_number, mdm_category_id, src_entity_id, major_category_id, parent_mdm_category_id, "
                           "image_file_id, category_name, list_price FROM pos_product WHERE ") + condition);
    };
    const auto categories = [] {
        QStringList ids;
        for (const Value &row : DbConnection::instance().findBySQL(
                 QStringLiteral("SELECT DISTINCT mdm_category_id FROM pos_product ORDER BY 1")))
            ids << value::toQString(row["mdm_category_id"]);
        return ids;
    };
    const std::vector<Value> espresso = products(QStringLiteral("item_number = 'COF-ESP'"));
    ASSERT_EQ(espresso.size(), 1u) << "the sample sells one espresso";
    const Value original = espresso.front();
    const QString originalId = value::toQString(original["id"]);
    const QStringList categoriesBefore = categories();

    ASSERT_TRUE(signIn());
    SearchResultScreen *result = searchLocalTable(QStringLiteral("pos_product"), {{QStringLiteral("item_number"), QStringLiteral("COF-ESP")}});
    ASSERT_TRUE(result);
    ASSERT_EQ(rows(result).size(), 1) << rows(result).join('\n').toStdString();
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("Duplicate Row")));
    // A new record opens as steps through its required fields: the category is the original's.
    ASSERT_TRUE(waitFor([&] { return fieldText(QStringLiteral("mdm_category_id")) == value::toQString(original["mdm_category_id"]); }))
        << fieldText(QStringLiteral("mdm_category_id")).toStdString();
    grab(QStringLiteral("duplicate_product_1_copy"));

    ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Save")));
    const QString others = QStringLiteral("item_number = 'COF-ESP' AND id <> ") + originalId;
    ASSERT_TRUE(waitFor([&] { return products(others).size() == 1; }, 30000)) << shownMessages().join(" / ").toStdString();
    const Value copy = products(others).front();
    for (const char *column : {"mdm_category_id", "src_entity_id", "major_category_id", "parent_mdm_category_id",
                               "image_file_id", "category_name", "list_price"})
        EXPECT_EQ(copy[column], original[column]) << column;
    EXPECT_EQ(products(QStringLiteral("id = ") + originalId).front(), original) << "the original is as it was";
    EXPECT_EQ(categories(), categoriesBefore) << "no category of a row nobody chose";
    const QString copyId = value::toQString(copy["id"]);
    // The detailed form, one of the round buttons of views, shows every field of the saved copy.
    const auto flowButton = [&](const QString &tip) -> QToolButton * {
        for (QToolButton *button : topPage()->findChildren<QToolButton *>())
            if (button->toolTip() == tip && button->isVisible())
                return button;
        return nullptr;
    };
    QToolButton *detailed = flowButton(QStringLiteral("View detailed form"));
    ASSERT_TRUE(detailed);
    QTest::mouseClick(detailed, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return fieldText(QStringLiteral("id")) == copyId; }))
        << "the form shows the saved row's id " << copyId.toStdString() << ", not " << fieldText(QStringLiteral("id")).toStdString();
    grab(QStringLiteral("duplicate_product_2_saved"));
    const QSize wide = window().size();
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("duplicate_product_2_saved_390"));
    window().resize(wide);
    QTest::qWait(300);

    // The copy's item number changed and saved again: that row is updated, no third is made.
    QWidget *itemNumber = visible<QWidget>(QStringLiteral("field_item_number"));
    ASSERT_TRUE(itemNumber);
    ASSERT_TRUE(type(itemNumber, QStringLiteral("COF-ESP-2")));
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("formMenuButton"), QStringLiteral("Save")));
    EXPECT_TRUE(waitFor([&] { return products(QStringLiteral("item_number = 'COF-ESP-2'")).size() == 1; }));
    const std::vector<Value> renamed = products(QStringLiteral("item_number = 'COF-ESP-2'"));
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed.front()["id"], copy["id"]);
    EXPECT_EQ(products(QStringLiteral("item_number LIKE 'COF-ESP%'")).size(), 2u);
}

// On a phone the result's Actions menu opens upwards from the bar at the window's foot, so every
// entry lies inside the window.
TEST_F(LocalConfiguration, OnAPhoneTheResultActionsOpenInsideTheWindow)
{
    quitApp();
    startApp(QSize(390, 844));
    ASSERT_TRUE(signIn());
    SearchResultScreen *result = searchLocalTable(QStringLiteral("menu_path"));
    ASSERT_TRUE(result);
    auto *actions = waitForVisible<QToolButton>(QStringLiteral("navBarActions"));
    ASSERT_TRUE(actions);
    QTest::mouseClick(actions, Qt::LeftButton);
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitFor([&] {
        menu = actions->findChild<QMenu *>(QStringLiteral("navBarActionEntries"));
        return menu && menu->isVisible();
    }));
    const QRect window(this->window().mapToGlobal(QPoint(0, 0)), this->window().size());
    EXPECT_TRUE(window.contains(menu->geometry())) << "the menu stands at " << menu->geometry().y() << " to "
                                                   << menu->geometry().bottom() << ", the window ends at " << window.bottom();
    menu->grab().save(QStringLiteral("screenshots/journey_result_actions_390_menu.png"));
    menu->close();
    QTest::qWait(2000);
    grab(QStringLiteral("result_actions_390"));
}

} // namespace
