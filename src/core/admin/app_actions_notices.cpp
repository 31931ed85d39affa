/*
 * Turns an App Actions state into a coloured bottom sheet. textOf words the notice by the state's
 * kind, and show calls it first, taking an empty text as the sign that there is nothing to
 * display.
 */
#include "core/admin/app_actions_notices.h"

#include "core/foundation/user_text.h"
#include "core/shell/navigation_helpers.h"

namespace AppActionsNotices {

QString textOf(const AppActionsState &state)
{
    switch (state.kind) {
    case AppActionsState::Kind::Updating:
        return state.message + kInProgressSuffix;
    case AppActionsState::Kind::Updated:
        return kCompletedPrefix + state.message;
    case AppActionsState::Kind::UpdateError:
        return UserText::withDetail(kErrorPrefix, state.message);
    default:
        return {};
    }
}

void show(QObject *context, const AppActionsState &state)
{
    const QString text = textOf(state);
    if (text.isEmpty())
        return;
    switch (state.kind) {
    case AppActionsState::Kind::Updating:
        GlobalStates::showBottomSheet(context, text, std::nullopt, true);
        break;
    case AppActionsState::Kind::Updated:
        GlobalStates::showBottomSheet(context, text, QColor(0x4C, 0xAF, 0x50));
        break;
    // Kinds without a notice have already returned on their empty text, so this branch is left to
    // UpdateError.
    default:
        GlobalStates::showBottomSheet(context, text, QColor(0xFF, 0x52, 0x52));
        break;
    }
}

} // namespace AppActionsNotices
