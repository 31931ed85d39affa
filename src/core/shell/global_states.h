#pragma once

// The process-wide state is held by concern, each in its own header: SettingsState (settings),
// SessionState (instances, sessions and credentials), CacheState (what was read and is kept) and
// ScreenState (what the screens share). Code includes the one it needs.
namespace GlobalStates {

// Starts every state afresh, as a new process would (tests). The change notifiers object is kept,
// with its start values, so connections made before stay valid.
void reset();

} // namespace GlobalStates
