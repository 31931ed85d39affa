/*
 * Queues the select-list preload for an instance, then opens its dashboard through the installed
 * opener or, when none is set, through the shell's own route. If the shell names no route, the
 * page is picked from the instance's kind. The opener sits in one process-wide slot, so a
 * replacement applies to every later navigation.
 */
#include "core/login/dashboard_opening.h"

#include "core/foundation/service_slot.h"
#include "core/lov/local_schedule_program.h"
#include "core/metadata/app_instance.h"
#include "core/shell/dashboard_routes.h"

#include <utility>

namespace {

// The kinds whose dashboard is built from their module groups.
GlobalStates::DashboardRoute moduleGroupRoute(const std::shared_ptr<AppInstance> &instance)
{
    // Instance and type are dereferenced unchecked, so both must be set. Kinds not listed below
    // keep this page.
    QString page = PageNames::defaultDashboardOracle;
    switch (*instance->type) {
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
        page = PageNames::defaultDashboardSap;
        break;
    case EntityType::oracleEBS:
        page = PageNames::defaultDashboardEbs;
        break;
    default:
        break;
    }
    return {{.page = page, .instance = instance}};
}

ServiceSlot<login::DashboardOpener> g_dashboardOpener("dashboard opener");

} // namespace

namespace login {

DashboardOpener setDashboardOpener(DashboardOpener opener)
{
    return g_dashboardOpener.set(std::move(opener));
}

void navigateToDashboard(const std::shared_ptr<AppInstance> &instance, QObject *context)
{
    if (instance)
        LocalScheduleProgram::instance().addRequest(Request::forInstance(instance));
    // An installed opener takes over completely: the route code below is not reached.
    if (const DashboardOpener &open = g_dashboardOpener.get()) {
        open(instance, context);
        return;
    }
    std::optional<GlobalStates::DashboardRoute> route = GlobalStates::dashboardRouteFor(instance);
    if (!route)
        route = moduleGroupRoute(instance);
    GlobalStates::openDashboardRoute(context, *route);
}

} // namespace login
