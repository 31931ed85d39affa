#pragma once

#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class FormHeader;
class FormHeaderBloc;
class FormHeaderServiceInterface;
class MenuPath;
class ProgressHandle;
class SearchResultService;

// What the search engine asks of the window and of the form service. The core only decides what
// opens; the UI shows it (and tests record it). Each `context` is the object on whose behalf a
// screen opens: pages are pushed on the navigator that holds it.

// The result screen of a search.
struct ResultScreenRequest {
    std::shared_ptr<SearchResultService> service;
    bool isCloud = false;
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<FormHeader> formHeader;
    // The view it opens in; absent: the process-wide choice.
    std::optional<SearchResultDisplayType> displayType;
};

// An entity form screen over a ready form controller (its create or fetch event is already added).
// The screen does not own the controller: closing the page leaves it alive for its other holders.
struct FormScreenRequest {
    std::shared_ptr<FormHeaderBloc> bloc;
    bool isCloud = false;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<AppInstance> instance;
    bool formScreenFlag = false;
};

class SearchScreenOpener {
public:
    virtual ~SearchScreenOpener() = default;
    // Pushes the result screen as a normal page.
    virtual void openResultScreen(QObject *context, ResultScreenRequest request) = 0;
    // Pushes the entity form screen as a normal page, kept alive while covered.
    virtual void openFormScreen(QObject *context, FormScreenRequest request) = 0;
    // A modal sheet with a progress indicator and the text; it closes when the handle goes.
    [[nodiscard]] virtual std::unique_ptr<ProgressHandle> showProgressSheet(QObject *context, QString text) = 0;
};

// The form service an opening works through (the form service's own class implements it).
struct FormServiceParams {
    bool isCloud = false;
    std::optional<QString> entityPath;
    std::shared_ptr<AppInstance> appInstance;
    std::shared_ptr<EntityDefinition> entityDefinition;
};

class FormServiceMaker {
public:
    virtual ~FormServiceMaker() = default;
    // A form service for the path; its newDocument() is, without a definition, a new document for
    // the path in update mode, with one, a document for the path and the definition.
    [[nodiscard]] virtual std::shared_ptr<FormHeaderServiceInterface> make(const FormServiceParams &params) = 0;
};

namespace SearchOpeners {

// Install the implementations (not owned; null uninstalls). Each answers the previous one.
SearchScreenOpener *setScreens(SearchScreenOpener *opener);
FormServiceMaker *setFormServices(FormServiceMaker *maker);
// The installed ones; throw std::logic_error when none is installed.
[[nodiscard]] SearchScreenOpener &screens();
[[nodiscard]] FormServiceMaker &formServices();

} // namespace SearchOpeners
