/*
 * Turns a tap on a dashboard element into one opened page, popup or dialog. menuOnTapAction lets a
 * single tap through at a time and hands it to dispatch. There charts and scans leave early
 * because they need no entity definition; other taps first get theirs completed, from the stored
 * menu fields and then from the definition service, and must pass the access check. After that the
 * path type, the button's action and the screen width are tried in that order, and the first that
 * applies decides what opens.
 */
#include "core/dashboard/menu_tap.h"

#include "core/db/local_data_repository.h"
#include "core/foundation/value.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/entity_definition_service.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/search/navigate_form_link.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/shell_services.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMenuTap, "pontum.dashboard.menutap")

namespace {

// Clears the element's running mark however the dispatch ends.
struct MenuTapRunningMark {
    // Holds its own share of the flag, so clearing it stays valid even if the dispatcher is
    // destroyed while a tap is still waiting.
    std::shared_ptr<bool> running;
    ~MenuTapRunningMark() { *running = false; }
};

// More than one element name or field counts as a definition already filled in; one with a single
// entry is read again.
bool definitionHasMoreThanOne(const std::shared_ptr<EntityDefinition> &definition)
{
    if (!definition)
        return false;
    if (definition->elementNames && definition->elementNames->size() > 1)
        return true;
    return definition->formFields && definition->formFields->size() > 1;
}

bool definitionHasFields(const std::shared_ptr<EntityDefinition> &definition)
{
    return definition && definition->formFields && !definition->formFields->isEmpty();
}

// Reads the menu path's fields into every definition the tap carries, so a second tap finds them.
void loadTappedMenuFields(const MenuTapRequest &request, const std::shared_ptr<EntityDefinition> &definition)
{
    const auto &menuPath = request.elementMenuPath;
    // Without a positive id there is nothing to read by, and the definitions keep the fields they
    // have.
    if (!menuPath || !menuPath->id || *menuPath->id <= 0)
        return;
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    if (auto read = LocalDataRepository::getMenuFields<MenuFormField>(menuPath->id)) {
        for (auto &field : *read)
            fields->append(std::make_shared<MenuFormField>(std::move(field)));
    }
    // The targets share one list object, so a later change to it shows in each of them. When the
    // read gives nothing they receive the empty list, which replaces a single field they may have
    // held and sends dispatch on to the definition service.
    for (const auto &target : {menuPath->entityDefinition, definition, request.elementDefinition}) {
        if (target)
            target->formFields = fields;
    }
}

} // namespace

MenuTapDispatcher::MenuTapDispatcher() : m_running(std::make_shared<bool>(false)) {}

QString MenuTapDispatcher::sampleChartTitle(const QString &chartKey)
{
    if (chartKey == QLatin1String("pie_chart"))
        return QStringLiteral("Donut Chart");
    if (chartKey == QLatin1String("bar_group_chart"))
        return QStringLiteral("Grouped Bar Chart");
    if (chartKey == QLatin1String("line_chart"))
        return QStringLiteral("Line Chart");
    // An unknown key is no error and gets the bar chart's title.
    return QStringLiteral("Bar Chart");
}

QCoro::Task<MenuTapOutcome> MenuTapDispatcher::menuOnTapAction(MenuTapRequest request)
{
    // Nothing suspends between this test and setting the flag, so a second tap on the same thread
    // cannot slip in between. The flag stays set while popups and dialogs are awaited, and taps
    // made meanwhile are ignored.
    if (*m_running)
        co_return MenuTapOutcome::ignored;
    *m_running = true;
    MenuTapRunningMark mark{m_running};
    auto task = dispatch(std::move(request));
    const MenuTapOutcome outcome = co_await std::move(task);
    co_return outcome;
}

QCoro::Task<MenuTapOutcome> MenuTapDispatcher::dispatch(MenuTapRequest request)
{
    const QString uriPath = request.uriPath.value_or(QString());
    if (request.entityType == EntityType::chart) {
        if (auto *navigation = ShellServices::navigation())
            navigation->push(request.context, {.page = DashboardPages::sampleChart,
                                               .title = sampleChartTitle(uriPath),
                                               .data = Value{{"chartKey", toStd(uriPath)}}});
        co_return MenuTapOutcome::chart;
    }
    if (request.entityType == EntityType::scan) {
        // The scanner service is preferred, and the scan page is pushed only when none is
        // installed. The outcome is the same either way.
        if (BarcodeScanner *scanner = DialogServices::scanner()) {
            auto scan = scanner->scan(request.context);
            (void)co_await std::move(scan); // the scanned text opens nothing here
        } else if (auto *navigation = ShellServices::navigation()) {
            navigation->push(request.context, {.page = DashboardPages::barcodeScan});
        }
        co_return MenuTapOutcome::scan;
    }

    std::shared_ptr<EntityDefinition> definition = request.entityDefinition;
    // The stored fields are tried first, and one field from there is enough to spare the service
    // call. A tap that carried no definition still has none after that read and always goes on to
    // the service.
    if (!definitionHasMoreThanOne(definition)) {
        loadTappedMenuFields(request, definition);
        if (!definitionHasFields(definition)) {
            // An absent or empty path, or the literal text "null", is filled with the tapped
            // address before the service sees the definition. The write goes to the shared object,
            // so other holders of it see the new path too.
            if (definition && (!definition->entityPath || definition->entityPath->isEmpty() ||
                               *definition->entityPath == QLatin1String("null")))
                definition->entityPath = uriPath;
            try {
                // The service is a named local so that it outlives the look-up awaited from it.
                const EntityDefinitionService service(uriPath, request.module, request.entityType, definition);
                auto lookUp = service.getEntityDefinition();
                definition = co_await std::move(lookUp);
            } catch (const std::exception &e) {
                qCWarning(lcMenuTap) << "entity definition look-up failed for" << uriPath << e.what();
                // A handler may not contain co_await, so the failure is only marked here; the
                // dialog is awaited below, where a missing definition and a failed look-up meet.
                definition = nullptr;
            }
        }
    }
    if (!definition) {
        auto dialog = DialogServices::dialogs().showDialogMessage(request.context, kInvalidMenuPathMessage,
                                                                 kInvalidMenuPathTitle);
        co_await std::move(dialog);
        co_return MenuTapOutcome::invalidMenuPath;
    }
    // The same advisory check every form opening makes; the back end still decides.
    if (const std::optional<QString> refusal = NavigateFormLink::accessRefusal(*definition)) {
        GlobalStates::showBottomSheet(request.context, *refusal);
        co_return MenuTapOutcome::refused;
    }
    // The screen opened is titled by the menu entry the user chose.
    if (request.menuPath && request.menuPath->label)
        definition->entityName = request.menuPath->label;

    // Tested before the button's action, so a form button on a "DATA" path opens the popup and not
    // a new record.
    if (definition->pathType == QLatin1String("DATA")) {
        NavigateFormLink link;
        link.entityDefinition = definition;
        link.context = request.context;
        link.menuPath = request.menuPath;
        link.appInstance = request.appInstance;
        auto popup = link.showInPopup();
        co_await std::move(popup);
        co_return MenuTapOutcome::popup;
    }
    if (request.buttonActionType == ButtonActionType::form) {
        // A new record starts with every named field present but blank: fields "code" and "name"
        // give {"code": "", "name": ""}.
        auto data = std::make_shared<Value>(Value::object());
        if (definition->formFields) {
            for (const auto &field : *definition->formFields) {
                if (field && field->name)
                    (*data)[toStd(*field->name)] = "";
            }
        }
        NavigateFormLink link;
        link.pathUrl = request.menuPath ? request.menuPath->pathUrl : std::nullopt;
        link.entityDefinition = definition;
        link.context = request.context;
        link.data = data;
        link.menuPath = request.menuPath;
        link.appInstance = request.appInstance;
        link.formViewMode = FormViewMode::create;
        link.searchResultDisplayType = SearchResultDisplayType::TABLE;
        (void)link.navigate();
        // Whatever navigate returns is dropped, so this outcome says that the form was asked for,
        // not that it was shown.
        co_return MenuTapOutcome::newForm;
    }
    // A width of exactly 600 still gets the page; 601 gets the dialog. The dialog is awaited,
    // which keeps the tap marked as running, while the page is pushed and the tap ends at once.
    if (DeviceDetails::metrics().deviceWidth > 600) {
        SearchDialogRequest dialogRequest{.instance = request.appInstance,
                                          .entityDefinition = definition,
                                          .menuPath = request.menuPath};
        auto dialog = DialogServices::dialogs().showSearchScreen(request.context, std::move(dialogRequest));
        co_await std::move(dialog);
        co_return MenuTapOutcome::searchDialog;
    }
    if (auto *navigation = ShellServices::navigation()) {
        // The page always receives "isCloud": a request that leaves it unset counts as false.
        navigation->push(request.context, {.page = PageNames::entitySearch,
                                           .instance = request.appInstance,
                                           .menuPath = request.menuPath,
                                           .entityDefinition = definition,
                                           .data = Value{{"isCloud", request.isCloud.value_or(false)}}});
    }
    co_return MenuTapOutcome::searchPage;
}
