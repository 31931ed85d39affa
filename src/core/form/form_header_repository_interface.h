#pragma once

#include "core/document/form_session.h"
#include "core/form/form_header_event.h"
#include "core/foundation/back_end_profile.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class FormHeader;

// The worker behind one form service: it fetches a document's record on the road the service
// chose, decodes the reply into it, and carries the save and local-table halves of the same
// document. The form service owns exactly one and hands it the document of each operation; tests
// give the service a fake. Every fetch answers the loaded document (the one handed in, filled in
// place, or a new one) and throws when nothing was loaded, so an empty form is never taken for a
// record.
class FormHeaderRepositoryInterface {
public:
    using Road = backend::FormRoad;

    virtual ~FormHeaderRepositoryInterface() = default;

    // The instance the repository reads and writes on; null until a road picks one.
    [[nodiscard]] virtual std::shared_ptr<AppInstance> appInstance() const = 0;

    // Reads the document's record on the road: the app's own tables on the local road (what the
    // event asks for: a copy, a fetch, ...), the back end of its kind on the others. The other road
    // has no record of its own to read: the service asks for oracleSimilar instead.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> fetchEntityDetails(Road road, std::shared_ptr<FormHeader> document,
                                                                        FormHeaderEvent event) = 0;

    // Starts the tabs and child documents of a new record of a cloud kind (the form service does
    // not wait for them). The default adds none.
    virtual QCoro::Task<void> getChildFormsAndSetFormTabTitles(std::shared_ptr<FormHeader> formHeader)
    {
        (void)formHeader;
        co_return;
    }

    // Saves the document on the road (local and newLocal: the app's tables; cloud: its back end)
    // and answers the saved document. The service never asks for notSaved.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> saveEntityDetails(SaveRoad road, std::shared_ptr<FormHeader> document) = 0;
    // The outcome of the local delete; absent when nothing could be decided.
    virtual QCoro::Task<std::optional<bool>> deleteLocalEntityDetails(std::shared_ptr<FormHeader> document) = 0;
    // True when the document's entity definition was stored.
    virtual QCoro::Task<bool> updateEntityDefinition(std::shared_ptr<FormHeader> document) = 0;

    // The entity tag of the version the document was read from, sent back with a later save or
    // delete so a record changed meanwhile is not overwritten; absent when its read had none.
    [[nodiscard]] virtual std::optional<QString> loadedEntityTag(const FormHeader &document) const = 0;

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

// Makes the repository of a new form service for its instance (the concrete repository installs
// itself; tests install a fake).
using FormHeaderRepositoryFactory = std::unique_ptr<FormHeaderRepositoryInterface> (*)(std::shared_ptr<AppInstance> appInstance);
