#pragma once

#include "core/shell/shell_services.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class UserDashboard;

// Which home screen an instance lands on after login, and how it is put on the navigator.
namespace DashboardChoice {

enum class Opening {
    replaceAll,      // the dashboard becomes the only page of the root navigator
    pushOnTop,       // pushed on the nearest navigator; the page below stays
    replaceIfCanPop, // replace-all when the nearest navigator can go back, else push
};

struct Choice {
    QString page;
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<UserDashboard> userDashboard;
    Opening opening = Opening::replaceAll;

    [[nodiscard]] PageRequest request() const;
};

// The decision: a user dashboard named by the instance (first stored row of that name) wins; an
// Oracle or SAP instance gets the module-group dashboard, replacing the pages only when there is
// one to go back to; any other kind gets it on a cleared navigator; an instance without a kind
// follows the default-dashboard preference (compared exactly), else the main dashboard is pushed.
[[nodiscard]] Choice choose(const std::shared_ptr<AppInstance> &instance, const std::optional<QString> &preference);

// Whether the navigator that holds the context can go back (the window installs it; without one
// nothing can go back).
void setCanGoBack(std::function<bool(QObject *context)> canGoBack);

// Chooses with the stored preference and opens the choice through the shell's navigation. A
// failure is told on the page in a bottom sheet; the user is never left without a word.
void openDashboard(const std::shared_ptr<AppInstance> &instance, QObject *context);

inline const QString kOpenFailedMessage = QStringLiteral("The dashboard could not be opened: ");

} // namespace DashboardChoice
