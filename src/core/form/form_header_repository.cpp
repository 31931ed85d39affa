/*
 * Carries out a form's loads, saves, deletes and definition updates by passing them to the loader
 * or saver of the chosen road. The public methods run no coroutine of their own: they pick the
 * road, then give copies of the shared pointers to a free coroutine or to a helper class. Cloud
 * loads and reply decoding also share a tag slot with the repository, replaced at the start of
 * each such operation and filled only once it succeeds. loadedEntityTag later reads that slot for
 * the document it was filled for.
 */
#include "core/form/form_header_repository.h"

#include "core/document/form_header.h"
#include "core/record/cloud_save_road.h"
#include "core/record/cloud_sender.h"
#include "core/record/form_record_decoding.h"
#include "core/record/form_record_tabs.h"
#include "core/record/local_table_loader.h"
#include "core/record/local_table_store.h"
#include "core/form/menu_path_integrator.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"

#include <stdexcept>

namespace {

using ReadTag = FormHeaderRepository::ReadTag;

// The coroutines below own everything they touch: the repository may be gone when they resume.

QCoro::Task<std::shared_ptr<FormHeader>> repositoryLoadKeepingTag(FormRecordFetch::Road road, std::shared_ptr<FormSession> session,
                                                                  std::shared_ptr<FormHeader> document, FormHeaderEvent event,
                                                                  std::shared_ptr<AppInstance> instance,
                                                                  std::shared_ptr<ReadTag> tagSlot)
{
    // The event only decides the kind of load (read, create, copy or copy to new); the rest of it
    // is not passed on.
    QCoro::Task<FormRecordFetch::Loaded> loading = FormRecordFetch::load(road, session, document, recordLoadKind(event), instance);
    FormRecordFetch::Loaded loaded = co_await std::move(loading);
    // The slot is written after the await, so a load that throws leaves it empty and no tag is
    // reported for it. It records the document that was answered, which need not be the one handed
    // in.
    tagSlot->document = loaded.document;
    tagSlot->tag = loaded.entityTag;
    co_return loaded.document;
}

// Awaits nothing, so the whole local read is done by the time the caller gets the task. Being a
// coroutine, it still delivers a throw through the task, when that is awaited.
QCoro::Task<std::shared_ptr<FormHeader>> repositoryLoadLocal(std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document,
                                                             FormHeaderEvent event)
{
    if (!document)
        throw RecordLoadError(QStringLiteral("There is no document to load the record into."));
    co_return LocalTableLoader::fetchLocalEntityDetails(*session, document, recordLoadKind(event));
}

QCoro::Task<std::shared_ptr<FormHeader>> repositorySaveLocal(std::shared_ptr<FormHeader> document)
{
    // Thousands of lines (View Data's Save) are written in slices, the window turning meanwhile.
    if (document && FormHeaderRepositoryLocal::savesInSlices(*document)) {
        // The sliced save shares ownership of the document, which therefore stays alive across the
        // suspensions even if the form is closed meanwhile.
        auto saving = FormHeaderRepositoryLocal::saveLocalLinesInSlices(document);
        co_return co_await std::move(saving);
    }
    // A null document also takes this path, because the test above checks the pointer before
    // dereferencing it.
    co_return FormHeaderRepositoryLocal::saveLocalEntity(document);
}

QCoro::Task<std::optional<bool>> repositoryDeleteLocal(std::shared_ptr<FormHeader> document)
{
    // An absent result means nothing was decided, which callers must keep apart from a false
    // answered by the delete itself.
    if (!document)
        co_return std::nullopt;
    co_return FormHeaderRepositoryLocal::deleteLocalEntity(document);
}

// Fills the given document in place, so the task carries no value; the tag goes only into the
// slot.
QCoro::Task<void> repositoryDecodeKeepingTag(std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document,
                                             QMap<QString, QString> headers, QString body, FormHeaderEvent event,
                                             std::shared_ptr<AppInstance> instance, std::shared_ptr<ReadTag> tagSlot)
{
    QCoro::Task<std::optional<QString>> decoding = FormRecordDecoding::fetchCloudEntityDetailsForSuccess(
        session, document, std::move(headers), std::move(body), recordLoadKind(event), std::move(instance));
    std::optional<QString> tag = co_await std::move(decoding);
    // Reached only when decoding did not throw. The slot holds the document weakly, so remembering
    // a tag never keeps a closed form's document alive.
    tagSlot->document = document;
    tagSlot->tag = std::move(tag);
}

QCoro::Task<bool> repositoryStoreDefinition(std::shared_ptr<FormHeader> document)
{
    // Throws instead of answering false, so that a missing document is not mistaken for a
    // definition that was not stored.
    if (!document)
        throw RecordLoadError(QStringLiteral("There is no document whose definition could be stored."));
    QCoro::Task<bool> storing = MenuPathIntegrator::updateEntityDefinition(document);
    const bool stored = co_await std::move(storing);
    co_return stored;
}

} // namespace

// The slot exists from the start because loadedEntityTag dereferences it without a check. Until a
// read fills it, its weak pointer locks to null, which matches no document.
FormHeaderRepository::FormHeaderRepository(std::shared_ptr<AppInstance> appInstance)
    : m_appInstance(std::move(appInstance)), m_lastRead(std::make_shared<ReadTag>())
{
}

FormHeaderRepository::~FormHeaderRepository() = default;

std::unique_ptr<FormHeaderRepositoryInterface> FormHeaderRepository::make(std::shared_ptr<AppInstance> appInstance)
{
    return std::make_unique<FormHeaderRepository>(std::move(appInstance));
}

// The tag held for the document itself wins; the last read's slot is only the fallback. While a
// cloud load is running the slot is still empty, so the fallback answers nothing until that load
// has finished.
std::optional<QString> FormHeaderRepository::loadedEntityTag(const FormHeader &document) const
{
    if (std::optional<QString> held = FormHeaderRepositoryCloud::loadedEntityTag(document))
        return held;
    // Another document (a copy, a new record) was not read with this tag.
    if (m_lastRead->document.lock().get() != &document)
        return std::nullopt;
    return m_lastRead->tag;
}

// The instance has to be settled before the coroutine is called, since that gets its own copy of
// the pointer and cannot set the member. A local load returns early and leaves both the instance
// and the tag slot as they were.
QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::fetchEntityDetails(Road road, std::shared_ptr<FormHeader> document,
                                                                                   FormHeaderEvent event)
{
    if (road == Road::local)
        return repositoryLoadLocal(session(), std::move(document), std::move(event));
    // The one road that keeps the instance it picked.
    if (road == Road::oracleSimilar && !m_appInstance && document && document->entityDefinition)
        m_appInstance = FormRecordFetch::instanceFor(nullptr, document->entityDefinition->entityType);
    // A new slot per load: a load that finishes late never overwrites the tag of a later one.
    m_lastRead = std::make_shared<ReadTag>();
    // Example: load A holds slot 1, then load B starts and the member moves to slot 2. If A
    // finishes last, it writes to slot 1, which the repository no longer reads, and B's tag
    // stands.
    return repositoryLoadKeepingTag(road, session(), std::move(document), std::move(event), m_appInstance, m_lastRead);
}

// Both local roads share one call, so the choice between updating a stored record and inserting a
// new one is not made here.
QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::saveEntityDetails(SaveRoad road, std::shared_ptr<FormHeader> document)
{
    switch (road) {
    case SaveRoad::local:
    case SaveRoad::newLocal:
        return repositorySaveLocal(std::move(document));
    case SaveRoad::cloud:
        // Uses the instance the repository holds at this moment: the one it was built with, or the
        // one an earlier oracleSimilar load picked. It can still be null.
        return CloudSaveRoad::saveCloudEntityDetails(std::move(document), m_appInstance);
    case SaveRoad::notSaved:
        break;
    }
    // This method is not a coroutine, so the exception leaves the call itself and not the awaited
    // task; a caller has to have the call, too, inside its try block.
    throw std::logic_error("the form repository was asked to save a document that is not saved");
}

QCoro::Task<std::optional<bool>> FormHeaderRepository::deleteLocalEntityDetails(std::shared_ptr<FormHeader> document)
{
    return repositoryDeleteLocal(std::move(document));
}

QCoro::Task<bool> FormHeaderRepository::updateEntityDefinition(std::shared_ptr<FormHeader> document)
{
    return repositoryStoreDefinition(std::move(document));
}

QCoro::Task<void> FormHeaderRepository::fetchCloudEntityDetailsForSuccess(std::shared_ptr<FormHeader> document,
                                                                          FormHeaderEvent event,
                                                                          QMap<QString, QString> headers, QString body)
{
    // Replaced before decoding starts, so the tag of an earlier read is no longer reported while
    // the new reply is being decoded, nor after its decoding fails.
    m_lastRead = std::make_shared<ReadTag>();
    return repositoryDecodeKeepingTag(session(), std::move(document), std::move(headers), std::move(body), std::move(event),
                                      m_appInstance, m_lastRead);
}

QCoro::Task<void> FormHeaderRepository::getChildFormsAndSetFormTabTitles(std::shared_ptr<FormHeader> formHeader)
{
    // Leaves the tag slot alone: building tabs does not change which version the document was read
    // from.
    return FormRecordTabs::getChildFormsAndSetFormTabTitles(session(), std::move(formHeader), m_appInstance);
}

QString FormHeaderRepository::toString() const
{
    return QStringLiteral("FormHeaderRepository{}");
}
