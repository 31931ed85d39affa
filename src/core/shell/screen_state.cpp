/*
 * Holds the one shared ScreenState behind a function-local pointer, makes it on first use and
 * swaps it for a fresh one on reset. The other static methods go through instance(), so none needs
 * a set-up call first. A reset destroys the old object: a reference taken from instance() earlier
 * must not be used afterwards.
 */
#include "core/shell/screen_state.h"

#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"

namespace {

std::unique_ptr<ScreenState> &currentScreen()
{
    static std::unique_ptr<ScreenState> screen;
    return screen;
}

} // namespace

ScreenState::ScreenState()
    : notifiers(std::make_unique<ChangeNotifiers>())
{
}

// Defaulted here and not in the header, because unique_ptr needs the complete ChangeNotifiers type
// to delete it.
ScreenState::~ScreenState() = default;

ScreenState &ScreenState::instance()
{
    if (!currentScreen())
        currentScreen() = std::make_unique<ScreenState>();
    return *currentScreen();
}

void ScreenState::reset()
{
    // The notifiers are moved out before the old state is replaced; otherwise they would be
    // destroyed with it and their connections lost.
    std::unique_ptr<ChangeNotifiers> keptNotifiers;
    if (currentScreen())
        keptNotifiers = std::move(currentScreen()->notifiers);
    currentScreen() = std::make_unique<ScreenState>();
    if (keptNotifiers) {
        keptNotifiers->resetValues();
        currentScreen()->notifiers = std::move(keptNotifiers);
    }
}

ChangeNotifiers &ScreenState::changeNotifiers()
{
    return *instance().notifiers;
}

double ScreenState::inputFieldHeight()
{
    ScreenState &s = instance();
    if (!s.inputFieldHeightValue)
        s.inputFieldHeightValue = DeviceDetails::defaultFontSize() * 2.6;
    return *s.inputFieldHeightValue;
}

void ScreenState::setMainTab(const QString &name, QObject *page)
{
    auto &tabs = instance().mainTabs;
    for (auto &tab : tabs) {
        if (tab.first == name) {
            tab.second = page;
            return;
        }
    }
    tabs.append({name, page});
}
