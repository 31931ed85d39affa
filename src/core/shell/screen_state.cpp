#include "core/shell/screen_state.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/entity_definition.h"
#include "core/session/settings_state.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"

#include <limits>

namespace {

std::unique_ptr<ScreenState> &currentScreen()
{
    static std::unique_ptr<ScreenState> screen;
    return screen;
}

} // namespace

ScreenState::ScreenState()
    : perPageController(std::make_unique<TextController>(QStringLiteral("10"))),
      notifiers(std::make_unique<ChangeNotifiers>())
{
}

ScreenState::~ScreenState() = default;

ScreenState &ScreenState::instance()
{
    if (!currentScreen())
        currentScreen() = std::make_unique<ScreenState>();
    return *currentScreen();
}

void ScreenState::reset()
{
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

int ScreenState::getPerPage()
{
    const QString text = instance().perPageController->text();
    if (StringExtension::isNotNull(text) && CommonUtils::isNumeric(text)) {
        if (const auto n = CommonUtils::getInt(text); n && *n > 0 && *n <= std::numeric_limits<int>::max())
            return static_cast<int>(*n);
    }
    return SettingsState::instance().perPage;
}

void ScreenState::setDocTitle(const EntityDefinition &definition)
{
    std::optional<QString> text = definition.entityName ? definition.entityName : definition.entityPath;
    const bool sap = backend::profile(definition.entityType).family == backend::Family::sap;
    // SAP names carry their service path: keep the entity, without the article of its label.
    if (sap && text && text->contains(QLatin1Char('/'))) {
        text = text->mid(text->lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype article = text->indexOf(QStringLiteral("A "));
        if (article >= 0)
            text->remove(article, 2);
    }
    instance().docTitle = foundation::getCapitalWords(text);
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
