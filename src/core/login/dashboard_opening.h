#pragma once

#include <QObject>

#include <functional>
#include <memory>

class AppInstance;

namespace login {

// Queues the preload of the select lists of the instance's kind, then shows the instance's
// dashboard in place of every page: its user dashboard when it names one, else the dashboard of
// its kind. context: the widget on whose behalf it opens.
void navigateToDashboard(const std::shared_ptr<AppInstance> &instance, QObject *context);

// The dashboards install their own choice of page here (the preload is queued first either way);
// without one the shell's route is followed. Answers the one it replaced.
using DashboardOpener = std::function<void(const std::shared_ptr<AppInstance> &instance, QObject *context)>;
DashboardOpener setDashboardOpener(DashboardOpener opener);

} // namespace login
