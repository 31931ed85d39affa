#pragma once

#include "core/dashboard/tab_pages.h"

#include <QWidget>

#include <functional>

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

// One configured tab page: the contents of its lines, area by area in layout order. The left and
// right areas of a band sit side by side, half the width each, on windows wider than 600; every
// other area takes a whole row. A settings button opens the tab header's record.
class TabScreen : public QWidget {
    Q_OBJECT
public:
    // The view of a report line: the report screen lives above the dashboards and installs it.
    using ReportViewMaker = std::function<QWidget *(const TabLineContent &content, double width)>;
    static ReportViewMaker setReportViewMaker(ReportViewMaker maker);

    TabScreen(std::optional<qint64> tabHeaderId, std::shared_ptr<AppInstance> instance,
              std::shared_ptr<TabHeader> tabHeader, bool withAppBar, QWidget *parent = nullptr);
    [[nodiscard]] const std::vector<TabLineContent> &contents() const { return m_contents; }
    [[nodiscard]] const QString &tabName() const { return m_name; }
    // The region of an area, null when no line names it.
    [[nodiscard]] QWidget *region(DisplayArea area) const;

    static constexpr double kWideWidth = 600;
    // Whether an area takes half the width on a window of that width.
    [[nodiscard]] static bool isHalfWidth(DisplayArea area, double windowWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *viewOf(const TabLineContent &content, double width);
    QWidget *pointOfSaleEntry();
    void layoutRegions();

    std::vector<TabLineContent> m_contents;
    QString m_name;
    QWidget *m_body = nullptr;
    QWidget *m_viewport = nullptr;
    std::vector<std::pair<DisplayArea, QWidget *>> m_regions;
};
