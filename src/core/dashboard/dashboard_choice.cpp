/*
 * Picks the home page for an instance and puts it on the shell's navigator. openDashboard passes
 * the stored preference to choose, which settles the page and the way of opening but never
 * navigates itself. One case stays open in that answer: replaceIfCanPop is settled only at opening
 * time, by the hook that setCanGoBack fills.
 */
#include "core/dashboard/dashboard_choice.h"

#include "core/db/local_data_repository.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/dashboard_tab.h"
#include "core/session/settings_state.h"
#include "core/shell/dashboard_routes.h"
#include "core/shell/navigation_helpers.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDashboardChoice, "pontum.dashboard.choice")

namespace DashboardChoice {
namespace {

// A function-local static is built on first use, so the hook can be installed from any start-up
// code, whatever order static objects are built in.
std::function<bool(QObject *)> &dashboardCanGoBackHook()
{
    static std::function<bool(QObject *)> hook;
    return hook;
}

bool choiceIsOracleOrSap(EntityType type)
{
    switch (type) {
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
    case EntityType::oracleCloud:
    case EntityType::oracleEBS:
    case EntityType::oracleCloudSimilar:
        return true;
    default:
        return false;
    }
}

} // namespace

PageRequest Choice::request() const
{
    return PageRequest{.page = page, .instance = instance, .userDashboard = userDashboard};
}

Choice choose(const std::shared_ptr<AppInstance> &instance, const std::optional<QString> &preference)
{
    // A name that matches no stored dashboard is no error: the choice falls through to the
    // instance's type.
    if (instance && instance->dashboardName && StringExtension::isNotNull(*instance->dashboardName)) {
        if (auto dashboard = GlobalStates::userDashboardNamed(*instance->dashboardName))
            return {PageNames::userDashboard, instance, std::move(dashboard), Opening::replaceAll};
    }
    // Once a type is set the preference is not looked at: oracleEBS gives the module-group page
    // with replaceIfCanPop, a type outside the list gives the same page with replaceAll.
    if (instance && instance->type) {
        const Opening opening = choiceIsOracleOrSap(*instance->type) ? Opening::replaceIfCanPop : Opening::replaceAll;
        return {PageNames::defaultDashboardErp, instance, nullptr, opening};
    }
    const QString chosen = preference.value_or(QString());
    if (chosen == PageNames::defaultDashboardSap)
        return {PageNames::defaultDashboardSap, instance, nullptr, Opening::replaceAll};
    if (chosen == PageNames::defaultDashboardOracle)
        return {PageNames::defaultDashboardOracle, instance, nullptr, Opening::replaceAll};
    if (chosen == PageNames::defaultDashboardEbs)
        return {PageNames::defaultDashboardEbs, nullptr, nullptr, Opening::replaceAll};
    return {PageNames::mainDashboard, nullptr, nullptr, Opening::pushOnTop};
}

void setCanGoBack(std::function<bool(QObject *)> canGoBack)
{
    dashboardCanGoBackHook() = std::move(canGoBack);
}

void openDashboard(const std::shared_ptr<AppInstance> &instance, QObject *context)
{
    try {
        const Choice choice = choose(instance, SettingsState::instance().defaultMainDashboard);
        ShellNavigation *navigation = ShellServices::navigation();
        if (!navigation)
            throw std::runtime_error("no window to open it in");
        bool replace = choice.opening == Opening::replaceAll;
        // The hook is tested before the call because calling an empty std::function throws; with
        // none installed the page is pushed.
        if (choice.opening == Opening::replaceIfCanPop)
            replace = dashboardCanGoBackHook() && dashboardCanGoBackHook()(context);
        if (replace)
            navigation->replaceAll(context, choice.request());
        else
            navigation->push(context, choice.request());
    } catch (const std::exception &e) {
        // The missing-window error thrown above ends here too, so it is logged and shown like any
        // other failure.
        qCWarning(lcDashboardChoice) << "opening the dashboard failed:" << e.what();
        GlobalStates::showBottomSheet(context, kOpenFailedMessage + QString::fromUtf8(e.what()));
    }
}

} // namespace DashboardChoice
