/*
 * Shows one menu entry as a list row or a rounded box and routes its tap. A row goes straight to
 * menuOnTapAction, while a box goes through boxTap, which tries the override, the module screen,
 * the dispatcher and the button's own action in turn. Both routes share the element's single
 * m_dispatcher. The tap handlers are coroutines that hold a guarded pointer to the element.
 */
#include "ui/dashboard/primary_navigation_element.h"

#include "core/dashboard/dashboard_icons.h"
#include "core/foundation/task.h"
#include "core/foundation/value.h"
#include "core/metadata/entity_definition.h"
#include "core/shell/shell_services.h"
#include "ui/kit/tiles_panels.h"
#include "ui/navigation/navigation_list_tile.h"

#include <QPointer>
#include <QVBoxLayout>

// The options are moved into m_options first, and m_entityType is read from there. This depends on
// m_options being declared before m_entityType; the parameter must not be used after the move.
PrimaryNavigationElement::PrimaryNavigationElement(PrimaryNavigationOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_entityType(m_options.entityType.value_or(EntityType::local))
{
    setObjectName(QStringLiteral("menuElement_") + m_options.uriPath);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The handlers below may be called after the element is destroyed. The pointer is then null
    // and the tap does nothing.
    QPointer<PrimaryNavigationElement> self(this);
    if (m_options.menuElementType == MenuElementType::list) {
        // A row always dispatches: its own action and the module screen are box behaviours.
        NavigationListTile::Options tile;
        tile.label = m_options.label;
        tile.icon = DashboardIcons::drawable(m_options.icon);
        tile.uriPath = m_options.uriPath;
        tile.isCloud = m_options.isCloud;
        tile.module = m_options.module;
        tile.index = m_options.index;
        tile.entityType = m_entityType;
        tile.textStyle = m_options.textStyle;
        tile.entityDefinition = m_options.entityDefinition;
        tile.menuPath = m_options.menuPath;
        // A row passes no button action to the dispatcher, whereas a box without one falls back to
        // search.
        tile.onTap = [self](QObject *, std::optional<NavigationTapValues>) -> QCoro::Task<> {
            if (self)
                co_await self->menuOnTapAction(std::nullopt);
        };
        layout->addWidget(new NavigationListTile(std::move(tile)));
        return;
    }
    RoundedBoxOptions box;
    box.icon = m_options.icon.isEmpty() ? QStringLiteral("error_outline") : DashboardIcons::drawable(m_options.icon);
    box.label = m_options.label;
    // The box takes colorIndex as its index; the index option is used by the list row.
    box.index = m_options.colorIndex;
    box.displayType = m_options.roundedBoxDisplayType;
    box.callBack = [self](RoundedBoxTap tap) -> QCoro::Task<> {
        if (self)
            co_await self->boxTap(tap.buttonActionType.value_or(ButtonActionType::search));
    };
    layout->addWidget(new RoundedBox(std::move(box)));
}

// Built on the first call and shared afterwards. The lookup in boxTap is exact and case-sensitive,
// so entries must match uriPath letter for letter.
const QStringList &PrimaryNavigationElement::localConfigurationTables()
{
    static const QStringList tables{
        "chart_header",       "report_header",       "tab_header",      "app_instance",     "menu_path",
        "menu_form_field",    "user_dashboard",      "user_favourite",  "saved_search_result", "print_template",
        "message_box",        "navigation_group",    "module_group",    "app_default",      "menu_form_field_v",
        "rest_type",          "biz_test_case",       "biz_test_param",  "biz_test_header",  "biz_test_validation",
        "biz_test_scenario",  "pos_product"};
    return tables;
}

// The first matching case wins, so the order matters: an element of type modulePath opens the
// module screen even if it also has its own callback.
QCoro::Task<> PrimaryNavigationElement::boxTap(std::optional<ButtonActionType> buttonActionType)
{
    if (m_options.onTap) {
        m_options.onTap();
        co_return;
    }
    if (m_entityType == EntityType::modulePath) {
        Value data{{"moduleCode", toStd(m_options.uriPath)}};
        // The key is left out when there is no module kind; a kind without a string form is sent
        // as an empty string.
        if (m_options.moduleEntityType)
            data["moduleEntityType"] = toStd(EntityDefinition::getEntityTypeAsString(m_options.moduleEntityType).value_or(QString()));
        // Without a navigation service the tap ends here and does not fall through to the
        // dispatcher.
        if (auto *navigation = ShellServices::navigation())
            navigation->push(this, {.page = DashboardPages::moduleDashboard,
                                    .title = m_options.label,
                                    .instance = m_options.appInstance,
                                    .data = std::move(data)});
        co_return;
    }
    if (!m_options.ownCallBack) {
        auto dispatch = menuOnTapAction(buttonActionType);
        co_await std::move(dispatch);
        co_return;
    }
    // A button with uriPath "chart_header" hands that name to its action; one whose uriPath is not
    // in the list hands over an empty string.
    if (localConfigurationTables().contains(m_options.uriPath))
        m_options.ownCallBack(this, m_options.uriPath);
    else
        m_options.ownCallBack(this, QString());
}

// Copies the element's values into a request. The menu path and the entity definition go in twice,
// once as the target and once as the element's own.
QCoro::Task<MenuTapOutcome> PrimaryNavigationElement::menuOnTapAction(std::optional<ButtonActionType> buttonActionType)
{
    MenuTapRequest request{.context = this,
                           .uriPath = m_options.uriPath,
                           .module = m_options.module,
                           .entityType = m_entityType,
                           .isCloud = m_options.isCloud,
                           .entityDefinition = m_options.entityDefinition,
                           .menuPath = m_options.menuPath,
                           .buttonActionType = buttonActionType,
                           .elementMenuPath = m_options.menuPath,
                           .elementDefinition = m_options.entityDefinition,
                           .appInstance = m_options.appInstance};
    // The dispatcher keeps its running mark in a shared flag, so it outlives this element safely.
    auto dispatch = m_dispatcher.menuOnTapAction(std::move(request));
    // Only the local outcome is used after this wait, so the element may be gone by the time it
    // resumes.
    const MenuTapOutcome outcome = co_await std::move(dispatch);
    co_return outcome;
}
