/*
 * Loads the menu paths of one module, grouped by navigation group, and derives the captions,
 * icons, titles and element types shown for them. setAllTabContents drives the loading: it fills
 * the navigation group list in the shared CacheState, looks there for a kept grouping, and only
 * then lets queryGroupedMenus read the database. navigationGroupFor searches that same shared
 * list, so it answers the default group while the list is still empty. The remaining methods work
 * on what they are given, and prepareDefinition is the one that changes it.
 */
#include "core/dashboard/module_menus.h"

#include "core/dashboard/dashboard_reads.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/metadata/navigation_group.h"
#include "core/dashboard/dashboard_icons.h"
#include "core/menus/constants.h"

Q_LOGGING_CATEGORY(lcDashboardReads, "pontum.dashboard.reads")

MainDashBoardService::MainDashBoardService(QString moduleCode, std::shared_ptr<AppInstance> instance)
    : m_moduleCode(std::move(moduleCode)), m_instance(std::move(instance))
{
}

// The query filters on the instance's application code, so one module can have different menus per
// instance and the prefix keeps them apart: "GL" on instance "I1" becomes "I1_GL". Without an
// instance code the key is the bare module code, which setAllTabContents also tries for every
// other instance.
QString MainDashBoardService::moduleKeyName() const
{
    if (m_instance && m_instance->instanceCode && !m_instance->instanceCode->isEmpty())
        return *m_instance->instanceCode + QLatin1Char('_') + m_moduleCode;
    return m_moduleCode;
}

// The answer refers to the member, so the next call overwrites it. Copies of a grouping share
// their MenuPath objects with the cache, and a change to a path shows in both. The module kind
// narrows the database read only; a kept grouping is answered as it is.
const MenuGrouping &MainDashBoardService::setAllTabContents(std::optional<EntityType> moduleKind)
{
    CacheState &cache = CacheState::instance();
    if (cache.allNavGroups.isEmpty()) {
        for (auto &group : LocalDataRepository::getAllRecordsAsObjects<NavigationGroup>())
            cache.allNavGroups.append(std::make_shared<NavigationGroup>(std::move(group)));
    }
    const QString key = moduleKeyName();
    const auto cached = cache.groupedMenusForModules.constFind(key);
    // An empty grouping under the instance's key does not count as a hit, while the bare-code
    // lookup below accepts an empty one.
    if (cached != cache.groupedMenusForModules.constEnd() && !cached->isEmpty()) {
        m_groupedMenus = *cached;
        return m_groupedMenus;
    }
    // A grouping stored under the bare module code serves every instance.
    const auto bare = cache.groupedMenusForModules.constFind(m_moduleCode);
    if (bare != cache.groupedMenusForModules.constEnd()) {
        m_groupedMenus = *bare;
    } else if (std::optional<MenuGrouping> read = queryGroupedMenus(m_moduleCode, m_instance, moduleKind)) {
        m_groupedMenus = std::move(*read);
    } else {
        m_groupedMenus = {};
        return m_groupedMenus; // a failed read is not kept, so the next visit reads again
    }
    // A grouping found under the bare code is stored under the instance's key too, so the next
    // visit ends at the first lookup, provided it is not empty.
    cache.groupedMenusForModules.insert(key, m_groupedMenus);
    return m_groupedMenus;
}

// Absent means the read failed, an empty grouping means it found no paths; the caller caches the
// second but not the first.
std::optional<MenuGrouping> MainDashBoardService::queryGroupedMenus(const QString &moduleCode,
                                                                    const std::shared_ptr<AppInstance> &instance,
                                                                    std::optional<EntityType> moduleKind)
{
    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    // Offered: paths of no default transaction that are a top level (their own parent) or carry
    // a sequence other than 9999 and 0.
    MenuPathQuery query{
        Condition::equals(Column::moduleName, toStd(moduleCode)),
        Condition::anyOf({Condition::withoutDefaultTransaction(), Condition::equals(Column::defaultTrnx, Value(""))}),
        Condition::anyOf({Condition::sameAs(Column::pathUrl, Column::parentPathUrl),
                          Condition::textNoneOf(Column::sequence, {QStringLiteral("9999"), QStringLiteral("0")})})};
    // Paths marked "Local" belong to no single application and stay in whichever one is asked for.
    if (instance && instance->applicationCode && !instance->applicationCode->isEmpty())
        query.where(Condition::isAnyOf(Column::applicationCode, {toStd(*instance->applicationCode), Value("Local")}));
    if (moduleKind)
        query.where(Condition::isAnyOf(
            Column::type, {toStd(EntityDefinition::getEntityTypeAsString(moduleKind).value_or(QString())), Value("local")}));
    std::optional<std::vector<MenuPath>> rows = MenuPathRepository::tryFind(query.orderBy(Column::navigationGroup));
    if (!rows)
        return std::nullopt;
    MenuGrouping grouping;
    for (MenuPath &row : *rows) {
        // Both a missing group and the literal text "null" land in the unlabeled group, since the
        // map needs a key for each row.
        if (!row.navigationGroup || *row.navigationGroup == QLatin1String("null"))
            row.navigationGroup = kUnlabeledGroup;
        // The key is read before the row is moved from, because the object of a call is evaluated
        // before its arguments. Building the shared path in an earlier statement would leave the
        // key empty or changed.
        grouping[*row.navigationGroup].append(std::make_shared<MenuPath>(std::move(row)));
    }
    return grouping;
}

// Answers a copy, so changing it does not touch the cached group. With duplicate codes the first
// one in the list wins.
NavigationGroup MainDashBoardService::navigationGroupFor(const QString &groupCode)
{
    if (groupCode != kUnlabeledGroup) {
        for (const auto &group : CacheState::instance().allNavGroups) {
            if (group && group->groupCode == groupCode)
                return *group;
        }
    }
    return constants::defaultNavigationGroup();
}

QString MainDashBoardService::groupIcon(const NavigationGroup &group)
{
    if (group.icon && DashboardIcons::isKnown(*group.icon))
        return *group.icon;
    return QStringLiteral("track_changes");
}

QString MainDashBoardService::groupCaption(const QString &groupCode)
{
    // Trimming comes before capitalizing, so the capital falls on the first letter and not on a
    // leading space.
    return StringExtension::capitalizeFirstLetter(foundation::getCapitalWords(groupCode).trimmed());
}

QString MainDashBoardService::moduleTitle(const QString &moduleCode, const std::optional<QString> &groupCode)
{
    const auto pascal = [](const QString &text) {
        return StringExtension::capitalizeFirstLetter(StringExtension::snakeToPascalCase(text));
    };
    QString title = QStringLiteral(" ZanDoro :  ") + pascal(moduleCode);
    if (groupCode)
        title += QStringLiteral(" :  ") + pascal(*groupCode);
    return title;
}

// Overwrites the definition in place, and whoever shares it sees the new values. Absent path
// values are copied as well and clear what the definition held; an absent flag stays absent and
// does not become 0.
void MainDashBoardService::prepareDefinition(MenuPath &path)
{
    if (!path.entityDefinition)
        return;
    EntityDefinition &definition = *path.entityDefinition;
    definition.parentEntityPath = path.parentPathUrl;
    definition.postUrl = path.postUrl;
    definition.postPathCode = path.postPathCode;
    definition.resultDisplay = path.resultDisplay;
    definition.entityName = path.label;
    definition.usePathFromDataToPost = path.usePathFromDataToPost ? std::optional<int>(int(*path.usePathFromDataToPost))
                                                                  : std::nullopt;
    definition.enableSingleFormSubmission = path.enableSingleFormSubmission
        ? std::optional<int>(int(*path.enableSingleFormSubmission))
        : std::nullopt;
}

QString MainDashBoardService::elementCaption(const MenuPath &path)
{
    const QString label = path.label.value_or(QString());
    // Spaces around the label are ignored for this comparison only; other labels are returned
    // untrimmed, and a missing one as empty text.
    if (label.trimmed() == QLatin1String("List of Values"))
        return QStringLiteral("LOV : ") + foundation::getCapitalWords(path.pathUrl.value_or(QString()));
    return label;
}

MenuElementType MainDashBoardService::elementTypeFor(double screenWidth, std::optional<MenuElementType> given)
{
    // A narrow screen overrides the requested type: at 899 even a given box becomes a list, while
    // at 900 the given type holds.
    if (screenWidth < 900)
        return MenuElementType::list;
    return given.value_or(MenuElementType::box);
}
