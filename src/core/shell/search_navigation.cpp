/*
 * Finds a stored menu path by code or by id and pushes the search screen for it. Both entry points
 * end in openSearch, which turns down a menu path without an entity definition. The code route
 * first refills the definition's form fields from local data; the id route leaves them as read but
 * looks for a loaded application instance. True means that the menu path and its definition were
 * found; it is also the answer when no navigator is installed.
 */
#include "core/shell/search_navigation.h"

#include "core/db/local_data_repository.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/session/session_state.h"
#include "core/shell/shell_services.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSearchNav, "pontum.shell.search")

namespace GlobalStates {
namespace {

std::shared_ptr<MenuPath> firstMenuPath(const MenuPathQuery &query)
{
    auto found = MenuPathRepository::find(query);
    if (found.empty())
        return nullptr;
    return std::make_shared<MenuPath>(std::move(found.front()));
}

bool openSearch(QObject *context, const std::shared_ptr<MenuPath> &menuPath, std::shared_ptr<AppInstance> instance)
{
    if (!menuPath->entityDefinition) {
        qCWarning(lcSearchNav) << "menu path" << menuPath->pathCode.value_or(QString()) << "has no entity definition";
        return false;
    }
    if (auto *nav = ShellServices::navigation()) {
        nav->push(context, {.page = PageNames::entitySearch,
                            .instance = std::move(instance),
                            .menuPath = menuPath,
                            .entityDefinition = menuPath->entityDefinition,
                            .data = Value{{"isCloud", false}}});
    }
    return true;
}

} // namespace

bool navigateToSearchScreen(QObject *context, const QString &pathCode, std::shared_ptr<MenuPath> menuPath)
{
    // A given menu path without a definition is dropped for the stored one, and becomes null when
    // the code finds nothing, so the null check has to come after this lookup.
    if (!menuPath || !menuPath->entityDefinition)
        menuPath = firstMenuPath(MenuPathQuery::byCode(pathCode));
    if (!menuPath)
        return false;
    if (menuPath->entityDefinition) {
        // The fields go into a new list that replaces the old one whole. When the read gives
        // nothing, the definition ends up with an empty list, not its former fields. A caller that
        // passed in the menu path sees this change in its definition too.
        auto fields = std::make_shared<EntityDefinition::FieldList>();
        if (auto read = LocalDataRepository::getMenuFields<MenuFormField>(menuPath->id)) {
            for (auto &field : *read)
                fields->append(std::make_shared<MenuFormField>(std::move(field)));
        }
        menuPath->entityDefinition->formFields = fields;
    }
    return openSearch(context, menuPath, nullptr);
}

bool navigateToSearchScreenFromPathId(QObject *context, qint64 id)
{
    auto menuPath = firstMenuPath(MenuPathQuery::byId(id));
    if (!menuPath)
        return false;
    std::shared_ptr<AppInstance> instance;
    if (const auto &loaded = SessionState::instance().loadedAppInstanceList) {
        for (const auto &candidate : *loaded) {
            // The loop runs on after a match, so of two instances with the same application code
            // the later one is used. Without a match or a loaded list, instance stays null and the
            // screen still opens.
            if (candidate && candidate->applicationCode == menuPath->applicationCode)
                instance = candidate;
        }
    }
    return openSearch(context, menuPath, std::move(instance));
}

} // namespace GlobalStates
