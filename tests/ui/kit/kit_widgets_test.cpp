/*
 * Tests the small widgets of the kit one by one: buttons, surfaces, the stepper with its go-to
 * list, title bars, tiles and the animated message. Most are driven through their own methods, and
 * their coroutines are run to the end with awaitTask. Scripted dialogs answer the questions, and a
 * recorder collects the snack bars; both are installed globally before each test and taken out
 * after it. Where a test must look at a widget in the middle of its work, a gate holds the action
 * until it is opened. The last test only saves pictures at a desktop and a phone size.
 */
#include "core/session/session_state.h"
#include "kit_fixture.h"

#include "core/admin/zandoro_application_service.h"
#include "core/metadata/app_instance.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "support/scripted_dialogs.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/rounded_surface.h"
#include "ui/kit/small_widgets.h"
#include "ui/kit/go_to_list.h"
#include "ui/kit/stepper_form.h"
#include "ui/kit/tiles_panels.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace {

// Records the snack bars a widget shows.
class RecordingNotices : public ShellNotices {
public:
    // Texts in the order shown, so last() is the newest.
    QStringList snacks;
    // Sheets are dropped without a record; no test here looks at them.
    void showSheet(QObject *, const SheetRequest &) override {}
    void showSnackBar(QObject *, const QString &text, const QColor &, std::optional<int>) override { snacks << text; }
};

// Completes when the test says so.
struct Gate {
    // Stays open once set: a later wait() returns without sleeping, so a second run of the same
    // action needs no new gate.
    bool open = false;
    // Polls every 5 ms, so it moves on only while an event loop runs, as under awaitTask. The gate
    // must outlive the task, which reads it through this.
    QCoro::Task<> wait()
    {
        while (!open)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
};

// The member named dialogs hides the base class's dialogs() in these tests; the base helpers such
// as topDialog() still reach the open overlays.
class KitWidgets : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        DialogServices::setDialogs(&dialogs);
        // setNotices hands back the notices it replaces, kept here so that TearDown can put them
        // back.
        previousNotices = ShellServices::setNotices(&notices);
    }
    void TearDown() override
    {
        // Both doubles are members of the fixture, so the services must let go of them before it
        // is destroyed. The base class then closes the window.
        ShellServices::setNotices(previousNotices);
        DialogServices::setDialogs(nullptr);
        KitWindowTest::TearDown();
    }
    // Labels the steps from 1, while the stepper counts them from 0. The widgets are created
    // without a parent.
    static std::vector<StepContent> steps(int n)
    {
        std::vector<StepContent> list;
        for (int i = 0; i < n; ++i)
            list.push_back({new QLabel(QStringLiteral("%1 Field").arg(i + 1)), new QLabel(QStringLiteral("editor"))});
        return list;
    }
    // Reads the state from a property on the step's circle, not from its looks. The row is found
    // by its object name, and the step must exist, since the lookups are used unchecked.
    static QString stateOf(StepperForm &stepper, int step)
    {
        return stepper.findChild<QWidget *>(QStringLiteral("stepRow_%1").arg(step))
            ->findChild<QLabel *>(QStringLiteral("stepCircle"))
            ->property("stepState")
            .toString();
    }
    ScriptedDialogs dialogs;
    RecordingNotices notices;
    ShellNotices *previousNotices = nullptr;
};

// The painted button holds its whole text and shows its colour, or a grey one when disabled.
TEST_F(KitWidgets, FilledButtonFitsItsTextAndPaintsItsColour)
{
    const QColor green(0x2E, 0x7D, 0x32);
    FilledButton button(QStringLiteral("Uninstall"), green, Qt::white, QMargins(14, 6, 14, 6));
    const QSize hint = button.sizeHint();
    // The 28 is the left and right margin of 14 each, and the 12 below is the top and bottom
    // margin of 6 each.
    EXPECT_GE(hint.width(), button.fontMetrics().horizontalAdvance(button.text()) + 28);
    EXPECT_GE(hint.height(), button.fontMetrics().height() + 12);
    EXPECT_EQ(button.font().weight(), QFont::DemiBold);

    // A button that is neither shown nor in a layout doesn't take its hinted size by itself, and
    // the pixel read below depends on the size.
    button.resize(hint);
    // Takes a new picture on every call, so the same pixel can be compared before and after
    // disabling.
    const auto cornerOfFill = [&button] {
        const QImage shot = button.grab().toImage();
        return shot.pixelColor(6, 3); // inside the rounded corner, above the text
    };
    EXPECT_EQ(cornerOfFill().rgb(), green.rgb());
    button.setEnabled(false);
    EXPECT_NE(cornerOfFill().rgb(), green.rgb()) << "a disabled button is not shown as one to press";
}

// The painted surface fills itself up to its rounded edge, its corners left to what lies under it,
// and the widgets inside keep the platform's style (no style sheet reaches them).
TEST_F(KitWidgets, RoundedSurfaceFillsWithinItsCornersAndLeavesItsChildrenUnstyled)
{
    QWidget page;
    // Makes the page paint its black background, against which a missing corner shows up.
    page.setAutoFillBackground(true);
    QPalette dark = page.palette();
    dark.setColor(QPalette::Window, Qt::black);
    page.setPalette(dark);
    auto *surface = new RoundedSurface(Qt::white, 8, &page);
    // The surface covers x 10 to 209 and y 10 to 109 of the page, leaving a black border of 10 all
    // round. The label inside lies clear of the three pixels read.
    surface->setGeometry(10, 10, 200, 100);
    auto *child = new QLabel(QStringLiteral("inside"), surface);
    child->move(20, 20);
    page.resize(220, 120);
    const QImage shot = page.grab().toImage();
    EXPECT_EQ(shot.pixelColor(110, 60).rgb(), QColor(Qt::white).rgb()) << "the middle is filled";
    // With a radius of 8 the corner's arc is centred on (18, 18). This pixel lies about 9 away
    // from there, so outside the curve.
    EXPECT_EQ(shot.pixelColor(11, 11).rgb(), QColor(Qt::black).rgb()) << "the corner is rounded off";
    EXPECT_EQ(shot.pixelColor(10, 60).rgb(), QColor(Qt::white).rgb()) << "the straight edge is filled";
    // Qt gives a widget a style object of its own once a style sheet applies to it, so the same
    // pointer as the application's shows that none does.
    EXPECT_EQ(child->style(), QApplication::style());
}

TEST_F(KitWidgets, StepperOpensOneStepAtATimeAndEndsWithEveryStepDone)
{
    StepperForm stepper(steps(3), {});
    EXPECT_EQ(stateOf(stepper, 0), "open");
    EXPECT_EQ(stateOf(stepper, 1), "later");
    // Cancelling on the first step has nowhere to go back to and stays there.
    stepper.onStepCancel();
    EXPECT_EQ(stepper.currentStep(), 0);
    // Three presses lead from 0 over 1 and 2 to 3, one past the last index. No step is open then,
    // which is why the last one counts as done too.
    for (int i = 0; i < 3; ++i)
        stepper.onStepContinue();
    EXPECT_EQ(stepper.currentStep(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stateOf(stepper, i), "done");
    // A tap can reopen a finished step, and the step before it stays done.
    stepper.onStepTap(1);
    EXPECT_EQ(stateOf(stepper, 1), "open");
    EXPECT_EQ(stateOf(stepper, 0), "done");
}

// A step whose field would take any height it is given (as a form field may) keeps its own height
// in a tall window: the spare room stays below the steps, not around the open one's field.
TEST_F(KitWidgets, StepperStepsKeepTheirHeightInATallWindow)
{
    std::vector<StepContent> list;
    for (int i = 0; i < 2; ++i) {
        auto *field = new QLabel(QStringLiteral("editor"));
        // An expanding field takes spare height wherever its layout offers some, which is what the
        // stepper has to hold back.
        field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        list.push_back({new QLabel(QStringLiteral("%1 Field").arg(i + 1)), field});
    }
    // Taken before the list is moved into the stepper; the pointer stays good because only the
    // list moves, not the widget.
    QWidget *field = list[0].content;
    StepperForm stepper(std::move(list), {});
    stepper.resize(600, 800);
    stepper.show();
    // Lets the layout settle, since the heights are read right after.
    QCoreApplication::processEvents();
    // The 8 is slack for small differences in layout. A field that took the spare room of the 800
    // high window would be far beyond it.
    EXPECT_LE(field->height(), field->sizeHint().height() + 8);
    auto *closing = stepper.findChild<QWidget *>(QStringLiteral("stepClosingRow"));
    ASSERT_TRUE(closing);
    EXPECT_LT(closing->geometry().bottom(), 400) << "the save row stands right under the steps";
}

TEST_F(KitWidgets, StepperSaveRunsOnceWhilePressedTwiceAndSaysWhenThereIsNothingToRun)
{
    // Declared before the stepper, because its action refers to both by reference.
    Gate gate;
    int runs = 0;
    StepperForm stepper(steps(2), {.lastStepAction = [&]() -> QCoro::Task<> {
                                       ++runs;
                                       co_await gate.wait();
                                   }});
    // A QCoro task starts running at the call, so this one is already inside the action and held
    // at the gate when the second press comes.
    auto first = stepper.callLastStepAction();
    auto second = stepper.callLastStepAction();
    // Awaited while the gate is still shut: the second press has to end by itself, and one that
    // waited for the first would hang here.
    awaitTask(std::move(second));
    gate.open = true;
    awaitTask(std::move(first));
    EXPECT_EQ(runs, 1);
    // The gate is still open, so this run goes straight through.
    awaitTask(stepper.callLastStepAction());
    EXPECT_EQ(runs, 2) << "the next press after the save ends runs again";

    StepperForm none({}, {});
    EXPECT_EQ(none.stepCount(), 0);
    awaitTask(none.callLastStepAction());
    // One call in all, so the saves above raised no dialog.
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Error!");
    EXPECT_EQ(dialogs.calls[0].text, "No function defined for this action");
}

TEST_F(KitWidgets, StepperRowControlsNeedEveryRowOperation)
{
    std::vector<int> shownRows;
    int added = 0;
    const auto noop = []() -> QCoro::Task<> { co_return; };
    // The full set of row operations. The cases at the end copy it and change one thing each, to
    // show what the controls depend on.
    StepperOptions lines{.showNextRow = noop,
                         .formEntityType = FormEntityType::multiple,
                         .showPreviousRow = noop,
                         .showRow = [&](int row) -> QCoro::Task<> {
                             shownRows.push_back(row);
                             co_return;
                         },
                         .addNewRow = [&]() -> QCoro::Task<> {
                             ++added;
                             co_return;
                         },
                         .duplicateRow = noop,
                         .currentRow = 0,
                         .noOfRows = 3};
    StepperForm stepper(steps(1), lines);
    ASSERT_TRUE(stepper.hasRowControls());
    auto *previous = stepper.findChild<QToolButton *>(QStringLiteral("stepperPreviousRow"));
    auto *next = stepper.findChild<QToolButton *>(QStringLiteral("stepperNextRow"));
    struct Case {
        int row, rows;
        bool previous, next;
    };
    // Previous needs a row before the current one and next needs one after it: with 3 rows, row 0
    // has only next and row 2 only previous. A single row has neither.
    for (const Case c : {Case{0, 3, false, true}, Case{1, 3, true, true}, Case{2, 3, true, false}, Case{0, 1, false, false}}) {
        stepper.setCurrentRow(c.row, c.rows);
        EXPECT_EQ(previous->isEnabled(), c.previous) << c.row << "/" << c.rows;
        EXPECT_EQ(next->isEnabled(), c.next) << c.row << "/" << c.rows;
    }
    stepper.setCurrentRow(0, 3);
    QStringList labels;
    for (const auto &e : stepper.goToEntries())
        labels << e.label;
    // The two actions come first, so row n, counted from 0, stands at position n + 2 and is
    // labelled n + 1.
    EXPECT_EQ(labels, (QStringList{"Add New Row", "Duplicate Row", "View Row No 1", "View Row No 2", "View Row No 3"}));
    // The go-to list opens on a tap of its button, on the current line, with every entry; a
    // choice in it goes where a choice goes, and a change of rows closes it.
    auto *goTo = stepper.findChild<QToolButton *>(QStringLiteral("stepperGoTo"));
    ASSERT_TRUE(goTo);
    stepper.setCurrentRow(2, 3);
    goTo->click();
    // A QPointer turns null if the list is deleted on closing, so the checks after closing accept
    // either a deleted or a hidden list.
    QPointer<GoToList> list = stepper.findChild<GoToList *>(QStringLiteral("goToList"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    QStringList shown;
    QAbstractItemModel *entries = list->view()->model();
    for (int row = 0; row < entries->rowCount(); ++row)
        shown << entries->index(row, 0).data().toString();
    EXPECT_EQ(shown, labels);
    EXPECT_EQ(list->view()->currentIndex().data().toString(), QStringLiteral("View Row No 3")) << "opens on the current line";
    // This is the position in the list, not a row: position 3 is "View Row No 2", which reaches
    // showRow as row 1.
    list->choose(3);
    EXPECT_FALSE(list && list->isVisible()) << "a choice closes it";
    // Gives the event loop a moment before looking at what the choice ran.
    QTest::qWait(10);
    EXPECT_EQ(shownRows, (std::vector<int>{1}));
    shownRows.clear();
    QPointer<GoToList> again = stepper.openGoToList();
    ASSERT_TRUE(again);
    stepper.setCurrentRow(1, 3);
    EXPECT_FALSE(again && again->isVisible()) << "the rows changed under it";
    stepper.setCurrentRow(0, 3);
    // chooseGoTo takes an entry's value, not its position: 0 is the first row. The special value
    // adds a row, and 7, beyond the 3 rows, does nothing.
    awaitTask(stepper.chooseGoTo(0));
    awaitTask(stepper.chooseGoTo(StepperForm::addNewRowValue));
    awaitTask(stepper.chooseGoTo(7));
    EXPECT_EQ(shownRows, (std::vector<int>{0}));
    EXPECT_EQ(added, 1);

    StepperOptions hidden = lines;
    hidden.hideRowActions = true;
    // Only the two actions go; the three rows can still be chosen.
    EXPECT_EQ(StepperForm(steps(1), hidden).goToEntries().size(), 3u);

    StepperOptions missing = lines;
    missing.duplicateRow = nullptr;
    StepperForm withoutDuplicate(steps(1), missing);
    // One missing operation takes away all row controls, not just its own entry.
    EXPECT_FALSE(withoutDuplicate.hasRowControls());
    EXPECT_FALSE(withoutDuplicate.findChild<QToolButton *>(QStringLiteral("stepperNextRow")));
    StepperOptions single = lines;
    // A form for a single entity has no rows to move between, even with every operation given.
    single.formEntityType = FormEntityType::single;
    EXPECT_FALSE(StepperForm(steps(1), single).hasRowControls());
}

// A go-to list over 10,000 lines reads the entries it shows, not all of them (a menu made 10,003
// actions at once), stays within the window and opens on the line asked for.
TEST_F(KitWidgets, GoToListOfTenThousandLinesReadsOnlyTheEntriesItShows)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        resizeWindow(size);
        auto *button = new QToolButton(window.get());
        button->setText(QStringLiteral("Go to"));
        button->move(size.width() - 60, 40);
        button->show();
        // Counts calls of the entry function, which tells how many entries the view asks for.
        int read = 0;
        QPointer<GoToList> list = new GoToList(
            10002,
            [&read](int row) {
                ++read;
                return GoToListEntry{row, QStringLiteral("View Row No ") + QString::number(row + 1), QStringLiteral("navigate_next")};
            },
            window.get());
        // Opening in the middle shows that the jump to a far line doesn't read the lines before
        // it.
        list->popUpUnder(button, 5000);
        QApplication::processEvents();
        EXPECT_EQ(list->view()->model()->rowCount(), 10002);
        EXPECT_EQ(list->view()->currentIndex().row(), 5000);
        // A loose bound that leaves room for repeated reads of the same entry, yet is far below
        // reading each of them once.
        EXPECT_LT(read, 300) << "entries read to show a screenful of 10,002";
        // At most half the window's height, so 404 at 800 high and 426 at 844.
        EXPECT_LE(list->height(), size.height() / 2 + 4) << "the list scrolls instead of covering the window";
        // The window with the list over it, for a look.
        QPixmap shot = window->grab();
        {
            // The painter sits in a block of its own so that it has finished with the pixmap
            // before the save. The list's place is carried over through global coordinates.
            QPainter painter(&shot);
            painter.drawPixmap(window->mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->grab());
        }
        QDir().mkpath(QStringLiteral("screenshots"));
        shot.save(QStringLiteral("screenshots/go_to_list_") + QString::number(size.width()) + QStringLiteral(".png"));
        // No row has the value -1, so it would show that the signal didn't come.
        int chosen = -1;
        QObject::connect(list, &GoToList::chosen, [&chosen](int value) { chosen = value; });
        // Each entry was given its row as its value, so position and value are the same here,
        // unlike in the stepper's list.
        list->choose(9999);
        EXPECT_EQ(chosen, 9999);
        QApplication::processEvents();
        delete button;
    }
}

TEST_F(KitWidgets, ScreenTitleFormFollowsTheWidth)
{
    struct Case {
        int width;
        ScreenTitle::Form form;
    };
    // The cases stand on both sides of each limit: buttons above 600, a menu row from 321 to 600,
    // and the wrapped menu at 320 and below.
    for (const Case c : {Case{601, ScreenTitle::Form::buttons}, Case{600, ScreenTitle::Form::menuRow},
                         Case{321, ScreenTitle::Form::menuRow}, Case{320, ScreenTitle::Form::menuWrap}}) {
        // Set before the title is built, so that it finds this width. No window is resized for it.
        DeviceDetails::setAll(QSizeF(c.width, 800));
        ScreenTitle title(QStringLiteral("Purchase Orders"));
        EXPECT_EQ(title.form(), c.form) << c.width;
        EXPECT_EQ(title.appInstance(), SessionState::defaultLocalInstance()) << "without an instance: the local one";
    }
}

// On a phone a long title is shortened with dots to what its label shows in the title's own font.
TEST_F(KitWidgets, APhonesTitleEndsInDotsWithinItsLabel)
{
    DeviceDetails::setAll(QSizeF(390, 844));
    ScreenTitle title(QStringLiteral("Navigation Group"));
    title.resize(390, 56);
    title.show();
    // The label must have its final width before its text is measured.
    QCoreApplication::processEvents();
    auto *label = title.findChild<QLabel *>(QStringLiteral("titleText"));
    ASSERT_TRUE(label);
    // 0x2026 is the single ellipsis character, not three full stops.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << label->text().toStdString();
    // The full title stays readable in the tooltip after the label is cut.
    EXPECT_EQ(label->toolTip(), QStringLiteral("Navigation Group"));
}

TEST_F(KitWidgets, LeavingAFormWithUnsavedChangesAsksFirst)
{
    int dashboards = 0, restarts = 0, backs = 0;
    bool unsaved = true;
    QList<bool> scopes;
    // The actions are shared by all titles and refer to variables of this test, so the previous
    // ones are put back at the end. Only EXPECT checks stand in between, so a failed one still
    // gets there.
    const auto previous = ScreenTitle::setActions(
        {.back = [&](QObject *) { ++backs; },
         .navigateToDashboard = [&](QObject *, std::shared_ptr<AppInstance>) { ++dashboards; },
         .restart = [&](QObject *) { ++restarts; },
         .hasUnsavedChanges =
             [&](QObject *, bool onlyThisPage) {
                 scopes << onlyThisPage;
                 return unsaved;
             }});
    ScreenTitle title(QStringLiteral("Order 42"));
    // Used up in order, one for each of the first four attempts: dashboard, restart, back, and
    // restart again.
    dialogs.confirmAnswers = {UserAction::No, UserAction::No, UserAction::No, UserAction::Yes};
    awaitTask(title.currentDashboard());
    awaitTask(title.restart());
    awaitTask(title.goBack());
    EXPECT_EQ(dashboards + restarts + backs, 0) << "No keeps the form";
    awaitTask(title.restart());
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(dialogs.operations(), (QStringList{"confirmAction", "confirmAction", "confirmAction", "confirmAction"}));
    // The back arrow leaves only its own page; the dashboard and restart leave every form.
    EXPECT_EQ(scopes, (QList<bool>{false, false, true, false}));
    // From here on the form has nothing to lose, so leaving goes straight through and the count of
    // dialogs stays at 4.
    unsaved = false;
    awaitTask(title.currentDashboard());
    awaitTask(title.goBack());
    EXPECT_EQ(dashboards, 1);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(dialogs.calls.size(), 4u) << "nothing to lose: no question";
    ScreenTitle::setActions(previous);
}

TEST_F(KitWidgets, HiddenScreenAppBarTakesNoRoom)
{
    ScreenAppBar hidden(QStringLiteral("Settings"), {new QLabel(QStringLiteral("x"))}, true);
    // An empty hint even though it was given a widget to hold.
    EXPECT_EQ(hidden.sizeHint(), QSize(0, 0));
    ScreenAppBar shown(QStringLiteral("Settings"), {});
    EXPECT_EQ(shown.sizeHint().height(), qRound(4 * DeviceDetails::defaultFontSize()));
}

TEST_F(KitWidgets, PanelButtonConfirmsIgnoresTapsWhileBusyAndReportsFailure)
{
    Gate gate;
    int runs = 0;
    // The returned text is added to the success message; true at the end makes the button ask
    // first.
    PanelButton save(QStringLiteral("Save"), [&]() -> QCoro::Task<std::optional<QString>> {
        ++runs;
        co_await gate.wait();
        co_return QStringLiteral("order 42");
    }, 140, true);
    // A refusal ends the tap before the action starts, but the user is still told.
    dialogs.confirmAnswers = {UserAction::No};
    awaitTask(save.tap());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(notices.snacks, (QStringList{"Action is cancelled"}));
    EXPECT_EQ(dialogs.calls.back().text, "Do you really want to Save ?");

    // Answers the later questions, as the scripted list has been used up.
    dialogs.defaultAnswer = UserAction::Yes;
    auto first = save.tap();
    // Holds as soon as tap() returns, with the action waiting at the gate. Without that, a quick
    // second tap could start it again.
    EXPECT_TRUE(save.isBusy());
    // Ends with the gate still shut, so it is turned away and doesn't queue behind the first.
    awaitTask(save.tap());
    gate.open = true;
    awaitTask(std::move(first));
    EXPECT_EQ(runs, 1) << "a busy button ignores taps";
    EXPECT_FALSE(save.isBusy());
    EXPECT_EQ(notices.snacks.last(), "Action is successfully completed. order 42");

    // The co_return is never reached but needed: it makes the lambda a coroutine, so the exception
    // travels in the task instead of leaving the call itself.
    PanelButton failing(QStringLiteral("Post"), []() -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("Posting failed: period closed");
        co_return std::nullopt;
    }, 140);
    awaitTask(failing.tap());
    // The failure must clear the busy state too, or the button could not be pressed again.
    EXPECT_FALSE(failing.isBusy());
    EXPECT_EQ(notices.snacks.last(), "Posting failed: period closed");

    // A button without an action reports success, with no text added after it.
    PanelButton bare(QStringLiteral("Go"), nullptr, 140);
    awaitTask(bare.tap());
    EXPECT_EQ(notices.snacks.last(), "Action is successfully completed.");
}

TEST_F(KitWidgets, RoundedBoxHandsTheChoiceOrItsData)
{
    std::vector<RoundedBoxTap> taps;
    const auto record = [&](RoundedBoxTap tap) -> QCoro::Task<> {
        taps.push_back(tap);
        co_return;
    };
    // Four kinds of tile with one recorder, so the order and number of the taps tell which of them
    // called back.
    RoundedBox simple({.icon = QStringLiteral("inventory"), .label = QStringLiteral("Items"), .callBack = record});
    RoundedBox menu({.icon = QStringLiteral("inventory"), .label = QStringLiteral("Items"), .callBack = record,
                     .displayType = RoundedBoxDisplayType::withMenu});
    RoundedBox product({.label = QStringLiteral("Bolt"), .secondLine = QStringLiteral("EA/10"), .callBack = record,
                        .data = Value{{"product", {{"id", 1}}}}, .displayType = RoundedBoxDisplayType::withOwnCallBack});
    RoundedBox inert({.icon = QStringLiteral("star"), .label = QStringLiteral("Favourite")});
    awaitTask(simple.tap());
    awaitTask(menu.choose(ButtonActionType::form));
    awaitTask(product.tap());
    awaitTask(inert.tap());
    // Three from four tiles: the one without a callback takes its tap quietly.
    ASSERT_EQ(taps.size(), 3u);
    // A plain tile acts as a search when tapped, while the one with a menu passes on the action
    // chosen.
    EXPECT_EQ(taps[0].buttonActionType, ButtonActionType::search);
    EXPECT_EQ(taps[1].buttonActionType, ButtonActionType::form);
    EXPECT_EQ(taps[2].data, (Value{{"product", {{"id", 1}}}}));
    // A line that wasn't given gets no label at all, not an empty one.
    EXPECT_FALSE(product.findChild<QLabel *>(QStringLiteral("tileThirdLine")));
}

TEST_F(KitWidgets, ExpansionTileKeepsItsStateOnItsPage)
{
    // The window is the parent, so the pages go with it in TearDown.
    auto *page = new Page(nullptr, new QWidget, window.get());
    page->show();
    bool reported = false;
    auto *tile = new ZanExpansionTile({.key = QStringLiteral("search"), .title = new QLabel(QStringLiteral("Search")),
                                       .onExpansionChanged = [&](bool e) { reported = e; },
                                       .children = {new QLabel(QStringLiteral("child"))}},
                                      page->body());
    tile->show();
    EXPECT_FALSE(tile->isExpanded());
    tile->toggle();
    EXPECT_TRUE(reported);
    // Leaves only what the page remembers, so the next tile can't take its state from this one.
    delete tile;
    // Same key and same page, but no children or callback: the key is enough to find the state
    // again.
    auto *rebuilt = new ZanExpansionTile({.key = QStringLiteral("search"), .title = new QLabel(QStringLiteral("Search"))},
                                         page->body());
    rebuilt->show();
    EXPECT_TRUE(rebuilt->isExpanded()) << "rebuilt on the same page";
    // The same key on another page finds nothing, so the state belongs to the pair of page and
    // key.
    auto *otherPage = new Page(nullptr, new QWidget, window.get());
    auto *fresh = new ZanExpansionTile({.key = QStringLiteral("search"), .title = new QLabel(QStringLiteral("Search"))},
                                       otherPage->body());
    otherPage->show();
    EXPECT_FALSE(fresh->isExpanded()) << "a new page starts from initiallyExpanded";
}

TEST_F(KitWidgets, AnimatedMessageTypesOneCharacterAFrameAndMovesOnEvery15Seconds)
{
    AnimatedMessage message({QStringLiteral("abc"), QStringLiteral("de")}, 200);
    EXPECT_EQ(message.shownText(), "a") << "the first frame already shows a character";
    // frame() takes the time since the start in milliseconds, not the step since the last frame.
    qint64 now = 0;
    // Two frames would complete "abc"; the other eight check that it stays as it is.
    for (int i = 0; i < 10; ++i)
        message.frame(now += 16);
    EXPECT_EQ(message.shownText(), "abc") << "never cut, never longer";
    // The change of message starts the typing afresh, with one character shown at once.
    message.frame(15000);
    EXPECT_EQ(message.messageIndex(), 1);
    EXPECT_EQ(message.shownText(), "d");
    message.frame(30000);
    EXPECT_EQ(message.messageIndex(), 0) << "after the last, the first";

    const QStringList hints = ZandoroApplicationService::progressTexts();
    ASSERT_EQ(hints.size(), 15);
    // The trailing space belongs to the text and must not be trimmed.
    EXPECT_TRUE(hints.last().endsWith(QStringLiteral("mobile app ")));
    AnimatedMessage long150({QString(150, QLatin1Char('x'))}, 200);
    // Starts at 1 for the character shown on construction. The loop then runs 149 times at 16 ms,
    // which makes 150 frames and 2384 ms, within 0.1 of 2.4 seconds.
    int frames = 1;
    for (now = 0; long150.characterCount() < 150; ++frames)
        long150.frame(now += 16);
    EXPECT_EQ(frames, 150);
    EXPECT_NEAR(now / 1000.0, 2.4, 0.1);
}

TEST_F(KitWidgets, Screenshots)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        resizeWindow(size);
        // One page holds the whole scene, so deleting it at the end of the round clears the window
        // for the next size.
        auto *page = new QWidget(window.get());
        page->setGeometry(window->rect());
        auto *layout = new QVBoxLayout(page);
        auto *title = new QFrame;
        title->setStyleSheet(QStringLiteral("background: #1A237E;"));
        (new QHBoxLayout(title))->addWidget(new ScreenTitle(QStringLiteral("Purchase Order 1042")));
        layout->addWidget(title);
        auto *tiles = new QHBoxLayout;
        tiles->addWidget(new ZanMenuButtonContainer(new RoundedBox({.icon = QStringLiteral("inventory_2"),
                                                                    .label = QStringLiteral("Items")})));
        // The three tiles show the plain form, the one with a menu, and the one with three lines
        // of text.
        tiles->addWidget(new ZanMenuButtonContainer(new RoundedBox(
            {.icon = QStringLiteral("local_shipping"), .label = QStringLiteral("Receipts"),
             .callBack = [](RoundedBoxTap) -> QCoro::Task<> { co_return; },
             .displayType = RoundedBoxDisplayType::withMenu})));
        tiles->addWidget(new ZanMenuButtonContainer(new RoundedBox(
            {.label = QStringLiteral("Hex Bolt M8"), .secondLine = QStringLiteral("EA/100"),
             .thirdLine = QStringLiteral("0.12 USD"), .displayType = RoundedBoxDisplayType::withOwnCallBack})));
        tiles->addStretch(1);
        layout->addLayout(tiles);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(new PanelButton(QStringLiteral("Save"), nullptr, 140, false, KitStyle::green));
        buttons->addWidget(new PanelButton(QStringLiteral("Cancel"), nullptr, 140));
        buttons->addStretch(1);
        layout->addWidget(new PanelBox(600, QStringLiteral("Request"), new QLabel(QStringLiteral("GET /items"))));
        layout->addLayout(buttons);
        const auto noop = []() -> QCoro::Task<> { co_return; };
        // All row operations are given so that the row controls appear, and row 1 of 3 has both
        // arrows enabled. The stretch of 1 gives the stepper the spare height.
        layout->addWidget(new StepperForm(steps(3), {.lastStepAction = noop,
                                                     .showNextRow = noop,
                                                     .formEntityType = FormEntityType::multiple,
                                                     .showPreviousRow = noop,
                                                     .showRow = [](int) -> QCoro::Task<> { co_return; },
                                                     .addNewRow = noop,
                                                     .duplicateRow = noop,
                                                     .currentRow = 1,
                                                     .noOfRows = 3}),
                          1);
        auto *message = new AnimatedMessage(ZandoroApplicationService::progressTexts(), 120);
        // 1500 ms is well before the change at 15000, so the picture shows the first hint.
        message->frame(1500);
        layout->addWidget(message);
        page->show();
        grab(QStringLiteral("kit_widgets_") + QString::number(size.width()));
        delete page;
    }
}

} // namespace
