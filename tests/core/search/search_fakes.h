/*
 * Swaps the screens, form services and notices that search code reaches through SearchOpeners and
 * ShellServices for recorders that a test reads afterwards. Constructing InstalledSearchFakes
 * hands its recorders to the static setters and keeps the pointers they return; destroying it
 * hands those back. In between, opening a screen or showing a notice ends as an entry in a list,
 * and a form service made by the maker stays reachable there with its events. The setters receive
 * raw pointers to members, so the object must outlive the code that uses them.
 */
#pragma once

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/search/search_openers.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"

#include <QStringList>

#include <memory>
#include <vector>

// A form service that loads nothing: it answers the document it is handed and records the events.
class RecordingFormService : public FormHeaderServiceInterface {
public:
    explicit RecordingFormService(FormServiceParams params) : params(std::move(params)) {}

    // Without a definition a new document for the path, with one a document for both, as the form
    // service makes them.
    std::shared_ptr<FormHeader> newDocument() const override
    {
        return params.entityDefinition ? FormHeader::withEntity(params.entityPath, params.entityDefinition)
                                       : FormHeader::path(params.entityPath);
    }
    std::optional<QString> instanceCode() const override { return std::nullopt; }
    QCoro::Task<std::shared_ptr<FormHeader>> javaScriptValidation(std::shared_ptr<FormHeader> header, JsCallPoint) override
    {
        co_return header;
    }
    QCoro::Task<std::shared_ptr<FormHeader>> getFormHeaderData(std::shared_ptr<FormHeader> header, FormHeaderEvent event) override
    {
        events << eventName(event);
        co_return header;
    }
    QCoro::Task<FormHeaderState> createFormHeaderData(std::shared_ptr<FormHeader> header) override
    {
        // Creating a document comes with no event argument, so a default-constructed one supplies
        // the name, which keeps creation in the same list as loads and saves.
        events << eventName(CreateFormHeaderEvent{});
        co_return FormHeaderState(FormHeaderLoaded{header});
    }
    QCoro::Task<std::shared_ptr<FormHeader>> saveFormHeaderData(std::shared_ptr<FormHeader> header, UpdateFormHeaderEvent event) override
    {
        events << eventName(event);
        co_return header;
    }
    QCoro::Task<bool> updateEntityDefinition(std::shared_ptr<FormHeader>) override { co_return false; }
    QCoro::Task<QString> printFormHeaderData(std::shared_ptr<FormHeader>) override { co_return QString(); }
    QCoro::Task<QString> shareFormHeaderData(std::shared_ptr<FormHeader>) override { co_return QString(); }
    QCoro::Task<QString> exportFormHeaderData(std::shared_ptr<FormHeader>) override { co_return QString(); }
    QString toString() const override { return QStringLiteral("RecordingFormService"); }

    FormServiceParams params;
    QStringList events;
};

// Makes recording form services.
class RecordingFormServices : public FormServiceMaker {
public:
    std::shared_ptr<FormHeaderServiceInterface> make(const FormServiceParams &params) override
    {
        auto service = std::make_shared<RecordingFormService>(params);
        // The list shares ownership with the caller, so a service and its events can still be read
        // after the form that used it is gone.
        made.push_back(service);
        return service;
    }
    std::vector<std::shared_ptr<RecordingFormService>> made;
};

class RecordingProgress : public ProgressHandle {
public:
    // The counter belongs to the caller and is written again on close, so it must outlive the
    // handle.
    explicit RecordingProgress(int *open) : m_open(open) { ++*m_open; }
    ~RecordingProgress() override { close(); }
    void close() override
    {
        // The flag lets a handle count down once only: an explicit close takes the counter from 1
        // to 0, and the destructor's second close leaves it at 0.
        if (m_isOpen)
            --*m_open;
        m_isOpen = false;
    }
    bool isOpen() const override { return m_isOpen; }

private:
    int *m_open;
    bool m_isOpen = true;
};

// Records the screens the search engine opens.
class RecordingScreens : public SearchScreenOpener {
public:
    void openResultScreen(QObject *, ResultScreenRequest request) override { results.push_back(std::move(request)); }
    void openFormScreen(QObject *, FormScreenRequest request) override { forms.push_back(std::move(request)); }
    std::unique_ptr<ProgressHandle> showProgressSheet(QObject *, QString text) override
    {
        sheets << text;
        // The handle points into this object and so must be destroyed before it. After two sheets
        // are shown and one is closed, openSheets is 1 while sheets still holds both texts.
        return std::make_unique<RecordingProgress>(&openSheets);
    }

    std::vector<ResultScreenRequest> results;
    std::vector<FormScreenRequest> forms;
    QStringList sheets;
    int openSheets = 0;
};

// Records the notices (bottom sheets and snack bars).
class RecordingNotices : public ShellNotices {
public:
    void showSheet(QObject *, const SheetRequest &request) override { sheets << request.text; }
    void showSnackBar(QObject *, const QString &text, const QColor &, std::optional<int>) override { snacks << text; }
    QStringList sheets;
    QStringList snacks;
};

// Installs the recording openers, form services and notices for one test.
struct InstalledSearchFakes {
    InstalledSearchFakes()
    {
        // The recorders are already constructed when this body runs, so their addresses are valid
        // to hand out.
        previousScreens = SearchOpeners::setScreens(&screens);
        previousServices = SearchOpeners::setFormServices(&services);
        previousNotices = ShellServices::setNotices(&notices);
    }
    ~InstalledSearchFakes()
    {
        // This body runs before the members are destroyed, so the setters are given the earlier
        // pointers while the recorders still exist. Nested installations must end in reverse order
        // for the outer one to come back.
        SearchOpeners::setScreens(previousScreens);
        SearchOpeners::setFormServices(previousServices);
        ShellServices::setNotices(previousNotices);
    }
    // A copy would hand the earlier pointers back a second time, while the installed pointers
    // still referred to the first object's recorders.
    InstalledSearchFakes(const InstalledSearchFakes &) = delete;
    InstalledSearchFakes &operator=(const InstalledSearchFakes &) = delete;

    RecordingScreens screens;
    RecordingFormServices services;
    RecordingNotices notices;
    SearchScreenOpener *previousScreens = nullptr;
    FormServiceMaker *previousServices = nullptr;
    ShellNotices *previousNotices = nullptr;
};
