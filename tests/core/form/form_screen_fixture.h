#pragma once

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/form/form_screen_controller.h"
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

#include <QColor>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

// A form service for the screen's tests: saves answer what `save` makes of the document, deletes
// what `deleteAnswer` says (or throw its failure), prints and exports answer a message.
class ScreenFakeFormService : public FormHeaderServiceInterface {
public:
    std::shared_ptr<FormHeader> document;
    std::function<void(FormHeader &)> save = [](FormHeader &d) { d.status = FormHeaderStatus::updated; };
    std::function<QString()> deleteAnswer = [] { return QStringLiteral("deleted"); };
    bool printFails = false;
    int saves = 0;
    int deletes = 0;

    std::shared_ptr<FormHeader> formHeader() const override { return document; }
    void setFormHeader(std::shared_ptr<FormHeader> formHeader) override { document = std::move(formHeader); }
    void setEvent(const FormHeaderEvent &) override {}
    std::optional<QString> instanceCode() const override { return std::nullopt; }
    QCoro::Task<std::shared_ptr<FormHeader>> javaScriptValidation(std::shared_ptr<FormHeader> formHeader,
                                                                  JsCallPoint) override
    {
        co_return formHeader;
    }
    QCoro::Task<std::shared_ptr<FormHeader>> getFormHeaderData() override
    {
        std::shared_ptr<FormHeader> answer = document; // co_return would move out of the member
        co_return answer;
    }
    QCoro::Task<FormHeaderState> createFormHeaderData() override
    {
        FormHeaderState loaded = FormHeaderLoaded{document};
        co_return loaded;
    }
    QCoro::Task<std::shared_ptr<FormHeader>> saveFormHeaderData() override
    {
        ++saves;
        save(*document);
        std::shared_ptr<FormHeader> answer = document; // co_return would move out of the member
        co_return answer;
    }
    QCoro::Task<bool> updateEntityDefinition() override { co_return true; }
    QCoro::Task<QString> printFormHeaderData() override
    {
        if (printFails)
            throw std::runtime_error("printer offline");
        co_return QStringLiteral("Printed");
    }
    QCoro::Task<QString> shareFormHeaderData() override { co_return QStringLiteral("Shared"); }
    QCoro::Task<QString> exportFormHeaderData() override { co_return QStringLiteral("Exported"); }
    QCoro::Task<QString> deleteFromSearchResultScreen() override
    {
        ++deletes;
        co_return deleteAnswer();
    }
    QString toString() const override { return QStringLiteral("ScreenFakeFormService"); }
};

// Records the notices the screen shows.
class ScreenRecordingNotices : public ShellNotices {
public:
    struct Notice {
        QString text;
        QColor color;
    };
    std::vector<Notice> snackBars;
    std::vector<SheetRequest> sheets;
    void showSheet(QObject *, const SheetRequest &request) override { sheets.push_back(request); }
    void showSnackBar(QObject *, const QString &text, const QColor &color, std::optional<int>) override
    {
        snackBars.push_back({text, color});
    }
    [[nodiscard]] QStringList texts() const
    {
        QStringList list;
        for (const auto &n : snackBars)
            list << n.text;
        return list;
    }
};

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
    }
    ~FormScreenFixture() override
    {
        DialogServices::setDialogs(nullptr);
        ShellServices::setNotices(nullptr);
        GlobalStates::reset();
    }

    // The controller of a screen whose loaded form is on screen.
    FormScreenController &screen(FormScreenSetup setup = {})
    {
        controller = std::make_unique<FormScreenController>(bloc, std::move(setup), &context);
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

    ScriptedDialogs dialogs;
    ScreenRecordingNotices notices;
    QObject context;
    std::shared_ptr<ScreenFakeFormService> service = std::make_shared<ScreenFakeFormService>();
    std::shared_ptr<FormHeaderBloc> bloc = std::make_shared<FormHeaderBloc>(service);
    std::unique_ptr<FormScreenController> controller;
};

// A required field of that name.
inline std::shared_ptr<MenuFormField> requiredScreenField(const QString &name)
{
    auto field = std::make_shared<MenuFormField>(name);
    field->isRequired = true;
    return field;
}
