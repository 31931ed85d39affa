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

namespace {

// The coroutines below own everything they touch: the repository may be gone when they resume.

QCoro::Task<std::shared_ptr<FormHeader>> repositoryLoadKeepingTag(FormRecordFetch::Road road, std::shared_ptr<FormSession> session,
                                                                  std::shared_ptr<FormHeader> document,
                                                        std::optional<FormHeaderEvent> event,
                                                        std::shared_ptr<AppInstance> instance,
                                                        std::shared_ptr<std::optional<QString>> tagSlot)
{
    QCoro::Task<FormRecordFetch::Loaded> loading = FormRecordFetch::load(road, session, document, recordLoadKind(event), instance);
    FormRecordFetch::Loaded loaded = co_await std::move(loading);
    *tagSlot = loaded.entityTag;
    co_return loaded.document;
}

QCoro::Task<std::shared_ptr<FormHeader>> repositoryLoadLocal(std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document,
                                                             FormHeaderEvent event)
{
    if (!document)
        throw RecordLoadError(QStringLiteral("There is no document to load the record into."));
    co_return LocalTableLoader::fetchLocalEntityDetails(*session, document, recordLoadKind(event));
}

QCoro::Task<std::shared_ptr<FormHeader>> repositorySaveLocal(std::shared_ptr<FormHeader> document)
{
    co_return FormHeaderRepositoryLocal::saveLocalEntity(document);
}

QCoro::Task<std::optional<bool>> repositoryDeleteLocal(std::shared_ptr<FormHeader> document)
{
    if (!document)
        co_return std::nullopt;
    co_return FormHeaderRepositoryLocal::deleteLocalEntity(document);
}

QCoro::Task<void> repositoryDecodeKeepingTag(std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document, QMap<QString, QString> headers, QString body,
                                   std::optional<FormHeaderEvent> event, std::shared_ptr<AppInstance> instance,
                                   std::shared_ptr<std::optional<QString>> tagSlot)
{
    QCoro::Task<std::optional<QString>> decoding = FormRecordDecoding::fetchCloudEntityDetailsForSuccess(
        session, document, std::move(headers), std::move(body), recordLoadKind(event), std::move(instance));
    std::optional<QString> tag = co_await std::move(decoding);
    *tagSlot = std::move(tag);
}

QCoro::Task<bool> repositoryStoreDefinition(std::shared_ptr<FormHeader> document)
{
    if (!document)
        throw RecordLoadError(QStringLiteral("There is no document whose definition could be stored."));
    QCoro::Task<bool> storing = MenuPathIntegrator::updateEntityDefinition(document);
    const bool stored = co_await std::move(storing);
    co_return stored;
}

} // namespace

FormHeaderRepository::FormHeaderRepository(std::shared_ptr<FormHeader> formHeader,
                                           std::optional<FormHeaderEvent> event,
                                           std::shared_ptr<AppInstance> appInstance)
    : m_formHeader(std::move(formHeader)), m_event(std::move(event)), m_appInstance(std::move(appInstance)),
      m_loadedEntityTag(std::make_shared<std::optional<QString>>())
{
}

FormHeaderRepository::~FormHeaderRepository() = default;

std::unique_ptr<FormHeaderRepositoryInterface> FormHeaderRepository::make(std::shared_ptr<FormHeader> formHeader,
                                                                          std::optional<FormHeaderEvent> event,
                                                                          std::shared_ptr<AppInstance> appInstance)
{
    return std::make_unique<FormHeaderRepository>(std::move(formHeader), std::move(event), std::move(appInstance));
}

void FormHeaderRepository::setFormHeader(std::shared_ptr<FormHeader> formHeader)
{
    // Another document: the tag of the one read before does not belong to it.
    if (formHeader != m_formHeader)
        m_loadedEntityTag = std::make_shared<std::optional<QString>>();
    m_formHeader = std::move(formHeader);
}

std::optional<QString> FormHeaderRepository::loadedEntityTag() const
{
    if (m_formHeader)
        if (std::optional<QString> held = FormHeaderRepositoryCloud::loadedEntityTag(*m_formHeader))
            return held;
    return *m_loadedEntityTag;
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::loadOn(FormRecordFetch::Road road, std::shared_ptr<AppInstance> instance)
{
    // A new slot per load: a load that finishes late never overwrites the tag of a later one.
    m_loadedEntityTag = std::make_shared<std::optional<QString>>();
    return repositoryLoadKeepingTag(road, session(), m_formHeader, m_event, std::move(instance), m_loadedEntityTag);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::fetchLocalEntityDetails(std::optional<FormHeaderEvent> event)
{
    return repositoryLoadLocal(session(), m_formHeader, event.value_or(FormHeaderEvent(FetchFormHeaderEvent{})));
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::fetchNonCloudEntityDetails()
{
    // The one road that keeps the instance it picked.
    if (!m_appInstance && m_formHeader && m_formHeader->entityDefinition)
        m_appInstance = FormRecordFetch::instanceFor(nullptr, m_formHeader->entityDefinition->entityType);
    return loadOn(FormRecordFetch::Road::oracleSimilar, m_appInstance);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::fetchOracleCloudEntityDetails()
{
    return loadOn(FormRecordFetch::Road::oracle, m_appInstance);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::fetchD365EntityDetails(std::shared_ptr<AppInstance> appInstance)
{
    return loadOn(FormRecordFetch::Road::dynamics, appInstance ? std::move(appInstance) : m_appInstance);
}

QCoro::Task<std::shared_ptr<FormHeader>>
FormHeaderRepository::fetchServiceNowEntityDetails(std::shared_ptr<AppInstance> appInstance)
{
    return loadOn(FormRecordFetch::Road::serviceNow, appInstance ? std::move(appInstance) : m_appInstance);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::fetchEntityDetails(std::shared_ptr<AppInstance> appInstance)
{
    return loadOn(FormRecordFetch::Road::salesForceOrQuickBooks, appInstance ? std::move(appInstance) : m_appInstance);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::fetchSAPCloudEntityDetails()
{
    return loadOn(FormRecordFetch::Road::sap, m_appInstance);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::saveLocalEntityDetails()
{
    return repositorySaveLocal(m_formHeader);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepository::saveCloudEntityDetails()
{
    return CloudSaveRoad::saveCloudEntityDetails(m_formHeader, m_appInstance);
}

QCoro::Task<std::optional<bool>> FormHeaderRepository::deleteLocalEntityDetails()
{
    return repositoryDeleteLocal(m_formHeader);
}

QCoro::Task<bool> FormHeaderRepository::updateEntityDefinition()
{
    return repositoryStoreDefinition(m_formHeader);
}

QCoro::Task<void> FormHeaderRepository::fetchCloudEntityDetailsForSuccess(QMap<QString, QString> headers, QString body)
{
    m_loadedEntityTag = std::make_shared<std::optional<QString>>();
    return repositoryDecodeKeepingTag(session(), m_formHeader, std::move(headers), std::move(body), m_event, m_appInstance,
                            m_loadedEntityTag);
}

QCoro::Task<void> FormHeaderRepository::getChildFormsAndSetFormTabTitles()
{
    return FormRecordTabs::getChildFormsAndSetFormTabTitles(session(), m_formHeader, m_appInstance);
}

QCoro::Task<void> FormHeaderRepository::getChildFormsAndSetFormTabTitles(std::shared_ptr<FormHeader> formHeader)
{
    return FormRecordTabs::getChildFormsAndSetFormTabTitles(session(), std::move(formHeader), m_appInstance);
}

QString FormHeaderRepository::toString() const
{
    return QStringLiteral("FormHeaderRepository{action: ") + action.value_or(QStringLiteral("null")) +
        QStringLiteral(", formHeader: ") + (m_formHeader ? m_formHeader->toString() : QStringLiteral("null")) +
        QLatin1Char('}');
}
