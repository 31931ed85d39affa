#include "core/metadata/action_header.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(ActionHeader)
PONTUM_REGISTER_RECORD(ActionAssignment)

ActionHeader ActionHeader::fromMap(const Value &map) { return build<ActionHeader>(map); }

Value ActionHeader::toMapFromEntity() const { return writeRow(*this, fields()); }

Value ActionHeader::toLink() const
{
    Value link = Value::object();
    link["href"] = record::optionalValue(actionPath);
    link["name"] = record::optionalValue(actionName);
    link["rel"] = "action";
    link["actionType"] = record::optionalValue(actionType);
    link["actionMethod"] = record::optionalValue(actionMethod);
    return link;
}

const std::vector<ConfigField<ActionHeader>> &ActionHeader::fields()
{
    // The class's column order: description before local_var_name, unlike the table.
    using R = ActionHeader;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("action_name", "actionName", &R::actionName),
        textField("action_code", "actionCode", &R::actionCode),
        textField("action_path", "actionPath", &R::actionPath),
        textField("action_type", "actionType", &R::actionType),
        textField("action_method", "actionMethod", &R::actionMethod),
        textField("email", "email", &R::email),
        textField("description", "description", &R::description),
        textField("local_var_name", "localVarName", &R::localVarName),
        textField("icon", "icon", &R::icon),
    };
    return list;
}

const RecordMetadata &ActionHeader::metadata()
{
    static const RecordMetadata meta;
    return meta;
}

ActionAssignment ActionAssignment::fromMap(const Value &map) { return build<ActionAssignment>(map); }

Value ActionAssignment::toMapFromEntity() const { return writeRow(*this, fields()); }

QString ActionAssignment::toString() const
{
    return printedRecord(QStringLiteral("ActionAssignment"), *this, fields()) + printedMetadata(metadata())
        + QLatin1Char('}');
}

const std::vector<ConfigField<ActionAssignment>> &ActionAssignment::fields()
{
    using R = ActionAssignment;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        intField("action_header_id", "actionHeaderId", &R::actionHeaderId),
        textField("menu_path_code", "menuPathCode", &R::menuPathCode),
        intField("menu_path_id", "menuPathId", &R::menuPathId),
        textField("description", "description", &R::description),
        textField("icon", "icon", &R::icon),
    };
    return list;
}

const RecordMetadata &ActionAssignment::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .entityTableName = QString::fromLatin1(kTableName),
        .createTableSql = createTableSqlOf(QString::fromLatin1(kTableName)),
        .primaryKeyName = QStringLiteral("id"),
        .requiredColumnNames = QStringList{"id", "action_header_id", "menu_path_code"},
    };
    return meta;
}
