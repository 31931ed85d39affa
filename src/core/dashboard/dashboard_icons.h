#pragma once

#include <QString>

#include <optional>

// Icons named in configuration rows: a name of the icon set, plain or with the endings
// "_outlined", "_rounded" and "_sharp". Each screen states what a missing or unknown name shows.
namespace DashboardIcons {

[[nodiscard]] bool isKnown(const QString &name);
// The form the icon font draws: the outlined, rounded and sharp forms are drawn as the plain one.
[[nodiscard]] QString drawable(const QString &name);
// The name when it is set and known, else the fallback (empty: no icon).
[[nodiscard]] QString iconOr(const std::optional<QString> &name, const QString &fallback);

} // namespace DashboardIcons
