/*
 * Runs the operations of one open business form: load, create, save, delete, print, export and
 * share. Except for a save, whose road comes with its event, the document's kind picks the road,
 * which decides whether the repository, the reuse cache or a fixed text answers. The repository
 * does the loading and saving, while a back-end delete goes straight to a REST connector. Loaded
 * records are shared through CacheState::formHeaderMap, and the load event then sets the
 * document's view mode and the form's session. A delete whose answer was cut off leaves
 * lastChangeOutcomeUnknown set, which blocks saving and reuse until a later back-end load
 * succeeds. A repository factory must be installed before a service is constructed.
 */
#include "core/form/form_header_service.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/form/document_instance.h"
#include "core/form/form_document_copy.h"
#include "core/form/form_new_record.h"
#include "core/record/form_record_decoding.h"
#include "core/form/form_screen_save.h"
#include "core/form/form_script_hooks.h"
#include "core/form/form_service_kinds.h"
#include "core/form/form_service_outputs.h"
#include "core/form/form_validation.h"
#include "core/foundation/back_end_profile.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/task.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/net/delete_address.h"
#include "core/net/request_address.h"
#include "core/net/row_address.h"
#include "core/session/session_state.h"
#include "core/shell/screen_state.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>

#include <chrono>
#include <stdexcept>
#include <utility>

using Road = FormHeaderRepositoryInterface::Road;

Q_LOGGING_CATEGORY(lcFormService, "pontum.form.service")

namespace {

// Shared by all services, but read only while one is being constructed: replacing the factory does
// not change the repository an existing service already has.
ServiceSlot<FormHeaderRepositoryFactory> g_formRepositoryFactory("form repository");

// The path is appended directly, so the trailing space belongs to the message.
const QString kPrintedAt = QStringLiteral("Printed External Data. File is available @ ");
const QString kFailedToPrintFile = QStringLiteral("Failed to print the file");
const QString kFailedToPrint = QStringLiteral("Failed To Print");
const QString kLocalNotPrinted = QStringLiteral("Nothing was printed: documents of local tables are not printed");
const QString kLocalNotExported = QStringLiteral("Nothing was exported: documents of local tables are not exported");
const QString kLocalNotShared = QStringLiteral("Nothing was shared: documents of local tables are not shared");
const QString kKindNotExported = QStringLiteral("Nothing was exported: documents of this kind are not exported");
const QString kNoPrinting = QStringLiteral("Printing is not available on this device");
const QString kNoSharing = QStringLiteral("Sharing is not available on this device");
const QString kCustomValidationFailed = QStringLiteral("Custom validation failed.\n ");

// The answer to a save of a document marked lastChangeOutcomeUnknown. Reopening helps because a
// marked document is never taken from the cache, and a back-end load that succeeds clears the
// mark.
const QString kReopenBeforeSaving =
    QStringLiteral("The last change may have been saved by the server: its answer was cut off. Reopen the record to "
                   "see it before saving again.");

std::runtime_error serviceFailure(const QString &text)
{
    // The text is stored as UTF-8, so whoever shows what() has to read it back as UTF-8 to keep
    // characters outside ASCII.
    return std::runtime_error(text.toStdString());
}

QString refusalText(int status, const QString &body)
{
    // Status 409 with the body " In use " gives "The record was not deleted (status 409): In use";
    // a blank body leaves out the colon as well. The body is joined on after arg() has run, so a
    // "%1" inside it stays plain text.
    const QString trimmed = body.trimmed();
    return QStringLiteral("The record was not deleted (status %1)").arg(status)
        + (trimmed.isEmpty() ? QString() : QStringLiteral(": ") + trimmed);
}

template <typename... Events>
bool eventIsOneOf(const FormHeaderEvent &event)
{
    // Folds to one test per listed type joined by "or", so it is true as soon as the event holds
    // one of them.
    return (std::holds_alternative<Events>(event) || ...);
}

// Whether a document kept in the reuse cache may answer the event instead of a request.
bool reusesFor(Road road, const FormHeaderEvent &event)
{
    // The answer depends on road and event together. A FetchFormHeaderEvent, for example, is sent
    // to the back end on the six roads named first, but may be answered from the cache on
    // Road::other. A true answer is only permission: loadFromBackEndOrCache() still checks that a
    // usable stored document exists.
    switch (road) {
    case Road::oracleSimilar:
    case Road::oracle:
    case Road::salesForceOrQuickBooks:
        return eventIsOneOf<GetFormHeaderEvent, ReadFormHeaderEvent>(event);
    case Road::dynamics:
    case Road::serviceNow:
    case Road::sap:
        return eventIsOneOf<CopyToNewFormHeaderEvent, CopyFormHeaderEvent, GetFormHeaderEvent, ReadFormHeaderEvent>(event);
    case Road::other:
        return true;
    case Road::local:
        return false;
    }
    return false;
}

// The road a record is read on: a kind without a road of its own is read as a customer's
// Oracle-style server.
Road readRoadOf(Road road)
{
    return road == Road::other ? Road::oracleSimilar : road;
}

// Gives a writable object whatever the document held. A missing or non-object value is replaced by
// a fresh object, so other holders of the old pointer do not see the change. An existing object is
// returned as it is, and writes to it reach every document sharing that pointer, which is why
// copies are made deep before they are edited.
Value &formDataOf(FormHeader &document)
{
    if (!document.formData || !document.formData->is_object())
        document.formData = std::make_shared<Value>(Value::object());
    return *document.formData;
}

// Follows the same rule as formDataOf(): an existing object is shared and written in place,
// anything else is replaced by a new empty one.
Value &changedDataOf(FormHeader &document)
{
    if (!document.changedData || !document.changedData->is_object())
        document.changedData = std::make_shared<Value>(Value::object());
    return *document.changedData;
}

// Returns the list by value, so a range-for over the result keeps it alive. The elements are still
// the definition's own field objects, so changing one through its pointer would change the
// definition.
EntityDefinition::FieldList definedFields(const FormHeader &document)
{
    if (!document.entityDefinition || !document.entityDefinition->formFields)
        return {};
    return *document.entityDefinition->formFields;
}

// Turns a loaded record into the starting values of a new one, field by field. With toNew every
// defined field becomes null. Otherwise only fields marked isNotCopied do, and the remaining
// filled values are also entered as changes. Take {Name: "A", No: 7} with No marked isNotCopied: a
// plain copy gives form data {Name: "A", No: null} and changed data {Name: "A"}, while toNew gives
// two nulls and no changes. Values without a defined field stay untouched.
void copyIntoNewRecord(FormHeader &document, bool toNew)
{
    for (const std::shared_ptr<MenuFormField> &field : definedFields(document)) {
        if (!field || !field->name)
            continue;
        const std::string name = field->name->toStdString();
        Value &values = formDataOf(document);
        if (toNew || field->isNotCopied.value_or(false)) {
            values[name] = nullptr;
            continue;
        }
        const Value *entry = value::find(values, name);
        // Null entries, and those whose text does not count as filled, stay in the form data but
        // are not recorded as changes.
        if (entry && !entry->is_null() && StringExtension::isNotNull(value::toQString(*entry)))
            changedDataOf(document)[name] = *entry;
    }
}

// The instance a document's record lives on: the service's own, else the signed-in one the
// document leads to. Throws with the reason when none can be told apart.
std::shared_ptr<AppInstance> instanceForRecord(const std::shared_ptr<AppInstance> &own, const FormHeader &document)
{
    return own ? own : DocumentInstances::required(document);
}

std::shared_ptr<FormHeader> required(std::shared_ptr<FormHeader> document)
{
    // Called at the start of most operations. Inside a coroutine the exception reaches the caller
    // when it awaits the task, so the call itself does not throw.
    if (!document)
        throw serviceFailure(QStringLiteral("The form has no document"));
    return document;
}

QString answerText(const std::optional<FormHeaderService::DeleteAnswer> &answer)
{
    // An undecided delete and a refused local one both read "false" here; a caller that must tell
    // them apart needs the optional from deleteFormHeaderData(). A back-end reply is passed on
    // word for word, even when it is empty.
    if (!answer)
        return QStringLiteral("false");
    if (const bool *done = std::get_if<bool>(&*answer))
        return *done ? QStringLiteral("true") : QStringLiteral("false");
    return std::get<QString>(*answer);
}

// Whether the document's back end addresses records the OData way ("Set(key)").
bool namesODataEntities(const FormHeader &document)
{
    const std::optional<EntityType> kind = document.entityDefinition ? document.entityDefinition->entityType : std::nullopt;
    const backend::Family family = backend::profile(kind).family;
    return family == backend::Family::sap || family == backend::Family::dynamics;
}

QString fileMessage(const QString &path)
{
    // A path of at most one character counts as no file, so both "" and "/" give the failure text.
    return path.size() <= 1 ? kFailedToPrintFile : kPrintedAt + path;
}

} // namespace

// The base class is initialised before the members, so refusalText() reads the body before it is
// moved into m_body. Swapping the two steps would lose the body from the message.
DeleteRefused::DeleteRefused(int status, QString body)
    : std::runtime_error(refusalText(status, body).toStdString()), m_status(status), m_body(std::move(body))
{
}

// m_appInstance is read from m_params, which works because m_params is declared first in the
// class; members are initialised in declaration order. The repository is declared between the two,
// so it is made in the body, once the instance is set. The instance may be null, in which case
// later steps look for one elsewhere.
FormHeaderService::FormHeaderService(Params params)
    : m_params(std::move(params)), m_appInstance(m_params.appInstance)
{
    m_repository = g_formRepositoryFactory.require()(m_appInstance);
    if (!m_repository)
        throw std::logic_error("the form repository factory made no repository");
    // The repository gets the form's session here, before an operation can be started on it.
    m_repository->setSession(session());
}

FormHeaderService::~FormHeaderService() = default;

FormHeaderRepositoryFactory FormHeaderService::setRepositoryFactory(FormHeaderRepositoryFactory factory)
{
    return g_formRepositoryFactory.set(factory);
}

FormHeaderRepositoryFactory FormHeaderService::repositoryFactory()
{
    return g_formRepositoryFactory.get();
}

QString FormHeaderService::cacheKey(const std::optional<QString> &instanceCode, std::optional<EntityType> kind,
                                    const std::optional<QString> &entityPath)
{
    // Missing parts become empty text but keep their separators: code "DEV", no kind and path
    // "Orders(7)" give "DEV||Orders(7)". A missing code and an empty code therefore share a key.
    return instanceCode.value_or(QString()) + QLatin1Char('|') + (kind ? toValue(*kind) : QString()) + QLatin1Char('|')
        + entityPath.value_or(QString());
}

std::shared_ptr<FormHeader> FormHeaderService::newDocument() const
{
    // The path decides first: a definition given without a path is not used.
    if (!m_params.entityPath)
        return FormHeader::noParams();
    if (!m_params.entityDefinition)
        return FormHeader::path(m_params.entityPath);
    return FormHeader::withEntity(m_params.entityPath, m_params.entityDefinition);
}

std::optional<QString> FormHeaderService::instanceCode() const
{
    // Looks at the service's own instance only. The cache uses cacheInstanceCode(), which has
    // further sources to fall back on.
    return m_appInstance ? m_appInstance->instanceCode : std::nullopt;
}

std::optional<QString> FormHeaderService::cacheInstanceCode(const FormHeader &document) const
{
    // The first source that exists wins: the service's instance, then the repository's, then the
    // document's definition. An instance without a code still ends the search, and the key then
    // has an empty first part. Lookups and inserts both go through here, so changing the order for
    // one of them alone would make stored records unreachable.
    if (m_appInstance)
        return m_appInstance->instanceCode;
    const std::shared_ptr<AppInstance> repositoryInstance = m_repository->appInstance();
    if (repositoryInstance)
        return repositoryInstance->instanceCode;
    if (document.entityDefinition)
        return document.entityDefinition->entityInstanceCode;
    return std::nullopt;
}

QString FormHeaderService::cacheKeyOf(const FormHeader &document) const
{
    // Worked out from the document's present path and kind on each call, so changing either one
    // moves the document to a different key.
    return cacheKey(cacheInstanceCode(document), FormServiceKinds::kindOf(document), document.entityPath);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderService::javaScriptValidation(std::shared_ptr<FormHeader> formHeader,
                                                                                 JsCallPoint callPoint)
{
    // A null document passes through unchanged, so callers that need one check the result
    // themselves. The same document comes back after the hook, and callers read a refusal from its
    // status, accessDenied.
    if (formHeader) {
        // The window keeps answering while the hook runs on its own thread.
        auto running = FormScriptHooks::runJavaScriptsAsync(callPoint, formHeader);
        co_await std::move(running);
    }
    co_return formHeader;
}

namespace {

// What the load event makes of the loaded document and of the form's session.
void applyEventEffects(FormHeader &document, FormSession &session, const FormHeaderEvent &event)
{
    // A reference, so the assignments below write straight into the form's session. The read-only
    // event is the one case that leaves the flag as it was.
    bool &isNewForm = session.isNewForm;
    if (eventIsOneOf<FetchFormHeaderEvent>(event)) {
        document.isDataReloaded = true;
        isNewForm = false;
        // Only a missing view mode is filled in; one the document already carries is kept.
        if (!document.formViewMode)
            document.formViewMode = FormViewMode::update;
    } else if (eventIsOneOf<CopyFormHeaderEvent, CopyToNewFormHeaderEvent>(event)) {
        document.isDataReloaded = true;
        isNewForm = true;
        // On the back-end roads the document is already a deep copy here, so create mode and the
        // cleared fields do not reach the cached record.
        document.formViewMode = FormViewMode::create;
        copyIntoNewRecord(document, eventIsOneOf<CopyToNewFormHeaderEvent>(event));
    } else if (eventIsOneOf<ReadFormHeaderEvent>(event)) {
        document.formViewMode = FormViewMode::noFormReadOnly;
    } else {
        isNewForm = false;
        if (!document.formViewMode)
            document.formViewMode = FormViewMode::update;
    }
}

} // namespace

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderService::getFormHeaderData(std::shared_ptr<FormHeader> document,
                                                                              FormHeaderEvent event)
{
    // Holds the service in the coroutine frame, so it outlives each suspension even if the form
    // drops its last reference meanwhile. Without it, the members used after an await could be
    // gone. The pointer is null when no shared_ptr owns the service, and then nothing is held.
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    document = required(std::move(document));
    const Road road = FormServiceKinds::roadOf(*document);
    std::shared_ptr<FormHeader> loaded = document;
    // The order of the tests matters: a local document is always loaded, whatever its menu path
    // says. After that only allowGet equal to 0 forbids reading; an absent value or 1 does not.
    // Given records are used only when they are not empty and loadFromLocalDb is not set, so form
    // data of {} still leads to a load.
    if (road == Road::local) {
        loaded = co_await loadLocal(document, event);
    } else if (document->menuPath && document->menuPath->allowGet && *document->menuPath->allowGet == 0) {
        // The menu path forbids reading: the document is answered as it is.
    } else if (!document->loadFromLocalDb && document->formData && !document->formData->empty()) {
        // The opener gave the records (a chart's or a message tile's View Data): reading them
        // again would ask the entity's address for one record the list is not.
    } else {
        loaded = co_await loadFromBackEndOrCache(road, document, event);
    }
    // Runs for every branch above, so a document that was not read still gets its view mode and
    // session flags.
    applyEventEffects(*loaded, *session(), event);
    co_return loaded;
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderService::loadLocal(std::shared_ptr<FormHeader> document,
                                                                      FormHeaderEvent event)
{
    // Separates the two kinds of failure: a RecordLoadError is passed on to the caller, while
    // other exceptions are logged and the document is answered with the values it came with. A
    // null answer from the repository also leaves the given document in place.
    std::optional<QString> recordMissing;
    try {
        auto fetching = m_repository->fetchEntityDetails(Road::local, document, std::move(event));
        std::shared_ptr<FormHeader> loaded = co_await std::move(fetching);
        if (loaded)
            document = std::move(loaded);
    } catch (const RecordLoadError &e) {
        recordMissing = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        // The form opens with the values it has; the reason goes to the console.
        qCWarning(lcFormService).noquote() << "Loading the local document failed:" << e.what();
    }
    // Thrown after the catch block: a rethrow inside it loses the coroutine's result (g++ 12).
    if (recordMissing)
        throw RecordLoadError(*recordMissing);
    co_return document;
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderService::loadFromBackEndOrCache(Road road, std::shared_ptr<FormHeader> document,
                                                                                   FormHeaderEvent event)
{
    // Looked up under the key of the document asked for, before it is known whether the event may
    // reuse it.
    const std::shared_ptr<FormHeader> stored = CacheState::instance().formHeaderMap.value(cacheKeyOf(*document));
    std::shared_ptr<FormHeader> loaded;
    // A record whose last change may or may not have been made is read again, never reused.
    if (reusesFor(road, event) && stored && stored->formViewMode != FormViewMode::create
        && !stored->lastChangeOutcomeUnknown && !document->lastChangeOutcomeUnknown) {
        // The stored object itself is handed out, not a copy, so forms that open the same record
        // this way work on one document.
        loaded = stored;
    } else {
        auto fetching = m_repository->fetchEntityDetails(readRoadOf(road), document, event);
        loaded = co_await std::move(fetching);
        if (!loaded)
            throw serviceFailure(QStringLiteral("The back end answered no document for %1")
                                     .arg(document->entityPath.value_or(QStringLiteral("the entity"))));
        // Only a load that succeeded proves what the record looks like now; after a failed one the
        // mark stays and saving is still refused.
        if (loaded->status != FormHeaderStatus::loadingFailed)
            loaded->lastChangeOutcomeUnknown = false;
    }
    // Must come before the copy below, so that the loaded record is what enters the cache and not
    // the draft made from it.
    rememberLoaded(loaded);
    // A copy becomes a new record; the loaded record itself stays as it is for its other holders.
    if (eventIsOneOf<CopyFormHeaderEvent, CopyToNewFormHeaderEvent>(event))
        loaded = FormDocumentCopy::deepCopy(*loaded);
    co_return loaded;
}

void FormHeaderService::rememberLoaded(const std::shared_ptr<FormHeader> &document) const
{
    // Drafts and failed loads are no record to answer later opens with.
    if (!document || document->formViewMode == FormViewMode::create
        || document->status == FormHeaderStatus::loadingFailed)
        return;
    // The map holds the same object the form receives, which is how markOutcomeUnknown() can reach
    // an open form through the cache.
    CacheState::instance().formHeaderMap.insert(cacheKeyOf(*document), document);
}

QCoro::Task<FormHeaderState> FormHeaderService::createFormHeaderData(std::shared_ptr<FormHeader> document)
{
    // Needed above all for the awaits below, during which the form may be closed.
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    document = required(std::move(document));
    std::shared_ptr<FormHeader> checked = co_await javaScriptValidation(document, JsCallPoint::beforeGet);
    checked = required(std::move(checked));
    // A refusal by the beforeGet hook ends the operation before the document or the session is
    // changed here and before anything is requested.
    if (checked->status == FormHeaderStatus::accessDenied)
        co_return FormHeaderAccessDenied{};
    // Set before prepareNewRecord(), so that rememberLoaded() keeps the draft out of the cache if
    // the repository answers with this same document.
    checked->formViewMode = FormViewMode::create;
    auto preparing = prepareNewRecord(FormServiceKinds::roadOf(*checked), checked);
    std::shared_ptr<FormHeader> prepared = co_await std::move(preparing);
    // Works on the prepared document, which can be a different object from the checked one: the
    // repository or a deep copy may have replaced it.
    FormNewRecord::resetChildForms(*prepared);
    FormNewRecord::findAndSetOtherTabsForNewEntityAction(*session(), prepared);
    // Gives the tab loading started above a moment before the form is shown.
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    FormHeaderState state = FormHeaderLoaded{prepared};
    co_return state;
}

// Prepares the draft in one of three ways. A local document is fetched with the create event, a
// cloud document is built from its entity definition without reading a record, and any other kind
// starts from the cached record or, failing that, from a back-end answer.
QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderService::prepareNewRecord(Road road, std::shared_ptr<FormHeader> document)
{
    if (road == Road::local) {
        try {
            auto fetching = m_repository->fetchEntityDetails(Road::local, document, CreateFormHeaderEvent{});
            std::shared_ptr<FormHeader> loaded = co_await std::move(fetching);
            if (loaded)
                document = std::move(loaded);
        } catch (const std::exception &) {
            // The new record starts from the values it was given.
        }
        // Reached whether or not the fetch worked, since the handler above lets the creation go
        // on.
        session()->isNewForm = false;
        co_return document;
    }
    if (FormServiceKinds::isCloud(road)) {
        const EntityDefinition &definition = *document->entityDefinition;
        session()->docTitle = definition.entityName;
        // Each field is copied so that changes made on this form do not reach the definition,
        // which other forms may share. Null entries stay null, which keeps every field at its
        // position in the list.
        auto fields = std::make_shared<FormHeader::Fields>();
        for (const std::shared_ptr<MenuFormField> &field : definedFields(*document))
            fields->push_back(field ? std::make_shared<MenuFormField>(MenuFormField::withCopy(*field)) : nullptr);
        document->formFields = fields;
        document->fieldTexts = std::make_shared<FormFieldTexts>();
        document->formValidationType = GenericFormValidation::findFormValidationType(document->entityPath);
        FormNewRecord::updateFormDataFromSearchResultData(*document);
        // The tabs of the entity arrive while the form is being shown.
        if (!document->childForms || document->childForms->empty())
            task::detach(m_repository->getChildFormsAndSetFormTabTitles(document));
        // A draft is not a record: it is not kept for later opens of the entity.
        co_return document;
    }
    const std::shared_ptr<FormHeader> stored = CacheState::instance().formHeaderMap.value(cacheKeyOf(*document));
    // A stored document in create mode is passed over: a draft is no source of values for another
    // new record.
    if (stored && stored->formViewMode != FormViewMode::create) {
        // The new record starts from the stored one's values, on a copy of its own.
        co_return FormDocumentCopy::deepCopy(*stored);
    }
    auto fetching = m_repository->fetchEntityDetails(readRoadOf(road), document, CreateFormHeaderEvent{});
    std::shared_ptr<FormHeader> loaded = co_await std::move(fetching);
    if (!loaded)
        throw serviceFailure(QStringLiteral("The back end answered no document for %1")
                                 .arg(document->entityPath.value_or(QStringLiteral("the entity"))));
    rememberLoaded(loaded);
    // An answer in create mode was not cached, so it can be handed out directly. Anything else may
    // just have been stored by the line above, and editing it would change the cached record, so
    // the form gets a deep copy.
    co_return loaded->formViewMode == FormViewMode::create ? loaded : FormDocumentCopy::deepCopy(*loaded);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderService::saveFormHeaderData(std::shared_ptr<FormHeader> document,
                                                                               UpdateFormHeaderEvent event)
{
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    document = required(std::move(document));
    // The road the screen chose from its own form's session: it knows whether the screen takes the
    // REST road for every kind.
    const SaveRoad road = event.road;
    // Both refusals come before the repository is called, so after either of them nothing has been
    // sent.
    if (road == SaveRoad::notSaved)
        throw serviceFailure(FormScreenSave::notSavedMessage());
    // Saving again on the old tag, or creating again, could make the change twice.
    if (document->lastChangeOutcomeUnknown)
        throw serviceFailure(kReopenBeforeSaving);
    auto saving = m_repository->saveEntityDetails(road, document);
    std::shared_ptr<FormHeader> saved = co_await std::move(saving);
    if (!saved)
        throw serviceFailure(QStringLiteral("The save answered no document"));
    co_return saved;
}

QCoro::Task<bool> FormHeaderService::updateEntityDefinition(std::shared_ptr<FormHeader> document)
{
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    const bool updated = co_await m_repository->updateEntityDefinition(std::move(document));
    co_return updated;
}

QCoro::Task<std::optional<FormHeaderService::DeleteAnswer>> FormHeaderService::deleteFormHeaderData(std::shared_ptr<FormHeader> document)
{
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    document = required(std::move(document));
    // Three outcomes are kept apart: a local delete answers a bool or nothing at all, a cloud
    // delete answers the reply's body, and a kind on neither road answers false without a request.
    const Road road = FormServiceKinds::roadOf(*document);
    if (road == Road::local) {
        const std::optional<bool> deleted = co_await m_repository->deleteLocalEntityDetails(document);
        // Absent means undecided, which is passed on as it is rather than turned into false.
        if (!deleted)
            co_return std::nullopt;
        co_return DeleteAnswer{*deleted};
    }
    if (FormServiceKinds::isCloud(road)) {
        DeleteAnswer answer = co_await deleteForExternalEntities(document);
        co_return answer;
    }
    co_return DeleteAnswer{false};
}

QCoro::Task<FormHeaderService::DeleteAnswer> FormHeaderService::deleteForExternalEntities(std::shared_ptr<FormHeader> document,
                                                                                         std::optional<net::RequestAddress> ownAddress)
{
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    document = required(std::move(document));
    const std::shared_ptr<AppInstance> instance = instanceForRecord(m_appInstance, *document);
    // The address is made once, by the rule for a line's own link or by the kind's delete address,
    // and carried as it is to the connector.
    std::optional<net::RequestAddress> target = std::move(ownAddress);
    // An address given by the caller skips the kind's own rule and leaves the document's
    // fullEntityPath untouched.
    if (!target) {
        net::DeleteAddress built = net::deleteAddress(*instance, *document);
        // The address is noted on the document before it is moved into the target below; after the
        // move there would be nothing reliable left to read.
        if (built.isBuiltHere)
            document->fullEntityPath = built.address.held();
        target = std::move(built.address);
    }
    // A delete names one record: an OData collection address (a navigation such as
    // ".../Orders(7)/Lines") would remove every line of it on a service that takes collection deletes.
    if (namesODataEntities(*document) && !RowAddress::namesOneEntity(target->text()))
        throw serviceFailure(QStringLiteral("The delete was not sent: %1 names no single record").arg(target->text()));
    const std::shared_ptr<RestService> connector = RestService::init(instance);
    // The tag the record was loaded with goes along with the request, the usual HTTP way to let a
    // server refuse when the record has changed since. It may be absent.
    const std::optional<QString> entityTag = m_repository->loadedEntityTag(*document);
    std::optional<RestResponse> response;
    // The error is carried out of the handler and dealt with afterwards. Other exceptions from the
    // connector are not caught here and leave the documents unmarked.
    std::optional<OutcomeUnknownError> cutOff;
    try {
        response = co_await connector->delete_(*target, entityTag);
    } catch (const OutcomeUnknownError &error) {
        cutOff = error;
    }
    if (cutOff) {
        // The record may be gone or not: no copy read before may be saved or shown as it is.
        markOutcomeUnknown(*document, target->text());
        // Thrown again with its own type, so callers can tell an uncertain delete from a
        // DeleteRefused, where the back end did answer.
        throw *cutOff;
    }
    // Only a 2xx is done: a 3xx (a redirect to a sign-in page) deleted nothing.
    if (!response->isSuccess())
        throw DeleteRefused(response->statusCode, response->body);
    // A success always gives the text alternative, so a 204 without content yields an empty string
    // and not true.
    DeleteAnswer answer = response->body;
    co_return answer;
}

void FormHeaderService::markOutcomeUnknown(FormHeader &document, const QString &address) const
{
    // The caller's document is marked even when neither key below finds a stored copy. The second
    // key uses the address the delete went to, because a record opened by its own link can be
    // stored under that instead of this document's path.
    document.lastChangeOutcomeUnknown = true;
    // The open form of the record holds the copy kept for later opens (or the document itself):
    // marked, it refuses to save, and the next open reads the record again.
    for (const QString &key : {cacheKeyOf(document), cacheKey(cacheInstanceCode(document), FormServiceKinds::kindOf(document), address)})
        if (const std::shared_ptr<FormHeader> stored = CacheState::instance().formHeaderMap.value(key))
            stored->lastChangeOutcomeUnknown = true;
}

// Wraps the delete in its two script hooks and turns each outcome into text for the screen. Only
// hook refusals become messages; exceptions from the delete itself pass through to the caller.
QCoro::Task<QString> FormHeaderService::deleteFromSearchResultScreen(std::shared_ptr<FormHeader> document)
{
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    document = required(std::move(document));
    std::shared_ptr<FormHeader> checked = co_await javaScriptValidation(document, JsCallPoint::beforeDelete);
    // Refused before the delete, so nothing has been sent.
    if (checked->status == FormHeaderStatus::accessDenied)
        co_return kCustomValidationFailed + checked->statusMessage.value_or(QString());
    const std::optional<DeleteAnswer> result = co_await deleteFormHeaderData(checked);
    // The delete has already run by now. A refusal from this hook replaces the delete's answer in
    // the text but does not bring the record back.
    checked = co_await javaScriptValidation(checked, JsCallPoint::afterDelete);
    if (checked->status == FormHeaderStatus::accessDenied)
        co_return kCustomValidationFailed + checked->statusMessage.value_or(QString());
    co_return answerText(result);
}

QCoro::Task<QString> FormHeaderService::printFormHeaderData(std::shared_ptr<FormHeader> document)
{
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    document = required(std::move(document));
    const Road road = FormServiceKinds::roadOf(*document);
    // The reasons for not printing are returned as ordinary texts, so callers cannot rely on an
    // exception to learn that no file was made. A missing document does throw.
    if (road == Road::local)
        co_return kLocalNotPrinted;
    if (!FormServiceKinds::isCloud(road))
        co_return kFailedToPrint;
    FormPrinting *printing = FormOutputs::printing();
    // Checked after the kind, so a document that cannot be printed anyway gets that reason even on
    // a device without printing.
    if (!printing)
        co_return kNoPrinting;
    const QString path = co_await printing->pdf(document);
    co_return fileMessage(path);
}

QCoro::Task<QString> FormHeaderService::exportFormHeaderData(std::shared_ptr<FormHeader> document)
{
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    document = required(std::move(document));
    const Road road = FormServiceKinds::roadOf(*document);
    // The checks run in the same order as for printing; what differs is the refusal texts and that
    // a CSV file is written instead of a PDF.
    if (road == Road::local)
        co_return kLocalNotExported;
    if (!FormServiceKinds::isCloud(road))
        co_return kKindNotExported;
    FormPrinting *printing = FormOutputs::printing();
    if (!printing)
        co_return kNoPrinting;
    const QString path = co_await printing->exportCsv(document);
    co_return fileMessage(path);
}

QCoro::Task<QString> FormHeaderService::shareFormHeaderData(std::shared_ptr<FormHeader> document)
{
    const std::shared_ptr<FormHeaderService> keep = weak_from_this().lock();
    document = required(std::move(document));
    const Road road = FormServiceKinds::roadOf(*document);
    if (road == Road::local)
        co_return kLocalNotShared;
    if (!FormServiceKinds::isCloud(road))
        co_return kFailedToPrint;
    // The menu path's label is the subject: without one there is nothing to share under.
    if (!document->menuPath)
        throw serviceFailure(QStringLiteral("The document has no menu path to share it under"));
    FormPrinting *printing = FormOutputs::printing();
    if (!printing)
        co_return kNoPrinting;
    // Tested before the PDF is made, so no file is written on a device that cannot share it.
    if (!FormOutputs::sharing())
        co_return kNoSharing;
    const QString path = co_await printing->pdf(document);
    // The same limit as in fileMessage(), tested here because sharing must stop when there is no
    // file to attach.
    if (path.size() <= 1)
        co_return kFailedToPrintFile;
    // A document without form data is shared with the text made from an empty object, so the PDF
    // still goes out.
    const QString text = FormOutputs::mapToTextForPrint(QStringLiteral("Shared form data \n"),
                                                        document->formData ? *document->formData : Value::object());
    // A menu path without a label gives an empty subject; only a missing menu path stops the
    // sharing.
    const QString subject = document->menuPath->label.value_or(QString());
    try {
        FormOutputs::share({path}, text, subject);
    } catch (const std::exception &e) {
        // The file is written and named in the answer; the share sheet's failure is only logged.
        qCWarning(lcFormService).noquote() << "Sharing the document failed:" << e.what();
    }
    // The answer is the same whether or not the share step succeeded, since the file exists in
    // both cases.
    co_return kPrintedAt + path;
}

QString FormHeaderService::toString() const
{
    // Three states are shown: "null" means the flag was never given, which is different from
    // "false".
    const auto flag = m_params.isCloud ? (*m_params.isCloud ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
    return QStringLiteral("FormHeaderService{entityPath: ") + m_params.entityPath.value_or(QStringLiteral("null"))
        + QStringLiteral(", formHeaderRepository: ") + (m_repository ? m_repository->toString() : QStringLiteral("null"))
        + QStringLiteral(", isCloud: ") + flag + QLatin1Char('}');
}
