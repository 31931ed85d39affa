#pragma once

#include "core/shell/shell_services.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <optional>

// Moving to the main screens and short notices at the bottom of the screen. Each call goes to the
// window through ShellServices; with none installed (a core-only test) it does nothing and logs.
namespace GlobalStates {

void navigateToHomePage(QObject *context);
void navigateToAppSettings(QObject *context);
void navigateToPosScreen(QObject *context);
void navigateToSessionLog(QObject *context);
// The in-app browser titled "User Guide" on path, or on the guide's start page.
void navigateToUserGuide(QObject *context, const std::optional<QString> &path = std::nullopt);
void navigateToDefaultOracleDashboard(QObject *context);

// The start page of the online user guide (an installation setting).
[[nodiscard]] QString userGuideStartPage();

// A persistent sheet on the nearest page; the colour defaults to the scheme's header colour at 80 %.
void showBottomSheet(QObject *context, const QString &text, std::optional<QColor> color = std::nullopt,
                     bool hideCloseButton = false, bool showLoading = false);
// A modal sheet, blue grey by default; the caller closes it by popping once.
void showCustomModalBottomSheet(QObject *context, const QString &text,
                                QColor color = QColor::fromRgba(0xFF607D8B), bool showLoading = false);
// A snack bar shown for 3 seconds.
void customSnackBar(QObject *context, const QString &text, const QColor &color);
// A blue-grey snack bar of the default duration.
void showSnackBarWithoutTimeConstraint(QObject *context, const QString &text);

} // namespace GlobalStates
