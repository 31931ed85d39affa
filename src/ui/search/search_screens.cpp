#include "ui/search/search_screens.h"

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/metadata/entity_definition.h"
#include "core/search/search_openers.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"
#include "ui/kit/app_bar.h"
#include "ui/form/entity_form_screen.h"
#include "ui/kit/full_page_card.h"
#include "ui/shell/navigator.h"

namespace {

const QString kResultStandIn = QStringLiteral("SearchResultScreen");
const QString kFormStandIn = QStringLiteral("EntityFormScreen");

QWidget *searchStandInPage(const QString &name, const QString &title, const QString &icon, const QString &message)
{
    auto *bar = new AppBar(title, SettingsState::schemeColor(ColorSchemes::headerBg),
                           SettingsState::schemeColor(ColorSchemes::headerText, Qt::white));
    auto *card = new FullPageCard({.message = message,
                                   .icon = icon,
                                   .color = SettingsState::schemeColor(ColorSchemes::icon),
                                   .withoutBackground = true});
    auto *page = new Page(bar, card);
    page->setObjectName(name);
    return page;
}

std::optional<FormScreenRequest> &pendingFormRequest()
{
    static std::optional<FormScreenRequest> request;
    return request;
}

// The entity form screen over the controller being opened; the stand-in when a page of that name
// is made without one.
QWidget *formPage(const PageRequest &page)
{
    std::optional<FormScreenRequest> &request = pendingFormRequest();
    if (!request || !request->bloc)
        return searchStandInPage(kFormStandIn, page.title.value_or(QStringLiteral("Form")), QStringLiteral("description"),
                                 QStringLiteral("The form screen is not available yet."));
    auto *screen = new EntityFormScreen(request->bloc, FormScreenSetup{.isCloud = request->isCloud,
                                                                       .menuPath = request->menuPath,
                                                                       .appInstance = request->instance});
    request.reset();
    return screen;
}

class StandInSearchScreens : public SearchScreenOpener {
public:
    void openResultScreen(QObject *context, ResultScreenRequest request) override
    {
        PageRequest page{.page = kResultStandIn};
        const auto &result = request.service ? request.service->searchResult : nullptr;
        if (result && result->entityDefinition)
            page.title = result->entityDefinition->entityName;
        page.data = Value{{"rows", result && result->items ? result->items->size() : 0}};
        if (ShellNavigation *navigation = ShellServices::navigation())
            navigation->push(context, page);
    }
    void openFormScreen(QObject *context, FormScreenRequest request) override
    {
        PageRequest page{.page = kFormStandIn};
        const auto header = request.bloc ? request.bloc->formHeaderService()->formHeader() : nullptr;
        if (header)
            page.title = header->name;
        // The page factory takes the request from here: a page request carries no controller.
        pendingFormRequest() = std::move(request);
        if (ShellNavigation *navigation = ShellServices::navigation())
            navigation->push(context, page);
        pendingFormRequest().reset();
    }
    std::unique_ptr<ProgressHandle> showProgressSheet(QObject *context, QString text) override
    {
        return DialogServices::dialogs().showProgressPopUp(context, text);
    }
};

} // namespace

namespace SearchScreens {

void install()
{
    if (!PageRegistry::contains(kResultStandIn))
        PageRegistry::add(kResultStandIn, [](const PageRequest &request) {
            const auto rows = request.data.value("rows", 0);
            return searchStandInPage(kResultStandIn, request.title.value_or(QStringLiteral("Search Results")),
                                     QStringLiteral("search"),
                                     QStringLiteral("%1 rows found. The result screen is not available yet.").arg(rows));
        });
    PageRegistry::add(kFormStandIn, &formPage);
    static StandInSearchScreens screens;
    SearchOpeners::setScreens(&screens);
}

} // namespace SearchScreens
