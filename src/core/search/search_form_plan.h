#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class EntityDefinition;
class FormHeader;
class MenuFormField;
class MenuPath;

// The search form of an entity without widgets: which control each field gets, the groups the
// fields are shown in, and how the choices that are not typed values (switches, the display type)
// take part in the search.
namespace SearchFormPlan {

enum class Control { searchField, select, switchField };

struct FieldControl {
    Control control = Control::searchField;
    std::shared_ptr<Value> selectList; // the cached list of a select, when one is known
    bool required = false;
    QString label;
};

// The control of one field, by the first rule that applies: a cached list of values for the name
// (a select when a list entry of the entity's kind names it, else a search field), a cached list of
// the field's select path (under the instance key first), a select field or a name listed as
// a select element, a switch, else a search field.
[[nodiscard]] FieldControl controlFor(const MenuFormField &field, std::optional<EntityType> kind,
                                      const AppInstance *instance);

// The fields of a definition grouped by their field group in order of first appearance, "DEFAULT"
// always first (fields without a group join it); each group keeps the fields' own order.
struct Group {
    QString name;  // as stored
    QString title; // first letter upper case, the rest lower case
    std::vector<std::shared_ptr<MenuFormField>> fields;
};
[[nodiscard]] std::vector<Group> groups(const std::vector<std::shared_ptr<MenuFormField>> &fields);

// A definition without form fields takes the stored fields of its menu path, in sequence order.
// Nothing changes when it has fields, or when the path is not stored or has no fields.
void takeStoredFields(EntityDefinition &definition, const MenuPath *menuPath);

// A copy of the menu path's definition with the stored fields taken, as a search of the entity
// has them; the menu path's own definition stays as it was read. Records opened from a list
// (a chart's or a message tile's "View Data") open with it: a definition without fields would
// make each opened line's fields up from the record's keys, with no labels, required marks or
// read-only keys. Null when the menu path has no definition.
[[nodiscard]] std::shared_ptr<EntityDefinition> definitionWithStoredFields(const MenuPath &menuPath);

// Fields for a definition that has element names but no form fields: one bare field per name, so
// that a value typed into it is read by the search like any other field.
[[nodiscard]] std::vector<std::shared_ptr<MenuFormField>> fieldsFromElementNames(const EntityDefinition &definition);

// The address a search field's list of values is read from, for a field with a look-up path: the
// entity address of that path, for Salesforce and QuickBooks followed by a query selecting every
// field of it. Absent without a look-up path, without an address, or when a query would have to
// carry a path that is not a plain name (letters, digits, "_").
[[nodiscard]] std::optional<QString> deferredListAddress(const MenuFormField &field, const AppInstance *instance,
                                                         const EntityDefinition *definition);

// Loads the lists of values the form's select controls offer into the run-long cache: a field's
// select path (the list of the stored menu path of that code and kind), or the list_of_value row of
// a field name for the entity's kind; for a definition without form fields, the names it lists.
// Then the kind's own lists: SAP's goods-movement lists and plants; for Oracle Cloud, while no
// inventory transaction type is known, the transaction types (collected into the cache) and the
// organisation and subinventory lists. Look-ups run one after the other; one that fails is logged
// and the others go on. Answers how many lists of the fields were found.
QCoro::Task<int> prepareLists(std::shared_ptr<AppInstance> instance, std::shared_ptr<EntityDefinition> definition,
                              std::shared_ptr<MenuPath> menuPath, std::vector<std::shared_ptr<MenuFormField>> fields);

// The display types the "Result Display Type" control offers: key -> label.
[[nodiscard]] Value displayTypeChoices();
// The display type a control's text names; absent for anything else.
[[nodiscard]] std::optional<SearchResultDisplayType> displayTypeOf(const QString &text);

} // namespace SearchFormPlan
