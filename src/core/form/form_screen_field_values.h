#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class FormHeader;
class MenuFormField;

// What a field card settles about a field before it is shown: its select values, the address of
// its list of values, and whether its default value (possibly a token such as QV_CURRENT_DATE) is
// put into the field.
namespace FormScreenFieldValues {

// The select values of a field: the field's own list (an empty map for text fields), else the list
// cached for it (by kind and name when a list of values is configured for that kind; by select
// path code otherwise). An empty map when there are none; absent when a key is named but holds no
// list.
[[nodiscard]] std::optional<Value> checkIfSelectInput(const QString &fieldName, const AppInstance *appInstance,
                                                      const EntityDefinition *definition, const MenuFormField *field);
// Whether a list of values is configured for that field name and the definition's back-end kind.
[[nodiscard]] bool validateSelectField(const QString &fieldName, const EntityDefinition &definition);

// The list-of-values address of a field: an Oracle record's own "lov" link named after the field
// (the last one wins), else the field's lovHrefPath (as it is for local entities, else the
// entity's list address). Placeholders stay unfilled.
[[nodiscard]] std::optional<QString> checkDeferredSelectInput(const AppInstance *appInstance, const Value &record,
                                                              const EntityDefinition *definition,
                                                              const MenuFormField &field);

// Applies the field's default to it and answers the value the card shows. A default applies only
// when the record has no usable value, except the "_ALWAYS" tokens, which always apply; a token is
// replaced by its value (QV_SELECTED_ACTION by the definition's selected action), put into the
// field's text controller, and the field is marked changed. A placeholder formula ({{field}}) is
// filled elsewhere. A field is marked changed only when a default was applied.
[[nodiscard]] Value updateDefaultValueOverride(const FormHeader &header, MenuFormField &field, const Value &recordValue,
                                               const AppInstance *appInstance);

// Whether the trimmed text is a default-value token, and whether one of the "_ALWAYS" ones.
[[nodiscard]] bool isDefaultToken(const QString &text);
[[nodiscard]] bool isAlwaysToken(const QString &text);
// The token's value now: the selected action for QV_SELECTED_ACTION, else the token service's.
[[nodiscard]] std::optional<QString> tokenValue(const QString &token, const EntityDefinition *definition,
                                                const QString &fieldName, const AppInstance *appInstance);

// Whether a value counts as one ("", "null", "{}" and null do not).
[[nodiscard]] bool isUsable(const Value &value);

} // namespace FormScreenFieldValues
