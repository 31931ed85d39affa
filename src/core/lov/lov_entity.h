#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

#include <optional>

// Describes one list of values in the tables the metadata generators keep for the fields they
// create: which form field gets the list, where the list comes from and how its rows are shown.
struct LovEntity {
    QString formFieldName;
    QString dbFieldName;   // column of the list entity holding the stored value
    QString formFieldLabel; // label columns separated by "|"; may end with a mapping word ("QV_ADD_ALL")
    std::optional<Value> selectOtherFieldMappings; // object: other form field -> column of the chosen row
    QString entityPath;    // the list entity; may hold a "?q=" condition with {{field}} placeholders
    std::optional<QString> applicationCode;
    std::optional<EntityType> lovEntityType;
    std::optional<QString> entityPathCode;

    // "LovEntity{formFieldName: ..., formFieldLabel: ..., dbFieldName: ..., entityPath: ...,
    // lovEntityType: ..., entityPathCode: ...}"; an absent value is written "null", a kind in its
    // full form.
    [[nodiscard]] QString toString() const;

    friend bool operator==(const LovEntity &, const LovEntity &) = default;
};
