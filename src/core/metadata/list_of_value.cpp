#include "core/metadata/list_of_value.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(ListOfValue)

ListOfValue ListOfValue::fromMap(const Value &map) { return build<ListOfValue>(map); }

Value ListOfValue::toMapFromEntity() const { return writeRow(*this, fields()); }

QString ListOfValue::toString() const
{
    return printedRecord(QStringLiteral("ListOfValue"), *this, fields()) + printedMetadata(metadata())
        + QLatin1Char('}');
}

const std::vector<ConfigField<ListOfValue>> &ListOfValue::fields()
{
    using R = ListOfValue;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("form_field_name", "formFieldName", &R::formFieldName),
        textField("form_field_label", "formFieldLabel", &R::formFieldLabel),
        textField("description", "description", &R::description),
        textField("db_field_name", "dbFieldName", &R::dbFieldName),
        textField("menu_path_code", "menuPathCode", &R::menuPathCode),
        textField("type", "type", &R::type),
        textField("lov_type", "lovType", &R::lovType),
        textField("entity_path", "entityPath", &R::entityPath),
        textField("json_values", "jsonValues", &R::jsonValues),
        intField("fetched_at_login", "fetchedAtLogin", &R::fetchedAtLogin),
    };
    return list;
}

const RecordMetadata &ListOfValue::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .entityTableName = QString::fromLatin1(kTableName),
        .createTableSql = createTableSqlOf(QString::fromLatin1(kTableName)),
        .primaryKeyName = QStringLiteral("id"),
        .checkBoxColumnNames = QStringList{"fetched_at_login"},
        .readOnlyColumnNames = QStringList{"id"},
        .requiredColumnNames = QStringList{"id", "form_field_name", "lov_type"},
    };
    return meta;
}
