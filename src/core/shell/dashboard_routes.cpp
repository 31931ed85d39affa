/*
 * Chooses the dashboard page for an instance and opens it. dashboardRouteFor() tries the dashboard
 * the instance names, then the default-dashboard setting or the ERP page, and answers a
 * DashboardRoute; openDashboardRoute() hands its request to the shell navigation. An absent route
 * leaves the choice of page to the caller.
 */
#include "core/shell/dashboard_routes.h"

#include "core/db/local_data_repository.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/back_end_profile.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/dashboard_tab.h"
#include "core/session/settings_state.h"

namespace GlobalStates {

std::shared_ptr<UserDashboard> userDashboardNamed(const QString &name)
{
    auto found = LocalDataRepository::getRecordsAsObjectsFromSQL<UserDashboard>(
        QStringLiteral("SELECT * FROM user_dashboard WHERE dashboard_name = ?1"), {toStd(name)});
    if (found.empty())
        return nullptr;
    // Further rows of the same name are ignored.
    return std::make_shared<UserDashboard>(std::move(found.front()));
}

namespace {

// Oracle and SAP instances open their own dashboards.
bool hasKindSpecificDashboard(EntityType type)
{
    const backend::Family family = backend::profile(type).family;
    return family == backend::Family::oracle || family == backend::Family::sap;
}

} // namespace

std::optional<DashboardRoute> dashboardRouteFor(const std::shared_ptr<AppInstance> &instance)
{
    if (instance && instance->dashboardName && StringExtension::isNotNull(*instance->dashboardName)) {
        // A name with no matching row does not end the search: the choice goes on below as if no
        // name were set.
        if (auto dashboard = userDashboardNamed(*instance->dashboardName))
            return DashboardRoute{{.page = PageNames::userDashboard, .instance = instance, .userDashboard = dashboard}};
    }
    // Past this block both the instance and its type are present, which the dereference of the
    // type below relies on.
    if (!instance || !instance->type) {
        const QString chosen = SettingsState::instance().defaultMainDashboard.value_or(QString());
        if (chosen == PageNames::defaultDashboardSap)
            return DashboardRoute{{.page = PageNames::defaultDashboardSap, .instance = instance}};
        if (chosen == PageNames::defaultDashboardOracle)
            return DashboardRoute{{.page = PageNames::defaultDashboardOracle, .instance = instance}};
        if (chosen == PageNames::defaultDashboardEbs)
            return DashboardRoute{{.page = PageNames::defaultDashboardEbs}};
        // replaceAll is false only here, so the main dashboard is pushed while the other pages
        // replace what is open.
        return DashboardRoute{{.page = PageNames::mainDashboard}, false};
    }
    if (hasKindSpecificDashboard(*instance->type))
        return std::nullopt;
    return DashboardRoute{{.page = PageNames::defaultDashboardErp, .instance = instance}};
}

void openDashboardRoute(QObject *context, const DashboardRoute &route)
{
    // Without an installed navigation the request is dropped silently.
    ShellNavigation *nav = ShellServices::navigation();
    if (!nav)
        return;
    if (route.replaceAll)
        nav->replaceAll(context, route.request);
    else
        nav->push(context, route.request);
}

} // namespace GlobalStates
