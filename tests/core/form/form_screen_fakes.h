#pragma once

// The fakes a form screen talks to, shared by the screen controller's tests and the screen's
// widget tests.

#include "core/document/form_header.h"
#include "core/form/form_header_service_interface.h"
#include "core/shell/shell_services.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A form service for the screen's tests: loads answer the document (or fail while `failLoad` is
// set), saves answer what `save` makes of it, deletes what `deleteAnswer` says (or throw its
// failure), prints and exports answer a message.
class ScreenFakeFormService : public FormHeaderServiceInterface {
public:
    std::shared_ptr<FormHeader> document;
    std::function<void(FormHeader &)> save = [](FormHeader &d) { d.status = FormHeaderStatus::updated; };
    std::function<QString()> deleteAnswer = [] { return QStringLiteral("deleted"); };
    bool failLoad = false;
    bool printFails = false;
    int saves = 0;
    int deletes = 0;
    std::vector<FormHeaderEvent> events; // every load, create and save event handed in, in order
    std::shared_ptr<FormHeader> deleted;  // the document the last delete was handed

    // The fake's document is both the new document of a form and what its back end holds.
    std::shared_ptr<FormHeader> newDocument() const override { return document; }
    std::optional<QString> instanceCode() const override { return std::nullopt; }
    QCoro::Task<std::shared_ptr<FormHeader>> javaScriptValidation(std::shared_ptr<FormHeader> formHeader,
                                                                  JsCallPoint) override
    {
        co_return formHeader;
    }
    QCoro::Task<std::shared_ptr<FormHeader>> getFormHeaderData(std::shared_ptr<FormHeader>, FormHeaderEvent event) override
    {
        events.push_back(event);
        if (failLoad)
            throw std::runtime_error("no connection");
        std::shared_ptr<FormHeader> answer = document; // co_return would move out of the member
        co_return answer;
    }
    QCoro::Task<FormHeaderState> createFormHeaderData(std::shared_ptr<FormHeader> formHeader) override
    {
        events.push_back(CreateFormHeaderEvent{});
        FormHeaderState loaded = FormHeaderLoaded{formHeader};
        co_return loaded;
    }
    QCoro::Task<std::shared_ptr<FormHeader>> saveFormHeaderData(std::shared_ptr<FormHeader> formHeader,
                                                                UpdateFormHeaderEvent event) override
    {
        events.push_back(event);
        ++saves;
        save(*formHeader);
        co_return formHeader;
    }
    QCoro::Task<bool> updateEntityDefinition(std::shared_ptr<FormHeader>) override { co_return true; }
    QCoro::Task<QString> printFormHeaderData(std::shared_ptr<FormHeader>) override
    {
        if (printFails)
            throw std::runtime_error("printer offline");
        co_return QStringLiteral("Printed");
    }
    QCoro::Task<QString> shareFormHeaderData(std::shared_ptr<FormHeader>) override { co_return QStringLiteral("Shared"); }
    QCoro::Task<QString> exportFormHeaderData(std::shared_ptr<FormHeader>) override { co_return QStringLiteral("Exported"); }
    QCoro::Task<QString> deleteFromSearchResultScreen(std::shared_ptr<FormHeader> formHeader) override
    {
        ++deletes;
        deleted = formHeader;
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
