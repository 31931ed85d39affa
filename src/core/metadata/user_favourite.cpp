#include "core/metadata/user_favourite.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(UserFavourite)

UserFavourite UserFavourite::fromMap(const Value &map) { return build<UserFavourite>(map); }

Value UserFavourite::toMapFromEntity() const
{
    // The row is written in its own order, not the class's column order.
    static const std::vector<ConfigField<UserFavourite>> rowOrder{
        intField("id", "id", &UserFavourite::id),
        textField("link_name", "linkName", &UserFavourite::linkName),
        textField("icon", "icon", &UserFavourite::icon),
        intField("path_id", "pathId", &UserFavourite::pathId),
        textField("description", "description", &UserFavourite::description),
    };
    return writeRow(*this, rowOrder);
}

QString UserFavourite::toString() const
{
    return QStringLiteral("UserFavourite{id: ") + printed(id) + QStringLiteral(", linkName: ") + printed(linkName)
        + QStringLiteral(", description: ") + printed(description) + QStringLiteral(", pathId: ") + printed(pathId)
        + QStringLiteral(", icon: ") + printed(icon) + QLatin1Char('}');
}

const std::vector<ConfigField<UserFavourite>> &UserFavourite::fields()
{
    static const std::vector<ConfigField<UserFavourite>> list{
        intField("id", "id", &UserFavourite::id),
        textField("link_name", "linkName", &UserFavourite::linkName),
        textField("description", "description", &UserFavourite::description),
        intField("path_id", "pathId", &UserFavourite::pathId),
        textField("icon", "icon", &UserFavourite::icon),
    };
    return list;
}

const RecordMetadata &UserFavourite::metadata()
{
    static const RecordMetadata meta{.entityTableName = QString::fromLatin1(kTableName)};
    return meta;
}
