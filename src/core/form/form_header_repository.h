#pragma once

#include "core/form/form_header_repository_interface.h"
#include "core/record/form_record_fetch.h"

#include <QMap>

// The repository of one form service: reads the service's document from the back end of its kind
// (one road per kind, see FormRecordFetch), decodes the reply into it (FormRecordDecoding) with its
// tabs, child forms and record actions (FormRecordTabs), and hands the save, delete and local-table
// work to the form-saving code.
//
// Lifetime: the service may drop its repository while a load is still running (the form was
// closed). No operation therefore runs a coroutine on this object: each hands what it needs (the
// document, event, instance and a shared slot for the entity tag) to a coroutine that owns them.
// Only 2xx replies holding a record count as loaded; every failure marks the document
// loadingFailed with the reason in its status message and is thrown (RecordLoadError).
class FormHeaderRepository : public FormHeaderRepositoryInterface {
public:
    FormHeaderRepository(std::shared_ptr<FormHeader> formHeader, std::optional<FormHeaderEvent> event,
                         std::shared_ptr<AppInstance> appInstance);
    ~FormHeaderRepository() override;

    // The factory the form service makes its repository with (FormHeaderRepositoryFactory).
    [[nodiscard]] static std::unique_ptr<FormHeaderRepositoryInterface>
    make(std::shared_ptr<FormHeader> formHeader, std::optional<FormHeaderEvent> event,
         std::shared_ptr<AppInstance> appInstance);

    [[nodiscard]] std::shared_ptr<FormHeader> formHeader() const override { return m_formHeader; }
    void setFormHeader(std::shared_ptr<FormHeader> formHeader) override;
    void setEvent(const std::optional<FormHeaderEvent> &event) override { m_event = event; }
    [[nodiscard]] std::shared_ptr<AppInstance> appInstance() const override { return m_appInstance; }

    QCoro::Task<std::shared_ptr<FormHeader>> fetchLocalEntityDetails(std::optional<FormHeaderEvent> event) override;
    QCoro::Task<std::shared_ptr<FormHeader>> fetchNonCloudEntityDetails() override;
    QCoro::Task<std::shared_ptr<FormHeader>> fetchOracleCloudEntityDetails() override;
    QCoro::Task<std::shared_ptr<FormHeader>> fetchD365EntityDetails(std::shared_ptr<AppInstance> appInstance) override;
    QCoro::Task<std::shared_ptr<FormHeader>> fetchServiceNowEntityDetails(std::shared_ptr<AppInstance> appInstance) override;
    QCoro::Task<std::shared_ptr<FormHeader>> fetchEntityDetails(std::shared_ptr<AppInstance> appInstance) override;
    QCoro::Task<std::shared_ptr<FormHeader>> fetchSAPCloudEntityDetails() override;

    QCoro::Task<std::shared_ptr<FormHeader>> saveLocalEntityDetails() override;
    QCoro::Task<std::shared_ptr<FormHeader>> saveCloudEntityDetails() override;
    QCoro::Task<std::optional<bool>> deleteLocalEntityDetails() override;
    QCoro::Task<bool> updateEntityDefinition() override;

    // The tag of the version the document holds: its record's own (which a save moves on to the
    // new version), else the one its last read answered.
    [[nodiscard]] std::optional<QString> loadedEntityTag() const override;
    [[nodiscard]] QString toString() const override;

    // The decoding of an accepted reply into the repository's document (see FormRecordDecoding).
    QCoro::Task<void> fetchCloudEntityDetailsForSuccess(QMap<QString, QString> headers, QString body);
    // The tabs and child forms of the repository's document (also for a new record).
    QCoro::Task<void> getChildFormsAndSetFormTabTitles();
    // The same for a given document (the form service's new record).
    QCoro::Task<void> getChildFormsAndSetFormTabTitles(std::shared_ptr<FormHeader> formHeader) override;

    // Shown in the text form only.
    std::optional<QString> action;

private:
    QCoro::Task<std::shared_ptr<FormHeader>> loadOn(FormRecordFetch::Road road, std::shared_ptr<AppInstance> instance);

    std::shared_ptr<FormHeader> m_formHeader;
    std::optional<FormHeaderEvent> m_event;
    std::shared_ptr<AppInstance> m_appInstance;
    // Shared with the loads in flight, which record the tag of the version they read.
    std::shared_ptr<std::optional<QString>> m_loadedEntityTag;
};
