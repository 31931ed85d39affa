/*
 * Holds the one settings object of the process, created on demand, and resolves the selected
 * colour scheme from its name once, keeping the result for later colour lookups.
 */
#include "core/session/settings_state.h"

namespace {

std::unique_ptr<SettingsState> &currentSettingsState()
{
    static std::unique_ptr<SettingsState> settings;
    return settings;
}

} // namespace

SettingsState &SettingsState::instance()
{
    if (!currentSettingsState())
        currentSettingsState() = std::make_unique<SettingsState>();
    return *currentSettingsState();
}

void SettingsState::reset()
{
    currentSettingsState() = std::make_unique<SettingsState>();
}

const ColorScheme &SettingsState::selectedColorScheme()
{
    SettingsState &s = instance();
    // Once resolved, the scheme no longer follows its name: a later change of
    // selectedColorSchemeName shows only after a reset, while setSelectedColorScheme replaces the
    // scheme directly.
    if (!s.selectedColorSchemeValue)
        s.selectedColorSchemeValue =
            ColorSchemes::findOrDefault(s.selectedColorSchemeName.value_or(ColorSchemes::defaultSchemeName));
    return *s.selectedColorSchemeValue;
}

void SettingsState::setSelectedColorScheme(ColorScheme scheme)
{
    instance().selectedColorSchemeValue = std::move(scheme);
}

QColor SettingsState::schemeColor(const QString &key, QColor fallback)
{
    return selectedColorScheme().colorOr(key, fallback);
}
