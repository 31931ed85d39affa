/*
 * Settles which kind of instance a dashboard is for, reads the module groups and modules stored
 * for that kind, and works out button sets and sizes. The kind from effectiveKind or dashboardKind
 * is what moduleGroupsFor and modulesOfGroup take, and both compare its text form with
 * module_group.type. The layout functions are plain arithmetic on widths and font size, and the
 * constant dashboards are put together from built-in button lists without a database read. No
 * state is kept between calls except two fixed string lists.
 */
#include "core/dashboard/module_groups.h"

#include "core/dashboard/dashboard_reads.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/menus/constants.h"
#include "core/shell/shell_services.h"

#include <cmath>

namespace ModuleGroups {

EntityType dashboardKind(const std::shared_ptr<AppInstance> &instance)
{
    return instance && instance->type ? *instance->type : EntityType::oracleCloudSimilar;
}

EntityType effectiveKind(std::optional<EntityType> given, const std::shared_ptr<AppInstance> &instance)
{
    return given ? *given : dashboardKind(instance);
}

std::vector<ModuleGroup> moduleGroupsFor(EntityType kind)
{
    return LocalDataRepository::getRecordsAsObjectsFromSQL<ModuleGroup>(
        QStringLiteral("SELECT * FROM module_group WHERE type = ?1"),
        {toStd(EntityDefinition::getEntityTypeAsString(kind).value_or(QString()))});
}

std::vector<Module> modulesOfGroup(EntityType kind, ModuleGroupType groupType)
{
    const QString typeName = ModuleGroupIntegrator::getModuleGroupTypeAsString(groupType);
    // The module's own type must match the group's as well as the requested one, so an assignment
    // to a group of another type yields nothing. A module assigned to two matching groups comes
    // back twice.
    return LocalDataRepository::getRecordsAsObjectsFromSQL<Module>(
        QStringLiteral("SELECT module.* FROM module "
                       "JOIN module_group_assignment ON module_group_assignment.module_code = module.module_code "
                       "JOIN module_group ON module_group.id = module_group_assignment.module_group_id "
                       "WHERE module.module_type = module_group.module_group_type AND module_group.type = ?1 "
                       "AND module.module_type = ?2"),
        {toStd(EntityDefinition::getEntityTypeAsString(kind).value_or(QString())), toStd(typeName)});
}

QList<ButtonDetails> configurationButtons(const QList<ButtonDetails> &given)
{
    return given.isEmpty() ? constants::customizationButtons() : given;
}

double panelWidth(double screenWidth, bool hideChart)
{
    // With charts on a 1000 wide screen the list gets 480. The 600 limit is not looked at here but
    // in panelsShown.
    return hideChart ? screenWidth : 0.48 * screenWidth;
}

bool panelsShown(double screenWidth, bool hideChart)
{
    return !hideChart && screenWidth > 600;
}

SpringBoardLayout springBoard(double givenWidth, double screenWidth, double fontSize)
{
    SpringBoardLayout layout;
    layout.width = givenWidth > 300 ? givenWidth : screenWidth;
    const double w = layout.width;
    // The limits are exclusive: a width of exactly 900 takes 9. The 6 is reached only through a
    // screen width of 300 or less, as a given width that small was replaced above.
    const double k = w > 900 ? 10 : w > 600 ? 9 : w > 300 ? 7 : 6;
    layout.cell = fontSize * k;
    // A width of 800 with font size 14 gives a cell of 126, and 800 / 126 floors to 6 columns. The
    // font size must be above zero, or the quotient would not fit an int.
    layout.columns = std::max(1, int(std::floor(w / layout.cell)));
    layout.gap = 2 * fontSize;
    return layout;
}

// The page name must match exactly; an unknown one answers nullopt. Each tab list sits at the same
// position as its caption and icon in the two lists below, so reordering one means reordering all
// three.
std::optional<ConstantDashboard> constantDashboard(const QString &page)
{
    using namespace constants;
    if (page == PageNames::mainDashboard)
        return ConstantDashboard{page, {scmButtons(), finButtons(), otherButtons(), customizationButtons()}, std::nullopt, false};
    if (page == PageNames::defaultDashboardOracle)
        return ConstantDashboard{page, {scmButtons(), finButtons(), otherButtons(), customizationButtons()}, std::nullopt, true};
    if (page == PageNames::defaultDashboardEbs)
        return ConstantDashboard{page,
                                 {scmButtons(), finButtons(), otherButtons(), customizationButtons()},
                                 EntityType::oracleCloudSimilar,
                                 true};
    if (page == PageNames::defaultDashboardSap)
        return ConstantDashboard{page, {scmButtonsSAP(), finButtonsSAP(), otherButtonsSAP(), customizationButtons()}, std::nullopt, true};
    return std::nullopt;
}

const QStringList &constantTabCaptions()
{
    static const QStringList captions{QStringLiteral("SCM"), QStringLiteral("Finance"), QStringLiteral("Others"),
                                      QStringLiteral("Ext")};
    return captions;
}

const QStringList &constantTabIcons()
{
    static const QStringList icons{QStringLiteral("business"), QStringLiteral("monetization_on"),
                                   QStringLiteral("developer_board"), QStringLiteral("devices_other")};
    return icons;
}

} // namespace ModuleGroups
