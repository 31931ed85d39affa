/*
 * Drives one form screen: it turns bloc states into a view body, notices and tab titles, and form
 * actions into bloc events or, for delete, a direct service call. prepareLoadedForm adopts the
 * document, sets the baseline for unsaved edits and installs the callback that brings the
 * document's actions back through dispatch. A save runs from saveForm and saveTheForm through the
 * bloc to handleState and reportSave, with m_saveLogMarks pairing answers with saves in order. The
 * controller may be gone when a suspended coroutine resumes, so members are touched after a wait
 * only once a QPointer was checked.
 */
#include "core/form/form_screen_controller.h"

#include "core/connectors/http_error.h"
#include "core/document/document_release.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/form/form_pending_edits.h"
#include "core/form/form_screen_pins.h"
#include "core/form/form_screen_save.h"
#include "core/foundation/task.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/shell/delete_outcome.h"
#include "core/shell/dialog_service.h"
#include "core/shell/screen_state.h"
#include "core/shell/session_log.h"
#include "core/shell/shell_services.h"

#include <QColor>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcFormScreen, "pontum.form.screen")

namespace {

const QColor kSuccessGreen(0x4C, 0xAF, 0x50);
const QColor kErrorRed(0xF4, 0x43, 0x36);
const QColor kCancelledBlueGrey(0x60, 0x7D, 0x8B);

// A print or export that made nothing ("Nothing was printed: ...") is no success: not in green.
QColor outputColour(const QString &message)
{
    return message.startsWith(QLatin1String("Nothing was")) ? kCancelledBlueGrey : kSuccessGreen;
}

const QString kActionInProgress = QStringLiteral("This message will be removed after the process is completed");

// The line shown is the last one in the log, so the update has to come before the display.
void logAndShow(const QString &message)
{
    shell::updateSessionLog(message);
    shell::showLastSessionLog();
}

} // namespace

// The bloc and setup parameters are moved from at once, so the later initialisers read the members
// instead. That works only while m_bloc and m_setup are declared before m_shownDocument and
// m_session. Without a bloc or service the controller gets a fresh session, so m_session is not
// null.
FormScreenController::FormScreenController(std::shared_ptr<FormHeaderBloc> bloc, FormScreenSetup setup,
                                           QObject *context, QObject *parent)
    : QObject(parent), m_bloc(std::move(bloc)), m_setup(std::move(setup)), m_context(context),
      m_shownDocument(m_setup.formHeader),
      m_session(m_bloc && m_bloc->formHeaderService() ? m_bloc->formHeaderService()->session()
                                                      : std::make_shared<FormSession>())
{
    // Every save queued so far has been answered once the controller runs out of events.
    if (m_bloc)
        connect(m_bloc.get(), &FormHeaderBloc::drained, this, [this] { m_saveLogMarks.clear(); });
    // A new screen starts with no open tabs of an earlier form. Their documents may be a page of
    // thousands of lines: they are let go of over the next turns, not inside this opening.
    auto &openForms = CacheState::instance().allActiveOpenForms;
    // Each form must be handed over before clear(): where the map holds the last reference,
    // clear() would destroy the document right here.
    for (const std::shared_ptr<FormHeader> &form : openForms.values())
        DocumentRelease::later(form);
    openForms.clear();
    liveControllers().push_back(this);
}

FormScreenController::~FormScreenController()
{
    // Leaving the list here keeps anyUnsavedEdits from following a pointer to a destroyed
    // controller.
    auto &live = liveControllers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Back from a page of thousands of lines: its document goes over the next turns, not in this one.
    if (m_bloc)
        DocumentRelease::later(m_bloc->document());
    // Moved rather than copied, so the member holds no reference when it is destroyed after this
    // body.
    DocumentRelease::later(std::move(m_shownDocument));
}

// Raw pointers, not owned: the constructor adds itself and the destructor takes itself out. There
// is no lock, so controllers must be created, destroyed and queried on one thread.
std::vector<FormScreenController *> &FormScreenController::liveControllers()
{
    static std::vector<FormScreenController *> live;
    return live;
}

bool FormScreenController::hasUnsavedEdits() const
{
    if (!m_shownDocument)
        return false;
    return m_savedEdits.differs(*m_shownDocument);
}

// With no object given, the controllers of all screens are asked. Otherwise a controller counts
// only if the object is its context or one of the context's parents, so asking for a window covers
// the screens nested in it. A controller whose context is already destroyed is then skipped.
bool FormScreenController::anyUnsavedEdits(const QObject *within)
{
    for (const FormScreenController *controller : liveControllers()) {
        if (within) {
            const QObject *at = controller->m_context.data();
            while (at && at != within)
                at = at->parent();
            if (!at)
                continue;
        }
        if (controller->hasUnsavedEdits())
            return true;
    }
    return false;
}

// Sets a new baseline after a load, refresh or update. Printed and exported states leave it alone,
// so text typed before a print still counts as unsaved afterwards.
void FormScreenController::noteSavedEdits(const FormHeaderState &state)
{
    const bool shows = std::holds_alternative<FormHeaderLoaded>(state) || std::holds_alternative<FormHeaderRefreshed>(state)
        || std::holds_alternative<FormHeaderUpdated>(state);
    if (!shows || !m_shownDocument)
        return;
    // A save that failed leaves the user's edits unsaved.
    const std::optional<FormHeaderStatus> status = m_shownDocument->status;
    if (status == FormHeaderStatus::updateFailed || status == FormHeaderStatus::validationFailedForSave
        || status == FormHeaderStatus::accessDenied || status == FormHeaderStatus::loadingFailed)
        return;
    m_savedEdits.mark(*m_shownDocument);
}

// States not listed here, such as FormHeaderActionInProgress, come out as unknown.
FormScreenController::Body FormScreenController::bodyFor(const FormHeaderState &state)
{
    if (std::holds_alternative<FormHeaderInitial>(state) || std::holds_alternative<FormHeaderLoading>(state))
        return Body::progress;
    if (std::holds_alternative<FormHeaderLoaded>(state) || std::holds_alternative<FormHeaderRefreshed>(state)
        || std::holds_alternative<FormHeaderUpdated>(state) || std::holds_alternative<FormHeaderPrinted>(state)
        || std::holds_alternative<FormHeaderExported>(state)
        || std::holds_alternative<FormHeaderEntityDefinitionUpdated>(state))
        return Body::loadedForm;
    if (std::holds_alternative<FormHeaderError>(state))
        return Body::error;
    if (std::holds_alternative<FormHeaderAccessDenied>(state))
        return Body::accessDenied;
    return Body::unknown;
}

// Printed and exported states give null although bodyFor shows the form for them;
// prepareLoadedForm then falls back to the bloc's document.
std::shared_ptr<FormHeader> FormScreenController::documentOf(const FormHeaderState &state)
{
    if (const auto *s = std::get_if<FormHeaderLoaded>(&state))
        return s->formHeader;
    if (const auto *s = std::get_if<FormHeaderRefreshed>(&state))
        return s->formHeader;
    if (const auto *s = std::get_if<FormHeaderUpdated>(&state))
        return s->formHeader;
    return nullptr;
}

std::shared_ptr<FormHeader> FormScreenController::blocDocument() const
{
    return m_bloc ? m_bloc->document() : nullptr;
}

void FormScreenController::snackBar(const QString &text, const QColor &color) const
{
    // Without a registered notices service the message is dropped silently, so texts that must
    // last also go through logAndShow.
    if (ShellNotices *notices = ShellServices::notices())
        notices->showSnackBar(m_context, text, color, std::nullopt);
}

// Does nothing when no pop-up is held, so each outcome can call it without knowing whether one was
// shown.
void FormScreenController::closeProgress()
{
    if (m_progress) {
        m_progress->close();
        m_progress.reset();
    }
}

void FormScreenController::handleState(const FormHeaderState &state)
{
    if (std::holds_alternative<FormHeaderError>(state) || std::holds_alternative<FormHeaderAccessDenied>(state)) {
        // A save that failed outright answers here instead of with an update.
        if (!m_saveLogMarks.empty())
            m_saveLogMarks.pop_front();
    }
    if (std::holds_alternative<FormHeaderError>(state)) {
        // A failed print or export ends here too: its pop-up must not stay over the error view.
        closeProgress();
        snackBar(QStringLiteral("Failed to complete the action. Check the log for details  "), kErrorRed);
    } else if (const auto *printed = std::get_if<FormHeaderPrinted>(&state)) {
        closeProgress();
        snackBar(printed->message, outputColour(printed->message));
    } else if (const auto *exported = std::get_if<FormHeaderExported>(&state)) {
        closeProgress();
        snackBar(exported->message, outputColour(exported->message));
    } else if (std::holds_alternative<FormHeaderActionInProgress>(state)) {
        // The earlier pop-up is closed first, so no more than one is held at a time.
        closeProgress();
        // A logic_error from the dialog service costs only the pop-up: it is logged as a warning
        // and the state counts as handled.
        try {
            m_progress = DialogServices::dialogs().showProgressPopUp(m_context, kActionInProgress);
        } catch (const std::logic_error &e) {
            qCWarning(lcFormScreen) << "no progress pop-up:" << e.what();
        }
    } else if (std::holds_alternative<FormHeaderUpdated>(state)) {
        reportSave(state);
    }
}

void FormScreenController::reportSave(const FormHeaderState &state)
{
    // Read before logAndShow adds a line of its own, which would otherwise count as written by the
    // save.
    const qsizetype logSize = static_cast<qsizetype>(ScreenState::instance().sessionLog.size());
    // Without a waiting mark the two sizes are equal and the status text is shown. With mark 12
    // and a log of 14 lines, the last line was written since the save was queued and is shown
    // instead; with 12 lines the status text stays.
    qsizetype mark = logSize;
    if (!m_saveLogMarks.empty()) {
        mark = m_saveLogMarks.front();
        m_saveLogMarks.pop_front();
    }
    const std::shared_ptr<FormHeader> document = documentOf(state);
    QString text = FormScreenRules::saveStatusText(document.get(), QDateTime::currentDateTime());
    // A line the save wrote itself tells more than the status; a line from before the save
    // (another form's success, say) would hide how this save went.
    if (logSize > mark)
        text = value::toQString(ScreenState::instance().sessionLog.back());
    logAndShow(text);
}

// The document has to be settled first, as the baseline, the callback, the tabs and the title all
// read it. Once set, m_shownDocument is kept: a later state carrying another document does not
// replace it here.
const QList<FormTabTitle> &FormScreenController::prepareLoadedForm(const FormHeaderState &state)
{
    if (!m_shownDocument)
        m_shownDocument = documentOf(state);
    if (!m_shownDocument)
        m_shownDocument = blocDocument();
    noteSavedEdits(state);
    if (m_shownDocument) {
        // The document can outlive this controller, so its callback holds a QPointer, which turns
        // null when the controller is destroyed, and dispatch then does nothing.
        QPointer<FormScreenController> self(this);
        m_shownDocument->formFunctions = [self](FormAction action, QObject *context, FormHeaderBloc *) {
            return dispatch(self, action, context);
        };
        // The present titles go in along with the document, so the new list can be worked out from
        // the earlier one.
        m_tabTitles = FormScreenRules::tabTitles(
            *m_session, *m_shownDocument, FormScreenPins::pinnedTabsOf(m_setup.formHeader.get()), m_setup.isCloud, m_tabTitles);
    } else if (m_tabTitles.isEmpty()) {
        // With no document and no earlier titles there is still one tab to show; titles already
        // worked out are kept.
        m_tabTitles.append(FormTabTitle{QStringLiteral("Basics"), QStringLiteral("basics"), std::nullopt});
    }
    // The title is worked out again on a load, or while it is still empty; a refresh or update
    // keeps the one shown.
    if (std::holds_alternative<FormHeaderLoaded>(state) || m_docTitle.isEmpty())
        m_docTitle = FormScreenRules::docTitle(m_shownDocument.get(), m_setup.menuPath.get(), m_session.get());
    return m_tabTitles;
}

bool FormScreenController::allowEdit() const
{
    // A page that shows no record (still loading, gone, refused) has nothing to save or delete.
    return m_formShown && FormScreenRules::allowEditOnForm(blocDocument().get(), m_setup.menuPath.get());
}

std::vector<FormScreenRules::FormMenuEntry> FormScreenController::menuEntries() const
{
    const std::shared_ptr<FormHeader> document = blocDocument();
    return FormScreenRules::formMenuEntries(allowEdit(),
                                            FormScreenRules::allowPostOnForm(document.get(), m_setup.menuPath.get()));
}

void FormScreenController::setExpanded(bool expanded)
{
    m_isExpanded = expanded;
    // The flag is written before the fetch is queued, so it is in place when the event is handled.
    if (const std::shared_ptr<FormHeader> document = blocDocument())
        document->isExpanded = expanded;
    if (m_bloc)
        m_bloc->add(FetchFormHeaderEvent{});
}

void FormScreenController::refreshScreen()
{
    if (m_bloc)
        m_bloc->add(RefreshFormHeaderEvent{});
}

// Field values are derived before the mandatory check, so that a field filled by the derivation is
// not reported missing. With nothing missing, the save goes on without a question. A declined
// question queues no save, but the derived values stay in the document.
QCoro::Task<FormScreenController::SaveOutcome> FormScreenController::saveForm()
{
    QPointer<FormScreenController> self(this);
    const std::shared_ptr<FormHeader> shown = m_shownDocument ? m_shownDocument : blocDocument();
    if (shown)
        FormScreenSave::deriveFieldValues(*shown);
    m_missingFields.clear();
    if (const std::shared_ptr<FormHeader> document = blocDocument())
        m_missingFields = FormScreenSave::missingMandatoryFields(*document);
    if (!m_missingFields.isEmpty()) {
        const QString title = QStringLiteral("Missing Required Fields");
        const QString question = FormScreenSave::missingFieldsQuestion(m_missingFields);
        const std::optional<QString> yes = QStringLiteral("Save");
        const std::optional<QString> no = QStringLiteral("Cancel");
        QCoro::Task<UserAction> confirm = DialogServices::dialogs().confirmAction(m_context, title, question, yes, no);
        const UserAction answer = co_await std::move(confirm);
        // The controller may be destroyed while the question is open. The pointer is tested first,
        // and a vanished screen is answered as declined, without touching a member.
        if (!self || answer != UserAction::Yes)
            co_return SaveOutcome::declined;
    }
    co_return saveTheForm();
}

FormScreenController::SaveOutcome FormScreenController::saveTheForm()
{
    // Ends without a message or log line; the caller learns it from the outcome alone.
    if (!m_formShown)
        return SaveOutcome::formNotShown;
    const std::shared_ptr<FormHeader> document = blocDocument();
    const FormScreenSave::SaveRoad road =
        document ? FormScreenSave::chooseSaveRoad(*document, m_setup.isCloud, m_session->isNewForm)
                 : FormScreenSave::SaveRoad::notSaved;
    // The mode of the controller's own document decides create or update: the screen's copy may
    // be older than what the controller holds now.
    const std::optional<UpdateFormHeaderEvent> event =
        document ? FormScreenSave::prepareSave(*document, road, QDateTime::currentDateTime()) : std::nullopt;
    // No document, or a road for which prepareSave gives no event, ends here, and no mark is
    // queued because no answer will follow.
    if (!event) {
        const QString entity = document && document->entityPath ? *document->entityPath : QStringLiteral("no entity");
        qCInfo(lcFormScreen) << "not saved:" << entity;
        logAndShow(FormScreenSave::notSavedMessage());
        snackBar(FormScreenSave::notSavedMessage(), kErrorRed);
        return SaveOutcome::notSaved;
    }
    // Taken before the event is added, so that lines logged while it is handled lie beyond the
    // mark. Each mark must go with exactly one queued save, or later answers would be compared
    // with the wrong log size.
    m_saveLogMarks.push_back(static_cast<qsizetype>(ScreenState::instance().sessionLog.size()));
    // A missing bloc gives no document and hence no event, so m_bloc is set by the time this is
    // reached.
    m_bloc->add(*event);
    return SaveOutcome::handedOver;
}

// Takes its pointers by value, so the coroutine holds its own copies and does not depend on the
// callback that started it. A context destroyed in the meantime reads as null.
QCoro::Task<void> FormScreenController::dispatch(QPointer<FormScreenController> self, FormAction action,
                                                 QPointer<QObject> context)
{
    if (!self)
        co_return;
    QCoro::Task<void> task = self->completeFormFunction(action, context);
    co_await std::move(task);
}

QCoro::Task<void> FormScreenController::completeFormFunction(FormAction action, QObject *context)
{
    const std::shared_ptr<FormHeader> document = blocDocument();
    switch (action) {
    case FormAction::save:
        // Not awaited: this function returns without waiting for the confirmation, and the save's
        // outcome is not passed on.
        task::detach(saveForm());
        break;
    case FormAction::pinToDock:
        pinToDock();
        break;
    // Differs from a plain duplicate only in the call made on the document, which comes before the
    // copy event is queued; then it shares that case.
    case FormAction::duplicateHeader:
        if (document)
            document->enableSingleFormSubmission();
        [[fallthrough]];
    case FormAction::duplicate:
        m_bloc->add(CopyFormHeaderEvent{});
        break;
    case FormAction::print:
        m_bloc->add(PrintFormHeaderEvent{});
        break;
    case FormAction::share:
        m_bloc->add(ShareFormHeaderEvent{});
        break;
    case FormAction::export_:
        m_bloc->add(ExportFormHeaderEvent{});
        break;
    // The same pattern as for duplicateHeader: prepare the document, then fall through to the
    // plain add.
    case FormAction::addHeader:
        if (document)
            document->enableSingleFormSubmission();
        [[fallthrough]];
    case FormAction::add:
        m_bloc->add(CopyToNewFormHeaderEvent{});
        break;
    case FormAction::delete_: {
        // Nothing after this wait touches a member, since the screen may be gone once the delete
        // has ended.
        QCoro::Task<DeleteOutcome> deleting = deleteRecord(context ? context : m_context.data());
        co_await std::move(deleting);
        break;
    }
    // These actions do nothing here. They are listed instead of covered by a default label, so a
    // compiler that checks enum switches can point out a newly added action.
    case FormAction::navigateToPost:
    case FormAction::onChange:
    case FormAction::view:
    case FormAction::fetch:
    case FormAction::read:
    case FormAction::resetEntity:
    case FormAction::updateEntity:
    case FormAction::navigate:
    case FormAction::syncRestApiWithServer:
    case FormAction::onDuplicate:
    case FormAction::onPrint:
        break;
    }
}

// The document the screen was opened with goes before the one shown later; with neither, nothing
// is pinned and the result is an empty string.
QString FormScreenController::pinToDock()
{
    const std::shared_ptr<FormHeader> document = m_setup.formHeader ? m_setup.formHeader : m_shownDocument;
    if (!document)
        return {};
    auto *entry = new PinnedEntityForm(
        GlobalStates::PinnedForm{.formHeader = document, .menuPath = m_setup.menuPath, .instance = m_setup.appInstance},
        m_tabTitles, m_setup.isCloud, m_setup.isEmbedded, m_setup.isPopup);
    return FormScreenPins::pin(document, entry);
}

// Asks, deletes through the service and reports. Only a confirmed success asks the screen to
// close; after a cancel, a failure or an unknown outcome it stays open.
QCoro::Task<FormScreenController::DeleteOutcome> FormScreenController::deleteRecord(QObject *context)
{
    QPointer<FormScreenController> self(this);
    // The context can be destroyed during the question while the controller lives on; the pop-up
    // is then given null and not a dangling pointer.
    QPointer<QObject> on(context);
    DialogService &dialogs = DialogServices::dialogs();
    const QString title = QStringLiteral("Confirm Action");
    const QString question = QStringLiteral("Do you really want to delete the record");
    QCoro::Task<UserAction> confirm = dialogs.confirmAction(context, title, question);
    const UserAction answer = co_await std::move(confirm);
    if (!self)
        co_return DeleteOutcome::screenGone;
    if (answer != UserAction::Yes) {
        snackBar(QStringLiteral("Delete action is cancelled"), kCancelledBlueGrey);
        co_return DeleteOutcome::cancelled;
    }
    // A local reference keeps the service alive during the delete, even if the controller and its
    // bloc go away meanwhile.
    const std::shared_ptr<FormHeaderServiceInterface> service = m_bloc->formHeaderService();
    std::unique_ptr<ProgressHandle> progress =
        dialogs.showProgressPopUp(on.data(), QStringLiteral("Delete action is in progress"));
    QString reply;
    std::optional<QString> failure;
    bool outcomeUnknown = false;
    try {
        QCoro::Task<QString> deleting = service->deleteFromSearchResultScreen(blocDocument());
        reply = co_await std::move(deleting);
    } catch (const OutcomeUnknownError &) {
        outcomeUnknown = true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Closed before the check on the controller, because the pop-up has to go even when the screen
    // is already gone.
    if (progress)
        progress->close();
    if (!self)
        co_return DeleteOutcome::screenGone;
    if (outcomeUnknown) {
        // The record may be gone or not: the form stays open and the user is told to look.
        const QString told = DeleteOutcomeTexts::kUnknownHeading + QStringLiteral(": ") + DeleteOutcomeTexts::kUnknownMessage;
        logAndShow(told);
        snackBar(told, kErrorRed);
        co_return DeleteOutcome::unknown;
    }
    // A refusal by validation arrives as an ordinary reply, not as an exception. A reply starting
    // with this text is therefore turned into a failure, and the whole reply becomes the reason
    // shown.
    if (!failure && reply.startsWith(QLatin1String("Custom validation failed")))
        failure = reply;
    if (failure) {
        // The record is still there: the form stays open and says why.
        logAndShow(QStringLiteral("Delete failed: ") + *failure);
        snackBar(QStringLiteral("Delete failed: ") + *failure, kErrorRed);
        co_return DeleteOutcome::failed;
    }
    logAndShow(QStringLiteral(" Action is successfully completed. Message from server :\n ") + reply);
    Q_EMIT closeRequested();
    co_return DeleteOutcome::deleted;
}
