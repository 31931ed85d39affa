/*
 * Tests the text-like form fields: plain and two-line text, scanning, the organisation check of an
 * item, the list of values with its popup and type-ahead, and the search field with its condition.
 * A test shows a GenericFormField for a field and a record, acts like a user and reads the record.
 * In the text fields, typing goes to fieldTexts first, and leaving the input carries it on to
 * formData and changedData. Answers of dialogs, scanner and look-ups are preset in the fixture's
 * fakes before the step that needs them.
 */
#include "fields_fixture.h"

#include "core/form/field_quick_search.h"
#include "core/foundation/timer_wait.h"
#include "core/shell/global_states.h"
#include "ui/fields/deferred_select_input.h"
#include "ui/fields/search_form_field.h"
#include "ui/fields/text_field_with_scanner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QtMath>
#include <QToolButton>

namespace {

using TextFields = FieldWidgetTest;

// Null if the control shows another kind of widget.
TextFieldWithScanner *textOf(GenericFormField *control)
{
    return dynamic_cast<TextFieldWithScanner *>(control->controlWidget());
}

TEST_F(TextFields, TypingMarksTheFieldAndLeavingWritesTheRecordAndRunsTheFormula)
{
    auto qty = field(QStringLiteral("Qty"), InputType::number);
    qty->fieldFormula = QStringLiteral("{{Total}}={{Qty}}*2");
    auto rec = record({{"Qty", "1"}});
    int formulaRuns = 0;
    // set() returns the handler it replaces. This one refers to locals of the test, so the
    // previous handler must be back before the test returns.
    auto previous = FieldFormulas::set([&](auto f, auto r, auto top) {
        ++formulaRuns;
        EXPECT_EQ(f, qty);
        EXPECT_EQ(r, rec);
        // The field sits directly in the record, so the record and the top record are the same
        // object.
        EXPECT_EQ(top, rec);
    });
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(qty, rec)));
    auto *input = control->findChild<QLineEdit *>(QStringLiteral("textInput"));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->text(), QStringLiteral("1"));
    // Without the selection the key would be added to the "1" already shown and would not replace
    // it.
    input->selectAll();
    QTest::keyClicks(input, QStringLiteral("7"));
    EXPECT_TRUE(rec->fieldTexts->isChanged(*qty));
    EXPECT_EQ(rec->fieldTexts->text(*qty), QStringLiteral("7"));
    EXPECT_EQ((*rec->formData)["Qty"], "1") << "nothing is written while typing";
    leaveInput(input);
    EXPECT_EQ((*rec->formData)["Qty"], "7");
    EXPECT_EQ((*rec->changedData)["Qty"], "7");
    // Counted after both typing and leaving, so the whole edit runs the formula once.
    EXPECT_EQ(formulaRuns, 1);
    FieldFormulas::set(previous);
}

TEST_F(TextFields, ARequiredFieldReportsItsMarkedLabel)
{
    FieldArgs args;
    args.eName = QStringLiteral("qty");
    args.eLabel = QStringLiteral("Quantity");
    args.isRequired = true;
    std::unique_ptr<GenericFormField> control(show(args));
    // The exact text matters: the label with its star, two spaces, and a space at the end.
    EXPECT_EQ(control->validationMessage(), QStringLiteral("Quantity*  is required "));
}

TEST_F(TextFields, ANullTextIsShownEmptyAndATableCellHasNoLabelOrCamera)
{
    auto note = field(QStringLiteral("note"), InputType::textField);
    auto noted = record();
    // The word NULL as a text counts as no value, so the input must stay empty and not show the
    // four letters.
    noted->fieldTexts->setText(*note, QStringLiteral("NULL"));
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(note, noted)));
    EXPECT_TRUE(control->findChild<QLineEdit *>(QStringLiteral("textInput"))->text().isEmpty());
    EXPECT_TRUE(textOf(control.get())->isScannerShown());

    FieldArgs cell = FieldArgs::forField(field(QStringLiteral("note"), InputType::textField), record());
    // The same kind of field as above; only the table display takes away the scan button and the
    // label.
    cell.resultDisplayType = ResultDisplayType::TABLE;
    std::unique_ptr<GenericFormField> inCell(show(cell));
    EXPECT_FALSE(textOf(inCell.get())->isScannerShown());
    EXPECT_EQ(inCell->findChild<QLabel *>(QStringLiteral("fieldLabel")), nullptr);
}

// Two lines for a text over 40 characters or a length limit over 300, never three; the taller
// look from 36 characters or any line break.
TEST_F(TextFields, LinesAndHeightFollowTheTextAndTheLengthLimit)
{
    struct Case {
        const char *name;
        QString text;
        std::optional<int> maxLength;
        // Lines and height are separate rules. 36 to 40 characters are tall on one line, while a
        // limit of 301 gives two lines without the taller look for a short text.
        int lines;
        bool tall;
    };
    const Case cases[] = {
        {"35 characters", QString(35, QLatin1Char('x')), std::nullopt, 1, false},
        {"36 characters", QString(36, QLatin1Char('x')), std::nullopt, 1, true},
        {"exactly 40 characters", QString(40, QLatin1Char('x')), std::nullopt, 1, true},
        {"41 characters", QString(41, QLatin1Char('x')), std::nullopt, 2, true},
        {"a very long text", QString(500, QLatin1Char('x')), std::nullopt, 2, true},
        {"a line break", QStringLiteral("a\nb"), std::nullopt, 1, true},
        {"a length limit of 300", QStringLiteral("short"), 300, 1, false},
        {"a length limit of 301", QStringLiteral("short"), 301, 2, false},
    };
    // Taken from the cases that are neither tall nor two-line, and 0 until one has run. Such a
    // case must come first in the table, or the height comparison is skipped for the tall cases
    // before it.
    int oneLineHeight = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto note = field(QStringLiteral("note"), InputType::textField);
        note->maxLength = c.maxLength;
        auto rec = record();
        rec->fieldTexts->setText(*note, c.text);
        FieldArgs args = FieldArgs::forField(note, rec);
        std::unique_ptr<GenericFormField> control(show(args));
        TextFieldWithScanner *text = textOf(control.get());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->isTall(), c.tall);
        // A control holds either the one-line or the two-line input, and the accessor of the other
        // gives null.
        if (c.lines == 1) {
            ASSERT_TRUE(text->input());
            EXPECT_FALSE(text->twoLineInput());
            // The text with a line break is checked only for its lines and height, not for how the
            // one-line input holds it.
            if (!c.text.contains(QLatin1Char('\n')))
                EXPECT_EQ(text->input()->text(), c.text);
            if (!c.tall)
                oneLineHeight = text->height();
        } else {
            QPlainTextEdit *two = text->twoLineInput();
            ASSERT_TRUE(two);
            EXPECT_FALSE(text->input());
            EXPECT_EQ(two->toPlainText(), c.text);
            const int line = QFontMetrics(two->font()).lineSpacing();
            // The document margin lies above and below the text, so it counts twice. With a line
            // spacing of 16 and a margin of 4, the visible height has to be from 40 to 55.
            const int margins = qCeil(2 * two->document()->documentMargin());
            EXPECT_GE(two->viewport()->height(), 2 * line + margins) << "two lines are shown";
            EXPECT_LT(two->viewport()->height(), 3 * line + margins) << "never three";
        }
        if (c.tall && oneLineHeight > 0)
            EXPECT_GT(text->height(), oneLineHeight) << "the taller look";
    }

    // Typing into the two lines marks the field and reaches the record when the input is left.
    auto note = field(QStringLiteral("note"), InputType::textField);
    auto rec = record({{"note", "x"}});
    // The pending text differs from the "x" in formData and is the one shown: its 41 characters
    // are what makes the control choose two lines.
    rec->fieldTexts->setText(*note, QString(41, QLatin1Char('a')));
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(note, rec)));
    QPlainTextEdit *two = textOf(control.get())->twoLineInput();
    ASSERT_TRUE(two);
    // Puts the cursor behind the last character, so that the "b" is appended.
    two->moveCursor(QTextCursor::End);
    QTest::keyClicks(two, QStringLiteral("b"));
    EXPECT_TRUE(rec->fieldTexts->isChanged(*note));
    EXPECT_EQ(rec->fieldTexts->text(*note), QString(41, QLatin1Char('a')) + QStringLiteral("b"));
    leaveInput(two);
    EXPECT_EQ((*rec->formData)["note"], (QString(41, QLatin1Char('a')) + QStringLiteral("b")).toStdString());
}

TEST_F(TextFields, ScanningOnADesktopSaysTheScannerIsNotAvailable)
{
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(field(QStringLiteral("lot"), InputType::textField), record())));
    QTest::mouseClick(control->findChild<QToolButton *>(QStringLiteral("scanButton")), Qt::LeftButton);
    // The click starts the scan without giving the test a task to await, so the event loop gets a
    // short turn to let it finish.
    QTest::qWait(1);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Scanner not available"));
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Scan is available on mobile devices"));
    // The refusal comes before the scanner is asked, not after a failed scan.
    EXPECT_EQ(scanner.scans, 0);
}

TEST_F(TextFields, OnAPhoneTheScanFillsTheFieldAndASecondScanReplacesIt)
{
    // Makes the platform report a mobile device. The former check goes into the fixture's member,
    // from which TearDown restores it even if this test stops early.
    previousMobileCheck = Platform::setMobileCheck([] { return true; });
    auto lot = field(QStringLiteral("lot"), InputType::textField);
    auto rec = record();
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(lot, rec)));
    auto *text = textOf(control.get());
    scanner.text = QStringLiteral("LOT-1");
    awaitTask(text->scan());
    scanner.text = QStringLiteral("LOT-2");
    // The second scan replaces the text; appending would give LOT-1LOT-2.
    awaitTask(text->scan());
    EXPECT_EQ(rec->fieldTexts->text(*lot), QStringLiteral("LOT-2"));
    EXPECT_TRUE(rec->fieldTexts->isChanged(*lot));
    // No text stands for a scan without a result, which has to leave the field as it is.
    scanner.text.reset();
    awaitTask(text->scan());
    EXPECT_EQ(rec->fieldTexts->text(*lot), QStringLiteral("LOT-2"));
}

// ---- organisation check ----

class GatedCheck : public ItemOrganisationCheck {
public:
    // False means that no organisation is set, which makes the field drop the item.
    bool answer = false;
    std::vector<QString> checked;
    QCoro::Task<bool> assignValidation(std::shared_ptr<FormHeader>, QString, QString text, QObject *, QString) override
    {
        // Noted before the wait, so the list shows which texts were checked, in the order the
        // checks began.
        checked.push_back(text);
        // Keeps the check open for 40 ms, time enough for a test to type on before the answer
        // arrives.
        co_await task::waitFor(std::chrono::milliseconds(40));
        co_return answer;
    }
};

// An answer counts only for the text it was asked about. The check of A1 ends when the input
// already holds A1B2, so nothing is emptied; the check of A1B2 ends with that text still there, so
// the item is removed.
TEST_F(TextFields, AnItemBeforeAnyOrganisationIsEmptiedButALateCheckSparesANewerValue)
{
    GatedCheck check;
    // The check is declared before the control and so outlives it; TearDown clears the pointer in
    // the holder.
    ItemOrganisationChecks::set(&check);
    auto item = field(QStringLiteral("Item"), InputType::textField);
    auto rec = record();
    // The field belongs to row 1 of lines, so its change is stored under lines, "1", Item and not
    // at the top of the record.
    FieldArgs args = FieldArgs::forField(item, rec, FieldPlace{.entityPath = QStringLiteral("lines"), .index = 1});
    std::unique_ptr<GenericFormField> control(show(args));
    auto *input = control->findChild<QLineEdit *>(QStringLiteral("textInput"));

    QTest::keyClicks(input, QStringLiteral("A1"));
    leaveInput(input);
    QTest::keyClicks(input, QStringLiteral("B2")); // typed on while the check of A1 runs
    // 150 ms is well beyond the 40 ms of the check, so its answer has surely been handled by the
    // next line.
    QTest::qWait(150); // the check of A1 answers "no organisation" meanwhile
    EXPECT_EQ(input->text(), QStringLiteral("A1B2"));
    EXPECT_EQ(rec->fieldTexts->text(*item), QStringLiteral("A1B2"));

    leaveInput(input);
    waitFor([&] { return input->text().isEmpty(); });
    EXPECT_TRUE(input->text().isEmpty());
    // The emptied item is recorded as a change to an empty text, not dropped from the changes.
    EXPECT_EQ((*rec->changedData)["lines"]["1"]["Item"], "");
    EXPECT_EQ(check.checked, (std::vector<QString>{"A1", "A1B2"}));
}

// ---- list of values ----

class LovFields : public FieldWidgetTest {
protected:
    // Sets up an item field with a list of values and a neighbouring Description field. Both are
    // in the record's formFields, where the popup's answer can find the neighbour to fill.
    void SetUp() override
    {
        FieldWidgetTest::SetUp();
        item = field(QStringLiteral("ItemNumber"), InputType::defferedSelect);
        item->lovHrefPath = QStringLiteral("items/{{code}}");
        item->selectPathCodeFieldName = QStringLiteral("ItemNumber");
        item->selectPathCodeFieldLabel = QStringLiteral("ItemNumber|Description");
        description = field(QStringLiteral("Description"), InputType::textField);
        // The code holds characters that have a meaning in a URL, so a path built without encoding
        // would differ visibly.
        rec = record({{"code", "A/../x?y#'"}});
        rec->formFields->push_back(item);
        rec->formFields->push_back(description);
    }
    std::shared_ptr<MenuFormField> item, description;
    std::shared_ptr<FormHeader> rec;
};

// Takes one pick through the real button. The row names its column vvDescription, and the field
// Description still gets "Bolt", so the vv prefix is ignored in matching.
TEST_F(LovFields, ThePopupGetsTheEncodedPathAndTheChosenRowFillsTheRecord)
{
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(item, rec)));
    auto *text = textOf(control.get());
    EXPECT_TRUE(text->isLovButtonShown());
    dialogs.lovPicks.push_back(LovPick{LovChoice{Value{{"ItemNumber", "A100"}, {"vvDescription", "Bolt"}}, "A100"}, false});
    QTest::mouseClick(control->findChild<QToolButton *>(QStringLiteral("lovButton")), Qt::LeftButton);
    // The click leaves no task to await, so the test polls until the chosen text has arrived.
    waitFor([&] { return rec->fieldTexts->text(*item) == QStringLiteral("A100"); });
    ASSERT_EQ(dialogs.calls.size(), 1u);
    // The slash becomes %2F, the question mark %3F, the hash %23 and the quote %27, while the dots
    // stay. The value thus remains a single path segment.
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("items/A%2F..%2Fx%3Fy%23%27"));
    EXPECT_EQ((*rec->formData)["code"], "A/../x?y#'") << "the record is untouched by the look-up";
    EXPECT_EQ(rec->fieldTexts->text(*item), QStringLiteral("A100"));
    EXPECT_TRUE(rec->fieldTexts->isFromLookup(*item));
    EXPECT_EQ(rec->fieldTexts->text(*description), QStringLiteral("Bolt"));
    // No input was left here: applying the pick runs the same step as a focus loss, and it must
    // come after the text is set or it would write the old value.
    EXPECT_EQ((*rec->formData)["ItemNumber"], "A100") << "the focus-loss step saw the chosen text";
    EXPECT_EQ((*rec->changedData)["Description"], "Bolt");
}

TEST_F(LovFields, CancelChangesNothingAndARefusedValueOpensNoPopup)
{
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(item, rec)));
    // No choice and the cancelled flag: the same answer the Cancel button gives.
    dialogs.lovPicks.push_back(LovPick{std::nullopt, true});
    awaitTask(textOf(control.get())->fetchDeferredSelectPopup(QStringLiteral("Item")));
    EXPECT_FALSE(rec->fieldTexts->isChanged(*item));
    EXPECT_TRUE(rec->fieldTexts->text(*description).isEmpty());

    // The code now goes into a query condition, where its semicolon would start a second
    // condition. The look-up is refused with a message instead.
    item->lovHrefPath = QStringLiteral("itemsV2?q=ItemNumber={{code}}");
    (*rec->formData)["code"] = "A1;OrganizationId=1";
    std::unique_ptr<GenericFormField> refused(show(FieldArgs::forField(item, rec)));
    awaitTask(textOf(refused.get())->fetchDeferredSelectPopup(QStringLiteral("Item")));
    // The first entry is from the cancelled popup and the second is the refusal, so the second
    // attempt did not open a popup.
    EXPECT_EQ(dialogs.operations(), (QStringList{"showRestMessage", "showDialogMessage"}));
    EXPECT_EQ(dialogs.calls.back().title, QStringLiteral("Action not allowed"));
}

TEST_F(LovFields, OnlyCurrentFieldLeavesTheOthersAlone)
{
    // The marker takes the first place in the label list. The row still carries a Description, so
    // the neighbour stays empty because of the marker and not for lack of data.
    item->selectPathCodeFieldLabel = QStringLiteral("QV_ONLY_CURRENT_FIELD|Description");
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(item, rec)));
    dialogs.lovPicks.push_back(LovPick{LovChoice{Value{{"ItemNumber", "A100"}, {"Description", "Bolt"}}, "A100"}, false});
    awaitTask(textOf(control.get())->fetchDeferredSelectPopup(QStringLiteral("Item")));
    EXPECT_EQ(rec->fieldTexts->text(*item), QStringLiteral("A100"));
    EXPECT_TRUE(rec->fieldTexts->text(*description).isEmpty());
    EXPECT_FALSE(rec->formData->contains("ItemNumber")) << "the focus-loss step is skipped";
}

// The type-ahead input of an editable deferred-select field, leaving after typing.
struct LeaveCase {
    const char *title;
    LovValueMap found;
    QString typed;
    // Expected both in the record and in the input, which must not drift apart.
    QString expected;
};

class TypeAheadLeave : public LovFields, public testing::WithParamInterface<LeaveCase> {};

// Leaving after typing settles the value: a single suggestion is taken whatever was typed, among
// several only a code equal to the typed text is taken, and otherwise the field is emptied.
TEST_P(TypeAheadLeave, AppliesOnlyAnUnambiguousSuggestion)
{
    const LeaveCase &c = GetParam();
    // The type-ahead input appears only when the flag is explicitly false; left unset, the field
    // keeps the plain input.
    item->isReadonly = false;
    search.answer = c.found;
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(item, rec)));
    auto *typeAhead = control->findChild<DeferredSelectInput *>();
    ASSERT_TRUE(typeAhead) << c.title;
    QTest::mouseClick(typeAhead->input(), Qt::LeftButton);
    QTest::keyClicks(typeAhead->input(), c.typed);
    // The look-up is awaited directly, so the suggestions are in place before the input is left.
    awaitTask(typeAhead->lookUp());
    // The fake ignores the typed text and returns its whole list, so choosing among the rows is
    // left to the control.
    EXPECT_EQ(typeAhead->suggestions().size(), c.found.size()) << c.title;
    leaveInput(typeAhead->input());
    EXPECT_EQ(rec->fieldTexts->text(*item), c.expected) << c.title;
    EXPECT_EQ(typeAhead->input()->text(), c.expected) << c.title;
}

// A1 is a full code and also the beginning of A100 and A10, so the case that types A1 passes only
// if an equal code wins over codes that merely start with it.
const LovValueMap threeRows{{Value{{"ItemNumber", "A100"}, {"Description", "Bolt"}}, "A100 Bolt"},
                            {Value{{"ItemNumber", "A1"}, {"Description", "Nut"}}, "A1 Nut"},
                            {Value{{"ItemNumber", "A10"}, {"Description", "Pin"}}, "A10 Pin"}};

// The cases are named by index, as the titles contain spaces and punctuation that a test name may
// not have.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypeAheadLeave,
    testing::Values(LeaveCase{"one suggestion is applied", {threeRows[0]}, "A", "A100"},
                    LeaveCase{"three suggestions and no exact code: emptied", threeRows, "A", ""},
                    LeaveCase{"three suggestions, one with the typed code", threeRows, "A1", "A1"},
                    LeaveCase{"nothing found: emptied", {}, "Q", ""}),
    [](const testing::TestParamInfo<LeaveCase> &info) { return "case" + std::to_string(info.index); });

// Three suggestions would be ambiguous after typing and empty the field. Without typing, leaving
// must not apply that rule, so the value stays.
TEST_F(LovFields, PassingThroughWithoutTypingKeepsTheValue)
{
    item->isReadonly = false;
    rec->fieldTexts->setText(*item, QStringLiteral("A100"));
    search.answer = threeRows;
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(item, rec)));
    auto *typeAhead = control->findChild<DeferredSelectInput *>();
    QTest::mouseClick(typeAhead->input(), Qt::LeftButton);
    leaveInput(typeAhead->input());
    EXPECT_EQ(rec->fieldTexts->text(*item), QStringLiteral("A100"));
}

TEST_F(LovFields, TypingSearchesQuicklyWithTheTypedText)
{
    // Notes the queries and finds nothing, so no result can change the field during the test.
    class RecordingSearch : public QuickSearchService {
    public:
        std::vector<Value> queries;
        QCoro::Task<std::vector<Value>> getSearchResult(QObject *, Value query) override
        {
            queries.push_back(query);
            co_return std::vector<Value>{};
        }
    } quick;
    QuickSearchServices::set(&quick);
    std::unique_ptr<GenericFormField> control(show(FieldArgs::forField(item, rec)));
    auto *input = control->findChild<QLineEdit *>(QStringLiteral("textInput"));
    ASSERT_TRUE(input) << "a deferred select without an explicit editable flag keeps the plain input";
    // The text grows from "b" to "bolt5", and only the fifth character makes it long enough to
    // search.
    QTest::keyClicks(input, QStringLiteral("bolt5"));
    waitFor([&] { return !quick.queries.empty(); });
    // The service is a local, so it is taken out before the first assertion that could end the
    // test early.
    QuickSearchServices::set(nullptr);
    ASSERT_EQ(quick.queries.size(), 1u) << "four characters start no search";
    EXPECT_EQ(quick.queries[0]["quickSearchValue"], "bolt5");
}

// ---- search condition ----

TEST_F(TextFields, AConditionAndAValueAreRecordedPerRowAndShownAgain)
{
    // The conditions have a header of their own, apart from the record that takes the values.
    auto criteria = FormHeader::noParams();
    criteria->entityPath = QStringLiteral("search_criteria");
    criteria->formData = std::make_shared<Value>(Value::object());
    auto values = record();
    FieldArgs args;
    args.eName = QStringLiteral("Status");
    args.inputType = InputType::searchField;
    args.entityFormField = field(QStringLiteral("Status"), InputType::searchField);
    args.formHeader = values;
    args.searchCriteriaHeader = criteria;
    args.entityPath = QStringLiteral("orders");
    std::unique_ptr<GenericFormField> control(show(args));
    auto *conditions = control->findChild<QComboBox *>(QStringLiteral("conditionSelect"));
    ASSERT_TRUE(conditions);
    EXPECT_EQ(conditions->count(), 14);
    const int startsWith = conditions->findData(QStringLiteral("STARTS_WITH"));
    EXPECT_EQ(conditions->itemText(startsWith), QStringLiteral("Starts"));
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    Q_EMIT conditions->activated(startsWith);
    // No row index was given, so the condition is kept under row "0".
    EXPECT_EQ((*criteria->changedData)["search_criteria"]["0"]["Status"], "STARTS_WITH");
    QTest::keyClicks(control->findChild<QLineEdit *>(QStringLiteral("searchInput")), QStringLiteral("OP"));
    // Read without leaving the input: a search field writes its value while typing, unlike the
    // text fields above.
    EXPECT_EQ((*values->changedData)["orders"]["0"]["Status"], "OP");

    // Built from the same arguments, so the condition it shows can only have been read back from
    // the criteria header.
    std::unique_ptr<GenericFormField> again(show(args));
    EXPECT_EQ(again->findChild<QComboBox *>(QStringLiteral("conditionSelect"))->currentData().toString(),
              QStringLiteral("STARTS_WITH"));
}

TEST_F(TextFields, AReadOnlySearchFieldHasNoButtons)
{
    FieldArgs args;
    args.eName = QStringLiteral("Status");
    args.inputType = InputType::searchField;
    args.entityFormField = field(QStringLiteral("Status"), InputType::searchField);
    // The list path is what gives the field its list button. The first control proves that it
    // shows, so its absence in the second comes from isReadonly.
    args.defferedSelectListPath = QStringLiteral("statuses");
    std::unique_ptr<GenericFormField> open(show(args));
    EXPECT_TRUE(open->findChild<QToolButton *>(QStringLiteral("lovButton"))->isVisible());
    args.isReadonly = true;
    std::unique_ptr<GenericFormField> readOnly(show(args));
    // Both buttons still exist in the read-only control and are only hidden, so findChild gives a
    // pointer that can be followed.
    EXPECT_FALSE(readOnly->findChild<QToolButton *>(QStringLiteral("lovButton"))->isVisible());
    EXPECT_FALSE(readOnly->findChild<QToolButton *>(QStringLiteral("scanButton"))->isVisible());
}

} // namespace
