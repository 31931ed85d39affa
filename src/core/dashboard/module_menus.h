#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/ordered_map.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class MenuPath;
class NavigationGroup;

// The menus of one module grouped by navigation group, groups in the order first met.
using MenuGrouping = OrderedMap<QString, QList<std::shared_ptr<MenuPath>>>;

// Loads the menu paths of a module from the local database, groups them by navigation group and
// keeps the grouping for the rest of the run (CacheState::groupedMenusForModules), so a module
// opened again reads nothing. A failed read is not kept: the next visit reads again.
class MainDashBoardService {
public:
    MainDashBoardService(QString moduleCode, std::shared_ptr<AppInstance> instance);

    // The instance code, "_" and the module code; the module code alone without an instance code.
    [[nodiscard]] QString moduleKeyName() const;
    // Makes sure the navigation groups and this module's grouping are loaded; answers the grouping.
    const MenuGrouping &setAllTabContents(std::optional<EntityType> moduleKind);
    [[nodiscard]] const MenuGrouping &groupedMenus() const { return m_groupedMenus; }
    [[nodiscard]] const QString &moduleCode() const { return m_moduleCode; }
    [[nodiscard]] const std::shared_ptr<AppInstance> &appInstance() const { return m_instance; }

    // The read itself: absent when the query failed. Paths without a group (or the text "null")
    // are put under "UNLABELED".
    [[nodiscard]] static std::optional<MenuGrouping> queryGroupedMenus(const QString &moduleCode,
                                                                       const std::shared_ptr<AppInstance> &instance,
                                                                       std::optional<EntityType> moduleKind);

    // The group record of a code: the built-in group for "UNLABELED" and for codes nobody stored.
    [[nodiscard]] static NavigationGroup navigationGroupFor(const QString &groupCode);
    // "track_changes" for a group without a known icon name.
    [[nodiscard]] static QString groupIcon(const NavigationGroup &group);
    // "ITEM_GROUPS" -> "Item groups".
    [[nodiscard]] static QString groupCaption(const QString &groupCode);
    // " ZanDoro :  Inv" and, after a caption tap, " ZanDoro :  Inv :  Item groups".
    [[nodiscard]] static QString moduleTitle(const QString &moduleCode, const std::optional<QString> &groupCode = {});

    // Copies what a menu element's dispatch needs from the menu path into its definition.
    static void prepareDefinition(MenuPath &path);
    // The label; "List of Values" becomes "LOV : " and the path address in capitalised words.
    [[nodiscard]] static QString elementCaption(const MenuPath &path);
    // Rows on screens narrower than 900, else the given form (boxes by default).
    [[nodiscard]] static MenuElementType elementTypeFor(double screenWidth, std::optional<MenuElementType> given);
    // Group captions with a side panel need more than 900; the wide layout starts at 900.
    [[nodiscard]] static bool groupsAsCaptions(double screenWidth) { return screenWidth > 900; }
    [[nodiscard]] static bool wideLayout(double width) { return width >= 900; }

private:
    QString m_moduleCode;
    std::shared_ptr<AppInstance> m_instance;
    MenuGrouping m_groupedMenus;
};

inline const QString kUnlabeledGroup = QStringLiteral("UNLABELED");
