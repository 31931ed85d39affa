#pragma once

#include "core/form/form_header_bloc.h"
#include "core/form/form_screen_controller.h"
#include "core/form/form_screen_fakes.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/global_states.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"
#include "ui/form/entity_form_screen.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A form screen shown over the fake service, with the dialogs and notices it asks for recorded.
// A test puts its document into `service` and calls open().
class EntityFormScreenFixture : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        DialogServices::setDialogs(&dialogs);
        ShellServices::setNotices(&notices);
    }
    void TearDown() override
    {
        screen.reset();
        QApplication::processEvents();
        DialogServices::setDialogs(nullptr);
        ShellServices::setNotices(nullptr);
        GlobalStates::reset();
    }

    // Opens the screen at that size and loads the document; without a controller of the test's
    // own, over a new one made as a form opening makes it.
    void open(QSize size, FormScreenSetup setup)
    {
        if (!bloc)
            bloc = std::make_shared<FormHeaderBloc>(service, service->newDocument());
        DeviceDetails::setAll(QSizeF(size));
        screen = std::make_unique<EntityFormScreen>(bloc, std::move(setup));
        screen->resize(size);
        screen->show();
        bloc->add(GetFormHeaderEvent{});
        awaitTask(bloc->settled());
        settle();
    }
    // Lets queued layout and redraw work run: `settleRounds` short turns of the event loop.
    void settle() const
    {
        for (int i = 0; i < settleRounds; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    // Saves the screen under build/screenshots, named with its width.
    void shoot(const QString &name) const
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        screen->grab().save(QStringLiteral("screenshots/%1_%2.png").arg(name).arg(screen->width()));
    }

    int settleRounds = 5;
    ScriptedDialogs dialogs;
    ScreenRecordingNotices notices;
    std::shared_ptr<ScreenFakeFormService> service = std::make_shared<ScreenFakeFormService>();
    std::shared_ptr<FormHeaderBloc> bloc;
    std::unique_ptr<EntityFormScreen> screen;
};

// A field of the "Main" group labelled by its name, of that input kind.
inline std::shared_ptr<MenuFormField> mainGroupField(const QString &name, std::optional<InputType> kind = std::nullopt)
{
    auto field = std::make_shared<MenuFormField>(name);
    field->label = name;
    field->fieldGroup = QStringLiteral("Main");
    field->inputType = kind;
    return field;
}

// The definition of an Oracle Cloud purchase order that may be changed, with these form fields.
inline std::shared_ptr<EntityDefinition> purchaseOrderDefinition(EntityDefinition::FieldList fields)
{
    auto definition = std::make_shared<EntityDefinition>();
    definition->entityPath = QStringLiteral("purchaseOrders");
    definition->entityName = QStringLiteral("purchaseOrders");
    definition->entityType = EntityType::oracleCloud;
    definition->allowPatch = 1;
    definition->formFields = std::make_shared<EntityDefinition::FieldList>(std::move(fields));
    return definition;
}
