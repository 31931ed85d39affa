#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/button_details.h"
#include "core/metadata/module_group.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;

// The module-group dashboard and its pieces without widgets: which groups an instance's kind has,
// which modules a group holds, the constant-button dashboards and the grid they are laid in.
namespace ModuleGroups {

// The instance's kind; Oracle-style REST when there is no instance or it has no kind.
[[nodiscard]] EntityType dashboardKind(const std::shared_ptr<AppInstance> &instance);
// The kind given, else the instance's, else Oracle-style REST.
[[nodiscard]] EntityType effectiveKind(std::optional<EntityType> given, const std::shared_ptr<AppInstance> &instance);

// The module_group rows stored for the kind, in stored order; empty when there are none or the
// read fails.
[[nodiscard]] std::vector<ModuleGroup> moduleGroupsFor(EntityType kind);
// The modules assigned to a group of that type and kind, in stored order.
[[nodiscard]] std::vector<Module> modulesOfGroup(EntityType kind, ModuleGroupType groupType);
// The configuration group's buttons: the given ones, else the built-in configuration buttons.
[[nodiscard]] QList<ButtonDetails> configurationButtons(const QList<ButtonDetails> &given);

// One tab page of the module-group dashboard: the module list alone on screens up to 600 wide
// (or with the charts hidden), else module list and messages beside the charts.
[[nodiscard]] double panelWidth(double screenWidth, bool hideChart);
[[nodiscard]] bool panelsShown(double screenWidth, bool hideChart);
// The tab bar scrolls on screens narrower than 600.
[[nodiscard]] inline bool tabBarScrolls(double screenWidth) { return screenWidth < 600; }

// The grid of dashboard buttons.
struct SpringBoardLayout {
    double width = 0;  // the given width above 300, else the screen width
    double cell = 0;   // square cell side: 10, 9, 7 or 6 font sizes by the width
    int columns = 1;   // whole cells in the width, at least one
    double gap = 0;    // between rows and columns: two font sizes
};
[[nodiscard]] SpringBoardLayout springBoard(double givenWidth, double screenWidth, double fontSize);

// The constant-button dashboards: four tabs of constant buttons each.
struct ConstantDashboard {
    QString page;
    QList<QList<ButtonDetails>> tabs;          // "SCM", "Finance", "Others", "Ext"
    std::optional<EntityType> moduleKind;      // handed to every module button's screen
    bool keepsInstance = true;                 // the quick search gets the instance
};
[[nodiscard]] std::optional<ConstantDashboard> constantDashboard(const QString &page);
[[nodiscard]] const QStringList &constantTabCaptions();
[[nodiscard]] const QStringList &constantTabIcons();

} // namespace ModuleGroups
