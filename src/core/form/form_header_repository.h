#pragma once

#include "core/form/form_header_repository_interface.h"
#include "core/record/form_record_fetch.h"

#include <QMap>

// The repository of one form service: reads a document from the back end of its road (see
// FormRecordFetch), decodes the reply into it (FormRecordDecoding) with its tabs, child forms and
// record actions (FormRecordTabs), and hands the save, delete and local-table work to the
// form-saving code.
//
// Lifetime: the service may drop its repository while a load is still running (the form was
// closed). No operation therefore runs a coroutine on this object: each hands what it needs (the
// document, event, instance and a shared slot for the entity tag) to a coroutine that owns them.
// Only 2xx replies holding a record count as loaded; every failure marks the document
// loadingFailed with the reason in its status message and is thrown (RecordLoadError).
class FormHeaderRepository : public FormHeaderRepositoryInterface {
public:
    explicit FormHeaderRepository(std::shared_ptr<AppInstance> appInstance);
    ~FormHeaderRepository() override;

    // The factory the form service makes its repository with (FormHeaderRepositoryFactory).
    [[nodiscard]] static std::unique_ptr<FormHeaderRepositoryInterface> make(std::shared_ptr<AppInstance> appInstance);

    [[nodiscard]] std::shared_ptr<AppInstance> appInstance() const override { return m_appInstance; }

    QCoro::Task<std::shared_ptr<FormHeader>> fetchEntityDetails(Road road, std::shared_ptr<FormHeader> document,
                                                                FormHeaderEvent event) override;
    QCoro::Task<std::shared_ptr<FormHeader>> saveEntityDetails(SaveRoad road, std::shared_ptr<FormHeader> document) override;
    QCoro::Task<std::optional<bool>> deleteLocalEntityDetails(std::shared_ptr<FormHeader> document) override;
    QCoro::Task<bool> updateEntityDefinition(std::shared_ptr<FormHeader> document) override;

    // The tag the document holds: its record's own (which a save moves on to the new version),
    // else the one the last read of this very document answered.
    [[nodiscard]] std::optional<QString> loadedEntityTag(const FormHeader &document) const override;
    [[nodiscard]] QString toString() const override;

    // The decoding of an accepted reply into the document (see FormRecordDecoding).
    QCoro::Task<void> fetchCloudEntityDetailsForSuccess(std::shared_ptr<FormHeader> document, FormHeaderEvent event,
                                                        QMap<QString, QString> headers, QString body);
    // The tabs and child forms of a document (also of a new record).
    QCoro::Task<void> getChildFormsAndSetFormTabTitles(std::shared_ptr<FormHeader> formHeader) override;

    // The tag the last read answered, with the document it was read into.
    struct ReadTag {
        std::weak_ptr<const FormHeader> document;
        std::optional<QString> tag;
    };

private:
    std::shared_ptr<AppInstance> m_appInstance;
    // Shared with the loads in flight, which record the tag of the version they read.
    std::shared_ptr<ReadTag> m_lastRead;
};
