#pragma once

#include "core/metadata/config_record_fields.h"

// A favourite menu path with its own label and icon.
class UserFavourite : public GenericEntity {
public:
    static constexpr const char *kClassName = "UserFavourite";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;          // a new favourite carries -1
    std::optional<QString> linkName;   // absent: the list shows the description, else "No Label"
    std::optional<QString> description;
    std::optional<qint64> pathId;      // id of the favourite menu path
    std::optional<QString> icon;       // absent shows "data_usage"

    struct Params {
        std::optional<qint64> id;
        std::optional<QString> linkName;
        std::optional<QString> description;
        std::optional<qint64> pathId;
        std::optional<QString> icon;
    };
    UserFavourite() = default;
    explicit UserFavourite(Params p)
        : id(p.id), linkName(std::move(p.linkName)), description(std::move(p.description)), pathId(p.pathId),
          icon(std::move(p.icon))
    {
    }

    [[nodiscard]] static UserFavourite fromMap(const Value &map);
    // Keys id, link_name, icon, path_id, description.
    [[nodiscard]] Value toMapFromEntity() const override;
    // "UserFavourite{id: ..., linkName: ..., description: ..., pathId: ..., icon: ...}"
    [[nodiscard]] QString toString() const;
    static constexpr const char *kTableName = "user_favourite";
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }
    static const std::vector<config_record::ConfigField<UserFavourite>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const UserFavourite &, const UserFavourite &) = default;
};
