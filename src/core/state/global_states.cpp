#include "core/state/global_states.h"

#include "core/state/change_notifiers.h"
#include "core/state/device_details.h"
#include "core/state/text_controller.h"

#include <QDateTime>

#include <cmath>

namespace GlobalStates {
namespace {

std::unique_ptr<State> g_state;

// Ids remembered before the list is started afresh.
constexpr qsizetype kRememberedIds = 1000;

} // namespace

State::State()
    : perPageController(std::make_unique<TextController>(QStringLiteral("10"))),
      notifiers(std::make_unique<ChangeNotifiers>())
{
}

State::~State() = default;

State &state()
{
    if (!g_state)
        g_state = std::make_unique<State>();
    return *g_state;
}

void reset()
{
    std::unique_ptr<ChangeNotifiers> keptNotifiers;
    if (g_state)
        keptNotifiers = std::move(g_state->notifiers);
    g_state = std::make_unique<State>();
    if (keptNotifiers) {
        keptNotifiers->resetValues();
        g_state->notifiers = std::move(keptNotifiers);
    }
}

ChangeNotifiers &notifiers()
{
    return *state().notifiers;
}

const ColorScheme &selectedColorScheme()
{
    State &s = state();
    if (!s.selectedColorSchemeValue)
        s.selectedColorSchemeValue =
            ColorSchemes::findOrDefault(s.selectedColorSchemeName.value_or(ColorSchemes::defaultSchemeName));
    return *s.selectedColorSchemeValue;
}

void setSelectedColorScheme(ColorScheme scheme)
{
    state().selectedColorSchemeValue = std::move(scheme);
}

QColor schemeColor(const QString &key, QColor fallback)
{
    return selectedColorScheme().colorOr(key, fallback);
}

double inputFieldHeight()
{
    State &s = state();
    if (!s.inputFieldHeightValue)
        s.inputFieldHeightValue = DeviceDetails::defaultFontSize() * 2.6;
    return *s.inputFieldHeightValue;
}

TextController &perPageController()
{
    return *state().perPageController;
}

std::shared_ptr<EntityScreen> getEntityScreen(const QString &key)
{
    auto &screens = state().entityScreens;
    auto it = screens.find(key);
    if (it == screens.end())
        it = screens.insert(key, std::make_shared<EntityScreen>());
    return it.value();
}

qint64 getNextUniqueId(std::optional<qint64> startingUniqueId)
{
    State &s = state();
    qint64 candidate = 0;
    if (startingUniqueId)
        candidate = *startingUniqueId + 1;
    else if (!s.qvUniqueIds.isEmpty())
        candidate = s.qvUniqueIds.last() + 1;
    else if (s.lastUniqueId)
        candidate = *s.lastUniqueId + 1;
    else
        candidate = QDateTime::currentMSecsSinceEpoch() * 1000;
    // The remembered list forgets old ids; the high-water mark does not, so an id handed out
    // before the list was emptied is never handed out again.
    if (s.lastUniqueId && candidate <= *s.lastUniqueId)
        candidate = *s.lastUniqueId + 1;
    while (s.qvUniqueIds.contains(candidate))
        ++candidate;
    if (s.qvUniqueIds.size() > kRememberedIds)
        s.qvUniqueIds.clear();
    s.qvUniqueIds.append(candidate);
    s.lastUniqueId = candidate;
    return candidate;
}

void clearAllCaches()
{
    State &s = state();
    s.formHeaderMap.clear();
    s.entityDefinitionMap.clear();
    s.searchResultMap.clear();
    s.changedFormData = Value::object();
    s.allActiveOpenForms.clear();
    s.formData = Value::object();
    s.genericDataCacheWithUrl.clear();
}

int getPerPage()
{
    const QString text = perPageController().text().trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number) && std::abs(number) < 2147483647.0)
        return static_cast<int>(number);
    return state().perPage;
}

void setMainTab(const QString &name, QObject *page)
{
    auto &tabs = state().mainTabs;
    for (auto &tab : tabs) {
        if (tab.first == name) {
            tab.second = page;
            return;
        }
    }
    tabs.append({name, page});
}

} // namespace GlobalStates
