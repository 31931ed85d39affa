#include "journey.h"

#include "core/admin/action_workers.h"
#include "core/db/db_connection.h"
#include "core/shell/search_navigation.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "ui/fields/generic_form_field.h"
#include "ui/search/search_result_screen.h"

#include <QPushButton>
#include <QTest>

namespace {

qint64 numberOf(const QString &sql)
{
    const auto rows = DbConnection::instance().runSQL(sql);
    if (!rows || rows->empty())
        return -1;
    const Value &first = rows->front().begin().value();
    return first.is_number_integer() ? first.get<qint64>() : -1;
}

// An administrator re-sequences the menu paths from App Actions after paths were deleted (their
// ids have gaps) and a field lost its application code. The menus still open, every field still
// belongs to its path, and the user's favourite still opens its path.
using MenuResequence = Journey;

TEST_F(MenuResequence, FavouritesStillOpenTheirPathsAfterRenumbering)
{
    ASSERT_TRUE(signIn());
    DbConnection &db = DbConnection::instance();
    const qint64 first = numberOf(QStringLiteral("SELECT MIN(id) FROM menu_path"));
    const qint64 pathId = numberOf(QStringLiteral("SELECT id FROM menu_path WHERE path_code = 'menu_path'"));
    ASSERT_GT(pathId, first);
    db.execute(QStringLiteral("DELETE FROM menu_form_field WHERE menu_path_id = ?1"), {Value(first)});
    db.execute(QStringLiteral("DELETE FROM menu_path WHERE id = ?1"), {Value(first)});
    db.execute(QStringLiteral("UPDATE menu_form_field SET application_code = NULL WHERE menu_path_id = ?1"), {Value(pathId)});
    db.execute(QStringLiteral("INSERT INTO user_favourite (link_name, path_id) VALUES ('My menus', ?1)"), {Value(pathId)});
    const qint64 paths = numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_path"));
    const qint64 fields = numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_form_field"));
    const qint64 ownFields = numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_form_field WHERE menu_path_id = %1").arg(pathId));
    ASSERT_GT(ownFields, 0);

    ShellServices::navigation()->push(topPage(), {.page = PageNames::appActions});
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    const QString label = QStringLiteral("ReSequence Menu Path");
    auto *entry = waitForVisible<QWidget>(QStringLiteral("action_") + label, 2000);
    QPushButton *button = entry ? entry->findChild<QPushButton *>(QStringLiteral("button")) : nullptr;
    auto *field = qobject_cast<GenericFormField *>(entry);
    if (button && field && !field->args().isReadonly.value_or(false)) {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    } else {
        // The catalogue shows the developer tool without a press action: run its worker as the
        // button would, on the App Actions page.
        FieldButtonAction worker = ActionWorkers::find(label);
        ASSERT_TRUE(worker);
        awaitTask(worker(topPage(), {}));
    }
    ASSERT_TRUE(waitFor([&] {
        return shownMessages().join(QLatin1Char(' ')).contains(QStringLiteral("Menu paths have been sucessfully updated"));
    })) << shownMessages().join(" / ").toStdString();
    grab(QStringLiteral("resequence_1_done"));

    EXPECT_EQ(numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_path")), paths);
    EXPECT_EQ(numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_form_field")), fields);
    EXPECT_EQ(numberOf(QStringLiteral("SELECT MAX(id) FROM menu_path")), paths);
    const qint64 newId = numberOf(QStringLiteral("SELECT id FROM menu_path WHERE path_code = 'menu_path'"));
    EXPECT_EQ(newId, pathId - first);
    EXPECT_EQ(numberOf(QStringLiteral("SELECT COUNT(*) FROM menu_form_field WHERE menu_path_id = %1").arg(newId)), ownFields);
    EXPECT_EQ(numberOf(QStringLiteral("SELECT path_id FROM user_favourite WHERE link_name = 'My menus'")), newId);

    // After a restart the menu paths are searched as before.
    quitApp();
    startApp();
    ASSERT_TRUE(signIn());
    SearchResultScreen *result = searchLocalTable(QStringLiteral("menu_path"), {{QStringLiteral("path_code"), QStringLiteral("menu_path")}});
    ASSERT_TRUE(result);
    EXPECT_EQ(rows(result).size(), 1) << rows(result).join('\n').toStdString();

    // The favourite's tile opens the search of its path by the stored id.
    ASSERT_TRUE(GlobalStates::navigateToSearchScreenFromPathId(topPage(), newId));
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::entitySearch; })) << topPageName().toStdString();
    grab(QStringLiteral("resequence_2_favourite"));
}

} // namespace
