#pragma once

#include "core/foundation/form_action.h"
#include "core/foundation/value.h"

#include <QString>

#include <optional>
#include <vector>

class AppInstance;
class EntityDefinition;
class MenuPath;

// The action menu of one result row: which entries it offers, which of them the user may choose,
// the address a row's record opens from, and the key an own-ERP record is opened by. The list,
// tile and grid views all draw their menus from here, and the row-action handler asks the same
// rights again before it acts, so a disabled entry can never be reached another way.
namespace ResultRowMenu {

enum class EntryKind { action, divider, selectRow, unSelectRow };

struct Entry {
    EntryKind kind = EntryKind::action;
    FormAction action = FormAction::view; // for kind action
    QString label;
    QString icon; // a Material icon name
    bool enabled = true;
};

// The three rights of a result's rows: without a menu path each is given exactly for local
// entities; with one, exactly when its flag is 1.
struct Rights {
    bool get = false;
    bool post = false;
    bool del = false;
};
[[nodiscard]] Rights rightsOf(const EntityDefinition *definition, const MenuPath *menuPath);

// The entries in menu order. `selected` tells whether the row is in the selection (the last entry
// then reads "UnSelect").
[[nodiscard]] std::vector<Entry> entries(const EntityDefinition *definition, const MenuPath *menuPath, bool selected);

// Whether the rights allow the action: "Fetch & View" needs get, copying a row needs post, delete
// needs delete; other actions need none of them.
[[nodiscard]] bool actionAllowed(FormAction action, const EntityDefinition *definition, const MenuPath *menuPath);
// The text a refused action shows.
[[nodiscard]] QString refusalText(FormAction action);

// Whether the row's actions open a form through the result screen's form road (the cloud kinds
// and local tables); other kinds open an own-ERP record by its key.
[[nodiscard]] bool opensThroughFormRoad(const EntityDefinition *definition);

// The key an own-ERP record is opened by: the row's "id" (any letter case), else the first
// field ending in "id"/"Id"; absent when the row has none or its value is empty.
[[nodiscard]] std::optional<QString> ownErpKey(const Value &row);

} // namespace ResultRowMenu
