#include "core/metadata/navigation_group.h"

#include "core/db/record_registry.h"

#include "core/foundation/common_utils_values.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(NavigationGroup)

NavigationGroup NavigationGroup::fromMap(const Value &map) { return build<NavigationGroup>(map); }

Value NavigationGroup::toMapFromEntity() const { return writeRow(*this, fields()); }

QString NavigationGroup::toString() const
{
    return QStringLiteral("NavigationGroup{id: ") + printed(id) + QStringLiteral(", groupName: ") + printed(groupName)
        + QStringLiteral(", groupCode: ") + printed(groupCode) + QStringLiteral(", description: ")
        + printed(description) + QStringLiteral(", sequence: ") + printed(sequence) + QStringLiteral(", icon: ")
        + printed(icon) + QLatin1Char('}');
}

const std::vector<ConfigField<NavigationGroup>> &NavigationGroup::fields()
{
    // The class's column order, which differs from the table's (sequence after description).
    static const std::vector<ConfigField<NavigationGroup>> list{
        intField("id", "id", &NavigationGroup::id),
        textField("group_name", "groupName", &NavigationGroup::groupName),
        textField("group_code", "groupCode", &NavigationGroup::groupCode),
        textField("description", "description", &NavigationGroup::description),
        intField("sequence", "sequence", &NavigationGroup::sequence),
        textField("icon", "icon", &NavigationGroup::icon),
    };
    return list;
}

const RecordMetadata &NavigationGroup::metadata()
{
    static const RecordMetadata meta;
    return meta;
}

NavigationGroup navigationGroupFromRow(const Value &row)
{
    NavigationGroup group;
    group.sequence = 100;
    if (const Value *sequence = value::find(row, "sequence"); sequence && CommonUtils::isNumeric(value::toQString(*sequence))) {
        bool whole = false;
        const qint64 number = value::toQString(*sequence).trimmed().toLongLong(&whole);
        if (!whole)
            throw RecordTypeError("format error: sequence is not a whole number: " + sequence->dump());
        group.sequence = number;
    }
    if (const Value *id = value::find(row, "id"); id && !id->is_null()) {
        if (!id->is_number_integer() && !id->is_number_unsigned())
            throw RecordTypeError(std::string("type error: id holds ") + id->type_name() + ", not an integer");
        group.id = id->get<qint64>();
    }
    const auto text = [&row](const char *column) -> std::optional<QString> {
        const Value *found = value::find(row, column);
        return found ? record::textOrNull(*found, column) : std::nullopt;
    };
    group.groupName = text("group_name");
    group.groupCode = text("group_code");
    group.description = text("description");
    group.icon = text("icon");
    return group;
}
