#pragma once

#include <QString>

#include <optional>

class QWidget;
struct PageRequest;

// The screens that list the local configuration records, opened from the side drawer by name;
// favourites, charts, reports and saved queries are also the tabs of a module screen.
namespace LocalLists {

// What a module screen hands its list tabs (the page request's data keys "moduleName",
// "hideAppBar", "applicationCode"); the drawer passes none of them.
struct ModuleFilter {
    std::optional<QString> moduleName;
    bool hideAppBar = false;
    std::optional<QString> applicationCode;

    [[nodiscard]] static ModuleFilter of(const PageRequest &request);
};

[[nodiscard]] QWidget *customizationList(const PageRequest &request);
[[nodiscard]] QWidget *appDefaultList(const PageRequest &request);
[[nodiscard]] QWidget *savedQueryList(const PageRequest &request);
[[nodiscard]] QWidget *tabList(const PageRequest &request);
[[nodiscard]] QWidget *reportList(const PageRequest &request);
[[nodiscard]] QWidget *chartList(const PageRequest &request);
[[nodiscard]] QWidget *dashboardList(const PageRequest &request);
[[nodiscard]] QWidget *favouriteList(const PageRequest &request);

// Width from which the favourites start as a grid of boxes.
inline constexpr double kFavouritesGridWidth = 900;

// Registers the eight list pages (replacing the shell's stand-ins), the session log and report
// pages, and the report view of configured tab pages.
void install();

} // namespace LocalLists
