#pragma once

#include "core/metadata/menu_path.h"

#include <QString>
#include <QStringList>

#include <memory>

class EntityDefinition;
class FormHeader;
class FormSession;

// The steps that turn a form service's document into a new record: its values cut down to the
// defined fields, its child forms emptied down to one blank line, and one tab and child document
// per child menu path of the entity (read from the local menu_path table, values always bound).
namespace FormNewRecord {

// "CreationDate", "CreatedBy", ... in both capitalisations: the values a blank line keeps.
[[nodiscard]] const QStringList &auditFieldNames();

// Rebuilds formData from the definition's fields: each field's value, or null when the field is
// marked not-copied or the values lack it, plus the "links" entry; with an "items" list, the same
// per element. Keys that are no field names are dropped.
void updateFormDataFromSearchResultData(FormHeader &document);

// Every child form keeps its first line only, with empty changes, empty non-audit values and
// text holders emptied (an audit field with a default value shows that value); its full address
// becomes its entity path.
void resetChildForms(FormHeader &document);

// The child menu paths of an entity (first level, then the children of each), and the children of
// the last first-level one.
struct ChildMenus {
    MenuPath::PathList allMenus;
    MenuPath::PathList childMenus;
};
[[nodiscard]] ChildMenus getAllChildMenus(const EntityDefinition &definition);

// The cache key of an entity's child menus: "<kind>_<postPathCode or entityPathCode>".
[[nodiscard]] QString childMenuKey(const EntityDefinition &definition);

// The tab title of a child menu path: the last "_" piece of its path code, else the last "-"
// piece of its path code, else the last "-" piece of its path address.
[[nodiscard]] QString tabTitleOf(const MenuPath &menu);

// Adds "Basics" and one tab and child document per child menu path to a document without child
// forms; the lists found are kept on the document's menu path and cached under childMenuKey.
void findAndSetOtherTabsForNewEntityAction(FormSession &session, const std::shared_ptr<FormHeader> &document);

// One child menu path as a tab (unless it shows inside its parent) and a child document of the
// parent under the tab title.
void findAndSetOtherTabsForEachMenu(FormSession &session, const std::shared_ptr<MenuPath> &menu, FormHeader &parent);

} // namespace FormNewRecord
