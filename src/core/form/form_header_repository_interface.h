#pragma once

#include "core/document/form_session.h"
#include "core/form/form_header_event.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class FormHeader;

// The worker behind one form service: it fetches the service's document from the back end of its
// kind, decodes the reply into it, and carries the save and local-table halves of the same
// document. The form service owns exactly one and chooses which operation runs; tests give the
// service a fake. Every fetch answers the loaded document (the repository's own, filled in place,
// or a new one) and throws when nothing was loaded, so an empty form is never taken for a record.
class FormHeaderRepositoryInterface {
public:
    virtual ~FormHeaderRepositoryInterface() = default;

    [[nodiscard]] virtual std::shared_ptr<FormHeader> formHeader() const = 0;
    virtual void setFormHeader(std::shared_ptr<FormHeader> formHeader) = 0;
    // The event the form controller is handling (copies are recognised by it).
    virtual void setEvent(const std::optional<FormHeaderEvent> &event) = 0;
    [[nodiscard]] virtual std::shared_ptr<AppInstance> appInstance() const = 0;

    // Load half, one operation per back-end road.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> fetchLocalEntityDetails(std::optional<FormHeaderEvent> event) = 0;
    virtual QCoro::Task<std::shared_ptr<FormHeader>> fetchNonCloudEntityDetails() = 0;
    virtual QCoro::Task<std::shared_ptr<FormHeader>> fetchOracleCloudEntityDetails() = 0;
    virtual QCoro::Task<std::shared_ptr<FormHeader>> fetchD365EntityDetails(std::shared_ptr<AppInstance> appInstance) = 0;
    virtual QCoro::Task<std::shared_ptr<FormHeader>> fetchServiceNowEntityDetails(std::shared_ptr<AppInstance> appInstance) = 0;
    virtual QCoro::Task<std::shared_ptr<FormHeader>> fetchEntityDetails(std::shared_ptr<AppInstance> appInstance) = 0;
    virtual QCoro::Task<std::shared_ptr<FormHeader>> fetchSAPCloudEntityDetails() = 0;

    // Starts the tabs and child documents of a new record of a cloud kind (the form service does
    // not wait for them). The default adds none.
    virtual QCoro::Task<void> getChildFormsAndSetFormTabTitles(std::shared_ptr<FormHeader> formHeader)
    {
        (void)formHeader;
        co_return;
    }

    // Save half.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> saveLocalEntityDetails() = 0;
    virtual QCoro::Task<std::shared_ptr<FormHeader>> saveCloudEntityDetails() = 0;
    // The outcome of the local delete; absent when nothing could be decided.
    virtual QCoro::Task<std::optional<bool>> deleteLocalEntityDetails() = 0;
    // True when the document's entity definition was stored.
    virtual QCoro::Task<bool> updateEntityDefinition() = 0;

    // The entity tag of the version the document was read from, sent back with a later save or
    // delete so a record changed meanwhile is not overwritten; absent when the reply had none.
    [[nodiscard]] virtual std::optional<QString> loadedEntityTag() const = 0;

    [[nodiscard]] virtual QString toString() const = 0;

    // The session of the form this repository loads for: its loads build the session's tabs and
    // read whether it holds a new record. The form service hands in its own.
    [[nodiscard]] const std::shared_ptr<FormSession> &session() const { return m_session; }
    void setSession(std::shared_ptr<FormSession> session)
    {
        if (session)
            m_session = std::move(session);
    }

private:
    std::shared_ptr<FormSession> m_session = std::make_shared<FormSession>();
};

// Makes the repository of a new form service (the concrete repository installs itself; tests
// install a fake).
using FormHeaderRepositoryFactory = std::unique_ptr<FormHeaderRepositoryInterface> (*)(
    std::shared_ptr<FormHeader> formHeader, std::optional<FormHeaderEvent> event, std::shared_ptr<AppInstance> appInstance);
