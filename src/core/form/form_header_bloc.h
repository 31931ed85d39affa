#pragma once

#include "core/form/form_header_event.h"
#include "core/form/form_header_state.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <deque>
#include <memory>

class FormHeader;
class FormHeaderServiceInterface;

// The controller of one open form. Events added with add() are handled strictly one after
// another in arrival order; each starts with FormHeaderLoading and ends with one result state
// (print, share and export put FormHeaderActionInProgress in between). A state equal to the
// current one is not emitted again once a first state went out. The controller does no input or
// output itself: every load, save and hook is a call into the form service, which it shares
// with the screens (and keeps alive while a call is running). It holds the form's document: each
// call is handed the document and the document it answers becomes the form's.
//
// Failures never escape to the screens as exceptions: a failing step ends in FormHeaderError
// with the failure's text; an access-denied document is neither loaded nor reported saved.
class FormHeaderBloc : public QObject {
    Q_OBJECT
public:
    // `document` is what the form starts from; null makes every load and save end in an error.
    FormHeaderBloc(std::shared_ptr<FormHeaderServiceInterface> formHeaderService, std::shared_ptr<FormHeader> document,
                   QObject *parent = nullptr);
    ~FormHeaderBloc() override;

    // Queues the event; handling starts at once when nothing else is being handled.
    void add(FormHeaderEvent event);

    [[nodiscard]] const FormHeaderState &state() const { return m_state; }
    [[nodiscard]] const std::shared_ptr<FormHeaderServiceInterface> &formHeaderService() const { return m_service; }
    // The form's document: the one it started from, then the last one a call answered.
    [[nodiscard]] const std::shared_ptr<FormHeader> &document() const { return m_document; }
    [[nodiscard]] bool isBusy() const { return m_running; }
    // Completes once every event queued so far (and any queued meanwhile) has been handled.
    QCoro::Task<void> settled();

    // "FormHeaderBloc{formHeaderRep: null, formHeaderService: <service>}"
    [[nodiscard]] QString toString() const;

Q_SIGNALS:
    void stateChanged(const FormHeaderState &state);
    // The queue ran empty.
    void drained();

private:
    QCoro::Task<void> run();
    QCoro::Task<void> handle(FormHeaderEvent event);
    // What a step ended with, and the form's document after it.
    struct Outcome;
    // The steps touch only the service, never the controller, which may be gone when they resume.
    static QCoro::Task<Outcome> loadStep(std::shared_ptr<FormHeaderServiceInterface> service,
                                         std::shared_ptr<FormHeader> document, FormHeaderEvent event);
    static QCoro::Task<Outcome> saveStep(std::shared_ptr<FormHeaderServiceInterface> service,
                                         std::shared_ptr<FormHeader> document, UpdateFormHeaderEvent event);
    void emitState(FormHeaderState state);

    std::shared_ptr<FormHeaderServiceInterface> m_service;
    std::shared_ptr<FormHeader> m_document;
    FormHeaderState m_state = FormHeaderInitial{};
    bool m_emitted = false;
    bool m_running = false;
    std::deque<FormHeaderEvent> m_queue;
};
