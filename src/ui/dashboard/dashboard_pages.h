#pragma once

#include "core/dashboard/tab_pages.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppInstance;
class TabHeader;
class UserDashboard;
struct PageRequest;

// The home screens: the module-group dashboard of an instance, the four constant-button
// dashboards, the user dashboards with their tab pages, and the module screen.
namespace DashboardScreens {

// Registers every dashboard page (replacing the shell's stand-ins) and installs the dashboard
// choice as the road after login.
void install();

[[nodiscard]] QWidget *erpDashboard(const PageRequest &request);
[[nodiscard]] QWidget *constantDashboard(const PageRequest &request);
[[nodiscard]] QWidget *userDashboard(const PageRequest &request);

} // namespace DashboardScreens

// One configured tab page: the contents of its lines, area by area in layout order.
class TabScreen : public QWidget {
    Q_OBJECT
public:
    TabScreen(std::optional<qint64> tabHeaderId, std::shared_ptr<AppInstance> instance,
              std::shared_ptr<TabHeader> tabHeader, bool withAppBar, QWidget *parent = nullptr);
    [[nodiscard]] const std::vector<TabLineContent> &contents() const { return m_contents; }

private:
    QWidget *viewOf(const TabLineContent &content, double width);
    std::vector<TabLineContent> m_contents;
};
