#pragma once

#include "core/metadata/config_record_fields.h"

// A named group of menu paths in the navigation lists: a menu path names its group by code.
struct NavigationGroup {
    std::optional<qint64> id;
    std::optional<QString> groupName;   // heading of the group in the navigation lists
    std::optional<QString> groupCode;   // what a menu path's navigation_group column holds
    std::optional<QString> description;
    std::optional<qint64> sequence;
    std::optional<QString> icon;        // absent or unknown shows "track_changes"

    [[nodiscard]] static NavigationGroup fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const;
    // "NavigationGroup{id: 4, groupName: ..., groupCode: ..., description: ..., sequence: ..., icon: ...}"
    [[nodiscard]] QString toString() const;
    static const std::vector<config_record::ConfigField<NavigationGroup>> &fields();
    static const config_record::RecordMetadata &metadata();
    friend bool operator==(const NavigationGroup &, const NavigationGroup &) = default;
};

// The navigation-group repository's own row reading: column keys only, a missing or non-numeric
// "sequence" gives 100. A non-integer "id" or a "sequence" whose text is a fraction is a
// RecordFieldError.
[[nodiscard]] NavigationGroup navigationGroupFromRow(const Value &row);
