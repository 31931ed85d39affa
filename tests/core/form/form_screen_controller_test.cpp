/*
 * Drives a form screen's controller through saves, prints, deletes and pins against a fake
 * service, and checks the rules for status text, editing, menu, title and tabs directly. A
 * controller test first arranges the service's document, then calls screen(), awaits an action and
 * lets settle() run what follows it; after that the form's message, the log, the notices and the
 * service's counters are compared. The document is shared between test and controller, so what a
 * fake save writes on it is what the screen reports. Where an answer from the user is needed, it
 * has to be queued in the dialogs before the action starts.
 */
#include "form_screen_fixture.h"

#include "core/connectors/http_error.h"
#include "core/shell/delete_outcome.h"
#include "core/document/form_session.h"
#include "core/form/form_screen_pins.h"
#include "core/form/form_screen_rules.h"
#include "core/form/form_screen_save.h"
#include "core/metadata/cache_state.h"
#include "core/shell/pinned_windows.h"

#include <QDateTime>

namespace {

// ---- Status text of a save ----------------------------------------------------------------------

struct StatusCase {
    // Becomes the last part of the test's name, so it has to be unique among the rows and made of
    // letters, digits or underscores.
    const char *name;
    // nullopt is a document that was never given a status, which is reported as a success.
    std::optional<FormHeaderStatus> status;
    std::optional<QString> message;
    QString expected; // a prefix when it ends with "@ "
};

class SaveStatusText : public testing::TestWithParam<StatusCase> {};

TEST_P(SaveStatusText, FollowsTheDocumentsStatus)
{
    const StatusCase &c = GetParam();
    auto document = std::make_shared<FormHeader>();
    document->status = c.status;
    document->statusMessage = c.message;
    // The time is fixed because one of the texts prints it. Its 42 milliseconds come out as
    // ".042000", six digits, so a plain millisecond format would not match.
    const QString text = FormScreenRules::saveStatusText(document.get(), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1, 42)));
    EXPECT_EQ(text, c.expected);
}

// The texts "null" and "{}" count as no message: the first falls back to the text with the time,
// the second leaves the error sentence bare. A message replaces the whole text for loaded, but is
// put behind the sentence for updated and the failures. Refreshed has no sentence of its own and
// ends in the text for an unknown status, which spells out the status name.
INSTANTIATE_TEST_SUITE_P(
    Statuses, SaveStatusText,
    testing::Values(
        StatusCase{"none", std::nullopt, std::nullopt, "Action is successfully completed"},
        StatusCase{"loadedWithMessage", FormHeaderStatus::loaded, QStringLiteral("Created 42"), "Created 42"},
        StatusCase{"loadedWithNullMessage", FormHeaderStatus::loaded, QStringLiteral("null"),
                   "Form action is successfully submitted @ 2024-03-07 09:05:01.042000"},
        StatusCase{"updated", FormHeaderStatus::updated, std::nullopt, "Action is successfully completed"},
        StatusCase{"updatedWithMessage", FormHeaderStatus::updated, QStringLiteral("ok"),
                   "Update action is completed. ok"},
        StatusCase{"updateFailed", FormHeaderStatus::updateFailed, QStringLiteral("boom"),
                   "Error in completing the last action. boom"},
        StatusCase{"accessDenied", FormHeaderStatus::accessDenied, std::nullopt, "Error in completing the last action."},
        StatusCase{"loadingFailed", FormHeaderStatus::loadingFailed, QStringLiteral("{}"),
                   "Error in completing the last action."},
        StatusCase{"refreshed", FormHeaderStatus::refreshed, QStringLiteral("x"),
                   "Status of last action is unknown :  FormHeaderStatus.refreshed : x"}),
    [](const auto &info) { return std::string(info.param.name); });

// The current time can be used here without making the test depend on the clock, since the
// expected text does not contain it.
TEST(SaveStatusTextWithoutDocument, ReportsSuccess)
{
    EXPECT_EQ(FormScreenRules::saveStatusText(nullptr, QDateTime::currentDateTime()),
              QStringLiteral("Action is successfully completed"));
}

// ---- Reporting saves ----------------------------------------------------------------------------

using FormScreenSaving = FormScreenFixture;

TEST_F(FormScreenSaving, AFailedSaveAfterALoggedSuccessShowsItsOwnError)
{
    FormScreenController &s = screen();
    // Puts a success in the log before the save, so a screen that simply showed the latest log
    // line would report the wrong outcome.
    shell::updateSessionLog(QStringLiteral("Saved order PO-0"));
    // Runs in place of the back end and gets the live document by reference; the status and
    // message set here are the source of the text expected below.
    service->save = [](FormHeader &d) {
        d.status = FormHeaderStatus::updateFailed;
        d.statusMessage = QStringLiteral("quantity must be positive");
    };
    // handedOver says that the save reached the service, not that it went well: this one fails and
    // still answers so. The failure is read from the document's status later.
    EXPECT_EQ(awaitTask(s.saveForm()), FormScreenController::SaveOutcome::handedOver);
    settle();
    EXPECT_EQ(formMessage(), QStringLiteral("Error in completing the last action. quantity must be positive"));
    EXPECT_EQ(lastLogLine(), formMessage());
}

TEST_F(FormScreenSaving, ALineTheSaveWroteItselfReplacesTheStatusText)
{
    // Two rules meet here: a line logged before the save must not be taken for its result, while a
    // line logged during the save wins over the text for the updated status, which would have been
    // "Action is successfully completed".
    FormScreenController &s = screen();
    shell::updateSessionLog(QStringLiteral("older line"));
    service->save = [](FormHeader &d) {
        d.status = FormHeaderStatus::updated;
        shell::updateSessionLog(QStringLiteral("PATCH purchaseOrders/1 answered 200"));
    };
    awaitTask(s.saveForm());
    settle();
    EXPECT_EQ(formMessage(), QStringLiteral("PATCH purchaseOrders/1 answered 200"));
}

TEST_F(FormScreenSaving, TwoSavesInARowAddOneLineEach)
{
    FormScreenController &s = screen();
    const qsizetype before = logSize();
    awaitTask(s.saveForm());
    settle();
    awaitTask(s.saveForm());
    settle();
    // Both saves end in the same text, and the second must still be logged: equal lines are not
    // folded into one.
    EXPECT_EQ(logSize(), before + 2);
    EXPECT_EQ(service->saves, 2);
    EXPECT_EQ(formMessage(), QStringLiteral("Action is successfully completed"));
}

TEST_F(FormScreenSaving, ALocalSaveIsStampedAndReportedEachTime)
{
    // Set before screen() is called, so the controller meets a local document from the start.
    service->document->entityDefinition->entityType = EntityType::local;
    FormScreenController &s = screen();
    std::vector<FormHeaderState> updates;
    // Keeps the updated states and lets others pass, so loading or saving states in between do not
    // disturb the count.
    QObject::connect(bloc.get(), &FormHeaderBloc::stateChanged, [&](const FormHeaderState &state) {
        if (std::holds_alternative<FormHeaderUpdated>(state))
            updates.push_back(state);
    });
    EXPECT_FALSE(service->document->updateRequestedAt);
    awaitTask(s.saveForm());
    settle();
    EXPECT_TRUE(service->document->updateRequestedAt) << "the local road stamps the request too";
    awaitTask(s.saveForm());
    settle();
    // Nothing is edited between the two saves, yet the second has to announce its own update;
    // listeners may not be left waiting because the document looks the same.
    EXPECT_EQ(updates.size(), 2u);
    EXPECT_EQ(service->saves, 2);
}

// Whether a form holds a new record is its own: another form opened for a new record (beside this
// one, or from the search screen) never turns this form's update into an insert of a copy.
TEST_F(FormScreenSaving, TheSaveRoadComesFromTheFormsOwnSession)
{
    service->document->entityDefinition->entityType = EntityType::local;
    FormScreenController &s = screen();
    EXPECT_EQ(s.session(), service->session()) << "the screen and its service share one session";
    // Walks the recorded events from the newest back, so it answers the road of the latest save
    // even after several; with no save recorded it answers nothing, which equals none of the
    // roads.
    const auto roadOfLastSave = [this]() -> std::optional<SaveRoad> {
        for (auto it = service->events.rbegin(); it != service->events.rend(); ++it)
            if (const auto *save = std::get_if<UpdateFormHeaderEvent>(&*it))
                return save->road;
        return std::optional<SaveRoad>();
    };

    // Stands for another form opened on a new record. Its flag sits in its own session, so the
    // save below must still take the road of an update.
    auto newRecordElsewhere = std::make_shared<ScreenFakeFormService>();
    newRecordElsewhere->session()->isNewForm = true;
    awaitTask(s.saveForm());
    settle();
    EXPECT_EQ(roadOfLastSave(), SaveRoad::local);
    EXPECT_FALSE(service->document->changedData && service->document->changedData->contains("OrderNumber"))
        << "an update sends only what changed";

    // The same document and screen, with just the session's flag turned: the road changes to
    // newLocal, and OrderNumber, absent from the changed data a moment ago, is now sent along.
    s.session()->isNewForm = true;
    awaitTask(s.saveForm());
    settle();
    EXPECT_EQ(roadOfLastSave(), SaveRoad::newLocal);
    ASSERT_TRUE(service->document->changedData);
    EXPECT_TRUE(service->document->changedData->contains("OrderNumber")) << "a new record sends all its values";
}

TEST_F(FormScreenSaving, MissingRequiredFieldsAskFirstAndOnlyYesSaves)
{
    // Added before the screen is made. It holds no value, which is what makes the save stop and
    // ask.
    service->document->formFields->push_back(requiredScreenField(QStringLiteral("Supplier")));
    FormScreenController &s = screen();
    dialogs.confirmAnswers = {UserAction::No};
    // A declined save has its own outcome, so a caller can tell it from one that was tried and
    // refused; the service is not reached.
    EXPECT_EQ(awaitTask(s.saveForm()), FormScreenController::SaveOutcome::declined);
    settle();
    EXPECT_EQ(service->saves, 0);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Missing Required Fields"));
    EXPECT_EQ(dialogs.calls[0].text,
              QStringLiteral("Below fields are missing : \n[Supplier]\n\nDo you want to proceed with the save ?"));
    // The list outlives the declined question, so the screen can still point at the fields.
    EXPECT_EQ(s.missingFields(), QStringList{QStringLiteral("Supplier")});

    // Supplier is still missing. The fields are a warning and no barrier: a Yes sends the record
    // as it stands.
    dialogs.confirmAnswers = {UserAction::Yes};
    EXPECT_EQ(awaitTask(s.saveForm()), FormScreenController::SaveOutcome::handedOver);
    settle();
    EXPECT_EQ(service->saves, 1);
}

TEST_F(FormScreenSaving, ADocumentThatCannotBeSavedHereSaysSo)
{
    // For this kind of document there is no road to save on, so the controller has to stop before
    // the service. The refusal is told in three places, the form, the log and a notice, so that it
    // cannot pass for a silent success.
    service->document->entityDefinition->entityType = EntityType::Others;
    FormScreenController &s = screen();
    EXPECT_EQ(awaitTask(s.saveForm()), FormScreenController::SaveOutcome::notSaved);
    EXPECT_EQ(service->saves, 0);
    EXPECT_EQ(formMessage(), QStringLiteral("This document cannot be saved here"));
    EXPECT_EQ(lastLogLine(), QStringLiteral("This document cannot be saved here"));
    EXPECT_TRUE(notices.texts().contains(QStringLiteral("This document cannot be saved here")));
}

TEST_F(FormScreenSaving, NothingIsSavedWhileTheFormIsNotOnScreen)
{
    FormScreenController &s = screen();
    // The service still holds a document here, so the refusal comes from the form not being shown
    // and not from a lack of data.
    s.setFormShown(false);
    EXPECT_EQ(awaitTask(s.saveForm()), FormScreenController::SaveOutcome::formNotShown);
    EXPECT_EQ(service->saves, 0);
}

TEST_F(FormScreenSaving, TheControllersOwnViewModeDecidesNotTheScreensCopy)
{
    // The screen is handed a copy that says create while the service has its own document. Were
    // the copy's mode to leak over, the save would treat an existing record as a new one.
    auto pinnedCopy = FormHeader::withCopy(*service->document);
    pinnedCopy->formViewMode = FormViewMode::create;
    FormScreenController &s = screen({.formHeader = pinnedCopy});
    awaitTask(s.saveForm());
    settle();
    EXPECT_EQ(service->document->formViewMode, FormViewMode::update);
}

// ---- Prints and exports -------------------------------------------------------------------------

TEST_F(FormScreenSaving, APrintShowsItsPopUpAndClosesItByItsHandle)
{
    // progressOpened counts the pop-ups ever opened and openProgress() those still open, so 1 and
    // 0 together prove that one was shown and then closed. The second zero alone would also hold
    // if no pop-up had come up.
    FormScreenController &s = screen();
    awaitTask(s.completeFormFunction(FormAction::print, &context));
    settle();
    EXPECT_EQ(dialogs.progressOpened, 1);
    EXPECT_EQ(dialogs.openProgress(), 0);
    EXPECT_EQ(notices.texts(), QStringList{QStringLiteral("Printed")});

    // The same print again, now failing: the pop-up must go on this path as well, or it would stay
    // over the form. The notice is compared with its two trailing blanks.
    service->printFails = true;
    awaitTask(s.completeFormFunction(FormAction::print, &context));
    settle();
    EXPECT_EQ(dialogs.openProgress(), 0) << "a failed print closes its pop-up too";
    EXPECT_EQ(notices.texts().last(), QStringLiteral("Failed to complete the action. Check the log for details  "));
}

// ---- Delete -------------------------------------------------------------------------------------

struct DeleteCase {
    const char *name;
    UserAction answer;
    // A function and not a plain text, so that a row can throw as a back end would as well as
    // answer.
    std::function<QString()> reply;
    FormScreenController::DeleteOutcome outcome;
    QString logLine; // empty: nothing logged
};

// Takes WithParamInterface instead of TestWithParam, because the screen fixture already brings the
// testing::Test base and a second one would make it ambiguous.
class FormScreenDelete : public FormScreenFixture, public testing::WithParamInterface<DeleteCase> {};

TEST_P(FormScreenDelete, OnlyADeleteThatWentThroughClosesTheForm)
{
    const DeleteCase &c = GetParam();
    FormScreenController &s = screen();
    bool closed = false;
    QObject::connect(&s, &FormScreenController::closeRequested, [&] { closed = true; });
    dialogs.confirmAnswers = {c.answer};
    service->deleteAnswer = c.reply;
    // Taken after the screen is up, so that lines logged while it started are not counted against
    // the delete.
    const qsizetype before = logSize();
    EXPECT_EQ(awaitTask(s.deleteRecord(&context)), c.outcome);
    // Ties closing to the one outcome deleted. A form closed after a failed or unknown delete
    // would hide a record that may still exist.
    EXPECT_EQ(closed, c.outcome == FormScreenController::DeleteOutcome::deleted);
    EXPECT_EQ(dialogs.openProgress(), 0);
    // An empty expected line marks the cancelled case: the log must not grow and a notice is the
    // sole trace. In the other cases the log and the form carry the same text.
    if (c.logLine.isEmpty()) {
        EXPECT_EQ(logSize(), before);
        EXPECT_EQ(notices.texts(), QStringList{QStringLiteral("Delete action is cancelled")});
    } else {
        EXPECT_EQ(lastLogLine(), c.logLine);
        EXPECT_EQ(formMessage(), c.logLine);
    }
}

// A refusal by a script comes back as an ordinary answer, not as an exception, so its text has to
// be recognised: "Custom validation failed." leads to failed, while "204" counts as deleted.
// Thrown errors lead to failed with their own text behind "Delete failed: ". In the cancelled row
// the answer "x" is there to show that it is not used.
INSTANTIATE_TEST_SUITE_P(
    Answers, FormScreenDelete,
    testing::Values(
        DeleteCase{"cancelled", UserAction::No, [] { return QStringLiteral("x"); },
                   FormScreenController::DeleteOutcome::cancelled, {}},
        DeleteCase{"deleted", UserAction::Yes, [] { return QStringLiteral("204"); },
                   FormScreenController::DeleteOutcome::deleted,
                   QStringLiteral(" Action is successfully completed. Message from server :\n 204")},
        DeleteCase{"refusedByScript", UserAction::Yes,
                   [] { return QStringLiteral("Custom validation failed.\n closed orders stay"); },
                   FormScreenController::DeleteOutcome::failed,
                   QStringLiteral("Delete failed: Custom validation failed.\n closed orders stay")},
        DeleteCase{"backEndFailed", UserAction::Yes,
                   []() -> QString { throw std::runtime_error("status 409: order is referenced"); },
                   FormScreenController::DeleteOutcome::failed,
                   QStringLiteral("Delete failed: status 409: order is referenced")},
        // Sent, answer cut off: neither failed nor done, and the form stays open.
        DeleteCase{"answerCutOff", UserAction::Yes,
                   []() -> QString { throw OutcomeUnknownError(QStringLiteral("connection closed")); },
                   FormScreenController::DeleteOutcome::unknown,
                   DeleteOutcomeTexts::kUnknownHeading + QStringLiteral(": ") + DeleteOutcomeTexts::kUnknownMessage}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Dispatcher and pinning ---------------------------------------------------------------------

TEST_F(FormScreenSaving, TheDispatcherIsInstalledOnTheShownDocumentAndRunsHeaderActions)
{
    // Called for its effect alone: making the screen puts the dispatcher on the service's
    // document.
    screen();
    // Stops the test here if nothing was installed, since the next line calls the function.
    ASSERT_TRUE(service->document->formFunctions);
    awaitTask(service->document->formFunctions(FormAction::save, &context, bloc.get()));
    settle();
    EXPECT_EQ(service->saves, 1);
}

// A key is a running number, an underscore and the path. If the first pin had number 0, the second
// gets 1; after the first is removed one pin is left, so a number taken from the count would be 1
// again and overwrite the second. The third must get 2.
TEST_F(FormScreenSaving, PinKeysNeverRepeatAfterARemoval)
{
    service->document->name = QStringLiteral("PO-1");
    FormScreenController &s = screen();
    ScreenState &screens = ScreenState::instance();
    const QString a = s.pinToDock();
    const int first = a.section(QLatin1Char('_'), 0, 0).toInt();
    // Takes everything behind the first underscore, so a path that has underscores itself stays
    // whole.
    const QString path = a.section(QLatin1Char('_'), 1);
    const QString b = s.pinToDock();
    EXPECT_EQ(b, QString::number(first + 1) + QLatin1Char('_') + path) << "pinning twice gives two entries";
    EXPECT_TRUE(PinnedWindows::remove(a)) << "the dock sees the form screen's pins";
    const QString c = s.pinToDock();
    EXPECT_EQ(c, QString::number(first + 2) + QLatin1Char('_') + path);
    EXPECT_EQ(PinnedWindows::count(), 2);
    EXPECT_EQ(screens.openEntityForms.keys(), (QList<QString>{b, c}));
    // The dock's own list, the open forms and the notifier must agree on two windows, or the dock
    // would draw a wrong number of entries.
    EXPECT_EQ(ScreenState::changeNotifiers().noOfWindows(), 2);
    const auto *pinned = qobject_cast<PinnedEntityForm *>(screens.openEntityForms.value(c).data());
    ASSERT_TRUE(pinned);
    // The pin holds the very document of the form, not a copy, so what is typed later shows in
    // both.
    EXPECT_EQ(pinned->form().formHeader, service->document);
    EXPECT_EQ(FormScreenPins::pinnedTabsOf(service->document.get()).size(), 2) << "Basics and Actions";
}

TEST_F(FormScreenSaving, APinWithoutPathOrDefinitionIsStillADockEntry)
{
    // With neither a path nor a definition the part behind the underscore is empty. The number in
    // front still makes the key usable, and the entry can be found by it.
    auto bare = std::make_shared<FormHeader>();
    FormScreenController &s = screen({.formHeader = bare});
    const QString key = s.pinToDock();
    EXPECT_TRUE(key.endsWith(QLatin1Char('_'))) << key.toStdString();
    EXPECT_TRUE(PinnedWindows::find(key).has_value());
}

TEST_F(FormScreenSaving, ScreenStartForgetsTheOpenTabsOfTheFormBefore)
{
    // Plants a tab as an earlier form would have left it; starting the screen has to clear it,
    // since the cache is shared by the whole process and a leftover "Lines" could be taken for
    // this form's.
    CacheState::instance().allActiveOpenForms.insert(QStringLiteral("Lines"), std::make_shared<FormHeader>());
    screen();
    EXPECT_EQ(CacheState::instance().allActiveOpenForms.size(), 0);
}

// ---- Edit rule and form menu --------------------------------------------------------------------

struct EditCase {
    const char *name;
    std::optional<FormViewMode> mode;
    EntityType kind;
    // Decides where the two rights below are put: on the menu path when there is one, otherwise on
    // the definition.
    bool withMenuPath;
    std::optional<int> allowPost;
    std::optional<int> allowPatch;
    bool editable;
};

class FormEditRule : public testing::TestWithParam<EditCase> {};

TEST_P(FormEditRule, DecidesFromModeMenuPathAndDefinition)
{
    const EditCase &c = GetParam();
    auto definition = std::make_shared<EntityDefinition>();
    definition->entityType = c.kind;
    auto document = FormHeader::withData(std::make_shared<Value>(Value::object()), definition);
    document->formViewMode = c.mode;
    std::shared_ptr<MenuPath> menuPath;
    if (c.withMenuPath) {
        menuPath = std::make_shared<MenuPath>();
        // A right left out keeps the menu path's own default, while the definition further down
        // takes the optional as it is, unset included.
        if (c.allowPost)
            menuPath->allowPost = *c.allowPost;
        if (c.allowPatch)
            menuPath->allowPatch = *c.allowPatch;
    } else {
        definition->allowPost = c.allowPost;
        definition->allowPatch = c.allowPatch;
    }
    EXPECT_EQ(FormScreenRules::allowEditOnForm(document.get(), menuPath.get()), c.editable);
}

// The mode is asked first: create may edit with both rights at 0, and readOnly may not with both
// at 1. For an update a local entity may be edited despite a menu path with two zeros, and
// elsewhere one right is enough, patch in the third row and post in the sixth. The last row sets
// no rights at all and must come out as not editable.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormEditRule,
    testing::Values(
        EditCase{"createAlways", FormViewMode::create, EntityType::oracleCloud, true, 0, 0, true},
        EditCase{"readOnlyNever", FormViewMode::readOnly, EntityType::local, true, 1, 1, false},
        EditCase{"menuPathAllowsPatch", FormViewMode::update, EntityType::oracleCloud, true, 0, 1, true},
        EditCase{"menuPathAllowsNothing", FormViewMode::update, EntityType::oracleCloud, true, 0, 0, false},
        EditCase{"localDespiteMenuPath", FormViewMode::update, EntityType::local, true, 0, 0, true},
        EditCase{"noMenuPathDefinitionAllowsPost", FormViewMode::update, EntityType::sapHana, false, 1, 0, true},
        EditCase{"noMenuPathDefinitionAllowsNothing", FormViewMode::update, EntityType::sapHana, false, 0, 0, false},
        EditCase{"noMenuPathDefinitionSilent", FormViewMode::noFormReadOnly, EntityType::serviceNow, false,
                 std::nullopt, std::nullopt, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Four entries are there whatever the rights. Editing adds Save and Delete, and the right to post
// adds Copy Form and Create New, but just on top of editing: post alone still gives the four, both
// together eight.
TEST(FormMenuEntries, FollowTheEditAndPostRules)
{
    const auto labels = [](bool edit, bool post) {
        QStringList list;
        for (const auto &entry : FormScreenRules::formMenuEntries(edit, post))
            list << entry.label;
        return list;
    };
    EXPECT_EQ(labels(false, true), (QStringList{"Pin To Dock", "Export", "Print", "Share"}));
    EXPECT_EQ(labels(true, false), (QStringList{"Save", "Delete", "Pin To Dock", "Export", "Print", "Share"}));
    EXPECT_EQ(labels(true, true),
              (QStringList{"Copy Form", "Create New", "Save", "Delete", "Pin To Dock", "Export", "Print", "Share"}));
}

TEST_F(FormScreenSaving, CopyAndCreateNewNeedTheRightToPost)
{
    auto menuPath = std::make_shared<MenuPath>();
    // Patch alone makes the form editable, so Save being offered shows that Copy Form is missing
    // for want of the right to post and not because the whole form is locked.
    menuPath->allowPatch = 1;
    menuPath->allowPost = 0;
    FormScreenController &s = screen({.menuPath = menuPath});
    QStringList labels;
    for (const auto &entry : s.menuEntries())
        labels << entry.label;
    EXPECT_FALSE(labels.contains(QStringLiteral("Copy Form")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Save")));
}

TEST_F(FormScreenSaving, AReadOnlyDocumentOffersNoEditing)
{
    // Has to be set before the screen is made. The four entries left are those that change nothing
    // on the record.
    service->document->formViewMode = FormViewMode::readOnly;
    FormScreenController &s = screen();
    EXPECT_FALSE(s.allowEdit());
    EXPECT_EQ(s.menuEntries().size(), 4u);
}

// A form whose record is not on screen (loading, gone, refused): no Save, no Delete, no copy.
TEST_F(FormScreenSaving, APageWithoutItsRecordOffersNoEditing)
{
    auto menuPath = std::make_shared<MenuPath>();
    menuPath->allowPatch = 1;
    menuPath->allowPost = 1;
    FormScreenController &s = screen({.menuPath = menuPath});
    // Makes sure that the rights do allow editing, so the refusal after the next line can come
    // from the hidden form alone.
    ASSERT_TRUE(s.allowEdit());
    s.setFormShown(false);
    EXPECT_FALSE(s.allowEdit());
    QStringList labels;
    for (const auto &entry : s.menuEntries())
        labels << entry.label;
    EXPECT_EQ(labels, (QStringList{"Pin To Dock", "Export", "Print", "Share"}));
}

// ---- Title and tabs -----------------------------------------------------------------------------

TEST(FormScreenTitle, TakesTheFirstPresentSource)
{
    // The sources are added from the weakest to the strongest on the same document, and the
    // earlier ones stay in place, so each new answer shows that the added source wins.
    auto document = std::make_shared<FormHeader>();
    auto screenPath = std::make_shared<MenuPath>();
    screenPath->pathUrl = QStringLiteral("orders/list");
    EXPECT_EQ(FormScreenRules::docTitle(document.get(), screenPath.get()), QStringLiteral("orders/list"));
    // A definition without names already hides the path: it answers "Entity", not "orders/list".
    document->entityDefinition = std::make_shared<EntityDefinition>();
    EXPECT_EQ(FormScreenRules::docTitle(document.get(), screenPath.get()), QStringLiteral("Entity"));
    // Both names are set at once to show that the entity name goes before the table name.
    document->entityDefinition->restTableName = QStringLiteral("PO_HEADERS");
    document->entityDefinition->entityName = QStringLiteral("Purchase Order");
    EXPECT_EQ(FormScreenRules::docTitle(document.get(), screenPath.get()), QStringLiteral("Purchase Order"));
    document->name = QStringLiteral("PO-1");
    EXPECT_EQ(FormScreenRules::docTitle(document.get(), screenPath.get()), QStringLiteral("PO-1"));
    EXPECT_EQ(FormScreenRules::docTitle(nullptr, nullptr), QStringLiteral("Form"));
    // No document and no path are given here, which answered "Form" a line earlier; the session's
    // title is enough to replace that fallback.
    FormSession loadedTitle;
    loadedTitle.docTitle = QStringLiteral("Sales Order");
    EXPECT_EQ(FormScreenRules::docTitle(nullptr, nullptr, &loadedTitle), QStringLiteral("Sales Order"))
        << "the title the form's own loads gave comes before the screen's";
}

TEST(FormScreenTabs, RestDocumentsGetBasicsChildrenAndActionsOthersKeepTheirsPinnedCopiesWin)
{
    GlobalStates::reset();
    auto definition = std::make_shared<EntityDefinition>();
    definition->entityType = EntityType::oracleCloud;
    auto document = FormHeader::withData(std::make_shared<Value>(Value::object()), definition);
    FormSession session;
    // Joins title and key, so the comparisons also catch a tab that looks right but would open the
    // wrong form.
    const auto titles = [](const QList<FormTabTitle> &tabs) {
        QStringList list;
        for (const auto &t : tabs)
            list << t.title + QLatin1Char('/') + t.key;
        return list;
    };
    EXPECT_EQ(titles(FormScreenRules::tabTitles(session, *document, {}, false, {})),
              (QStringList{"Basics/Basics", "Actions/Actions"}));

    auto child = std::make_shared<FormHeader>();
    child->entityDefinition = std::make_shared<EntityDefinition>();
    child->entityDefinition->pathType = QStringLiteral("reference");
    // The key is shown by its last part, "lines", but stays whole as the tab's key. The same
    // session is used again, and the new tab must land between Basics and Actions, which takes a
    // fresh list: added to the old one it would come last.
    document->childForms->insert(QStringLiteral("purchaseOrders_lines"), child);
    const auto tabs = FormScreenRules::tabTitles(session, *document, {}, false, {});
    EXPECT_EQ(titles(tabs), (QStringList{"Basics/Basics", "lines/purchaseOrders_lines", "Actions/Actions"}));
    EXPECT_EQ(tabs[1].formTabType, FormTabType::reference);
    EXPECT_TRUE(session.hasTab(QStringLiteral("lines"))) << "the tabs shown are the form's own";

    // A kind outside the REST ones gets a single tab, whose key is written "basics" in small
    // letters. The child is still on the document and is not shown.
    definition->entityType = EntityType::Others;
    EXPECT_EQ(titles(FormScreenRules::tabTitles(session, *document, {}, false, {})), (QStringList{"Basics/basics"}));
    EXPECT_EQ(titles(FormScreenRules::tabTitles(session, *document, {}, true, {})).size(), 3) << "isCloud takes the REST road";

    // Asked with isCloud set, which gave three tabs just before: pinned tabs go before both roads
    // and come back unchanged.
    const QList<FormTabTitle> pinned{{QStringLiteral("Old"), QStringLiteral("old"), std::nullopt}};
    EXPECT_EQ(titles(FormScreenRules::tabTitles(session, *document, pinned, true, {})), (QStringList{"Old/old"}));
    GlobalStates::reset();
}

} // namespace
