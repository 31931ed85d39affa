#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/form_action.h"

#include <QString>

#include <vector>

class EntityDefinition;
class MenuPath;
class QMenu;
class QAction;

// A label as a menu or button shows it: a menu reads "&" as the mark of a shortcut letter (and
// "Fetch & View" would show an underlined blank), so each one is doubled to stand for itself.
[[nodiscard]] QString literalMenuText(const QString &label);

// One popup-menu entry: the action it stands for, its text, a Material icon name, and whether it
// can be chosen (a disabled entry is shown but cannot be chosen).
struct PopUpMenuItemData {
    FormAction action;
    QString label;
    QString icon;
    bool enabled = true;
    friend bool operator==(const PopUpMenuItemData &, const PopUpMenuItemData &) = default;

    // Adds the entry to menu: icon in the primary colour, the label in the normal text style, the
    // action's value as its data. Taller on desktop screens than on phones.
    QAction *addTo(QMenu *menu) const;
};

// The entries of a search-result row's action menu, enabled by what the menu path allows (without
// one: only for local entities); configuration rows of "menu_path" get "Navigate" and "Sync
// Server" in place of the reset and update entries.
[[nodiscard]] std::vector<PopUpMenuItemData> rowActionMenuEntries(const EntityDefinition *entityDefinition,
                                                                  const MenuPath *menuPath);
