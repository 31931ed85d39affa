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

// What the form controller needs of the form service of one open form. The controller holds the
// form's document and hands it to each operation; the service does every load, save, print,
// export, share and script hook on it and answers the document that results. The controller only
// sequences the calls and turns their outcomes into states. Operations may throw: the controller
// turns the exception's text into an error state.
class FormHeaderServiceInterface {
public:
    virtual ~FormHeaderServiceInterface() = default;

    // A new document for the service's entity path (and definition, when it was made with one), in
    // update mode: what a form opened on this service starts from. Never null.
    [[nodiscard]] virtual std::shared_ptr<FormHeader> newDocument() const = 0;
    // The instance code and the document's kind and path make the key of the form's screen holder.
    [[nodiscard]] virtual std::optional<QString> instanceCode() const = 0;

    // The document after the menu path's script for that point has run on it.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> javaScriptValidation(std::shared_ptr<FormHeader> formHeader,
                                                                          JsCallPoint callPoint) = 0;
    // The document loaded for the event (Get, Read, Fetch, Copy or CopyToNew), chosen by its
    // back-end kind and by the event.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> getFormHeaderData(std::shared_ptr<FormHeader> document,
                                                                       FormHeaderEvent event) = 0;
    // FormHeaderLoaded with the new-record document made from the one given, or
    // FormHeaderAccessDenied.
    virtual QCoro::Task<FormHeaderState> createFormHeaderData(std::shared_ptr<FormHeader> document) = 0;
    // The document after the save on the event's road; its status and message say how it went.
    virtual QCoro::Task<std::shared_ptr<FormHeader>> saveFormHeaderData(std::shared_ptr<FormHeader> document,
                                                                        UpdateFormHeaderEvent event) = 0;
    // True when the document's entity definition was stored.
    virtual QCoro::Task<bool> updateEntityDefinition(std::shared_ptr<FormHeader> document) = 0;
    // Deletes the document between the menu path's beforeDelete and afterDelete hooks and answers
    // a text for the screen. A service that deletes nothing throws std::logic_error.
    virtual QCoro::Task<QString> deleteFromSearchResultScreen(std::shared_ptr<FormHeader> document)
    {
        (void)document;
        throw std::logic_error("this form service deletes no documents");
    }
    // A message for the user.
    virtual QCoro::Task<QString> printFormHeaderData(std::shared_ptr<FormHeader> document) = 0;
    virtual QCoro::Task<QString> shareFormHeaderData(std::shared_ptr<FormHeader> document) = 0;
    virtual QCoro::Task<QString> exportFormHeaderData(std::shared_ptr<FormHeader> document) = 0;

    [[nodiscard]] virtual QString toString() const = 0;

    // What this form keeps while it is built and shown (new record or not, title, tabs). Made
    // with the service; the form screen's controller shares it.
    [[nodiscard]] const std::shared_ptr<FormSession> &session() const { return m_session; }

private:
    std::shared_ptr<FormSession> m_session = std::make_shared<FormSession>();
};
