#pragma once

#include "core/metadata/dashboard_tab.h"
#include "core/metadata/tab_header.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;

// User dashboards: a row of user_dashboard names up to eight tab pages by their codes.
namespace UserDashboardService {

// The codes of the slots tab1 ... tab8 that hold one (not empty, "{}" or "null"), in slot order,
// each once.
[[nodiscard]] QStringList tabCodes(const UserDashboard &dashboard);
// The tab headers of those codes in slot order (a code without a header gives nothing). Empty
// after a failed read.
[[nodiscard]] std::vector<TabHeader> tabHeaders(const UserDashboard &dashboard);

// One tile of the list of dashboards a user can switch to.
struct DashboardTile {
    QString label;
    QString id;   // "default_" and the instance code, or "user_dashboard"
    QString icon; // empty: no icon
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<UserDashboard> userDashboard; // null for an instance's default dashboard
};
struct DashboardTiles {
    std::vector<DashboardTile> tiles;
    bool noUserDashboards = false; // show the "No menus found " card after the tiles
};
// The default dashboard of every configured instance, then every user dashboard.
[[nodiscard]] DashboardTiles getAllDashboardTiles();

// The loaded instance of that code, or null.
[[nodiscard]] std::shared_ptr<AppInstance> loadedInstanceByCode(const std::optional<QString> &instanceCode);

inline const QString kNoMenusFound = QStringLiteral("No menus found ");
inline const QString kNoModulesFound = QStringLiteral("No modules found");

} // namespace UserDashboardService
