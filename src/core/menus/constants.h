#pragma once

#include "core/metadata/button_details.h"
#include "core/metadata/navigation_group.h"

#include <QList>
#include <QStringList>

// The fixed tables of the system. Each is made on first use and never changes.
namespace constants {

// The buttons of the constant dashboards (one list per tab) and of the admin list.
[[nodiscard]] const QList<ButtonDetails> &scmButtons();
[[nodiscard]] const QList<ButtonDetails> &finButtons();
[[nodiscard]] const QList<ButtonDetails> &otherButtons();
[[nodiscard]] const QList<ButtonDetails> &customizationButtons();
[[nodiscard]] const QList<ButtonDetails> &scmButtonsSAP();
[[nodiscard]] const QList<ButtonDetails> &finButtonsSAP();
[[nodiscard]] const QList<ButtonDetails> &otherButtonsSAP();

// The group of menus that name no known navigation group ("UNLABELED" or an unknown code).
[[nodiscard]] const NavigationGroup &defaultNavigationGroup();

} // namespace constants
