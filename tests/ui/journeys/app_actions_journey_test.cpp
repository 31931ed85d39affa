/*
 * Drives the running application through its App Actions page by pushing the page, clicking its
 * controls and waiting for notices, then checks the outcome in the database as well as on screen.
 * Small helpers find a panel by its group, press an action's inner button, pick a combo entry by
 * its data and report controls that reach past the window. The first test seeds a menu path with
 * two fields, runs one action that fails and one that succeeds, then repeats the layout checks at
 * phone width. The second saves a database type on a record and opens the page before and after,
 * at two window sizes.
 */
#include "journey.h"

#include "core/admin/app_actions_service.h"
#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/metadata/initial_database.h"
#include "core/session/settings_state.h"
#include "core/shell/shell_services.h"
#include "ui/search/search_result_screen.h"
#include "ui/shell/navigator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// An administrator opens App Actions in the running app, marks one field of a small path of the
// sample application read-only through the "Make Read Only" form, and sees a generator that has
// nothing to work on end as an error notice, never as success. Save Document keeps the form's
// inputs for the next start; on the catalogue, which has none, it says there is nothing to save.
using AppActionsJourney = Journey;

// The panels share one object name, so the dynamic property "group" tells them apart. Answers null
// when the page holds no panel of that group.
QWidget *panelOf(QWidget *page, const QString &group)
{
    for (QWidget *panel : page->findChildren<QWidget *>(QStringLiteral("actionPanel")))
        if (panel->property("group").toString() == group)
            return panel;
    return nullptr;
}

// The action is a container and the click goes to its child named "button". A null action or a
// missing button gives false, so a findChild result can be passed straight in. True means that the
// click was sent, not that the action succeeded; callers wait for the outcome themselves.
bool press(QWidget *action)
{
    auto *button = action ? action->findChild<QPushButton *>(QStringLiteral("button")) : nullptr;
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Looks for a line edit inside the named widget. The marker text for a missing field or input
// keeps it distinct from an empty input, so a test that expects an empty string fails when the
// field isn't there.
QString fieldTextIn(QWidget *page, const QString &name)
{
    auto *field = page->findChild<QWidget *>(name);
    auto *input = field ? field->findChild<QLineEdit *>() : nullptr;
    return input ? input->text() : QStringLiteral("<no input>");
}

// Selects by the entry's data, not by its visible label. A null field, a field without a combo box
// and an unknown code all end as row -1 and answer false, leaving any selection as it was.
bool choose(QWidget *field, const QString &code)
{
    auto *combo = field ? field->findChild<QComboBox *>() : nullptr;
    const int row = combo ? combo->findData(code) : -1;
    if (row < 0)
        return false;
    combo->setCurrentIndex(row);
    // QComboBox emits activated when the user picks an entry, not on setCurrentIndex, so it is
    // sent by hand for code that listens to that signal.
    Q_EMIT combo->activated(row);
    return true;
}

// The shown action controls of the page that reach past the window's width, with where they end.
QStringList outside(QWidget *page, int width)
{
    QStringList names;
    for (QWidget *control : page->findChildren<QWidget *>()) {
        // isVisible is false for a control whose page is hidden, so an empty answer means
        // something only while the page is on screen.
        if (!control->isVisible() || !control->objectName().startsWith(QLatin1String("action_")))
            continue;
        // The position is taken relative to the window, because the limit is the window's width
        // and the page may be inset or scrolled.
        const QRect shown(control->mapTo(control->window(), QPoint(0, 0)), control->size());
        // QRect::right() is left + width - 1, the last column covered. At width 390, a control at
        // 300 that is 90 wide ends at 389 and fits; one that is 91 wide ends at 390 and is
        // reported.
        if (shown.right() >= width)
            names << control->objectName() + QStringLiteral(" ends at ") + QString::number(shown.right());
    }
    return names;
}

TEST_F(AppActionsJourney, AFormActionFlagsTheFieldAndAFailingGeneratorShowsAnError)
{
    ASSERT_TRUE(signIn());
    Value path = {{"path_url", "journey_items"}, {"path_code", "JourneyItems"}, {"module_name", "m"}, {"module_api", "m"},
                  {"application_code", InitialDatabase::kSampleApplicationCode}};
    const qint64 pathId = DbConnection::instance().insertObject(QStringLiteral("menu_path"), path);
    // Two fields under the same path: orgId is the one to be flagged, and itemId shows that the
    // action leaves its neighbour alone.
    for (const char *name : {"itemId", "orgId"}) {
        Value field = {{"menu_path_id", pathId}, {"name", name}, {"input_type", "textField"}};
        DbConnection::instance().insertObject(QStringLiteral("menu_form_field"), field);
    }

    ShellServices::navigation()->push(topPage(), {.page = PageNames::appActions});
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("actionPanel")));
    // Kept for later: the action's form has the same page name, so comparing against this pointer
    // is what tells the two pages apart.
    QWidget *catalogue = topPage();
    QWidget *business = panelOf(catalogue, QStringLiteral("SubListContainerName.BusinessSystem"));
    ASSERT_TRUE(business);
    EXPECT_EQ(business->findChild<QLabel *>(QStringLiteral("actionPanelHeading"))->text(), QStringLiteral("Business System"));
    for (const char *group : {"SubListContainerName.OtherActions", "SubListContainerName.Server", "SubListContainerName.Local"})
        EXPECT_TRUE(panelOf(catalogue, QString::fromLatin1(group))) << group;
    grab(QStringLiteral("app_actions_catalogue_1280"));
    ASSERT_TRUE(click(QStringLiteral("saveDocument")));
    ASSERT_TRUE(waitFor([&] { return shownMessages().contains(AppActionsService::kNothingToSave); }))
        << shownMessages().join(" / ").toStdString();
    // Checked after the expected notice has arrived; before that, the absence of a success notice
    // would prove nothing.
    EXPECT_FALSE(shownMessages().contains(AppActionsService::kSaved));

    // No Oracle EBS paths are installed: deriving their children has nothing to work on.
    ASSERT_TRUE(press(business->findChild<QWidget *>(QStringLiteral("action_CreateAllPathsForOracleEBS"))));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    // The user reads what is missing and what to do, with no technical lead in between.
    ASSERT_TRUE(waitFor([&] {
        return shownMessages().contains(QStringLiteral(
            "Error in completing last action : There are no Oracle EBS menu paths to link child paths to. Install the "
            "Oracle EBS application first, then run this action again."));
    })) << shownMessages().join(" / ").toStdString();
    // The messages are joined so that the words are found inside a longer notice too; contains on
    // the list itself matches whole entries.
    EXPECT_FALSE(shownMessages().join(QLatin1Char(' ')).contains(QStringLiteral("successfully")));
    EXPECT_FALSE(shownMessages().join(QLatin1Char(' ')).contains(QStringLiteral("Error in getting form data")));

    QWidget *other = panelOf(catalogue, QStringLiteral("SubListContainerName.OtherActions"));
    ASSERT_TRUE(other);
    // The trailing space belongs to the object name, and findChild compares names exactly, here
    // and for the form's fields below.
    ASSERT_TRUE(press(other->findChild<QWidget *>(QStringLiteral("action_Make Read Only "))));
    // The page name alone would already match while the catalogue is still on top, so the wait
    // also needs a different top page.
    ASSERT_TRUE(waitFor([&] { return topPage() != catalogue && topPageName() == PageNames::appActions; }));
    QWidget *form = topPage();
    auto *codeField = waitForVisible<QWidget>(QStringLiteral("action_Application Code "));
    ASSERT_TRUE(codeField);
    ASSERT_TRUE(choose(codeField, QString::fromLatin1(InitialDatabase::kSampleApplicationCode)));
    ASSERT_TRUE(type(form->findChild<QWidget *>(QStringLiteral("action_Path Url ")), QStringLiteral("journey_items")));
    ASSERT_TRUE(type(form->findChild<QWidget *>(QStringLiteral("action_Field Name ")), QStringLiteral("orgId")));
    ASSERT_TRUE(choose(form->findChild<QWidget *>(QStringLiteral("action_Select Criteria Type ")),
                       QStringLiteral("SelectCriteriaType.Equal")));
    grab(QStringLiteral("app_actions_make_read_only_1280"));

    // Searched from the form, not the window, because the catalogue beneath has an action of the
    // same name that opens the form instead of running it.
    ASSERT_TRUE(press(form->findChild<QWidget *>(QStringLiteral("action_Make Read Only "))));
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    ASSERT_TRUE(waitFor([&] {
        return shownMessages().join(QLatin1Char(' ')).contains(QStringLiteral("MakeReadOnly is successfully complete"));
    })) << shownMessages().join(" / ").toStdString();
    grab(QStringLiteral("app_actions_make_read_only_done"));

    Statement rows(DbConnection::instance().database(),
                   "SELECT name, is_readonly FROM menu_form_field WHERE menu_path_id = ?1 ORDER BY name");
    rows.bind(1, Value(pathId));
    // Ordering by name puts itemId first. Its flag is still null, while orgId's is 1, so the
    // action touched the named field and not the whole path.
    EXPECT_EQ(rows.allRows(), (std::vector<Value>{{{"name", "itemId"}, {"is_readonly", nullptr}},
                                                  {{"name", "orgId"}, {"is_readonly", 1}}}));

    // Save Document on the action's form stores nothing and says so: no false success.
    ASSERT_TRUE(waitFor([&] { return !shownMessages().contains(AppActionsService::kNothingToSave); }))
        << "the catalogue's message is gone first";
    // The wait above saw the notice gone, so the next one can be satisfied only by a notice that
    // this click brings.
    ASSERT_TRUE(click(QStringLiteral("saveDocument")));
    ASSERT_TRUE(waitFor([&] { return shownMessages().contains(AppActionsService::kNothingToSave); }))
        << shownMessages().join(" / ").toStdString();
    EXPECT_FALSE(shownMessages().contains(AppActionsService::kSaved));
    EXPECT_FALSE(SettingsState::instance().prefs->contains(QStringLiteral("MakeReadOnly_fieldName")));

    // The window narrowed to a phone's width: every input and button of the form lies inside it,
    // and no page of the stack (the catalogue beneath among them) holds it wider; back on the
    // catalogue, its buttons fit too.
    window().resize(390, 844);
    // The result is stored rather than asserted at once, so the screenshot is taken even when the
    // layout doesn't fit.
    const bool fits = waitFor([&] { return window().width() == 390 && outside(form, 390).isEmpty(); });
    grab(QStringLiteral("app_actions_make_read_only_resized_390"));
    ASSERT_TRUE(fits) << "window " << window().width() << ": " << outside(form, 390).join(", ").toStdString();
    EXPECT_LE(window().minimumSizeHint().width(), 390);
    ASSERT_TRUE(window().findChild<Navigator *>()->pop());
    // The catalogue must be the top page before its controls are measured: while it is covered
    // they may count as hidden, and the list would be empty for the wrong reason.
    ASSERT_TRUE(waitFor([&] { return topPage() == catalogue && outside(catalogue, 390).isEmpty(); }))
        << outside(catalogue, 390).join(", ").toStdString();
    grab(QStringLiteral("app_actions_catalogue_resized_390"));

    // On a phone, after a new start: the catalogue and the form, whose inputs start empty (Save
    // Document kept nothing).
    quitApp();
    startApp(QSize(390, 844));
    ASSERT_TRUE(signIn());
    ShellServices::navigation()->push(topPage(), {.page = PageNames::appActions});
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("actionPanel")));
    grab(QStringLiteral("app_actions_catalogue_390"));
    // Taken again from the restarted application, since the wait for the form below compares the
    // top page with this pointer.
    catalogue = topPage();
    ASSERT_TRUE(press(panelOf(catalogue, QStringLiteral("SubListContainerName.OtherActions"))
                          ->findChild<QWidget *>(QStringLiteral("action_Make Read Only "))));
    ASSERT_TRUE(waitFor([&] { return topPage() != catalogue && topPageName() == PageNames::appActions; }));
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("action_Field Name ")));
    EXPECT_EQ(fieldTextIn(topPage(), QStringLiteral("action_Field Name ")), QString());
    grab(QStringLiteral("app_actions_make_read_only_390"));
}

// The administrator gives the sample application a database type on its record and saves it;
// the next time App Actions opens, it offers the generation entries for that application, with
// no restart in between.
TEST_F(AppActionsJourney, ADbTypeSavedOnAnApplicationBringsItsEntriesTheNextTimeAppActionsOpens)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        // The first pass uses the application as it is already running; the second restarts it at
        // phone size. The first pass left "sqlite" on the record, so the type is cleared again, or
        // the check that no entry is offered yet would fail.
        if (size.width() != 1280) {
            quitApp();
            startApp(size);
            DbConnection::instance().runSQL(QStringLiteral("UPDATE zandoro_application SET db_type = NULL"));
        }
        ASSERT_TRUE(signIn());
        const Value sample = DbConnection::instance()
                                 .findBySQL(QStringLiteral("SELECT name FROM zandoro_application WHERE code = '%1'")
                                                .arg(QString::fromLatin1(InitialDatabase::kSampleApplicationCode)))
                                 .front();
        // The entries' object names are built from the application's name, not its code, so the
        // name is read from the table first.
        const QString entry = QStringLiteral("action_Create REST APIs For ") + value::toQString(sample["name"]);
        const QString paths = QStringLiteral("action_Create All Paths For ") + value::toQString(sample["name"]);
        const auto openAppActions = [&] {
            ShellServices::navigation()->push(topPage(), {.page = PageNames::appActions});
            return waitFor([&] { return topPageName() == PageNames::appActions; })
                && waitForVisible<QWidget>(QStringLiteral("actionPanel")) != nullptr;
        };
        ASSERT_TRUE(openAppActions());
        EXPECT_FALSE(topPage()->findChild<QWidget *>(entry)) << "no database type yet";
        // Leaves the page opened before the change, so the later check looks at a newly pushed
        // catalogue.
        ASSERT_TRUE(window().findChild<Navigator *>()->pop());

        SearchResultScreen *result = searchLocalTable(QStringLiteral("zandoro_application"),
                                                      {{QStringLiteral("code"), QString::fromLatin1(InitialDatabase::kSampleApplicationCode)}});
        ASSERT_TRUE(result);
        // Exactly one row must match, because the next step opens row 0 without looking at what it
        // holds.
        ASSERT_EQ(rows(result).size(), 1) << rows(result).join('\n').toStdString();
        ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
        QWidget *dbType = waitForVisible<QWidget>(QStringLiteral("field_db_type"));
        ASSERT_TRUE(dbType);
        ASSERT_TRUE(type(dbType, QStringLiteral("sqlite")));
        ASSERT_TRUE(click(QStringLiteral("saveButton")));
        // Waiting for the notice makes sure that the save has ended before App Actions is opened
        // again.
        ASSERT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Action is successfully completed")); }))
            << shownMessages().join(" / ").toStdString();

        ASSERT_TRUE(openAppActions());
        QWidget *catalogue = topPage();
        // A visible panel doesn't yet mean that this entry is there, so it gets a wait of its own.
        ASSERT_TRUE(waitFor([&] { return catalogue->findChild<QWidget *>(entry) != nullptr; }))
            << "the catalogue offers no " << entry.toStdString();
        EXPECT_TRUE(catalogue->findChild<QWidget *>(paths));
        // Lets the event loop run for 300 ms so that pending layout work can settle before the
        // screenshot and the measuring of positions.
        QTest::qWait(300);
        grab(QStringLiteral("app_actions_after_db_type_") + QString::number(size.width()));
        EXPECT_TRUE(outside(catalogue, size.width()).isEmpty()) << outside(catalogue, size.width()).join(", ").toStdString();
    }
}

} // namespace
