#include "core/dashboard/user_dashboards.h"

#include "core/dashboard/dashboard_icons.h"
#include "core/dashboard/dashboard_reads.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"

#include <algorithm>

namespace UserDashboardService {

QStringList tabCodes(const UserDashboard &dashboard)
{
    QStringList codes;
    for (const std::optional<QString> *slot : {&dashboard.tab1, &dashboard.tab2, &dashboard.tab3, &dashboard.tab4,
                                               &dashboard.tab5, &dashboard.tab6, &dashboard.tab7, &dashboard.tab8}) {
        if (*slot && StringExtension::isNotNull(**slot) && !codes.contains(**slot))
            codes.append(**slot);
    }
    return codes;
}

std::vector<TabHeader> tabHeaders(const UserDashboard &dashboard)
{
    const QStringList codes = tabCodes(dashboard);
    if (codes.isEmpty())
        return {};
    QStringList marks;
    SqlParams params;
    for (const QString &code : codes) {
        params.push_back(toStd(code));
        marks << QStringLiteral("?%1").arg(params.size());
    }
    std::vector<TabHeader> rows = LocalDataRepository::getRecordsAsObjectsFromSQL<TabHeader>(
        QStringLiteral("SELECT * FROM tab_header WHERE tab_code IN (%1)").arg(marks.join(QStringLiteral(", "))), params);
    // The tabs follow the slots, whatever order the rows are stored in.
    std::stable_sort(rows.begin(), rows.end(), [&codes](const TabHeader &a, const TabHeader &b) {
        return codes.indexOf(a.tabCode.value_or(QString())) < codes.indexOf(b.tabCode.value_or(QString()));
    });
    return rows;
}

std::shared_ptr<AppInstance> loadedInstanceByCode(const std::optional<QString> &instanceCode)
{
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!instanceCode || !loaded)
        return nullptr;
    for (const auto &instance : *loaded) {
        if (instance && instance->instanceCode == instanceCode)
            return instance;
    }
    return nullptr;
}

DashboardTiles getAllDashboardTiles()
{
    DashboardTiles result;
    if (const auto &loaded = SessionState::instance().loadedAppInstanceList) {
        for (const auto &instance : *loaded) {
            if (!instance)
                continue;
            result.tiles.push_back({QStringLiteral("Default ") + instance->instanceName.value_or(QString()),
                                    QStringLiteral("default_") + instance->instanceCode.value_or(QString()),
                                    DashboardIcons::iconOr(instance->icon, QStringLiteral("dashboard_outlined")),
                                    instance,
                                    nullptr});
        }
    }
    const auto rows = LocalDataRepository::getAllRecordsAsObjects<UserDashboard>();
    result.noUserDashboards = rows.empty();
    for (const UserDashboard &row : rows) {
        const std::optional<QString> icon =
            !row.icon || *row.icon == QLatin1String("null") ? std::optional<QString>(QStringLiteral("dashboard")) : row.icon;
        result.tiles.push_back({row.dashboardName.value_or(QString()), QStringLiteral("user_dashboard"),
                                DashboardIcons::iconOr(icon, QString()), loadedInstanceByCode(row.instanceCode),
                                std::make_shared<UserDashboard>(row)});
    }
    return result;
}

} // namespace UserDashboardService
