#pragma once

#include "core/metadata/config_record_fields.h"

// A named group of menu paths in the navigation lists: a menu path names its group by code.
class NavigationGroup : public GenericEntity {
public:
    static constexpr const char *kClassName = "NavigationGroup";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> groupName;   // heading of the group in the navigation lists
    std::optional<QString> groupCode;   // what a menu path's navigation_group column holds
    std::optional<QString> description;
    std::optional<qint64> sequence;
    std::optional<QString> icon;        // absent or unknown shows "track_changes"

    struct Params {
        std::optional<qint64> id;
        std::optional<QString> groupName;
        std::optional<QString> groupCode;
        std::optional<QString> description;
        std::optional<qint64> sequence;
        std::optional<QString> icon;
    };
    NavigationGroup() = default;
    explicit NavigationGroup(Params p)
        : id(p.id), groupName(std::move(p.groupName)), groupCode(std::move(p.groupCode)),
          description(std::move(p.description)), sequence(p.sequence), icon(std::move(p.icon))
    {
    }

    [[nodiscard]] static NavigationGroup fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    // "NavigationGroup{id: 4, groupName: ..., groupCode: ..., description: ..., sequence: ..., icon: ...}"
    [[nodiscard]] QString toString() const;
    static const std::vector<config_record::ConfigField<NavigationGroup>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const NavigationGroup &, const NavigationGroup &) = default;
};

// The navigation-group repository's own row reading: column keys only, a missing or non-numeric
// "sequence" gives 100. A non-integer "id" or a "sequence" whose text is a fraction is a
// RecordTypeError.
[[nodiscard]] NavigationGroup navigationGroupFromRow(const Value &row);
