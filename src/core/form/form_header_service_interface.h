#pragma once

#include "core/document/form_session.h"
#include "core/form/form_header_event.h"
#include "core/form/form_header_state.h"
#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class FormHeader;

// What the form controller needs of the form service of one open form. The service owns the
// document and does every load, save, print, export, share and script hook; the controller only
// sequences the calls and turns their outcomes into states. Operations may throw: the controller
// turns the exception's text into an error state.
class FormHeaderServiceInterface {
public:
    virtual ~FormHeaderServiceInterface() = default;

    // The live document of the form; may be null before anything was loaded.
    [[nodiscard]] virtual std::shared_ptr<FormHeader> formHeader() const = 0;
    virtual void setFormHeader(std::shared_ptr<FormHeader> formHeader) = 0;
    // Remembers the event being handled (and hands it to the service's repository, when it has
    // one): loads and saves read it to choose what they do.
    virtual void setEvent(const FormHeaderEvent &event) = 0;
    // The instance code and the document's kind and path make the key of the form's screen holder.
    [[nodiscard]] virtual std::optional<QString> instanceCode() const = 0;

    // The document after the menu path's script for that point has run on it.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> javaScriptValidation(std::shared_ptr<FormHeader> formHeader,
                                                                          JsCallPoint callPoint) = 0;
    // The loaded document, chosen by the back-end kind and by the current event.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> getFormHeaderData() = 0;
    // FormHeaderLoaded with the new-record document, or FormHeaderAccessDenied.
    virtual QCoro::Task<FormHeaderState> createFormHeaderData() = 0;
    // The document after the save; its status and message say how the save went.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> saveFormHeaderData() = 0;
    // True when the form's entity definition was stored.
    virtual QCoro::Task<bool> updateEntityDefinition() = 0;
    // Deletes the document between the menu path's beforeDelete and afterDelete hooks and answers
    // a text for the screen. A service that deletes nothing throws std::logic_error.
    virtual QCoro::Task<QString> deleteFromSearchResultScreen()
    {
        throw std::logic_error("this form service deletes no documents");
    }
    // A message for the user.
    virtual QCoro::Task<QString> printFormHeaderData() = 0;
    virtual QCoro::Task<QString> shareFormHeaderData() = 0;
    virtual QCoro::Task<QString> exportFormHeaderData() = 0;

    [[nodiscard]] virtual QString toString() const = 0;

    // What this form keeps while it is built and shown (new record or not, title, tabs). Made
    // with the service; the form screen's controller shares it.
    [[nodiscard]] const std::shared_ptr<FormSession> &session() const { return m_session; }

private:
    std::shared_ptr<FormSession> m_session = std::make_shared<FormSession>();
};
