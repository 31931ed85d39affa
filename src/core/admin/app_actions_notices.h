#pragma once

#include "core/admin/app_actions_state.h"

#include <QObject>

// The notices of the App Actions states, shared by the App Actions screen and the database status
// panel: a progress sheet without close button while an action runs, green when it ended well,
// red accent when it failed. Other states show nothing.
namespace AppActionsNotices {

inline const QString kInProgressSuffix = QStringLiteral(
    " is in progress and it might take few minutes. This message will be removed after the update process is completed");
inline const QString kCompletedPrefix = QStringLiteral("Action is successfully completed. ");
inline const QString kErrorPrefix = QStringLiteral("Error in completing last action : ");

// The notice text of a state; empty for states without a notice.
[[nodiscard]] QString textOf(const AppActionsState &state);
// Shows the state's notice on the page of `context` (replacing the one shown).
void show(QObject *context, const AppActionsState &state);

} // namespace AppActionsNotices
