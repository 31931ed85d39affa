/*
 * Connects the search engine's openers to the window's screens. install() registers the entity
 * search page, supplies the embedded screen of the search dialog, and installs one opener object
 * and the grid's row-action handler. The opener turns a result or form request into a PageRequest
 * whose make function builds the screen, then pushes it through the shell's navigation; while
 * there is no navigation, nothing opens. Grid row actions become ResultRowSettings and run through
 * ResultRowActions.
 */
#include "ui/search/search_screens.h"

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/foundation/task.h"
#include "core/metadata/entity_definition.h"
#include "core/search/result_row_actions.h"
#include "core/search/search_openers.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/settings_state.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"
#include "ui/kit/embedded_dialogs.h"
#include "ui/kit/zan_data_table.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"
#include "ui/shell/form_screens.h"
#include "ui/shell/navigator.h"

namespace {

// install() registers neither of these two names: a request under them carries its own make
// function, because its screen needs live objects and not only page data.
const QString kResultPage = QStringLiteral("SearchResultScreen");
const QString kFormPage = QStringLiteral("EntityFormScreen");

// isCloud is passed on only when the page data holds a real boolean. {"isCloud": false} gives
// false, while a missing key or the text "false" reaches the screen as an absent value.
QWidget *searchPage(const PageRequest &page)
{
    const Value *isCloud = value::find(page.data, "isCloud");
    return new EntitySearchScreen({.isCloud = isCloud && isCloud->is_boolean() ? std::optional(isCloud->get<bool>()) : std::nullopt,
                                   .entityDefinition = page.entityDefinition,
                                   .menuPath = page.menuPath,
                                   .appInstance = page.instance});
}

// The result and form screens are made over the objects of their request (a result page's
// service, a prepared form controller), which the page request hands to the navigator with it.
class WindowSearchScreens : public SearchScreenOpener {
public:
    void openResultScreen(QObject *context, ResultScreenRequest request) override
    {
        // The result screen requires a service, so a request without one, or without a result in
        // it, ends here with no page and no message.
        if (!request.service || !request.service->searchResult)
            return;
        PageRequest page{.page = kResultPage};
        const auto &result = request.service ? request.service->searchResult : nullptr;
        if (result && result->definition())
            page.title = result->definition()->entityName;
        // The request is captured by value because it is a parameter of this call: the navigator
        // may call make after the call has returned, when a reference would dangle.
        page.make = [request] {
            return new SearchResultScreen({.service = request.service,
                                           .isCloud = request.isCloud,
                                           .appInstance = request.instance,
                                           .menuPath = request.menuPath,
                                           .displayType = request.displayType,
                                           .formHeader = request.formHeader});
        };
        if (ShellNavigation *navigation = ShellServices::navigation())
            navigation->push(context, page);
    }
    void openFormScreen(QObject *context, FormScreenRequest request) override
    {
        if (!request.bloc)
            return;
        PageRequest page{.page = kFormPage};
        // A controller may have no document yet; the page is then pushed without a title of its
        // own.
        const auto header = request.bloc ? request.bloc->document() : nullptr;
        if (header)
            page.title = header->name;
        page.make = [request] {
            return FormScreens::make(request.bloc, FormScreenSetup{.isCloud = request.isCloud,
                                                                   .menuPath = request.menuPath,
                                                                   .appInstance = request.instance});
        };
        if (ShellNavigation *navigation = ShellServices::navigation())
            navigation->push(context, page);
    }
    // The returned handle belongs to the caller, who decides how long to keep it.
    std::unique_ptr<ProgressHandle> showProgressSheet(QObject *context, QString text) override
    {
        return DialogServices::dialogs().showProgressPopUp(context, text);
    }
};

// The grid's row menu: the same handler as the list and tile views, with page navigation on.
QCoro::Task<> runGridRowAction(RowActionRequest request)
{
    // A local table's record is read and saved locally; every other kind takes the REST road.
    const bool local = request.entityDefinition && request.entityDefinition->entityType == EntityType::local;
    // A request without a definition counts as not local, so isCloud is true for it.
    ResultRowSettings settings{.instance = request.instance,
                               .menuPath = request.menuPath,
                               .definition = request.entityDefinition,
                               .isCloud = !local,
                               .displayType = SearchResultDisplayType::TABLE,
                               .rowDeleted = request.rowDeleted};
    // Only the row is moved out of the request. The task is kept in a local, so it lives in this
    // coroutine's frame until the await has finished.
    auto choosing = ResultRowActions::choose(std::move(settings), request.context, request.action, std::move(request.row),
                                             request.position, true);
    co_await std::move(choosing);
}

} // namespace

namespace SearchScreens {

void install()
{
    PageRegistry::add(PageNames::entitySearch, &searchPage);
    EmbeddedScreens::setSearchScreen([](const SearchDialogRequest &request) -> QWidget * {
        // A search inside the dialog is fixed to isCloud false, unlike the page, which takes the
        // value from its request.
        return new EntitySearchScreen({.isCloud = false,
                                       .entityDefinition = request.entityDefinition,
                                       .menuPath = request.menuPath,
                                       .appInstance = request.instance,
                                       .embedded = true});
    });
    RowActions::setHandler(&runGridRowAction);
    // The openers keep a plain pointer to this object, so it is static and outlives every later
    // request; a local would be gone when install() returns.
    static WindowSearchScreens screens;
    SearchOpeners::setScreens(&screens);
}

} // namespace SearchScreens
