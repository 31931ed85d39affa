#pragma once

#include "core/metadata/config_record_fields.h"

// A favourite menu path with its own label and icon.
struct UserFavourite {
    std::optional<qint64> id;          // a new favourite carries -1
    std::optional<QString> linkName;   // absent: the list shows the description, else "No Label"
    std::optional<QString> description;
    std::optional<qint64> pathId;      // id of the favourite menu path
    std::optional<QString> icon;       // absent shows "data_usage"

    [[nodiscard]] static UserFavourite fromMap(const Value &map);
    // Keys id, link_name, icon, path_id, description.
    [[nodiscard]] Value toMapFromEntity() const;
    // "UserFavourite{id: ..., linkName: ..., description: ..., pathId: ..., icon: ...}"
    [[nodiscard]] QString toString() const;
    static QString entityTableName() { return QStringLiteral("user_favourite"); }
    static const std::vector<config_record::ConfigField<UserFavourite>> &fields();
    static const config_record::RecordMetadata &metadata();
    friend bool operator==(const UserFavourite &, const UserFavourite &) = default;
};
