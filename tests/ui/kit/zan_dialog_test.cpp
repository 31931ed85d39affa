/*
 * Drives the dialogs the way a user does: a call opens the dialog and hands back a task or a
 * pop-up handle, the test finds widgets by object name and presses, taps outside or goes back, and
 * then awaits the task for the answer. The action has to come before the await, since the task
 * ends only once the dialog is closed. Where dialogs are stacked, the number still open shows
 * which one went. The delete tests hand in a fake deletion that counts its runs, so they can tell
 * a request that was made from one that was not.
 */
#include "kit_fixture.h"

#include "core/connectors/http_error.h"
#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/shell/delete_outcome.h"
#include "support/await_task.h"
#include "support/event_waits.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/embedded_dialogs.h"
#include "ui/kit/file_upload.h"
#include "ui/kit/zan_dialog.h"

#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>

namespace {

// Adds only a suite name to KitWindowTest, and is the base of DeleteDialogs, which needs the same
// window and helpers.
class ZanDialogs : public KitWindowTest {};

QString labelText(QWidget *w)
{
    // The cast gives null for a null widget as well as for one that is no label, so a failed
    // lookup ends as a text mismatch and not as a crash.
    auto *label = qobject_cast<QLabel *>(w);
    return label ? label->text() : QStringLiteral("<none>");
}

TEST_F(ZanDialogs, ConfirmationAnswersByButtonAndCountsBackAsNo)
{
    // The action is stored as a function because it may run only after the dialog of its round is
    // open.
    struct Case {
        const char *name;
        std::function<void()> act;
        UserAction expected;
    };
    const Case cases[] = {
        {"yes", [this] { press(QStringLiteral("confirmYes")); }, UserAction::Yes},
        {"no", [this] { press(QStringLiteral("confirmNo")); }, UserAction::No},
        {"back", [this] { pressBack(); }, UserAction::No},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = ZanDialog::confirmAction(window.get(), QStringLiteral("Confirm Action"),
                                               QStringLiteral("Do you really want to delete?"));
        c.act();
        EXPECT_EQ(awaitTask(std::move(answer)), c.expected);
        // Lets the events left over from closing run before the open dialogs are counted, so that
        // no round starts on top of the last one's dialog.
        QApplication::processEvents();
        EXPECT_TRUE(dialogs().isEmpty());
    }
}

TEST_F(ZanDialogs, ConfirmationIsModalAndTakesGivenLabelsWithoutChangingAnswers)
{
    auto answer = ZanDialog::confirmAction(window.get(), QStringLiteral("Missing Required Fields"),
                                           QStringLiteral("Save anyway?"), QStringLiteral("Save"),
                                           QStringLiteral("Cancel"));
    // Only the captions change. The buttons keep their object names, and "Save" still answers
    // UserAction::Yes, so callers need not know the wording.
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("confirmYes"))->text(), "Save");
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("confirmNo"))->text(), "Cancel");
    tapOutside();
    ASSERT_EQ(dialogs().size(), 1) << "a tap outside must not close a confirmation";
    grab(QStringLiteral("confirm_1280"));
    press(QStringLiteral("confirmYes"));
    EXPECT_EQ(awaitTask(std::move(answer)), UserAction::Yes);

    // Without captions the buttons fall back to Yes and No.
    auto plain = ZanDialog::confirmAction(window.get(), QStringLiteral("Confirm Action"), QStringLiteral("Sure?"));
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("confirmYes"))->text(), "Yes");
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("confirmNo"))->text(), "No");
    press(QStringLiteral("confirmNo"));
    EXPECT_EQ(awaitTask(std::move(plain)), UserAction::No);
}

TEST_F(ZanDialogs, MessageIsModalTitledActionMessageAndShowsTheChildInsteadOfTheText)
{
    auto done = ZanDialog::showDialogMessage(window.get(), QStringLiteral("Saved."));
    EXPECT_EQ(labelText(find(QStringLiteral("dialogTitle"))), "Action Message");
    EXPECT_EQ(labelText(find(QStringLiteral("dialogMessage"))), "Saved.");
    // A message must be acknowledged: the tap leaves it open, and its task is still waiting until
    // OK is pressed.
    tapOutside();
    EXPECT_EQ(dialogs().size(), 1);
    press(QStringLiteral("dialogOk"));
    awaitTask(std::move(done));

    auto *child = new QLabel(QStringLiteral("child"));
    child->setObjectName(QStringLiteral("customChild"));
    // The text "hidden" is passed along on purpose: with a child given, no dialogMessage label may
    // exist.
    auto withChild = ZanDialog::showDialogMessage(window.get(), QStringLiteral("hidden"), QStringLiteral("Error!"), child);
    EXPECT_EQ(labelText(find(QStringLiteral("dialogTitle"))), "Error!");
    EXPECT_TRUE(find(QStringLiteral("customChild")));
    EXPECT_FALSE(find(QStringLiteral("dialogMessage")));
    // Going back ends the task just as OK does; otherwise the await below would never return.
    pressBack();
    awaitTask(std::move(withChild));
}

TEST_F(ZanDialogs, ProgressPopUpFallsBackForUnusableMessages)
{
    struct Case {
        std::optional<QString> message;
        QString shown;
    };
    // A null string, a missing one, "{}" and "null" in any mix of cases give the standard text. A
    // single blank is kept as it is, so the check does not trim.
    const Case cases[] = {{QStringLiteral("Delete in progress"), QStringLiteral("Delete in progress")},
                          {QString(), QStringLiteral("Checking history and refreshing records.")},
                          {std::nullopt, QStringLiteral("Checking history and refreshing records.")},
                          {QStringLiteral("{}"), QStringLiteral("Checking history and refreshing records.")},
                          {QStringLiteral("NuLL"), QStringLiteral("Checking history and refreshing records.")},
                          {QStringLiteral(" "), QStringLiteral(" ")}};
    for (const Case &c : cases) {
        // Unlike the other calls this one gives a handle and not a task to await: the pop-up stays
        // until the caller closes it or the user dismisses it.
        const auto popUp = ZanDialog::showProgressPopUp(window.get(), c.message);
        EXPECT_EQ(labelText(find(QStringLiteral("progressMessage"))), c.shown);
        EXPECT_EQ(labelText(find(QStringLiteral("dialogTitle"))), "Fetching Data");
        ZanDialog::closeProgressPopUp(popUp);
        QApplication::processEvents();
    }
    const auto titled = ZanDialog::showProgressPopUp(window.get(), QStringLiteral("m"), QStringLiteral("Installing"));
    EXPECT_EQ(labelText(find(QStringLiteral("dialogTitle"))), "Installing");
    EXPECT_DOUBLE_EQ(find<CircularProgress>(QStringLiteral("progressSpinner"))->strokeWidth(),
                     16 * DeviceDetails::fontUnitSize());
    tapOutside();
    // The handle may have become null once the pop-up is gone, or still point to a finished
    // dialog; both count as closed.
    EXPECT_TRUE(!titled || titled->isFinished()) << "a tap outside closes a progress pop-up";
}

// A user who dismisses the pop-up early must not lose the dialog beneath when the work ends.
TEST_F(ZanDialogs, ClosingADismissedProgressPopUpLeavesTheDialogBeneathOpen)
{
    auto beneath = ZanDialog::showDialogMessage(window.get(), QStringLiteral("beneath"));
    const auto popUp = ZanDialog::showProgressPopUp(window.get(), QStringLiteral("working"));
    ASSERT_EQ(dialogs().size(), 2);
    // The tap dismisses the pop-up alone, since the message beneath does not react to taps
    // outside.
    tapOutside();
    QApplication::processEvents();
    // The handle stands for this one pop-up, not for whichever dialog is on top. Closing the
    // topmost instead would take away the message beneath, and the count below would be 0.
    ZanDialog::closeProgressPopUp(popUp);
    QApplication::processEvents();
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(labelText(find(QStringLiteral("dialogMessage"))), "beneath");

    // The service's handle behaves the same, and closes its own pop-up when it goes.
    ZanDialogService service;
    {
        auto handle = service.showProgressPopUp(window.get(), QStringLiteral("again"), std::nullopt);
        EXPECT_TRUE(handle->isOpen());
        EXPECT_EQ(dialogs().size(), 2);
        pressBack();
        EXPECT_FALSE(handle->isOpen());
        // Closing a handle whose pop-up is already gone must do nothing; the count of 1 at the end
        // proves that the message survived it.
        handle->close();
    }
    {
        // Nobody calls close here: the handle closes its pop-up when it is destroyed at the end of
        // the block, so an early return cannot leave one on screen.
        auto handle = service.showProgressPopUp(window.get(), QStringLiteral("scoped"), std::nullopt);
    }
    QApplication::processEvents();
    EXPECT_EQ(dialogs().size(), 1);
    press(QStringLiteral("dialogOk"));
    awaitTask(std::move(beneath));
}

TEST_F(ZanDialogs, ListMessageShowsEachEntryAsTextAndCloses)
{
    // An object without entries still gets its title and subtitle, only no lines.
    auto empty = ZanDialog::showListMessage(window.get(), Value::object());
    EXPECT_EQ(labelText(find(QStringLiteral("listMessageTitle"))), "Action Message");
    EXPECT_EQ(labelText(find(QStringLiteral("listMessageSubtitle"))), "Message received from the server");
    EXPECT_TRUE(topDialog()->findChildren<QWidget *>(QStringLiteral("listMessageLine")).isEmpty());
    press(QStringLiteral("dialogCloseButton"));
    awaitTask(std::move(empty));

    // One entry for each kind of value. The lines keep the order of the JSON text, a null becomes
    // an empty value, and a nested list is shown as compact JSON, [1,"a"].
    auto entries = ZanDialog::showListMessage(
        window.get(), Value::parse(R"({"status":"ERROR","count":3,"ok":true,"detail":null,"list":[1,"a"]})"));
    QStringList keys, values;
    for (auto *l : topDialog()->findChildren<QLabel *>(QStringLiteral("listMessageKey")))
        keys << l->text();
    for (auto *l : topDialog()->findChildren<QLabel *>(QStringLiteral("listMessageValue")))
        values << l->text();
    EXPECT_EQ(keys, (QStringList{"status", "count", "ok", "detail", "list"}));
    EXPECT_EQ(values, (QStringList{"ERROR", "3", "true", "", R"([1,"a"])"}));
    grab(QStringLiteral("list_message_1280"));
    // A list message does close on a tap outside, unlike a plain message or a confirmation.
    tapOutside();
    awaitTask(std::move(entries));
}

TEST_F(ZanDialogs, CloseButtonClosesOnlyItsOwnDialog)
{
    auto beneath = ZanDialog::showDialogMessage(window.get(), QStringLiteral("beneath"));
    auto lines = ZanDialog::showLineForm(window.get(), LineFormRequest{});
    ASSERT_EQ(dialogs().size(), 2);
    // Only the line form may go. The message beneath keeps its task pending until its own OK is
    // pressed.
    press(QStringLiteral("dialogCloseButton"));
    awaitTask(std::move(lines));
    QApplication::processEvents();
    ASSERT_EQ(dialogs().size(), 1);
    press(QStringLiteral("dialogOk"));
    awaitTask(std::move(beneath));
}

TEST_F(ZanDialogs, LineFormTitleFallsBackToTheEntityPathAndSizesItsLinesView)
{
    double sizeSeen = 0;
    // Swaps in a lines view that records the size it is given and keeps the one set before. The
    // function refers to a local variable, so the previous view has to be put back before this
    // test ends.
    const auto previous = EmbeddedScreens::setLinesView([&sizeSeen](const LineFormRequest &, double size) {
        sizeSeen = size;
        return new QWidget;
    });
    LineFormRequest request;
    request.formHeader = std::make_shared<FormHeader>();
    request.formHeader->entityPath = QStringLiteral("purchaseOrders/lines");
    auto shown = ZanDialog::showLineForm(window.get(), request);
    EXPECT_EQ(labelText(find(QStringLiteral("lineFormTitle"))), "purchaseOrders/lines");
    // Has to be checked before the FileUpload below is built, because the size is worked out
    // differently from then on.
    EXPECT_EQ(sizeSeen, 256) << "no upload control has been shown yet";
    tapOutside();
    awaitTask(std::move(shown));

    // Once an upload control has been built, 64 of its own font units: a thousandth of the
    // screen's larger side, at least 1.
    auto *upload = new FileUpload({}, window.get());
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // A screen of 1920 x 1080 gives a unit of 1.92 and so a lines view of 122.88; one of 800 x 600
    // would give 0.8, which is raised to 1.
    const double unit = std::max(1.0, 0.001 * std::max(screen->size().width(), screen->size().height()));
    request.title = QStringLiteral("Lines");
    // The request still carries the form header, so this also shows that a title of its own wins
    // over the entity path.
    auto titled = ZanDialog::showLineForm(window.get(), request);
    EXPECT_EQ(labelText(find(QStringLiteral("lineFormTitle"))), "Lines");
    EXPECT_DOUBLE_EQ(sizeSeen, 64 * unit);
    tapOutside();
    awaitTask(std::move(titled));
    delete upload;
    EmbeddedScreens::setLinesView(previous);
    // 844 is the larger side and would give 0.844, so the lower limit applies; below, 2560 gives
    // 2.56 unchanged.
    EXPECT_DOUBLE_EQ(FileUpload::fontUnit(QSizeF(390, 844)), 1) << "a small screen's unit is at least 1";
    EXPECT_DOUBLE_EQ(FileUpload::fontUnit(QSizeF(2560, 1440)), 2.56);
}

TEST_F(ZanDialogs, SearchDialogNeedsAnEntityDefinition)
{
    // Opening and awaiting both happen inside the macro, so the exception is caught whether the
    // call itself throws or the task carries it out.
    EXPECT_THROW(awaitTask(ZanDialog::showSearchScreen(window.get(), SearchDialogRequest{})), std::invalid_argument);
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(ZanDialogs, TextEntryScannerAnswersTheTypedTextOrNothing)
{
    TextEntryScanner scanner;
    auto typed = scanner.scan(window.get());
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("scanText")), QStringLiteral("ITEM-42"));
    press(QStringLiteral("scanOk"));
    EXPECT_EQ(awaitTask(std::move(typed)), std::optional<QString>(QStringLiteral("ITEM-42")));
    auto dismissed = scanner.scan(window.get());
    pressBack();
    // Dismissing gives no value at all, which a caller can tell from an empty text that was
    // confirmed.
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
}

TEST_F(ZanDialogs, Screenshots)
{
    grabBothSizes(QStringLiteral("dialog_message"), [this] {
        return ZanDialog::showDialogMessage(window.get(), QStringLiteral("The record was saved."));
    });
    grabBothSizes(QStringLiteral("confirm_action"), [this] {
        return ZanDialog::confirmAction(window.get(), QStringLiteral("Confirm Action"),
                                        QStringLiteral("Do you really want to delete the selected lines?"));
    });
    grabBothSizes(QStringLiteral("progress_popup"), [this] {
        // A null message is enough here, since the pop-up then shows its standard text.
        return ZanDialog::showProgressPopUp(window.get(), QString());
    });
    grabBothSizes(QStringLiteral("list_message"), [this] {
        return ZanDialog::showListMessage(window.get(), Value::parse(R"({"status":"ERROR","title":"Item not found",
                                          "detail":"The item 4711 does not exist in organisation M1."})"));
    });
    grabBothSizes(QStringLiteral("delete_dialog"), [this] {
        // An empty deletion will do, because this picture shows only the question and nothing is
        // confirmed.
        return ZanDialog::showDelete(window.get(), ConfirmedDelete());
    });
    grabBothSizes(QStringLiteral("line_form"), [this] {
        LineFormRequest request;
        request.title = QStringLiteral("Purchase Order Lines");
        return ZanDialog::showLineForm(window.get(), request);
    });
    // Stands for the whole set: just this one file is checked, and its path is relative to the
    // directory the test runs in.
    EXPECT_TRUE(QFile::exists(QStringLiteral("screenshots/delete_dialog_390.png")));
}

// The delete dialog only asks: the deletion it is handed does the work, and counts its runs.
class DeleteDialogs : public ZanDialogs {
protected:
    // Wraps an answer as the deletion a dialog can be given. The count goes up at the call itself,
    // before any waiting, so a run is noted even if its answer throws. The function refers to the
    // fixture and must not outlive it.
    ConfirmedDelete counted(std::function<DeleteReport()> answer)
    {
        return [this, answer] {
            ++runs;
            return reportLater(answer);
        };
    }
    // The coroutine is static and takes the answer by value: its frame then holds its own copy and
    // depends neither on the fixture nor on the function that started it while it is suspended.
    static QCoro::Task<DeleteReport> reportLater(std::function<DeleteReport()> answer)
    {
        // The pause lets the deletion finish later, as a real request would, so the dialog has to
        // cope with a running task, and an exception comes out of that task instead of out of the
        // call.
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return answer();
    }
    int runs = 0;
};

TEST_F(DeleteDialogs, AnswerViewTellsWhatTheDeletionReported)
{
    struct Case {
        const char *name;
        std::function<DeleteReport()> answer;
        QString heading;
        QString message;
    };
    // An ordinary exception gives a general heading with its text as the message.
    // NotImplementedError puts its text into the heading and leaves the message empty, and
    // OutcomeUnknownError gets wording that claims neither success nor failure.
    const Case cases[] = {
        {"done", [] { return DeleteReport{QStringLiteral("Delete request is complete."), QStringLiteral(R"({"deleted":1})")}; },
         QStringLiteral("Delete request is complete."), QStringLiteral(R"({"deleted":1})")},
        {"refused", [] { return DeleteReport{QStringLiteral("Delete failed: Not Found"), QStringLiteral("gone")}; },
         QStringLiteral("Delete failed: Not Found"), QStringLiteral("gone")},
        {"throws", []() -> DeleteReport { throw std::runtime_error("connection refused"); },
         QStringLiteral("Delete failed"), QStringLiteral("connection refused")},
        // Refused by the connector before anything was sent: no message is the server's.
        {"refused at the call", []() -> DeleteReport { throw NotImplementedError(QStringLiteral("delete")); },
         QStringLiteral("Delete failed: Not implemented: delete"), QString()},
        {"done without a message", [] { return DeleteReport{QStringLiteral("Delete request is complete."), QString()}; },
         QStringLiteral("Delete request is complete."), QString()},
        // Sent, answer cut off: the record may be gone or not, and no message came from the server.
        {"answer cut off", []() -> DeleteReport { throw OutcomeUnknownError(QStringLiteral("connection closed")); },
         DeleteOutcomeTexts::kUnknownHeading, DeleteOutcomeTexts::kUnknownMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runs = 0;
        // The dialog is built directly and never shown; calling confirmDelete stands in for the
        // press on Yes.
        DeleteDialog dialog(QStringLiteral("Delete"), counted(c.answer));
        // Three of the answers throw, yet nothing may escape here: confirmDelete has to turn each
        // exception into a text for the user.
        awaitTask(dialog.confirmDelete());
        QApplication::processEvents();
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(dialog.isShowingQuestion());
        // An unknown outcome is shown without the words about the server, as none of its text came
        // from there. The first case, by contrast, reads "Delete request is complete.", a blank
        // line, then "Message received from server : " and the JSON.
        if (c.heading == DeleteOutcomeTexts::kUnknownHeading)
            EXPECT_EQ(dialog.answerText(), c.heading + QStringLiteral("\n\n") + c.message);
        else
            EXPECT_EQ(dialog.answerText(),
                      c.message.isEmpty() ? c.heading : c.heading + QStringLiteral("\n\nMessage received from server : ") + c.message)
                << "an empty server message is not shown as one";
        EXPECT_EQ(dialog.serverMessage(), c.message);
        EXPECT_TRUE(dialogs().isEmpty()) << "the progress pop-up closes on every path";
        // The dialog now shows an answer and no longer the question, so a repeated confirmation
        // must not send the deletion again; the count stays at 1.
        awaitTask(dialog.confirmDelete());
        EXPECT_EQ(runs, 1) << "a second press once answered runs nothing";
    }
}

TEST_F(DeleteDialogs, ScreenshotsOfAnAnswerCutOff)
{
    grabBothSizes(QStringLiteral("delete_outcome_unknown"), [this] {
        auto shown = ZanDialog::showDelete(window.get(), counted([]() -> DeleteReport {
                                               throw OutcomeUnknownError(QStringLiteral("connection closed"));
                                           }));
        // Starts the deletion, whose answer arrives about 10 ms later. The dialog may be returned
        // for its picture only after that, or the question would be captured instead.
        press(QStringLiteral("deleteYes"));
        auto *answer = find<QLabel>(QStringLiteral("deleteAnswer"));
        // The label can be found while it is still hidden, so the wait is for its visibility. If
        // there were no such label, the condition would stay false and the check would fail after
        // five seconds.
        EXPECT_TRUE(runEventsUntil([answer] { return answer && answer->isVisible(); }, 5000));
        return shown;
    });
    EXPECT_TRUE(QFile::exists(QStringLiteral("screenshots/delete_outcome_unknown_390.png")));
}

TEST_F(DeleteDialogs, WithoutADeletionNothingRunsAndNoClosesTheDialog)
{
    // Without a deletion to call, confirming ends at once with a refusal in place of a server
    // message.
    DeleteDialog dialog(QStringLiteral("Delete"), ConfirmedDelete());
    awaitTask(dialog.confirmDelete());
    EXPECT_EQ(dialog.serverMessage(), "Can't delete the selected entity");

    // The deletion handed over here is a working one, so the count of 0 is due to the press on No
    // and not to a lack of anything to run.
    auto shown = ZanDialog::showDelete(window.get(), counted([] { return DeleteReport{}; }));
    press(QStringLiteral("deleteNo"));
    awaitTask(std::move(shown));
    EXPECT_EQ(runs, 0) << "No sends nothing";
}

TEST_F(DeleteDialogs, SquareOf400AboveAWidthOf600ElseTheWidth)
{
    // The limit itself belongs to the narrow side: 601 gives a square of 400, while 600 still
    // gives 600 and 390 gives 390.
    for (const auto &[width, side] : {std::pair{601, 400}, std::pair{600, 600}, std::pair{390, 390}}) {
        // The width has to be set before the dialog is built, since its size is read straight
        // after construction.
        DeviceDetails::setAll(QSizeF(width, 844));
        DeleteDialog dialog(QStringLiteral("Delete"), ConfirmedDelete());
        EXPECT_EQ(dialog.size(), QSize(side, side)) << width;
    }
}

} // namespace
