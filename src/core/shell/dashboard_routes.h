#pragma once

#include "core/shell/shell_services.h"

#include <QObject>

#include <memory>
#include <optional>

class AppInstance;
class UserDashboard;
class QString;

// Which dashboard page an instance opens after login, and how: a configured dashboard named by the
// instance wins; an instance without a kind follows the default-dashboard setting; an instance of
// another kind gets the ERP dashboard.
namespace GlobalStates {

struct DashboardRoute {
    PageRequest request;
    bool replaceAll = true; // clear the root navigator, else push
};

// The first user_dashboard row of that name; null when there is none or the read fails.
[[nodiscard]] std::shared_ptr<UserDashboard> userDashboardNamed(const QString &name);

// Absent for the SAP and Oracle kinds, whose dashboard depends on their module groups.
[[nodiscard]] std::optional<DashboardRoute> dashboardRouteFor(const std::shared_ptr<AppInstance> &instance);
// Opens the route: replace-all on the root navigator or push on the context's.
void openDashboardRoute(QObject *context, const DashboardRoute &route);

} // namespace GlobalStates
