/*
 * Sets up what a test needs to drive a form screen controller without a real back end, dialogs or
 * notices. The constructor resets the global state, installs the fakes and builds the document and
 * the bloc. A test then calls screen(), which puts a controller over that bloc and presents the
 * document as a loaded form, and settle() to wait for the work the bloc has started. Results are
 * read from the fakes, the form message and the session log. The destructor withdraws the fakes
 * and resets the global state, so tests do not see each other's leftovers.
 */
#pragma once

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_screen_controller.h"
#include "core/form/form_screen_fakes.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/dialog_service.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "core/shell/session_log.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"


#include <gtest/gtest.h>

#include <memory>

// An Oracle Cloud document with one field, a controller over it and the fakes installed.
class FormScreenFixture : public testing::Test {
protected:
    FormScreenFixture()
    {
        GlobalStates::reset();
        DialogServices::setDialogs(&dialogs);
        ShellServices::setNotices(&notices);
        auto definition = std::make_shared<EntityDefinition>();
        definition->entityPath = QStringLiteral("purchaseOrders");
        definition->entityType = EntityType::oracleCloud;
        service->document = FormHeader::withData(std::make_shared<Value>(Value{{"OrderNumber", "PO-1"}}), definition);
        service->document->entityPath = QStringLiteral("purchaseOrders");
        // The fake's newDocument() hands out `document`, so the document must be in place before
        // this line; otherwise the bloc would be given a null pointer.
        bloc = std::make_shared<FormHeaderBloc>(service, service->newDocument());
    }
    ~FormScreenFixture() override
    {
        // This body runs before the members are destroyed, so the raw pointers handed out in the
        // constructor are withdrawn while `dialogs` and `notices` still exist.
        DialogServices::setDialogs(nullptr);
        ShellServices::setNotices(nullptr);
        GlobalStates::reset();
    }

    // The controller of a screen whose loaded form is on screen.
    FormScreenController &screen(FormScreenSetup setup = {})
    {
        controller = std::make_unique<FormScreenController>(bloc, std::move(setup), &context);
        // The controller is the connection's context object, so a second call to screen(), which
        // replaces it, also ends the old connection. The lambda reads the member and so reaches
        // the current controller.
        QObject::connect(bloc.get(), &FormHeaderBloc::stateChanged, controller.get(),
                         [this](const FormHeaderState &s) { controller->handleState(s); });
        controller->prepareLoadedForm(FormHeaderLoaded{service->document});
        controller->setFormShown(true);
        return *controller;
    }
    void settle() { awaitTask(bloc->settled()); }
    static QString formMessage() { return ScreenState::changeNotifiers().formMessage(); }
    static QString lastLogLine()
    {
        const Value &log = ScreenState::instance().sessionLog;
        return log.empty() ? QString() : value::toQString(log.back());
    }
    static qsizetype logSize() { return static_cast<qsizetype>(ScreenState::instance().sessionLog.size()); }

    // Members are destroyed in reverse order, so the controller goes first, ahead of the bloc, the
    // service and the `context` it was given a raw pointer to.
    ScriptedDialogs dialogs;
    ScreenRecordingNotices notices;
    QObject context;
    std::shared_ptr<ScreenFakeFormService> service = std::make_shared<ScreenFakeFormService>();
    std::shared_ptr<FormHeaderBloc> bloc;
    std::unique_ptr<FormScreenController> controller;
};

// A required field of that name.
inline std::shared_ptr<MenuFormField> requiredScreenField(const QString &name)
{
    auto field = std::make_shared<MenuFormField>(name);
    field->isRequired = true;
    return field;
}
