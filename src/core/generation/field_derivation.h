#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/metadata/menu_form_field.h"

#include <QString>

#include <optional>

// Turns one column descriptor into the form field a generated entity form shows: name, labels,
// input kind, key flags, group, default token, select list, sequence and the other flags. Pure:
// nothing is read or written; the field is stored later with its menu path.
namespace FieldDerivation {

// The field of the descriptor, or absent when it names no column (or the column is "efid").
// `sequence` is the caller's place for the field; audit and line-number fields move elsewhere.
// `moduleShort` is the table name's part before its first "_" (absent when it has none); a label
// starting with it loses it. Throws GenerationError for a select list it cannot read or a
// maximum length that is not a whole number.
// `localSchemaKind` is given for the local database's own tables (the application's kind): audit
// names match in snake case too, "isNullable" 1 makes a field required, "fieldGroup" and the
// configuration columns' groups decide the group, a non-empty select list makes a select, names
// starting with "allow" or "enable" become switches, and with the kind `local` the column name is
// kept unchanged as the field name.
[[nodiscard]] std::optional<MenuFormField> getFormField(const Value &descriptor, int sequence,
                                                        const std::optional<QString> &moduleShort,
                                                        const QString &applicationCode,
                                                        std::optional<EntityType> localSchemaKind = std::nullopt);

// The input kind of a field whose descriptor names none, from its name and data type; an enum
// column adds its values to `selectMap` (value -> capitalised words).
[[nodiscard]] InputType inputTypeOf(const QString &fieldName, const Value &descriptor, Value &selectMap,
                                    bool localSchema = false);

} // namespace FieldDerivation
