#pragma once

#include "core/form/form_header_event.h"
#include "core/form/form_header_state.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <deque>
#include <memory>

class FormHeaderServiceInterface;

// The controller of one open form. Events added with add() are handled strictly one after
// another in arrival order; each starts with FormHeaderLoading and ends with one result state
// (print, share and export put FormHeaderActionInProgress in between). A state equal to the
// current one is not emitted again once a first state went out. The controller does no input or
// output itself: every load, save and hook is a call into the form service, which it shares
// with the screens (and keeps alive while a call is running).
//
// Failures never escape to the screens as exceptions: a failing step ends in FormHeaderError
// with the failure's text; an access-denied document is neither loaded nor reported saved.
class FormHeaderBloc : public QObject {
    Q_OBJECT
public:
    explicit FormHeaderBloc(std::shared_ptr<FormHeaderServiceInterface> formHeaderService,
                            QObject *parent = nullptr);
    ~FormHeaderBloc() override;

    // Queues the event; handling starts at once when nothing else is being handled.
    void add(FormHeaderEvent event);

    [[nodiscard]] const FormHeaderState &state() const { return m_state; }
    [[nodiscard]] const std::shared_ptr<FormHeaderServiceInterface> &formHeaderService() const { return m_service; }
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
    // The steps touch only the service, never the controller, which may be gone when they resume.
    static QCoro::Task<FormHeaderState> loadStep(std::shared_ptr<FormHeaderServiceInterface> service);
    static QCoro::Task<FormHeaderState> saveStep(std::shared_ptr<FormHeaderServiceInterface> service);
    void emitState(FormHeaderState state);

    std::shared_ptr<FormHeaderServiceInterface> m_service;
    FormHeaderState m_state = FormHeaderInitial{};
    bool m_emitted = false;
    bool m_running = false;
    std::deque<FormHeaderEvent> m_queue;
};
