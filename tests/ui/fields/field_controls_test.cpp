/*
 * Exercises the form field widget kind by kind: which control it builds, how a user's action
 * travels into the record, and when an action is refused. A typical test fills the arguments,
 * shows the field through the fixture, acts by click, signal or direct call, then compares the
 * record's texts, form data and changed data. Pickers and confirmations are scripted, so their
 * answers must be queued before the action that asks for them. Actions run as coroutines, so tests
 * wait or turn the event loop before reading results.
 */
#include "fields_fixture.h"

#include "core/form/field_quick_search.h"
#include "core/foundation/timer_wait.h"
#include "core/session/settings_state.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"
#include "core/shell/screen_state.h"
#include "ui/fields/button_form_field.h"
#include "ui/fields/date_form_field.h"
#include "ui/fields/search_form_field.h"
#include "ui/fields/select_form_field.h"
#include "ui/fields/switch_form_field.h"
#include "ui/fields/text_field_with_scanner.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/wrap_layout.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using FieldControls = FieldWidgetTest;

// A null widget gives false as well, so a kind that builds no control fails its row in the table
// instead of crashing.
template <class T>
bool isA(QWidget *w)
{
    return dynamic_cast<T *>(w) != nullptr;
}

TEST_F(FieldControls, EachKindBuildsItsControl)
{
    // A field without a kind is expected to become a text field. Several kinds share one control
    // class, so the table pairs a kind with a type check and not with a unique class.
    const std::vector<std::pair<std::optional<InputType>, std::function<bool(QWidget *)>>> rows = {
        {std::nullopt, isA<TextFieldWithScanner>},        {InputType::textField, isA<TextFieldWithScanner>},
        {InputType::number, isA<TextFieldWithScanner>},   {InputType::json, isA<TextFieldWithScanner>},
        {InputType::textWoScan, isA<TextFieldWithScanner>}, {InputType::text, isA<TextFieldWithScanner>},
        {InputType::defferedSelect, isA<TextFieldWithScanner>}, {InputType::button, isA<ButtonFormField>},
        {InputType::switchField, isA<SwitchFormField>},    {InputType::checkBox, isA<SwitchFormField>},
        {InputType::select, isA<SelectFormField>},         {InputType::searchField, isA<SearchFormField>},
        {InputType::date, isA<DateFormField>},             {InputType::dateTime, isA<DateFormField>},
        {InputType::time, isA<DateFormField>},
    };
    for (const auto &[kind, check] : rows) {
        FieldArgs args;
        args.eName = QStringLiteral("f");
        args.inputType = kind;
        args.entityFormField = field(QStringLiteral("f"), kind);
        args.recordFormHeader = record();
        std::unique_ptr<GenericFormField> control(show(args));
        EXPECT_TRUE(check(control->controlWidget())) << toValue(kind).toStdString();
        // The deferred select uses the same text control as plain text, so its cubit is what tells
        // the two apart; the other kinds must not have one.
        EXPECT_EQ(control->deferredSelectCubit() != nullptr, kind == InputType::defferedSelect)
            << toValue(kind).toStdString();
    }
}

// Hiding is stronger than making invisible here: no inner control is built and the size is zero,
// so a layout has nothing to reserve room for.
TEST_F(FieldControls, AHiddenFieldTakesNoRoomWhateverItsKind)
{
    for (const InputType kind : {InputType::textField, InputType::select, InputType::date, InputType::button}) {
        FieldArgs args;
        args.eName = QStringLiteral("f");
        args.inputType = kind;
        args.isHidden = true;
        std::unique_ptr<GenericFormField> control(show(args));
        EXPECT_EQ(control->controlWidget(), nullptr);
        EXPECT_EQ(control->size(), QSize(0, 0));
        EXPECT_FALSE(control->isVisible());
    }
}

// The field is first built without a kind, which gives a text control. New arguments that name a
// date may change the value but must not swap the control for another.
TEST_F(FieldControls, TheKindStaysTheFirstOneAcrossRebuilds)
{
    FieldArgs args;
    args.eName = QStringLiteral("f");
    std::unique_ptr<GenericFormField> control(show(args));
    args.inputType = InputType::date;
    args.eValue = QStringLiteral("x");
    control->setArgs(args);
    EXPECT_TRUE(isA<TextFieldWithScanner>(control->controlWidget()));
    EXPECT_EQ(control->control(), FieldControl::text);
}

// ---- switch ----

TEST_F(FieldControls, AToggleReachesTheRecordAndSurvivesACardRebuild)
{
    auto active = field(QStringLiteral("active"), InputType::switchField);
    auto rec = record({{"active", "1"}});
    std::unique_ptr<GenericFormField> card(new GenericFormField(active, rec, {}, window.get()));
    card->show();
    auto *toggle = card->findChild<ToggleSwitch *>(QStringLiteral("switch"));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isChecked());
    // One click takes the value from "1" to "0", and the three places that hold it, the field
    // text, the form data and the changed data, must agree.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(rec->fieldTexts->text(*active), QStringLiteral("0"));
    EXPECT_EQ((*rec->formData)["active"], "0");
    EXPECT_EQ((*rec->changedData)["active"], "0");

    // The card is built again with a fresh copy of the field, as cards copy definition fields.
    card.reset();
    // A new field object of the same name knows nothing of the click, so an unchecked switch
    // proves that the state is read back from the record.
    auto fresh = field(QStringLiteral("active"), InputType::switchField);
    card.reset(new GenericFormField(fresh, rec, {}, window.get()));
    EXPECT_FALSE(card->findChild<ToggleSwitch *>(QStringLiteral("switch"))->isChecked());
}

TEST_F(FieldControls, AReadOnlyOrFieldlessSwitchDoesNotMove)
{
    FieldArgs args;
    args.eName = QStringLiteral("active");
    args.inputType = InputType::checkBox;
    // The text "true" switches the control on, just as "1" does in the test above.
    args.eValue = QStringLiteral("true");
    std::unique_ptr<GenericFormField> fieldless(show(args));
    auto *toggle = fieldless->findChild<ToggleSwitch *>(QStringLiteral("switch"));
    EXPECT_TRUE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked());

    // With a field definition now present, being read-only is the remaining reason for the switch
    // to stay put.
    args.entityFormField = field(QStringLiteral("active"), InputType::checkBox);
    args.isReadonly = true;
    std::unique_ptr<GenericFormField> readOnly(show(args));
    toggle = readOnly->findChild<ToggleSwitch *>(QStringLiteral("switch"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked());
}

// ---- select ----

FieldArgs statusArgs(const std::shared_ptr<MenuFormField> &f, const std::shared_ptr<FormHeader> &rec)
{
    // Changes the field that is passed in, so the caller's definition carries the list too. The
    // entries keep their written order: index 0 is "O" and index 1 is "C".
    f->selectList = std::make_shared<Value>(Value{{"O", "Open"}, {"C", "Closed"}});
    return FieldArgs::forField(f, rec);
}

TEST_F(FieldControls, ChoosingAnEntryWritesItAtOnce)
{
    auto status = field(QStringLiteral("status"), InputType::select);
    auto rec = record({{"status", "O"}});
    std::unique_ptr<GenericFormField> control(show(statusArgs(status, rec)));
    auto *combo = control->findChild<QComboBox *>(QStringLiteral("select"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("O"));
    combo->setCurrentIndex(1);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is sent by
    // hand to stand for the user picking "Closed".
    Q_EMIT combo->activated(1);
    EXPECT_EQ(rec->fieldTexts->text(*status), QStringLiteral("C"));
    EXPECT_EQ((*rec->formData)["status"], "C");
    EXPECT_EQ((*rec->changedData)["status"], "C");
}

// The list shrinks from two entries to the current one, and a choice that still arrives is
// answered with a message while the record stays unchanged.
TEST_F(FieldControls, AReadOnlySelectOffersItsValueAloneAndRefusesAChange)
{
    auto status = field(QStringLiteral("status"), InputType::select);
    auto rec = record({{"status", "O"}});
    FieldArgs args = statusArgs(status, rec);
    args.isReadonly = true;
    std::unique_ptr<GenericFormField> control(show(args));
    auto *combo = control->findChild<QComboBox *>(QStringLiteral("select"));
    EXPECT_EQ(combo->count(), 1);
    Q_EMIT combo->activated(0);
    // Turns the event loop once so that the message has been recorded before it is read.
    QTest::qWait(1);
    EXPECT_EQ(dialogs.operations(), QStringList{QStringLiteral("showDialogMessage")});
    EXPECT_EQ(dialogs.calls.front().title, QStringLiteral("Action not allowed"));
    EXPECT_FALSE(rec->fieldTexts->isChanged(*status));
    EXPECT_FALSE(control->findChild<QToolButton *>(QStringLiteral("viewAsText"))->isVisible());
}

// The message uses the label and not the field name. Index -1 means that nothing is preselected,
// so a missing choice cannot pass as the first entry.
TEST_F(FieldControls, ARequiredSelectWithoutAChoiceFailsItsCheck)
{
    auto status = field(QStringLiteral("status"), InputType::select);
    FieldArgs args = statusArgs(status, record());
    args.eLabel = QStringLiteral("Status");
    args.isRequired = true;
    std::unique_ptr<GenericFormField> control(show(args));
    EXPECT_EQ(control->validationMessage(), QStringLiteral("* Status is required "));
    EXPECT_EQ(control->findChild<QComboBox *>(QStringLiteral("select"))->currentIndex(), -1);
}

TEST_F(FieldControls, ViewAsTextFieldStaysForTheControlsLife)
{
    auto status = field(QStringLiteral("status"), InputType::select);
    std::unique_ptr<GenericFormField> control(show(statusArgs(status, record())));
    QTest::mouseClick(control->findChild<QToolButton *>(QStringLiteral("viewAsText")), Qt::LeftButton);
    auto *select = dynamic_cast<SelectFormField *>(control->controlWidget());
    ASSERT_TRUE(select->isShownAsText());
    auto *input = control->findChild<QLineEdit *>(QStringLiteral("textInput"));
    ASSERT_TRUE(input);
    QTest::keyClicks(input, QStringLiteral("X9"));
    // Two kinds of refresh follow, a notification to select fields and the same arguments set
    // again. Neither may bring the list back or replace the line edit, or the typed "X9" would be
    // lost.
    ScreenState::changeNotifiers().setSetStateSelectFields(QStringLiteral("later"));
    control->setArgs(control->args());
    EXPECT_TRUE(select->isShownAsText());
    EXPECT_EQ(control->findChild<QLineEdit *>(QStringLiteral("textInput")), input) << "one text input, one controller";
    EXPECT_EQ(input->text(), QStringLiteral("X9"));
}

TEST_F(FieldControls, DependentSelectsRebuildWithTheirNarrowedChoices)
{
    auto country = field(QStringLiteral("country"), InputType::select);
    country->selectList = std::make_shared<Value>(Value{{"US", "United States"}, {"IN", "India"}});
    // Reads as: when the country is "US", the field "state" offers CA and NY. Nothing is listed
    // for "IN".
    country->controlField = std::make_shared<ControlField>(Value{{"state", {{"US", Value::array({"CA", "NY"})}}}}, std::nullopt);
    auto state = field(QStringLiteral("state"), InputType::select);
    // The original list keeps the three states, while selectList is the one that a choice narrows.
    state->originalSelectList = std::make_shared<Value>(Value{{"CA", "California"}, {"NY", "New York"}, {"TX", "Texas"}});
    state->selectList = state->originalSelectList;
    auto rec = record();
    // Both fields join the record's list, because the country refers to its dependent by the name
    // "state" and holds no pointer to it.
    rec->formFields->push_back(country);
    rec->formFields->push_back(state);
    std::unique_ptr<GenericFormField> countryField(show(FieldArgs::forField(country, rec)));
    std::unique_ptr<GenericFormField> stateField(show(FieldArgs::forField(state, rec)));
    auto *states = stateField->findChild<QComboBox *>(QStringLiteral("select"));
    EXPECT_EQ(states->count(), 3);
    // Index 0 is "US", so the three states drop to two and the entry at index 1 becomes New York.
    // The state field is not touched directly: its combo box has to refresh itself.
    Q_EMIT countryField->findChild<QComboBox *>(QStringLiteral("select"))->activated(0);
    EXPECT_EQ(states->count(), 2);
    EXPECT_EQ(states->itemText(1), QStringLiteral("New York"));
}

// ---- date and time ----

TEST_F(FieldControls, APickedDateIsWrittenAndADismissedClockWritesNothing)
{
    auto shipped = field(QStringLiteral("shipped"), InputType::dateTime);
    auto rec = record({{"shipped", "2024-01-02T08:30:00.000+00:00"}});
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(shipped, rec)));
    auto *date = dynamic_cast<DateFormField *>(control->controlWidget());
    ASSERT_TRUE(date);
    EXPECT_EQ(date->input()->text(), QStringLiteral("2024-01-02T08:30:00.000+00:00"));
    EXPECT_TRUE(date->input()->isReadOnly());

    // An empty answer stands for a clock closed without a choice. It comes before the date is
    // picked, so that the record is still untouched when the checks for "nothing written" run.
    pickers.times.push_back(std::nullopt);
    QTest::mouseClick(control->findChild<QToolButton *>(QStringLiteral("clockButton")), Qt::LeftButton);
    QTest::qWait(1);
    // The clock opens on the stored time, 08:30, and not on the current one.
    EXPECT_EQ(pickers.openedOnTime, std::vector<QTime>{QTime(8, 30)});
    EXPECT_FALSE(rec->fieldTexts->isChanged(*shipped));
    EXPECT_FALSE(rec->changedData->contains("shipped"));

    pickers.dates.push_back(QDate(2024, 3, 7));
    QTest::mouseClick(control->findChild<QToolButton *>(QStringLiteral("calendarButton")), Qt::LeftButton);
    QTest::qWait(1);
    EXPECT_EQ(pickers.openedOnDate, std::vector<QDate>{QDate(2024, 1, 2)});
    // The new date is joined to the old time: 2 January at 08:30 becomes 7 March at 08:30. Just
    // the beginning is compared, which leaves the zone suffix open.
    EXPECT_TRUE(date->input()->text().startsWith(QStringLiteral("2024-03-07T08:30:00.000")));
    EXPECT_EQ(value::toQString((*rec->changedData)["shipped"]), date->input()->text());
}

TEST_F(FieldControls, AReadOnlyDateOrOneWithoutARecordOffersNoPicker)
{
    auto due = field(QStringLiteral("due"), InputType::date);
    // Without a record there is nowhere to write a picked date.
    FieldArgs args = FieldArgs::forField(due, nullptr);
    std::unique_ptr<GenericFormField> control(show(args));
    EXPECT_FALSE(control->findChild<QToolButton *>(QStringLiteral("calendarButton"))->isEnabled());
    auto *date = dynamic_cast<DateFormField *>(control->controlWidget());
    // Calls the picker method directly, past the disabled button, to show that the method itself
    // refuses as well.
    awaitTask(date->pickDate());
    EXPECT_TRUE(pickers.openedOnDate.empty());
}

// ---- button ----

TEST_F(FieldControls, PressesWhileTheActionRunsAreIgnored)
{
    int runs = 0;
    std::vector<QString> arguments;
    FieldArgs args;
    args.eName = QStringLiteral("post");
    args.inputType = InputType::button;
    args.buttonPath = QStringLiteral("/post");
    args.application = QStringLiteral("ignored: the path wins");
    args.buttonFunction = [&runs, &arguments](QObject *, std::any argument) -> QCoro::Task<void> {
        ++runs;
        // The any_cast throws unless the argument is exactly a QString, so this also pins down the
        // type that the button passes.
        arguments.push_back(std::any_cast<QString>(argument));
        // Keeps the action running for 50 ms, long enough for the second click to arrive while it
        // is still busy.
        co_await task::waitFor(std::chrono::milliseconds(50));
    };
    std::unique_ptr<GenericFormField> control(show(args));
    auto *button = control->findChild<QPushButton *>(QStringLiteral("button"));
    // No label was given, so the button shows the field's name.
    EXPECT_EQ(button->text(), QStringLiteral("post"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    auto *buttonField = dynamic_cast<ButtonFormField *>(control->controlWidget());
    waitFor([&] { return !buttonField->isRunning(); });
    QTest::mouseClick(button, Qt::LeftButton);
    waitFor([&] { return !buttonField->isRunning(); });
    // Three clicks give two runs: the second click falls into the first run and is dropped, the
    // third comes after it has ended. Both runs receive the path, although an application was set
    // too.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(arguments, (std::vector<QString>{"/post", "/post"}));
}

// Button boxes in a wrapping row of a window that narrows from a desktop's width to a phone's:
// 400 wide while the window is wide, then within the line, and never holding the window wider.
TEST_F(FieldControls, ButtonBoxesFollowTheWindowWidth)
{
    // A window of its own, hiding the fixture's member of the same name, so that this test can
    // resize it freely. It owns the row and the buttons through Qt's parent chain, which is why
    // the raw pointers in the vector need no deleting.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *row = new QWidget;
    auto *wrap = new WrapLayout(row, 24, 0);
    std::vector<GenericFormField *> buttons;
    for (const char *name : {"Export Config Locally", "Reset Config", "createAudio"}) {
        FieldArgs args;
        args.eName = QString::fromLatin1(name);
        args.inputType = InputType::button;
        args.buttonType = ButtonType::href;
        buttons.push_back(new GenericFormField(args));
        wrap->addWidget(buttons.back());
    }
    column->addWidget(row);
    column->addStretch();
    window.resize(1280, 800);
    window.show();
    // Widths settle once the layout has run, so the test waits for the first button before it
    // checks them all.
    waitFor([&] { return buttons.front()->width() >= 400; });
    for (GenericFormField *button : buttons)
        EXPECT_GE(button->width(), 400) << button->args().eName.toStdString();

    window.resize(390, 844);
    waitFor([&] { return buttons.front()->width() < 300; });
    // A minimum above 390 would stop a user from narrowing the window that far, even if the
    // buttons themselves could shrink.
    EXPECT_LE(window.minimumSizeHint().width(), 390);
    for (GenericFormField *button : buttons) {
        EXPECT_LT(button->width(), 300) << button->args().eName.toStdString() << ": keeps its own width";
        // Button positions are relative to the row, so the right edge can be compared with the
        // row's width directly.
        EXPECT_LE(button->geometry().right(), row->width()) << button->args().eName.toStdString();
    }

    // Growing again shows that the narrow width was not kept as a new limit.
    window.resize(1280, 800);
    waitFor([&] { return buttons.front()->width() >= 400; });
    EXPECT_GE(buttons.front()->width(), 400) << "wide again";
}

// A filled form button is painted in its own colours: the scheme's button colour, or, read-only,
// a faded black that is still dark, its text white either way (not the light grey of a generic
// disabled button, which a read-only button of a form never showed).
TEST_F(FieldControls, AFilledButtonKeepsItsColoursWhenReadOnly)
{
    struct Case {
        bool readOnly;
        QColor background;
    };
    for (const Case &c : {Case{false, SettingsState::schemeColor(QStringLiteral("button"))},
                          Case{true, QColor(0, 0, 0, 138)}}) {
        FieldArgs args;
        args.eName = QStringLiteral("Approve");
        args.inputType = InputType::button;
        args.isReadonly = c.readOnly;
        std::unique_ptr<GenericFormField> control(show(args));
        auto *button = control->findChild<FilledButton *>(QStringLiteral("button"));
        ASSERT_TRUE(button) << c.readOnly;
        EXPECT_EQ(button->isEnabled(), !c.readOnly);
        // No style sheet is set on the button, so the colours checked below come from the button's
        // own properties.
        EXPECT_EQ(button->styleSheet(), QString());
        EXPECT_EQ(button->text(), "Approve");
        EXPECT_EQ(button->background(), c.background) << c.readOnly;
        EXPECT_EQ(button->foreground(), QColor(Qt::white)) << c.readOnly;
        EXPECT_EQ(button->font().pixelSize(), qRound(DeviceDetails::fieldTextWhite().size));
        const QImage painted = button->grab().toImage();
        // The sample point lies near the left edge at half height, away from the middle of the
        // button. Black with alpha 138 over white gives 255 - 138 = 117, which is below 140.
        EXPECT_LT(qGray(painted.pixel(4, painted.height() / 2)), 140) << "a dark fill, read-only " << c.readOnly;
    }
}

TEST_F(FieldControls, ConfirmationNoCancelsYesRunsOnce)
{
    int runs = 0;
    FieldArgs args;
    args.eName = QStringLiteral("approve");
    args.inputType = InputType::button;
    args.isConfirmationRequired = true;
    args.buttonType = ButtonType::href;
    args.buttonFunction = [&runs](QObject *, std::any argument) -> QCoro::Task<void> {
        // Neither a path nor an application is set, so the action receives an empty argument.
        EXPECT_FALSE(argument.has_value());
        ++runs;
        co_return;
    };
    std::unique_ptr<GenericFormField> control(show(args));
    auto *buttonField = dynamic_cast<ButtonFormField *>(control->controlWidget());
    // No answer has been queued yet, and this must count as a refusal: the action does not run and
    // a notice reports the cancellation.
    awaitTask(buttonField->onPressed());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("Do you really want to approve"));
    EXPECT_EQ(notices.snacks, QStringList{QStringLiteral("approve action is cancelled")});
    // The queued Yes serves the next press, which then runs the action exactly once.
    dialogs.confirmAnswers.push_back(UserAction::Yes);
    awaitTask(buttonField->onPressed());
    EXPECT_EQ(runs, 1);

    args.isReadonly = true;
    std::unique_ptr<GenericFormField> readOnly(show(args));
    // The method is called directly because a read-only button is disabled and would swallow a
    // mouse click. The count has to stay at 1.
    awaitTask(dynamic_cast<ButtonFormField *>(readOnly->controlWidget())->onPressed());
    EXPECT_EQ(runs, 1);
}

} // namespace
