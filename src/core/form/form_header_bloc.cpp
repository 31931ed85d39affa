/*
 * Works off the form's events strictly one after another and turns them into emitted states. add
 * queues an event and starts run when it is not active; run hands the events to handle, which
 * emits Loading, calls the service and emits the result. Loading and saving go through loadStep
 * and saveStep, which add the script hooks and answer an Outcome without touching members. Only
 * handle stores the new document and emits the state, and only if the object still exists, since
 * it may be deleted while a service call is pending.
 */
#include "core/form/form_header_bloc.h"

#include "core/document/form_header.h"
#include "core/form/form_header_service_interface.h"
#include "core/foundation/task.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <stdexcept>

namespace {

const QString kUnknownEvent = QStringLiteral("Unknown event or status");
const QString kNothingToRefresh = QStringLiteral("There is no document to refresh");
const QString kNoDocument = QStringLiteral("The form has no document");
const QString kNoAnswer = QStringLiteral("The form service answered no document");
const QString kAccessDenied = QStringLiteral("Access denied: the document was not saved");

// A step met a value that must be there; the handling ends in an error state with this text.
struct MissingValue : std::runtime_error {
    explicit MissingValue(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Returns the pointer it was given, so a step can check an answer and take it over in one
// statement.
std::shared_ptr<FormHeader> required(std::shared_ptr<FormHeader> document, const QString &text)
{
    if (!document)
        throw MissingValue(text);
    return document;
}

bool isDenied(const FormHeader &document)
{
    return document.status == FormHeaderStatus::accessDenied;
}

// A save that was refused is a failure, never a saved document.
FormHeaderState deniedSave(const FormHeader &document)
{
    // A message of blanks only counts as none and gives the general text, so the error is never
    // shown empty.
    const QString message = document.statusMessage.value_or(QString()).trimmed();
    return FormHeaderError{message.isEmpty() ? kAccessDenied : message};
}

FormHeaderError errorOf(const std::exception &e)
{
    return FormHeaderError{QString::fromUtf8(e.what())};
}

} // namespace

// What a step hands back to handle: the state to emit and the document the form holds from then
// on. A null document leaves the current one in place.
struct FormHeaderBloc::Outcome {
    FormHeaderState state;
    std::shared_ptr<FormHeader> document;
};

FormHeaderBloc::FormHeaderBloc(std::shared_ptr<FormHeaderServiceInterface> formHeaderService,
                               std::shared_ptr<FormHeader> document, QObject *parent)
    : QObject(parent), m_service(std::move(formHeaderService)), m_document(std::move(document))
{
}

FormHeaderBloc::~FormHeaderBloc() = default;

void FormHeaderBloc::add(FormHeaderEvent event)
{
    // An event added while another is being handled, even from a slot of stateChanged, only joins
    // the queue. A second run would let two events work on the same document at once.
    m_queue.push_back(std::move(event));
    if (!m_running) {
        // Set before run is called, because a QCoro task starts at once: a slot reached by its
        // first emitted state may call add and must find the mark set.
        m_running = true;
        task::detach(run());
    }
}

QCoro::Task<void> FormHeaderBloc::settled()
{
    // Completes at once when nothing runs. Otherwise it waits until the queue is empty, so events
    // added in the meantime prolong the wait.
    if (m_running)
        co_await qCoro(this, &FormHeaderBloc::drained);
}

QString FormHeaderBloc::toString() const
{
    return QStringLiteral("FormHeaderBloc{formHeaderRep: null, formHeaderService: ")
        + (m_service ? m_service->toString() : QStringLiteral("null")) + QLatin1Char('}');
}

void FormHeaderBloc::emitState(FormHeaderState state)
{
    // The first state goes out even when it equals the initial m_state; after that a state equal
    // to the last one is dropped.
    if (m_emitted && state == m_state)
        return;
    m_state = std::move(state);
    m_emitted = true;
    Q_EMIT stateChanged(m_state);
}

QCoro::Task<void> FormHeaderBloc::run()
{
    QPointer<FormHeaderBloc> self(this);
    // self is tested first, because the queue is gone if the bloc was deleted while the last event
    // was handled.
    while (self && !m_queue.empty()) {
        FormHeaderEvent event = std::move(m_queue.front());
        m_queue.pop_front();
        co_await handle(std::move(event));
    }
    if (self) {
        // Cleared before drained is emitted, so a slot that adds an event in answer starts a new
        // run; with the mark still set the event would stay in the queue.
        m_running = false;
        Q_EMIT drained();
    }
}

// Runs in the bloc's frame only up to its first suspension; after each one it touches the bloc
// through `self` alone, and the service through its own reference.
QCoro::Task<void> FormHeaderBloc::handle(FormHeaderEvent event)
{
    QPointer<FormHeaderBloc> self(this);
    const std::shared_ptr<FormHeaderServiceInterface> service = m_service;
    const std::shared_ptr<FormHeader> document = m_document;
    emitState(FormHeaderLoading{});
    if (!service) {
        // Outside the guarded steps: the event ends after Loading and the failure is reported.
        task::reportUnhandled(std::logic_error("form controller without a form service"));
        co_return;
    }

    // The answer for an event that no branch below takes. It also carries the current document, so
    // a branch that sets only the state keeps that document.
    Outcome result{FormHeaderError{kUnknownEvent}, document};
    try {
        if (std::holds_alternative<RefreshFormHeaderEvent>(event)) {
            if (document) {
                // A refresh asks nothing of the service. The Loading state emitted before it keeps
                // a second refresh in a row from being dropped by emitState as a repeat.
                document->status = FormHeaderStatus::refreshed;
                result.state = FormHeaderRefreshed{document};
            } else {
                result.state = FormHeaderError{kNothingToRefresh};
            }
        } else if (const auto *save = std::get_if<UpdateFormHeaderEvent>(&event)) {
            result = co_await saveStep(service, document, *save);
        } else if (std::holds_alternative<UpdateEntityDefinitionFormHeaderEvent>(event)) {
            // Awaited results are named first: g++ 12 mishandles a braced temporary around co_await.
            const bool updated = co_await service->updateEntityDefinition(document);
            result.state = FormHeaderEntityDefinitionUpdated{updated};
        } else if (std::holds_alternative<PrintFormHeaderEvent>(event)
                   || std::holds_alternative<ShareFormHeaderEvent>(event)
                   || std::holds_alternative<ExportFormHeaderEvent>(event)) {
            // Nothing has been awaited for this event yet, which is why the bloc is used directly;
            // after an await this call would have to go through self.
            emitState(FormHeaderActionInProgress{});
            if (std::holds_alternative<PrintFormHeaderEvent>(event)) {
                QString message = co_await service->printFormHeaderData(document);
                result.state = FormHeaderPrinted{std::move(message)};
            } else if (std::holds_alternative<ShareFormHeaderEvent>(event)) {
                QString message = co_await service->shareFormHeaderData(document);
                result.state = FormHeaderPrinted{std::move(message)};
            } else {
                QString message = co_await service->exportFormHeaderData(document);
                result.state = FormHeaderExported{std::move(message)};
            }
        } else if (std::holds_alternative<CreateFormHeaderEvent>(event)) {
            result.state = co_await service->createFormHeaderData(document);
            // Only a loaded answer brings a new document; with another state the form keeps the
            // one it had.
            if (const auto *loaded = std::get_if<FormHeaderLoaded>(&result.state))
                result.document = loaded->formHeader;
        } else if (std::holds_alternative<GetFormHeaderEvent>(event)
                   || std::holds_alternative<ReadFormHeaderEvent>(event)
                   || std::holds_alternative<FetchFormHeaderEvent>(event)
                   || std::holds_alternative<CopyFormHeaderEvent>(event)
                   || std::holds_alternative<CopyToNewFormHeaderEvent>(event)) {
            result = co_await loadStep(service, document, event);
        }
    } catch (const std::exception &e) {
        // A step that throws has not assigned result, so the form keeps the document pointer it
        // had before the event and only the error is new.
        result.state = errorOf(e);
    } catch (...) {
        result.state = FormHeaderError{QStringLiteral("Unknown error")};
    }
    if (!self)
        co_return;
    // Stored before the state goes out, so a slot reacting to the state already meets the new
    // document.
    if (result.document)
        self->m_document = std::move(result.document);
    self->emitState(std::move(result.state));
}

QCoro::Task<FormHeaderBloc::Outcome> FormHeaderBloc::loadStep(std::shared_ptr<FormHeaderServiceInterface> service,
                                                              std::shared_ptr<FormHeader> document, FormHeaderEvent event)
{
    document = required(std::move(document), kNoDocument);
    std::shared_ptr<FormHeader> checked = co_await service->javaScriptValidation(document, JsCallPoint::beforeGet);
    // The hook may answer a different document, which then takes the place of the given one for
    // the rest of the load.
    document = required(std::move(checked), kNoAnswer);
    // A denial at this point ends the event before the service is asked for data.
    if (isDenied(*document))
        co_return Outcome{FormHeaderAccessDenied{}, document};

    std::shared_ptr<FormHeader> loaded = co_await service->getFormHeaderData(document, std::move(event));
    loaded = required(std::move(loaded), kNoAnswer);
    std::shared_ptr<FormHeader> afterHook = co_await service->javaScriptValidation(loaded, JsCallPoint::afterGet);
    afterHook = required(std::move(afterHook), kNoAnswer);
    // The loaded document is the form's from here on, even when its hook denies access.
    if (isDenied(*loaded))
        co_return Outcome{FormHeaderAccessDenied{}, loaded};
    // The state carries the document answered by the second hook, while the form keeps the loaded
    // one; they are the same object only if the hook returns its argument.
    co_return Outcome{FormHeaderLoaded{afterHook}, loaded};
}

QCoro::Task<FormHeaderBloc::Outcome> FormHeaderBloc::saveStep(std::shared_ptr<FormHeaderServiceInterface> service,
                                                              std::shared_ptr<FormHeader> document, UpdateFormHeaderEvent event)
{
    document = required(std::move(document), kNoDocument);
    // The view mode picks the hooks: a document in create mode gets the post pair, any other mode
    // the patch pair.
    const bool isNew = document->formViewMode == FormViewMode::create;
    std::shared_ptr<FormHeader> checked =
        co_await service->javaScriptValidation(document, isNew ? JsCallPoint::beforePost : JsCallPoint::beforePatch);
    document = required(std::move(checked), kNoAnswer);
    if (isDenied(*document))
        co_return Outcome{deniedSave(*document), document};

    // The second hook runs before the save, not after it.
    const bool stillNew = document->formViewMode == FormViewMode::create;
    // The mode is read again because the first hook may have changed or replaced the document: one
    // that turns create into update is followed by afterPatch, not afterPost.
    checked =
        co_await service->javaScriptValidation(document, stillNew ? JsCallPoint::afterPost : JsCallPoint::afterPatch);
    document = required(std::move(checked), kNoAnswer);
    // Stops before saveFormHeaderData is called. The denied document still becomes the form's, and
    // its status message becomes the error text.
    if (isDenied(*document))
        co_return Outcome{deniedSave(*document), document};

    std::shared_ptr<FormHeader> saved = co_await service->saveFormHeaderData(document, std::move(event));
    saved = required(std::move(saved), kNoAnswer);
    // Here the refusal comes from the save itself, so it is judged by the document the service
    // answered and not by the one sent.
    if (isDenied(*saved))
        co_return Outcome{deniedSave(*saved), saved};
    // The form goes on with the service's answer, so what the service changed while saving is what
    // the next event works on.
    co_return Outcome{FormHeaderUpdated{saved}, saved};
}
