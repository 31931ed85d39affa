/*
 * Holds the single State object of the process and the functions that read or change it. state()
 * builds the object on first use, and the other functions go through it, so none needs a set-up
 * call. Values such as the colour scheme, the input field height and the local instance are
 * computed at first read and then kept in State. Only reset() replaces the object, carrying the
 * notifiers over.
 */
#include "core/session/global_states.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/foundation/string_extension.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"
#include "core/foundation/text_controller.h"

#include <QDateTime>

#include <limits>

namespace GlobalStates {
namespace {

std::unique_ptr<State> g_state;

// Ids remembered before the list is started afresh.
constexpr qsizetype kRememberedIds = 1000;

} // namespace

// Constructor and destructor are defined in this file because the header only forward-declares
// TextController and ChangeNotifiers, and unique_ptr needs the full types to destroy them.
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
    // The notifiers are moved out before the old State is destroyed, and then displace the ones
    // the new State made for itself. Any other reference taken from state() earlier dangles after
    // this call.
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
    // Once the value is filled, changing selectedColorSchemeName alone has no effect;
    // setSelectedColorScheme replaces the value but leaves the name as it was.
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
    // A base font size of 10 gives 26. Later font size changes are not picked up until reset().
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
    // The first candidate comes from the caller's start, else the last remembered id, else the
    // high-water mark, else the clock in milliseconds times 1000. With a mark of 900, a start of
    // 500 gives 501, which the check below lifts to 901; a start of 2000 gives 2001 and later ids
    // go on from there.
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
    // Steps past ids in the list that lie above the mark; this function alone never leaves any
    // there.
    while (s.qvUniqueIds.contains(candidate))
        ++candidate;
    // Checked before the append, so the list grows to 1001 ids and the next call leaves just the
    // new one in it.
    if (s.qvUniqueIds.size() > kRememberedIds)
        s.qvUniqueIds.clear();
    s.qvUniqueIds.append(candidate);
    s.lastUniqueId = candidate;
    return candidate;
}

void clearAllCaches()
{
    // Sessions, cachedEntityDefinition, cachedMenuPaths and the list-of-value data are left alone.
    // The two form data values go back to empty objects, their start value, not to null.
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
    // "25" gives 25, while "0", a negative number or one beyond the int range falls back to
    // perPage. The upper bound is tested before the cast so that no value is cut short.
    const QString text = perPageController().text();
    if (StringExtension::isNotNull(text) && CommonUtils::isNumeric(text)) {
        if (const auto n = CommonUtils::getInt(text); n && *n > 0 && *n <= std::numeric_limits<int>::max())
            return static_cast<int>(*n);
    }
    return state().perPage;
}

std::shared_ptr<AppInstance> defaultLocalInstance()
{
    State &s = state();
    // Every caller shares this one object, so a change made through one pointer is seen by all.
    if (!s.defaultLocalInstanceValue) {
        s.defaultLocalInstanceValue =
            std::make_shared<AppInstance>(999, EntityType::local, QStringLiteral("Local"), QStringLiteral("local"),
                                          std::nullopt, std::nullopt, AuthorizationType::basic, std::nullopt);
    }
    return s.defaultLocalInstanceValue;
}

std::shared_ptr<AppInstance> getAppInstance(std::optional<EntityType> entityType,
                                            const std::optional<QString> &instanceCode)
{
    const State &s = state();
    // A given code settles the matter: the first active instance with that code wins, and without
    // a match the kind is not tried.
    if (instanceCode && !s.activeSessions.isEmpty()) {
        for (const auto &instance : s.activeSessions) {
            if (instance && instance->instanceCode == instanceCode)
                return instance;
        }
        return nullptr;
    }
    // The kind is looked up in activeSessionsMap, yet only while activeSessions has entries; with
    // that list empty the answer is null whatever the map holds.
    if (entityType && !s.activeSessions.isEmpty()) {
        const auto it = s.activeSessionsMap.find(entityType);
        if (it != s.activeSessionsMap.end())
            return it->second.instance;
    }
    return nullptr;
}

void setDocTitle(const EntityDefinition &definition)
{
    // The path is used only when the name is absent; an empty name still counts as a name.
    std::optional<QString> text = definition.entityName ? definition.entityName : definition.entityPath;
    const bool sap = backend::profile(definition.entityType).family == backend::Family::sap;
    // SAP names carry their service path: keep the entity, without the article of its label.
    if (sap && text && text->contains(QLatin1Char('/'))) {
        text = text->mid(text->lastIndexOf(QLatin1Char('/')) + 1);
        // "svc/A Sales Order" becomes "Sales Order". A SAP name without a slash never gets here
        // and keeps its "A ".
        const qsizetype article = text->indexOf(QStringLiteral("A "));
        if (article >= 0)
            text->remove(article, 2);
    }
    state().docTitle = getCapitalWords(text);
}

void setMainTab(const QString &name, QObject *page)
{
    // Replacing in place keeps the tab order. The list holds the page through a QPointer and does
    // not own it, so the page's lifetime stays with others.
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
