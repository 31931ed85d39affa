/*
 * Resets the four process-wide state holders in a fixed order: settings, session, cache, then
 * screen state.
 */
#include "core/shell/global_states.h"

#include "core/metadata/cache_state.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/screen_state.h"

namespace GlobalStates {

void reset()
{
    SettingsState::reset();
    SessionState::reset();
    CacheState::reset();
    ScreenState::reset();
}

} // namespace GlobalStates
